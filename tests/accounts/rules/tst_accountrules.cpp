// CUSPWELL_BOTH_ENGINES
#include "accounts/rules/AccountRules.h"

#include "platform/db/DbConnection.h"
#include "platform/db/SqlDates.h"
#include "tests/support/TestProgramFolder.h"

#include <QTest>

using namespace AccountRules;

namespace {
// Checks the account arithmetic and queries against a real database: totals of a period and of the
// whole history, the views, price cells, posting and invoice numbering. The two insert helpers
// write rows directly and return their ids, fixture builds a fixed set for two patients from them,
// and mayFilter asks for patient 1 in May 2026. Tests that change rows read them back with plain
// SQL instead of relying on the returned counts alone. The price and exchange factor tests need no
// database.
qint64 addTreatment(DbConnection& db, qint64 patId, int status, bool cash, double total, const QDateTime& when,
                    const QString& doctor = QStringLiteral("Dr Salem"))
{
    // One bound total fills TotalPrice, TotalUnits and Price, and with DentCount 1 and Del 0 the
    // row agrees with itself: price times count less discount gives the total. The taxed total in
    // TotalUnits starts equal to the untaxed one.
    return db.exec(QStringLiteral("Insert Into Edit (PatID, clrndx, Checked, TotalPrice, TotalUnits, Price, DentCount, Del,"
                                  " Date, Plan, Posted) Values (:P, :S, :C, :T, :T, :T, 1, 0, :D, :Dr, 0)"),
                   {{"P", patId}, {"S", status}, {"C", cash ? 1 : 0}, {"T", total}, {"D", SqlDates::toDb(when)}, {"Dr", doctor}})
        .lastInsertId.toLongLong();
}

qint64 addPayment(DbConnection& db, qint64 patId, double dep, double del, bool posted, const QDateTime& when,
                  const QString& doctor = QStringLiteral("Dr Salem"))
{
    return db.exec(QStringLiteral("Insert Into Accounts (PatID, MainID, Dep, Del, Wit, Posted, Checked, Date, DrNo)"
                                  " Values (:P, 0, :Dep, :Del, 0, :Po, 0, :D, :Dr)"),
                   {{"P", patId}, {"Dep", dep}, {"Del", del}, {"Po", posted ? 1 : 0}, {"D", SqlDates::toDb(when)}, {"Dr", doctor}})
        .lastInsertId.toLongLong();
}

const QDate kFrom(2026, 5, 1);
const QDate kTo(2026, 5, 31);

// Patient 1: one treatment of every status, cash and insurance mixed, one at 15:00 on the last day,
// one the day after; payments new and posted. Patient 2: a treatment and a payment of its own.
void fixture(DbConnection& db)
{
    // The order of the inserts matters: in a new folder ids start at 1, so patient 1 gets
    // treatments 1 to 9 and payments 1 and 2, and patient 2 gets treatment 10 and payment 3. The
    // posting test offers rows by those ids.
    const QDateTime inMay(QDate(2026, 5, 10), QTime(9, 0));
    addTreatment(db, 1, 0, true, 100, inMay);
    addTreatment(db, 1, 0, false, 200, QDateTime(kTo, QTime(15, 0)));
    // Midnight after the last day is the first moment outside the period, so an upper bound that
    // includes it would add 1000 to the May figures.
    addTreatment(db, 1, 0, true, 1000, QDateTime(kTo.addDays(1), QTime(0, 0)));
    addTreatment(db, 1, 0, true, 50, inMay, QStringLiteral("Dr Huda"));
    addTreatment(db, 1, 1, true, 7, inMay);
    addTreatment(db, 1, 2, true, 11, inMay);
    addTreatment(db, 1, 3, false, 300, QDateTime(kFrom, QTime(0, 0)));
    addTreatment(db, 1, 4, true, 13, inMay);
    addTreatment(db, 1, 5, false, 17, inMay);
    addPayment(db, 1, 120, 10, false, inMay);
    addPayment(db, 1, 80, 0, true, QDateTime(kTo, QTime(23, 59)));
    addTreatment(db, 2, 0, true, 999, inMay);
    addPayment(db, 2, 555, 0, false, inMay);
}

Filter mayFilter(bool cash, bool insurance, const QString& doctor = {})
{
    Filter f;
    f.patId = 1;
    f.from = kFrom;
    f.to = kTo;
    f.cash = cash;
    f.insurance = insurance;
    f.doctor = doctor;
    return f;
}
} // namespace

// Qt Test runs a slot once for each row its matching _data slot adds. The database tests open a
// folder and fill it inside the slot, so rows posted or numbered by one run do not reach the next.
class TestAccountRules : public QObject
{
    Q_OBJECT

private slots:
    void periodTotalsByCashAndInsurance_data()
    {
        QTest::addColumn<bool>("cash");
        QTest::addColumn<bool>("insurance");
        QTest::addColumn<double>("itemsNew");
        QTest::newRow("both") << true << true << 350.0; // 100 + 200 (15:00 on the last day) + 50
        QTest::newRow("cash") << true << false << 150.0;
        QTest::newRow("insurance") << false << true << 200.0;
        QTest::newRow("neither") << false << false << 0.0;
    }
    void periodTotalsByCashAndInsurance()
    {
        QFETCH(bool, cash);
        QFETCH(bool, insurance);
        QFETCH(double, itemsNew);
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        fixture(*db);
        const PartyAccount::Totals t = periodTotals(*db, mayFilter(cash, insurance));
        QCOMPARE(t.itemsNew, itemsNew);
        QCOMPARE(t.itemsTax, itemsNew);
        QCOMPARE(t.itemsOld, 300.0); // whatever the boxes say
        QCOMPARE(t.paidNew, 120.0);
        QCOMPARE(t.delNew, 10.0);
        QCOMPARE(t.paidOld, 80.0); // at 23:59 on the last day
        // The discount counts against the debt like money paid: 120 + 10 = 130. With both boxes
        // ticked the balance is 350 - 130 = 220, with neither it is -130, since payments ignore
        // the boxes.
        QCOMPARE(t.balance(), itemsNew - 130);
        QCOMPARE(t.oldBalance(), 220.0);
    }

    void doctorFilterMatchesAPart()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        fixture(*db);
        QCOMPARE(periodTotals(*db, mayFilter(true, true, QStringLiteral("Huda"))).itemsNew, 50.0);
        // Both payments of patient 1 are under Dr Salem, so the doctor filter must reach the
        // payments too.
        QCOMPARE(periodTotals(*db, mayFilter(true, true, QStringLiteral("Huda"))).paidNew, 0.0);
        // 100 + 200 by Dr Salem, without the 50 by Dr Huda.
        QCOMPARE(periodTotals(*db, mayFilter(true, true, QStringLiteral("Sal"))).itemsNew, 300.0);
    }

    void historyTotalsSplitByStatus()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        fixture(*db);
        const PartyAccount::Totals t = historyTotals(*db, 1);
        QCOMPARE(t.itemsNew, 1350.0); // every status-0 treatment, any date
        QCOMPARE(t.itemsOld, 300.0);
        QCOMPARE(t.paidNew, 120.0);
        QCOMPARE(t.paidOld, 80.0);
        // A patient without rows must give zeros: SQL's Sum over no rows is null, and QCOMPARE
        // against 0.0 passes for an exact zero alone.
        const PartyAccount::Totals none = historyTotals(*db, 42);
        QCOMPARE(none.itemsNew, 0.0);
        QCOMPARE(none.balance(), 0.0);
    }

    void viewsNarrowByStatusDayAndInvoice()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        fixture(*db);
        Filter f = mayFilter(true, true);
        f.status = 2;
        auto q = treatmentsView(f);
        QVERIFY(q);
        // The view's SQL is wrapped as a subquery to count its rows. The ordering is cut off by
        // its exact text, so a change to that clause would leave it in the subquery. One row is
        // expected, the 11 of status 2.
        QCOMPARE(db->scalar("Select Count(*) From (" + q->sql.replace(" Order By Date", "") + ") x", q->params).toInt(), 1);
        // With neither box ticked no treatment can match, and the view comes back empty instead of
        // as a statement.
        QVERIFY(!treatmentsView(mayFilter(false, false)));
        f.showPosted = true;
        Query p = paymentsView(f);
        // The posted payment of 80; the new one of 120 is left out.
        QCOMPARE(db->scalar("Select Count(*) From (" + p.sql.replace(" Order By Date", "") + ") x", p.params).toInt(), 1);
    }

    void priceArithmetic_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QVariant>("count");
        QTest::addColumn<QVariant>("del");
        QTest::addColumn<QVariant>("total");
        QTest::addColumn<double>("expectedPrice");
        QTest::addColumn<double>("expectedTotal");
        // (300 + 20) / 2 = 160: leaving the total works the price out backwards, adding the
        // discount before dividing by the count.
        QTest::newRow("total back to price") << int(PriceCell::TotalPrice) << QVariant() << QVariant(2) << QVariant(20)
                                             << QVariant(300) << 160.0 << 300.0;
        QTest::newRow("price to total") << int(PriceCell::Price) << QVariant(160) << QVariant(2) << QVariant(20)
                                        << QVariant() << 160.0 << 300.0;
        // (300 + 20) / 1 = 320; dividing by the stored 0 would give infinity.
        QTest::newRow("count 0 counts as 1") << int(PriceCell::TotalPrice) << QVariant() << QVariant(0) << QVariant(20)
                                             << QVariant(300) << 320.0 << 300.0;
        // An empty count is taken as 1 and an empty discount as 0, so 50 * 1 - 0 = 50.
        QTest::newRow("empty cells") << int(PriceCell::Del) << QVariant(50) << QVariant() << QVariant()
                                     << QVariant() << 50.0 << 50.0;
        QTest::newRow("typed with a point") << int(PriceCell::DentCount) << QVariant("12.5") << QVariant("2")
                                            << QVariant("") << QVariant() << 12.5 << 25.0;
    }
    void priceArithmetic()
    {
        QFETCH(int, cell);
        QFETCH(QVariant, price);
        QFETCH(QVariant, count);
        QFETCH(QVariant, del);
        QFETCH(QVariant, total);
        QFETCH(double, expectedPrice);
        QFETCH(double, expectedTotal);
        PriceRow row{price, count, del, total, QVariant()};
        // leaveCell changes the row in place. Leaving the total recomputes the price, while
        // leaving the price, count or discount recomputes the total.
        leaveCell(row, PriceCell(cell));
        QCOMPARE(row.price.toDouble(), expectedPrice);
        QCOMPARE(row.totalPrice.toDouble(), expectedTotal);
        QVERIFY(qIsFinite(row.price.toDouble()));
    }

    void postingTakesOnlyNewRowsOfThePatient()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        fixture(*db);
        QList<qint64> treatments;
        QList<qint64> payments;
        // everything the "show all" view holds, and a row of the other patient
        for (int id = 1; id <= 10; ++id)
            treatments << id;
        for (int id = 1; id <= 3; ++id)
            payments << id;
        // The lists mix in patient 2's rows and rows that are posted or planned, so post has to
        // select by patient and state itself and cannot rely on the ids it gets.
        const int posted = post(*db, 1, payments, treatments);
        QCOMPARE(posted, 4 + 1); // four status-0 treatments and the one unposted payment
        // The four just posted and the 300 that already had status 3. The status 1 row is not
        // among them.
        QCOMPARE(db->scalar("Select Count(*) From Edit Where clrndx=3 And PatID=1").toInt(), 5);
        QCOMPARE(db->scalar("Select Count(*) From Edit Where clrndx In (2,4,5)").toInt(), 3); // planned stay planned
        QCOMPARE(db->scalar("Select clrndx From Edit Where PatID=2").toInt(), 0);
        QCOMPARE(db->scalar("Select Posted From Accounts Where PatID=2").toInt(), 0);
        QCOMPARE(post(*db, 1, payments, treatments), 0); // twice is harmless
    }

    void invoiceNumbering()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        const QDateTime when(QDate(2026, 5, 10), QTime(9, 0));
        const qint64 t1 = addTreatment(*db, 1, 0, true, 200, when);
        const qint64 p1 = addPayment(*db, 1, 100, 0, false, when);
        // The two texts are the tax in percent and the exchange factor, so the 200 ends up as 200
        // * 1.05 * 1 = 210 in TotalUnits, with the factor 1 in Units.
        InvoiceResult first = numberInvoice(*db, 1, {p1}, {t1}, {"5", "1"});
        QCOMPARE(first.number, 1);
        QCOMPARE(first.treatmentsNumbered, 1);
        QCOMPARE(first.paymentsNumbered, 1);
        QCOMPARE(db->scalar("Select TotalUnits From Edit Where ID=:ID", {{"ID", t1}}).toDouble(), 210.0);
        QCOMPARE(db->scalar("Select Units From Edit Where ID=:ID", {{"ID", t1}}).toDouble(), 1.0);

        // numbering the same rows again numbers nothing and consumes no number
        InvoiceResult again = numberInvoice(*db, 1, {p1}, {t1}, {"5", "1"});
        QCOMPARE(again.number, 0);
        QCOMPARE(db->scalar("Select verNo From Edit Where ID=:ID", {{"ID", t1}}).toInt(), 1);

        // the next patient gets the next number; an exchange factor of zero counts as 1
        const qint64 t2 = addTreatment(*db, 2, 0, true, 100, when);
        QCOMPARE(numberInvoice(*db, 2, {}, {t2}, {"0", "0,0"}).number, 2);
        // 100 with no tax and the factor read as 1; a factor of 0 taken literally would wipe the
        // total out.
        QCOMPARE(db->scalar("Select TotalUnits From Edit Where ID=:ID", {{"ID", t2}}).toDouble(), 100.0);
        const qint64 t3 = addTreatment(*db, 2, 0, true, 100, when);
        QCOMPARE(numberInvoice(*db, 2, {}, {t3}, {"", "2"}).number, 3);
        QCOMPARE(db->scalar("Select TotalUnits From Edit Where ID=:ID", {{"ID", t3}}).toDouble(), 200.0);
        // another patient's row is never numbered from this patient's account
        const qint64 t4 = addTreatment(*db, 2, 0, true, 100, when);
        QCOMPARE(numberInvoice(*db, 1, {}, {t4}, {"0", "1"}).number, 0);
        QCOMPARE(AccountRules::invoiceNumbers(*db, 2), (QList<qint64>{2, 3}));
    }

    // The taxed total of a row follows its total the same way whichever cell gave it; on an
    // invoiced row (verNo set, invoiced at 5 % and an exchange factor of 1) it changes only when
    // the total does, and then keeps the invoice's tax.
    void taxedTotalFollowsTheInvoice_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QVariant>("total");
        QTest::addColumn<QVariant>("taxed");
        QTest::addColumn<int>("verNo");
        QTest::addColumn<double>("expectedTotal");
        QTest::addColumn<double>("expectedTaxed");
        // 100 * 2 - 0 gives the 200 already there, so the taxed 210 must survive; copying the
        // total over it would lose the invoice's tax.
        QTest::newRow("invoiced, focus passes through the price") << int(PriceCell::Price) << QVariant(100) << QVariant(200)
                                                                 << QVariant(210) << 1 << 200.0 << 210.0;
        QTest::newRow("invoiced, focus passes through the total") << int(PriceCell::TotalPrice) << QVariant(100)
                                                                 << QVariant(200) << QVariant(210) << 1 << 200.0 << 210.0;
        // 150 * 2 = 300, and the invoice's 210 on 200 is a factor of 1.05, so 300 becomes 315.
        QTest::newRow("invoiced, price changed") << int(PriceCell::Price) << QVariant(150) << QVariant(200)
                                                 << QVariant(210) << 1 << 300.0 << 315.0;
        QTest::newRow("invoiced, total typed") << int(PriceCell::TotalPrice) << QVariant(100) << QVariant(400)
                                               << QVariant(210) << 1 << 400.0 << 420.0;
        // With verNo 0 the taxed total simply equals the total.
        QTest::newRow("not invoiced, total typed") << int(PriceCell::TotalPrice) << QVariant(100) << QVariant(300)
                                                   << QVariant(200) << 0 << 300.0 << 300.0;
        QTest::newRow("not invoiced, price typed") << int(PriceCell::Price) << QVariant(120) << QVariant(200)
                                                   << QVariant(200) << 0 << 240.0 << 240.0;
    }
    void taxedTotalFollowsTheInvoice()
    {
        QFETCH(int, cell);
        QFETCH(QVariant, price);
        QFETCH(QVariant, total);
        QFETCH(QVariant, taxed);
        QFETCH(int, verNo);
        QFETCH(double, expectedTotal);
        QFETCH(double, expectedTaxed);
        // Count 2 and discount 0 are the same for the whole table, so a price of 100 belongs to a
        // total of 200.
        PriceRow row{price, QVariant(2), QVariant(0), total, taxed, QVariant(verNo), QVariant(1), 0.0};
        leaveCell(row, PriceCell(cell));
        QCOMPARE(row.totalPrice.toDouble(), expectedTotal);
        QCOMPARE(row.totalUnits.toDouble(), expectedTaxed);
    }

    // One sequence for the clinic that never goes back: an invoice of payments only counts, and
    // deleting the rows of the highest invoice does not give its number out again.
    void invoiceNumbersNeverGoBack_data()
    {
        QTest::addColumn<bool>("paymentsOnly");
        QTest::addColumn<bool>("deleteRows");
        QTest::newRow("payments only") << true << false;
        QTest::newRow("highest invoice deleted") << false << true;
        QTest::newRow("payments only, then deleted") << true << true;
    }
    void invoiceNumbersNeverGoBack()
    {
        QFETCH(bool, paymentsOnly);
        QFETCH(bool, deleteRows);
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        const QDateTime when(QDate(2026, 5, 10), QTime(9, 0));
        const qint64 p1 = addPayment(*db, 1, 100, 0, false, when);
        // Without a treatment the number 1 exists on a payment alone, so a sequence read from the
        // treatments would hand it out again.
        const QList<qint64> t1 = paymentsOnly ? QList<qint64>{} : QList<qint64>{addTreatment(*db, 1, 0, true, 200, when)};
        QCOMPARE(numberInvoice(*db, 1, {p1}, t1, {"0", "1"}).number, 1);
        QCOMPARE(invoiceNumbers(*db, 1), (QList<qint64>{1})); // the chooser lists it
        if (deleteRows) {
            // Removes the rows that carried number 1. A next number worked out from the highest
            // one still stored on them would be 1 again, but 2 is expected.
            db->exec("Delete From Accounts Where PatID=1");
            db->exec("Delete From Edit Where PatID=1");
        }
        const qint64 t2 = addTreatment(*db, 2, 0, true, 100, when);
        QCOMPARE(numberInvoice(*db, 2, {}, {t2}, {"0", "1"}).number, 2);
    }

    void exchangeFactors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("factor"); // -1: not a number
        QTest::newRow("empty") << "" << 1.0;
        QTest::newRow("0") << "0" << 1.0;
        QTest::newRow("0.0") << "0.0" << 1.0;
        QTest::newRow("0,0") << "0,0" << 1.0;
        QTest::newRow("1.5") << "1.5" << 1.5;
        QTest::newRow("text") << "abc" << -1.0;
    }
    void exchangeFactors()
    {
        QFETCH(QString, text);
        QFETCH(double, factor);
        const auto b = exchangeFactor(text);
        // An empty optional becomes -1, the table's mark for text that is no number.
        QCOMPARE(b.value_or(-1.0), factor);
    }
};

QTEST_MAIN(TestAccountRules)
#include "tst_accountrules.moc"
