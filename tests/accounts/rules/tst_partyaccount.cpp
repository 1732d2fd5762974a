// CUSPWELL_BOTH_ENGINES
#include "accounts/rules/PartyAccount.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDates.h"
#include "tests/support/TestProgramFolder.h"

#include <QSqlQuery>
#include <QTest>

using namespace PartyAccount;

namespace {

constexpr qint64 kId = 7; // the patient, the laboratory and the distributor share it
const QDate kFrom(2026, 3, 1);
const QDate kTo(2026, 3, 31);
// A time in the middle of the day and well inside the period, so that the row beyond its end is
// the one that tests the limit.
const QDateTime kInMarch(QDate(2026, 3, 10), QTime(11, 30));

// Adds one money row for id 7. mainId is a QVariant and not an int so that a caller can pass NULL,
// and the posted flag decides whether the row counts as old or new.
qint64 addMoney(DbConnection& db, const QVariant& mainId, double dep, double wit, double del, bool posted,
                const QDateTime& when = kInMarch)
{
    return db.exec(QStringLiteral("Insert Into Accounts (PatID, MainID, Dep, Wit, Del, Posted, Checked, Date, DrNo)"
                                  " Values (:P, :M, :Dep, :Wit, :Del, :Po, 0, :D, 'x')"),
                   {{"P", kId}, {"M", mainId}, {"Dep", dep}, {"Wit", wit}, {"Del", del}, {"Po", posted ? 1 : 0},
                    {"D", SqlDates::toDb(when)}})
        .lastInsertId.toLongLong();
}

// Each party of id 7 has two new money rows, one old one, and new and old items; the figures of
// each kind differ so that a row counted under the wrong party shows.
void fixture(DbConnection& db)
{
    // the patient: received money in Dep (one row written before the kind was stored)
    addMoney(db, 0, 100, 0, 10, false);
    // An empty QVariant stores NULL in MainID. Such a row has to count as the patient's: the new
    // payments are 100 + 50 = 150, and would be 100 without it.
    addMoney(db, QVariant(), 50, 0, 0, false);
    addMoney(db, 0, 30, 0, 5, true);
    // the laboratory: money paid to it in Wit
    addMoney(db, 10, 0, 200, 20, false);
    addMoney(db, 10, 0, 70, 0, false);
    // Posted, so its 40 and 2 belong to the old figures; the two rows before it make up the new
    // ones, 200 + 70 = 270.
    addMoney(db, 10, 0, 40, 2, true);
    // the distributor
    addMoney(db, 20, 0, 300, 30, false);
    addMoney(db, 20, 0, 90, 0, false);
    addMoney(db, 20, 0, 60, 3, true);
    // outside the range, for every kind
    for (const int kind : {0, 10, 20})
        addMoney(db, kind, 1000, 1000, 1000, false, QDateTime(kTo.addDays(1), QTime(8, 0)));

    const QString day = SqlDates::toDb(kInMarch).toString();
    // For treatments the status takes the place of the posted flag: 0 counts as new and 3 as old.
    // Status 2 belongs to neither, so its 9 must not appear in either total.
    for (const auto& [status, total] : {std::pair{0, 400.0}, std::pair{3, 150.0}, std::pair{2, 9.0}})
        db.exec(QStringLiteral("Insert Into Edit (PatID, clrndx, TotalPrice, Date) Values (:P, :S, :T, :D)"),
                {{"P", kId}, {"S", status}, {"T", total}, {"D", day}});
    // A work is the laboratory's through LabID. Its PatID is 99, so nothing here can count for
    // patient 7.
    for (const auto& [posted, price] : {std::pair{0, 500.0}, std::pair{1, 250.0}})
        db.exec(QStringLiteral("Insert Into Works (LabID, PatID, Posted, LabPrice, Date) Values (:L, 99, :Po, :T, :D)"),
                {{"L", kId}, {"Po", posted}, {"T", price}, {"D", day}});
    // OrdID holds the distributor's id, and TotPrice is the amount that enters the totals.
    for (const auto& [posted, price] : {std::pair{0, 800.0}, std::pair{1, 350.0}})
        db.exec(QStringLiteral("Insert Into Mat (OrdID, Posted, TotPrice, Date) Values (:O, :Po, :T, :D)"),
                {{"O", kId}, {"Po", posted}, {"T", price}, {"D", day}});
}

// Collects the first column of each row as a number, so the statement passed in must select the ID
// first.
QList<qint64> ids(DbConnection& db, const QString& sql, const QVariantMap& params)
{
    QList<qint64> list;
    QSqlQuery q = db.run(sql, params);
    while (q.next())
        list << q.value(0).toLongLong();
    return list;
}

// Runs the statement with its own parameters and counts the rows, so a condition whose parameters
// do not fit it shows up as well.
int rowCount(DbConnection& db, const Statement& s)
{
    return ids(db, s.sql, s.params).size();
}

} // namespace

// The parties share one id and one money table, while each has an item table of its own. Reading
// is tested first, then posting, then a posting that fails halfway.
class TestPartyAccount : public QObject
{
    Q_OBJECT

private slots:
    void eachPartySeesItsOwnRows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("newRows");
        QTest::addColumn<int>("oldRows");
        QTest::addColumn<int>("allRows");
        QTest::addColumn<QList<double>>("expected"); // items, paid, discount: new then old
        // Worked out from the fixture: new items 400, new payments 100 + 50, new discount 10, then
        // 150, 30 and 5 from the old rows. Four rows in all are the three in March and the one
        // after it.
        QTest::newRow("patient") << int(Kind::Patient) << 2 << 1 << 4 << QList<double>{400, 150, 10, 150, 30, 5};
        QTest::newRow("laboratory") << int(Kind::Laboratory) << 2 << 1 << 4 << QList<double>{500, 270, 20, 250, 40, 2};
        QTest::newRow("distributor") << int(Kind::Distributor) << 2 << 1 << 4 << QList<double>{800, 390, 30, 350, 60, 3};
    }
    void eachPartySeesItsOwnRows()
    {
        QFETCH(int, kind);
        QFETCH(int, newRows);
        QFETCH(int, oldRows);
        QFETCH(int, allRows);
        QFETCH(QList<double>, expected);
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        fixture(*db);
        const Party party{Kind(kind), kId};
        const Period march{kFrom, kTo};

        // The last argument picks new rows with false and old ones with true; std::nullopt, as
        // used for the third statement, lifts that limit, and does the same for the period.
        const Statement fresh = moneyRows(party, march, false);
        QCOMPARE(rowCount(*db, fresh), newRows);
        const Statement old = moneyRows(party, march, true);
        QCOMPARE(rowCount(*db, old), oldRows);
        const Statement all = moneyRows(party, std::nullopt, std::nullopt);
        QCOMPARE(rowCount(*db, all), allRows);

        const Totals t = totals(*db, party, march);
        // The extra parentheses keep the macro from taking the commas inside the braces for its
        // own.
        QCOMPARE((QList<double>{t.itemsNew, t.paidNew, t.delNew, t.itemsOld, t.paidOld, t.delOld}), expected);
        // The balance is built from the new figures alone. For the laboratory it is 500 - 270 - 20
        // = 210, and the old 250, 40 and 2 play no part.
        QCOMPARE(t.balance(), expected[0] - expected[1] - expected[2]);

        // The span takes no period, so it reaches from the March rows to the money row of 1 April.
        const Span s = span(*db, party);
        QCOMPARE(s.first, kInMarch.date());
        QCOMPARE(s.last, kTo.addDays(1));
    }

    void postingTouchesOnlyTheParty_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("patient") << int(Kind::Patient);
        QTest::newRow("laboratory") << int(Kind::Laboratory);
        QTest::newRow("distributor") << int(Kind::Distributor);
    }
    void postingTouchesOnlyTheParty()
    {
        QFETCH(int, kind);
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        fixture(*db);
        const Party party{Kind(kind), kId};
        // Tells which table holds this kind's items and which column is their key, so the test can
        // offer items without knowing the table.
        const ItemLedger& items = itemLedger(party.kind);
        // Every money row of id 7 of every kind, and every item of every ledger, is offered.
        const QList<qint64> money = ids(*db, QStringLiteral("Select ID From Accounts Where PatID=:P"), {{"P", kId}});
        QList<qint64> itemIds = ids(*db, QStringLiteral("Select %1 From %2").arg(items.keyColumn, items.table), {});
        // Counts the posted rows of the other two kinds, which the fixture sets to one each. The
        // same count after posting must not have moved.
        const QVariant othersBefore = db->scalar(
            QStringLiteral("Select Count(*) From Accounts Where Posted=1 And Not (") + kindCondition(party.kind) + ")",
            kindParams(party.kind));

        const PostResult posted = post(*db, party, money, itemIds);
        QCOMPARE(posted.money, 3); // its two new rows in March and the one outside it
        // One item of the ledger is new. The others offered are already old or, for a treatment of
        // status 2, not open to posting.
        QCOMPARE(posted.items, 1);
        const Statement fresh = moneyRows(party, std::nullopt, false);
        // No period is given, so this also covers the April row: posting goes by the ids it is
        // handed, not by a date range.
        QCOMPARE(rowCount(*db, fresh), 0);
        QCOMPARE(db->scalar(QStringLiteral("Select Count(*) From Accounts Where Posted=1 And Not (") + kindCondition(party.kind)
                                + ")",
                            kindParams(party.kind)),
                 othersBefore);
        // posting twice is harmless
        const PostResult again = post(*db, party, money, itemIds);
        // Both counts must be 0: a row already posted is not counted again, so the result tells
        // how many rows really changed.
        QCOMPARE(again.money + again.items, 0);
    }

    void postingIsAllOrNothing()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        fixture(*db);
        // The fixture holds one unposted work, so this finds exactly the item whose update the
        // trigger will refuse.
        const qint64 newWork = db->scalar(QStringLiteral("Select ID From Works Where Posted=0")).toLongLong();
        // The works table refuses the update, after the money rows were posted in the same run.
        if (folder.isMySql())
            db->exec(QStringLiteral("Create Trigger RefuseWork Before Update On Works For Each Row "
                                    "Signal SqlState '45000' Set Message_Text = 'refused'"));
        else
            db->exec(QStringLiteral("Create Trigger RefuseWork Before Update On Works "
                                    "Begin Select Raise(Abort, 'refused'); End"));
        const Party lab{Kind::Laboratory, kId};
        // Only the statement is built here. It runs after the failed posting and so reads the
        // state that was left behind.
        const Statement fresh = moneyRows(lab, std::nullopt, false);
        const QList<qint64> money = ids(*db, QStringLiteral("Select ID From Accounts Where PatID=:P1 And MainID=10"), {{"P1", kId}});
        QVERIFY_THROWS_EXCEPTION(DbError, post(*db, lab, money, {newWork}));
        // The laboratory had three unposted rows before, two in March and one in April. Finding
        // three again means the money updates were rolled back together with the refused work.
        QCOMPARE(rowCount(*db, fresh), 3); // no money row was posted
    }
};

QTEST_GUILESS_MAIN(TestPartyAccount)
#include "tst_partyaccount.moc"
