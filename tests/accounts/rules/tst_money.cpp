// CUSPWELL_BOTH_ENGINES
// The one rounding rule of money, at the rules level: the rule itself, the totals a screen
// computes, the sums the statements give on each engine and the balances view.
#include "accounts/rules/AccountRules.h"
#include "data/Money.h"
#include "accounts/rules/PartyAccount.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DisplayFormats.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlDates.h"
#include "tests/support/TestProgramFolder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using Amounts = QList<double>;

namespace {

// One moment shared by the rows these tests date. Filters built from its date must still find rows
// stamped 9:00 that day.
const QDateTime kWhen(QDate(2026, 5, 10), QTime(9, 0));

// Returns the id the database gave the new patient. Treatments and payments are tied to that id,
// and the balances view is read by it.
qint64 addPatient(DbConnection& db)
{
    return db.exec(QStringLiteral("Insert Into Patients (PatNo, FirstName, LastName) Values (1, 'Lina', 'Haddad')"))
        .lastInsertId.toLongLong();
}

} // namespace

// The first tests check rounding on plain numbers and on a price row in memory. The invoice and
// balance tests store amounts first and read them back, because residue can also arise in the
// database's own sums.
class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void theRule_data()
    {
        // Each row gives a raw value, the double it must round to and the text shown for it. The
        // cases cover both sides of zero, because binary residue can fall either way.
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        QTest::addColumn<QString>("text");
        QTest::newRow("residue of a sum") << 100.00000000000001 << 100.0 << "100";
        QTest::newRow("residue below") << 99.99999999999999 << 100.0 << "100";
        // In binary 0.1 + 0.2 comes out as 0.30000000000000004, so an unrounded sum would not
        // equal the 0.3 it stands for.
        QTest::newRow("tenths that do not add up") << (0.1 + 0.2) << 0.3 << "0.3";
        QTest::newRow("a zero balance") << (0.1 + 0.2 - 0.3) << 0.0 << "0";
        // The difference here is about -0.00000000000000006. Rounding it could leave a negative
        // zero, so the text has to be "0" and not "-0".
        QTest::newRow("a zero balance below zero") << (0.3 - (0.1 + 0.2)) << 0.0 << "0";
        QTest::newRow("one decimal") << 12.5 << 12.5 << "12.5";
        QTest::newRow("two decimals") << 19.99 << 19.99 << "19.99";
        QTest::newRow("three decimals") << 0.125 << 0.125 << "0.125";
        QTest::newRow("four decimals") << 6.6666 << 6.6666 << "6.6666";
        // Four decimals are kept: 1.00005 is 10000.5 ten-thousandths and goes up to 10001, giving
        // 1.0001. The double nearest to 1.00005 is not exactly on the half, so the rule must not
        // be thrown by that tiny offset.
        QTest::newRow("a fifth decimal, half up") << 1.00005 << 1.0001 << "1.0001";
        // Halves move away from zero, so a debt and a credit of the same size round to the same
        // digits: -1.00005 becomes -1.0001, not -1.
        QTest::newRow("a fifth decimal below zero, half away") << -1.00005 << -1.0001 << "-1.0001";
        QTest::newRow("a fifth decimal below half") << 2.00004 << 2.0 << "2";
        QTest::newRow("a third") << (100.0 / 3) << 33.3333 << "33.3333";
        QTest::newRow("a debt") << -80.0 << -80.0 << "-80";
    }
    void theRule()
    {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QFETCH(QString, text);
        // When the expected value is 0.0 the comparison of doubles leaves no tolerance, so the two
        // zero balance rows must come out as exactly zero.
        QCOMPARE(Money::round(value), rounded);
        QCOMPARE(Money::text(value), text);
        // An amount counts as the same as its rounded form even when the difference is in the
        // fifth decimal, as with 1.00005 and 1.0001.
        QVERIFY(Money::same(value, rounded));
    }

    // Invoiced totals: (total + total x tax / 100) x exchange, stored rounded.
    void taxedAndExchangedTotals_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("exchange");
        QTest::addColumn<double>("invoiced");
        // 33.3333 + 1.666665 gives 34.999965, and the fifth decimal, a 6, carries all the way up
        // to 35.
        QTest::newRow("5 % of a third") << 33.3333 << "5" << "1" << 35.0; // 34.999965
        QTest::newRow("5 % of 200") << 200.0 << "5" << "1" << 210.0;
        // 0.1 + 0.016 = 0.116, and times 3 that is 0.348.
        QTest::newRow("16 % of a tenth, times 3") << 0.1 << "16" << "3" << 0.348;
        // 19.99 + 0.9995 = 20.9895, and times 1.5 that is 31.48425. The last 5 is a half and
        // rounds up to 31.4843. Rounding the taxed price to two decimals first would give 31.485
        // instead.
        QTest::newRow("5 % of 19.99, times 1.5") << 19.99 << "5" << "1.5" << 31.4843; // 31.48425
        QTest::newRow("no tax, exchange 0.1") << 0.3 << "0" << "0.1" << 0.03;
    }
    void taxedAndExchangedTotals()
    {
        QFETCH(double, total);
        QFETCH(QString, tax);
        QFETCH(QString, exchange);
        QFETCH(double, invoiced);
        CUSPWELL_TEST_FOLDER(f);
        auto db = f.openConnection();
        const qint64 patient = addPatient(*db);
        // TotalPrice and TotalUnits start out equal. Numbering the invoice rewrites TotalUnits
        // with tax and exchange applied, which is the column checked below.
        const qint64 id = db->exec(QStringLiteral("Insert Into Edit (PatID, clrndx, TotalPrice, TotalUnits, Date, Plan)"
                                                  " Values (:P, 0, :T, :T, :D, 'Dr')"),
                                   {{"P", patient}, {"T", total}, {"D", SqlDates::toDb(kWhen)}})
                              .lastInsertId.toLongLong();
        const AccountRules::InvoiceResult r = AccountRules::numberInvoice(*db, patient, {}, {id}, {tax, exchange});
        QCOMPARE(r.treatmentsNumbered, 1);
        QCOMPARE(db->scalar(QStringLiteral("Select TotalUnits From Edit Where ID=:ID"), {{"ID", id}}).toDouble(), invoiced);
        // The rate read back from the stored row is the one it was numbered with.
        MemTable rows;
        rows.loadFromQuery(*db, QStringLiteral("Select * From Edit Where ID=:ID"), {{"ID", id}});
        // The two fallbacks differ on purpose. If neither side found a rate, equal fallbacks would
        // make the check pass, while -1 against -2 fails. A tax of "0" must therefore count as a
        // rate, not as a missing one.
        QCOMPARE(AccountRules::invoicedTaxRate(rows).value_or(-1), AccountRules::taxRate(tax).value_or(-2));
    }

    // A price derived from a total and walked through again gives the total back, not the total
    // with binary residue.
    void walkingThroughThePriceKeepsTheTotal_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("discount");
        QTest::addColumn<int>("count");
        // 100 / 11 is 9.0909 with endless decimals. If the price were cut to four decimals, 9.0909
        // x 11 would come back as 99.9999, so the price has to keep more digits than the total
        // does.
        QTest::newRow("100 over 11 teeth") << 100.0 << 0.0 << 11;   // 100.00000000000001 unrounded
        QTest::newRow("50 less 10 over 13") << 50.0 << 10.0 << 13;  // 49.99999999999999
        // The discount is an amount, not a percentage: the price is (0.3 + 10) / 7, and walking
        // back gives 10.3 - 10. Subtracting two numbers so much larger than the result is what
        // brings out the residue.
        QTest::newRow("0.3 less 10 over 7") << 0.3 << 10.0 << 7;    // 0.3000000000000007
    }
    void walkingThroughThePriceKeepsTheTotal()
    {
        QFETCH(double, total);
        QFETCH(double, discount);
        QFETCH(int, count);
        AccountRules::PriceRow row;
        row.price = 0;
        row.dentCount = count;
        row.del = discount;
        row.totalPrice = total;
        // Leaving the total's cell comes first, because that step derives the price, still 0 here,
        // from total, count and discount. The cells left afterwards work in the other direction.
        AccountRules::leaveCell(row, AccountRules::PriceCell::TotalPrice);
        // The same row goes through all three cells without being reset, so a small error made on
        // leaving one would be carried into the next. Both totals are checked after each step for
        // that reason.
        for (const AccountRules::PriceCell cell :
             {AccountRules::PriceCell::Price, AccountRules::PriceCell::DentCount, AccountRules::PriceCell::Del}) {
            AccountRules::leaveCell(row, cell);
            QCOMPARE(row.totalPrice.toDouble(), total);
            QCOMPARE(row.totalUnits.toDouble(), total);
        }
    }

    // Balances of amounts of one to four decimals that add up to nothing show 0: on the account's
    // boxes, in the party totals and in the balances view, on either engine. A patient who paid in
    // full is not in credit.
    void balancesThatShouldBeZero_data()
    {
        // Treatments and payments are lists because the residue comes from adding them up. The
        // texts are what a screen must show as paid and as balance, where the balance is
        // treatments less payments.
        QTest::addColumn<Amounts>("treatments");
        QTest::addColumn<Amounts>("payments");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("balance");
        QTest::newRow("tenths") << Amounts{0.3} << Amounts{0.1, 0.2} << "0.3" << "0";
        // The parentheses matter: they make ten copies of 0.1, while braces would make a list of
        // the two numbers 10 and 0.1. Ten binary tenths add up to 0.9999999999999999, which would
        // leave a tiny debt.
        QTest::newRow("ten tenths") << Amounts{1} << Amounts(10, 0.1) << "1" << "0";
        QTest::newRow("cents") << Amounts{100} << Amounts{19.99, 0.01, 80} << "100" << "0";
        QTest::newRow("three decimals") << Amounts{0.125, 0.375} << Amounts{0.5} << "0.5" << "0";
        QTest::newRow("four decimals") << Amounts{6.6666} << Amounts{1.1111, 2.2222, 3.3333} << "6.6666" << "0";
        QTest::newRow("one decimal, two treatments") << Amounts{0.7, 0.1} << Amounts{0.8} << "0.8" << "0";
        // This row and the next have true balances, 100 - 100.01 = -0.01 and 0.6 - 0.5 = 0.1. They
        // make sure that clearing residue does not also swallow a real cent.
        QTest::newRow("in credit by a cent") << Amounts{100} << Amounts{100.01} << "100.01" << "-0.01";
        QTest::newRow("owing a tenth") << Amounts{0.6} << Amounts{0.1, 0.4} << "0.5" << "0.1";
    }
    void balancesThatShouldBeZero()
    {
        QFETCH(Amounts, treatments);
        QFETCH(Amounts, payments);
        QFETCH(QString, paid);
        QFETCH(QString, balance);
        CUSPWELL_TEST_FOLDER(f);
        auto db = f.openConnection();
        const qint64 patient = addPatient(*db);
        for (double total : treatments)
            db->exec(QStringLiteral("Insert Into Edit (PatID, clrndx, Checked, TotalPrice, TotalUnits, Date, Plan)"
                                    " Values (:P, 0, 1, :T, :T, :D, 'Dr')"),
                     {{"P", patient}, {"T", total}, {"D", SqlDates::toDb(kWhen)}});
        // MainID 0 makes each payment the patient's, and Posted 0 puts it among the new figures,
        // so it shows up in paidNew. Del and Wit are 0, which leaves Dep as the sole amount that
        // lowers the balance.
        for (double amount : payments)
            db->exec(QStringLiteral("Insert Into Accounts (PatID, MainID, Dep, Del, Wit, Posted, Date, DrNo)"
                                    " Values (:P, 0, :A, 0, 0, 0, :D, 'Dr')"),
                     {{"P", patient}, {"A", amount}, {"D", SqlDates::toDb(kWhen)}});

        AccountRules::Filter filter;
        filter.patId = patient;
        // The period is a single day, so its end has to take in the whole of that day and not stop
        // at midnight, before the 9:00 rows.
        filter.from = filter.to = kWhen.date();
        const PartyAccount::Totals period = AccountRules::periodTotals(*db, filter);
        QCOMPARE(Money::text(period.paidNew), paid);
        QCOMPARE(Money::text(period.balance()), balance);
        QCOMPARE(DisplayFormats::number(period.balance()), balance);
        QCOMPARE(DisplayFormats::number(AccountRules::historyTotals(*db, patient).balance()), balance);
        // PartyAccount computes the same figures by its own entry point. Checking it beside
        // AccountRules keeps the two screens from showing different balances for one patient.
        const PartyAccount::Totals party =
            PartyAccount::totals(*db, {PartyAccount::Kind::Patient, patient}, {kWhen.date(), kWhen.date()});
        QCOMPARE(DisplayFormats::number(party.paidNew), paid);
        QCOMPARE(DisplayFormats::number(party.balance()), balance);
        // The statement's own sum, and the balances view, rounded by the engine.
        QCOMPARE(DisplayFormats::number(
                     db->scalar(QStringLiteral("Select ") + Money::sql(QStringLiteral("Sum(Dep)"))
                                + QStringLiteral(" From Accounts Where PatID=:P And (MainID=0 Or MainID Is Null)"),
                                {{"P", patient}})
                         .toDouble()),
                 paid);
        QSqlQuery view(f.database());
        QVERIFY(view.exec(QStringLiteral("Select sumnetnew, balnew, balall From PatSumBal Where PatID=%1").arg(patient)));
        QVERIFY(view.next());
        QCOMPARE(DisplayFormats::number(view.value(0).toDouble()), paid);
        QCOMPARE(DisplayFormats::number(view.value(1).toDouble()), balance);
        // No payment here is posted, so the balance over everything must equal the balance of the
        // new rows.
        QCOMPARE(DisplayFormats::number(view.value(2).toDouble()), balance);
        // The sign is read from the raw number, since formatting could hide a residue: a value
        // such as -0.00000000000000006 prints as 0 but is still below zero, and would put a fully
        // paid patient in credit.
        QCOMPARE(view.value(2).toDouble() < 0, balance.startsWith(QLatin1Char('-')));
    }
};

QTEST_MAIN(TestMoney)
#include "tst_money.moc"
