/*
 * Drives the report engine from template file to exported document: templates are written into a
 * temporary folder, loaded, filled from small datasets, then read back or exported and examined as
 * raw PDF, XLSX or RTF. Faults are looked for in two places, the messages caught by a
 * ScriptedPrompter and the error string of the call that failed. Loading comes before preparing or
 * exporting, and datasets are registered under the names that the template's expressions use. The
 * test object owns the one folder, so files outlive the test that wrote them.
 */
#include "platform/dialogs/Prompter.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "platform/report/TemplateXml.h"
#include "tests/platform/report/ReportTestData.h"

#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

class TestTemplate : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and each data row; if the folder could not be
    // made, the test body is skipped instead of failing later on some file.
    void init() { QVERIFY(m_dir.isValid()); }

    void missingTemplateIsEmptyWithoutMessage()
    {
        ScriptedPrompter prompter;
        ReportEngine report;
        const QString path = m_dir.filePath(QStringLiteral("Rep/4001.fr3"));
        // A path with no file behind it still loads successfully and is remembered as the report's
        // file name. Compare the "empty" row of malformedTemplate, where the file exists with zero
        // bytes and is refused.
        QVERIFY(report.loadFromFile(path));
        QVERIFY(prompter.shown().isEmpty());
        QVERIFY(report.reportTemplate().isEmpty());
        QCOMPARE(report.fileName(), path);
        // No bands still give one page, with no items on it; that page is what the exports below
        // write.
        const RenderedReport prepared = report.prepare();
        QCOMPARE(prepared.pages.size(), 1);
        QVERIFY(prepared.pages.first().items.isEmpty());
        // setText answers false for a name that no object in the template bears.
        QVERIFY(!report.setText(QStringLiteral("Memo0"), QStringLiteral("x")));
        // An empty report still exports (one blank page).
        QVERIFY(report.exportPdf(m_dir.filePath(QStringLiteral("empty.pdf"))));
        QCOMPARE(pdfPages(m_dir.filePath(QStringLiteral("empty.pdf"))).size(), 1);
        QVERIFY(report.exportXlsx(m_dir.filePath(QStringLiteral("empty.xlsx"))));
        QVERIFY(report.exportRtf(m_dir.filePath(QStringLiteral("empty.rtf"))));
        // Asked a second time so that preparing and the three exports are covered too, not just
        // the load.
        QVERIFY(prompter.shown().isEmpty());
    }

    // Each row is refused for its own reason: no markup at all, elements left open, a foreign
    // root, an unknown band type, a number that is not one, and no content. "abc" as a height must
    // fail the load, not pass as zero.
    void malformedTemplate_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not xml") << QByteArray("just some text\r\nnot a template");
        QTest::newRow("cut short") << QByteArray("<CuspwellReport><Band type=\"MasterData\">");
        QTest::newRow("other root") << QByteArray("<Report/>");
        QTest::newRow("bad band") << QByteArray("<CuspwellReport><Band type=\"Nothing\"/></CuspwellReport>");
        QTest::newRow("bad number")
            << QByteArray("<CuspwellReport><Band type=\"Summary\" height=\"abc\"/></CuspwellReport>");
        QTest::newRow("empty") << QByteArray();
    }

    void malformedTemplate()
    {
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(QStringLiteral("1002.fr3"));
        {
            // The inner block ends the QFile's life, which flushes and closes it before the engine
            // reads the path. WriteOnly also truncates, so each row replaces the content left by
            // the row before.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        ScriptedPrompter prompter;
        ReportEngine report;
        QVERIFY(!report.loadFromFile(path));
        // Exactly one message, of the error kind, so the user is neither left without a reason nor
        // told twice. The path in it is in the platform's own notation, hence toNativeSeparators.
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Error);
        QVERIFY2(prompter.lastText().contains(QDir::toNativeSeparators(path)),
                 qPrintable(prompter.lastText()));
        // After a failed load the engine holds an empty template. Saving that under the same name
        // would wipe out a file that someone may still repair by hand, which is why the saves
        // below must be refused.
        QVERIFY(report.reportTemplate().isEmpty());

        // Saving (as the designer does) must leave the broken file alone...
        QVERIFY(!report.saveToFile());
        // Naming the path outright must not get round the refusal that applies to the remembered
        // name.
        QVERIFY(!report.saveToFile(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
        // ...but another name may be written.
        QVERIFY(report.saveToFile(m_dir.filePath(QStringLiteral("copy.fr3"))));
    }

    // Writes one template through TemplateXml and reads it into a fresh one, without the engine.
    // The band carries one object of each kind used here, text, line and picture, and the
    // originals stay as the expected values because append copies them.
    void saveAndLoadKeepEverything()
    {
        ReportTemplate tpl;
        // The paper is stored upright with the turn as a separate flag: 148 x 210 with landscape
        // set must come back with a width() of 210.
        tpl.page.paperWidth = 148;
        tpl.page.paperHeight = 210;
        tpl.page.landscape = true;
        tpl.page.leftMargin = 7.5;
        ReportBand band;
        band.type = BandType::DetailData;
        band.name = QStringLiteral("DetailData1");
        band.height = 12.5;
        band.dataset = QStringLiteral("frxDBDatasetDep");
        band.masterField = QStringLiteral("ID");
        band.detailField = QStringLiteral("EditID");
        band.startNewPage = true;
        ReportObject text;
        text.name = QStringLiteral("MemoBalance");
        text.rect = QRectF(1.5, 2, 50, 8);
        text.text = QStringLiteral("الرصيد: [frxDBDatasetDep.\"Dep\"]  ");  // trailing blanks kept
        text.font = QFont(QStringLiteral("DejaVu Sans"));
        // A half point shows whether the size is kept as a fraction; read as a whole number, 11.5
        // would be lost.
        text.font.setPointSizeF(11.5);
        text.font.setBold(true);
        text.alignment = Qt::AlignHCenter | Qt::AlignTop;
        text.rightToLeft = false;
        text.wordWrap = false;
        text.stretch = true;
        text.frame.left = text.frame.bottom = true;
        text.frame.width = 0.5;
        text.fillColor = QColor(QStringLiteral("#eeeeee"));
        band.objects.append(text);
        ReportObject line;
        line.kind = ObjectKind::Line;
        line.name = QStringLiteral("Line1");
        // A horizontal line has a rectangle of zero height, and its thickness is held apart in
        // lineWidth. Such an empty rectangle must not cause the object to be dropped.
        line.rect = QRectF(0, 10, 100, 0);
        line.lineWidth = 0.8;
        band.objects.append(line);
        ReportObject picture;
        picture.kind = ObjectKind::Picture;
        picture.name = QStringLiteral("Picture1");
        picture.rect = QRectF(60, 0, 20, 10);
        // Unequal sides, so that width and height exchanged on the way would show up in the size
        // comparison.
        picture.image = QImage(4, 3, QImage::Format_RGB32);
        picture.image.fill(Qt::blue);
        picture.keepAspect = false;
        band.objects.append(picture);
        tpl.bands.append(band);

        const QString path = m_dir.filePath(QStringLiteral("round.fr3"));
        QString error;
        QVERIFY(TemplateXml::saveFile(path, tpl, &error));
        ReportTemplate back;
        QVERIFY2(TemplateXml::loadFile(path, &back, &error), qPrintable(error));
        QCOMPARE(back.page.width(), 210.0);
        QCOMPARE(back.page.leftMargin, 7.5);
        QCOMPARE(back.bands.size(), 1);
        const ReportBand& b = back.bands.first();
        QCOMPARE(b.type, BandType::DetailData);
        QCOMPARE(b.height, 12.5);
        QCOMPARE(b.dataset, band.dataset);
        QCOMPARE(b.masterField, band.masterField);
        QCOMPARE(b.detailField, band.detailField);
        QVERIFY(b.startNewPage);
        // The objects are looked up by position below, so their order in the band has to survive
        // as well as their number.
        QCOMPARE(b.objects.size(), 3);
        const ReportObject& t = b.objects[0];
        QCOMPARE(t.text, text.text);
        QCOMPARE(t.rect, text.rect);
        QCOMPARE(t.font.family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(t.font.pointSizeF(), 11.5);
        QVERIFY(t.font.bold());
        QCOMPARE(t.alignment, text.alignment);
        QVERIFY(!t.rightToLeft && !t.wordWrap && t.stretch);
        QCOMPARE(t.frame, text.frame);
        QCOMPARE(t.fillColor, text.fillColor);
        QCOMPARE(b.objects[1].kind, ObjectKind::Line);
        QCOMPARE(b.objects[1].lineWidth, 0.8);
        QCOMPARE(b.objects[2].image.size(), QSize(4, 3));
        QVERIFY(!b.objects[2].keepAspect);
    }

    void includedHeaderIsSharedAndWrittenAsReference()
    {
        // QFile creates files but not folders, so Rep has to exist before the header is written
        // into it.
        QDir(m_dir.path()).mkpath(QStringLiteral("Rep"));
        const QString header = m_dir.filePath(QStringLiteral("Rep/ClinicHeader.xml"));
        {
            // The shared file holds a band without a type; the type and name come from the band
            // that includes it, while height and objects come from here.
            QFile file(header);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(R"(<CuspwellBand height="25">
  <Text name="MemoClinicName" x="0" y="0" width="120" height="8">[frxDBDatasetClinic."SchoolName"]</Text>
  <Picture name="Picture2" x="150" y="0" width="40" height="20"/>
</CuspwellBand>)");
        }
        const QString path = m_dir.filePath(QStringLiteral("Rep/0.fr3"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(R"(<CuspwellReport><Band type="PageHeader" name="Clinic" include="ClinicHeader.xml"/></CuspwellReport>)");
        }
        // Owned by the test object, so the dataset outlives the report, which is a local variable.
        // Its column name matches the field in the header's expression.
        auto* clinic = makeDataset({QStringLiteral("SchoolName")}, {{QStringLiteral("عيادة الابتسامة")}}, this);
        ReportEngine report;
        report.registerDataset(QStringLiteral("frxDBDatasetClinic"), clinic);
        QVERIFY(report.loadFromFile(path));
        // The template's own band states no height, so 25 can only have come from the included
        // header.
        QCOMPARE(report.reportTemplate().bands.first().height, 25.0);
        QVERIFY(report.hasObject(QStringLiteral("Picture2")));
        QCOMPARE(report.prepare().texts(), QStringList{QStringLiteral("عيادة الابتسامة")});
        // Saving must write the reference back, not the header's objects. Otherwise the first save
        // would give this template its own copy, and later changes to the shared header would no
        // longer reach it.
        QVERIFY(report.saveToFile());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        QVERIFY(saved.contains("include=\"ClinicHeader.xml\""));
        QVERIFY(!saved.contains("MemoClinicName"));

        // Includes are taken from the template's folder only.
        for (const char* outside : {"../ClinicHeader.xml", "/etc/hostname", "Sub/ClinicHeader.xml"}) {
            // A parent folder, an absolute path and even a folder below are all refused, and the
            // message repeats the path as the template wrote it. The XML comes from memory here,
            // so the folder for includes is passed in.
            ReportTemplate tpl;
            QString error;
            const QByteArray xml = QByteArray("<CuspwellReport><Band type=\"PageHeader\" include=\"") + outside
                                   + "\"/></CuspwellReport>";
            QVERIFY2(!TemplateXml::read(xml, m_dir.filePath(QStringLiteral("Rep")), &tpl, &error), outside);
            QVERIFY(error.contains(QLatin1String(outside)));
        }

        // A file that includes itself is refused, not followed for ever.
        {
            QFile loop(m_dir.filePath(QStringLiteral("Rep/Loop.fr3")));
            QVERIFY(loop.open(QIODevice::WriteOnly));
            loop.write(R"(<CuspwellReport><Band type="PageHeader" include="Loop.fr3"/></CuspwellReport>)");
        }
        {
            ReportTemplate tpl;
            QString error;
            QVERIFY(!TemplateXml::loadFile(m_dir.filePath(QStringLiteral("Rep/Loop.fr3")), &tpl, &error));
            QVERIFY2(error.contains(QStringLiteral("Loop.fr3")), qPrintable(error));
        }

        // A broken shared header is reported with the header's own name.
        {
            // Truncates the good header and leaves a cut-off one. This has to stay the last step,
            // since the checks above need the header intact.
            QFile broken(header);
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("<CuspwellBand><Text");
        }
        ScriptedPrompter prompter;
        // The template at this path is still sound. Only the file it includes is broken, so a
        // message naming just the template would send the user to the wrong file.
        QVERIFY(!report.loadFromFile(path));
        QVERIFY(prompter.lastText().contains(QStringLiteral("ClinicHeader.xml")));
    }

    void xlsxAndRtfExports()
    {
        QFile file(m_dir.filePath(QStringLiteral("t.fr3")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // B stands left of A on the page although it comes second here; both are bound to the same
        // dataset, giving one printed row for each record.
        file.write(R"(<CuspwellReport>
  <Band type="MasterData" name="M" height="6" dataset="ds">
    <Text name="A" x="100" width="80" height="6">[ds."Name"]</Text>
    <Text name="B" x="0" width="40" height="6">[ds."Price"]</Text>
  </Band>
</CuspwellReport>)");
        file.close();
        // The braces are there for RTF, where they delimit groups, and 12.5 is there to show that
        // a fraction arrives in the sheet as a number.
        auto* model = makeDataset({QStringLiteral("Name"), QStringLiteral("Price")},
                                  {{QStringLiteral("تنظيف {أسنان}"), 20}, {QStringLiteral("خلع"), 12.5}},
                                  this);
        ReportEngine report;
        report.registerDataset(QStringLiteral("ds"), model);
        QVERIFY(report.loadFromFile(file.fileName()));

        const QString xlsx = m_dir.filePath(QStringLiteral("out.xlsx"));
        QVERIFY2(report.exportXlsx(xlsx), qPrintable(report.errorString()));
        QFile x(xlsx);
        QVERIFY(x.open(QIODevice::ReadOnly));
        QVERIFY(x.read(2) == "PK");  // a zip package
        // No file with the extra suffix may remain beside the finished one after a successful
        // export.
        QVERIFY(!QFile::exists(xlsx + QStringLiteral(".part")));
        QProcess unzip;
        // With -p, unzip sends the contents of all members to standard output, so a single search
        // covers the sheet and the shared strings alike. The tool must be installed: if it cannot
        // start, waitForFinished returns false and the test fails.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx});
        QVERIFY(unzip.waitForFinished(10000));
        const QString package = QString::fromUtf8(unzip.readAllStandardOutput());
        QVERIFY(package.contains(QStringLiteral("تنظيف {أسنان}")));
        QVERIFY(package.contains(QStringLiteral("rightToLeft=\"1\"")));
        QVERIFY(package.contains(QStringLiteral("<v>12.5</v>")));  // numbers stay numbers

        const QString rtfPath = m_dir.filePath(QStringLiteral("out.rtf"));
        QVERIFY2(report.exportRtf(rtfPath), qPrintable(report.errorString()));
        QFile r(rtfPath);
        QVERIFY(r.open(QIODevice::ReadOnly));
        const QByteArray rtf = r.readAll();
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QVERIFY(rtf.contains("\\rtlrow"));
        QVERIFY(rtf.contains("\\{"));  // braces in the data are escaped
        // Arabic letters as \u escapes: "خلع" is 1582 1604 1593.
        QVERIFY(rtf.contains("\\u1582?\\u1604?\\u1593?"));
        QVERIFY(rtf.contains("12.5"));
        // One \row for each of the two records. The \rtlrow marks are not counted, as there the
        // backslash is followed by other letters.
        QCOMPARE(rtf.count("\\row"), 2);

        // The writer does not create missing folders; the export returns false and leaves a reason
        // in errorString.
        QVERIFY(!report.exportPdf(m_dir.filePath(QStringLiteral("no/such/folder/out.pdf"))));
        QVERIFY(!report.errorString().isEmpty());
    }

    // Columns of figures printed left to right do not turn an Arabic page's sheet around: the
    // sheet reads right to left and its first column is the page's rightmost.
    void xlsxOfArabicPageWithFiguresReadsRightToLeft()
    {
        QFile file(m_dir.filePath(QStringLiteral("figures.fr3")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Three of the four columns are marked left to right, so a choice by majority would turn
        // the sheet the wrong way. By position, x = 150, 100, 50 and 0 must become columns A, B, C
        // and D.
        file.write(R"(<CuspwellReport>
  <Band type="MasterData" name="M" height="6" dataset="ds">
    <Text name="A" x="150" width="40" height="6">[ds."Name"]</Text>
    <Text name="B" x="100" width="30" height="6" rtl="false">[ds."Count"]</Text>
    <Text name="C" x="50" width="30" height="6" rtl="false">[ds."Price"]</Text>
    <Text name="D" x="0" width="30" height="6" rtl="false">[ds."Total"]</Text>
  </Band>
</CuspwellReport>)");
        file.close();
        auto* model = makeDataset({QStringLiteral("Name"), QStringLiteral("Count"), QStringLiteral("Price"),
                                   QStringLiteral("Total")},
                                  {{QStringLiteral("خلع"), 2, 15, 30}, {QStringLiteral("حشوة"), 1, 40, 40}}, this);
        ReportEngine report;
        report.registerDataset(QStringLiteral("ds"), model);
        QVERIFY(report.loadFromFile(file.fileName()));
        const QString xlsx = m_dir.filePath(QStringLiteral("figures.xlsx"));
        QVERIFY2(report.exportXlsx(xlsx), qPrintable(report.errorString()));
        QProcess unzip;
        // Only the sheet itself is extracted. The name's letters are in the shared strings and do
        // not appear in it, so the check below looks for the cell's string type instead.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
        QVERIFY(unzip.waitForFinished(10000));
        const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
        QVERIFY2(sheet.contains(QStringLiteral("rightToLeft=\"1\"")), qPrintable(sheet.left(400)));
        // Row 1: the name in A (a shared string), then count, price and total.
        QVERIFY2(sheet.contains(QStringLiteral("<c r=\"A1\" t=\"s\">")), qPrintable(sheet));
        QVERIFY(sheet.contains(QStringLiteral("<c r=\"B1\"><v>2</v>")));
        QVERIFY(sheet.contains(QStringLiteral("<c r=\"D1\"><v>30</v>")));
    }

private:
    // Shared by all tests and deleted with the test object. Files stay between tests, so a new
    // test needs a file name that no other relies on.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestTemplate)
#include "tst_template.moc"
