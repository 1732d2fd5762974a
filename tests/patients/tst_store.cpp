// Runs on both engines: CUSPWELL_BOTH_ENGINES
#include "patients/PatientFacts.h"
#include "patients/PatientSearch.h"
#include "patients/PatientStore.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/KeyedUpdate.h"
#include "platform/db/SqlDates.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

namespace {
// Saving this record as it stands inserts, since patId is left unset. patNo holds text, as typed
// in a box, so tests that need another number overwrite it.
PatientRecord someone(const QString& first = QStringLiteral("سامر"), const QString& last = QStringLiteral("خليل"))
{
    PatientRecord r;
    r.firstName = first;
    r.lastName = last;
    r.patNo = QStringLiteral("7");
    r.birthDay = QDate(1990, 5, 4);
    return r;
}

using Conditions = QList<PatientSearch::Condition>;
} // namespace

// Lets QTest carry the search conditions through a data column, which stores its values in a
// QVariant. The macro specialises a template of the global namespace, so it has to stand outside
// the unnamed one above.
Q_DECLARE_METATYPE(Conditions)

class TestPatientStore : public QObject
{
    Q_OBJECT

private slots:
    // The offered number follows the numbers in use: with none it is 1, a patient whose PatNo is
    // Null doesn't count, and 41 gives 42.
    void emptyTableOffersNumberOne()
    {
        // The tests depend on starting with an empty Patients table: the number 1 expected here
        // and the unfiltered row counts further down would be wrong otherwise.
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        PatientStore store(*db);
        QCOMPARE(store.nextPatNo(), 1);
        exec(fixture, QStringLiteral("Insert Into Patients (FirstName) Values ('x')")); // no number
        QCOMPARE(store.nextPatNo(), 1);
        exec(fixture, QStringLiteral("Insert Into Patients (PatNo) Values (41)"));
        QCOMPARE(store.nextPatNo(), 42);
    }

    // save decides between insert and update by the record's patId, and the result tells which of
    // the two happened.
    void newSaveSaveInsertsOnceThenUpdates()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        PatientStore store(*db);
        PatientRecord record = someone();
        const PatientStore::SaveResult first = store.save(record);
        QVERIFY(first.saved);
        QVERIFY(first.inserted);
        QVERIFY(first.patId >= 1);
        // The caller has to carry the new id back into its record. Without this step the second
        // save would insert a second patient.
        record.patId = QString::number(first.patId);
        record.notes = QStringLiteral("ثاني حفظ");
        const PatientStore::SaveResult second = store.save(record);
        QVERIFY(second.saved);
        QVERIFY(!second.inserted);
        QCOMPARE(second.patId, first.patId);
        // One row after two saves shows that the second one updated the first patient's row rather
        // than adding another.
        QCOMPARE(rowsOf(fixture, QStringLiteral("Patients")), 1);
        QCOMPARE(scalar(fixture, QStringLiteral("Select Notes From Patients Where PatID=?"), {first.patId}).toString(),
                 QStringLiteral("ثاني حفظ"));
        // The text "7" of the record arrives as the number 7.
        QCOMPARE(scalar(fixture, QStringLiteral("Select PatNo From Patients")).toInt(), 7);
        QCOMPARE(SqlDates::fromDb(scalar(fixture, QStringLiteral("Select BirthDay From Patients"))).date(), QDate(1990, 5, 4));
    }

    // An update whose row another workstation deleted writes nothing and says so; an update that
    // writes the same values again still counts as saved.
    void updateOfADeletedPatientIsRefused()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        PatientStore store(*db);
        PatientRecord record = someone();
        record.patId = QString::number(store.save(record).patId);
        // An engine may count a row that got identical values as not changed, so a zero count
        // alone can't be taken to mean that the row is gone.
        QVERIFY(store.save(record).saved); // unchanged values
        exec(fixture, QStringLiteral("Delete From Patients"));
        // Leaves an unrelated patient in the table. The checks at the end then show that the
        // refused update neither changed this row nor fell back to inserting a new one.
        exec(fixture, QStringLiteral("Insert Into Patients (FirstName) Values ('other')"));
        try {
            store.save(record);
            // QFAIL records the failure and returns from the test without throwing, so the catch
            // below can't swallow it.
            QFAIL("the update of a deleted row was taken as saved");
        } catch (const DbError& error) {
            QCOMPARE(error.message(), KeyedUpdate::rowGoneMessage());
        }
        QCOMPARE(rowsOf(fixture, QStringLiteral("Patients")), 1);
        QCOMPARE(scalar(fixture, QStringLiteral("Select FirstName From Patients")).toString(), QStringLiteral("other"));
    }

    // The returned id has to belong to the row just inserted. It is checked by reading the name
    // back through that id.
    void insertGivesItsOwnIdNotTheHighest()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        // Another workstation's patient with a higher id already exists.
        exec(fixture, QStringLiteral("Insert Into Patients (PatID, FirstName) Values (500, 'other')"));
        exec(fixture, QStringLiteral("Delete From Patients Where PatID=500"));
        // Gives the table a second living row, so that an id belonging to the wrong patient would
        // bring back 'before' instead of the saved name.
        exec(fixture, QStringLiteral("Insert Into Patients (FirstName) Values ('before')"));
        PatientStore store(*db);
        const PatientStore::SaveResult saved = store.save(someone());
        QCOMPARE(scalar(fixture, QStringLiteral("Select FirstName From Patients Where PatID=?"), {saved.patId}).toString(),
                 QStringLiteral("سامر"));
    }

    // save gets the number offered earlier beside the record. While patNo still equals it, the
    // user has accepted the offer and a free number is taken at save time; when they differ, the
    // typed number stands.
    void keptOfferedNumberIsTakenAgainAtSave()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        PatientStore store(*db);
        const qint64 offered = store.nextPatNo();
        QCOMPARE(offered, 1);
        // Another workstation saves number 1 meanwhile.
        exec(fixture, QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (1, 'other')"));
        PatientRecord record = someone();
        record.patNo = QString::number(offered);
        // Here patNo and the offer are both 1, but 1 has been used since, so the patient is stored
        // under 2. The result carries that number back, because the one on screen is out of date.
        const PatientStore::SaveResult saved = store.save(record, offered);
        QCOMPARE(saved.patNo, 2);
        QCOMPARE(scalar(fixture, QStringLiteral("Select PatNo From Patients Where PatID=?"), {saved.patId}).toInt(), 2);
        // A number the user typed himself is kept as typed.
        record.patNo = QStringLiteral("1");
        // patNo 1 differs from the offer 3, so it counts as typed and is kept even though another
        // patient already has number 1. Typed numbers are not forced to be unique.
        const PatientStore::SaveResult typed = store.save(record, qint64(3));
        QCOMPARE(typed.patNo, 1);
    }

    // Two threads insert at the same time, each through its own connection, to show that taking a
    // number and inserting the row can't interleave between stations.
    void twoWorkstationsNeverShareANumber()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        const ConnectionSettings settings = fixture.connectionSettings();
        constexpr int perStation = 25;
        std::atomic<int> failures{0};
        // Captures by reference are sound because both threads are joined before settings and
        // failures go out of scope. Failures are counted rather than checked here, since a QTest
        // macro would merely return from this lambda and leave the test running.
        const auto station = [&settings, &failures](int id) {
            // Each station builds its connection inside its own thread and under its own name, so
            // the threads share nothing but the settings and the counter.
            DbConnection db(QStringLiteral("station%1").arg(id));
            db.setSettings(settings);
            try {
                db.open();
                PatientStore store(db);
                for (int i = 0; i < perStation; ++i) {
                    PatientRecord record;
                    record.firstName = QStringLiteral("s%1").arg(id);
                    // Both stations may well be offered the same number at this point. Passing it
                    // on to save as the offer is what allows it to be replaced.
                    const qint64 offered = store.nextPatNo(); // read early, as the new file shows it
                    record.patNo = QString::number(offered);
                    store.save(record, offered);
                }
            } catch (const DbError& error) {
                qWarning("%s", qPrintable(error.message()));
                ++failures;
            }
        };
        std::thread first(station, 1);
        std::thread second(station, 2);
        first.join();
        second.join();
        // Checked before the rows, because an error ends that station's loop early and would make
        // the counts below fall short as well.
        QCOMPARE(failures.load(), 0);
        QCOMPARE(rowsOf(fixture, QStringLiteral("Patients")), 2 * perStation);
        // 2 stations with 25 patients each must give 50 different numbers. Count(Distinct) leaves
        // out Null, so a patient saved without a number would show up here too.
        QCOMPARE(scalar(fixture, QStringLiteral("Select Count(Distinct PatNo) From Patients")).toInt(), 2 * perStation);
    }

    // The two boxes differ in strictness: an unreadable family number is stored as 0, while an
    // unreadable patient number stops the save. In the last row storedMainId is a filler, as
    // nothing is stored to compare with.
    void numbersOfTheBoxes_data()
    {
        QTest::addColumn<QString>("patNo");
        QTest::addColumn<QString>("mainId");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("storedMainId");
        QTest::newRow("both numbers") << "5" << "9" << true << 9;
        QTest::newRow("empty family is 0") << "5" << "" << true << 0;
        QTest::newRow("bad family is 0") << "5" << "x1" << true << 0;
        QTest::newRow("empty number is 0") << "" << "3" << true << 3;
        QTest::newRow("bad number writes nothing") << "12a" << "3" << false << 0;
    }
    void numbersOfTheBoxes()
    {
        QFETCH(QString, patNo);
        QFETCH(QString, mainId);
        QFETCH(bool, saved);
        QFETCH(int, storedMainId);
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        PatientStore store(*db);
        PatientRecord record = someone();
        record.patNo = patNo;
        record.mainId = mainId;
        // A bad number is reported through the saved flag and not by a DbError, so callers have to
        // look at the result.
        QCOMPARE(store.save(record).saved, saved);
        QCOMPARE(rowsOf(fixture, QStringLiteral("Patients")), saved ? 1 : 0);
        if (saved)
            QCOMPARE(scalar(fixture, QStringLiteral("Select MainID From Patients")).toInt(), storedMainId);
    }

    void emptyDatesStayEmpty()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        PatientStore store(*db);
        PatientRecord record = someone();
        // Makes an invalid QDate, which has to reach the table as Null and not as some substitute
        // date.
        record.birthDay = {};
        const qint64 id = store.save(record).patId;
        QVERIFY(scalar(fixture, QStringLiteral("Select BirthDay From Patients Where PatID=?"), {id}).isNull());
        QCOMPARE(scalar(fixture, QStringLiteral("Select Checked From Patients")).toInt(), 0);
    }

    // Accounts holds more than patient payments. A row goes with the patient when its MainID is 0
    // or Null; rows with 10 or 20 belong to a laboratory or distributor and stay, although they
    // carry the same PatID.
    void deleteTakesThePatientsRowsOnly_data()
    {
        QTest::addColumn<QVariant>("mainId");
        QTest::addColumn<bool>("goes");
        QTest::newRow("patient payment 0") << QVariant(0) << true;
        QTest::newRow("patient payment empty") << QVariant() << true;
        QTest::newRow("laboratory 10") << QVariant(10) << false;
        QTest::newRow("distributor 20") << QVariant(20) << false;
    }
    void deleteTakesThePatientsRowsOnly()
    {
        QFETCH(QVariant, mainId);
        QFETCH(bool, goes);
        CUSPWELL_TEST_FOLDER(fixture);
        exec(fixture, QStringLiteral("Insert Into Patients (PatID, FirstName) Values (5, 'a')"));
        exec(fixture, QStringLiteral("Insert Into Patients (PatID, FirstName) Values (6, 'b')"));
        // For the empty case mainId is an invalid QVariant, which is bound as Null.
        exec(fixture, QStringLiteral("Insert Into Accounts (PatID, MainID, Dep) Values (5, ?, 10)"), {mainId});
        exec(fixture, QStringLiteral("Insert Into Accounts (PatID, MainID, Dep) Values (6, 0, 10)"));
        // Gives patient 5 a row in tables of both kinds: those cleared by the delete and those it
        // leaves alone. The matching rows of patient 6 would reveal a delete that lacks its PatID
        // condition.
        for (const char* table : {"Edit", "Works", "Notes", "Helth", "Med", "PatPlans", "MedHed", "ToothInfo", "Tasks"}) {
            exec(fixture, QStringLiteral("Insert Into %1 (PatID) Values (5)").arg(QLatin1String(table)));
            if (QLatin1String(table) != QLatin1String("PatPlans"))
                exec(fixture, QStringLiteral("Insert Into %1 (PatID) Values (6)").arg(QLatin1String(table)));
        }
        auto db = fixture.openConnection();
        PatientStore store(*db);
        store.deletePatient(5);
        QCOMPARE(rowsOf(fixture, QStringLiteral("Patients"), QStringLiteral("PatID=5")), 0);
        QCOMPARE(rowsOf(fixture, QStringLiteral("Accounts"), QStringLiteral("PatID=5")), goes ? 0 : 1);
        for (const char* table : {"Edit", "Works", "Notes", "Helth", "Med", "PatPlans"})
            QVERIFY2(rowsOf(fixture, QLatin1String(table), QStringLiteral("PatID=5")) == 0, table);
        // These three tables keep their rows for the deleted patient. Adding one of them to the
        // delete changes the behaviour fixed here.
        for (const char* table : {"MedHed", "ToothInfo", "Tasks"})
            QVERIFY2(rowsOf(fixture, QLatin1String(table), QStringLiteral("PatID=5")) == 1, table);
        // The other patient keeps everything.
        QCOMPARE(rowsOf(fixture, QStringLiteral("Patients"), QStringLiteral("PatID=6")), 1);
        QCOMPARE(rowsOf(fixture, QStringLiteral("Accounts"), QStringLiteral("PatID=6")), 1);
        QCOMPARE(rowsOf(fixture, QStringLiteral("Edit"), QStringLiteral("PatID=6")), 1);
    }

    // The delete spans several tables and has to be all or nothing: with one table missing the
    // error reaches the caller, and both the patient and the Edit row are still there.
    void failedDeleteLeavesEverything()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        exec(fixture, QStringLiteral("Insert Into Patients (PatID, FirstName) Values (5, 'a')"));
        exec(fixture, QStringLiteral("Insert Into Edit (PatID) Values (5)"));
        exec(fixture, QStringLiteral("Drop Table Works")); // a later step fails
        auto db = fixture.openConnection();
        PatientStore store(*db);
        QVERIFY_THROWS_EXCEPTION(DbError, store.deletePatient(5));
        QCOMPARE(rowsOf(fixture, QStringLiteral("Patients")), 1);
        QCOMPARE(rowsOf(fixture, QStringLiteral("Edit")), 1);
    }

    // The tooth state cleared here is the patient's PatPlans rows. Of the two rows, the one of
    // patient 6 has to remain.
    void toothStateDeleted()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        exec(fixture, QStringLiteral("Insert Into PatPlans (PatID) Values (5)"));
        exec(fixture, QStringLiteral("Insert Into PatPlans (PatID) Values (6)"));
        auto db = fixture.openConnection();
        PatientStore(*db).deleteToothState(5);
        QCOMPARE(rowsOf(fixture, QStringLiteral("PatPlans")), 1);
    }

    // A condition pairs a field's caption with the text to look for. Expected names are listed in
    // the order that sort() gives, by character code, so "a%b" comes before "a_b" and "n312"
    // before "nonum".
    void search_data()
    {
        QTest::addColumn<Conditions>("conditions");
        QTest::addColumn<QStringList>("found"); // FirstName of the rows found, sorted; "-" = nothing done
        const QString number = QStringLiteral("الرقم");
        const QString name = QStringLiteral("الاسم");
        const QString email = QStringLiteral("ايميل");
        // A null caption stands for a condition row that is switched off; its text is ignored.
        const QString off;
        // The text may stand anywhere in the number, so 12 finds 12, 120 and 312. The three blank
        // rows ask merely for some number, which these patients have.
        QTest::newRow("12 in the number") << Conditions{{number, "12"}, {number, ""}, {number, ""}, {number, ""}}
                                         << QStringList{"n12", "n120", "n312"};
        QTest::newRow("first row only") << Conditions{{number, "12"}, {off, ""}, {off, ""}, {off, ""}}
                                        << QStringList{"n12", "n120", "n312"};
        // Empty text matches any value but not Null, so "nonum", the one patient without a number,
        // drops out.
        QTest::newRow("empty text keeps the numbered") << Conditions{{number, ""}}
                                                       << QStringList{"a%b", "a_b", "n12", "n120", "n312", "o'k", "x"};
        QTest::newRow("empty e-mail finds those with one") << Conditions{{email, ""}} << QStringList{"x"};
        // The number condition leaves n12, n120 and n312; of these, n120 alone has a 0 in its
        // name.
        QTest::newRow("two rows ANDed") << Conditions{{number, "12"}, {name, "0"}} << QStringList{"n120"};
        QTest::newRow("percent is a wildcard") << Conditions{{name, "a%b"}} << QStringList{"a%b", "a_b"};
        QTest::newRow("underscore is one character") << Conditions{{name, "n3_2"}} << QStringList{"n312"};
        // "n12_" demands one more character after n12, which n120 has and n12 lacks.
        QTest::newRow("underscore needs a character") << Conditions{{name, "n12_"}} << QStringList{"n120"};
        QTest::newRow("quote literal") << Conditions{{name, "o'k"}} << QStringList{"o'k"};
        // No name contains "!", so the right answer is an empty list and not an error or a match
        // on everything.
        QTest::newRow("escape char literal") << Conditions{{name, "!"}} << QStringList{};
        QTest::newRow("nobody") << Conditions{{name, "zzz"}} << QStringList{};
        // Fields are looked up by caption, so the column name PatNo is unknown and the search
        // refuses to run.
        QTest::newRow("unknown field does nothing") << Conditions{{QStringLiteral("PatNo"), "1"}} << QStringList{"-"};
        // With no active condition even "nonum" is found, unlike the empty number search above.
        QTest::newRow("all rows off") << Conditions{{off, "1"}}
                                      << QStringList{"a%b", "a_b", "n12", "n120", "n312", "nonum", "o'k", "x"};
    }
    void search()
    {
        QFETCH(Conditions, conditions);
        QFETCH(QStringList, found);
        CUSPWELL_TEST_FOLDER(fixture);
        const QList<std::pair<QVariant, QString>> patients{
            {12, "n12"}, {120, "n120"}, {312, "n312"}, {QVariant(), "nonum"}, {45, "a%b"}, {46, "a_b"}, {47, "o'k"}, {8, "x"}};
        for (const auto& [patNo, first] : patients)
            exec(fixture, QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (?, ?)"), {patNo, first});
        exec(fixture, QStringLiteral("Update Patients Set Email='x@y' Where FirstName='x'"));
        auto db = fixture.openConnection();
        Dataset list(db.get(), QStringLiteral("FDQueryPatients"));
        list.setSql(QStringLiteral("Select * From Patients"));
        list.open();
        // The search runs on a list that is already open and replaces its rows; a false result
        // means that the list was left as it was.
        const bool ran = PatientSearch::run(list, conditions);
        if (found == QStringList{"-"}) {
            QVERIFY(!ran);
            QCOMPARE(list.recordCount(), 8); // kept its rows
            return;
        }
        QVERIFY(ran);
        QStringList names;
        for (int row = 0; row < list.recordCount(); ++row)
            names << list.value(row, QStringLiteral("FirstName")).toString();
        names.sort();
        QCOMPARE(names, found);
        // A search puts the list on its first row, or on -1 when nothing was found.
        QCOMPARE(list.currentRow(), found.isEmpty() ? -1 : 0);
    }

    // Runs each search field against the real table, so a misspelt column fails here. The field
    // count has to be raised along with the list of fields.
    void everySearchColumnExists()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        Dataset list(db.get(), QStringLiteral("list"));
        list.setSql(QStringLiteral("Select * From Patients"));
        list.open();
        QCOMPARE(PatientSearch::fields().size(), 26);
        for (const PatientSearchField& field : PatientSearch::fields()) {
            // Asked again after each search of the same list, so a search must also leave the
            // columns in place, even with no rows found.
            QVERIFY2(list.hasField(field.column), qPrintable(field.column));
            QVERIFY(PatientSearch::run(list, {{field.caption, QStringLiteral("1")}}));
        }
    }

    // Age is the difference of the years alone; month and day play no part. Born on 31 December
    // 2020, someone is 1 on the next day (2021 - 2020), and a birth year of 2029 seen from 2026
    // gives -3.
    void age_data()
    {
        QTest::addColumn<QDate>("birthday");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("age");
        QTest::newRow("born 31 Dec, 1 Jan") << QDate(2020, 12, 31) << QDate(2021, 1, 1) << 1;
        QTest::newRow("born 1 Jan, 31 Dec") << QDate(2000, 1, 1) << QDate(2026, 12, 31) << 26;
        QTest::newRow("future birthday") << QDate(2029, 6, 1) << QDate(2026, 3, 1) << -3;
        QTest::newRow("this year") << QDate(2026, 2, 1) << QDate(2026, 3, 1) << 0;
    }
    void age()
    {
        QFETCH(QDate, birthday);
        QFETCH(QDate, today);
        QFETCH(int, age);
        QCOMPARE(PatientAge::fromBirthday(birthday, today), age);
        // The way back can restore just the year: age 26 in 2026 gives 1 January 2000. The real
        // day and month are lost.
        QCOMPARE(PatientAge::birthdayFor(age, today), QDate(birthday.year(), 1, 1));
    }

    void ageEnterRule()
    {
        QCOMPARE(PatientAge::birthdayFor(0, QDate(2026, 12, 21)), QDate(2026, 1, 1));
        QString error;
        // Unreadable text gives no value and fills the error text. The pointer for it may be left
        // out, as in the last check.
        QVERIFY(!PatientAge::parse(QStringLiteral("ab"), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(PatientAge::parse(QStringLiteral("33")), 33);
    }

    // The markers come from the patient's latest row alone and are not gathered over all rows: 1,2
    // followed by 3 shows just 3, and a later row without flags clears the earlier 4.
    void healthMarkers_data()
    {
        QTest::addColumn<QStringList>("rows"); // "date:flag,flag"
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("no row") << QStringList{} << QList<int>{};
        QTest::newRow("one row") << QStringList{"2024-01-01:1,15"} << QList<int>{1, 15};
        QTest::newRow("two rows: the later") << QStringList{"2024-01-01:1,2", "2025-01-01:3"} << QList<int>{3};
        QTest::newRow("later date inserted first") << QStringList{"2025-01-01:3", "2024-01-01:1,2"} << QList<int>{3};
        QTest::newRow("later row clears") << QStringList{"2024-01-01:4", "2025-01-01:"} << QList<int>{};
    }
    void healthMarkers()
    {
        QFETCH(QStringList, rows);
        QFETCH(QList<int>, shown);
        CUSPWELL_TEST_FOLDER(fixture);
        for (const QString& row : rows) {
            const QStringList parts = row.split(QLatin1Char(':'));
            QString columns = QStringLiteral("PatID, Date");
            QString values = QStringLiteral("5, ?");
            // Builds one column and one literal 1 for each flag: "1,15" gives the columns "PatID,
            // Date, h1, h15" and the values "5, ?, 1, 1". For "2025-01-01:" the part after the
            // colon is empty, and SkipEmptyParts keeps it from adding a column named just "h".
            for (const QString& flag : parts.at(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                columns += QStringLiteral(", h") + flag;
                values += QStringLiteral(", 1");
            }
            exec(fixture, QStringLiteral("Insert Into Helth (%1) Values (%2)").arg(columns, values),
                 {SqlDates::toDb(QDateTime(QDate::fromString(parts.at(0), Qt::ISODate), QTime(9, 0)))});
        }
        // Another patient's row with the latest date of all: if the PatID filter were lost, it
        // would win and show marker 7.
        exec(fixture, QStringLiteral("Insert Into Helth (PatID, Date, h7) Values (6, '2030-01-01 00:00:00', 1)"));
        auto db = fixture.openConnection();
        Dataset health(db.get(), QStringLiteral("FDQueryHelth"));
        // The Order By hands the rows to fromRows by date, whatever order they were inserted in.
        health.setSql(QStringLiteral("Select * From Helth Where PatID=:PatID Order By Date"));
        health.setParam(QStringLiteral("PatID"), 5);
        health.open();
        const HealthMarkers::Flags flags = HealthMarkers::fromRows(health);
        // The array counts from 0 and the columns from h1, so flags[0] is compared with marker 1.
        for (int i = 0; i < HealthMarkers::count; ++i)
            QVERIFY2(flags[i] == shown.contains(i + 1), qPrintable(QString::number(i + 1)));
    }

    void photoFolder()
    {
        QTemporaryDir root;
        const QString lib = root.path() + QLatin1Char('/');
        const QString folder = PatientPhotos::folderOf(lib, 57);
        QCOMPARE(folder, lib + QStringLiteral("Lib/57"));
        // The folder hasn't been created yet; a patient without one has no files, and that is no
        // error.
        QVERIFY(PatientPhotos::fileNames(folder).isEmpty());
        QCOMPARE(PatientPhotos::caption(0), QStringLiteral("الصور"));
        QVERIFY(QDir().mkpath(folder));
        // Opening for writing is enough to create each empty file. The pdf is there because files
        // are listed whatever their extension.
        for (const char* name : {"57_1.jpg", "57_2.jpg", "scan.pdf"}) {
            QFile file(folder + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A subfolder must not appear among the names or be counted.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
        QStringList names = PatientPhotos::fileNames(folder);
        // Sorted first, so the test doesn't depend on the order in which the folder is listed.
        names.sort();
        QCOMPARE(names, (QStringList{"57_1.jpg", "57_2.jpg", "scan.pdf"}));
        QCOMPARE(PatientPhotos::caption(3), QStringLiteral("الصور:3"));
    }
};

// Supplies main() with a QCoreApplication, so the tests need no display. The moc file is included
// below because a Q_OBJECT class defined in a .cpp file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(TestPatientStore)
#include "tst_store.moc"
