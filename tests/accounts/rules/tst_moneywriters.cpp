// CUSPWELL_BOTH_ENGINES
// The writers of Accounts, Works and Edit: the party a row is written for, the columns written,
// rounded amounts, and updates and deletes that touch only the owner's rows.
#include "accounts/rules/CashBook.h"
#include "data/MoneyWriters.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/KeyedUpdate.h"
#include "platform/db/SqlDates.h"
#include "tests/support/TestProgramFolder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using Kind = PartyAccount::Kind;
// Kind is used as a test data column, so the metatype system has to know it.
Q_DECLARE_METATYPE(PartyAccount::Kind)

namespace {
// Reads one stored column of one row, so the checks see what reached the database and not what a
// writer returned. Table and column names cannot be bound as parameters and are put into the text;
// the id is bound.
QVariant value(DbConnection& db, const QString& table, const QString& column, qint64 id)
{
    return db.scalar(QStringLiteral("Select %1 From %2 Where ID=:ID").arg(column, table), {{QStringLiteral("ID"), id}});
}
} // namespace

// The tests go from single rows to grouped inserts and then to the cash book, and the same rules
// hold throughout: the party passed beside the values decides ownership, and money amounts are
// rounded on the way in.
class TestMoneyWriters : public QObject
{
    Q_OBJECT

private slots:
    void aMoneyRowIsItsPartys_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("mainId");
        QTest::addColumn<qint64>("patId");
        // The kind decides MainID: 0 for a patient, 10 for a laboratory, 20 for a distributor. The
        // id goes into PatID for these three, though the column is named after patients.
        QTest::newRow("patient") << Kind::Patient << qint64(7) << 0 << qint64(7);
        QTest::newRow("laboratory") << Kind::Laboratory << qint64(7) << 10 << qint64(7);
        QTest::newRow("distributor") << Kind::Distributor << qint64(7) << 20 << qint64(7);
        // The clinic shares MainID 0 with patients, so PatID 0 is what sets its rows apart. The id
        // 7 passed with the kind must be dropped, or the row would land in patient 7's account.
        QTest::newRow("the clinic") << Kind::Clinic << qint64(7) << 0 << qint64(0);
    }
    void aMoneyRowIsItsPartys()
    {
        QFETCH(Kind, kind);
        QFETCH(qint64, id);
        QFETCH(int, mainId);
        QFETCH(qint64, patId);
        CUSPWELL_TEST_FOLDER(f);
        auto db = f.openConnection();
        // The values' own PatID and MainID do not decide whose row it is.
        const qint64 row = AccountsWriter::insert(*db, {kind, id},
                                                  {{"Date", QDate(2026, 3, 4)}, {"Dep", 0.1 + 0.2}, {"Wit", 19.99},
                                                   {"Note", QString()}, {"PatID", 99}, {"MainID", 30}, {"Posted", false}});
        QVERIFY(row >= 1);
        QCOMPARE(value(*db, "Accounts", "MainID", row).toInt(), mainId);
        QCOMPARE(value(*db, "Accounts", "PatID", row).toLongLong(), patId);
        QCOMPARE(value(*db, "Accounts", "Dep", row).toDouble(), 0.3); // rounded: no residue stored
        QCOMPARE(value(*db, "Accounts", "Wit", row).toDouble(), 19.99);
        QCOMPARE(value(*db, "Accounts", "Posted", row).toInt(), 0);
        // A null QString would normally be bound as SQL NULL, so the writer has to turn it into an
        // empty text itself.
        QVERIFY(!value(*db, "Accounts", "Note", row).isNull()); // an empty text, not null
        // A plain date without a time is stored as midnight of that day.
        QCOMPARE(SqlDates::fromDb(value(*db, "Accounts", "Date", row)), QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
        // Finds the row again through the condition and parameters that readers of the account
        // use. Writer and readers must agree on what makes a row the party's, or a saved row would
        // vanish from its own account.
        QCOMPARE(db->scalar(QStringLiteral("Select Count(*) From Accounts Where ") + PartyAccount::moneyCondition(kind),
                            PartyAccount::moneyParams({kind, id}))
                     .toInt(),
                 1);
    }

    // Patient 7, laboratory 7 and distributor 7 are three parties: each writer call touches only
    // its own party's row, and a row it does not own is reported, never written.
    void updatesAndDeletesTouchTheOwnersRowsOnly()
    {
        CUSPWELL_TEST_FOLDER(f);
        auto db = f.openConnection();
        const qint64 patient = AccountsWriter::insert(*db, {Kind::Patient, 7}, {{"Dep", 50.0}, {"verNo", 4}});
        // Dep is not given, so it reads as 0 below, where a wrongly accepted update would have
        // left 1.
        const qint64 lab = AccountsWriter::insert(*db, {Kind::Laboratory, 7}, {{"Wit", 80.0}});
        AccountsWriter::update(*db, {Kind::Patient, 7}, patient, {{"Dep", 55.5}, {"Note", QStringLiteral("corrected")}});
        QCOMPARE(value(*db, "Accounts", "Dep", patient).toDouble(), 55.5);
        QCOMPARE(value(*db, "Accounts", "verNo", patient).toInt(), 4); // a column not given stays
        // Written as try and catch, not with the throwing macro, because the message matters too:
        // a row of another party is reported just like a row that is gone.
        try {
            AccountsWriter::update(*db, {Kind::Patient, 7}, lab, {{"Dep", 1.0}});
            QFAIL("the laboratory's row was written as the patient's");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), KeyedUpdate::rowGoneMessage());
        }
        QCOMPARE(value(*db, "Accounts", "Dep", lab).toDouble(), 0.0);
        // Remove answers false when the party has no such row, where update throws. The
        // laboratory's own call then succeeds, which also shows that the refused one left the row
        // in place.
        QVERIFY(!AccountsWriter::remove(*db, {Kind::Distributor, 7}, lab));
        QVERIFY(AccountsWriter::remove(*db, {Kind::Laboratory, 7}, lab));
        QCOMPARE(db->scalar(QStringLiteral("Select Count(*) From Accounts")).toInt(), 1);
        // An update of a row written the same (nothing changes) is still a save.
        AccountsWriter::update(*db, {Kind::Patient, 7}, patient, {{"Dep", 55.5}});
    }

    void aNameThatIsNoColumnIsRefused_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("Accounts") << "Accounts";
        QTest::newRow("Works") << "Works";
        QTest::newRow("Edit") << "Edit";
    }
    void aNameThatIsNoColumnIsRefused()
    {
        QFETCH(QString, table);
        CUSPWELL_TEST_FOLDER(f);
        auto db = f.openConnection();
        // Column names become part of the statement's text, where binding gives no protection, so
        // each has to be a known column of the table. One unknown name refuses the whole row, even
        // beside an ordinary one.
        const QVariantMap values{{"Note", QStringLiteral("x")}, {"Note=1; Delete From Patients --", 1}};
        // The macro takes a single expression, so the choice of writer is wrapped in a lambda that
        // is called on the spot.
        QVERIFY_THROWS_EXCEPTION(DbError, [&] {
            if (table == QLatin1String("Accounts"))
                AccountsWriter::insert(*db, {Kind::Patient, 1}, values);
            else if (table == QLatin1String("Works"))
                WorksWriter::insert(*db, values);
            else
                EditWriter::insert(*db, 1, values);
        }());
        // The refusal has to come before anything is written, so the table is still empty.
        QCOMPARE(db->scalar(QStringLiteral("Select Count(*) From %1").arg(table)).toInt(), 0);
    }

    void worksAndTreatmentsKeepToTheirOwner()
    {
        CUSPWELL_TEST_FOLDER(f);
        auto db = f.openConnection();
        // LabPrice and UnitPrice get the same endless third to show the difference: the first is
        // an amount and is stored as 33.3333, the second keeps its digits because later
        // multiplication would enlarge a rounding error.
        const qint64 work = WorksWriter::insert(*db, {{"LabID", 700}, {"PatID", 3}, {"LabPrice", 100.0 / 3},
                                                      {"UnitPrice", 100.0 / 3}, {"Date", QDate(2026, 3, 5)}, {"Don", true}});
        QCOMPARE(value(*db, "Works", "LabPrice", work).toDouble(), 33.3333);
        QCOMPARE(value(*db, "Works", "UnitPrice", work).toDouble(), 100.0 / 3); // a rate, kept whole
        QCOMPARE(value(*db, "Works", "Don", work).toInt(), 1);
        // The owner is a laboratory and a patient, and std::nullopt leaves that half unchecked.
        // The work belongs to 700, so 701 alone is enough to refuse the update; the next call
        // names both halves correctly.
        QVERIFY_THROWS_EXCEPTION(DbError, WorksWriter::update(*db, work, {{"LabPrice", 1.0}}, {701, std::nullopt}));
        WorksWriter::update(*db, work, {{"LabPrice", 40.0}}, {700, 3});
        QCOMPARE(value(*db, "Works", "LabPrice", work).toDouble(), 40.0);
        // Patient 4 does not match the stored 3, so nothing is deleted. The laboratory alone is
        // then enough to delete the work.
        QVERIFY(!WorksWriter::remove(*db, work, {std::nullopt, 4}));
        QVERIFY(WorksWriter::remove(*db, work, {700, std::nullopt}));

        // The owner is 5, while the values claim 6. The row must go to 5, and the later calls made
        // for 6 must therefore be refused.
        const qint64 treatment = EditWriter::insert(*db, 5, {{"Main", QStringLiteral("Crown")}, {"TotalPrice", 0.1 + 0.2},
                                                              {"Price", 0.1}, {"PatID", 6}});
        QCOMPARE(value(*db, "Edit", "PatID", treatment).toLongLong(), 5);
        QCOMPARE(value(*db, "Edit", "TotalPrice", treatment).toDouble(), 0.3);
        QVERIFY_THROWS_EXCEPTION(DbError, EditWriter::update(*db, 6, treatment, {{"TotalPrice", 9.0}}));
        EditWriter::update(*db, 5, treatment, {{"TotalPrice", 9.0}});
        QCOMPARE(value(*db, "Edit", "TotalPrice", treatment).toDouble(), 9.0);
        QVERIFY(!EditWriter::remove(*db, 6, treatment));
        QVERIFY(EditWriter::remove(*db, 5, treatment));
    }

    // Many rows in one statement are written as the writer writes one: the party's columns from
    // the party whatever the values say, amounts rounded, an empty text not null, flags as 0 and 1,
    // the columns in the table's spelling.
    void aGroupedInsertWritesAsTheWriter()
    {
        CUSPWELL_TEST_FOLDER(f);
        auto db = f.openConnection();
        // Prepares one statement for the whole group, binds the rows one after another and runs it
        // once. A failed QVERIFY2 in here returns from the lambda, not from the test function that
        // calls it.
        const auto insertGroup = [&](const RowInsert& insert, const QList<std::pair<PartyAccount::Party, QVariantList>>& rows) {
            QSqlQuery group(db->database());
            QVERIFY2(group.prepare(insert.sql(int(rows.size()))), qPrintable(group.lastError().text()));
            // Each bind starts at this position and moves it on by the row it bound. Resetting it
            // between rows would overwrite the first row's values and leave later placeholders
            // empty.
            int position = 0;
            for (const auto& [party, values] : rows)
                insert.bind(group, position, values, party);
            // Checks that the values bound and the placeholders of the statement come out at the
            // same number before it runs.
            QCOMPARE(position, insert.columnsPerRow() * int(rows.size()));
            QVERIFY2(group.exec(), qPrintable(group.lastError().text()));
        };
        // "date" is in lower case on purpose, and PatID and MainID are listed on purpose: the
        // values given for those two, 99 and 30, must be replaced by each row's own party.
        const RowInsert money = AccountsWriter::rowInsert({"date", "Dep", "PatID", "MainID", "Note", "Posted"});
        // One statement carries rows of two parties and dates in two forms, database text in the
        // first row and a QDate in the second.
        insertGroup(money, {{{Kind::Clinic, 0}, {SqlDates::toDb(QDate(2026, 3, 4)), 0.1 + 0.2, 99, 30, QString(), true}},
                            {{Kind::Laboratory, 7}, {QDate(2026, 3, 5), 19.99, 99, 30, QStringLiteral("r"), false}}});
        // The whole row is matched in one query. Note='' finds no NULL, and Dep=0.3 finds no
        // 0.30000000000000004, so a count of 1 proves both the text and the rounding.
        QCOMPARE(db->scalar("Select Count(*) From Accounts Where PatID=0 And MainID=0 And Dep=0.3 And Note='' And Posted=1").toInt(), 1);
        QCOMPARE(db->scalar("Select Count(*) From Accounts Where PatID=7 And MainID=10 And Posted=0").toInt(), 1);
        QCOMPARE(SqlDates::fromDb(db->scalar("Select Date From Accounts Where MainID=10")),
                 QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
        // The party's columns are written when they are not among the columns given.
        insertGroup(AccountsWriter::rowInsert({"Wit"}), {{{Kind::Distributor, 8}, {5.0}}});
        QCOMPARE(db->scalar("Select MainID From Accounts Where PatID=8").toInt(), 20);

        // PatNo is there to tell the rows apart afterwards. The PatID of 0 in both must give way
        // to 5 and 6, the parties passed beside them.
        insertGroup(EditWriter::rowInsert({"PatNo", "PatID", "TotalPrice", "patname"}),
                    {{{Kind::Patient, 5}, {1, 0, 100.0 / 3, QStringLiteral("Lina")}}, {{Kind::Patient, 6}, {2, 0, 1.0, QString()}}});
        QCOMPARE(db->scalar("Select PatID From Edit Where PatNo=1").toLongLong(), 5);
        QCOMPARE(db->scalar("Select PatID From Edit Where PatNo=2").toLongLong(), 6);
        QCOMPARE(db->scalar("Select TotalPrice From Edit Where PatNo=1").toDouble(), 33.3333);
        QCOMPARE(db->scalar("Select PatName From Edit Where PatNo=1").toString(), QStringLiteral("Lina"));

        // A work has no party to take its columns from, so an empty one is passed and PatID 4 is
        // an ordinary value that must be kept. "labprice" must still be recognised as the amount
        // to round, whatever its case.
        insertGroup(WorksWriter::rowInsert({"labprice", "UnitPrice", "PatID", "Don"}), {{{}, {100.0 / 3, 100.0 / 3, 4, true}}});
        // These queries need no condition, since the group held one work and the table was empty
        // before.
        QCOMPARE(db->scalar("Select LabPrice From Works").toDouble(), 33.3333);
        QCOMPARE(db->scalar("Select UnitPrice From Works").toDouble(), 100.0 / 3); // a rate, kept whole
        QCOMPARE(db->scalar("Select PatID From Works").toLongLong(), 4);
        QCOMPARE(db->scalar("Select Don From Works").toInt(), 1);
    }

    void aGroupedInsertRefusesWhatIsNoColumn()
    {
        // The names are checked while the insert is being built, so these three refusals need no
        // database; it is opened after them.
        QVERIFY_THROWS_EXCEPTION(DbError, AccountsWriter::rowInsert({"Dep", "Dep=1; Delete From Patients --"}));
        // Names are compared without regard to case, so these two are one column, which a single
        // insert cannot set twice.
        QVERIFY_THROWS_EXCEPTION(DbError, EditWriter::rowInsert({"Main", "main"})); // twice
        // The database gives out the ID, so a caller may not supply it.
        QVERIFY_THROWS_EXCEPTION(DbError, WorksWriter::rowInsert({"ID"}));
        CUSPWELL_TEST_FOLDER(f);
        auto db = f.openConnection();
        const RowInsert insert = WorksWriter::rowInsert({"LabPrice", "Note"});
        QSqlQuery query(db->database());
        QVERIFY(query.prepare(insert.sql(1)));
        int position = 0;
        // Two columns were announced and one value is given. Binding it anyway would shift the
        // values of every later row by one place.
        QVERIFY_THROWS_EXCEPTION(DbError, insert.bind(query, position, {1.0}));
    }

    // The cash book adds the clinic's own rows, and edits any party's row as that party's.
    void theCashBookKeepsEachRowsParty_data()
    {
        QTest::addColumn<int>("mainId");
        QTest::addColumn<qint64>("patId");
        // PatID 0 with MainID 0 is the clinic, and PatID 7 with the same MainID is a patient, so
        // the cash book has to look at both numbers to know whose row it edits.
        QTest::newRow("the clinic's") << 0 << qint64(0);
        QTest::newRow("a patient's") << 0 << qint64(7);
        QTest::newRow("a laboratory's") << 10 << qint64(7);
        QTest::newRow("a distributor's") << 20 << qint64(7);
    }
    void theCashBookKeepsEachRowsParty()
    {
        QFETCH(int, mainId);
        QFETCH(qint64, patId);
        CUSPWELL_TEST_FOLDER(f);
        auto db = f.openConnection();
        // Inserted with plain SQL, so the row's party does not depend on the writer that
        // CashBook::save is checked against. It is marked posted to see whether an edit leaves
        // that alone.
        const qint64 id = db->exec(QStringLiteral("Insert Into Accounts (PatID, MainID, Dep, Posted) Values (:P, :M, 10, 1)"),
                                   {{"P", patId}, {"M", mainId}})
                              .lastInsertId.toLongLong();
        // An id other than 0 edits that row and is returned. The last two arguments state which
        // party the caller believes the row belongs to.
        QCOMPARE(CashBook::save(*db, id, {{"Note", QStringLiteral("seen")}, {"Dep", 12.0}}, mainId, patId), id);
        QCOMPARE(value(*db, "Accounts", "MainID", id).toInt(), mainId);
        QCOMPARE(value(*db, "Accounts", "PatID", id).toLongLong(), patId);
        // Posted was not among the values saved, so it has to keep its 1.
        QCOMPARE(value(*db, "Accounts", "Posted", id).toInt(), 1);
        QCOMPARE(value(*db, "Accounts", "Dep", id).toDouble(), 12.0);
        // What the row is said to be must be what it is.
        QVERIFY_THROWS_EXCEPTION(DbError, CashBook::save(*db, id, {{"Dep", 1.0}}, mainId == 10 ? 20 : 10, patId));
        // An id of 0 adds a row. The 10 and 7 passed with it are ignored, as the two checks below
        // show: the new row is the clinic's, with PatID and MainID 0.
        const qint64 added = CashBook::save(*db, 0, {{"AccName", QStringLiteral("Rent")}, {"Wit", 300.0}}, 10, 7);
        QCOMPARE(value(*db, "Accounts", "PatID", added).toLongLong(), 0);
        QCOMPARE(value(*db, "Accounts", "MainID", added).toInt(), 0);
    }
};

QTEST_MAIN(TestMoneyWriters)
#include "tst_moneywriters.moc"
