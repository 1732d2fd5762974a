// CUSPWELL_BOTH_ENGINES
#include "accounts/rules/MaterialRules.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlDates.h"
#include "tests/support/TestProgramFolder.h"

#include <QTest>

using namespace MaterialRules;

// Makes the two enums usable as test data columns. The macro has to stand outside any namespace
// and ahead of the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(MaterialRules::LookupField)
Q_DECLARE_METATYPE(MaterialRules::Found)

namespace {

constexpr qint64 kA = 7; // shares its id with a patient and a laboratory
constexpr qint64 kB = 8;
constexpr qint64 kNone = 9; // a distributor without materials

// Every row gets the same date, so the date cannot decide which movement of a material is the
// latest; the order of insertion does.
void addMat(DbConnection& db, qint64 owner, const QString& code, const QString& name, double price,
            const QString& unit = QStringLiteral("box"))
{
    db.exec(QStringLiteral("Insert Into Mat (OrdID, MatNo, MatName, UnitPrice, unit, totIn, totout, Date, Posted)"
                           " Values (:O, :N, :M, :P, :U, 5, 0, :D, 0)"),
            {{"O", owner}, {"N", code}, {"M", name}, {"P", price}, {"U", unit},
             {"D", SqlDates::toDb(QDateTime(QDate(2026, 3, 2), QTime(9, 0)))}});
}

// The distributors get fixed ids so that the tests can name them. Three materials belong to kA and
// five to kB, and the deletion test counts on both figures. The row x9 must come after X9, because
// the lookup of that code expects the later price of 22.
void fixture(DbConnection& db)
{
    db.exec(QStringLiteral("Insert Into Orders (ID, OrderName) Values (7, 'Dental Supply')"));
    db.exec(QStringLiteral("Insert Into Orders (ID, OrderName) Values (8, 'Medi Trade')"));
    db.exec(QStringLiteral("Insert Into Orders (ID, OrderName) Values (9, 'Empty One')"));
    addMat(db, kA, QStringLiteral("C1"), QStringLiteral("Composite Resin A2"), 10, QStringLiteral("tube"));
    addMat(db, kA, QStringLiteral("C2"), QStringLiteral("Composite Resin A3"), 11, QStringLiteral("tube"));
    addMat(db, kA, QStringLiteral("G1"), QStringLiteral("Gloves"), 3);
    addMat(db, kB, QStringLiteral("X9"), QStringLiteral("Xray Film"), 20);
    addMat(db, kB, QStringLiteral("x9"), QStringLiteral("Xray Film"), 22); // the latest movement of that code
    addMat(db, kB, QStringLiteral("G1"), QStringLiteral("Gloves Latex"), 4);
    addMat(db, kB, QStringLiteral("B5"), QStringLiteral("Bond Agent"), 30, QStringLiteral("bottle"));
    addMat(db, kB, QStringLiteral("P%"), QStringLiteral("Pumice 100%"), 6);
}

} // namespace

// The line total, the list of columns behind it and the values for filling a row are checked on
// plain values. The lookups and the changes to distributors run against a database filled by
// fixture.
class TestMaterialRules : public QObject
{
    Q_OBJECT

private slots:
    // The rule is quantity x price - discount. The quantity is the received one, or the issued one
    // when the received is 0 or empty: 0 received and 3 issued at 5 give 15, while 2 received and
    // 3 issued give 10.
    void lineTotal_data()
    {
        QTest::addColumn<QVariant>("totIn");
        QTest::addColumn<QVariant>("totOut");
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QVariant>("discount");
        QTest::addColumn<QVariant>("expected");
        const QVariant none;
        QTest::newRow("issued only") << QVariant(0) << QVariant(3) << QVariant(5) << none << QVariant(15.0);
        QTest::newRow("received wins") << QVariant(2) << QVariant(3) << QVariant(5) << none << QVariant(10.0);
        QTest::newRow("empty received") << none << QVariant(3) << QVariant(5) << none << QVariant(15.0);
        // A missing price gives an empty total, not 0, so that an unfinished row does not look
        // like a free one. The same holds for a price of blanks and for a row without any
        // quantity.
        QTest::newRow("empty price") << QVariant(2) << QVariant(0) << none << none << none;
        QTest::newRow("blank price") << QVariant(2) << QVariant(0) << QVariant(QStringLiteral(" ")) << none << none;
        QTest::newRow("no quantity") << none << none << QVariant(5) << none << none;
        QTest::newRow("discount") << QVariant(2) << QVariant(0) << QVariant(5) << QVariant(1) << QVariant(9.0);
        // The discount is taken off once from the line, not from each unit: 4 x 2.5 - 0.5 = 9.5.
        QTest::newRow("discount on issued") << QVariant(0) << QVariant(4) << QVariant(2.5) << QVariant(0.5)
                                            << QVariant(9.5);
        QTest::newRow("typed texts") << QVariant(QStringLiteral("2")) << QVariant() << QVariant(QStringLiteral("7.5"))
                                     << QVariant(QStringLiteral("")) << QVariant(15.0);
    }
    void lineTotal()
    {
        QFETCH(QVariant, totIn);
        QFETCH(QVariant, totOut);
        QFETCH(QVariant, price);
        QFETCH(QVariant, discount);
        QFETCH(QVariant, expected);
        const QVariant total = MaterialRules::lineTotal(totIn, totOut, price, discount);
        // Emptiness is compared first, because a null QVariant converts to 0 and would pass for a
        // total of zero.
        QCOMPARE(total.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(total.toDouble(), expected.toDouble());
    }

    void columnsThatChangeTheTotal()
    {
        // The last entry shows that the case of the column name does not matter. TotPrice belongs
        // to the other list because it is the result and not one of the inputs.
        for (const char* f : {"totIn", "totout", "UnitPrice", "Del", "TOTIN"})
            QVERIFY2(changesLineTotal(QString::fromLatin1(f)), f);
        for (const char* f : {"TotPrice", "MatName", "Date", "Qnty"})
            QVERIFY2(!changesLineTotal(QString::fromLatin1(f)), f);
    }

    // The chosen distributor's materials are searched first, and the others' only when that finds
    // nothing. A code must match as a whole and a name in part, both without regard to case.
    // Several rows of one code fill from the latest, whereas several names are offered for a
    // choice.
    void findMaterial_data()
    {
        QTest::addColumn<LookupField>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("distributor");
        QTest::addColumn<Found>("found");
        QTest::addColumn<int>("offered");   // rows left in the table
        QTest::addColumn<double>("price");  // of the row that fills (Fill only)
        const auto C = LookupField::Code;
        const auto N = LookupField::Name;
        QTest::newRow("code at the chosen, other case") << C << QStringLiteral("c1") << kA << Found::Fill << 1 << 10.0;
        QTest::newRow("code at both: the chosen one's") << C << QStringLiteral("G1") << kA << Found::Fill << 1 << 3.0;
        // kA has no such code, so both rows of kB are found, X9 and x9. The later one is the
        // current row and gives 22.
        QTest::newRow("code elsewhere: the last row") << C << QStringLiteral("X9") << kA << Found::Fill << 2 << 22.0;
        QTest::newRow("code nowhere") << C << QStringLiteral("ZZ") << kA << Found::Nothing << 0 << 0.0;
        // As an SQL pattern, C_ would match C1 and C2.
        QTest::newRow("code is no pattern") << C << QStringLiteral("C_") << kA << Found::Nothing << 0 << 0.0;
        QTest::newRow("code with a percent sign") << C << QStringLiteral("p%") << kA << Found::Fill << 1 << 6.0;
        QTest::newRow("name: two at the chosen") << N << QStringLiteral("RESIN") << kA << Found::Choose << 2 << 0.0;
        QTest::newRow("name: one at the chosen") << N << QStringLiteral("glov") << kA << Found::Fill << 1 << 3.0;
        QTest::newRow("name: one elsewhere") << N << QStringLiteral("bond") << kA << Found::Fill << 1 << 30.0;
        // kNone has no materials, so the search goes straight on to the others and finds the two
        // films of kB.
        QTest::newRow("name: two elsewhere") << N << QStringLiteral("xRaY") << kNone << Found::Choose << 2 << 0.0;
        QTest::newRow("name: none") << N << QStringLiteral("amalgam") << kA << Found::Nothing << 0 << 0.0;
        QTest::newRow("name: a percent sign is itself") << N << QStringLiteral("0%") << kA << Found::Fill << 1 << 6.0;
        // As an SQL pattern the underscore would match every name that is not empty.
        QTest::newRow("name: an underscore is itself") << N << QStringLiteral("_") << kA << Found::Nothing << 0 << 0.0;
        // Blanks count as no input; otherwise a search by part of a name could match names that
        // contain spaces.
        QTest::newRow("nothing typed") << N << QStringLiteral("  ") << kA << Found::Nothing << 0 << 0.0;
    }
    void findMaterial()
    {
        QFETCH(LookupField, field);
        QFETCH(QString, typed);
        QFETCH(qint64, distributor);
        QFETCH(Found, found);
        QFETCH(int, offered);
        QFETCH(double, price);
        CUSPWELL_TEST_FOLDER(f);
        const auto db = f.openConnection();
        fixture(*db);
        MemTable matches;
        QCOMPARE(MaterialRules::findMaterial(*db, matches, field, typed, distributor), found);
        // When nothing is found the contents of the table are not checked, so callers should go by
        // the result and not by the rows.
        if (found == Found::Nothing)
            return;
        QCOMPARE(matches.recordCount(), offered);
        // For Fill the lookup also leaves the current row on the material to use, which matters
        // when several rows were found.
        if (found == Found::Fill)
            QCOMPARE(matches.value(matches.currentRow(), QStringLiteral("UnitPrice")).toDouble(), price);
        // As soon as the chosen distributor has matches, no row of another one may be offered
        // beside them.
        if (found == Found::Choose && distributor == kA)
            for (int r = 0; r < matches.recordCount(); ++r)
                QCOMPARE(matches.value(r, QStringLiteral("OrdID")).toLongLong(), kA);
    }

    void fillValuesPutTheChosenDistributor()
    {
        MemTable found;
        found.setFields({QStringLiteral("id"), QStringLiteral("OrdID"), QStringLiteral("MatNo"), QStringLiteral("MatName"),
                         QStringLiteral("UnitPrice"), QStringLiteral("unit"), QStringLiteral("totIn")});
        // The material found belongs to kB and has a received quantity of 12; both must differ
        // from what ends up in the new row.
        found.appendRow({{QStringLiteral("OrdID"), kB}, {QStringLiteral("MatNo"), QStringLiteral("B5")},
                         {QStringLiteral("MatName"), QStringLiteral("Bond Agent")}, {QStringLiteral("UnitPrice"), 30},
                         {QStringLiteral("unit"), QStringLiteral("bottle")}, {QStringLiteral("totIn"), 12}});
        // Code, name, price and unit come from the row found, while the distributor's id and name
        // come from the arguments. That way a material known from kB is entered as a purchase from
        // kA.
        const QVariantMap v = fillValues(found, 0, kA, QStringLiteral("Dental Supply"));
        QCOMPARE(v.value(QStringLiteral("OrdID")).toLongLong(), kA);
        QCOMPARE(v.value(QStringLiteral("OrderName")).toString(), QStringLiteral("Dental Supply"));
        QCOMPARE(v.value(QStringLiteral("MatNo")).toString(), QStringLiteral("B5"));
        QCOMPARE(v.value(QStringLiteral("MatName")).toString(), QStringLiteral("Bond Agent"));
        QCOMPARE(v.value(QStringLiteral("UnitPrice")).toDouble(), 30.0);
        QCOMPARE(v.value(QStringLiteral("unit")).toString(), QStringLiteral("bottle"));
        QCOMPARE(v.value(QStringLiteral("Qnty")).toInt(), 1);
        // The new row starts at one piece received; the 12 of the old movement is not carried
        // over.
        QCOMPARE(v.value(QStringLiteral("totIn")).toInt(), 1);
        QCOMPARE(v.value(QStringLiteral("totout")).toInt(), 0);
    }

    void deletingADistributorKeepsItsPayments()
    {
        CUSPWELL_TEST_FOLDER(f);
        const auto db = f.openConnection();
        fixture(*db);
        // All four payments carry PatID 7 and differ in MainID, where 20 stands for a distributor,
        // 10 for a laboratory and 0 for a patient. Any query on Accounts has to test both columns.
        const QString money = QStringLiteral("Insert Into Accounts (PatID, MainID, Wit, Del, Posted) Values (:P, :M, :W, :D, 0)");
        db->exec(money, {{"P", kA}, {"M", 20}, {"W", 40}, {"D", 2}});
        db->exec(money, {{"P", kA}, {"M", 20}, {"W", 60}, {"D", 0}});
        db->exec(money, {{"P", kA}, {"M", 0}, {"W", 500}, {"D", 0}});  // the patient of the same id
        db->exec(money, {{"P", kA}, {"M", 10}, {"W", 700}, {"D", 0}}); // the laboratory of the same id

        const KeptPayments kept = paymentsOf(*db, kA);
        // Just the first two payments count: 40 + 60 = 100 paid and 2 + 0 = 2 discount.
        QCOMPARE(kept.count, 2);
        QCOMPARE(kept.paid, 100.0);
        QCOMPARE(kept.discount, 2.0);

        // The result equals the number of the distributor's materials: C1, C2 and G1.
        QCOMPARE(deleteDistributor(*db, kA), 3);
        QCOMPARE(db->scalar(QStringLiteral("Select Count(*) From Orders Where ID=7")).toInt(), 0);
        QCOMPARE(db->scalar(QStringLiteral("Select Count(*) From Mat Where OrdID=7")).toInt(), 0);
        QCOMPARE(db->scalar(QStringLiteral("Select Count(*) From Mat Where OrdID=8")).toInt(), 5);
        // All four payments survive, the distributor's own two as well as those of the patient and
        // the laboratory.
        QCOMPARE(db->scalar(QStringLiteral("Select Count(*) From Accounts Where PatID=7")).toInt(), 4);
    }

    void deletingAMissingDistributorDeletesNothing()
    {
        CUSPWELL_TEST_FOLDER(f);
        const auto db = f.openConnection();
        fixture(*db);
        addMat(*db, 99, QStringLiteral("Q1"), QStringLiteral("Orphan"), 1); // no Orders row 99
        // A missing Orders row is an error and not a deletion of nothing, and the material that
        // still names distributor 99 must be there afterwards.
        QVERIFY_THROWS_EXCEPTION(DbError, deleteDistributor(*db, 99));
        QCOMPARE(db->scalar(QStringLiteral("Select Count(*) From Mat Where OrdID=99")).toInt(), 1);
    }

    void addingADistributorGivesItsId()
    {
        CUSPWELL_TEST_FOLDER(f);
        const auto db = f.openConnection();
        fixture(*db);
        const qint64 id = addDistributor(*db, QStringLiteral("Nour Dental"));
        // The fixture's highest id is 9, so a new row must come after it.
        QVERIFY(id > 9);
        QCOMPARE(db->scalar(QStringLiteral("Select OrderName From Orders Where ID=:I"), {{"I", id}}).toString(),
                 QStringLiteral("Nour Dental"));
    }
};

// Runs with a core application and no GUI, so the rules tested here must not come to need widgets.
// The moc include below is required because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestMaterialRules)
#include "tst_materialrules.moc"
