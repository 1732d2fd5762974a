// Runs on both engines: CUSPWELL_BOTH_ENGINES
#include "ScratchDatabase.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlDates.h"
#include "tests/support/ZoneScope.h"

#include <QSignalSpy>
#include <QtTest>

// Exercises Dataset and MemTable, with their shared AbstractDataset behaviour, by running SQL
// against a scratch database and comparing what the dataset shows with what was stored. Each slot
// opens its own scratch database, so no slot depends on the rows or order of another, and slots
// that need patients or rights rows fill them through makeTables. Reads follow the path setSql,
// setParam, open, then typed access to the current row; edits follow setUpdateTable, setValue or
// setData, then a post that is checked with a direct scalar query. The database object is declared
// before the datasets that hold a pointer to its connection, so it is destroyed after them.
class TestDataset : public QObject
{
    Q_OBJECT

private:
    // Patients(ID, PatNo, Name, Age, Fee, Date, Checked) with four rows; TblUser rights rows.
    static void makeTables(ScratchDatabase& db)
    {
        DbConnection& c = db.connection();
        // The key column comes from the scratch database because its definition differs by engine;
        // it takes position 0, so PatNo is field 1 and Name field 2. Note is left out of the
        // inserts below, which lets its default fill it.
        c.exec(QStringLiteral("CREATE TABLE Patients (%1, PatNo INT, Name VARCHAR(50), Age INT, Fee DOUBLE, "
                              "Date DATETIME, Checked INT NOT NULL DEFAULT 0, Note VARCHAR(20) DEFAULT 'new')")
                   .arg(db.keyColumn()));
        const QString insert = QStringLiteral("INSERT INTO Patients (PatNo, Name, Age, Fee, Date, Checked) "
                                              "VALUES (:P1, :P2, :P3, :P4, :P5, :P6)");
        // Values go in as bound parameters, and the key is left to the database, so the four rows
        // get IDs 1 to 4 in call order; later slots count on that.
        const auto row = [&](int no, const QVariant& name, const QVariant& age, const QVariant& fee,
                             const QVariant& date, int checked) {
            c.exec(insert, {{QStringLiteral("P1"), no}, {QStringLiteral("P2"), name}, {QStringLiteral("P3"), age},
                            {QStringLiteral("P4"), fee}, {QStringLiteral("P5"), date}, {QStringLiteral("P6"), checked}});
        };
        // The rows are chosen to differ in kind: a date with a time, a date alone, a row of nulls,
        // and a name outside ASCII. Changing one of them shifts the expected counts in most slots
        // below.
        row(10, QStringLiteral("Ahmad"), 30, 12.5, SqlDates::toDb(QDateTime(QDate(2024, 5, 3), QTime(10, 30))), 1);
        row(11, QStringLiteral("ali"), 7, 100, SqlDates::toDb(QDate(2024, 1, 2)), 0);
        // Age and Fee are null through an invalid QVariant, Date through a null string, so both
        // ways of passing null are covered.
        row(12, QStringLiteral("Basim"), QVariant(), QVariant(), QVariant(QMetaType::fromType<QString>()), 0);
        row(13, QString::fromUtf8("\xd8\xb3\xd8\xa7\xd8\xb1\xd8\xa9"), 45, 0.1, SqlDates::toDb(QDate(2023, 7, 9)), 1);
        c.exec(QStringLiteral("CREATE TABLE TblUser (%1, UserID INT, FormID INT, Flag INT)").arg(db.keyColumn()));
        // Two users times three forms gives six rows, user 1 first. Flag is the parity of the form
        // number, so 1000, 1001 and 1002 get 0, 1 and 0.
        for (int user = 1; user <= 2; ++user)
            for (int form = 1000; form <= 1002; ++form)
                c.exec(QStringLiteral("INSERT INTO TblUser (UserID, FormID, Flag) VALUES (:U, :F, :G)"),
                       {{QStringLiteral("U"), user}, {QStringLiteral("F"), form}, {QStringLiteral("G"), form % 2}});
    }

private slots:
    // Follows one query from open through typed reads, display text, captions and nulls to the
    // error for an unknown field. The expected values depend on the order by PatNo, which puts
    // patient 10 in row 0 and 13 in row 3.
    void openFieldsAndValues()
    {
        SCRATCH_DATABASE(db);
        makeTables(db);
        Dataset ds(&db.connection(), QStringLiteral("FDQueryPatients"));
        ds.setSql(QStringLiteral("Select * From Patients Where Age >= :MinAge Or Age Is Null Order By PatNo"));
        // The parameter is :MinAge in the statement; the name given here differs in case and still
        // has to match. With 7 as the limit, ages 30, 7 and 45 pass and the null age enters by the
        // second condition, which makes four rows.
        ds.setParam(QStringLiteral(":minage"), 7);
        QSignalSpy opened(&ds, &Dataset::opened);
        QSignalSpy moved(&ds, &AbstractDataset::currentRowChanged);
        ds.open();
        QVERIFY(ds.isOpen());
        QCOMPARE(opened.count(), 1);
        // Opening puts the dataset on its first row, which has to be announced at least once; the
        // exact number of signals is left open.
        QVERIFY(moved.count() >= 1);
        QCOMPARE(ds.name(), QStringLiteral("FDQueryPatients"));
        QCOMPARE(ds.recordCount(), 4);
        QCOMPARE(ds.currentRow(), 0);
        QCOMPARE(ds.fieldIndex(QStringLiteral("patno")), 1);
        QVERIFY(ds.hasField(QStringLiteral("NAME")));
        QVERIFY(!ds.hasField(QStringLiteral("Nothing")));
        QCOMPARE(ds.asString(QStringLiteral("name")), QStringLiteral("Ahmad"));
        QCOMPARE(ds.asInt(QStringLiteral("AGE")), 30);
        QCOMPARE(ds.asDouble(QStringLiteral("Fee")), 12.5);
        QVERIFY(ds.asBool(QStringLiteral("Checked")));
        QCOMPARE(ds.asDateTime(QStringLiteral("Date")), QDateTime(QDate(2024, 5, 3), QTime(10, 30)));
        // Date columns read as date-times on every engine.
        QCOMPARE(ds.value(QStringLiteral("Date")).metaType().id(), int(QMetaType::QDateTime));
        // Display text keeps the time only when there is one: 10:30 on the first row is shown,
        // while the second row, stored from a date alone, shows just the date.
        QCOMPARE(ds.data(ds.index(0, ds.fieldIndex(QStringLiteral("Date")))).toString(), QStringLiteral("2024/05/03 10:30"));
        QCOMPARE(ds.data(ds.index(1, ds.fieldIndex(QStringLiteral("Date")))).toString(), QStringLiteral("2024/01/02"));
        QCOMPARE(ds.data(ds.index(0, ds.fieldIndex(QStringLiteral("Fee")))).toString(), QStringLiteral("12.5"));
        // A double such as 0.1 has no exact binary form, so this checks that the display text is
        // the short one, without trailing digits.
        QCOMPARE(ds.data(ds.index(3, ds.fieldIndex(QStringLiteral("Fee")))).toString(), QStringLiteral("0.1"));
        // The user role gives the field name and the default display role gives the caption, so
        // setting a caption does not hide the name from code that looks columns up.
        QCOMPARE(ds.headerData(2, Qt::Horizontal, Qt::UserRole).toString(), QStringLiteral("Name"));
        ds.setCaption(QStringLiteral("name"), QString::fromUtf8("\xd8\xa7\xd9\x84\xd8\xa7\xd8\xb3\xd9\x85"));
        QCOMPARE(ds.headerData(2, Qt::Horizontal).toString(), QString::fromUtf8("\xd8\xa7\xd9\x84\xd8\xa7\xd8\xb3\xd9\x85"));

        // Nulls.
        QVERIFY(ds.next());
        // The second step reaches row 2, the patient whose Age, Fee and Date are null.
        QVERIFY(ds.next());
        QCOMPARE(ds.asString(QStringLiteral("Name")), QStringLiteral("Basim"));
        QVERIFY(ds.isNull(QStringLiteral("Age")));
        QVERIFY(ds.isNull(QStringLiteral("Date")));
        // The typed readers turn null into 0, 0.0, an empty string or an invalid date-time, so a
        // caller that must tell a null from a real zero has to ask isNull. The same holds in the
        // model: display gives empty text, the edit role gives the null itself.
        QCOMPARE(ds.asInt(QStringLiteral("Age")), 0);
        QCOMPARE(ds.asDouble(QStringLiteral("Fee")), 0.0);
        QCOMPARE(ds.asString(QStringLiteral("Age")), QString());
        QVERIFY(!ds.asDateTime(QStringLiteral("Date")).isValid());
        QCOMPARE(ds.data(ds.index(2, ds.fieldIndex(QStringLiteral("Age")))).toString(), QString());
        QVERIFY(ds.data(ds.index(2, ds.fieldIndex(QStringLiteral("Age"))), Qt::EditRole).isNull());

        // Unknown fields are an error that names the field.
        try {
            // A try block is used in place of the throws macro because the message is checked too,
            // not only the exception type.
            ds.value(QStringLiteral("Missing"));
            QFAIL("no error");
        } catch (const DbError& error) {
            QCOMPARE(error.message(), QStringLiteral("Field 'Missing' not found"));
        }
    }

    // Stored date-times of many days, in an order that jumps between seasons and between days that
    // share a place in the reader's cache, each read at its own day's offset, in two zones.
    void dateTimesTakeTheOffsetOfTheirDay()
    {
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        c.exec(QStringLiteral("CREATE TABLE Moments (%1, Moment DATETIME)").arg(db.keyColumn()));
        QList<QDateTime> moments;
        for (int i = 0; i < 730; ++i) {
            // 37 and 730 share no factor, so the 730 steps visit each day of the span once. The
            // order jumps: offsets 0, 37, 74 and so on up to 703, then 740 wraps to 10.
            const QDate day = QDate(2023, 1, 1).addDays((i * 37) % 730);
            // Each day is paired with the one 4096 days later, read right after it. For 2023-01-01
            // the partner is 2034-03-20, which can have another offset, so a cached offset must be
            // matched to its full day before it is used.
            moments << QDateTime(day, QTime(12, 30)) << QDateTime(day.addDays(4096), QTime(23, 59, 59));
        }
        // One transaction holds all 1460 inserts; without it each insert would be committed on its
        // own, which is far slower.
        c.beginTransaction();
        for (const QDateTime& moment : std::as_const(moments))
            c.exec(QStringLiteral("INSERT INTO Moments (Moment) VALUES (:M)"), {{QStringLiteral("M"), SqlDates::toDb(moment)}});
        c.commit();
        for (const char* zone : {"Asia/Beirut", "Africa/Cairo"}) {
            // The zone is set before the dataset is opened and lasts for one pass of the loop, so
            // the second zone starts with a new Dataset and must not see offsets left over from
            // the first.
            ZoneScope scope(zone);
            Dataset ds(&db.connection(), QStringLiteral("moments"));
            ds.setSql(QStringLiteral("Select Moment From Moments Order By ID"));
            ds.open();
            QCOMPARE(ds.recordCount(), moments.size());
            for (int row = 0; row < moments.size(); ++row) {
                // Rebuilt from date and time parts because the moments were made before the zone
                // was changed; this way the expected offset is worked out in the zone now in
                // force.
                const QDateTime local(moments.at(row).date(), moments.at(row).time());
                const QDateTime read = ds.value(row, QStringLiteral("Moment")).toDateTime();
                QCOMPARE(read, local);
                QCOMPARE(read.offsetFromUtc(), local.offsetFromUtc());
            }
        }
    }

    // Shows how parameters are named, kept between opens, left unset and cleared, and how date and
    // text values are bound. It then opens statements that return few columns or none.
    void parameters()
    {
        SCRATCH_DATABASE(db);
        makeTables(db);
        Dataset ds(&db.connection(), QStringLiteral("q"));
        ds.setSql(QStringLiteral("Select PatNo From Patients Where (Age >= :Age Or :Age Is Null) "
                                 "And Date(Date) >= :From And Name <> :Skip Order By PatNo"));
        ds.setParam(QStringLiteral("FROM"), QDate(2024, 1, 2));
        // The quotes in this text must remain part of the value. Were it pasted into the
        // statement, the trailing Or would make the condition true for all four rows; the count of
        // 2 below shows it is compared as plain text.
        ds.setParam(QStringLiteral(":skip"), QStringLiteral("x' Or '1'='1"));
        // An unset parameter is null, so the age condition holds for each row. Patients 10 and 11
        // remain: 13 is dated 2023, and the null date of 12 fails the comparison.
        ds.open(); // Age unset: NULL
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.param(QStringLiteral("from")).toDate(), QDate(2024, 1, 2));
        ds.setParam(QStringLiteral("age"), 10);
        // Opening again runs the statement with the new age while :From and :Skip keep their
        // values. Age 7 now drops out, leaving patient 10.
        ds.open();
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.asInt(QStringLiteral("PatNo")), 10);
        // A date-time parameter compares with the stored form.
        ds.setSql(QStringLiteral("Select PatNo From Patients Where Date >= :When"));
        ds.setParam(QStringLiteral("When"), QDateTime(QDate(2024, 5, 3), QTime(10, 30)));
        ds.open();
        // The bound moment equals the stored one to the minute, so patient 10 passes only if both
        // sides have the same form under >=.
        QCOMPARE(ds.recordCount(), 1);
        ds.clearParams();
        QVERIFY(ds.param(QStringLiteral("When")).isNull());
        // Value kinds.
        ds.setSql(QStringLiteral("Select Fee, Age, Name, Date From Patients Where PatNo = 12"));
        ds.open();
        QVERIFY(ds.isNull(QStringLiteral("Fee")));
        QVERIFY(ds.isNull(QStringLiteral("Name")) == false);
        ds.setSql(QStringLiteral("Select Fee, Age From Patients Where PatNo = 10"));
        ds.open();
        QCOMPARE(ds.value(QStringLiteral("Fee")).toDouble(), 12.5);
        QCOMPARE(ds.value(QStringLiteral("Age")).toLongLong(), 30);
        // A statement without rows to give.
        ds.setSql(QStringLiteral("Update Patients Set Age = Age Where PatNo = 10"));
        // Opening an update is not an error: the statement runs and the dataset ends up with no
        // fields and no rows.
        ds.open();
        QCOMPARE(ds.fieldCount(), 0);
        QVERIFY(ds.isEmpty());
    }

    // Fixes the rules for moving: what the end of data means, where the current row stays at
    // either edge, and what an empty result answers.
    void navigation()
    {
        SCRATCH_DATABASE(db);
        makeTables(db);
        Dataset ds(&db.connection(), QStringLiteral("q"));
        ds.setSql(QStringLiteral("Select * From Patients Order By PatNo"));
        ds.open();
        QStringList names;
        ds.first();
        // The usual loop relies on next raising eof when it is called on the last row. The current
        // row does not move past the data: after four names it is still 3, and stepping back
        // clears eof.
        while (!ds.eof()) {
            names << ds.asString(QStringLiteral("Name"));
            ds.next();
        }
        QCOMPARE(names.size(), 4);
        QVERIFY(ds.eof());
        QCOMPARE(ds.currentRow(), 3);
        QVERIFY(ds.prior());
        QVERIFY(!ds.eof());
        ds.last();
        QCOMPARE(ds.currentRow(), 3);
        ds.first();
        QVERIFY(!ds.prior());

        ds.setSql(QStringLiteral("Select * From Patients Where ID = :ID"));
        // New statement text closes the dataset, so rows of the old statement cannot be taken for
        // rows of the new one.
        QVERIFY(!ds.isOpen());
        ds.setParam(QStringLiteral("ID"), -1);
        ds.open();
        QVERIFY(ds.isEmpty());
        QVERIFY(ds.eof());
        QCOMPARE(ds.currentRow(), -1);
        // With no current row a known field reads as null; it does not throw as an unknown field
        // would.
        QVERIFY(ds.value(QStringLiteral("Name")).isNull());
        QVERIFY(!ds.next());
    }

    // A failed open throws DbError and leaves the dataset closed, both when the statement is bad
    // and when there is no connection at all.
    void openErrors()
    {
        SCRATCH_DATABASE(db);
        Dataset ds(&db.connection(), QStringLiteral("q"));
        ds.setSql(QStringLiteral("Select * From NoSuchTable"));
        QVERIFY_THROWS_EXCEPTION(DbError, ds.open());
        QVERIFY(!ds.isOpen());
        Dataset orphan(nullptr, QStringLiteral("orphan"));
        orphan.setSql(QStringLiteral("Select 1"));
        QVERIFY_THROWS_EXCEPTION(DbError, orphan.open());
    }

    // Checks that the field filter and the on/off switch are separate states, how values of
    // different types are matched, and that a filter function narrows the result further.
    void filter()
    {
        SCRATCH_DATABASE(db);
        makeTables(db);
        Dataset rights(&db.connection(), QStringLiteral("FDQueryUser"));
        rights.setSql(QStringLiteral("Select * From TblUser Order By ID"));
        rights.open();
        QCOMPARE(rights.recordCount(), 6);
        rights.setFilter({{QStringLiteral("UserID"), 1}, {QStringLiteral("FormID"), 1001}});
        QCOMPARE(rights.recordCount(), 6); // not yet filtered
        rights.setFiltered(true);
        QCOMPARE(rights.recordCount(), 1);
        QCOMPARE(rights.asInt(QStringLiteral("FormID")), 1001);
        QCOMPARE(rights.rowCount(), 1);
        // With filtering already on, a new filter takes effect at once and the current row moves
        // to a row that passes. Field names match without regard to case.
        rights.setFilter({{QStringLiteral("userid"), 2}, {QStringLiteral("FORMID"), 1002}});
        QCOMPARE(rights.recordCount(), 1);
        QCOMPARE(rights.asInt(QStringLiteral("UserID")), 2);
        // The name is checked before the old filter is replaced, so after the exception user 2
        // with form 1002 is still the one row shown.
        QVERIFY_THROWS_EXCEPTION(DbError, rights.setFilter({{QStringLiteral("NoField"), 1}}));
        QCOMPARE(rights.recordCount(), 1); // an unknown field leaves the filter as it was
        rights.setFiltered(false);
        QCOMPARE(rights.recordCount(), 6);

        // Filter on the patients: text, null, numbers, dates, as each engine hands them over.
        Dataset ds(&db.connection(), QStringLiteral("q"));
        ds.setSql(QStringLiteral("Select * From Patients Order By PatNo"));
        ds.open();
        ds.setFiltered(true);
        // The helper relies on filtering having been turned on above; each call replaces the
        // previous condition, so the counts are independent of each other.
        const auto count = [&ds](const QString& field, const QVariant& value) {
            ds.setFilter({{field, value}});
            return ds.recordCount();
        };
        QCOMPARE(count(QStringLiteral("Name"), QStringLiteral("ali")), 1);
        QCOMPARE(count(QStringLiteral("Name"), QStringLiteral("Ali")), 0); // texts compare exactly
        QCOMPARE(count(QStringLiteral("Age"), QVariant()), 0);             // a null equals nothing
        QCOMPARE(count(QStringLiteral("Age"), QStringLiteral("30")), 1);   // numeric text as a number
        QCOMPARE(count(QStringLiteral("Checked"), 0), 2);
        // A bool is matched against the integer column, false as 0, which finds the same two
        // patients as the number 0 does.
        QCOMPARE(count(QStringLiteral("Checked"), false), 2);
        QCOMPARE(count(QStringLiteral("Date"), QDate(2024, 1, 2)), 1);
        QCOMPARE(count(QStringLiteral("Fee"), 100), 1);
        ds.setFilter({});
        QCOMPARE(ds.recordCount(), 4);
        // A code filter combines with the field filter.
        ds.setFilter({{QStringLiteral("Checked"), 1}});
        // The function receives a storage row, counted over the unfiltered rows, so it has to read
        // with storageValue; value takes a visible row. Checked leaves patients 10 and 13, and of
        // the ages 30 and 45 only 45 exceeds 40.
        ds.setFilterFunction([](const AbstractDataset& d, int row) {
            return d.storageValue(row, d.fieldIndex(QStringLiteral("Age"))).toInt() > 40;
        });
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.asInt(QStringLiteral("PatNo")), 13);
    }

    // A filter may be set before the first open, when the fields are not yet known and the name
    // cannot be checked. The open then brings three rows for user 2, and the filter leaves the one
    // for form 1001.
    void filterKeepsWorkingAfterReopen()
    {
        SCRATCH_DATABASE(db);
        makeTables(db);
        Dataset rights(&db.connection(), QStringLiteral("FDQueryUser"));
        rights.setSql(QStringLiteral("Select * From TblUser Where UserID=:ID"));
        rights.setFilter({{QStringLiteral("FormID"), 1001}});
        rights.setFiltered(true);
        rights.setParam(QStringLiteral("ID"), 2);
        rights.open();
        QCOMPARE(rights.recordCount(), 1);
        QCOMPARE(rights.asInt(QStringLiteral("UserID")), 2);
    }

    // Covers exact, case-insensitive and partial matches. A hit moves the current row, a miss
    // leaves it, and the search also finds rows above the current one, as going from row 3 to row
    // 0 shows.
    void locate()
    {
        SCRATCH_DATABASE(db);
        makeTables(db);
        Dataset ds(&db.connection(), QStringLiteral("q"));
        ds.setSql(QStringLiteral("Select * From Patients Order By PatNo"));
        ds.open();
        QVERIFY(ds.locate(QStringLiteral("patno"), 12));
        QCOMPARE(ds.currentRow(), 2);
        QVERIFY(ds.locate(QStringLiteral("PatNo"), QStringLiteral("13")));
        QCOMPARE(ds.currentRow(), 3);
        QVERIFY(!ds.locate(QStringLiteral("Name"), QStringLiteral("ahmad")));
        QCOMPARE(ds.currentRow(), 3); // kept
        QVERIFY(ds.locate(QStringLiteral("Name"), QStringLiteral("ahmad"), AbstractDataset::CaseInsensitive));
        QCOMPARE(ds.currentRow(), 0);
        QVERIFY(ds.locate(QStringLiteral("Name"), QStringLiteral("Bas"), AbstractDataset::PartialKey));
        QCOMPARE(ds.currentRow(), 2);
        // Both options together: "AL" matches the start of "ali" in row 1, while "Ahmad" in row 0
        // differs at its second letter.
        QVERIFY(ds.locate(QStringLiteral("Name"), QStringLiteral("AL"),
                          AbstractDataset::PartialKey | AbstractDataset::CaseInsensitive));
        QCOMPARE(ds.currentRow(), 1);
        // Here a null does find a null, unlike in the field filter, where it equals nothing.
        QVERIFY(ds.locate(QStringLiteral("Age"), QVariant()));
        QCOMPARE(ds.currentRow(), 2);
        QVERIFY(ds.locate(QStringLiteral("Fee"), 100));
        QCOMPARE(ds.currentRow(), 1);
        // An unknown field throws; a false result is kept for a value that was not found.
        QVERIFY_THROWS_EXCEPTION(DbError, ds.locate(QStringLiteral("Nothing"), 1));
    }

    // The detail dataset takes its ID parameter from the master's current row and is opened,
    // reopened and closed by the master; nothing here opens it directly.
    void masterDetail()
    {
        SCRATCH_DATABASE(db);
        makeTables(db);
        Dataset users(&db.connection(), QStringLiteral("FDQueryUsers"));
        users.setSql(QStringLiteral("Select Distinct UserID As ID From TblUser Order By ID"));
        Dataset rights(&db.connection(), QStringLiteral("FDQueryUser"));
        rights.setSql(QStringLiteral("Select * From TblUser Where UserID=:ID"));
        rights.setMaster(&users, {{QStringLiteral("ID"), QStringLiteral("ID")}});
        QVERIFY(!rights.isOpen());
        users.open();
        QVERIFY(rights.isOpen());
        QCOMPARE(rights.recordCount(), 3);
        QCOMPARE(rights.asInt(QStringLiteral("UserID")), 1);
        // Moving the master runs the detail statement again with the new ID, so the detail
        // switches from user 1 to user 2.
        users.next();
        QCOMPARE(rights.asInt(QStringLiteral("UserID")), 2);
        users.setSql(QStringLiteral("Select UserID As ID From TblUser Where UserID = 99"));
        // A master without rows has no ID to pass on, so the detail is closed and reports zero
        // records; it does not keep the rows of user 2.
        users.open();
        QVERIFY(!rights.isOpen());
        QCOMPARE(rights.recordCount(), 0);
        // A failing detail statement closes the detail and reports instead of throwing.
        users.setSql(QStringLiteral("Select Distinct UserID As ID From TblUser Order By ID"));
        rights.setSql(QStringLiteral("Select * From NoTable Where UserID=:ID"));
        QSignalSpy errors(&rights, &Dataset::errorOccurred);
        // The detail opens inside the master's own open, so an exception from it would break off
        // the master. The caller learns of the failure from the signal.
        users.open();
        QCOMPARE(errors.count(), 1);
        QVERIFY(!rights.isOpen());
    }

    // A refresh finds the current record again by its key, not by its row number, and falls back
    // to the row number when the record no longer exists.
    void refreshKeepsCurrentRow()
    {
        SCRATCH_DATABASE(db);
        makeTables(db);
        Dataset ds(&db.connection(), QStringLiteral("q"));
        ds.setSql(QStringLiteral("Select * From Patients Order By Date Desc"));
        ds.open();
        QVERIFY(ds.locate(QStringLiteral("PatNo"), 11));
        const int key = int(ds.asInt(QStringLiteral("ID")));
        // Another patient is opened now: it moves to the top.
        db.connection().exec(QStringLiteral("Update Patients Set Date=:P1 Where PatNo=:P2 "),
                             {{QStringLiteral("P1"), SqlDates::toDb(QDateTime(QDate(2030, 1, 1), QTime(9, 0)))},
                              {QStringLiteral("P2"), 13}});
        // The order was 10, 11, 13, 12 and becomes 13, 10, 11, 12, so patient 11 goes from row 1
        // to row 2 and has to stay current.
        ds.refresh();
        QCOMPARE(ds.asInt(QStringLiteral("ID")), key);
        QCOMPARE(ds.asInt(QStringLiteral("PatNo")), 11);
        ds.first();
        QCOMPARE(ds.asInt(QStringLiteral("PatNo")), 13);
        // Null dates sort last in descending order.
        ds.last();
        QCOMPARE(ds.asInt(QStringLiteral("PatNo")), 12);
        // The row is gone: same row number.
        ds.locate(QStringLiteral("PatNo"), 10);
        const int row = ds.currentRow();
        db.connection().exec(QStringLiteral("Delete From Patients Where PatNo = 10"));
        // Patient 10 was in row 1; after the delete that row holds patient 11, and row 1 stays
        // current among the three left.
        ds.refresh();
        QCOMPARE(ds.currentRow(), row);
        QCOMPARE(ds.recordCount(), 3);
    }

    // Walks through the editing cycle on one dataset: update, append, cancel, delete and grid
    // edits, each checked against the table itself. The steps build on each other, so their order
    // matters.
    void liveEditing()
    {
        SCRATCH_DATABASE(db);
        makeTables(db);
        DbConnection& c = db.connection();
        Dataset ds(&c, QStringLiteral("q"));
        ds.setSql(QStringLiteral("Select * From Patients Order By ID"));
        ds.open();
        // Without an update table the dataset is read-only and setValue throws. Once the table is
        // named, the fields can be edited except the key, which is needed to find the record.
        QVERIFY_THROWS_EXCEPTION(DbError, ds.setValue(QStringLiteral("Name"), QStringLiteral("x")));
        ds.setUpdateTable(QStringLiteral("Patients"));
        QVERIFY(ds.flags(ds.index(0, ds.fieldIndex(QStringLiteral("Name")))) & Qt::ItemIsEditable);
        QVERIFY(!(ds.flags(ds.index(0, ds.fieldIndex(QStringLiteral("ID")))) & Qt::ItemIsEditable));

        // Update of the changed fields only.
        c.exec(QStringLiteral("Update Patients Set Age = 31 Where PatNo = 10")); // someone else's change
        // The dataset still holds age 30 from the open. Writing the whole row would undo the 31
        // set behind its back, so the post may send Name and Date only.
        ds.setValue(QStringLiteral("Name"), QStringLiteral("Ahmed"));
        ds.setValue(QStringLiteral("Date"), QDateTime(QDate(2024, 6, 1), QTime(8, 15)));
        QVERIFY(ds.isModified());
        ds.post();
        QVERIFY(!ds.isModified());
        QCOMPARE(c.scalar(QStringLiteral("Select Name From Patients Where PatNo = 10")).toString(), QStringLiteral("Ahmed"));
        QCOMPARE(c.scalar(QStringLiteral("Select Age From Patients Where PatNo = 10")).toInt(), 31);
        QCOMPARE(SqlDates::fromDb(c.scalar(QStringLiteral("Select Date From Patients Where PatNo = 10"))),
                 QDateTime(QDate(2024, 6, 1), QTime(8, 15)));

        // Insert of the set fields; the key and the defaults are read back.
        QSignalSpy appended(&ds, &Dataset::rowAppended);
        // The handler fills in a value while append is still running, so the new row must already
        // be current when the signal is sent. The connection lasts to the end of the slot and acts
        // on the later append too.
        connect(&ds, &Dataset::rowAppended, this, [&ds](int) { ds.setValue(QStringLiteral("Age"), 5); });
        const int row = ds.append();
        QCOMPARE(appended.count(), 1);
        QCOMPARE(ds.currentRow(), row);
        QCOMPARE(ds.recordCount(), 5);
        ds.setValue(QStringLiteral("Name"), QStringLiteral("Dana"));
        ds.post();
        const qint64 newId = ds.asInt(QStringLiteral("ID"));
        // The seeded rows hold keys 1 to 4, so the insert gets 5. The row must learn this key
        // after the post, or a later update or delete could not address it.
        QCOMPARE(newId, 5);
        QCOMPARE(ds.asString(QStringLiteral("Note")), QStringLiteral("new"));
        QCOMPARE(c.scalar(QStringLiteral("Select Age From Patients Where ID = :ID"), {{QStringLiteral("ID"), newId}}).toInt(), 5);

        // Moving away posts; cancel restores.
        ds.first();
        ds.setValue(QStringLiteral("Age"), 99);
        ds.cancel();
        QCOMPARE(ds.asInt(QStringLiteral("Age")), 30); // as read; the update wrote only Name and Date
        ds.setValue(QStringLiteral("Age"), 32);
        // No post is called here; leaving the changed row is what writes 32 to the table.
        ds.next();
        QCOMPARE(c.scalar(QStringLiteral("Select Age From Patients Where PatNo = 10")).toInt(), 32);

        // An appended row that is cancelled leaves nothing behind.
        ds.append();
        ds.setValue(QStringLiteral("Name"), QStringLiteral("Ghost"));
        ds.cancel();
        QCOMPARE(ds.recordCount(), 5);
        QCOMPARE(c.scalar(QStringLiteral("Select Count(*) From Patients")).toInt(), 5);

        // Delete by key.
        QVERIFY(ds.locate(QStringLiteral("Name"), QStringLiteral("Basim")));
        QSignalSpy deleted(&ds, &Dataset::rowDeleted);
        ds.deleteCurrent();
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(ds.recordCount(), 4);
        QCOMPARE(c.scalar(QStringLiteral("Select Count(*) From Patients Where Name = 'Basim'")).toInt(), 0);
        // Rows were 10, 11, 12, 13 and the new one. Removing row 2 leaves the same row number
        // current, which now holds patient 13.
        QCOMPARE(ds.asInt(QStringLiteral("PatNo")), 13); // the next row became current

        // A grid edit posts at once; empty text in a number column is NULL.
        const QModelIndex age = ds.index(0, ds.fieldIndex(QStringLiteral("Age")));
        // The edit is aimed at row 0 while row 2 is current, so it has to go to the record of the
        // index.
        QVERIFY(ds.setData(age, QStringLiteral("")));
        QVERIFY(c.scalar(QStringLiteral("Select Age From Patients Where PatNo = 10")).isNull());
        QVERIFY(ds.setData(age, 40));
        QCOMPARE(c.scalar(QStringLiteral("Select Age From Patients Where PatNo = 10")).toInt(), 40);

        // A row deleted by someone else: the edit fails, is undone, and is reported.
        c.exec(QStringLiteral("Delete From Patients Where PatNo = 10"));
        QSignalSpy errors(&ds, &Dataset::errorOccurred);
        // A grid cannot catch an exception from setData, so the failure comes back as false plus
        // one signal, and the cell returns to 40, the last value that was stored.
        QVERIFY(!ds.setData(age, 41));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(ds.data(age, Qt::EditRole).toInt(), 40);
    }

    // An appended row counts as modified from the start, so posting it with no field set still
    // inserts a record made up of the key and the column defaults. This holds here because no
    // content fields are declared.
    void appendWithoutValues()
    {
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        c.exec(QStringLiteral("CREATE TABLE Notes (%1, Body VARCHAR(20) DEFAULT 'empty', Posted INT NOT NULL DEFAULT 0)")
                   .arg(db.keyColumn()));
        Dataset ds(&c, QStringLiteral("q"));
        ds.setSql(QStringLiteral("Select * From Notes"));
        ds.setUpdateTable(QStringLiteral("Notes"));
        ds.open();
        QVERIFY(ds.isEmpty());
        ds.append();
        QVERIFY(ds.isModified());
        ds.post();
        QCOMPARE(ds.asInt(QStringLiteral("ID")), 1);
        QCOMPARE(ds.asString(QStringLiteral("Body")), QStringLiteral("empty"));
        QCOMPARE(ds.asInt(QStringLiteral("Posted")), 0);
        ds.append();
        ds.setValue(QStringLiteral("Body"), QStringLiteral("second"));
        ds.prior(); // moving away posts the appended row
        QCOMPARE(c.scalar(QStringLiteral("Select Body From Notes Where ID = 2")).toString(), QStringLiteral("second"));
        // The refresh must bring in both records and stay on ID 1, the row reached by the step
        // back.
        ds.refresh();
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.asInt(QStringLiteral("ID")), 1);
        // A table name cannot be bound as a parameter in SQL, so text that is more than a name,
        // like this one, is refused with an exception.
        QVERIFY_THROWS_EXCEPTION(DbError, ds.setUpdateTable(QStringLiteral("Notes; DROP TABLE Notes")));
    }

    // Content fields decide whether a new row is worth storing. If they are all blank when the row
    // is posted or left, it is dropped without an insert, even when other fields were filled in by
    // code.
    void aNewRowWithNothingTypedIsNoRecord()
    {
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        c.exec(QStringLiteral("CREATE TABLE Drugs (%1, Name VARCHAR(20), Dose VARCHAR(20), Owner INT)").arg(db.keyColumn()));
        c.exec(QStringLiteral("INSERT INTO Drugs (Name) VALUES ('kept')"));
        Dataset ds(&c, QStringLiteral("q"));
        ds.setSql(QStringLiteral("Select * From Drugs Order By ID"));
        ds.setUpdateTable(QStringLiteral("Drugs"));
        ds.setContentFields({QStringLiteral("Name"), QStringLiteral("Dose")});
        ds.open();
        // Counts in the table itself, since the dataset's own count includes a new row that has
        // not been stored.
        const auto stored = [&] { return c.scalar(QStringLiteral("Select Count(*) From Drugs")).toInt(); };

        ds.append();
        ds.setValue(QStringLiteral("Owner"), 7); // filled in for it, not typed
        ds.post();
        QCOMPARE(stored(), 1);
        QCOMPARE(ds.recordCount(), 1);

        ds.append();
        // A grid edit normally posts at once, but two spaces count as blank. The row is neither
        // stored nor dropped yet, or it would vanish while its other cells are still to be typed.
        QVERIFY(ds.setData(ds.index(1, ds.fieldIndex(QStringLiteral("Dose"))), QStringLiteral("  ")));
        QCOMPARE(ds.recordCount(), 2); // still being filled in the grid
        QCOMPARE(stored(), 1);
        ds.first(); // left: dropped
        QCOMPARE(stored(), 1);
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.currentRow(), 0);

        ds.append();
        // Real text in one content field is enough: this edit stores the row at once, and Name may
        // stay empty. The key read from row 1 below shows that it was read back after the insert.
        QVERIFY(ds.setData(ds.index(1, ds.fieldIndex(QStringLiteral("Dose"))), QStringLiteral("5 ml")));
        QCOMPARE(stored(), 2);
        QCOMPARE(c.scalar(QStringLiteral("Select Dose From Drugs Where ID=:I"), {{"I", ds.value(1, QStringLiteral("ID"))}})
                     .toString(),
                 QStringLiteral("5 ml"));
    }

    // Covers column types that drivers may hand over in different ways, small integers and
    // decimals, and dates bound without converting them first. Values read back must look the same
    // on both engines.
    void smallIntegersAndBoundDates()
    {
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        c.exec(QStringLiteral("CREATE TABLE Flags (%1, Posted TINYINT(1) NOT NULL DEFAULT 0, Small SMALLINT, "
                              "Date DATETIME, Amount DECIMAL(10,2))").arg(db.keyColumn()));
        // A QDateTime bound as it is lands in the stored text form on every engine.
        c.exec(QStringLiteral("INSERT INTO Flags (Posted, Small, Date, Amount) VALUES (1, -3, :D, 2.5)"),
               {{QStringLiteral("D"), QDateTime(QDate(2024, 5, 3), QTime(0, 0))}});
        c.exec(QStringLiteral("INSERT INTO Flags (Posted, Small, Date, Amount) VALUES (0, NULL, NULL, 1.25)"));
        // Both bounds are the same day, so the record dated 2024-05-03 is found only if the
        // comparison includes its ends; the null date matches neither.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Flags WHERE Date(Date) >= :P3 AND Date(Date) <= :P4"),
                          {{QStringLiteral("P3"), QDate(2024, 5, 3)}, {QStringLiteral("P4"), QDate(2024, 5, 3)}})
                     .toInt(),
                 1);
        // The stored text is compared only off MySQL, which has a date-time type of its own and so
        // no such text to read.
        if (!db.isMySql())
            QCOMPARE(c.scalar(QStringLiteral("SELECT Date FROM Flags WHERE ID = 1")).toString(), QStringLiteral("2024-05-03 00:00:00"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT Posted FROM Flags WHERE ID = 1")).toInt(), 1);
        QCOMPARE(c.scalar(QStringLiteral("SELECT Sum(Amount) FROM Flags")).toDouble(), 3.75);

        Dataset ds(&c, QStringLiteral("q"));
        ds.setSql(QStringLiteral("Select * From Flags Order By ID"));
        ds.open();
        QCOMPARE(ds.asString(QStringLiteral("Posted")), QStringLiteral("1"));
        // With the key at 0, column 1 is Posted and column 4 is Amount. Posted must show as the
        // digit 1, not as a word for true, and 2.5 appears without the padding zero of a
        // two-decimal column.
        QCOMPARE(ds.data(ds.index(0, 1)).toString(), QStringLiteral("1"));
        QCOMPARE(ds.asInt(QStringLiteral("Small")), -3);
        QCOMPARE(ds.asString(QStringLiteral("Small")), QStringLiteral("-3"));
        QCOMPARE(ds.asDouble(QStringLiteral("Amount")), 2.5);
        QCOMPARE(ds.data(ds.index(0, 4)).toString(), QStringLiteral("2.5"));
        ds.setFilter({{QStringLiteral("Posted"), true}});
        ds.setFiltered(true);
        QCOMPARE(ds.recordCount(), 1);
        ds.setFilter({{QStringLiteral("Posted"), false}});
        // False matches the stored 0, so the second record becomes the one visible row, and the
        // null check on Small below reads from it.
        QCOMPARE(ds.recordCount(), 1);
        QVERIFY(ds.isNull(QStringLiteral("Small")));
    }

    // MemTable holds its rows in memory: it is filled from a query or another dataset, and then
    // edited, filtered and cleared with no update table set.
    void memTable()
    {
        SCRATCH_DATABASE(db);
        makeTables(db);
        MemTable table(QStringLiteral("FDMemTableAcc"));
        table.loadFromQuery(db.connection(), QStringLiteral("Select PatNo, Name, Fee, Date From Patients Where PatNo <= :N Order By PatNo"),
                            {{QStringLiteral("N"), 11}});
        QCOMPARE(table.recordCount(), 2);
        QCOMPARE(table.asDateTime(QStringLiteral("date")), QDateTime(QDate(2024, 5, 3), QTime(10, 30)));
        // Fields not named in the call stay null. The new row follows the two loaded ones as row 2
        // and becomes current.
        const int row = table.appendRow({{QStringLiteral("patno"), 50}, {QStringLiteral("Name"), QStringLiteral("x")}});
        QCOMPARE(row, 2);
        QCOMPARE(table.currentRow(), 2);
        QVERIFY_THROWS_EXCEPTION(DbError, table.appendRow({{QStringLiteral("Nope"), 1}}));
        table.setReadOnlyFields({QStringLiteral("PatNo")});
        // A read-only field refuses the edit by returning false and does not throw, as a grid
        // expects.
        QVERIFY(!table.setData(table.index(0, 0), 99));
        QSignalSpy changed(&table, &AbstractDataset::valueChanged);
        QVERIFY(table.setData(table.index(0, 2), 7.25));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(table.value(0, QStringLiteral("Fee")).toDouble(), 7.25);
        table.setFilterFunction([](const AbstractDataset& rows, int storageRow) {
            return rows.storageValue(storageRow, rows.fieldIndex(QStringLiteral("Fee"))).toDouble() > 50;
        });
        // Fees are now 7.25, 100 and null, which reads as 0, so only the second row exceeds 50.
        table.setFiltered(true);
        QCOMPARE(table.recordCount(), 1);

        MemTable copy;
        // Copies the visible rows only: the source holds three, but its filter lets one through,
        // and that one arrives.
        copy.loadFrom(table);
        QCOMPARE(copy.recordCount(), 1);
        QCOMPARE(copy.asString(QStringLiteral("Name")), QStringLiteral("ali"));
        copy.removeRow(0);
        QVERIFY(copy.isEmpty());
        QCOMPARE(copy.currentRow(), -1);

        table.clear();
        // Clearing removes the rows and keeps the four fields, so the table can be filled again;
        // setFields is what replaces the columns.
        QCOMPARE(table.fieldCount(), 4);
        QCOMPARE(table.recordCount(), 0);
        table.setFields({QStringLiteral("A"), QStringLiteral("B")});
        QCOMPARE(table.fieldNames(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
