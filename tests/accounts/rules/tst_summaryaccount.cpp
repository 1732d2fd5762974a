// CUSPWELL_BOTH_ENGINES
#include "accounts/rules/SummaryAccount.h"

#include "platform/db/DbConnection.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlDates.h"
#include "tests/support/TestProgramFolder.h"

#include <QTest>

using Aggregate = SummaryAccount::Aggregate;
using Grouping = SummaryAccount::Grouping;
Q_DECLARE_METATYPE(SummaryAccount::Aggregate)
Q_DECLARE_METATYPE(SummaryAccount::Grouping)

namespace {

QVariant at(int year, int month, int day)
{
    return SqlDates::toDb(QDateTime(QDate(year, month, day), QTime(10, 0)));
}

void addMoney(DbConnection& db, qint64 party, int kind, const QVariant& date, double dep, double wit, double del,
              bool posted, const QString& doctor)
{
    db.exec(QStringLiteral("Insert Into Accounts (PatID, MainID, Date, Dep, Wit, Del, Posted, DrNo, Flg) "
                           "Values (:P, :K, :D, :Dep, :Wit, :Del, :Po, :Dr, 0)"),
            {{"P", party}, {"K", kind}, {"D", date}, {"Dep", dep}, {"Wit", wit}, {"Del", del}, {"Po", posted ? 1 : 0},
             {"Dr", doctor}});
}

// Two patients paying in tenths, an owner's deposit and the rent of the clinic (no patient), a
// laboratory and a distributor; treatments new and old.
void fixture(DbConnection& db)
{
    addMoney(db, 1, 0, at(2026, 3, 2), 0.1, 0, 0, false, QStringLiteral("Dr Sami"));
    addMoney(db, 1, 0, at(2026, 3, 3), 0.2, 0, 0.05, false, QStringLiteral("Dr Sami"));
    addMoney(db, 2, 0, at(2026, 3, 4), 0.7, 0, 0, true, QStringLiteral("Dr Rana"));
    addMoney(db, 0, 0, at(2026, 3, 5), 5000, 0, 0, false, QStringLiteral("Dr Sami"));  // the owner's deposit
    addMoney(db, 0, 0, at(2025, 12, 5), 0, 400, 0, true, QStringLiteral("Dr Sami"));   // the rent
    addMoney(db, 700, 10, at(2026, 3, 6), 0, 25.5, 0, false, QStringLiteral("Lab A"));
    addMoney(db, 7, 20, at(2026, 1, 6), 3, 33.3, 0, false, QStringLiteral("Dist A"));
    db.exec(QStringLiteral("Insert Into Labs (ID, LabName) Values (700, 'Lab A')"));
    db.exec(QStringLiteral("Insert Into Orders (ID, OrderName) Values (7, 'Dist A')"));
    for (const auto& [status, total, plan] : {std::tuple{0, 0.35, "Dr Sami"}, std::tuple{3, 0.7, "Dr Rana"},
                                              std::tuple{2, 99.0, "Dr Sami"}})
        db.exec(QStringLiteral("Insert Into Edit (PatID, Date, Plan, ClrNDX, TotalPrice) Values (1, :D, :Pl, :S, :T)"),
                {{"D", at(2026, 3, 3)}, {"Pl", QString::fromLatin1(plan)}, {"S", status}, {"T", total}});
}

} // namespace

class TestSummaryAccount : public QObject
{
    Q_OBJECT

private slots:
    // The totals are the patients': the clinic's own rows count nowhere in them.
    void totals_data()
    {
        QTest::addColumn<QString>("doctor");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QStringList>("expected"); // treatments, received, discount, balance; old the same
        QTest::newRow("every doctor") << QString() << QDate(2025, 1, 1)
                                      << QStringList{"0.35", "0.3", "0.05", "0", "0.7", "0.7", "0", "0"};
        QTest::newRow("one doctor") << QStringLiteral("Sami") << QDate(2025, 1, 1)
                                    << QStringList{"0.35", "0.3", "0.05", "0", "", "", "", "0"};
        QTest::newRow("from the 3rd") << QString() << QDate(2026, 3, 3)
                                      << QStringList{"0.35", "0.2", "0.05", "0.1", "0.7", "0.7", "0", "0"};
    }
    void totals()
    {
        QFETCH(QString, doctor);
        QFETCH(QDate, from);
        QFETCH(QStringList, expected);
        CUSPWELL_TEST_FOLDER(f);
        auto db = f.openConnection();
        fixture(*db);
        const SummaryAccount::Totals t = SummaryAccount::totals(*db, from, QDate(2026, 12, 31), doctor);
        const auto text = [](const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15); };
        const QStringList actual{text(t.editNew), text(t.depNew), text(t.delNew), QString::number(t.balance(), 'g', 15),
                                 text(t.editOld), text(t.depOld), text(t.delOld), QString::number(t.oldBalance(), 'g', 15)};
        QCOMPARE(actual, expected);
    }

    // Every aggregate sums rounded, whichever grouping.
    void aggregates_data()
    {
        QTest::addColumn<Aggregate>("aggregate");
        QTest::addColumn<Grouping>("grouping");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QList<double>>("sums");
        QTest::newRow("every party's money") << Aggregate::Payments << Grouping::WholePeriod << "Deposit"
                                             << QList<double>{5004.0};
        QTest::newRow("money by year") << Aggregate::Payments << Grouping::Yearly << "Withdraw"
                                       << QList<double>{400, 58.8};
        QTest::newRow("treatments by month") << Aggregate::Treatments << Grouping::Monthly << "Treatments"
                                             << QList<double>{1.05};
        QTest::newRow("laboratory money") << Aggregate::LabMoney << Grouping::WholePeriod << "Labrotary_Withdraw"
                                          << QList<double>{25.5};
        QTest::newRow("distributor money") << Aggregate::DistributorMoney << Grouping::WholePeriod
                                           << "Detributor_Withdraw" << QList<double>{33.3};
    }
    void aggregates()
    {
        QFETCH(Aggregate, aggregate);
        QFETCH(Grouping, grouping);
        QFETCH(QString, column);
        QFETCH(QList<double>, sums);
        CUSPWELL_TEST_FOLDER(f);
        auto db = f.openConnection();
        fixture(*db);
        MemTable rows;
        rows.loadFromQuery(*db, SummaryAccount::aggregateSql(aggregate, grouping), SummaryAccount::aggregateParams(aggregate));
        QList<double> actual;
        for (int r = 0; r < rows.recordCount(); ++r)
            actual << rows.value(r, column).toDouble();
        QCOMPARE(actual, sums);
    }
};

QTEST_MAIN(TestSummaryAccount)
#include "tst_summaryaccount.moc"
