// CUSPWELL_BOTH_ENGINES
#include "chart/rules/ChartStore.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDates.h"
#include "tests/support/AllOrNothing.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QSqlQuery>
#include <QTest>

using namespace ChartStore;

namespace {
// Builds the patient in memory only and inserts nothing. PatNo is set apart from the id (7 gives
// 107), so code that stores one in place of the other shows up. The default birthday makes an
// adult; tests that depend on age pass their own.
ChartPatient patient(qint64 id, QDate birthDay = QDate(1980, 5, 1))
{
    ChartPatient p;
    p.patId = id;
    p.patNo = id + 100;
    p.firstName = QStringLiteral("سامي");
    p.lastName = QStringLiteral("حداد");
    p.birthDay = birthDay;
    return p;
}

} // namespace

// Each test declares its own folder and connection, so a row count such as "one work" refers to
// what that test stored itself. Tests must not rely on rows left by one another.
class TestChartStore : public QObject
{
    Q_OBJECT

private slots:
    // ensure answers true when it made the plan and false when there was one already. The second
    // call comes five minutes later, and the row count must stay at 1.
    void toothPlanIsMadeOnceFromTheAgeTemplate()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ToothPlans plans(*db);
        // Born on 1 February 2021, the patient is five on this day, which selects the milk
        // template.
        const QDate today(2026, 12, 21);
        QVERIFY(plans.ensure(patient(7, QDate(2021, 2, 1)), today, QDateTime(today, QTime(10, 0))));
        QVERIFY(!plans.ensure(patient(7, QDate(2021, 2, 1)), today, QDateTime(today, QTime(10, 5))));
        QCOMPARE(count(*db, "Select Count(*) From PatPlans Where PatID=7"), 1);
        const auto values = plans.load(7);
        QVERIFY(values);
        QCOMPARE(values->at(3), 54); // Dent14 of the milk template (age 5)
        // A patient without a plan gives an empty result, not a default plan, so callers must test
        // it before reading teeth.
        QVERIFY(!plans.load(8));

        plans.write(7, {{"Dent14", 14}, {"Dent16", 0}});
        QCOMPARE(plans.load(7)->at(3), 14);
        // Column names cannot be bound as SQL parameters, so a key that is not a tooth column has
        // to end in DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, plans.write(7, {{"Dent14=0; Drop Table Edit; --", 1}}));
    }

    // QDate() is invalid and gives no age to choose a template by. The plan must then carry the
    // permanent tooth number 18 at position 7.
    void patientWithoutABirthdayIsChartedAsAnAdult()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ToothPlans plans(*db);
        QVERIFY(plans.ensure(patient(3, QDate()), QDate(2026, 12, 21), QDateTime::currentDateTime()));
        QCOMPARE(plans.load(3)->at(7), 18);
    }

    void treatmentRowOfAPlacement()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        Treatments treatments(*db);
        NewTreatment t;
        t.patient = patient(7);
        t.item.id = 12;
        t.item.code = "c0";
        t.item.price = 100;
        t.item.main = "تيجان";
        t.item.sub1 = "Zirconia";
        t.item.no = 202;
        t.code = "c0";
        // Each tooth number is followed by a dash, the last one included. The count is a separate
        // field, and the caller keeps it in step: three numbers, dentCount 3.
        t.dentName = "14-15-16-";
        t.dentCount = 3;
        t.status = 2;
        t.penColour = 32768;
        t.date = QDate(2026, 3, 1);
        const qint64 id = treatments.insert(t);
        QVERIFY(id > 0);
        // Reads through the fixture's own connection and not through db, so the row must be
        // visible outside the connection that wrote it.
        QSqlQuery q(folder.database());
        QVERIFY(q.exec(QStringLiteral("Select DentCount, TotalPrice, TotalUnits, clr, hach, ObjectName, Sub2, clrndx, "
                                      "tfclr, patname From Edit Where ID=%1").arg(id)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 3);
        // Price 100 for 3 teeth gives 300.
        QCOMPARE(q.value(1).toDouble(), 300.0);
        QCOMPARE(q.value(2).toDouble(), 300.0);
        QCOMPARE(q.value(3).toInt(), 255); // null Clr
        QCOMPARE(q.value(4).toInt(), 1);   // null Hach
        // The object name joins the code, the date as day/month/two-digit year and sub1 with
        // underscores: 1 March 2026 becomes 01/03/26. The space at the end is part of the stored
        // text.
        QCOMPARE(q.value(5).toString(), QStringLiteral("c0_01/03/26_Zirconia "));
        // Sub2 receives the item's number 202 as text.
        QCOMPARE(q.value(6).toString(), QStringLiteral("202"));
        QCOMPARE(q.value(7).toInt(), 2);
        QCOMPARE(q.value(8).toInt(), 32768);
        QCOMPARE(q.value(9).toString(), QStringLiteral("سامي حداد"));

        const auto rows = treatments.drawnRows(7);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().id, id);
        QCOMPARE(rows.first().date, QDate(2026, 3, 1));
        // The row was stored with status 2. It is returned when the second argument is 2 or left
        // out, and not when it is 0.
        QVERIFY(treatments.drawnRows(7, 0).isEmpty());
        QCOMPARE(treatments.drawnRows(7, 2).size(), 1);
        QVERIFY(treatments.drawnRows(8).isEmpty());
    }

    // A refused storeHandles answers false and does not throw, so callers have to look at the
    // result.
    void handlesAreStoredOnlyForASingleToothBracket()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        Treatments treatments(*db);
        NewTreatment t;
        t.patient = patient(7);
        t.code = "m0";
        t.dentName = "21-";
        t.dentCount = 1;
        t.date = QDate(2026, 3, 1);
        const qint64 bracket = treatments.insert(t);
        // The same object is inserted again with two teeth. The code stays m0, so the tooth list
        // and its count are what make the difference.
        t.dentName = "21-22-";
        t.dentCount = 2;
        const qint64 twoTeeth = treatments.insert(t);
        const QStringList handles(8, QStringLiteral("1.5,2,"));
        QVERIFY(treatments.storeHandles(7, bracket, handles));
        QVERIFY(!treatments.storeHandles(7, twoTeeth, handles));
        QVERIFY(!treatments.storeHandles(8, bracket, handles)); // another patient's chart
        // The bracket was inserted first and is the first row. Its handles are those of the one
        // accepted call.
        QCOMPARE(treatments.drawnRows(7).first().handles.first(), QStringLiteral("1.5,2,"));
    }

    void laboratoryWork_data()
    {
        QTest::addColumn<bool>("withPrices");
        QTest::addColumn<int>("labId");
        QTest::addColumn<double>("labPrice");
        QTest::addColumn<QString>("labName");
        QTest::addColumn<QDate>("delivery");
        // Price 50 for each of 2 teeth gives 100, and 5 days after 1 March is 6 March.
        QTest::newRow("price list row") << true << 5 << 100.0 << "Lab A" << QDate(2026, 3, 6);
        // Without a matching price row the work is still raised: laboratory 33, price 0, no name,
        // delivery three days after 1 March.
        QTest::newRow("no price list row") << false << 33 << 0.0 << "" << QDate(2026, 3, 4);
    }
    void laboratoryWork()
    {
        QFETCH(bool, withPrices);
        QFETCH(int, labId);
        QFETCH(double, labPrice);
        QFETCH(QString, labName);
        QFETCH(QDate, delivery);
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        if (withPrices) {
            // Lab B comes first and delivers sooner, but only Lab A is Checked. Choosing by order
            // or speed would give laboratory 4, price 140 and 3 March.
            db->exec("Insert Into LabEdit (LabID, LabName, Main, sub1, Price, Days, Checked) Values (4, 'Lab B', 'Crowns', 'Zirconia', 70, 2, 0)");
            db->exec("Insert Into LabEdit (LabID, LabName, Main, sub1, Price, Days, Checked) Values (5, 'Lab A', 'Crowns', 'Zirconia', 50, 5, 1)");
        }
        Treatments treatments(*db);
        NewTreatment t;
        t.patient = patient(7);
        t.item.main = "Crowns";
        t.item.sub1 = "Zirconia";
        t.code = "c0";
        t.dentName = "14-15-";
        t.dentCount = 2;
        t.date = QDate(2026, 3, 1);
        const qint64 id = treatments.insert(t);
        LabWorks works(*db);
        QVERIFY(!works.raise(patient(8), id, QDate(2026, 3, 1))); // not that patient's treatment
        QVERIFY(works.raise(patient(7), id, QDate(2026, 3, 1)));
        QSqlQuery q(folder.database());
        QVERIFY(q.exec("Select LabID, Labprice, labName, GetDate, Date, Wrktext, EditID From Works"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), labId);
        QCOMPARE(q.value(1).toDouble(), labPrice);
        QCOMPARE(q.value(2).toString(), labName);
        // Both dates go through SqlDates, so the comparison does not depend on the form in which
        // the database driver returns them.
        QCOMPARE(SqlDates::fromDb(q.value(3)).date(), QDate(2026, 3, 1));
        QCOMPARE(SqlDates::fromDb(q.value(4)).date(), delivery);
        // The work text is the tooth list, a colon, then main and sub1 joined by a dash.
        QCOMPARE(q.value(5).toString(), QStringLiteral("14-15-:Crowns-Zirconia"));
        q.finish(); // the fixture's reading connection must not hold the file while we write
        QVERIFY(works.workOf(id) > 0);

        // Removing the treatment must take its laboratory work along, or a work would remain whose
        // EditID points to nothing.
        treatments.remove(id);
        QCOMPARE(count(*db, "Select Count(*) From Works"), 0);
        QCOMPARE(count(*db, "Select Count(*) From Edit"), 0);
    }

    void aPlacementIsStoredWithItsLaboratoryWork()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        // A second connection to the same database sees only what the first has committed, so a
        // half-finished placement would show here.
        auto observer = folder.openConnection();
        NewTreatment t;
        t.patient = patient(7);
        t.item.main = "Crowns";
        t.item.sub1 = "Zirconia";
        t.item.price = 100;
        t.item.sentToLaboratory = true;
        t.code = "c0";
        t.dentName = "14-15-";
        t.dentCount = 2;
        t.date = QDate(2026, 3, 1);
        // Sums up the database as one text that can be compared as a whole. The third number
        // counts works whose EditID matches no treatment and must stay 0.
        const auto state = [](DbConnection& on) {
            return QStringLiteral("%1 treatments, %2 works, %3 works of no treatment")
                .arg(count(on, "Select Count(*) From Edit"))
                .arg(count(on, "Select Count(*) From Works"))
                .arg(count(on, "Select Count(*) From Works Where EditID Not In (Select ID From Edit)"));
        };
        qint64 id = 0;
        // The lambda builds its own Treatments each time it runs and hands the new id out through
        // the captured variable, which is read after run().
        AllOrNothing change(*db, *observer, state, [&] { id = Treatments(*db).place(t, QDate(2026, 3, 1)); });
        QVERIFY2(change.run(), qPrintable(change.failure()));
        QVERIFY(change.failures() >= 4);
        QCOMPARE(state(*db), QStringLiteral("1 treatments, 1 works, 0 works of no treatment"));
        QCOMPARE(LabWorks(*db).workOf(id) > 0, true);
        // An item that stays in the clinic gets no work.
        t.item.sentToLaboratory = false;
        Treatments(*db).place(t, QDate(2026, 3, 1));
        QCOMPARE(state(*db), QStringLiteral("2 treatments, 1 works, 0 works of no treatment"));
    }

    void toothStatesAreStoredTogether()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ToothPlans plans(*db);
        QVERIFY(plans.ensure(patient(7), QDate(2026, 3, 1), QDateTime(QDate(2026, 3, 1), QTime(9, 0))));
        // The values are an ordered list and may name a tooth twice. Dent14 is given 54 and then
        // 0, so 0 is stored.
        plans.write(7, {{"Dent14", 54}, {"Dent15", 55}, {"Dent14", 0}});
        QCOMPARE(plans.load(7)->at(3), 0); // the last value given for a tooth
        QCOMPARE(plans.load(7)->at(4), 55);
        // The row went meanwhile (the patient file deleted it): told, not taken as stored.
        db->exec(QStringLiteral("Delete From PatPlans"));
        // An SQL update that matches no row is not an error for the database, so write has to
        // notice it and throw.
        QVERIFY_THROWS_EXCEPTION(DbError, plans.write(7, {{"Dent16", 0}}));
    }
};

QTEST_MAIN(TestChartStore)
#include "tst_chartstore.moc"
