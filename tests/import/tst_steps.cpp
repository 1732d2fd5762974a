// CUSPWELL_BOTH_ENGINES
// The import's steps on generated older-edition files: mappings, links, failures, cancelling.

#include "import/LegacyImport.h"
#include "import/LegacySource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/SqlDates.h"
#include "tests/import/ImportFixture.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace ImportFixture;

namespace {

// Opens a query at construction and reads columns of the row the dataset then stands on. Nothing
// here moves to another row, so a query should match one row and must be built after the import
// has run, because later changes to the table are not picked up by the accessors.
struct Row
{
    Row(DbConnection& db, const QString& sql)
        : rows(&db, QStringLiteral("row"))
    {
        rows.setSql(sql);
        rows.open();
    }
    QString text(const char* column) const { return rows.asString(QString::fromLatin1(column)); }
    qint64 number(const char* column) const { return rows.asInt(QString::fromLatin1(column)); }
    // The raw value is needed wherever a test must tell a null from an empty text or a zero.
    QVariant value(const char* column) const { return rows.value(rows.currentRow(), QString::fromLatin1(column)); }
    Dataset rows;
};

// Writes a file with Patients (the given rows) and Edit (the given rows).
QString writeFile(const QTemporaryDir& dir, const QList<QVariantMap>& patients,
                  const QList<QVariantMap>& treatments = {}, const QStringList& leaveOutPatients = {},
                  const QStringList& leaveOutEdit = {})
{
    W file;
    // One column list defines the table and lays out its rows, so a column named in
    // leaveOutPatients is gone from both and the import meets a table without it.
    const auto pc = patientColumns(leaveOutPatients);
    const int p = file.addTable(QStringLiteral("Patients"), pc);
    for (const QVariantMap& values : patients)
        file.addRow(p, patientRow(pc, values));
    // The Edit table is written even when no treatments are given, so a test of the patients alone
    // still has a file with both tables.
    const auto ec = editColumns(leaveOutEdit);
    const int e = file.addTable(QStringLiteral("Edit"), ec);
    // patientRow lays values out by the column list it is handed, which is why it serves the Edit
    // rows too.
    for (const QVariantMap& values : treatments)
        file.addRow(e, patientRow(ec, values));
    const QString path = dir.filePath(QStringLiteral("old.mdb"));
    if (!file.write(path))
        return {};
    return path;
}

// Fills in the path only. Each test ticks the steps it wants afterwards and relies on the other
// steps being off by default.
ImportChoice choose(const QString& path)
{
    ImportChoice choice;
    choice.sourcePath = path;
    return choice;
}

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. Each test builds its own folder, database connection and old file, so none depends on
// the order they run in. The usual path is: write a file, tick steps in an ImportChoice, run the
// import, then check both the tables and what RecordingFeedback noted. That object takes the
// user's place: it collects the messages, counts backups and reconnections, and can cancel at a
// row or refuse the backup.
class tst_Steps : public QObject
{
    Q_OBJECT

private slots:
    void patientsAreCopiedWithEveryColumn()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        QTemporaryDir dir;
        // The first patient has both names and is checked column by column. The second has a null
        // last name and is there for the joined name alone.
        const QString path = writeFile(dir, {patient(501, 12, QStringLiteral("سامر"), QStringLiteral("حداد")),
                                             patient(502, 13, QStringLiteral("Rana"), QString())});
        RecordingFeedback feedback;
        LegacyImport import(*db, feedback);
        ImportChoice choice = choose(path);
        choice.patients = true;
        import.run(choice);

        QCOMPARE(count(*db, "Select Count(*) From Patients"), 2);
        Row first(*db, QStringLiteral("Select * From Patients Where PatNo=12"));
        QCOMPARE(first.text("EditNo"), QStringLiteral("E12"));
        // PatName is the first and the last name joined by one blank.
        QCOMPARE(first.text("PatName"), QStringLiteral("سامر حداد"));
        // The 501 given to patient() ends up in MainID and the 12 in PatNo. PatID is not taken
        // from the file; the new database numbers the rows itself.
        QCOMPARE(first.number("MainID"), 501);
        QCOMPARE(first.text("FatherName"), QStringLiteral("أحمد"));
        QCOMPARE(first.text("MatherName"), QString());
        QCOMPARE(first.text("Notes"), QStringLiteral("ملاحظة طويلة"));
        // QString treats null and empty as equal, so this comparison passes for both. The isNull
        // check on the raw value is what proves that the column holds an empty text.
        QCOMPARE(first.text("Fax"), QString());
        QVERIFY(!first.value("Fax").isNull()); // null becomes empty text
        // Access counts days from 30 December 1899, so a birthday in 1850 is a negative number in
        // the file. LastVisit covers the other half of the conversion, a time of day kept as a
        // fraction: 17:45 is about 0.74 of a day.
        QCOMPARE(first.rows.asDateTime(QStringLiteral("BirthDay")), QDateTime(QDate(1850, 3, 4), QTime(0, 0)));
        QCOMPARE(first.rows.asDateTime(QStringLiteral("LastVisit")), QDateTime(QDate(2002, 5, 6), QTime(17, 45)));
        QCOMPARE(first.number("Checked"), 1);
        QCOMPARE(first.number("Posted"), 0);
        QCOMPARE(first.number("EndEdit"), 1);
        // Text columns turn null into an empty text, but a date without a value has to stay null.
        QVERIFY(first.value("Date").isNull());
        QVERIFY(first.value("City").isNull()); // not carried
        Row second(*db, QStringLiteral("Select * From Patients Where PatNo=13"));
        QCOMPARE(second.text("PatName"), QStringLiteral("Rana ")); // a null last name leaves the blank
        // contains on a string list compares whole entries, so the message must be exactly the
        // text and the count, with nothing after it.
        QVERIFY(feedback.shown.contains(LegacyImport::patientsMessage() + QStringLiteral("2")));
        QCOMPARE(feedback.shown.last(), LegacyImport::doneMessage());
        QCOMPARE(feedback.reconnects, 1);
        QCOMPARE(feedback.backups, 1);
    }

    void toleratedColumnsMayBeMissing()
    {
        // The columns left out are of several kinds, and each kind has its own substitute: a text
        // becomes empty, a flag becomes 0 and a date becomes today.
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        QTemporaryDir dir;
        const QString path = writeFile(dir, {patient(501, 12, QStringLiteral("سامر"), QStringLiteral("حداد"))}, {},
                                       {"EditNo", "PicFileName", "TrDr", "Sub2", "PatKind", "EndEdit", "BirthDay"});
        RecordingFeedback feedback;
        LegacyImport import(*db, feedback);
        ImportChoice choice = choose(path);
        choice.patients = true;
        import.run(choice);
        Row row(*db, QStringLiteral("Select * From Patients"));
        QCOMPARE(row.text("EditNo"), QString());
        QCOMPARE(row.number("EndEdit"), 0);
        // One date missing: all three are today.
        QCOMPARE(row.rows.asDateTime(QStringLiteral("BirthDay")).date(), QDate::currentDate());
        // LastVisit is present in the file, with the 6 May 2002 that the first test reads back. It
        // is replaced all the same, because the three dates are taken together or not at all.
        QCOMPARE(row.rows.asDateTime(QStringLiteral("LastVisit")).date(), QDate::currentDate());
        QCOMPARE(row.text("PatName"), QStringLiteral("سامر حداد"));
    }

    void requiredColumnMissingLeavesTheTable()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        // This row was there before the import. Finding it afterwards shows that the table was not
        // left emptied by the failed step.
        db->exec(QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (77, 'قائم')"));
        QTemporaryDir dir;
        const QString path = writeFile(dir, {patient(501, 12, QStringLiteral("سامر"), QStringLiteral("حداد"))}, {},
                                       {"FirstName"});
        RecordingFeedback feedback;
        LegacyImport import(*db, feedback);
        ImportChoice choice = choose(path);
        choice.patients = true;
        import.run(choice);
        QCOMPARE(count(*db, "Select Count(*) From Patients"), 1);
        // count returns the first value of any query as a number, so it can read a PatNo as well.
        // With one row in the table this proves that the row is the old one and not the imported
        // 12.
        QCOMPARE(count(*db, "Select PatNo From Patients"), 77);
        // The user must be told which column is lacking, and this has to be the first message of
        // the run.
        QVERIFY2(feedback.shown.first().contains(QStringLiteral("FirstName")), qPrintable(feedback.shown.join('|')));
        QCOMPARE(feedback.reconnects, 0); // the error skips the reconnection of steps 1-2
    }

    void importingTwiceGivesOneCopy()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        QTemporaryDir dir;
        const QString path = writeFile(dir, {patient(501, 12, QStringLiteral("A"), QStringLiteral("B"))},
                                       {treatment(12, QStringLiteral("14"), QStringLiteral("14"), QStringLiteral("14"))});
        // Each pass uses a new import object, as two separate runs would. A run replaces what the
        // tables hold, so the second pass must end with one row in each; appending would give two.
        for (int i = 0; i < 2; ++i) {
            RecordingFeedback feedback;
            LegacyImport import(*db, feedback);
            ImportChoice choice = choose(path);
            choice.patients = true;
            choice.treatments = true;
            import.run(choice);
        }
        QCOMPARE(count(*db, "Select Count(*) From Patients"), 1);
        QCOMPARE(count(*db, "Select Count(*) From Edit"), 1);
    }

    // A file edited for years: patients moved by an update are imported once, deleted ones (in
    // either form) not at all.
    void movedAndDeletedPatientsAreImportedAsTheyStand()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        QTemporaryDir dir;
        W file;
        const auto pc = patientColumns();
        const int p = file.addTable(QStringLiteral("Patients"), pc);
        for (int i = 1; i <= 6; ++i)
            file.addRow(p, patientRow(pc, patient(500 + i, i, QStringLiteral("مريض"), QString::number(i))));
        // Row indexes start at 0 and patient numbers at 1, so index 1 is patient 2. Patients 2 and
        // 5 are moved, 3 and 6 are deleted, and 1, 2, 4 and 5 must arrive. A reader that took both
        // the old and the new place of a moved row would count 6 instead of 4.
        file.moveRow(p, 1);
        file.moveRow(p, 4);
        file.deleteRow(p, 2);
        // The second form of deletion leaves a pointer behind, as a moved row does, so the reader
        // must not follow it as if a row were still there.
        file.deleteRow(p, 5, W::Deletion::MovedPointer);
        const QString path = dir.filePath(QStringLiteral("old.mdb"));
        QVERIFY(file.write(path));
        RecordingFeedback feedback;
        ImportChoice choice = choose(path);
        choice.patients = true;
        LegacyImport(*db, feedback).run(choice);
        QVERIFY2(feedback.shown.contains(LegacyImport::patientsMessage() + QStringLiteral("4")), qPrintable(feedback.shown.join('|')));
        QCOMPARE(count(*db, "Select Count(*) From Patients"), 4);
        QCOMPARE(count(*db, "Select Count(*) From Patients Where PatNo In (1, 2, 4, 5)"), 4);
        // A moved patient must come with its memo as well, not just with its number.
        QCOMPARE(Row(*db, QStringLiteral("Select * From Patients Where PatNo=2")).text("Notes"), QStringLiteral("ملاحظة طويلة"));
    }

    // A memo that cannot be read whole refuses its table: the step fails with the table named,
    // and the patients stay as they were.
    void damagedMemoRefusesTheStep()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        db->exec(QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (77, 'قائم')"));
        QTemporaryDir dir;
        W file;
        // The memo has to lie on pages of its own, so that the file can be damaged there while the
        // Patients row itself stays readable.
        file.setMemoForm(W::MemoForm::LongValuePages);
        const auto pc = patientColumns();
        const int p = file.addTable(QStringLiteral("Patients"), pc);
        QVariantMap values = patient(501, 12, QStringLiteral("سامر"), QStringLiteral("حداد"));
        // The text is long enough to fill more than one page, so cutting off the end of the file
        // takes away a part of the memo and not the whole of it.
        values[QStringLiteral("Notes")] = QString(5000, QChar(0x0646));
        file.addRow(p, patientRow(pc, values));
        // build returns the bytes without writing them, which lets the test shorten the file
        // first.
        QByteArray bytes = file.build();
        bytes.truncate(bytes.size() - W::kPageSize); // the memo's last page is missing
        const QString path = dir.filePath(QStringLiteral("old.mdb"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        RecordingFeedback feedback;
        ImportChoice choice = choose(path);
        choice.patients = true;
        LegacyImport(*db, feedback).run(choice);
        QCOMPARE(count(*db, "Select PatNo From Patients"), 77);
        QCOMPARE(count(*db, "Select Count(*) From Patients"), 1);
        QVERIFY2(!feedback.shown.filter(QStringLiteral("الجدول Patients في ملف البيانات القديم تالف")).isEmpty(),
                 qPrintable(feedback.shown.join('|')));
        // The message with the number of patients belongs to a finished step, so it must not
        // appear beside the error.
        QVERIFY(feedback.shown.filter(LegacyImport::patientsMessage()).isEmpty());
    }

    void treatmentsAreCopiedAndLinked()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        QTemporaryDir dir;
        // This treatment combines the odd cases: no patient has number 99, its first and last
        // tooth differ although its text names one tooth, and two columns that become numbers hold
        // words.
        QVariantMap odd = treatment(99, QStringLiteral("15"), QStringLiteral("15"), QStringLiteral("16"));
        odd.insert(QStringLiteral("ClrNDX"), QStringLiteral("أزرق"));
        odd.insert(QStringLiteral("MainID"), QStringLiteral("x"));
        const QString path = writeFile(
            dir,
            {patient(501, 12, QStringLiteral("A"), QStringLiteral("B")), patient(502, 13, QStringLiteral("C"), QStringLiteral("D")),
             patient(503, 13, QStringLiteral("E"), QStringLiteral("F"))},
            {treatment(12, QStringLiteral("13-23"), QStringLiteral("13"), QStringLiteral("23")),
             treatment(13, QStringLiteral("14"), QStringLiteral("14"), QStringLiteral("14")), odd});
        RecordingFeedback feedback;
        LegacyImport import(*db, feedback);
        ImportChoice choice = choose(path);
        choice.patients = true;
        choice.treatments = true;
        import.run(choice);

        QCOMPARE(count(*db, "Select Count(*) From Edit"), 3);
        Row range(*db, QStringLiteral("Select * From Edit Where PatNo=12"));
        // The range is written out tooth by tooth with a dash after each one. In two-digit tooth
        // numbers the upper right side counts down to 11 at the middle and the left side goes on
        // from 21, so 13-23 gives six teeth and not the eleven numbers from 13 to 23.
        QCOMPARE(range.text("DentName"), QStringLiteral("13-12-11-21-22-23-"));
        QCOMPARE(range.text("FirstDentName"), QStringLiteral("13"));
        QCOMPARE(range.text("LastDentName"), QStringLiteral("23"));
        // The code comes from the start of ObjectName, "FL" out of "FLfilling", and replaces the
        // one in the file. The read error test below shows the file's own code, ZZ, when
        // ObjectName cannot be read.
        QCOMPARE(range.text("Code"), QStringLiteral("FL"));
        QCOMPARE(range.text("ObjectName"), QStringLiteral("FLfilling"));
        QCOMPARE(range.number("MasterClr"), 16711680);
        QCOMPARE(range.number("Hclr"), 16711680);
        QCOMPARE(range.number("TRClr"), 255); // null gives red
        QCOMPARE(range.number("ClrNDX"), 2);
        QCOMPARE(range.number("MainID"), 7);
        QCOMPARE(range.number("Posted"), 0);
        QCOMPARE(range.number("Checked"), 0);
        QCOMPARE(range.rows.asDouble(QStringLiteral("Price")), 150.5);
        QCOMPARE(range.text("DrNo"), QString());
        // PatID is given out by the new database, so the expected value has to be looked up by the
        // patient number.
        QCOMPARE(range.number("PatID"), db->scalar(QStringLiteral("Select PatID From Patients Where PatNo=12")).toLongLong());

        // Two patients share number 13: the lowest PatID is taken and the row counted.
        Row shared(*db, QStringLiteral("Select * From Edit Where PatNo=13"));
        QCOMPARE(shared.number("PatID"), db->scalar(QStringLiteral("Select Min(PatID) From Patients Where PatNo=13")).toLongLong());
        // With the same first and last tooth nothing is written out: "14" only gets its closing
        // dash.
        QCOMPARE(shared.text("DentName"), QStringLiteral("14-"));

        Row unmatched(*db, QStringLiteral("Select * From Edit Where PatNo=99"));
        // A treatment without a patient is still imported, with a null link instead of being
        // dropped or given some other patient.
        QVERIFY(unmatched.value("PatID").isNull());
        // The text "15" is no range, so it is not written out even though the last tooth is 16.
        // Differing ends give two dashes where equal ends give one.
        QCOMPARE(unmatched.text("DentName"), QStringLiteral("15--"));
        // A colour index that is not a number becomes 0, and its text is kept in Note so that the
        // entry is not lost. MainID below also becomes 0, but its "x" does not reach the note.
        QCOMPARE(unmatched.number("ClrNDX"), 0);
        QCOMPARE(unmatched.text("Note"), QStringLiteral("أزرق"));
        QCOMPARE(unmatched.number("MainID"), 0);

        // The 3 counts all treatments, including the one without a patient. A second line follows
        // with the 1 treatment whose number is shared, so the message is matched by its start and
        // not as a whole entry.
        const QString message = LegacyImport::treatmentsMessage() + QStringLiteral("3");
        bool found = false;
        for (const QString& shown : feedback.shown)
            if (shown.startsWith(message) && shown.contains(QStringLiteral("1")) && shown.contains(QLatin1Char('\n')))
                found = true;
        QVERIFY2(found, qPrintable(feedback.shown.join('|')));
    }

    // The treatments of a run get the patient of their number as the link by number gives it (the
    // lowest PatID where several patients share the number, null where none has it), and the
    // shared numbers are counted as it counts them.
    void treatmentsAreLinkedAsTheLinkByNumberLinksThem_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        // True imports the patients in the same run, so the links go to rows the run has just
        // added. False leaves the patients step off, so the links go to patients already in the
        // database.
        QTest::addColumn<bool>("withPatients");
        QTest::newRow("each number a patient's") << QList<int>{12, 14, 12} << true;
        QTest::newRow("a number two patients share") << QList<int>{13, 12, 13, 13} << true;
        QTest::newRow("a number no patient has") << QList<int>{12, 99, 13} << true;
        // The patients there include one numbered 0 and one with no number. A treatment numbered 0
        // must match the first only; if null were read as 0, that number would count as shared.
        QTest::newRow("the patients already there") << QList<int>{13, 12, 0, 14} << false;
        QTest::newRow("one the patients there lack") << QList<int>{13, 15} << false;
    }

    // The expected links are not written down here. The run links the treatments first, then
    // linkToPatientsByNumber links the same table again, and the second pass must change nothing.
    // Both ways therefore have to be changed together.
    void treatmentsAreLinkedAsTheLinkByNumberLinksThem()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(bool, withPatients);
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        QTemporaryDir dir;
        QList<QVariantMap> treatments;
        for (const int number : numbers)
            treatments.append(treatment(number, QStringLiteral("14"), QStringLiteral("14"), QStringLiteral("14")));
        QList<QVariantMap> patients;
        // Both branches give the same picture for the numbers 12, 13 and 14: one patient each for
        // 12 and 14, and two for 13.
        if (withPatients) {
            patients = {patient(501, 13, QStringLiteral("A"), QStringLiteral("B")), patient(502, 12, QStringLiteral("C"), QStringLiteral("D")),
                        patient(503, 13, QStringLiteral("E"), QStringLiteral("F")), patient(504, 14, QStringLiteral("G"), QStringLiteral("H"))};
        } else {
            // Patients entered in this edition: a shared number, the number 0, one without a number.
            for (const QVariant& number : {QVariant(13), QVariant(12), QVariant(13), QVariant(0), QVariant(), QVariant(14)})
                insertRow(*db, QStringLiteral("Patients"), {{"PatNo", number}, {"FirstName", QStringLiteral("مريض")}});
        }
        const QString path = writeFile(dir, patients, treatments);
        RecordingFeedback feedback;
        LegacyImport import(*db, feedback);
        ImportChoice choice = choose(path);
        choice.patients = withPatients;
        choice.treatments = true;
        import.run(choice);
        QCOMPARE(count(*db, "Select Count(*) From Edit"), int(numbers.size()));

        // Ordering by ID makes the two lists comparable entry by entry. A null link is written as
        // a word so that it cannot pass for a 0 or an empty text.
        const auto patIds = [&] {
            QStringList ids;
            QSqlQuery query(db->database());
            query.exec(QStringLiteral("Select PatID From Edit Order By ID"));
            while (query.next())
                ids.append(query.value(0).isNull() ? QStringLiteral("null") : query.value(0).toString());
            return ids;
        };
        // The links must be read before the second linking, since that works on the same rows.
        const QStringList linked = patIds();
        RecordingFeedback again;
        const int ambiguous = LegacyImport(*db, again).linkToPatientsByNumber(QStringLiteral("Edit"));
        QCOMPARE(linked, patIds());
        // The count from the second linking goes into the text that the run should have shown, so
        // the numbers are compared along with the links.
        const QString ambiguousShown = LegacyImport::ambiguousText(ambiguous);
        const QString treatmentsShown = feedback.shown.filter(LegacyImport::treatmentsMessage()).value(0);
        // Without shared numbers the message must not mention them at all; the last character is
        // cut off so that the search does not depend on a count at the end. With shared numbers
        // the message must end with that line and the same count.
        QVERIFY2(ambiguous == 0 ? !treatmentsShown.contains(LegacyImport::ambiguousText(0).chopped(1))
                                : treatmentsShown.endsWith(QLatin1Char('\n') + ambiguousShown),
                 qPrintable(treatmentsShown));
    }

    void treatmentReadErrorKeepsWhatWasRead()
    {
        // An unreadable column is handled differently from the patients: there it stops the step,
        // here the row is still imported with what was read before it.
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        QTemporaryDir dir;
        // Without "Sub1" the row keeps PatNo..PatName and takes the null values from there on.
        const QString path = writeFile(dir, {}, {treatment(12, QStringLiteral("13-23"), QStringLiteral("13"), QStringLiteral("23"))},
                                       {}, {"Sub1"});
        RecordingFeedback feedback;
        LegacyImport import(*db, feedback);
        ImportChoice choice = choose(path);
        choice.treatments = true;
        import.run(choice);
        Row row(*db, QStringLiteral("Select * From Edit"));
        QCOMPARE(row.text("Main"), QStringLiteral("حشوات"));
        QCOMPARE(row.text("PatName"), QStringLiteral("مريض"));
        // Price comes after the column that failed, so it is 0 and not the 150.5 that the same
        // treatment gives when read whole.
        QCOMPARE(row.rows.asDouble(QStringLiteral("Price")), 0.0);
        // No tooth was read, so only the closing dash is left.
        QCOMPARE(row.text("DentName"), QStringLiteral("-"));
        QCOMPARE(row.number("Clr"), 255);
        QCOMPARE(row.text("Code"), QStringLiteral("ZZ")); // ObjectName was not read: the source code stays
    }

    void photographsAreCopiedWithoutOverwriting()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        QTemporaryDir dir;
        QTemporaryDir photos;
        // The names check the matching: P12 must be found in either case, and P120_1 must not be
        // taken for patient 12. Each file contains its own name, so a copy can be traced back to
        // its source.
        for (const char* name : {"P12_1.jpg", "P12_2.jpg", "p12_3.JPG", "P120_1.jpg"}) {
            QFile f(photos.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(name);
        }
        const QString path = writeFile(dir, {patient(501, 12, QStringLiteral("A"), QStringLiteral("B")),
                                             patient(502, 120, QStringLiteral("C"), QStringLiteral("D"))});
        const QString lib = fixture.folder() + QLatin1Char('/');
        // Patient ids are never reused: the first new patient's id is the next one.
        db->exec(QStringLiteral("Insert Into Patients (PatNo) Values (1)"));
        // The import removes this patient, but the numbering goes on. If it got PatID 1, number 12
        // gets 2, which tells the test beforehand which folder the pictures will go to.
        const qint64 next = db->scalar(QStringLiteral("Select Max(PatID) From Patients")).toLongLong() + 1;
        QVERIFY(QDir().mkpath(lib + QStringLiteral("Lib/%1").arg(next)));
        {
            // This file already has the name that the first picture would get. The inner block
            // closes it before the import runs, so its content is on disk by then.
            QFile existing(lib + QStringLiteral("Lib/%1/%1_1.jpg").arg(next));
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("kept");
        }
        RecordingFeedback feedback;
        LegacyImport import(*db, feedback);
        ImportChoice choice = choose(path);
        choice.patients = true;
        choice.photos = true;
        choice.photoFolder = photos.path();
        choice.libPath = lib;
        import.run(choice);

        const qint64 twelve = db->scalar(QStringLiteral("Select PatID From Patients Where PatNo=12")).toLongLong();
        QCOMPARE(twelve, next);
        QDir folder(lib + QStringLiteral("Lib/%1").arg(twelve));
        QStringList files = folder.entryList(QDir::Files, QDir::Name);
        const QString id = QString::number(twelve);
        // Number 1 is taken, so the three pictures move up: P12_1 becomes _2, P12_2 becomes _3 and
        // p12_3 becomes _4. The extension keeps its capitals.
        QCOMPARE(files, QStringList({id + "_1.jpg", id + "_2.jpg", id + "_3.jpg", id + "_4.JPG"}));
        QFile kept(folder.filePath(id + "_1.jpg"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
        QFile second(folder.filePath(id + "_3.jpg"));
        QVERIFY(second.open(QIODevice::ReadOnly));
        QCOMPARE(second.readAll(), QByteArray("P12_2.jpg"));
        const qint64 other = db->scalar(QStringLiteral("Select PatID From Patients Where PatNo=120")).toLongLong();
        // A new folder starts at 1, and the single file shows that none of patient 12's pictures
        // were put here.
        QCOMPARE(QDir(lib + QStringLiteral("Lib/%1").arg(other)).entryList(QDir::Files),
                 QStringList({QString::number(other) + "_1.jpg"}));
    }

    // With the photographs ticked the patients still go in groups on a server (one statement per
    // hundred rows): the pictures are copied for the new ids read back after the rows.
    void photographsKeepGroupedInserts()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        if (!fixture.isMySql())
            QSKIP("rows go in groups on a server only");
        auto db = fixture.openConnection();
        QTemporaryDir dir;
        QTemporaryDir photos;
        // One picture, even an empty one, is enough to make the photograph step do some work
        // during the import.
        QFile picture(photos.filePath(QStringLiteral("P7_1.jpg")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.close();
        QList<QVariantMap> many;
        for (int i = 1; i <= 250; ++i)
            many.append(patient(i, i, QStringLiteral("A"), QString::number(i)));
        const QString path = writeFile(dir, many);
        // Com_insert counts the INSERT statements of the current session only, so it must be read
        // on the connection that the import uses.
        const auto inserts = [&] {
            QSqlQuery status = db->run(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_insert'"));
            return status.next() ? status.value(1).toInt() : -1;
        };
        // The counter already includes whatever this session inserted earlier, so only the
        // difference is compared.
        const int before = inserts();
        RecordingFeedback feedback;
        ImportChoice choice = choose(path);
        choice.patients = true;
        choice.photos = true;
        choice.photoFolder = photos.path();
        choice.libPath = fixture.folder() + QLatin1Char('/');
        LegacyImport(*db, feedback).run(choice);
        QCOMPARE(count(*db, "Select Count(*) From Patients"), 250);
        // Of 250 rows, two full groups of a hundred take 2 statements, and the limit leaves one
        // for each of the other 50. Inserting row by row would take 250 and fail.
        QVERIFY2(inserts() - before <= 2 + 50, qPrintable(QString::number(inserts() - before)));
        const qint64 seven = db->scalar(QStringLiteral("Select PatID From Patients Where PatNo=7")).toLongLong();
        // The picture is named after patient number 7 but must lie in the folder of the PatID,
        // which was read back after the grouped insert.
        QCOMPARE(QDir(fixture.filePath(QStringLiteral("Lib/%1").arg(seven))).entryList(QDir::Files).size(), 1);
    }

    void missingPhotoFolderIsShownOnce()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        QTemporaryDir dir;
        const QString path = writeFile(dir, {patient(501, 12, QStringLiteral("A"), QStringLiteral("B")),
                                             patient(502, 13, QStringLiteral("C"), QStringLiteral("D"))});
        RecordingFeedback feedback;
        LegacyImport import(*db, feedback);
        ImportChoice choice = choose(path);
        choice.patients = true;
        choice.photos = true;
        choice.photoFolder = dir.filePath(QStringLiteral("no-such-folder"));
        choice.libPath = fixture.folder() + QLatin1Char('/');
        import.run(choice);
        QCOMPARE(count(*db, "Select Count(*) From Patients"), 2);
        // Two patients are imported with photographs ticked, so a message for each patient would
        // give 2 here.
        QCOMPARE(feedback.shown.filter(QStringLiteral("no-such-folder")).size(), 1);
    }

    void notAnAccessFileEmptiesNothing()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        // Both tables get a row, because both steps are ticked and either one could have emptied
        // its table before the file was found unreadable.
        db->exec(QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (77, 'قائم')"));
        db->exec(QStringLiteral("Insert Into Edit (PatNo) Values (77)"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data.db"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
        f.close();
        RecordingFeedback feedback;
        LegacyImport import(*db, feedback);
        ImportChoice choice = choose(path);
        choice.patients = true;
        choice.treatments = true;
        import.run(choice);
        QCOMPARE(count(*db, "Select Count(*) From Patients"), 1);
        QCOMPARE(count(*db, "Select Count(*) From Edit"), 1);
        // One message stands for the whole run: neither a second one for the second step nor the
        // closing message may follow.
        QCOMPARE(feedback.shown.size(), 1);
        QVERIFY(feedback.shown.first().contains(path));
        // The file is checked before the backup is made, so a wrong file does not cost the user a
        // backup.
        QCOMPARE(feedback.backups, 0);
    }

    void cancelLeavesTheRunningStepsTable()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        db->exec(QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (77, 'قائم')"));
        QTemporaryDir dir;
        QTemporaryDir photos;
        // The picture belongs to patient 1, the first row of the file, so it can already be copied
        // when the run is cancelled at row 20 of 50.
        QFile photo(photos.filePath(QStringLiteral("P1_1.jpg")));
        QVERIFY(photo.open(QIODevice::WriteOnly));
        photo.close();
        QList<QVariantMap> many;
        for (int i = 1; i <= 50; ++i)
            many.append(patient(i, i, QStringLiteral("A"), QStringLiteral("B")));
        const QString path = writeFile(dir, many);
        RecordingFeedback feedback;
        feedback.cancelAtRow = 20;
        LegacyImport import(*db, feedback);
        ImportChoice choice = choose(path);
        choice.patients = true;
        choice.photos = true;
        choice.photoFolder = photos.path();
        choice.libPath = fixture.folder() + QLatin1Char('/');
        import.run(choice);
        QCOMPARE(count(*db, "Select Count(*) From Patients"), 1);
        // The old patient is back, so cancelling undoes the emptying of the table as well as the
        // new rows.
        QCOMPARE(count(*db, "Select PatNo From Patients"), 77);
        // The photographs copied for the rolled-back patients are gone again.
        const QDir lib(fixture.folder() + QStringLiteral("/Lib"));
        // Only files count here; an empty folder may stay behind. The dot entries have to be left
        // out, since ".." would lead to the test folder with its own files.
        for (const QString& sub : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QVERIFY(QDir(lib.filePath(sub)).entryList(QDir::Files).isEmpty());
        QVERIFY(!feedback.shown.contains(LegacyImport::doneMessage()));
    }

    void refusedBackupEmptiesNothing()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        db->exec(QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (77, 'قائم')"));
        QTemporaryDir dir;
        const QString path = writeFile(dir, {patient(1, 1, QStringLiteral("A"), QStringLiteral("B"))});
        RecordingFeedback feedback;
        feedback.refuseBackup = true;
        LegacyImport import(*db, feedback);
        ImportChoice choice = choose(path);
        choice.patients = true;
        import.run(choice);
        QCOMPARE(count(*db, "Select PatNo From Patients"), 77);
        // The count includes the request that was refused, so 1 shows that the import did ask
        // before it touched the table.
        QCOMPARE(feedback.backups, 1);
    }

    // The shared connection is re-opened once the run has committed (the patients dataset then
    // shows the new patients), also when the patients are not ticked; not after a cancelled run.
    void reconnectsAfterTheRunCommits()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        QTemporaryDir dir;
        const QString path = writeFile(dir, {}, {treatment(12, QStringLiteral("14"), QStringLiteral("14"), QStringLiteral("14"))});
        // Two old rows against one in the file make the count tell the states apart: 2 before the
        // import, 1 after it.
        db->exec(QStringLiteral("Insert Into Edit (PatNo) Values (5)"));
        db->exec(QStringLiteral("Insert Into Edit (PatNo) Values (6)"));
        ImportChoice choice = choose(path);
        choice.treatments = true;
        {
            RecordingFeedback feedback;
            // The file holds a single treatment, so the run has to be cancelled at its first row.
            feedback.cancelAtRow = 1;
            LegacyImport(*db, feedback).run(choice);
            QCOMPARE(feedback.reconnects, 0);
            QCOMPARE(feedback.shown, QStringList({LegacyImport::cancelledMessage()}));
        }
        RecordingFeedback feedback;
        // Stays at -1 if the reconnection never happens, which no real count could be mistaken
        // for.
        int editRowsAtReconnect = -1;
        // The rows are counted at the moment of reconnecting, because a count taken after the run
        // could not show which came first.
        feedback.onReconnect = [&] { editRowsAtReconnect = count(*db, "Select Count(*) From Edit"); };
        LegacyImport(*db, feedback).run(choice);
        QCOMPARE(feedback.reconnects, 1);
        QCOMPARE(editRowsAtReconnect, 1);
        QCOMPARE(count(*db, "Select Count(*) From Edit"), 1);
        QCOMPARE(feedback.shown.last(), LegacyImport::doneMessage());
    }

    void undatedRowsAreDeleted()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        db->exec(QStringLiteral("Insert Into Edit (PatNo) Values (5)"));
        // The date is bound in the form SqlDates gives it, so the row counts as dated on either
        // database engine.
        db->exec(QStringLiteral("Insert Into Edit (PatNo, Date) Values (6, :D)"), {{"D", SqlDates::toDb(QDateTime::currentDateTime())}});
        db->exec(QStringLiteral("Insert Into Accounts (PatID) Values (5)"));
        RecordingFeedback feedback;
        // The deletion is called directly, without a run or a choice. Of the three rows only the
        // Edit row with a date may remain; Accounts loses its only one.
        LegacyImport import(*db, feedback);
        import.deleteUndatedRows();
        QCOMPARE(count(*db, "Select Count(*) From Edit"), 1);
        QCOMPARE(count(*db, "Select Count(*) From Accounts"), 0);
    }
};

// Starts the tests without a graphical application, so nothing they call may need a window. The
// moc file has to be included after it because the Q_OBJECT class is declared in a source file and
// not in a header.
QTEST_GUILESS_MAIN(tst_Steps)
#include "tst_steps.moc"
