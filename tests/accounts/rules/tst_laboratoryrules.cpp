// CUSPWELL_BOTH_ENGINES
#include "accounts/rules/LaboratoryRules.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QTest>

using namespace LaboratoryRules;

// Works travels through addColumn and QFETCH as a test data value, so the metatype system has to
// know it.
Q_DECLARE_METATYPE(LaboratoryRules::Works)

namespace {

constexpr qint64 kLab = 700; // shares its id with a patient
constexpr qint64 kOther = 701;

// Builds two laboratories whose row counts differ on purpose: 700 gets two works and one price
// row, 701 gets one of each. A delete that reaches the wrong laboratory, or the wrong table,
// therefore changes a count that some check reads.
void fixture(DbConnection& db)
{
    db.exec(QStringLiteral("Insert Into Labs (ID, LabName) Values (700, 'Lab A')"));
    db.exec(QStringLiteral("Insert Into Labs (ID, LabName) Values (701, 'Lab B')"));
    for (const qint64 lab : {kLab, kLab, kOther})
        db.exec(QStringLiteral("Insert Into Works (LabID, LabName, LabPrice) Values (:L, 'x', 10)"), {{"L", lab}});
    for (const qint64 lab : {kLab, kOther})
        db.exec(QStringLiteral("Insert Into LabEdit (LabID, LabName, Main, sub1, Price) Values (:L, 'x', 'Crown', 'Zircon', 20)"),
                {{"L", lab}});
    // PatID holds the party's id and MainID says which kind of party it is: 10 marks the
    // laboratory's row, 0 the patient's. Both rows carry 700, so a delete keyed on PatID alone
    // would take them both.
    db.exec(QStringLiteral("Insert Into Accounts (PatID, MainID, Wit) Values (700, 10, 50)"));
    db.exec(QStringLiteral("Insert Into Accounts (PatID, MainID, Dep) Values (700, 0, 30)"));
}

} // namespace

// Each test opens its own database and fills it with fixture(), so no test depends on rows another
// one left or on the order they run in.
class TestLaboratoryRules : public QObject
{
    Q_OBJECT

private slots:
    // The laboratory goes with its price rows, and with its works when the account deletes it;
    // its money rows and every other laboratory's rows stay.
    void deletingALaboratory_data()
    {
        QTest::addColumn<Works>("works");
        QTest::addColumn<int>("deleted");
        // The number is the count of works that deleteLaboratory must report, and the test also
        // derives from it how many works remain.
        QTest::newRow("from the account, with its works") << Works::Delete << 2;
        QTest::newRow("from the price lists, works kept") << Works::Keep << 0;
    }
    void deletingALaboratory()
    {
        QFETCH(Works, works);
        QFETCH(int, deleted);
        CUSPWELL_TEST_FOLDER(f);
        const auto db = f.openConnection();
        fixture(*db);
        // The return value counts works, not price rows: with Works::Keep the price row goes too,
        // yet the result is 0.
        QCOMPARE(deleteLaboratory(*db, kLab, works), deleted);
        QCOMPARE(count(*db, "Select Count(*) From Labs Where ID=700"), 0);
        QCOMPARE(count(*db, "Select Count(*) From LabEdit Where LabID=700"), 0);
        // The fixture gave laboratory 700 two works, so 2 - 2 = 0 remain after Works::Delete and 2
        // - 0 = 2 after Works::Keep.
        QCOMPARE(count(*db, "Select Count(*) From Works Where LabID=700"), 2 - deleted);
        // The laboratory's money row and that of the patient sharing its id both stay.
        QCOMPARE(count(*db, "Select Count(*) From Accounts Where PatID=700 And MainID=10"), 1);
        QCOMPARE(count(*db, "Select Count(*) From Accounts Where PatID=700 And MainID=0"), 1);
        QCOMPARE(count(*db, "Select Count(*) From Labs Where ID=701"), 1);
        QCOMPARE(count(*db, "Select Count(*) From LabEdit Where LabID=701"), 1);
        QCOMPARE(count(*db, "Select Count(*) From Works Where LabID=701"), 1);
    }

    // A laboratory another workstation deleted meanwhile: an error, and its rows stay as they are.
    void deletingAGoneLaboratoryDeletesNothing()
    {
        CUSPWELL_TEST_FOLDER(f);
        const auto db = f.openConnection();
        fixture(*db);
        // Removes the Labs row alone, so the works and the price row are still there for a
        // careless delete to find.
        db->exec(QStringLiteral("Delete From Labs Where ID=700"));
        QVERIFY_THROWS_EXCEPTION(DbError, deleteLaboratory(*db, kLab, Works::Delete));
        // These are the fixture's own counts, two works and one price row: the error must leave no
        // partial delete behind.
        QCOMPARE(count(*db, "Select Count(*) From Works Where LabID=700"), 2);
        QCOMPARE(count(*db, "Select Count(*) From LabEdit Where LabID=700"), 1);
    }

    void addingALaboratoryGivesItsId()
    {
        CUSPWELL_TEST_FOLDER(f);
        const auto db = f.openConnection();
        fixture(*db);
        const qint64 id = addLaboratory(*db, QStringLiteral("Lab C"));
        // Both fixture ids are taken, so a new id has to lie above 701. A result of 0, or the id
        // of an existing laboratory, fails here before the name is looked up.
        QVERIFY(id > kOther);
        QCOMPARE(db->scalar(QStringLiteral("Select LabName From Labs Where ID=:I"), {{"I", id}}).toString(),
                 QStringLiteral("Lab C"));
    }
};

QTEST_GUILESS_MAIN(TestLaboratoryRules)
#include "tst_laboratoryrules.moc"
