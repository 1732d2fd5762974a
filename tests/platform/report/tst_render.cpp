/*
 * Drives reports from template XML and in-memory datasets to finished pages, and checks the texts
 * and rectangles of the prepared items, the painted pixels, and the text and page size read back
 * from written PDFs. Tests about layout alone read the XML into a template and give it to a
 * renderer with the datasets. Those that also export or print go through the engine, whose
 * template is loaded from a file or filled in place. Prepared positions are millimetres from the
 * paper's edge, so margins count in the expected numbers.
 */
#include "platform/report/PdfTextMap.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/TemplateXml.h"
#include "tests/platform/report/ReportTestData.h"

#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Shared template that init() writes out as 1002.fr3. It asks for the field "price" while the
// datasets call the column "Price", so field lookup has to ignore case. Inside the XML, &lt; and
// &gt; stand for the angle brackets around a field in an aggregate. Changing a band height here
// changes the page count worked out in longDatasetBreaksPages().
const QByteArray kMasterDetail = R"(<?xml version="1.0" encoding="UTF-8"?>
<CuspwellReport version="1">
  <Page paperWidth="210" paperHeight="297" left="10" top="10" right="10" bottom="10"/>
  <Band type="ReportTitle" name="ReportTitle1" height="15">
    <Text name="MemoTitle" x="0" y="0" width="190" height="10" halign="center">كشف حساب المريض</Text>
  </Band>
  <Band type="PageHeader" name="PageHeader1" height="10">
    <Text name="Memo0" x="100" y="0" width="90" height="8">الاسم</Text>
  </Band>
  <Band type="MasterData" name="MasterData1" height="8" dataset="frxDBDatasetEdit">
    <Text name="MemoName" x="60" y="0" width="130" height="8">[frxDBDatasetEdit."Name"]</Text>
    <Text name="MemoPrice" x="0" y="0" width="50" height="8" rtl="false" halign="left">[frxDBDatasetEdit."price"]</Text>
  </Band>
  <Band type="DetailData" name="DetailData1" height="7" dataset="frxDBDatasetDep" masterField="ID" detailField="EditID">
    <Text name="MemoDep" x="20" y="0" width="100" height="7" rtl="false" halign="left">pay [frxDBDatasetDep."Dep"]</Text>
  </Band>
  <Band type="Summary" name="Summary1" height="10">
    <Text name="MemoSum" x="0" y="0" width="80" height="8" rtl="false" halign="left">total [SUM(&lt;frxDBDatasetEdit."Price"&gt;)]</Text>
    <Text name="MemoTotEdit" x="100" y="0" width="80" height="8" rtl="false">-</Text>
  </Band>
  <Band type="PageFooter" name="PageFooter1" height="8">
    <Text name="MemoPage" x="0" y="0" width="60" height="8" rtl="false" halign="left">page [Page#] of [TotalPages#]</Text>
  </Band>
</CuspwellReport>
)";

}  // namespace

// QtTest runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data, so such a pair must be renamed together. The two need not stand side by side, as
// numbersInGeneralFormat() shows.
class TestRender : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and again for each data row, so each run starts
    // with fresh datasets and a rewritten template. The directory itself is kept, which is why the
    // tests give their output files different names.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_edit = makeDataset({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Price")},
                             {{1, QStringLiteral("Crown"), 150.5},
                              {2, QStringLiteral("Filling"), 40},
                              {3, QStringLiteral("Extraction"), 25}},
                             this);
        // The detail rows are deliberately out of master order: EditID 2, 1, 2. Crown (ID 1)
        // should get 100, Filling (ID 2) should get 11.25 and then 7, and Extraction (ID 3) has no
        // detail row.
        m_dep = makeDataset({QStringLiteral("ID"), QStringLiteral("EditID"), QStringLiteral("Dep")},
                            {{10, 2, 11.25}, {11, 1, 100}, {12, 2, 7}}, this);
        QFile file(m_dir.filePath(QStringLiteral("1002.fr3")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is closed when it goes out of scope at the end of init(), so the whole template
        // is on disk before a test loads it.
        file.write(kMasterDetail);
    }

    // Takes the sample template from file to PDF and reads the text back, covering the master and
    // detail link, the aggregate, replaced texts and the page number fields in one run.
    void masterDetailToPdf()
    {
        ReportEngine report;
        report.registerDataset(QStringLiteral("frxDBDatasetEdit"), m_edit);
        // Registered in capitals while the template says frxDBDatasetDep: dataset names must match
        // without regard to case, or the detail band would have no rows to print.
        report.registerDataset(QStringLiteral("FRXDBDATASETDEP"), m_dep);
        QVERIFY(report.loadFromFile(m_dir.filePath(QStringLiteral("1002.fr3"))));
        // The replacement holds brackets on purpose. A text put in by setText() must be printed
        // literally, not parsed as an expression. Its 216.5 also differs from the computed total
        // of 150.5 + 40 + 25 = 215.5, so the two checks cannot satisfy each other.
        QVERIFY(report.setText(QStringLiteral("MemoTotEdit"), QStringLiteral("216.5 [not evaluated]")));
        QVERIFY(!report.setText(QStringLiteral("NoSuchMemo"), QStringLiteral("x")));
        const QString pdf = m_dir.filePath(QStringLiteral("out.pdf"));
        QVERIFY2(report.exportPdf(pdf), qPrintable(report.errorString()));

        const QStringList pages = pdfPages(pdf, true);
        QCOMPARE(pages.size(), 1);
        const QString text = pages.first();
        // Master rows in order, each followed by its own detail rows only.
        const QStringList expected = {QStringLiteral("Crown"), QStringLiteral("pay 100"),
                                      QStringLiteral("Filling"), QStringLiteral("pay 11.25"),
                                      QStringLiteral("pay 7"), QStringLiteral("Extraction"),
                                      QStringLiteral("total 215.5")};
        // Each search starts where the previous match ended, so the loop proves the order and not
        // just the presence of the pieces. "pay 11.25" found before "Filling", for example, would
        // not count and the check would fail.
        qsizetype at = 0;
        for (const QString& piece : expected) {
            const qsizetype found = text.indexOf(piece, at);
            QVERIFY2(found >= 0, qPrintable(piece + QStringLiteral(" missing after ") +
                                            QString::number(at) + QStringLiteral(" in:\n") + text));
            at = found + piece.size();
        }
        // Exactly three detail lines for three detail rows: a row repeated under a second master,
        // or printed under Extraction, would raise the count.
        QCOMPARE(text.count(QStringLiteral("pay ")), 3);
        QVERIFY(text.contains(QStringLiteral("150.5")));
        QVERIFY(text.contains(QStringLiteral("216.5 [not evaluated]")));
        QVERIFY(text.contains(QStringLiteral("page 1 of 1")));
        // Arabic comes back in logical order.
        QVERIFY2(text.contains(QStringLiteral("كشف حساب المريض")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("الاسم")));
    }

    // Arabic field values must come out of the PDF as they went in, both within a name and in row
    // order. Only the master dataset is registered here, so the export must also succeed with the
    // template's detail dataset absent.
    void arabicDataInLogicalOrder()
    {
        ReportEngine report;
        auto* model = makeDataset({QStringLiteral("Name"), QStringLiteral("Price")},
                                  {{QStringLiteral("حشوة عصب"), 25}, {QStringLiteral("تاج خزفي"), 300}},
                                  this);
        report.registerDataset(QStringLiteral("frxDBDatasetEdit"), model);
        QVERIFY(report.loadFromFile(m_dir.filePath(QStringLiteral("1002.fr3"))));
        const QString pdf = m_dir.filePath(QStringLiteral("arabic.pdf"));
        QVERIFY(report.exportPdf(pdf));
        const QString text = pdfPages(pdf).join(QString());
        // The row check below needs this one: indexOf() gives -1 for a missing text, which would
        // compare as smaller than a found position.
        QVERIFY2(text.contains(QStringLiteral("حشوة عصب")), qPrintable(text));
        QVERIFY(text.indexOf(QStringLiteral("حشوة عصب")) < text.indexOf(QStringLiteral("تاج خزفي")));
    }

    void longDatasetBreaksPages()
    {
        QList<QVariantList> rows;
        // Names are padded to three digits, Row001 to Row120, to fit the fixed-width pattern used
        // on the PDF text. The price equals the row number, so the total is 120 * 121 / 2 = 7260.
        for (int i = 1; i <= 120; ++i)
            rows.append({i, QStringLiteral("Row%1").arg(i, 3, 10, QChar(u'0')), i});
        auto* model = makeDataset({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Price")},
                                  rows, this);
        ReportEngine report;
        report.registerDataset(QStringLiteral("frxDBDatasetEdit"), model);
        QVERIFY(report.loadFromFile(m_dir.filePath(QStringLiteral("1002.fr3"))));
        // The first page also holds the 15 mm title, leaving 244 mm or 30 rows; the next two take
        // 32 rows each. That makes 94, and the last 26 rows need 208 mm, which leaves room for the
        // 10 mm summary on page four.
        const RenderedReport prepared = report.prepare();
        // 297 - 20 margins - 8 footer - 10 header = 259 mm; 120 rows of 8 mm need 4 pages.
        QCOMPARE(prepared.pages.size(), 4);
        const QString pdf = m_dir.filePath(QStringLiteral("long.pdf"));
        QVERIFY(report.exportPdf(pdf));
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 4);
        // Carried across pages, not reset, so a row lost or repeated at a page break breaks the
        // sequence. The final comparison with 120 catches rows missing at the end.
        int previous = 0;
        for (int p = 0; p < pages.size(); ++p) {
            QVERIFY(pages[p].contains(QStringLiteral("page %1 of 4").arg(p + 1)));
            QVERIFY(pages[p].contains(QStringLiteral("الاسم")));  // page header on every page
            const QRegularExpression rowPattern(QStringLiteral("Row(\\d{3})"));
            auto it = rowPattern.globalMatch(pages[p]);
            while (it.hasNext()) {
                const int n = it.next().captured(1).toInt();
                QCOMPARE(n, previous + 1);
                previous = n;
            }
        }
        QCOMPARE(previous, 120);
        QVERIFY(pages.last().contains(QStringLiteral("total 7260")));
        // No band crosses the page footer.
        for (const RenderedPage& page : prepared.pages) {
            // The lowest allowed edge is 297 - 10 - 8 = 279 mm. MemoPage is skipped because it
            // stands in the footer, below that edge, and the small tolerance absorbs rounding from
            // adding up band heights.
            for (const RenderedItem& item : page.items) {
                if (item.name != QLatin1String("MemoPage"))
                    QVERIFY(item.rect.bottom() <= 297 - 10 - 8 + 1e-6);
            }
        }
    }

    // Checks when groups open and close, which rows each aggregate covers, and what is printed for
    // a null value and for an expression that is not recognised.
    void groupsAndAggregates()
    {
        // The first SUM names the band M as its second argument and the others do not; both forms
        // must give the rows of their own scope. In the footer that is the group, in the summary
        // the whole dataset.
        const QByteArray xml = R"(<CuspwellReport>
  <Band type="GroupHeader" name="G" height="6" condition="[ds.&quot;Doctor&quot;]">
    <Text name="H" width="50" height="6">== [ds."Doctor"]</Text>
  </Band>
  <Band type="MasterData" name="M" height="6" dataset="ds">
    <Text name="R" width="50" height="6">[Line#]:[ds."Price"]</Text>
  </Band>
  <Band type="GroupFooter" name="F" height="6">
    <Text name="S" width="50" height="6">sum [SUM(&lt;ds."Price"&gt;,M)] n [COUNT(&lt;ds."Price"&gt;)]</Text>
  </Band>
  <Band type="Summary" name="Z" height="6">
    <Text name="T" width="50" height="6">all [SUM(&lt;ds."Price"&gt;)] max [MAX(&lt;ds."Price"&gt;)] [unknown thing]</Text>
  </Band>
</CuspwellReport>)";
        ReportTemplate tpl;
        QString error;
        QVERIFY2(TemplateXml::read(xml, m_dir.path(), &tpl, &error), qPrintable(error));
        ReportDatasets datasets;
        // Doctor A comes back after B. A group ends when the condition's value changes from one
        // row to the next, so the five rows form three groups, A, B and A, and not two. The null
        // price in row four prints as nothing and is not counted.
        auto* model = makeDataset({QStringLiteral("Doctor"), QStringLiteral("Price")},
                                  {{QStringLiteral("A"), 1}, {QStringLiteral("A"), 2},
                                   {QStringLiteral("B"), 4}, {QStringLiteral("B"), QVariant()},
                                   {QStringLiteral("A"), 8}},
                                  this);
        datasets.registerDataset(QStringLiteral("ds"), model);
        const QStringList texts = ReportRenderer(tpl, datasets).render().texts();
        // Line# runs on through the groups, from 1 to 5, while the footer aggregates start afresh:
        // 1 + 2 = 3, then 4 with a count of 1, then 8. The summary covers all rows, 1 + 2 + 4 + 8
        // = 15, and the unknown expression stays as written, brackets included.
        const QStringList expected = {
            QStringLiteral("== A"), QStringLiteral("1:1"), QStringLiteral("2:2"),
            QStringLiteral("sum 3 n 2"), QStringLiteral("== B"), QStringLiteral("3:4"),
            QStringLiteral("4:"), QStringLiteral("sum 4 n 1"), QStringLiteral("== A"),
            QStringLiteral("5:8"), QStringLiteral("sum 8 n 1"),
            QStringLiteral("all 15 max 8 [unknown thing]")};
        QCOMPARE(texts, expected);

        // The condition may also be written without brackets.
        tpl.bands[0].condition = QStringLiteral("ds.\"Doctor\"");
        // A second renderer over the same template and datasets must give the same texts, so
        // rendering may not leave either one in a state that spoils the next run.
        QCOMPARE(ReportRenderer(tpl, datasets).render().texts(), expected);
    }

    // Expected output for each kind of value. Numbers show up to 15 significant digits without
    // trailing zeros, dates lose a time of midnight, and other texts pass through unchanged.
    void numbersInGeneralFormat_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << QVariant(1500) << QStringLiteral("1500");
        QTest::newRow("double whole") << QVariant(300.0) << QStringLiteral("300");
        // The double sum is about 0.30000000000000004; cutting it to 15 significant digits gives
        // 0.3, while 17 digits would show the error.
        QTest::newRow("fraction") << QVariant(0.1 + 0.2) << QStringLiteral("0.3");
        // Nine digits before the point and six after make exactly 15, so nothing may be rounded
        // away here.
        QTest::newRow("15 digits") << QVariant(123456789.123456) << QStringLiteral("123456789.123456");
        // The exponent has a capital E and no plus sign, unlike the 1.5e+20 that C's number
        // formatting gives.
        QTest::newRow("large") << QVariant(1.5e20) << QStringLiteral("1.5E20");
        QTest::newRow("negative") << QVariant(-12.75) << QStringLiteral("-12.75");
        QTest::newRow("null") << QVariant() << QString();
        QTest::newRow("text") << QVariant(QStringLiteral("نص")) << QStringLiteral("نص");
        QTest::newRow("date") << QVariant(QDate(2026, 3, 5)) << QStringLiteral("2026/03/05");
        QTest::newRow("date and time")
            << QVariant(QDateTime(QDate(2026, 3, 5), QTime(14, 30))) << QStringLiteral("2026/03/05 14:30");
        QTest::newRow("midnight") << QVariant(QDateTime(QDate(2026, 3, 5), QTime(0, 0)))
                                  << QStringLiteral("2026/03/05");
        // Dates as SQLite hands them over: their stored text.
        QTest::newRow("stored date and time") << QVariant(QStringLiteral("2026-12-06 10:00:00"))
                                              << QStringLiteral("2026/12/06 10:00");
        QTest::newRow("stored midnight") << QVariant(QStringLiteral("2026-12-06 00:00:00"))
                                         << QStringLiteral("2026/12/06");
        QTest::newRow("stored day") << QVariant(QStringLiteral("2026-12-06")) << QStringLiteral("2026/12/06");
        // Digits and hyphens alone do not make a date: this text must not be reshaped.
        QTest::newRow("phone stays") << QVariant(QStringLiteral("011-2233445")) << QStringLiteral("011-2233445");
        // It has the shape of a stored day, but month 13 does not exist, so the text is kept
        // instead of becoming a wrong or empty date.
        QTest::newRow("not a day") << QVariant(QStringLiteral("2026-13-45")) << QStringLiteral("2026-13-45");
    }

    // The same conversion as in the table of values, but through a whole render: it must also
    // apply to fields mixed with other text in one object, and leave the phone number beside the
    // date alone.
    void storedDateTextsPrintInTheDisplayFormat()
    {
        const QByteArray xml = R"(<CuspwellReport>
  <Band type="MasterData" name="M" height="6" dataset="ds">
    <Text name="R" width="50" height="6">[ds."Date"] [ds."Phone"]</Text>
  </Band>
</CuspwellReport>)";
        ReportTemplate tpl;
        QString error;
        QVERIFY2(TemplateXml::read(xml, m_dir.path(), &tpl, &error), qPrintable(error));
        ReportDatasets datasets;
        auto* model = makeDataset({QStringLiteral("Date"), QStringLiteral("Phone")},
                                  {{QStringLiteral("2026-12-06 10:00:00"), QStringLiteral("011-2233445")},
                                   {QStringLiteral("2026-12-07 00:00:00"), QStringLiteral("0933")}},
                                  this);
        datasets.registerDataset(QStringLiteral("ds"), model);
        QCOMPARE(ReportRenderer(tpl, datasets).render().texts(),
                 (QStringList{QStringLiteral("2026/12/06 10:00 011-2233445"), QStringLiteral("2026/12/07 0933")}));
    }

    void numbersInGeneralFormat()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(CompiledText::formatValue(value), expected);
    }

    // A title band has no dataset of its own, so a field in it takes the dataset's current row.
    void currentRowOutsideDataBand()
    {
        const QByteArray xml = R"(<CuspwellReport>
  <Band type="ReportTitle" height="6"><Text name="P" width="50" height="6">[frxDBDatasetPatients."FName"]</Text></Band>
</CuspwellReport>)";
        ReportTemplate tpl;
        QString error;
        QVERIFY(TemplateXml::read(xml, m_dir.path(), &tpl, &error));
        ReportDatasets datasets;
        auto* patients = makeDataset({QStringLiteral("FName")},
                                     {{QStringLiteral("سعيد")}, {QStringLiteral("منى")}}, this);
        // The last argument is that current row, counted from zero: 1 selects the second patient,
        // and row 0 would print the first name instead.
        datasets.registerDataset(QStringLiteral("frxDBDatasetPatients"), patients, 1);
        QCOMPARE(ReportRenderer(tpl, datasets).render().texts(), QStringList{QStringLiteral("منى")});
    }

    // Builds the template in code, sets a picture by object name, and follows it through
    // preparing, painting and PDF export.
    void pictureFromFile()
    {
        ReportEngine report;
        // Loading a file that does not exist is expected to succeed here and to leave a template
        // with no bands, which the test then fills; the item count of 1 below relies on that.
        QVERIFY(report.loadFromFile(m_dir.filePath(QStringLiteral("missing.fr3"))));
        // This must be a reference: setPicture() and prepare() work on the engine's own template,
        // and a copy would leave them without the band.
        ReportTemplate& tpl = report.reportTemplate();
        ReportBand band;
        band.type = BandType::ReportTitle;
        band.height = 30;
        ReportObject picture;
        picture.kind = ObjectKind::Picture;
        picture.name = QStringLiteral("Picture2");
        picture.rect = QRectF(0, 0, 40, 20);
        band.objects.append(picture);
        // append() copies the band, so the picture object has to be in it already; later changes
        // to the local variables would not reach the template.
        tpl.bands.append(band);

        QImage logo(80, 40, QImage::Format_RGB32);
        logo.fill(QColor(200, 30, 30));
        const QString logoFile = m_dir.filePath(QStringLiteral("logo.png"));
        QVERIFY(logo.save(logoFile));
        // A picture file that cannot be read gives false and leaves the object without an image,
        // as the next check confirms. An unknown object name gives false too, while the name
        // itself matches without regard to case: "picture2" finds Picture2.
        QVERIFY(!report.setPicture(QStringLiteral("Picture2"), m_dir.filePath(QStringLiteral("no.png"))));
        QVERIFY(tpl.findObject(QStringLiteral("Picture2"))->image.isNull());
        QVERIFY(!report.setPicture(QStringLiteral("Picture9"), logoFile));
        QVERIFY(report.setPicture(QStringLiteral("picture2"), logoFile));

        const RenderedReport prepared = report.prepare();
        QCOMPARE(prepared.pages.size(), 1);
        QCOMPARE(prepared.pages[0].items.size(), 1);
        // The prepared item keeps the logo at its own 80 x 40 pixels; fitting it to the 40 x 20 mm
        // object is left to painting.
        QCOMPARE(prepared.pages[0].items[0].image.size(), QSize(80, 40));

        // The picture is drawn where the object stands: the page's pixel there is the logo's red.
        QImage page(210, 297, QImage::Format_RGB32);
        // 25.4 / 0.0254 is 1000 dots per metre, so one pixel is one millimetre and the pixels read
        // below are page positions in millimetres.
        page.setDotsPerMeterX(qRound(25.4 / 0.0254));
        page.setDotsPerMeterY(qRound(25.4 / 0.0254));
        // A new QImage holds undefined pixels, so without this the check for white outside the
        // picture would mean nothing.
        page.fill(Qt::white);
        QPainter painter(&page);
        PagePainter::paint(painter, prepared.pages[0]);
        painter.end();
        QCOMPARE(QColor(page.pixel(30, 20)), QColor(200, 30, 30));
        QCOMPARE(QColor(page.pixel(100, 100)), QColor(Qt::white));

        // And it survives a PDF export with a page that holds only the picture.
        QVERIFY(report.exportPdf(m_dir.filePath(QStringLiteral("picture.pdf"))));
        QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("picture.pdf"))).size() > 500);
    }

    // A row whose text grows must push the next row down by as much, without passing its height on
    // to that row.
    void stretchedTextPushesLaterBands()
    {
        const QByteArray xml = R"(<CuspwellReport>
  <Band type="MasterData" name="M" height="6" dataset="ds">
    <Text name="N" x="0" y="0" width="40" height="6" stretch="true" rtl="false" halign="left">[ds."Note"]</Text>
  </Band>
</CuspwellReport>)";
        ReportTemplate tpl;
        QString error;
        QVERIFY(TemplateXml::read(xml, m_dir.path(), &tpl, &error));
        ReportDatasets datasets;
        const QString longNote = QStringLiteral("word ").repeated(60).trimmed();
        auto* model = makeDataset({QStringLiteral("Note")}, {{longNote}, {QStringLiteral("short")}}, this);
        datasets.registerDataset(QStringLiteral("ds"), model);
        const RenderedReport prepared = ReportRenderer(tpl, datasets).render();
        const QList<RenderedItem>& items = prepared.pages.first().items;
        QCOMPARE(items.size(), 2);
        QVERIFY(items[0].rect.height() > 20);  // 60 words in 40 mm take many lines
        // The second row starts exactly where the grown one ends, with neither gap nor overlap.
        // Its own height begins again from the band's 6 mm, which the next check bounds.
        QCOMPARE(items[1].rect.top(), items[0].rect.bottom());
        QVERIFY(items[1].rect.height() >= 6.0 && items[1].rect.height() < 10);
    }

    // A text cell without a word about it wraps and grows: every word of a long text prints inside
    // its frame, the row's other cells grow with it, and the next row comes under it.
    void textCellsWrapAndGrowByDefault()
    {
        const QByteArray xml = R"(<CuspwellReport>
  <Band type="MasterData" name="M" height="6" dataset="ds">
    <Text name="Usage" x="100" y="0" width="40" height="6" rtl="false" halign="left" frame="all">[ds."Usage"]</Text>
    <Text name="Name" x="140" y="0" width="30" height="6" rtl="false" halign="left" frame="all">[ds."Name"]</Text>
  </Band>
</CuspwellReport>)";
        ReportEngine report;
        QString error;
        // Reading straight into the engine's template saves the detour over a file; the engine can
        // then prepare and export it as if it had been loaded.
        QVERIFY2(TemplateXml::read(xml, m_dir.path(), &report.reportTemplate(), &error), qPrintable(error));
        QStringList usage;
        for (int i = 1; i <= 24; ++i)
            usage << QStringLiteral("dose%1").arg(i);
        auto* model = makeDataset({QStringLiteral("Usage"), QStringLiteral("Name")},
                                  {{usage.join(u' '), QStringLiteral("Amoxil")}, {QStringLiteral("once"), QStringLiteral("Brufen")}},
                                  this);
        report.registerDataset(QStringLiteral("ds"), model);
        const RenderedReport prepared = report.prepare();
        const QList<RenderedItem>& items = prepared.pages.first().items;
        // Items come row by row in the order of the band's objects: 0 and 1 are Usage and Name of
        // the first row, 2 and 3 those of the second.
        QCOMPARE(items.size(), 4);
        const QRectF cell = items[0].rect;
        // More than twice the template's 6 mm, so the cell has really grown.
        QVERIFY2(cell.height() > 12, qPrintable(QString::number(cell.height())));
        QCOMPARE(items[1].rect.height(), cell.height());  // the row's frames line up
        QVERIFY(items[2].rect.top() >= cell.bottom() - 1e-6);

        const QString pdf = m_dir.filePath(QStringLiteral("wrapped.pdf"));
        QVERIFY(report.exportPdf(pdf));
        // The height alone does not prove that the text fits, so the words are looked up by their
        // place in the PDF. The cell is widened by 0.3 mm on each side to keep words that touch
        // the frame.
        const QStringList inside = pdfWordsInside(pdfWords(pdf), 0, cell.adjusted(-0.3, -0.3, 0.3, 0.3));
        for (const QString& word : usage)
            QVERIFY2(inside.contains(word), qPrintable(word + QStringLiteral(" not inside its cell: ") + inside.join(u' ')));

        // A template may keep a cell at its height: its text is then cut at the frame.
        report.reportTemplate().bands[0].objects[0].stretch = false;
        // The engine prepares afresh from the changed template. Name may still grow, but "Amoxil"
        // fits, so the row is back to 6 mm.
        QCOMPARE(report.prepare().pages.first().items[0].rect.height(), 6.0);
    }

    // Texts under a growing one move down with it; the band keeps its space below them.
    void objectsUnderAGrowingTextMoveDown()
    {
        const QByteArray xml = R"(<CuspwellReport>
  <Band type="ReportTitle" name="T" height="20">
    <Text name="Note" x="0" y="0" width="30" height="6" rtl="false">[ds."Note"]</Text>
    <Text name="Under" x="0" y="8" width="30" height="6" rtl="false">under</Text>
    <Text name="Beside" x="50" y="8" width="30" height="6" rtl="false">beside</Text>
  </Band>
  <Band type="Summary" name="S" height="6"><Text name="End" width="30" height="6" rtl="false">end</Text></Band>
</CuspwellReport>)";
        ReportTemplate tpl;
        QString error;
        QVERIFY(TemplateXml::read(xml, m_dir.path(), &tpl, &error));
        ReportDatasets datasets;
        auto* model = makeDataset({QStringLiteral("Note")}, {{QStringLiteral("word ").repeated(30).trimmed()}}, this);
        datasets.registerDataset(QStringLiteral("ds"), model);
        const QList<RenderedItem> items = ReportRenderer(tpl, datasets).render().pages.first().items;
        // The amount by which Note outgrew its 6 mm drives the other positions, so the test does
        // not depend on font metrics. If it were 12 mm, Under would start at 10 + 8 + 12 = 30 and
        // End at 10 + 20 + 12 = 42. The leading 10 is the top margin used when a template has no
        // Page element.
        const qreal grown = items[0].rect.height() - 6;
        QVERIFY(grown > 5);
        QCOMPARE(items[1].rect.top(), 10 + 8 + grown);
        QCOMPARE(items[2].rect.top(), 10.0 + 8);
        QCOMPARE(items[3].rect.top(), 10 + 20 + grown);
    }

    // A text longer than a page goes on over the next pages; no line is lost or printed twice.
    void textLongerThanAPageGoesOn()
    {
        const QByteArray xml = R"(<CuspwellReport>
  <Page paperWidth="148" paperHeight="210" left="10" top="10" right="10" bottom="10"/>
  <Band type="PageHeader" name="H" height="8"><Text name="Cap" width="60" height="8" rtl="false">header</Text></Band>
  <Band type="MasterData" name="M" height="8" dataset="ds">
    <Text name="Note" x="0" y="0" width="128" height="8" rtl="false" halign="left" frame="all">[ds."Note"]</Text>
  </Band>
  <Band type="PageFooter" name="F" height="8"><Text name="P" width="60" height="8" rtl="false">page [Page#]</Text></Band>
</CuspwellReport>)";
        ReportEngine report;
        QString error;
        QVERIFY(TemplateXml::read(xml, m_dir.path(), &report.reportTemplate(), &error));
        QStringList words;
        // Numbered words make each one unique, so a lost, repeated or misplaced line shows up in
        // the final list comparison.
        for (int i = 1; i <= 900; ++i)
            words << QStringLiteral("w%1").arg(i);
        auto* model = makeDataset({QStringLiteral("Note")}, {{words.join(u' ')}, {QStringLiteral("after")}}, this);
        report.registerDataset(QStringLiteral("ds"), model);
        const RenderedReport prepared = report.prepare();
        QVERIFY2(prepared.pages.size() >= 2, qPrintable(QString::number(prepared.pages.size())));
        for (const RenderedPage& page : prepared.pages) {
            for (const RenderedItem& item : page.items) {
                // Each page's share of the long text is an item of the same name, and every share
                // has to end above the footer at 210 - 10 - 8 = 192 mm.
                if (item.name == QLatin1String("Note"))
                    QVERIFY2(item.rect.bottom() <= 210 - 10 - 8 + 1e-6, qPrintable(QString::number(item.rect.bottom())));
            }
        }
        const QString pdf = m_dir.filePath(QStringLiteral("long-note.pdf"));
        QVERIFY(report.exportPdf(pdf));
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), prepared.pages.size());
        QStringList printed;
        for (const QString& page : pages) {
            QVERIFY(page.contains(QStringLiteral("header")));
            // The word boundaries take w12 as a whole and skip the header and footer texts, so
            // only the note's words are collected.
            const QRegularExpression word(QStringLiteral("\\bw\\d+\\b"));
            for (auto it = word.globalMatch(page); it.hasNext();)
                printed << it.next().captured(0);
        }
        QCOMPARE(printed, words);
        // The row after the split one must still be printed, on the last page.
        QVERIFY(pages.last().contains(QStringLiteral("after")));
    }

    // Column captions in a header that repeats: on every page its rows continue on.
    void groupHeaderRepeatsOnEveryPage_data()
    {
        QTest::addColumn<bool>("repeats");
        QTest::newRow("repeats") << true;
        QTest::newRow("once") << false;
    }

    void groupHeaderRepeatsOnEveryPage()
    {
        QFETCH(bool, repeats);
        // The constant condition never changes, so all rows form one group and the header would
        // normally print once. REPEATS is a placeholder filled in below; replace() is
        // case-sensitive and leaves the attribute name reprintOnNewPage alone.
        QByteArray xml = R"(<CuspwellReport>
  <Page paperWidth="148" paperHeight="210" left="10" top="10" right="10" bottom="10"/>
  <Band type="ReportTitle" name="T" height="8"><Text name="Title" width="60" height="8" rtl="false">title</Text></Band>
  <Band type="GroupHeader" name="G" height="8" condition="1" reprintOnNewPage="REPEATS">
    <Text name="Caption" width="60" height="8" rtl="false">captions of [ds."List"]</Text>
  </Band>
  <Band type="MasterData" name="M" height="8" dataset="ds"><Text name="R" width="60" height="8" rtl="false">row[Line#]</Text></Band>
  <Band type="GroupFooter" name="GF" height="8"><Text name="Sum" width="60" height="8" rtl="false">rows [COUNT(&lt;ds."List"&gt;)]</Text></Band>
</CuspwellReport>)";
        xml.replace("REPEATS", repeats ? "true" : "false");
        ReportTemplate tpl;
        QString error;
        QVERIFY2(TemplateXml::read(xml, m_dir.path(), &tpl, &error), qPrintable(error));
        QCOMPARE(tpl.bands[1].reprintOnNewPage, repeats);
        // The setting has to survive writing too, and "true" may appear only when it is set.
        QCOMPARE(TemplateXml::write(tpl).contains("reprintOnNewPage=\"true\""), repeats);
        // Sixty rows of 8 mm span three pages of 190 mm: 21 on the first beside title and caption,
        // then 22 a page with a repeated caption or 23 without. The equal values make the caption
        // read "captions of 7" whichever row is current.
        QList<QVariantList> rows;
        for (int i = 0; i < 60; ++i)
            rows.append(QVariantList{7});
        auto* model = makeDataset({QStringLiteral("List")}, rows, this);
        ReportDatasets datasets;
        datasets.registerDataset(QStringLiteral("ds"), model);
        const RenderedReport prepared = ReportRenderer(tpl, datasets).render();
        QVERIFY(prepared.pages.size() >= 3);
        int rowsSeen = 0;
        for (int p = 0; p < prepared.pages.size(); ++p) {
            QStringList texts;
            for (const RenderedItem& item : prepared.pages[p].items)
                texts << item.text;
            // The condition reads as (p == 0 || repeats) ? 1 : 0: the first page has the caption
            // either way, later pages only when it repeats.
            QCOMPARE(texts.count(QStringLiteral("captions of 7")), p == 0 || repeats ? 1 : 0);
            QCOMPARE(texts.count(QStringLiteral("title")), p == 0 ? 1 : 0);
            if (repeats && p > 0)
                QCOMPARE(texts.first(), QStringLiteral("captions of 7"));  // above the page's rows
            // The anchored pattern counts row1 to row60 but not the group footer's "rows 60".
            rowsSeen += int(texts.filter(QRegularExpression(QStringLiteral("^row\\d+$"))).size());
        }
        QCOMPARE(rowsSeen, 60);
        QVERIFY(prepared.texts().contains(QStringLiteral("rows 60")));
    }

    // The orientation a template names holds, however its paper's sides are given.
    void landscapeHoldsWhateverOrderTheSidesCome_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("portrait sides") << QStringLiteral("paperWidth=\"210\" paperHeight=\"297\"");
        QTest::newRow("sides turned") << QStringLiteral("paperWidth=\"297\" paperHeight=\"210\"");
    }

    void landscapeHoldsWhateverOrderTheSidesCome()
    {
        QFETCH(QString, page);
        QByteArray xml = R"(<CuspwellReport>
  <Page PAGE orientation="landscape" left="10" top="10" right="10" bottom="10"/>
  <Band type="ReportTitle" height="10"><Text name="T" x="230" width="45" height="8" rtl="false">farright</Text></Band>
</CuspwellReport>)";
        // PAGE in capitals is the placeholder; the element name Page differs in case and is not
        // touched.
        xml.replace("PAGE", page.toUtf8());
        ReportEngine report;
        QString error;
        QVERIFY2(TemplateXml::read(xml, m_dir.path(), &report.reportTemplate(), &error), qPrintable(error));
        // Both data rows must end at 297 x 210: the sides are put in order for the named
        // orientation, not simply swapped, which would turn the second row back to portrait.
        QCOMPARE(report.prepare().pages.first().size, QSizeF(297, 210));
        const QString pdf = m_dir.filePath(QStringLiteral("turned.pdf"));
        QVERIFY(report.exportPdf(pdf));
        QVERIFY(pdfPages(pdf).join(QString()).contains(QStringLiteral("farright")));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        // The test needs the pdfinfo program; if it cannot be started, waitForFinished() returns
        // false and the test fails here.
        QVERIFY(info.waitForFinished(10000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        // A4 is 297 / 25.4 * 72 = 841.9 by 595.3 points, and the pattern allows that width to be
        // given as 841 or 842.
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts"))), qPrintable(out));

        // On paper too: the printer is turned before it prints.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString printed = m_dir.filePath(QStringLiteral("turned-printed.pdf"));
        printer.setOutputFileName(printed);
        // No orientation is set on the printer here, so print() has to take it from the prepared
        // pages.
        QVERIFY(ReportExport::print(report.prepare(), &printer, &error));
        info.start(QStringLiteral("pdfinfo"), {printed});
        QVERIFY(info.waitForFinished(10000));
        const QString printedInfo = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(printedInfo.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts"))), qPrintable(printedInfo));
        QVERIFY(pdfPages(printed).join(QString()).contains(QStringLiteral("farright")));
    }

    // Prints the sample report through a QPrinter, a different route from exportPdf(), with PDF
    // output standing in for paper so that the text can be read back.
    void printsThroughPrinter()
    {
        ReportEngine report;
        report.registerDataset(QStringLiteral("frxDBDatasetEdit"), m_edit);
        QVERIFY(report.loadFromFile(m_dir.filePath(QStringLiteral("1002.fr3"))));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = m_dir.filePath(QStringLiteral("printed.pdf"));
        printer.setOutputFileName(pdf);
        QString error;
        QVERIFY(ReportExport::print(report.prepare(), &printer, &error));
        // A printer's own PDF keeps Qt's presentation forms; paper is what counts here.
        const QString text = pdfPages(pdf).join(QString()).normalized(QString::NormalizationForm_KC);
        QVERIFY2(text.contains(QStringLiteral("Extraction")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("كشف حساب المريض")));
    }

    // The text runs from x = 200 to 270 mm, past the edge of a portrait sheet, so it fits only on
    // a page that was really turned. The size pattern also asks pdfinfo to recognise the sheet as
    // A4.
    void landscapePages()
    {
        const QByteArray xml = R"(<CuspwellReport>
  <Page paperWidth="210" paperHeight="297" orientation="landscape" left="10" top="10" right="10" bottom="10"/>
  <Band type="ReportTitle" height="10"><Text name="T" x="200" width="70" height="8" rtl="false">wide page</Text></Band>
</CuspwellReport>)";
        ReportEngine report;
        QString error;
        QVERIFY(TemplateXml::read(xml, m_dir.path(), &report.reportTemplate(), &error));
        QCOMPARE(report.prepare().pages.first().size, QSizeF(297, 210));
        const QString pdf = m_dir.filePath(QStringLiteral("landscape.pdf"));
        QVERIFY(report.exportPdf(pdf));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(10000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts \\(A4\\)"))), qPrintable(out));
        QVERIFY(pdfPages(pdf).join(QString()).contains(QStringLiteral("wide page")));
    }

    void textMapReadsLettersNotShapes()
    {
        // The bracketed list has four blanks to give up, which pays for the four extra digits when
        // the ligature FEFB becomes two letters. The range 0005 to 0006 means FEE2 and FEE3, two
        // shapes of one letter; a single start code that counts upwards cannot give the same
        // letter twice.
        const QByteArray pdf =
            "1 0 obj\n3 beginbfrange\n<0000> <0000> <0000>\n"
            "<0001> <0004> [<0627> <FEFB> <FEB3> <0031> ]\n"
            "<0005> <0006> <FEE2>\nendbfrange\n2 beginbfchar\n<0007> <FE8E>\n<0008> <0041>\nendbfchar\nxref";
        const QByteArray fixed = PdfTextMap::normalizeArabic(pdf);
        QCOMPARE(fixed.size(), pdf.size());  // later offsets stay valid
        // Shapes become letters; the lam-alef ligature is given reversed for right-to-left reading.
        QVERIFY(fixed.contains("[<0627><06270644><0633><0031>]"));
        QVERIFY(fixed.contains("<0007> <0627>"));
        QVERIFY(fixed.contains("<0008> <0041>"));
        // A range mapped to one incrementing code cannot change.
        QVERIFY(fixed.contains("<0005> <0006> <FEE2>"));
        QVERIFY(fixed.endsWith("endbfchar\nxref"));

        // No room to grow: the map is left as it was.
        const QByteArray tight = "1 beginbfchar\n<0001> <FEFB>\nendbfchar";
        // Here <FEFB> would become <06270644>, four bytes longer, with no blanks in a list to make
        // up for it.
        QCOMPARE(PdfTextMap::normalizeArabic(tight), tight);
    }

    // Paints one line far too long for its 20 x 8 mm object, with wrapping off, and counts dark
    // pixels on each side of the object's edge.
    void textStaysInsideItsObject()
    {
        RenderedPage page;
        page.size = QSizeF(100, 50);
        RenderedItem item;
        item.rect = QRectF(10, 10, 20, 8);
        item.text = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
        item.font = ReportObject::defaultFont();
        item.textColor = Qt::black;
        item.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        item.rightToLeft = false;
        item.wordWrap = false;
        page.items.append(item);
        QImage image(1000, 500, QImage::Format_RGB32);  // 10 px per mm
        image.setDotsPerMeterX(10000);
        image.setDotsPerMeterY(10000);
        image.fill(Qt::white);
        QPainter painter(&image);
        PagePainter::paint(painter, page);
        painter.end();
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) > 128)
                    continue;
                // The object in pixels at 10 per millimetre: x from 10 to 30 mm is 100 to 299, y
                // from 10 to 18 mm is 100 to 179.
                const bool within = x >= 100 && x < 300 && y >= 100 && y < 180;
                (within ? inside : outside) += 1;
            }
        }
        // Without this check a painter that drew nothing would pass the test, since no pixel would
        // be outside either.
        QVERIFY(inside > 100);
        QCOMPARE(outside, 0);
    }

private:
    // Lives as long as the test object and is removed with it, so files written by one test remain
    // for the later ones.
    QTemporaryDir m_dir;
    // init() points both at new models before each run, and no code here deletes the previous
    // ones.
    QStandardItemModel* m_edit = nullptr;
    QStandardItemModel* m_dep = nullptr;
};

QTEST_MAIN(TestRender)
#include "tst_render.moc"
