// The balances view PatSumBal on a small fixture, on each engine. CUSPWELL_BOTH_ENGINES
#include "tests/support/TestProgramFolder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest/QtTest>

namespace {

// One Edit row of a test case. The expected values put status 0 into the "new" columns and status
// 3 into the "old" ones; 1, 2, 4 and 5 count in neither, nor in the totals.
struct Treatment
{
    int status;        // Edit.ClrNDX
    QVariant total;    // Edit.TotalPrice (may be null)
};

// One Accounts row of a test case. Unposted payments go with status 0 treatments into the "new"
// columns, posted ones with status 3 into the "old" columns.
struct Payment
{
    bool posted;
    QVariant received; // Accounts.Dep
    QVariant discount; // Accounts.Del (may be null)
    // Stands last with a default, so the braces of a test row can stop after the discount.
    int kind = 0;      // Accounts.MainID
};

// The nine money columns, in the view's order.
const QStringList moneyColumns = {
    QStringLiteral("sumeditnew"), QStringLiteral("sumnetnew"),  QStringLiteral("balnew"),
    QStringLiteral("sumeditold"), QStringLiteral("netold"),     QStringLiteral("balold"),
    QStringLiteral("sumeditall"), QStringLiteral("netall"),     QStringLiteral("balall"),
};

} // namespace

// QTest::addColumn and QFETCH carry values through Qt's meta-type system, which has to know these
// list types. The macro specialises a template and so must stand outside any namespace.
Q_DECLARE_METATYPE(QList<Treatment>)
Q_DECLARE_METATYPE(QList<Payment>)

class tst_PatSumBal : public QObject
{
    Q_OBJECT

private slots:
    void balances_data();
    void balances();
    void onlyTheRightPatientsRowsCount();

private:
    static int addPatient(const QSqlDatabase& db, int patNo);
    static bool addTreatment(const QSqlDatabase& db, int patId, const Treatment& treatment);
    static bool addPayment(const QSqlDatabase& db, int patId, const Payment& payment);
};

// Returns the generated key and not patNo, since treatments, payments and the view refer to the
// patient by PatID. Gives -1 after a warning if the insert fails. The fixed name and fax are read
// back in balances().
int tst_PatSumBal::addPatient(const QSqlDatabase& db, int patNo)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "INSERT INTO Patients (PatNo, FirstName, LastName, FatherName, Phone, Fax, MainID) "
        "VALUES (:No, 'سامر', 'خليل', 'أحمد', '011', '099', 0)"));
    query.bindValue(QStringLiteral(":No"), patNo);
    if (!query.exec()) {
        qWarning("%s", qPrintable(query.lastError().text()));
        return -1;
    }
    return query.lastInsertId().toInt();
}

// The result is the query's active state: an insert that ran leaves it active, one that failed
// does not.
bool tst_PatSumBal::addTreatment(const QSqlDatabase& db, int patId, const Treatment& treatment)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "INSERT INTO Edit (PatID, ClrNDX, TotalPrice, Date) VALUES (:PatID, :Status, :Total, "
        "'2024-05-03 10:00:00')"));
    query.bindValue(QStringLiteral(":PatID"), patId);
    query.bindValue(QStringLiteral(":Status"), treatment.status);
    // An invalid QVariant is bound as SQL NULL, which is how a case stores a missing price.
    query.bindValue(QStringLiteral(":Total"), treatment.total);
    if (!query.exec())
        qWarning("%s", qPrintable(query.lastError().text()));
    return query.isActive();
}

// patId is written as given, so 0 can be used for a row that belongs to no patient.
bool tst_PatSumBal::addPayment(const QSqlDatabase& db, int patId, const Payment& payment)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "INSERT INTO Accounts (PatID, MainID, Posted, Dep, Del, Wit, Date) VALUES (:PatID, "
        ":Kind, :Posted, :Dep, :Del, 0, '2024-05-03 10:00:00')"));
    query.bindValue(QStringLiteral(":PatID"), patId);
    query.bindValue(QStringLiteral(":Kind"), payment.kind);
    query.bindValue(QStringLiteral(":Posted"), payment.posted ? 1 : 0);
    query.bindValue(QStringLiteral(":Dep"), payment.received);
    query.bindValue(QStringLiteral(":Del"), payment.discount);
    if (!query.exec())
        qWarning("%s", qPrintable(query.lastError().text()));
    return query.isActive();
}

void tst_PatSumBal::balances_data()
{
    QTest::addColumn<QList<Treatment>>("treatments");
    QTest::addColumn<QList<Payment>>("payments");
    // sumeditnew, sumnetnew, balnew, sumeditold, netold, balold, sumeditall, netall, balall
    QTest::addColumn<QList<double>>("expected");

    // Left invalid on purpose, to be bound as NULL.
    const QVariant none;
    QTest::newRow("no rows gives zeros") << QList<Treatment>{} << QList<Payment>{}
                                         << QList<double>{0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("null discount counts as 0")
        << QList<Treatment>{{0, 100}} << QList<Payment>{{false, 40, none}}
        << QList<double>{100, 40, 60, 0, 0, 0, 100, 40, 60};
    // In SQL, NULL + 5 is NULL, so each amount has to be turned into 0 before adding: the payment
    // gives 0 + 5 = 5, and 50 - 5 = 45.
    QTest::newRow("null amounts count as 0")
        << QList<Treatment>{{0, none}, {0, 50}} << QList<Payment>{{false, none, 5}}
        << QList<double>{50, 5, 45, 0, 0, 0, 50, 5, 45};
    // Net is received plus discount. New: 30 + 10 = 40 and 100 - 40 = 60. Old: 20 + 0 = 20 and 50
    // - 20 = 30. All: 150 - 60 = 90.
    QTest::newRow("new and old apart")
        << QList<Treatment>{{0, 100}, {3, 50}}
        << QList<Payment>{{false, 30, 10}, {true, 20, 0}}
        << QList<double>{100, 40, 60, 50, 20, 30, 150, 60, 90};
    // Each amount differs, so a wrong sum tells which status slipped in: 1010 in the first column
    // would mean that status 1 was counted as new.
    QTest::newRow("statuses 1 2 4 5 left out")
        << QList<Treatment>{{0, 10}, {1, 1000}, {2, 2000}, {3, 20}, {4, 4000}, {5, 5000}}
        << QList<Payment>{}
        << QList<double>{10, 0, 10, 20, 0, 20, 30, 0, 30};
    // Joining both tables on the patient would give 2 * 3 = 6 rows, with treatments summed to 900
    // and payments to 120. The expected 300 and 60 hold only if each side is summed by itself.
    QTest::newRow("two treatments by three payments not multiplied")
        << QList<Treatment>{{0, 100}, {0, 200}}
        << QList<Payment>{{false, 10, 0}, {false, 20, 0}, {false, 30, 0}}
        << QList<double>{300, 60, 240, 0, 0, 0, 300, 60, 240};
    // Balances are not cut off at zero: 100 - 150 = -50, 80 - (100 + 5) = -25, together -75.
    QTest::newRow("overpaid gives a negative balance")
        << QList<Treatment>{{0, 100}, {3, 80}}
        << QList<Payment>{{false, 150, 0}, {true, 100, 5}}
        << QList<double>{100, 150, -50, 80, 105, -25, 180, 255, -75};
    // Quarters and halves are exact in binary, so these values carry no rounding error.
    QTest::newRow("fractions")
        << QList<Treatment>{{0, 10.25}} << QList<Payment>{{false, 0.5, 0.25}}
        << QList<double>{10.25, 0.75, 9.5, 0, 0, 0, 10.25, 0.75, 9.5};
}

void tst_PatSumBal::balances()
{
    QFETCH(QList<Treatment>, treatments);
    QFETCH(QList<Payment>, payments);
    QFETCH(QList<double>, expected);
    // Runs once per data row, so each case starts with a database of its own.
    CUSPWELL_TEST_FOLDER(fixture);
    const QSqlDatabase db = fixture.database();
    const int patId = addPatient(db, 12);
    QVERIFY(patId > 0);
    for (const Treatment& t : treatments)
        QVERIFY(addTreatment(db, patId, t));
    for (const Payment& p : payments)
        QVERIFY(addPayment(db, patId, p));

    QSqlQuery query(db);
    query.prepare(QStringLiteral("Select * From PatSumBal Where PatID =:PatID"));
    query.bindValue(QStringLiteral(":PatID"), patId);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QVERIFY(query.next());
    QCOMPARE(query.value(QStringLiteral("PatNo")).toInt(), 12);
    QCOMPARE(query.value(QStringLiteral("FirstName")).toString(), QStringLiteral("سامر"));
    QCOMPARE(query.value(QStringLiteral("Fax")).toString(), QStringLiteral("099"));
    for (int i = 0; i < moneyColumns.size(); ++i) {
        const QVariant value = query.value(moneyColumns.at(i));
        QVERIFY2(!value.isNull(), qPrintable(moneyColumns.at(i)));
        QVERIFY2(value.typeId() == QMetaType::Double,
                 qPrintable(moneyColumns.at(i) + QLatin1String(" is ") + value.typeName()));
        QCOMPARE(value.toDouble(), expected.at(i));
    }
    // There must be exactly one row per patient, however many treatments and payments there are.
    QVERIFY(!query.next());
}

void tst_PatSumBal::onlyTheRightPatientsRowsCount()
{
    CUSPWELL_TEST_FOLDER(fixture);
    const QSqlDatabase db = fixture.database();
    const int first = addPatient(db, 1);
    const int second = addPatient(db, 2);
    const int third = addPatient(db, 3);
    QVERIFY(addTreatment(db, first, {0, 100}));
    QVERIFY(addPayment(db, first, {false, 30, 0}));
    // The second patient's rows are all old and settled, 70 - 70 = 0.
    QVERIFY(addTreatment(db, second, {3, 70}));
    QVERIFY(addPayment(db, second, {true, 70, 0}));
    // Cash-book rows carry PatID 0 and belong to no patient.
    QVERIFY(addPayment(db, 0, {false, 999, 0}));

    QSqlQuery query(db);
    // Keys rise with each insert, so this order puts the patients at indexes 0, 1 and 2 below.
    QVERIFY(query.exec(QStringLiteral("SELECT PatID, balnew, balold, balall FROM PatSumBal ORDER BY PatID")));
    QList<QList<double>> rows;
    while (query.next())
        rows << QList<double>{query.value(0).toDouble(), query.value(1).toDouble(),
                              query.value(2).toDouble(), query.value(3).toDouble()};
    // The third patient has a row without any treatment or payment, while the payment under PatID
    // 0 makes no row of its own.
    QCOMPARE(rows.size(), 3);
    // First patient: 100 - 30 = 70 as new and in total, nothing old. The key is cast because each
    // row is a list of doubles.
    QCOMPARE(rows.at(0), (QList<double>{double(first), 70, 0, 70}));
    QCOMPARE(rows.at(1), (QList<double>{double(second), 0, 0, 0}));
    QCOMPARE(rows.at(2), (QList<double>{double(third), 0, 0, 0}));
}

QTEST_GUILESS_MAIN(tst_PatSumBal)
#include "tst_patsumbal.moc"
