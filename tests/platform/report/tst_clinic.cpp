/*
 * Checks the report templates kept in tools/reports and prints the clinic information report from
 * end to end. Two tests walk the folder: one loads the templates through TemplateXml, the other
 * measures their fixed texts against the cells. The other two copy 00.fr3 and ClinicHeader.fr3
 * into a TestProgramFolder, register a dataset and let ReportEngine load, prepare and export. The
 * results are read back from the exported PDF and XLSX, so external tools take part in the
 * verdict.
 */
#include "platform/dialogs/Prompter.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/TemplateXml.h"
#include "tests/platform/report/ReportTestData.h"
#include "tests/support/TestProgramFolder.h"

#include <QDir>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QtTest>

// The templates shipped in tools/reports.
class TestClinicTemplates : public QObject
{
    Q_OBJECT

private slots:
    // Loading alone is tested here: no dataset is registered and nothing is rendered, so a
    // template with a wrong field name still passes.
    void everyShippedTemplateLoads()
    {
        // CUSPWELL_SOURCE_DIR has to be a string literal set by the build, since it is joined to
        // the path at compile time. The templates are therefore read straight from the source
        // tree.
        const QDir reports(QStringLiteral(CUSPWELL_SOURCE_DIR "/tools/reports"));
        const QStringList files = reports.entryList({QStringLiteral("*.fr3")}, QDir::Files);
        // A wrong or empty folder gives an empty list, and the loop below would then pass without
        // loading anything. These two names make that case fail.
        QVERIFY(files.contains(QStringLiteral("00.fr3")));
        QVERIFY(files.contains(QStringLiteral("ClinicHeader.fr3")));
        for (const QString& name : files) {
            ReportTemplate report;
            QString error;
            QVERIFY2(TemplateXml::loadFile(reports.filePath(name), &report, &error),
                     qPrintable(name + QStringLiteral(": ") + error));
            // A file can be well formed and still yield nothing to print, so a successful load is
            // not enough.
            QVERIFY2(!report.isEmpty(), qPrintable(name));
        }
    }

    // A fixed text fits its cell in every shipped template: one that does not wrap is not cut, and
    // one that wraps breaks between its words (a word broken inside reads as two, its letters
    // parted).
    void noFixedTextIsCutOff()
    {
        const QDir reports(QStringLiteral(CUSPWELL_SOURCE_DIR "/tools/reports"));
        // The one-pixel image is never drawn on; it only lends its resolution to the font metrics.
        // 600 dots per inch divided by 0.0254 m gives 23622 dots per metre after rounding.
        QImage device(1, 1, QImage::Format_RGB32);
        device.setDotsPerMeterX(qRound(600 / 0.0254));
        device.setDotsPerMeterY(qRound(600 / 0.0254));
        // Misfits are collected instead of failing at the first, so one run names all the texts
        // that need a wider cell.
        QStringList cut;
        for (const QString& name : reports.entryList({QStringLiteral("*.fr3")}, QDir::Files)) {
            ReportTemplate report;
            QString error;
            QVERIFY2(TemplateXml::loadFile(reports.filePath(name), &report, &error), qPrintable(error));
            for (const ReportBand& band : report.bands) {
                for (const ReportObject& object : band.objects) {
                    // A text with a bracket holds an expression such as [Page#], whose width is
                    // known only when it is printed, so it is left out.
                    if (object.kind != ObjectKind::Text || object.text.contains(u'['))
                        continue;
                    QFont font = object.font;
                    // Hinting would round glyph advances to the pixel grid; without it the
                    // measured width scales with the resolution.
                    font.setHintingPreference(QFont::PreferNoHinting);
                    const QFontMetricsF metrics(font, &device);
                    // A wrapping text may break at white space, so its single words must fit one
                    // by one; any other text is measured as one piece. An empty wrapping text
                    // gives no pieces and passes.
                    const QStringList pieces = object.wordWrap
                        ? object.text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
                        : QStringList{object.text};
                    for (const QString& piece : pieces) {
                        // Converts dots at 600 per inch to millimetres: an advance of 1200 dots is
                        // 1200 * 25.4 / 600 = 50.8 mm.
                        const qreal widthMm = metrics.horizontalAdvance(piece) * 25.4 / 600;
                        // The padding is taken off both sides, while the message prints the full
                        // cell width. A reported text can therefore need slightly less than the
                        // width shown beside it.
                        if (widthMm > object.rect.width() - 2 * PagePainter::kTextPadding)
                            cut << QStringLiteral("%1 %2 \"%3\" needs %4 mm of %5")
                                       .arg(name, object.name, piece)
                                       .arg(widthMm, 0, 'f', 1)
                                       .arg(object.rect.width());
                    }
                }
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // Takes one engine through loading, picture, preparation, both exports and saving, in that
    // order, so a later step also shows that the earlier ones left the report usable.
    void clinicInformationPrints()
    {
        // As the setup lays it out: both files side by side in Rep.
        TestProgramFolder dir(TestProgramFolder::Engine::SQLite);
        QVERIFY2(dir.isReady(), qPrintable(dir.errorText()));
        QVERIFY(dir.addReports({QStringLiteral("00.fr3"), QStringLiteral("ClinicHeader.fr3")}));

        // The telephone numbers are strings with a leading zero, which the spreadsheet check below
        // depends on. Facebook and SchoolLogo are null strings, so the report also has to cope
        // with empty fields.
        auto* clinic = makeDataset(
            {QStringLiteral("SchoolName"), QStringLiteral("SchoolManager"), QStringLiteral("Address"),
             QStringLiteral("City"), QStringLiteral("Phone"), QStringLiteral("Mobile"),
             QStringLiteral("Email"), QStringLiteral("Facebook"), QStringLiteral("RaidName"),
             QStringLiteral("SchoolLogo")},
            {{QStringLiteral("عيادة النور لطب الأسنان"), QStringLiteral("الدكتور سامر خليل"),
              QStringLiteral("شارع الجامعة"), QStringLiteral("دمشق"), QStringLiteral("0112233445"),
              QStringLiteral("0944556677"), QStringLiteral("info@example.org"), QString(),
              QStringLiteral("ليرة-ليرتان-ليرات-قرش-قرشان-قروش"), QString()}},
            this);
        QImage logo(60, 40, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        const QString logoFile = dir.filePath(QStringLiteral("logo.jpg"));
        QVERIFY(logo.save(logoFile));

        // Created before the engine so that a message raised during loading, printing or exporting
        // is recorded; the check on shown() further down relies on it.
        ScriptedPrompter prompter;
        ReportEngine report;
        report.registerDataset(QStringLiteral("frxDBDatasetClinic"), clinic);
        QVERIFY(report.loadFromFile(dir.filePath(QStringLiteral("Rep/00.fr3"))));
        // The picture is set by object name after loading and before prepare(), because the
        // rendered page is a snapshot of the report at that moment.
        QVERIFY(report.setPicture(QStringLiteral("Picture2"), logoFile));
        const RenderedReport prepared = report.prepare();
        QCOMPARE(prepared.pages.size(), 1);
        // The flag gathers over all items of the page, and an item named Picture2 without image
        // data does not count.
        bool pictureShown = false;
        for (const RenderedItem& item : prepared.pages.first().items)
            pictureShown |= item.name == QLatin1String("Picture2") && !item.image.isNull();
        QVERIFY(pictureShown);

        const QString pdf = dir.filePath(QStringLiteral("clinic.pdf"));
        QVERIFY(report.exportPdf(pdf));
        // In the spreadsheet a telephone number keeps its leading zero.
        const QString xlsx = dir.filePath(QStringLiteral("clinic.xlsx"));
        QVERIFY(report.exportXlsx(xlsx));
        QProcess unzip;
        // An XLSX file is a zip archive; -p writes the one member to standard output, so nothing
        // has to be unpacked on disk. If unzip cannot be started, waitForFinished returns false
        // and the test fails.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/sharedStrings.xml")});
        QVERIFY(unzip.waitForFinished(10000));
        const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
        // The angle brackets pin the whole content of the element: 112233445 without its zero
        // would not match, nor would a cell stored as a number, which does not go into the shared
        // strings.
        QVERIFY2(strings.contains(QStringLiteral(">0112233445<")), qPrintable(strings));
        const QString text = pdfPages(pdf, true).join(QString());
        for (const QString& expected :
             {QStringLiteral("معلومات العيادة"), QStringLiteral("عيادة النور لطب الأسنان"),
              QStringLiteral("الدكتور سامر خليل"), QStringLiteral("اسم العملة ومفرداتها"),
              QStringLiteral("info@example.org"), QStringLiteral("0944556677")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" | ") + text.right(400)));
        // A bracket left in the printed text would mean that an expression was printed as written
        // and not replaced by its value.
        QVERIFY(!text.contains(u'['));
        // Digits between Arabic words are reordered by pdftotext itself; the page's own text is exact.
        QVERIFY(prepared.texts().contains(QStringLiteral("صفحة 1 من 1")));
        QVERIFY(prompter.shown().isEmpty());

        // Saving from the designer keeps the shared header a reference.
        QVERIFY(report.saveToFile());
        QFile saved(dir.filePath(QStringLiteral("Rep/00.fr3")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("include=\"ClinicHeader.fr3\""));
    }

    // A telephone number with a dash inside Arabic text keeps its order on the printed page.
    void phoneNumberKeepsItsOrderInTheHeader()
    {
        TestProgramFolder dir(TestProgramFolder::Engine::SQLite);
        QVERIFY2(dir.isReady(), qPrintable(dir.errorText()));
        QVERIFY(dir.addReports({QStringLiteral("00.fr3"), QStringLiteral("ClinicHeader.fr3")}));
        // Only three of the clinic's fields exist in this dataset; the names and numbers are all
        // this test looks at.
        auto* clinic = makeDataset({QStringLiteral("SchoolName"), QStringLiteral("Phone"), QStringLiteral("Mobile")},
                                   {{QStringLiteral("عيادة النور"), QStringLiteral("011-2233445"),
                                     QStringLiteral("0944-556677")}},
                                   this);
        ScriptedPrompter prompter;
        ReportEngine report;
        report.registerDataset(QStringLiteral("frxDBDatasetClinic"), clinic);
        QVERIFY(report.loadFromFile(dir.filePath(QStringLiteral("Rep/00.fr3"))));
        const QString pdf = dir.filePath(QStringLiteral("clinic.pdf"));
        QVERIFY(report.exportPdf(pdf));
        const QString text = pdfPages(pdf, true).join(QString());
        for (const QString& number : {QStringLiteral("011-2233445"), QStringLiteral("0944-556677")})
            QVERIFY2(text.contains(number), qPrintable(text.left(600)));
        // After Arabic letters the bidirectional algorithm treats digits as Arabic numbers, which
        // a hyphen does not join. The halves of 011-2233445 would then change places and read
        // 2233445-011.
        QVERIFY(!text.contains(QStringLiteral("2233445-011")));
        // U+2066 is the left-to-right isolate, an invisible control character. It must not reach
        // the text that a reader copies or searches in the PDF.
        QVERIFY(!text.contains(QChar(0x2066)));
    }
};

// Supplies a main() that creates the application object before the tests run; fonts and painting
// need one. The moc file is included below because the Q_OBJECT class is declared in this source
// file.
QTEST_MAIN(TestClinicTemplates)
#include "tst_clinic.moc"
