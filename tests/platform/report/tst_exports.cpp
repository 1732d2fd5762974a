/*
 * Exports one report as XLS, XLSX and RTF and has independent programs read the files back, so
 * that a mistake shared by a writer and a reader of the same code base cannot hide. Python scripts
 * run by runPython turn a workbook into a JSON list of cells, which cellAt and cellWith search.
 * LibreOffice converts files to PDF or flat XML, which are then searched as text. The template,
 * three data rows and a logo are set up anew before each test, and the compound file container is
 * also tested by itself.
 */
#include "platform/report/CompoundFile.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "platform/report/TemplateXml.h"
#include "tests/platform/report/ReportTestData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The spreadsheet and word-processor exports, read back by other programs: Debian's xlrd and
// openpyxl (python3-xlrd, python3-openpyxl) and, where it is installed, LibreOffice.
namespace {

// A landscape page of right-to-left captions over rows of a text, a number and two dates, the
// clinic's logo in its header.
const QByteArray kTemplate = R"(<CuspwellReport>
  <Page paperWidth="210" paperHeight="297" orientation="landscape" left="10" top="10" right="10" bottom="10"/>
  <Band type="PageHeader" name="H" height="30">
    <Picture name="Picture1" x="0" y="0" width="30" height="20"/>
    <Text name="Title" x="120" y="0" width="157" height="10" bold="true" size="14">كشف الأرصدة</Text>
  </Band>
  <Band type="GroupHeader" name="G" height="8" condition="1">
    <Text name="CapName" x="197" y="0" width="80" height="8" bold="true" fill="#dddddd" frame="all">الاسم</Text>
    <Text name="CapBalance" x="157" y="0" width="40" height="8" bold="true" fill="#dddddd" frame="all">الرصيد</Text>
    <Text name="CapDay" x="117" y="0" width="40" height="8" bold="true" fill="#dddddd" frame="all">التاريخ</Text>
    <Text name="CapVisit" x="77" y="0" width="40" height="8" bold="true" fill="#dddddd" frame="all">الزيارة</Text>
  </Band>
  <Band type="MasterData" name="M" height="8" dataset="ds">
    <Text name="Name" x="197" y="0" width="80" height="8" frame="all">[ds."Name"]</Text>
    <Text name="Balance" x="157" y="0" width="40" height="8" frame="all" rtl="false">[ds."Balance"]</Text>
    <Text name="Day" x="117" y="0" width="40" height="8" frame="all" rtl="false">[ds."Day"]</Text>
    <Text name="Visit" x="77" y="0" width="40" height="8" frame="all" rtl="false">[ds."Visit"]</Text>
  </Band>
</CuspwellReport>)";

// An absolute path, so that another python3 found first in PATH, without the packaged xlrd and
// openpyxl, is not picked up.
QString debianPython()
{
    return QStringLiteral("/usr/bin/python3");
}

// Runs a Python script with Debian's interpreter; its standard output as JSON.
QJsonDocument runPython(const QString& script, const QStringList& arguments, QString* error)
{
    // The folder and the script in it are deleted when the function returns, after the interpreter
    // has ended.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("read.py"));
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(script.toUtf8());
    // Closing flushes the buffer; the interpreter would otherwise read an empty or partial script.
    out.close();
    QProcess process;
    process.start(debianPython(), QStringList{file} + arguments);
    // Covers an interpreter that does not start, runs longer than 60 seconds or ends with an
    // exception. In the last case standard error holds the Python traceback, which becomes the
    // test's message.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        *error = QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    // Failure is signalled by a null document, which is what callers test. The error text is left
    // alone on success, so it has no meaning by itself.
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(process.readAllStandardOutput(), &parse);
    if (parse.error != QJsonParseError::NoError)
        *error = parse.errorString();
    return doc;
}

// Prints sheet direction, sheet count and the filled cells with zero-based positions. An XLS file
// stores a date as a number with a date format, so formatting_info is needed for fonts and
// borders, and xldate_as_tuple turns the number into six parts: 14:30 on 5 March 2026 becomes
// [2026, 3, 5, 14, 30, 0]. Blank cells are skipped even when they have a frame.
const char* kReadXls = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
cells = []
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_EMPTY or cell.ctype == xlrd.XL_CELL_BLANK:
            continue
        value = cell.value
        if cell.ctype == xlrd.XL_CELL_DATE:
            value = list(xlrd.xldate_as_tuple(cell.value, book.datemode))
        xf = book.xf_list[cell.xf_index]
        font = book.font_list[xf.font_index]
        kind = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_DATE: "date"}.get(cell.ctype, str(cell.ctype))
        cells.append({"row": r, "col": c, "kind": kind, "value": value, "bold": font.weight >= 700,
                      "framed": xf.border.top_line_style != 0 and xf.border.left_line_style != 0})
print(json.dumps({"rtl": bool(sheet.columns_from_right_to_left), "sheets": book.nsheets, "cells": cells}))
)";

// Gives the same cell fields as kReadXls, so one test can check both formats. openpyxl counts rows
// and columns from 1, hence the subtraction. Orientation, paper and the number of images are
// reported by this reader only.
const char* kReadXlsx = R"(
import json, sys, datetime, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
cells = []
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is None:
            continue
        value = cell.value
        if isinstance(value, datetime.datetime):
            kind = "date"
            value = [value.year, value.month, value.day, value.hour, value.minute, value.second]
        elif isinstance(value, (int, float)):
            kind = "number"
        else:
            kind = "text"
        cells.append({"row": cell.row - 1, "col": cell.column - 1, "kind": kind, "value": value,
                      "bold": bool(cell.font.b), "framed": cell.border.top.style == "thin"})
print(json.dumps({"rtl": bool(sheet.sheet_view.rightToLeft), "orientation": sheet.page_setup.orientation,
                  "paper": str(sheet.page_setup.paperSize), "images": len(sheet._images), "cells": cells}))
)";

// Empty when soffice is not in PATH, which libreOfficeReadsThem takes as the sign to skip.
QString soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// Converts files with LibreOffice (its own profile in `dir`); the converted file's path.
QString convertWithLibreOffice(const QString& file, const QString& format, const QString& dir)
{
    QProcess process;
    process.start(soffice(), {QStringLiteral("-env:UserInstallation=file://") + dir + QStringLiteral("/profile"),
                              QStringLiteral("--headless"), QStringLiteral("--convert-to"), format,
                              QStringLiteral("--outdir"), dir + QStringLiteral("/converted"), file});
    // The first start has to create the profile as well, so three minutes are allowed.
    if (!process.waitForFinished(180000))
        return {};
    // Rebuilds the name LibreOffice gives its output: sheet.xls with format pdf becomes sheet.pdf.
    // A format may carry a filter after a colon, and only the part before it is the suffix.
    const QString name = QFileInfo(file).completeBaseName() + u'.' + format.section(u':', 0, 0);
    const QString out = dir + QStringLiteral("/converted/") + name;
    // The verdict rests on the output file being there, not on the exit code.
    return QFileInfo::exists(out) ? out : QString();
}

// Empty if pdfinfo does not run; landscapeA4 then finds no size and returns false.
QString pdfInfo(const QString& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(10000);
    return QString::fromUtf8(info.readAllStandardOutput());
}

bool landscapeA4(const QString& pdf)
{
    // Groups 1 and 3 are the whole points of width and height, group 2 being the fraction of the
    // width. Landscape A4 is 841.89 x 595.28 pts, read as 841 and 595, so 2 points of slack cover
    // the cut-off fraction and rounding. A portrait page has the two swapped and fails.
    static const QRegularExpression size(QStringLiteral("Page size:\\s+(\\d+)(\\.\\d+)? x (\\d+)(\\.\\d+)? pts"));
    const QRegularExpressionMatch m = size.match(pdfInfo(pdf));
    return m.hasMatch() && qAbs(m.captured(1).toInt() - 842) <= 2 && qAbs(m.captured(3).toInt() - 595) <= 2;
}

// Looks a cell up by its zero-based position. Blank cells are not in the list, so an empty object
// means that the sheet shows nothing there.
QJsonObject cellAt(const QJsonArray& cells, int row, int column)
{
    for (const QJsonValue& value : cells) {
        const QJsonObject cell = value.toObject();
        if (cell[QStringLiteral("row")].toInt() == row && cell[QStringLiteral("col")].toInt() == column)
            return cell;
    }
    return {};
}

// The cell whose text (or value) is `text`.
QJsonObject cellWith(const QJsonArray& cells, const QVariant& value)
{
    // Both readers list cells row by row from the top, so the first match is the uppermost one
    // when a value occurs twice.
    for (const QJsonValue& v : cells) {
        const QJsonObject cell = v.toObject();
        if (cell[QStringLiteral("value")].toVariant() == value)
            return cell;
    }
    return {};
}

}  // namespace

class TestExports : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row of a test as well, so the xls and xlsx passes both start from a
    // new engine.
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The rows cover a fraction, a negative number and zero, and a visit that is missing. Day
        // is a QDate but Visit is a string with a time, and both are expected to arrive in the
        // spreadsheet as dates.
        m_rows = makeDataset({QStringLiteral("Name"), QStringLiteral("Balance"), QStringLiteral("Day"), QStringLiteral("Visit")},
                             {{QStringLiteral("سعيد الحلبي"), 1250.5, QDate(2026, 3, 5), QStringLiteral("2026-03-05 14:30:00")},
                              {QStringLiteral("منى خوري"), -40, QDate(2025, 12, 31), QStringLiteral("2025-12-31 09:05:00")},
                              {QStringLiteral("Omar"), 0, QDate(2026, 1, 1), QVariant()}},
                             this);
        m_report = std::make_unique<ReportEngine>();
        m_report->registerDataset(QStringLiteral("ds"), m_rows);
        QString error;
        // Read from memory into the engine's own template, which has to come before setPicture
        // because Picture1 is defined there.
        QVERIFY2(TemplateXml::read(kTemplate, m_dir.path(), &m_report->reportTemplate(), &error), qPrintable(error));
        QImage logo(120, 80, QImage::Format_RGB32);
        logo.fill(QColor(20, 120, 60));
        QVERIFY(m_report->setPicture(QStringLiteral("Picture1"), logo));
    }

    // What the page shows, as a spreadsheet holds it: a text, a number, a day, a day with its
    // time; bold framed captions; the sheet right to left.
    void spreadsheetsKeepKinds_data()
    {
        // The table for spreadsheetsKeepKinds, matched to it by name. Its text value serves both
        // as the file suffix and as the choice of writer and reader.
        QTest::addColumn<QString>("format");
        QTest::newRow("xls") << QStringLiteral("xls");
        QTest::newRow("xlsx") << QStringLiteral("xlsx");
    }

    void spreadsheetsKeepKinds()
    {
        QFETCH(QString, format);
        const QString file = m_dir.filePath(QStringLiteral("balances.") + format);
        QVERIFY2(format == QLatin1String("xls") ? m_report->exportXls(file) : m_report->exportXlsx(file),
                 qPrintable(m_report->errorString()));
        QString error;
        // Each format needs its own reader: openpyxl does not open the binary XLS format.
        const QJsonDocument read = runPython(QString::fromUtf8(format == QLatin1String("xls") ? kReadXls : kReadXlsx), {file}, &error);
        QVERIFY2(!read.isNull(), qPrintable(error));
        const QJsonObject sheet = read.object();
        QVERIFY(sheet[QStringLiteral("rtl")].toBool());
        const QJsonArray cells = sheet[QStringLiteral("cells")].toArray();

        // The caption is found by its text because its position depends on how the header above is
        // laid out; the other cells are addressed relative to it.
        const QJsonObject caption = cellWith(cells, QStringLiteral("الاسم"));
        QCOMPARE(caption[QStringLiteral("kind")].toString(), QStringLiteral("text"));
        QVERIFY(caption[QStringLiteral("bold")].toBool());
        QVERIFY(caption[QStringLiteral("framed")].toBool());
        // The data band follows the captions directly, so the first record is one row below and
        // the third one three rows below.
        const int row = caption[QStringLiteral("row")].toInt() + 1;
        const int column = caption[QStringLiteral("col")].toInt();
        QVERIFY(!cellWith(cells, QStringLiteral("كشف الأرصدة")).isEmpty());

        const QJsonObject name = cellAt(cells, row, column);
        QCOMPARE(name[QStringLiteral("value")].toString(), QStringLiteral("سعيد الحلبي"));
        QVERIFY(!name[QStringLiteral("bold")].toBool());
        QVERIFY(name[QStringLiteral("framed")].toBool());
        // The captions lie at x 197, 157, 117 and 77 mm. In a right-to-left sheet the rightmost
        // one comes first, so name, balance, day and visit take four consecutive columns with
        // rising index.
        const QJsonObject balance = cellAt(cells, row, column + 1);
        QCOMPARE(balance[QStringLiteral("kind")].toString(), QStringLiteral("number"));
        QCOMPARE(balance[QStringLiteral("value")].toDouble(), 1250.5);
        QCOMPARE(cellAt(cells, row + 1, column + 1)[QStringLiteral("value")].toDouble(), -40.0);
        const QJsonObject day = cellAt(cells, row, column + 2);
        QCOMPARE(day[QStringLiteral("kind")].toString(), QStringLiteral("date"));
        // The fourth part is the hour; 0 shows that a plain day did not pick up a time on the way.
        QCOMPARE(day[QStringLiteral("value")].toArray().toVariantList().mid(0, 4),
                 (QVariantList{2026, 3, 5, 0}));
        const QJsonObject visit = cellAt(cells, row + 1, column + 3);
        QCOMPARE(visit[QStringLiteral("kind")].toString(), QStringLiteral("date"));
        // Month, day and a morning hour all differ here, so exchanged parts or a lost time would
        // show: 09:05 on 31 December 2025.
        QCOMPARE(visit[QStringLiteral("value")].toArray().toVariantList().mid(0, 5),
                 (QVariantList{2025, 12, 31, 9, 5}));
        // The template frames this cell, but both readers leave out cells without a value.
        QVERIFY(cellAt(cells, row + 2, column + 3).isEmpty());  // no visit: no cell

        // The XLS reader does not report these three fields, so they can be compared for XLSX
        // only.
        if (format == QLatin1String("xlsx")) {
            QCOMPARE(sheet[QStringLiteral("orientation")].toString(), QStringLiteral("landscape"));
            QCOMPARE(sheet[QStringLiteral("paper")].toString(), QStringLiteral("9"));  // A4
            QCOMPARE(sheet[QStringLiteral("images")].toInt(), 1);
        }
    }

    // A report without a template (its file missing) still exports files that readers open.
    void emptyReportExports()
    {
        ReportEngine empty;
        // A missing file counts as a successful load and leaves the template empty, which is what
        // this test builds on.
        QVERIFY(empty.loadFromFile(m_dir.filePath(QStringLiteral("missing.fr3"))));
        const QString xls = m_dir.filePath(QStringLiteral("empty.xls"));
        QVERIFY2(empty.exportXls(xls), qPrintable(empty.errorString()));
        QVERIFY(empty.exportXlsx(m_dir.filePath(QStringLiteral("empty.xlsx"))));
        QVERIFY(empty.exportRtf(m_dir.filePath(QStringLiteral("empty.rtf"))));
        QString error;
        const QJsonDocument read = runPython(QString::fromUtf8(kReadXls), {xls}, &error);
        QVERIFY2(!read.isNull(), qPrintable(error));
        // A workbook needs at least one sheet to be opened, so one is written even when there are
        // no pages to fill it.
        QCOMPARE(read.object()[QStringLiteral("sheets")].toInt(), 1);
        QVERIFY(read.object()[QStringLiteral("cells")].toArray().isEmpty());
        const QJsonDocument readX = runPython(QString::fromUtf8(kReadXlsx), {m_dir.filePath(QStringLiteral("empty.xlsx"))}, &error);
        QVERIFY2(!readX.isNull(), qPrintable(error));
    }

    // Texts enough to fill several records of the shared string table, some split inside a
    // string, Latin and Arabic: every one reads back whole.
    void xlsManyAndLongTexts()
    {
        QList<QVariantList> rows;
        QStringList expected;
        // The number keeps all texts different, so none can share an entry of the string table.
        // Every third is Arabic, which takes two bytes a character, while the Latin ones can be
        // stored in one. The lengths vary, so record limits fall at different points inside the
        // strings; at i = 150 no letters follow and the trailing space has to survive.
        for (int i = 0; i < 1500; ++i) {
            const QString text = i % 3 == 0 ? QStringLiteral("نص رقم %1 ").arg(i) + QStringLiteral("ع").repeated(i % 50)
                                            : QStringLiteral("text %1 ").arg(i) + QStringLiteral("x").repeated(i % 70);
            rows.append({text});
            expected.append(text);
        }
        // 3000 times five characters, less the trimmed last space, gives 14999 characters or 29998
        // bytes. A record of the XLS format holds at most 8224 bytes, so this one string spans
        // several, yet stays below the 32767 characters a cell may have.
        const QString longText = QStringLiteral("طويل ").repeated(3000).trimmed();
        rows.append({longText});
        expected.append(longText);
        auto* model = makeDataset({QStringLiteral("Text")}, rows, this);
        // 1501 rows of 6 mm need about 9 m, so a sheet 100 m high keeps them on one page. Without
        // wrapping or stretching each text stays in a single row of fixed height.
        const QByteArray xml = R"(<CuspwellReport>
  <Page paperWidth="210" paperHeight="100000" left="10" top="10" right="10" bottom="10"/>
  <Band type="MasterData" name="M" height="6" dataset="ds"><Text name="T" x="0" width="190" height="6" stretch="false" wrap="false">[ds."Text"]</Text></Band>
</CuspwellReport>)";
        ReportEngine report;
        report.registerDataset(QStringLiteral("ds"), model);
        QString error;
        QVERIFY(TemplateXml::read(xml, m_dir.path(), &report.reportTemplate(), &error));
        const QString file = m_dir.filePath(QStringLiteral("many.xls"));
        QVERIFY2(report.exportXls(file), qPrintable(report.errorString()));
        QVERIFY(QFileInfo(file).size() > 4096 * 8);
        const QJsonDocument read = runPython(QString::fromUtf8(kReadXls), {file}, &error);
        QVERIFY2(!read.isNull(), qPrintable(error));
        QStringList texts;
        for (const QJsonValue& cell : read.object()[QStringLiteral("cells")].toArray())
            texts.append(cell.toObject()[QStringLiteral("value")].toString());
        // The count is checked first, since the loop indexes both lists by the expected size.
        QCOMPARE(texts.size(), expected.size());
        // The position is part of the message and the text is cut to 80 characters, as the last
        // one would flood the log.
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(texts[i] == expected[i], qPrintable(QString::number(i) + QStringLiteral(": ") + texts[i].left(80)));
    }

    // The compound file's own corners: no stream, a stream in the mini stream, one just at the
    // size that leaves it, one that needs a second sector of the allocation table.
    void compoundFileSizes_data()
    {
        // In the compound file format, streams below 4096 bytes live in the mini stream and larger
        // ones get sectors of their own, so 4095 and 4096 lie on either side. With sectors of 512
        // bytes, 70000 bytes take 137 of them, more than the 128 entries of one allocation table
        // sector.
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("small") << 100;
        QTest::newRow("just below the mini limit") << 4095;
        QTest::newRow("at the mini limit") << 4096;
        QTest::newRow("two table sectors") << 70000;
    }

    void compoundFileSizes()
    {
        QFETCH(int, size);
        // The pattern runs through all byte values every 256 bytes and starts one higher each
        // time: byte 0 is 0, byte 256 is 1, byte 512 is 2. Sectors joined in the wrong order
        // therefore change the checksum, which a constant fill would not reveal.
        QByteArray data(size, '\0');
        for (int i = 0; i < size; ++i)
            data[i] = char((i * 7 + i / 256) & 0xFF);
        CompoundFileWriter writer;
        writer.addStream(QStringLiteral("Workbook"), data);
        // Thirteen bytes, so the mini stream is in use in each case, including those where the
        // first stream has left it.
        writer.addStream(QStringLiteral("Second"), QByteArray("second stream"));
        const QString file = m_dir.filePath(QStringLiteral("store.cfb"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(writer.build());
        out.close();
        // xlrd's own compound-file reader, strict about chains and sizes.
        const QString script = QStringLiteral(R"(
import json, sys, hashlib
from xlrd import compdoc
doc = compdoc.CompDoc(open(sys.argv[1], "rb").read(), logfile=sys.stderr)
first = doc.get_named_stream("Workbook")
second = doc.get_named_stream("Second")
print(json.dumps({"size": len(first or b""), "md5": hashlib.md5(first or b"").hexdigest(),
                  "second": (second or b"").decode()}))
)");
        QString error;
        // The script sends the reader's remarks to standard error, which keeps standard output
        // pure JSON, and counts a stream returned as None as empty, so size 0 passes as well.
        const QJsonDocument read = runPython(script, {file}, &error);
        QVERIFY2(!read.isNull(), qPrintable(error));
        // The size is compared before the checksum, so a stream cut short or padded to a full
        // sector is reported as such.
        QCOMPARE(read.object()[QStringLiteral("size")].toInt(), size);
        QCOMPARE(read.object()[QStringLiteral("md5")].toString(),
                 QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex()));
        QCOMPARE(read.object()[QStringLiteral("second")].toString(), QStringLiteral("second stream"));
    }

    // LibreOffice opens the binary sheet and the RTF: the landscape page, the texts, the RTF's
    // bold, frames and picture.
    void libreOfficeReadsThem()
    {
        // LibreOffice is optional, so its absence skips the test; the Python readers used
        // elsewhere are required and fail it.
        if (soffice().isEmpty())
            QSKIP("LibreOffice is not installed");
        const QString xls = m_dir.filePath(QStringLiteral("sheet.xls"));
        const QString rtf = m_dir.filePath(QStringLiteral("document.rtf"));
        QVERIFY(m_report->exportXls(xls));
        QVERIFY(m_report->exportRtf(rtf));

        // The two exports have different base names because all conversions land in the same
        // folder: sheet.pdf and document.pdf do not overwrite each other.
        const QString xlsPdf = convertWithLibreOffice(xls, QStringLiteral("pdf"), m_dir.path());
        QVERIFY2(!xlsPdf.isEmpty(), "LibreOffice did not convert the XLS file");
        QVERIFY2(landscapeA4(xlsPdf), qPrintable(pdfInfo(xlsPdf)));
        const QString sheetText = pdfPages(xlsPdf).join(QString());
        // These are the texts as displayed, so they test the cell formats: the day is stored as a
        // date and has to appear as 2026/03/05.
        for (const QString& text : {QStringLiteral("سعيد الحلبي"), QStringLiteral("1250.5"), QStringLiteral("2026/03/05")})
            QVERIFY2(sheetText.contains(text), qPrintable(text + QStringLiteral(" | ") + sheetText));

        const QString rtfPdf = convertWithLibreOffice(rtf, QStringLiteral("pdf"), m_dir.path());
        QVERIFY2(!rtfPdf.isEmpty(), "LibreOffice did not convert the RTF file");
        QVERIFY2(landscapeA4(rtfPdf), qPrintable(pdfInfo(rtfPdf)));
        QVERIFY(pdfPages(rtfPdf).join(QString()).contains(QStringLiteral("سعيد الحلبي")));
        QProcess images;
        images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), rtfPdf});
        QVERIFY(images.waitForFinished(10000));
        // pdfimages lists one line for each picture, with the word image in its type column; the
        // heading above the list does not contain that word.
        QVERIFY2(QString::fromUtf8(images.readAllStandardOutput()).count(QStringLiteral("image")) >= 1, "no picture");

        // The flat format is one uncompressed XML file, so formatting can be looked up by plain
        // text search.
        const QString flat = convertWithLibreOffice(rtf, QStringLiteral("fodt"), m_dir.path());
        QVERIFY(!flat.isEmpty());
        QFile document(flat);
        QVERIFY(document.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(document.readAll());
        // OpenDocument keeps a separate weight for complex scripts such as Arabic; the ordinary
        // bold attribute would not affect these captions.
        QVERIFY2(xml.contains(QStringLiteral("style:font-weight-complex=\"bold\"")), "the Arabic captions lost their bold");
        // LibreOffice writes a single border attribute when all sides are equal and one per side
        // otherwise, so the pattern accepts the short form and the top side.
        QVERIFY2(xml.contains(QRegularExpression(QStringLiteral("fo:border(-top)?=\"[0-9.]+pt solid"))), "the frames were lost");
        QVERIFY(xml.contains(QStringLiteral("<draw:image")));
    }

private:
    // Shared by all tests of the run, which is why the tests write to different file names.
    QTemporaryDir m_dir;
    QStandardItemModel* m_rows = nullptr;
    // Held by pointer so that init can replace it; an engine reused between tests would keep its
    // earlier datasets and pictures.
    std::unique_ptr<ReportEngine> m_report;
};

// The application object created here is needed for the fonts and images used while exporting.
QTEST_MAIN(TestExports)
#include "tst_exports.moc"
