// CUSPWELL_BOTH_ENGINES
#include "accounts/rules/CashBook.h"

#include "platform/db/DbConnection.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlDates.h"
#include "tests/support/TestProgramFolder.h"

#include <QTest>

namespace {

// Checks the clinic's cash book against a database: the rows of a range of days and their balance
// line, the balance of each account, and the lookups for account names and notes. The helper
// writes money rows with party and kind 0, and fixture adds four of them on three days together
// with four named accounts. The rules hand out SQL with its parameters, which the tests load into
// a MemTable to count and compare.
void addMoney(DbConnection& db, const QDate& day, const QString& account, double dep, double wit, double del,
              const QString& note = {})
{
    db.exec(QStringLiteral("Insert Into Accounts (PatID, MainID, Date, AccName, Dep, Wit, Del, Note, Posted) "
                           "Values (0, 0, :D, :A, :Dep, :Wit, :Del, :N, 0)"),
            {{"D", SqlDates::toDb(QDateTime(day, QTime(18, 30)))}, {"A", account}, {"Dep", dep}, {"Wit", wit},
             {"Del", del}, {"N", note}});
}

const QDate kDay(2026, 3, 10);

void fixture(DbConnection& db)
{
    addMoney(db, kDay, QStringLiteral("Rent"), 0, 300.1, 0, QStringLiteral("March rent"));
    addMoney(db, kDay, QStringLiteral("Owner"), 500.2, 0, 0, QStringLiteral("100% deposit"));
    addMoney(db, kDay.addDays(1), QStringLiteral("Rent"), 0, 0.2, 0.1, QStringLiteral("rent fee"));
    addMoney(db, kDay.addDays(2), QStringLiteral("Owner"), 0.1, 0, 0);
    // These names go into the account list without any money. Rent and Owner above exist as names
    // on money rows and are not added here, so a lookup for rent does not list Rent itself.
    for (const char* name : {"Rent office", "RENT home", "Electricity", "50% share"})
        CashBook::addAccount(db, QString::fromLatin1(name), QDateTime(kDay, QTime(9, 0)));
}

} // namespace

class TestCashBook : public QObject
{
    Q_OBJECT

private slots:
    void daysAndBalance_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("balance");
        QTest::newRow("one day") << 1 << 2 << " الرصيد :  200.1";
        // 200.1 - 0.2 = 199.9; the discount of 0.1 on that row is not taken off here, unlike in
        // the balance per account.
        QTest::newRow("two days") << 2 << 3 << " الرصيد :  199.9";
        QTest::newRow("three days") << 3 << 4 << " الرصيد :  200"; // 500.2 + 0.1 - 300.1 - 0.2, no residue
    }
    void daysAndBalance()
    {
        QFETCH(int, days);
        QFETCH(int, rows);
        QFETCH(QString, balance);
        CUSPWELL_TEST_FOLDER(f);
        auto db = f.openConnection();
        fixture(*db);
        const CashBook::Statement s = CashBook::dayRows(kDay, kDay.addDays(days - 1));
        MemTable listed;
        listed.loadFromQuery(*db, s.sql, s.params);
        QCOMPARE(listed.recordCount(), rows);
        // Compared as text, so binary residue shown in the sum could not pass as it might in
        // QCOMPARE's tolerant comparison of doubles.
        QCOMPARE(CashBook::balanceText(listed), balance);
    }

    void balancesPerAccount()
    {
        CUSPWELL_TEST_FOLDER(f);
        auto db = f.openConnection();
        fixture(*db);
        MemTable balances;
        balances.loadFromQuery(*db, CashBook::balancesSql(), {});
        QHash<QString, double> byName;
        for (int r = 0; r < balances.recordCount(); ++r)
            byName.insert(balances.value(r, QStringLiteral("Account_Name")).toString(),
                          balances.value(r, QStringLiteral("Balance")).toDouble());
        QCOMPARE(byName.value(QStringLiteral("Owner")), 500.3);
        QCOMPARE(byName.value(QStringLiteral("Rent")), -300.4); // paid 300.3 and a discount of 0.1
    }

    void lookups_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<int>("notes");
        QTest::newRow("a part, any case") << "rent" << QStringList{"RENT home", "Rent office"} << 2;
        // In a Like pattern an unescaped percent sign would match everything; here it finds the
        // 50% share account and the 100% deposit note.
        QTest::newRow("a percent sign is itself") << "%" << QStringList{"50% share"} << 1;
        QTest::newRow("nothing") << "water" << QStringList{} << 0;
    }
    void lookups()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, accounts);
        QFETCH(int, notes);
        CUSPWELL_TEST_FOLDER(f);
        auto db = f.openConnection();
        fixture(*db);
        MemTable found;
        const CashBook::Statement names = CashBook::accountLookup(typed);
        found.loadFromQuery(*db, names.sql, names.params);
        QStringList listed;
        for (int r = 0; r < found.recordCount(); ++r)
            listed << found.value(r, QStringLiteral("AccName")).toString();
        // Sorted here because the engines may order upper and lower case differently.
        listed.sort(Qt::CaseInsensitive);
        QCOMPARE(listed, accounts);
        const CashBook::Statement earlier = CashBook::noteLookup(typed);
        // Reuses the table, so the load has to replace the account rows for the count to be that
        // of the notes.
        found.loadFromQuery(*db, earlier.sql, earlier.params);
        QCOMPARE(found.recordCount(), notes);
    }
};

QTEST_MAIN(TestCashBook)
#include "tst_cashbook.moc"
