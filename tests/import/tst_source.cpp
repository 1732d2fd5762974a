// The Access reader against files from the test writer, and the writer against mdbtools' own tools.

#include "import/LegacySource.h"
#include "tests/support/Jet4Writer.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

using W = Jet4Writer;

// Ten columns, each of a different writer type. The order matters: sampleFile() passes its values
// by position, and the mdb-export test compares the header line in this same order.
QList<W::Column> patientColumns()
{
    return {{QStringLiteral("PatNo"), W::Long},     {QStringLiteral("FirstName"), W::Text},
            {QStringLiteral("Notes"), W::Memo},     {QStringLiteral("Checked"), W::Bool},
            {QStringLiteral("BirthDay"), W::DateTime}, {QStringLiteral("Price"), W::Money},
            {QStringLiteral("Units"), W::Double},   {QStringLiteral("Hach"), W::Int},
            {QStringLiteral("Clr"), W::Byte},       {QStringLiteral("Ratio"), W::Single}};
}

// Builds the moment in UTC, so that the comparisons do not depend on the time zone or summer time
// of the machine. Without a time it is midnight.
QDateTime utc(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// Builds the file that the tests here read or damage: a Patients table with a full row, a short
// one, one with empty texts and a deleted one, and an Edit table with 3000 rows. Changing a value
// here means changing the expectations below, those on the mdb-export lines included.
W sampleFile()
{
    W file;
    const int t = file.addTable(QStringLiteral("Patients"), patientColumns());
    file.addRow(t, {12, QStringLiteral("Ali"), QStringLiteral("a note"), true, utc(1980, 5, 6, 10, 30), 12.5,
                    3.25, 7, 200, 0.5});
    // Only five of the ten values are given; the rest, such as Price, must read as null. Access
    // stores a date as days from 1899-12-30, with the fraction as the time of day: this one is
    // 18135 days earlier at 06:00, thus -18135.25. Simply adding that number would give 18:00 on 5
    // May.
    file.addRow(t, {13, QString::fromUtf8("سمير"), QVariant(), false, utc(1850, 5, 6, 6, 0)});
    // QString() stands for an empty text and QVariant() for null. The reader must keep the two
    // apart, so both occur in this row.
    file.addRow(t, {14, QString(), QString(), QVariant(), QVariant(), -1.25});
    file.addRow(t, {15, QStringLiteral("gone")});
    // Rows count from 0, so 3 is the fourth one, with PatNo 15. It is written first and then
    // marked as deleted, which leaves 3 rows to read.
    file.deleteRow(t, 3);
    const int edit = file.addTable(QStringLiteral("Edit"), {{QStringLiteral("PatNo"), W::Long}});
    // The numbers alone take 12000 bytes, more than one 4096-byte page of this format, so reading
    // them has to follow the table over several pages.
    for (int i = 0; i < 3000; ++i)
        file.addRow(edit, {i});
    return file;
}

// Gives an empty string if the program is not on the search path; the mdbtools test uses that to
// skip itself.
QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Blocks until the program ends, for at most 30 seconds, and returns its standard output alone;
// messages on standard error are not part of the result.
QString run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A little-endian number of `size` bytes of a file's bytes (read through at(), which checks the
// position).
quint32 littleEndian(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 value = 0;
    // Goes from the highest byte down: for the bytes 34 12 and size 2 the value is first 0x12,
    // then 0x1234. The cast to quint8 keeps a byte such as 0xFF from being widened as a negative
    // number.
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

} // namespace

// Checks the reader and the test writer against each other and against independent programs. Most
// tests write sampleFile() to disk and read it back through openAccessFile(), openTable() and
// next(); the damage tests change its bytes first and expect a SourceError. Because a mistake
// shared by writer and reader would cancel out, the last test lets mdbtools read the same file.
class tst_Source : public QObject
{
    Q_OBJECT

private:
    // One folder serves all tests of the class, so each test must use a file name of its own.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void readsTypedValuesNullsAndSkipsDeletedRows()
    {
        const QString file = path(QStringLiteral("typed.mdb"));
        QVERIFY(sampleFile().write(file));
        const auto source = openAccessFile(file);
        // Table and column names are found whatever their case: the file says Patients and
        // FirstName, the test asks for patients, PATIENTS and firstname.
        QVERIFY(source->hasTable(QStringLiteral("patients")));
        auto table = source->openTable(QStringLiteral("PATIENTS"));
        QCOMPARE(table->rowCount(), 3);
        QVERIFY(table->hasColumn(QStringLiteral("firstname")));

        QVERIFY(table->next());
        QCOMPARE(table->value(QStringLiteral("patno")), QVariant(qint64(12)));
        QCOMPARE(table->value(QStringLiteral("FirstName")).toString(), QStringLiteral("Ali"));
        QCOMPARE(table->value(QStringLiteral("Notes")).toString(), QStringLiteral("a note"));
        QCOMPARE(table->value(QStringLiteral("Checked")), QVariant(true));
        QCOMPARE(table->value(QStringLiteral("BirthDay")).toDateTime(), utc(1980, 5, 6, 10, 30));
        QCOMPARE(table->value(QStringLiteral("Price")).toDouble(), 12.5);
        QCOMPARE(table->value(QStringLiteral("Units")).toDouble(), 3.25);
        QCOMPARE(table->value(QStringLiteral("Hach")).toLongLong(), 7);
        // 200 does not fit a signed byte, where it would come out as -56, so this shows that the
        // column is read as unsigned.
        QCOMPARE(table->value(QStringLiteral("Clr")).toLongLong(), 200);
        QCOMPARE(table->value(QStringLiteral("Ratio")).toDouble(), 0.5);

        QVERIFY(table->next());
        QCOMPARE(table->value(QStringLiteral("FirstName")).toString(), QString::fromUtf8("سمير"));
        // Null arrives as an invalid QVariant, whereas an empty text is valid and empty, as the
        // third row shows.
        QVERIFY(!table->value(QStringLiteral("Notes")).isValid());
        QCOMPARE(table->value(QStringLiteral("Checked")), QVariant(false));
        // Before 1899-12-30 the day counts down while the time still counts forward.
        QCOMPARE(table->value(QStringLiteral("BirthDay")).toDateTime(), utc(1850, 5, 6, 6, 0));
        QVERIFY(!table->value(QStringLiteral("Price")).isValid());

        QVERIFY(table->next());
        const QVariant empty = table->value(QStringLiteral("FirstName"));
        QVERIFY(empty.isValid());
        QVERIFY(empty.toString().isEmpty());
        QVERIFY(table->value(QStringLiteral("Notes")).isValid());
        QCOMPARE(table->value(QStringLiteral("Price")).toDouble(), -1.25);

        QVERIFY(!table->next()); // the deleted row is not read
        // An unknown column has to raise an error; a null in its place could not be told from an
        // empty field.
        QVERIFY_THROWS_EXCEPTION(SourceError, table->value(QStringLiteral("NoSuchColumn")));
    }

    void readsManyPagesAndUncompressedTexts()
    {
        W file = sampleFile();
        // Must be set before write(), which lays the texts out accordingly. The names are then
        // read from their uncompressed form.
        file.setCompressText(false);
        const QString name = path(QStringLiteral("pages.mdb"));
        QVERIFY(file.write(name));
        const auto source = openAccessFile(name);
        auto edit = source->openTable(QStringLiteral("edit"));
        qint64 sum = 0;
        int count = 0;
        while (edit->next()) {
            sum += edit->value(QStringLiteral("PatNo")).toLongLong();
            ++count;
        }
        QCOMPARE(count, 3000);
        // 0 + 1 + ... + 2999 = 4498500. The count alone would not notice one page read twice and
        // another left out; the sum does.
        QCOMPARE(sum, qint64(2999) * 3000 / 2);
        auto patients = source->openTable(QStringLiteral("Patients"));
        QVERIFY(patients->next());
        QCOMPARE(patients->value(QStringLiteral("FirstName")).toString(), QStringLiteral("Ali"));
    }

    void missingTableIsAnError()
    {
        const QString file = path(QStringLiteral("missing.mdb"));
        QVERIFY(sampleFile().write(file));
        const auto source = openAccessFile(file);
        QVERIFY_THROWS_EXCEPTION(SourceError, source->openTable(QStringLiteral("Accounts")));
    }

    // Each row becomes one run of damagedFilesAreErrors(), and its text picks the branch there, so
    // a new kind of damage needs an entry in both places.
    void damagedFilesAreErrors_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("not an access file") << "text";
        QTest::newRow("empty") << "empty";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("header only") << "header";
        QTest::newRow("usage map points outside") << "map";
        QTest::newRow("table page outside") << "tdef";
    }

    void damagedFilesAreErrors()
    {
        QFETCH(QString, damage);
        const W writer = sampleFile();
        QByteArray bytes = writer.build();
        if (damage == QLatin1String("text"))
            bytes = "PatNo,FirstName\n12,Ali\n";
        else if (damage == QLatin1String("empty"))
            bytes.clear();
        else if (damage == QLatin1String("truncated"))
            bytes.truncate(bytes.size() - 6 * W::kPageSize);
        else if (damage == QLatin1String("header"))
            bytes.truncate(W::kPageSize);
        else if (damage == QLatin1String("map")) {
            // The Edit table's usage map: first page far beyond the end.
            const int tdef = writer.tableDefinitionPage(1);
            // Table 1, counted from 0, is Edit. The four bytes at 55 of its definition page point
            // to the usage map, and their lowest byte is the row number that the next line takes
            // out.
            const quint32 pointer = littleEndian(bytes, tdef * W::kPageSize + 55, 4);
            const int row = int(pointer & 0xFF);
            // The row's place is looked up in page 1, whose list of two-byte row offsets begins at
            // byte 14: row 2 is found at 14 + 4 = 18. The mask keeps the lower 13 bits as the
            // offset, so 0x4FA0 gives 0x0FA0, or 4000.
            const int start = int(littleEndian(bytes, W::kPageSize + 14 + 2 * row, 2) & 0x1FFF);
            // Overwrites the four bytes after the map's first one with 100000, lowest byte first:
            // A0 86 01 00. The file has far fewer pages than that.
            for (int i = 0; i < 4; ++i)
                bytes[W::kPageSize + start + 1 + i] = char((100000u >> (8 * i)) & 0xFF);
        } else if (damage == QLatin1String("tdef")) {
            // Cuts the file right before the definition page of Edit, so the pages in front of it
            // stay whole while the table's own page is gone.
            bytes.truncate(writer.tableDefinitionPage(1) * W::kPageSize);
        }
        const QString file = path(damage + QStringLiteral(".mdb"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // Closing writes out what is still buffered; the reader opens the file by its name next.
        out.close();

        bool failed = false;
        // Opening the file, opening the table and reading its rows all lie inside the block,
        // because the kinds of damage need not show at the same stage. Any of the three may raise
        // the error.
        try {
            const auto source = openAccessFile(file);
            auto table = source->openTable(QStringLiteral("Edit"));
            while (table->next()) {
            }
        } catch (const SourceError& error) {
            failed = true;
            QVERIFY(!error.text().isEmpty());
        }
        QVERIFY(failed);
    }

    // Files the fuzzer found crashing libmdb (a table or the catalog without a usage map) are
    // refused with the reader's own error.
    void filesThatCrashedLibmdbAreRefused()
    {
        const QDir folder(QStringLiteral(CUSPWELL_SOURCE_DIR "/tests/import/fuzz/regressions"));
        const QStringList files = folder.entryList({QStringLiteral("*.mdb")}, QDir::Files);
        // With an empty folder the loop would check nothing and the test would pass, so at least
        // one file is required.
        QVERIFY(!files.isEmpty());
        for (const QString& name : files) {
            bool refused = false;
            try {
                const auto source = openAccessFile(folder.filePath(name));
                // Goes through all the rows of every table listed, since the damage may lie in any
                // of them or in the catalog itself.
                for (const QString& table : source->tableNames()) {
                    auto rows = source->openTable(table);
                    while (rows->next()) {
                    }
                }
            } catch (const SourceError& error) {
                // An error without a text does not count as a refusal, so the file would be
                // reported by name below.
                refused = !error.text().isEmpty();
            }
            QVERIFY2(refused, qPrintable(name));
        }
    }

    void mdbtoolsReadWhatTheWriterWrites()
    {
        const QString exporter = tool("mdb-export");
        const QString schema = tool("mdb-schema");
        // These programs are optional on a machine, so the test is skipped, not failed, without
        // them.
        if (exporter.isEmpty() || schema.isEmpty())
            QSKIP("mdbtools are not installed");
        const QString file = path(QStringLiteral("tools.mdb"));
        QVERIFY(sampleFile().write(file));
        const QString tables = run(tool("mdb-tables"), {file});
        QVERIFY2(tables.contains(QStringLiteral("Patients")) && tables.contains(QStringLiteral("Edit")),
                 qPrintable(tables));

        const QString csv = run(exporter, {file, QStringLiteral("Patients")});
        const QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4); // header and three rows: the deleted row is skipped
        QCOMPARE(lines.at(0), QStringLiteral("PatNo,FirstName,Notes,Checked,BirthDay,Price,Units,Hach,Clr,Ratio"));
        // The date is printed month first with a two-digit year, so 05/06/80 is 6 May 1980; the
        // currency value gets four decimals.
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("12,\"Ali\",\"a note\",1,\"05/06/80 10:30:00\",12.5000,3.25,7,200,0.5")),
                 qPrintable(lines.at(1)));
        QVERIFY2(lines.at(2).startsWith(QStringLiteral("13,\"") + QString::fromUtf8("سمير")), qPrintable(lines.at(2)));
        // 3000 rows and the header line, each ended by a line break.
        QCOMPARE(run(exporter, {file, QStringLiteral("Edit")}).count(QLatin1Char('\n')), 3001);

        const QString ddl = run(schema, {file});
        // The schema names the type as Access does, which proves that the writer set the column's
        // type and not merely a value that happens to read well.
        QVERIFY2(ddl.contains(QStringLiteral("[PatNo]\t\t\tLong Integer")), qPrintable(ddl));
        QVERIFY(ddl.contains(QStringLiteral("[FirstName]\t\t\tText (255)")));
        QVERIFY(ddl.contains(QStringLiteral("[Notes]\t\t\tMemo/Hyperlink")));
        QVERIFY(ddl.contains(QStringLiteral("[Checked]\t\t\tBoolean")));
        QVERIFY(ddl.contains(QStringLiteral("[BirthDay]\t\t\tDateTime")));
        QVERIFY(ddl.contains(QStringLiteral("[Price]\t\t\tCurrency")));
        QVERIFY(ddl.contains(QStringLiteral("[Units]\t\t\tDouble")));
        QVERIFY(ddl.contains(QStringLiteral("[Hach]\t\t\tInteger")));
    }
};

QTEST_GUILESS_MAIN(tst_Source)
#include "tst_source.moc"
