// CUSPWELL_BOTH_ENGINES
#include "accounts/rules/DailyAccount.h"

#include "platform/db/DbConnection.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlDates.h"
#include "tests/support/TestProgramFolder.h"

#include <QTest>

namespace {

// Checks the daily account: the money and treatment lists of a day, its totals, and the totals
// worked out again from the rows a report prints. One Filter goes through the statement builders
// and the totals, and the fixture gives one day of rows plus a payment just past its end. Lists
// are loaded into a MemTable and counted, while totals come straight from the database, so the two
// ways can be compared.
const QDate kDay(2026, 3, 10);

// The default kind 0 with party 1 is a patient's row; the laboratory passes kind 10 with its own
// id, and the clinic's own row has 0 for both.
void addMoney(DbConnection& db, const QDateTime& when, double dep, double wit, double del, bool posted,
              const QString& doctor, qint64 party = 1, int kind = 0)
{
    db.exec(QStringLiteral("Insert Into Accounts (PatID, MainID, Date, Dep, Wit, Del, Posted, DrNo) "
                           "Values (:P, :K, :D, :Dep, :Wit, :Del, :Po, :Dr)"),
            {{"P", party}, {"K", kind}, {"D", SqlDates::toDb(when)}, {"Dep", dep}, {"Wit", wit}, {"Del", del},
             {"Po", posted ? 1 : 0}, {"Dr", doctor}});
}

// The doctor is fixed, so a filter on another name must list no treatments, as the laboratory case
// expects.
void addTreatment(DbConnection& db, const QDateTime& when, int status, bool cash, double total)
{
    db.exec(QStringLiteral("Insert Into Edit (PatID, Date, Plan, clrndx, Checked, TotalPrice) Values (1, :D, 'Dr Sami', :S, :C, :T)"),
            {{"D", SqlDates::toDb(when)}, {"S", status}, {"C", cash ? 1 : 0}, {"T", total}});
}

// The day: receipts 500 and 200.25 (posted, with a discount of 50), a laboratory paid 100.1, a
// clinic's own row paid 0.15; the next day 999. Treatments of status 0 (cash and insurance) and 3.
void fixture(DbConnection& db)
{
    addMoney(db, QDateTime(kDay, QTime(9, 0)), 500, 0, 0, false, QStringLiteral("Dr Sami"));
    addMoney(db, QDateTime(kDay, QTime(23, 59)), 200.25, 0, 50, true, QStringLiteral("Dr Rana"));
    addMoney(db, QDateTime(kDay, QTime(11, 0)), 0, 100.1, 0, false, QStringLiteral("Lab Alpha"), 700, 10);
    addMoney(db, QDateTime(kDay, QTime(12, 0)), 0, 0.15, 0, false, QStringLiteral("Dr Sami"), 0, 0);
    // Midnight of the next day lies just outside; 999 would show in the received sum if the upper
    // bound let it in.
    addMoney(db, QDateTime(kDay.addDays(1), QTime(0, 0)), 999, 0, 0, false, QStringLiteral("Dr Sami"));
    addTreatment(db, QDateTime(kDay, QTime(9, 0)), 0, true, 100.1);
    addTreatment(db, QDateTime(kDay, QTime(10, 0)), 0, false, 40.2);
    addTreatment(db, QDateTime(kDay, QTime(10, 0)), 3, true, 300);
}

} // namespace

class TestDailyAccount : public QObject
{
    Q_OBJECT

private slots:
    // The lists follow the status; the figures count every row of the day and the doctor.
    void listsAndFigures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("doctor");
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("treatments");
        QTest::addColumn<double>("received");
        QTest::addColumn<double>("paidOut");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("cashBox");
        // Three unposted rows are listed, but the figures take in the posted 200.25 as well: 500 +
        // 200.25 received, 100.1 + 0.15 paid out, 700.25 - 100.25 = 600 in the box. The discount
        // of 50 is no money and is not taken off.
        QTest::newRow("new") << 0 << false << QString() << 3 << 2 << 700.25 << 100.25 << 50.0 << 600.0;
        QTest::newRow("old") << 3 << false << QString() << 1 << 1 << 700.25 << 100.25 << 50.0 << 600.0;
        QTest::newRow("every status") << 0 << true << QString() << 4 << 3 << 700.25 << 100.25 << 50.0 << 600.0;
        // The doctor filter is matched against DrNo, which holds the laboratory's name on its row,
        // so part of that name works too, and the box goes below zero.
        QTest::newRow("a laboratory's name") << 0 << false << QStringLiteral("Lab") << 1 << 0 << 0.0 << 100.1 << 0.0 << -100.1;
        QTest::newRow("one doctor") << 0 << false << QStringLiteral("Sami") << 2 << 2 << 500.0 << 0.15 << 0.0 << 499.85;
    }
    void listsAndFigures()
    {
        QFETCH(int, status);
        QFETCH(bool, all);
        QFETCH(QString, doctor);
        QFETCH(int, listed);
        QFETCH(int, treatments);
        QFETCH(double, received);
        QFETCH(double, paidOut);
        QFETCH(double, discount);
        QFETCH(double, cashBox);
        CUSPWELL_TEST_FOLDER(f);
        auto db = f.openConnection();
        fixture(*db);
        DailyAccount::Filter filter;
        // Cash and insurance are left at their defaults, which let both in: the first case expects
        // two treatments, one of each.
        filter.from = filter.to = kDay;
        filter.status = status;
        filter.allStatuses = all;
        filter.doctor = doctor;
        MemTable rows;
        const DailyAccount::Statement money = DailyAccount::moneyRows(filter);
        rows.loadFromQuery(*db, money.sql, money.params);
        QCOMPARE(rows.recordCount(), listed);
        const auto items = DailyAccount::treatmentRows(filter);
        QVERIFY(items);
        rows.loadFromQuery(*db, items->sql, items->params);
        QCOMPARE(rows.recordCount(), treatments);

        const DailyAccount::Totals day = DailyAccount::totals(*db, filter);
        QCOMPARE(day.received, received);
        QCOMPARE(day.paidOut, paidOut);
        QCOMPARE(day.discount, discount);
        QCOMPARE(day.cashBox(), cashBox);
        // True for the laboratory case too, where nothing was received: a payment out counts as
        // money.
        QVERIFY(day.hasMoney);
        // The rows a report prints give the same figures.
        const DailyAccount::Statement printed = DailyAccount::dayMoneyRows(filter);
        // These rows must not follow the status: with status 3 the list above has one row, yet the
        // sums here are still those of the whole day.
        rows.loadFromQuery(*db, printed.sql, printed.params);
        const DailyAccount::Totals listedFigures = DailyAccount::listedTotals(rows);
        QCOMPARE(listedFigures.received, received);
        QCOMPARE(listedFigures.paidOut, paidOut);
        QCOMPARE(listedFigures.discount, discount);
        QCOMPARE(listedFigures.cashBox(), cashBox);
    }

    void treatmentsByPaymentKind_data()
    {
        QTest::addColumn<bool>("cash");
        QTest::addColumn<bool>("insurance");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("total");
        QTest::newRow("both") << true << true << 2 << 140.3;
        QTest::newRow("cash") << true << false << 1 << 100.1;
        QTest::newRow("insurance") << false << true << 1 << 40.2;
        // -1 stands for no statement at all, as opposed to one that finds no rows.
        QTest::newRow("neither") << false << false << -1 << 0.0;
    }
    void treatmentsByPaymentKind()
    {
        QFETCH(bool, cash);
        QFETCH(bool, insurance);
        QFETCH(int, rows);
        QFETCH(double, total);
        CUSPWELL_TEST_FOLDER(f);
        auto db = f.openConnection();
        fixture(*db);
        DailyAccount::Filter filter;
        filter.from = filter.to = kDay;
        filter.cash = cash;
        filter.insurance = insurance;
        const auto statement = DailyAccount::treatmentRows(filter);
        QCOMPARE(statement.has_value(), rows >= 0);
        // The optional is empty when neither kind is ticked and must not be dereferenced.
        if (!statement)
            return;
        MemTable listed;
        listed.loadFromQuery(*db, statement->sql, statement->params);
        QCOMPARE(listed.recordCount(), rows);
        QCOMPARE(DailyAccount::treatmentsTotal(listed), total); // 100.1 + 40.2, no residue
    }

    void aDayWithoutMoneyHasNoCashBox()
    {
        CUSPWELL_TEST_FOLDER(f);
        auto db = f.openConnection();
        fixture(*db);
        DailyAccount::Filter filter;
        filter.from = filter.to = kDay.addDays(-3);
        const DailyAccount::Totals day = DailyAccount::totals(*db, filter);
        // Tells a day without rows from a day whose sums happen to be zero.
        QVERIFY(!day.hasMoney);
        QCOMPARE(day.received, 0.0);
        QCOMPARE(day.paidOut, 0.0);
    }
};

QTEST_MAIN(TestDailyAccount)
#include "tst_dailyaccount.moc"
