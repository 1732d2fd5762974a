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

// The order is a contract: sampleFile() gives row values by position, and the mdb-export test
// compares the header line with these names in this order.
QList<W::Column> patientColumns()
{
    return {{QStringLiteral("PatNo"), W::Long},     {QStringLiteral("FirstName"), W::Text},
            {QStringLiteral("Notes"), W::Memo},     {QStringLiteral("Checked"), W::Bool},
            {QStringLiteral("BirthDay"), W::DateTime}, {QStringLiteral("Price"), W::Money},
            {QStringLiteral("Units"), W::Double},   {QStringLiteral("Hach"), W::Int},
            {QStringLiteral("Clr"), W::Byte},       {QStringLiteral("Ratio"), W::Single}};
}

// Times are fixed to UTC so that the expected values do not shift with the time zone of the
// machine running the tests.
QDateTime utc(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// Patients is table 0 and Edit is table 1. The damage tests ask the writer for table 1 by number,
// so a table added before Edit would make them damage the wrong one.
W sampleFile()
{
    W file;
    const int t = file.addTable(QStringLiteral("Patients"), patientColumns());
    // This row gives a value for each of the ten columns, so it is the one that checks every type.
    // Later rows may be shorter, and the columns left off their end are expected to read as null.
    file.addRow(t, {12, QStringLiteral("Ali"), QStringLiteral("a note"), true, utc(1980, 5, 6, 10, 30), 12.5,
                    3.25, 7, 200, 0.5});
    file.addRow(t, {13, QString::fromUtf8("سمير"), QVariant(), false, utc(1850, 5, 6, 6, 0)});
    // QString() here is an empty text and QVariant() is a null. The reader has to keep the two
    // apart, and this row supplies the empty side for both a Text and a Memo column.
    file.addRow(t, {14, QString(), QString(), QVariant(), QVariant(), -1.25});
    file.addRow(t, {15, QStringLiteral("gone")});
    // Slots count from 0, so slot 3 is the fourth row, PatNo 15. Patients is left with three live
    // rows.
    file.deleteRow(t, 3);
    const int edit = file.addTable(QStringLiteral("Edit"), {{QStringLiteral("PatNo"), W::Long}});
    // The numbers alone take 12000 bytes, more than two Jet4 pages of 4096, so reading Edit has to
    // go on from page to page. The values run from 0 to 2999.
    for (int i = 0; i < 3000; ++i)
        file.addRow(edit, {i});
    return file;
}

// Gives an empty string when the program is not on the search path. Callers test for that and
// leave out the mdbtools part of their checks.
QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Neither the exit code nor the error output is looked at. A program that fails to start, or is
// still running after 30 seconds, shows up only as empty or short output in the caller's
// comparison.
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
    // Goes from the last byte to the first, since the highest byte comes last: the bytes 34 12
    // become 0x12 and then 0x1234. A size above 4 would push the high bytes out of the 32-bit
    // result.
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// Every row of `table` of an open source: `column`'s values as texts, in the order read.
QStringList readColumn(const QString& file, const QString& table, const QString& column)
{
    QStringList values;
    // Declared before the rows, so the source is destroyed after them. A SourceError from opening
    // or reading passes through to the calling test.
    const auto source = openAccessFile(file);
    auto rows = source->openTable(table);
    while (rows->next())
        values.append(rows->value(column).toString());
    return values;
}

// mdb-export's rows of a table (the header line left out).
QStringList exported(const QString& file, const QString& table)
{
    // Dropping empty parts removes the one after the final line break. A value that holds a line
    // break would be counted as two rows, so the tables compared this way have none.
    QStringList lines = run(tool("mdb-export"), {file, table}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // With no output there is no header to take off, and removeFirst() must not be called on an
    // empty list.
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}

// Takes its own copy, so the caller's list keeps its order. It serves comparisons where the rows
// matter but their order does not.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// A table of numbered rows with a text column.
W numberedRows(int count)
{
    W file;
    const int t = file.addTable(QStringLiteral("T"), {{QStringLiteral("ID"), W::Long}, {QStringLiteral("Name"), W::Text}});
    // IDs start at 1 and slots at 0, so "row4" is in slot 3. Tests get the ID back from the name
    // by cutting off its first three characters.
    for (int i = 1; i <= count; ++i)
        file.addRow(t, {i, QStringLiteral("row%1").arg(i)});
    return file;
}

// The flag bits of slot `slot` on data page `page` of a written file.
quint16 slotFlags(const QByteArray& bytes, int page, int slot)
{
    // The slot words start 14 bytes into the page, two bytes each. The top three bits are flags
    // and the low 13 the row's offset: slot 3 is at byte 20, and a word of 0x8F80 there gives
    // flags 0x8000 and offset 0x0F80.
    return quint16(littleEndian(bytes, qsizetype(page) * W::kPageSize + 14 + 2 * slot, 2) & 0xE000);
}

bool writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    // Opening for writing empties an existing file, so a test may reuse a name for each of its
    // data rows. The file is closed when the function returns, which lets the caller open it at
    // once.
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// Whether opening and reading every row of `table` is refused with the reader's own error.
bool refused(const QString& file, const QString& table)
{
    try {
        const auto source = openAccessFile(file);
        auto rows = source->openTable(table);
        const QStringList columns = rows->columns();
        // Values are fetched as well as rows, so that an error raised only when a value is asked
        // for still counts as a refusal. An exception of another type is not caught here and fails
        // the test.
        while (rows->next())
            for (const QString& column : columns)
                (void)rows->value(column);
    } catch (const SourceError& error) {
        return !error.text().isEmpty();
    }
    return false;
}

} // namespace

// Qt Test runs each private slot as a test, and runs a slot once per row of the slot with the same
// name plus "_data". The tests share only the temporary folder, and each writes its files before
// reading them, so they do not depend on their order.
class tst_Source : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole run and is removed together with the test object.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // How this machine's libmdb takes a row flagged 0x8000 (deleted, by the format notes): Debian's
    // libmdb 1.0 takes 0x4000 for the deleted flag, passes over every 0x4000 slot and reads a
    // 0x8000 slot in place as a live row.
    bool libmdbReadsFlaggedRows() const
    {
        // Two rows are written and the second is deleted. If mdb-export still lists two, its
        // libmdb reads the flagged row as live; if it lists one, it skips it. Without the tool
        // nothing is listed and the answer is false.
        W probe = numberedRows(2);
        probe.deleteRow(0, 1);
        const QString file = path(QStringLiteral("probe.mdb"));
        return probe.write(file) && exported(file, QStringLiteral("T")).size() == 2;
    }

    // A file of numbered rows with rows 2 and 7 moved by an update, row 4 deleted in place and row
    // 9 deleted after a move.
    QString movedAndDeleted(W* writer = nullptr) const
    {
        // Slots are one less than the row numbers: slots 1 and 6 are rows 2 and 7, slot 3 is row 4
        // and slot 8 is row 9. Ten live rows remain, and an empty name is returned if the file
        // cannot be written.
        W file = numberedRows(12);
        file.moveRow(0, 1);
        file.moveRow(0, 6);
        file.deleteRow(0, 3);
        file.deleteRow(0, 8, W::Deletion::MovedPointer);
        // Copied only after the moves and deletions, so that the caller's build() and dataPages()
        // describe the same rows as the file.
        if (writer)
            *writer = file;
        const QString name = path(QStringLiteral("moved.mdb"));
        return file.write(name) ? name : QString();
    }

private slots:
    void readsTypedValuesNullsAndSkipsDeletedRows()
    {
        const QString file = path(QStringLiteral("typed.mdb"));
        QVERIFY(sampleFile().write(file));
        const auto source = openAccessFile(file);
        // The table is asked for as "patients" and "PATIENTS", and columns in other cases too,
        // because names must match whatever their case.
        QVERIFY(source->hasTable(QStringLiteral("patients")));
        auto table = source->openTable(QStringLiteral("PATIENTS"));
        // Four rows were added and one deleted; the count must leave the deleted one out.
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
        QCOMPARE(table->value(QStringLiteral("Clr")).toLongLong(), 200);
        QCOMPARE(table->value(QStringLiteral("Ratio")).toDouble(), 0.5);

        QVERIFY(table->next());
        QCOMPARE(table->value(QStringLiteral("FirstName")).toString(), QString::fromUtf8("سمير"));
        // Notes was given as a null in this row, so the value must be invalid and not merely
        // empty.
        QVERIFY(!table->value(QStringLiteral("Notes")).isValid());
        QCOMPARE(table->value(QStringLiteral("Checked")), QVariant(false));
        // Before 1899-12-30 the day counts down while the time still counts forward.
        QCOMPARE(table->value(QStringLiteral("BirthDay")).toDateTime(), utc(1850, 5, 6, 6, 0));
        // This row's list ended at BirthDay, so Price was not given at all and reads as null.
        QVERIFY(!table->value(QStringLiteral("Price")).isValid());

        QVERIFY(table->next());
        // The counterpart of the null above: an empty text has to come back as a valid value of no
        // characters.
        const QVariant empty = table->value(QStringLiteral("FirstName"));
        QVERIFY(empty.isValid());
        QVERIFY(empty.toString().isEmpty());
        QVERIFY(table->value(QStringLiteral("Notes")).isValid());
        QCOMPARE(table->value(QStringLiteral("Price")).toDouble(), -1.25);

        QVERIFY(!table->next()); // the deleted row is not read
        // An unknown column has to raise an error. Returning an invalid value would make a
        // misspelt name look like a null.
        QVERIFY_THROWS_EXCEPTION(SourceError, table->value(QStringLiteral("NoSuchColumn")));
    }

    void readsManyPagesAndUncompressedTexts()
    {
        W file = sampleFile();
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
        // The sum is 4498500. Checked with the count, it catches a page that was skipped while
        // another was read twice, which the count alone could miss.
        QCOMPARE(sum, qint64(2999) * 3000 / 2);
        // Opened while the Edit rows still exist, so two tables are read through one source. The
        // text check covers the uncompressed form.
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
        // Each data row starts from a whole, freshly built file and spoils one thing, so a refusal
        // can be put down to that damage.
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
            // The four bytes at offset 55 of the definition page point to the usage map: the low
            // byte is the row, the upper three the page. Only the row is used here, and it is
            // looked up on page 1.
            const quint32 pointer = littleEndian(bytes, tdef * W::kPageSize + 55, 4);
            const int row = int(pointer & 0xFF);
            const int start = int(littleEndian(bytes, W::kPageSize + 14 + 2 * row, 2) & 0x1FFF);
            // Skips the map's first byte and overwrites the four-byte first page after it. 100000
            // is 0x000186A0, so the bytes written are A0 86 01 00.
            for (int i = 0; i < 4; ++i)
                bytes[W::kPageSize + start + 1 + i] = char((100000u >> (8 * i)) & 0xFF);
        } else if (damage == QLatin1String("tdef")) {
            // Cuts the file just before Edit's definition page, so the catalogue may still name
            // the table while its page number lies past the end.
            bytes.truncate(writer.tableDefinitionPage(1) * W::kPageSize);
        }
        const QString file = path(damage + QStringLiteral(".mdb"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // Closing writes out what is still buffered. Without it the reader could see a shorter
        // file than the one meant.
        out.close();

        bool failed = false;
        // Opening, finding the table and reading its rows are all inside the block, because the
        // kinds of damage need not come to light at the same step.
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
        // CUSPWELL_SOURCE_DIR has to be defined by the build as a string literal, since it is
        // joined to the path as adjacent literals.
        const QDir folder(QStringLiteral(CUSPWELL_SOURCE_DIR "/tests/import/fuzz/regressions"));
        const QStringList files = folder.entryList({QStringLiteral("*.mdb")}, QDir::Files);
        // With a wrong path or an empty folder the loop would run zero times and the test would
        // pass without checking anything.
        QVERIFY(!files.isEmpty());
        for (const QString& name : files) {
            bool refused = false;
            try {
                const auto source = openAccessFile(folder.filePath(name));
                // Every listed table is read to its end, and the first error ends the file's turn.
                // A file that reads through without an error fails the test under its name.
                for (const QString& table : source->tableNames()) {
                    auto rows = source->openTable(table);
                    while (rows->next()) {
                    }
                }
            } catch (const SourceError& error) {
                refused = !error.text().isEmpty();
            }
            QVERIFY2(refused, qPrintable(name));
        }
    }

    // A row that an update moved is read once, where its slot points; a row deleted in either
    // form is not read. The writer marks them as the format notes say.
    void readsMovedRowsOnceAndSkipsBothDeletedForms()
    {
        W writer;
        const QString file = movedAndDeleted(&writer);
        QVERIFY(!file.isEmpty());
        // Rows 2 and 7 must appear at their slots' places in the order, although their bytes are
        // on the overflow page. Reading that page's slots as rows of their own would list them a
        // second time.
        QCOMPARE(readColumn(file, QStringLiteral("T"), QStringLiteral("Name")),
                 QStringList({"row1", "row2", "row3", "row5", "row6", "row7", "row8", "row10", "row11", "row12"}));
        QCOMPARE(openAccessFile(file)->openTable(QStringLiteral("T"))->rowCount(), 10);

        const QByteArray bytes = writer.build();
        const QList<int> pages = writer.dataPages(0);
        QCOMPARE(pages.size(), 2); // the rows, and the overflow page of the two moved ones
        QCOMPARE(slotFlags(bytes, pages.first(), 0), quint16(0));
        // 0x4000 marks a slot that holds a pointer to the moved row, 0x8000 a row deleted in
        // place, and 0xC000 both: a pointer whose row was deleted.
        QCOMPARE(slotFlags(bytes, pages.first(), 1), quint16(0x4000));
        QCOMPARE(slotFlags(bytes, pages.first(), 3), quint16(0x8000));
        QCOMPARE(slotFlags(bytes, pages.first(), 8), quint16(0xC000));
        // Three slots, for the new places of rows 2, 7 and 9. They carry 0x8000 so that a plain
        // walk over the pages passes them by and only a pointer leads to them.
        for (int slot = 0; slot < 3; ++slot)
            QCOMPARE(slotFlags(bytes, pages.last(), slot), quint16(0x8000));
    }

    void damagedMovedRowsAreRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("pointer outside the file") << "outside";
        QTest::newRow("new place not flagged") << "unflagged";
        QTest::newRow("pointer to another table") << "other table";
    }

    void damagedMovedRowsAreRefused()
    {
        QFETCH(QString, damage);
        W writer;
        QVERIFY(!movedAndDeleted(&writer).isEmpty());
        QByteArray bytes = writer.build();
        const QList<int> pages = writer.dataPages(0);
        const qsizetype page = qsizetype(pages.first()) * W::kPageSize;
        // Slot 1's word is at 14 + 2 = 16. Its low 13 bits give the place of the four-byte pointer
        // left behind by row 2.
        const qsizetype pointerAt = page + (littleEndian(bytes, page + 16, 2) & 0x1FFF); // slot 1
        // A pointer is the page number shifted up by eight bits plus the row in the low byte,
        // stored lowest byte first. 100000 << 8 thus means row 0 of page 100000, far outside the
        // file.
        const auto setPointer = [&](quint32 value) {
            for (int i = 0; i < 4; ++i)
                bytes[pointerAt + i] = char((value >> (8 * i)) & 0xFF);
        };
        if (damage == QLatin1String("outside"))
            setPointer(100000u << 8);
        else if (damage == QLatin1String("other table"))
            setPointer(quint32(writer.tableDefinitionPage(0)) << 8);
        else {
            // Byte 14 is the low and byte 15 the high half of slot 0's word. Masking the high half
            // with 0x1F clears the three flag bits and keeps the offset, so the row's bytes stay
            // where the pointer says.
            const qsizetype overflow = qsizetype(pages.last()) * W::kPageSize;
            bytes[overflow + 15] = char(quint8(bytes.at(overflow + 15)) & 0x1F);
        }
        const QString file = path(QStringLiteral("damaged-move.mdb"));
        QVERIFY(writeBytes(file, bytes));
        QVERIFY(refused(file, QStringLiteral("T")));
    }

    // mdb-export lists every moved row once (from its new place, where libmdb finds it) and the
    // deleted rows as its libmdb takes their flags.
    void mdbExportReadsMovedRowsOnce()
    {
        if (tool("mdb-export").isEmpty())
            QSKIP("mdbtools are not installed");
        const QString file = movedAndDeleted();
        QStringList expected;
        // Builds the lines as mdb-export prints them: "row12" without its first three letters is
        // the ID, which gives 12,"row12".
        for (const QString& name : readColumn(file, QStringLiteral("T"), QStringLiteral("Name")))
            expected.append(QStringLiteral("%1,\"%2\"").arg(name.mid(3), name));
        const bool flaggedRowsRead = libmdbReadsFlaggedRows();
        // For this version the behaviour is known, so the probe itself is checked. A probe that
        // wrongly answered no would otherwise just change what is expected.
        if (run(tool("mdb-export"), {QStringLiteral("--version")}).contains(QStringLiteral("v1.0.0")))
            QVERIFY(flaggedRowsRead);
        if (flaggedRowsRead)
            expected << QStringLiteral("4,\"row4\"") << QStringLiteral("9,\"row9\"");
        // The deleted rows were added at the end of the expected list while mdb-export prints them
        // in its own order, so both sides are sorted.
        QCOMPARE(sorted(exported(file, QStringLiteral("T"))), sorted(expected));
    }

    // A table deleted in the older file keeps its pages and a deleted catalogue row: only the
    // live table of that name is listed and read.
    void deletedTableIsNotListed()
    {
        W writer;
        // The dropped and the live table differ only in their value, 1 against 2, so the value
        // read shows which of the two was opened.
        const int dropped = writer.addTable(QStringLiteral("Patients"), {{QStringLiteral("PatNo"), W::Long}});
        writer.addRow(dropped, {1});
        writer.dropTable(dropped);
        const int live = writer.addTable(QStringLiteral("Patients"), {{QStringLiteral("PatNo"), W::Long}});
        writer.addRow(live, {2});
        const QString file = path(QStringLiteral("dropped.mdb"));
        QVERIFY(writer.write(file));
        QCOMPARE(openAccessFile(file)->tableNames(), QStringList({"Patients"}));
        QCOMPARE(readColumn(file, QStringLiteral("Patients"), QStringLiteral("PatNo")), QStringList({"2"}));
    }

    // Memo values in their row, on a long-value page, and in chains of pages: read whole, and
    // as mdb-export reads them.
    void memosAreReadWhole()
    {
        // The closing END shows whether the last piece of a long value arrived. The third text has
        // 9003 letters of two bytes each, 18006 bytes, which is more than four pages of 4096 and
        // so needs a chain of five.
        const QStringList texts = {QStringLiteral("short"), QString(3000, QLatin1Char('a')) + QStringLiteral("END"),
                                   QString(9000, QChar(0x0628)) + QStringLiteral("END"), QString()};
        for (const W::MemoForm form : {W::MemoForm::InRow, W::MemoForm::LongValuePages}) {
            W writer;
            writer.setMemoForm(form);
            const int t = writer.addTable(QStringLiteral("M"), {{QStringLiteral("ID"), W::Long}, {QStringLiteral("Notes"), W::Memo}});
            for (int i = 0; i < texts.size(); ++i)
                writer.addRow(t, {i + 1, texts.at(i)});
            // A null memo comes after the empty one, so that both are checked in both storage
            // forms.
            writer.addRow(t, {99, QVariant()});
            if (form == W::MemoForm::LongValuePages)
                QVERIFY(writer.longValuePages().size() >= 8); // one page, two chains of 2 and 5
            const QString file = path(QStringLiteral("memo.mdb"));
            QVERIFY(writer.write(file));
            const auto source = openAccessFile(file);
            auto rows = source->openTable(QStringLiteral("M"));
            for (const QString& text : texts) {
                QVERIFY(rows->next());
                const QVariant value = rows->value(QStringLiteral("Notes"));
                QVERIFY(value.isValid());
                // Lengths are compared first, so a memo cut short fails with two numbers instead
                // of two very long texts.
                QCOMPARE(value.toString().size(), text.size());
                QCOMPARE(value.toString(), text);
            }
            QVERIFY(rows->next());
            QVERIFY(!rows->value(QStringLiteral("Notes")).isValid());
            // Moves on to the next form instead of skipping the test, because the reader's own
            // checks do not need mdbtools.
            if (tool("mdb-export").isEmpty())
                continue;
            const QStringList lines = exported(file, QStringLiteral("M"));
            QCOMPARE(lines.size(), texts.size() + 1);
            // Only the first three texts are compared. The empty and the null memo are covered by
            // the line count.
            for (int i = 0; i < 3; ++i)
                QCOMPARE(lines.at(i), QStringLiteral("%1,\"%2\"").arg(i + 1).arg(texts.at(i)));
        }
    }

    // A memo whose long-value pages are missing or damaged refuses its table: never empty, never
    // its first page only.
    void memoThatCannotBeReadWholeRefusesItsTable_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("long-value page zeroed") << "single zeroed";
        QTest::newRow("page of a chain zeroed") << "chain zeroed";
        QTest::newRow("file cut short") << "cut";
        QTest::newRow("chain ends early") << "early end";
        QTest::newRow("length beyond the file") << "length";
    }

    void memoThatCannotBeReadWholeRefusesItsTable()
    {
        QFETCH(QString, damage);
        W writer;
        // This form puts even "short" on a long-value page, which gives the single-page cases a
        // page to damage.
        writer.setMemoForm(W::MemoForm::LongValuePages);
        const int t = writer.addTable(QStringLiteral("M"), {{QStringLiteral("ID"), W::Long}, {QStringLiteral("Notes"), W::Memo}});
        writer.addRow(t, {1, QStringLiteral("short")});
        writer.addRow(t, {2, QString(9000, QChar(0x0628))});
        QByteArray bytes = writer.build();
        const QList<int> pages = writer.longValuePages(); // the short value's page, then the chain
        // One page for the short value and five for the 18000 bytes of the long one. The cases
        // below pick pages by position, so they rely on this layout.
        QCOMPARE(pages.size(), 6);
        // The file keeps its size, so the page can still be reached but holds no record.
        const auto zero = [&](int page) {
            bytes.replace(qsizetype(page) * W::kPageSize, W::kPageSize, QByteArray(W::kPageSize, '\0'));
        };
        if (damage == QLatin1String("single zeroed")) {
            zero(pages.first());
        } else if (damage == QLatin1String("chain zeroed")) {
            // Index 0 is the short value's page and index 1 the first of the chain, so this is the
            // second page of the chain: the memo's beginning can still be read, but not its whole.
            zero(pages.at(2));
        } else if (damage == QLatin1String("cut")) {
            bytes.truncate(bytes.size() - W::kPageSize);
        } else if (damage == QLatin1String("early end")) {
            const qsizetype page = qsizetype(pages.at(1)) * W::kPageSize;
            // A chain record starts with a four-byte pointer to the next one. Zero means there is
            // no next, so the chain stops after one page while the memo's length still promises
            // 18000 bytes.
            const qsizetype record = page + (littleEndian(bytes, page + 14, 2) & 0x1FFF);
            for (int i = 0; i < 4; ++i)
                bytes[record + i] = '\0';
        } else {
            // The short value's header: its length word, in the row on the table's data page.
            const qsizetype page = qsizetype(writer.dataPages(0).first()) * W::kPageSize;
            const qsizetype row = page + (littleEndian(bytes, page + 14, 2) & 0x1FFF);
            const qsizetype header = row + 2 + 4; // column count, the long value
            // Makes sure the computed place really is the memo's header before it is changed. The
            // top two bits of the length word tell the storage form, the other 30 the length.
            QCOMPARE(littleEndian(bytes, header, 4) & 0xC0000000u, 0x40000000u); // on one long-value page
            // Sets the third byte of the length word, which adds 0x3F0000, about four million
            // bytes. The storage form is in the fourth byte and stays as it was.
            bytes[header + 2] = char(0x3F);
        }
        const QString file = path(QStringLiteral("damaged-memo.mdb"));
        QVERIFY(writeBytes(file, bytes));
        QVERIFY(refused(file, QStringLiteral("M")));
    }

    void decimalsAreReadFromTheirBytes_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("two places") << 2 << QVariant(QStringLiteral("12.50")) << QVariant(12.5);
        QTest::newRow("negative") << 4 << QVariant(QStringLiteral("-0.0001")) << QVariant(-0.0001);
        QTest::newRow("whole") << 0 << QVariant(QStringLiteral("123456789")) << QVariant(123456789.0);
        QTest::newRow("zero") << 3 << QVariant(QStringLiteral("0")) << QVariant(0.0);
        // The number is given as raw bytes with a high half of 1 and a low half of 0, which is 2
        // to the power of 64, one more than 64 bits can hold.
        QTest::newRow("beyond 64 bits") << 0 << QVariant(W::numericBytes(false, 1, 0)) << QVariant(18446744073709551616.0);
        // A high half of 2 to the power of 32 makes 2 to the power of 96,
        // 79228162514264337593543950336. Scale 4 puts the point before the last four digits.
        QTest::newRow("top word, negative") << 4 << QVariant(W::numericBytes(true, quint64(1) << 32, 0))
                                            << QVariant(-7922816251426433759354395.0336);
        QTest::newRow("null") << 2 << QVariant() << QVariant();
    }

    void decimalsAreReadFromTheirBytes()
    {
        QFETCH(int, scale);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        W writer;
        const int t = writer.addTable(QStringLiteral("Accounts"), {{QStringLiteral("ID"), W::Long},
                                                                   {QStringLiteral("Discount"), W::Numeric, 255, 28, scale},
                                                                   {QStringLiteral("Name"), W::Text}});
        writer.addRow(t, {1, stored, QStringLiteral("after")});
        const QString file = path(QStringLiteral("decimal.mdb"));
        QVERIFY(writer.write(file));
        const auto source = openAccessFile(file);
        auto rows = source->openTable(QStringLiteral("Accounts"));
        QVERIFY(rows->next());
        const QVariant value = rows->value(QStringLiteral("Discount"));
        QCOMPARE(value.isValid(), expected.isValid());
        // QCOMPARE lets doubles differ by a tiny relative amount, which allows for rounding when
        // the decimal is scaled.
        if (expected.isValid())
            QCOMPARE(value.toDouble(), expected.toDouble());
        // The text stored after the decimal has to survive too, also when the decimal is null;
        // misjudging the number's place or length could spoil it.
        QCOMPARE(rows->value(QStringLiteral("Name")).toString(), QStringLiteral("after"));
        if (!tool("mdb-export").isEmpty() && expected.isValid()) {
            // libmdb's own text of the same bytes names the same number.
            const QString line = exported(file, QStringLiteral("Accounts")).value(0);
            QCOMPARE(line.section(QLatin1Char(','), 1, 1).toDouble(), expected.toDouble());
        }
    }

    // A table of more pages than a usage map row can hold keeps its map on a map page.
    void tablesOnMapPagesAreReadWhole()
    {
        W writer;
        const int t = writer.addTable(QStringLiteral("Big"), {{QStringLiteral("ID"), W::Long}, {QStringLiteral("Name"), W::Text}});
        const int count = 8000;
        for (int i = 1; i <= count; ++i)
            writer.addRow(t, {i, QString(250, QLatin1Char('x'))});
        // Proves the table is large enough for the case. With 250 characters in each row at most
        // 16 rows fit on a page of 4096 bytes, so 8000 rows need at least 500 pages.
        QVERIFY(writer.dataPages(0).size() > 472);
        const QString file = path(QStringLiteral("big.mdb"));
        QVERIFY(writer.write(file));
        const QStringList ids = readColumn(file, QStringLiteral("Big"), QStringLiteral("ID"));
        QCOMPARE(ids.size(), count);
        // Checks the far end of the table, which a map read only in part would lose.
        QCOMPARE(ids.last(), QString::number(count));
        if (!tool("mdb-export").isEmpty())
            QCOMPARE(exported(file, QStringLiteral("Big")).size(), count);
    }

    void mdbtoolsReadWhatTheWriterWrites()
    {
        const QString exporter = tool("mdb-export");
        const QString schema = tool("mdb-schema");
        if (exporter.isEmpty() || schema.isEmpty())
            QSKIP("mdbtools are not installed");
        const QString file = path(QStringLiteral("tools.mdb"));
        QVERIFY(sampleFile().write(file));
        const QString tables = run(tool("mdb-tables"), {file});
        QVERIFY2(tables.contains(QStringLiteral("Patients")) && tables.contains(QStringLiteral("Edit")),
                 qPrintable(tables));

        const QString csv = run(exporter, {file, QStringLiteral("Patients")});
        const QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The header and three rows, and the deleted row where libmdb reads it as a live one.
        QCOMPARE(lines.size(), libmdbReadsFlaggedRows() ? 5 : 4);
        QCOMPARE(lines.at(0), QStringLiteral("PatNo,FirstName,Notes,Checked,BirthDay,Price,Units,Hach,Clr,Ratio"));
        // Only the start is compared, so further digits after 0.5 would not matter. The line also
        // shows the tool's own forms: 1 for true, a two-digit year and four decimals for Price.
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("12,\"Ali\",\"a note\",1,\"05/06/80 10:30:00\",12.5000,3.25,7,200,0.5")),
                 qPrintable(lines.at(1)));
        QVERIFY2(lines.at(2).startsWith(QStringLiteral("13,\"") + QString::fromUtf8("سمير")), qPrintable(lines.at(2)));
        // One header line and 3000 rows, each ending in a line break.
        QCOMPARE(run(exporter, {file, QStringLiteral("Edit")}).count(QLatin1Char('\n')), 3001);

        const QString ddl = run(schema, {file});
        QVERIFY2(ddl.contains(QStringLiteral("[PatNo]\t\t\tLong Integer")), qPrintable(ddl));
        // patientColumns() gives no size for FirstName, so 255 is what the writer puts in by
        // default.
        QVERIFY(ddl.contains(QStringLiteral("[FirstName]\t\t\tText (255)")));
        QVERIFY(ddl.contains(QStringLiteral("[Notes]\t\t\tMemo/Hyperlink")));
        QVERIFY(ddl.contains(QStringLiteral("[Checked]\t\t\tBoolean")));
        QVERIFY(ddl.contains(QStringLiteral("[BirthDay]\t\t\tDateTime")));
        QVERIFY(ddl.contains(QStringLiteral("[Price]\t\t\tCurrency")));
        QVERIFY(ddl.contains(QStringLiteral("[Units]\t\t\tDouble")));
        QVERIFY(ddl.contains(QStringLiteral("[Hach]\t\t\tInteger")));
    }
};

// Runs the tests without a GUI application, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_Source)
#include "tst_source.moc"
