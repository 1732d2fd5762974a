// Runs on both engines: CUSPWELL_BOTH_ENGINES
// The datasets under Qt's own item model checker, through every change a screen makes: rows
// appended, removed and edited, filters switched, contents replaced, live rows posted, cancelled
// and deleted, details following their master. The checker stops the test program at the first
// broken promise of the item model contract (a signal out of range or out of order, a count or a
// parent that does not add up).
#include "ScratchDatabase.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/MemTable.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {

using Tester = QAbstractItemModelTester;

// Keeps the rows whose Fee is at least `least`.
std::function<bool(const AbstractDataset&, int)> feeAtLeast(double least)
{
    return [least](const AbstractDataset& rows, int storageRow) {
        return rows.storageValue(storageRow, rows.fieldIndex(QStringLiteral("Fee"))).toDouble() >= least;
    };
}

} // namespace

class TestItemModel : public QObject
{
    Q_OBJECT

private:
    // Patients(ID, Name, Fee) with four rows and Visits(ID, PatID, Note), two visits a patient.
    static void makeTables(ScratchDatabase& db)
    {
        DbConnection& c = db.connection();
        c.exec(QStringLiteral("CREATE TABLE Patients (%1, Name VARCHAR(50), Fee DOUBLE)").arg(db.keyColumn()));
        c.exec(QStringLiteral("CREATE TABLE Visits (%1, PatID INT, Note VARCHAR(50))").arg(db.keyColumn()));
        const QStringList names = {QStringLiteral("Ahmad"), QStringLiteral("Basim"), QStringLiteral("Lina"),
                                   QStringLiteral("Rana")};
        for (int i = 0; i < names.size(); ++i) {
            c.exec(QStringLiteral("INSERT INTO Patients (Name, Fee) VALUES (:N, :F)"),
                   {{QStringLiteral("N"), names.at(i)}, {QStringLiteral("F"), 10.0 * (i + 1)}});
            for (int v = 1; v <= 2; ++v)
                c.exec(QStringLiteral("INSERT INTO Visits (PatID, Note) VALUES (:P, :N)"),
                       {{QStringLiteral("P"), i + 1}, {QStringLiteral("N"), QStringLiteral("visit %1").arg(v)}});
        }
    }

private slots:
    void aMemTableKeepsTheContract()
    {
        MemTable table(QStringLiteral("FDMemTableAcc"));
        Tester tester(&table, Tester::FailureReportingMode::Fatal);

        table.setFields({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Fee")});
        for (int i = 1; i <= 6; ++i)
            table.appendRow({{QStringLiteral("ID"), i}, {QStringLiteral("Name"), QStringLiteral("row %1").arg(i)},
                             {QStringLiteral("Fee"), 5.0 * i}});
        QCOMPARE(table.rowCount(), 6);

        // Edits, by the dataset's calls and by the item model's.
        table.setValue(2, QStringLiteral("Name"), QStringLiteral("renamed"));
        QVERIFY(table.setData(table.index(3, 2), 99.5));
        table.setReadOnlyFields({QStringLiteral("ID")});
        QVERIFY(!table.setData(table.index(0, 0), 7));
        table.setCaption(QStringLiteral("Fee"), QStringLiteral("الأجر"));

        // A filter on, changed, rows appended and removed under it, off again.
        table.setFilterFunction(feeAtLeast(15));
        table.setFiltered(true);
        QCOMPARE(table.rowCount(), 4);
        table.setFilterFunction(feeAtLeast(25));
        QCOMPARE(table.rowCount(), 3);
        table.appendRow({{QStringLiteral("ID"), 7}, {QStringLiteral("Fee"), 1.0}}); // shown, though outside the filter
        QCOMPARE(table.rowCount(), 4);
        table.setCurrentRow(1);
        table.removeRow(1);
        table.removeRow(table.rowCount() - 1);
        table.setFiltered(false);
        QCOMPARE(table.rowCount(), 5);

        // Rows removed at the start, the current one and the end; the last one of all.
        table.setCurrentRow(2);
        table.removeRow(0);
        table.removeRow(table.currentRow());
        table.removeRow(table.rowCount() - 1);
        while (table.rowCount() > 0)
            table.removeRow(0);
        table.appendRow();

        // Content replaced: by a copy of another dataset, emptied, given other fields.
        MemTable other;
        other.setFields({QStringLiteral("Code"), QStringLiteral("Price")});
        other.appendRow({{QStringLiteral("Code"), QStringLiteral("c0")}, {QStringLiteral("Price"), 100}});
        table.loadFrom(other);
        QCOMPARE(table.columnCount(), 2);
        table.clear();
        QCOMPARE(table.rowCount(), 0);
        table.appendRow({{QStringLiteral("Code"), QStringLiteral("a1")}});
        table.setFields({QStringLiteral("One")});
        QCOMPARE(table.rowCount(), 0);
    }

    void aMemTableLoadedFromAStatementKeepsTheContract()
    {
        SCRATCH_DATABASE(db);
        makeTables(db);
        MemTable table;
        Tester tester(&table, Tester::FailureReportingMode::Fatal);
        table.loadFromQuery(db.connection(), QStringLiteral("SELECT * FROM Patients ORDER BY ID"));
        QCOMPARE(table.rowCount(), 4);
        table.loadFromQuery(db.connection(), QStringLiteral("SELECT * FROM Visits WHERE PatID = :P ORDER BY ID"),
                            {{QStringLiteral("P"), 2}});
        QCOMPARE(table.rowCount(), 2);
        table.loadFromQuery(db.connection(), QStringLiteral("SELECT * FROM Visits WHERE PatID = 99"));
        QCOMPARE(table.rowCount(), 0);
    }

    void aLiveDatasetKeepsTheContract()
    {
        SCRATCH_DATABASE(db);
        makeTables(db);
        Dataset patients(&db.connection(), QStringLiteral("FDQueryPatients"));
        Tester tester(&patients, Tester::FailureReportingMode::Fatal);
        patients.setSql(QStringLiteral("SELECT * FROM Patients ORDER BY ID"));
        patients.open();
        QCOMPARE(patients.rowCount(), 4);
        patients.setUpdateTable(QStringLiteral("Patients"));

        // Edited and posted, by the dataset's calls and by a grid's setData (posted at once).
        patients.setCurrentRow(1);
        patients.setValue(QStringLiteral("Name"), QStringLiteral("Basim Haddad"));
        patients.post();
        QVERIFY(patients.setData(patients.index(2, patients.fieldIndex(QStringLiteral("Fee"))), 31.5));
        // An edit cancelled puts the value back.
        patients.setValue(QStringLiteral("Fee"), 1);
        patients.cancel();

        // Appended: posted by moving away, cancelled, left blank and dropped.
        patients.append();
        patients.setValue(QStringLiteral("Name"), QStringLiteral("Omar"));
        patients.first();
        QCOMPARE(patients.rowCount(), 5);
        patients.append();
        patients.cancel();
        QCOMPARE(patients.rowCount(), 5);
        patients.setContentFields({QStringLiteral("Name")});
        patients.append();
        patients.first(); // nothing typed: no row stored, none left shown
        QCOMPARE(patients.rowCount(), 5);

        // Deleted: a stored row, in the middle and at the end.
        patients.setCurrentRow(2);
        patients.deleteCurrent();
        patients.last();
        patients.deleteCurrent();
        QCOMPARE(patients.rowCount(), 3);

        // A filter over the live rows; an edit and a delete under it.
        patients.setFilterFunction(feeAtLeast(20));
        patients.setFiltered(true);
        patients.first();
        patients.setValue(QStringLiteral("Name"), QStringLiteral("filtered edit"));
        patients.post();
        patients.deleteCurrent();
        patients.setFiltered(false);

        // Rows another workstation wrote, read again; closed and opened.
        db.connection().exec(QStringLiteral("INSERT INTO Patients (Name, Fee) VALUES ('Sara', 70)"));
        patients.refresh();
        patients.close();
        QCOMPARE(patients.rowCount(), 0);
        patients.open();
        QVERIFY(patients.rowCount() > 0);
    }

    void aRefusedGridEditKeepsTheContract()
    {
        SCRATCH_DATABASE(db);
        makeTables(db);
        Dataset patients(&db.connection(), QStringLiteral("FDQueryPatients"));
        Tester tester(&patients, Tester::FailureReportingMode::Fatal);
        patients.setSql(QStringLiteral("SELECT ID, Name, Fee, 'x' AS Shown FROM Patients ORDER BY ID"));
        patients.open();
        patients.setUpdateTable(QStringLiteral("Patients"));
        // The column is not one of the table's: the post is refused and the edit undone.
        QSignalSpy refused(&patients, &Dataset::errorOccurred);
        QVERIFY(!patients.setData(patients.index(1, patients.fieldIndex(QStringLiteral("Shown"))), QStringLiteral("y")));
        QCOMPARE(refused.count(), 1);
        QCOMPARE(patients.value(1, QStringLiteral("Shown")).toString(), QStringLiteral("x"));
    }

    void aDetailFollowingItsMasterKeepsTheContract()
    {
        SCRATCH_DATABASE(db);
        makeTables(db);
        Dataset patients(&db.connection(), QStringLiteral("FDQueryPatients"));
        Dataset visits(&db.connection(), QStringLiteral("FDQueryVisits"));
        Tester masterTester(&patients, Tester::FailureReportingMode::Fatal);
        Tester detailTester(&visits, Tester::FailureReportingMode::Fatal);
        patients.setSql(QStringLiteral("SELECT * FROM Patients ORDER BY ID"));
        visits.setSql(QStringLiteral("SELECT * FROM Visits WHERE PatID = :P ORDER BY ID"));
        visits.setUpdateTable(QStringLiteral("Visits"));
        visits.setMaster(&patients, {{QStringLiteral("P"), QStringLiteral("ID")}});
        patients.open();
        QCOMPARE(visits.rowCount(), 2);
        // An unposted edit of the detail is posted as the master moves on.
        visits.setValue(QStringLiteral("Note"), QStringLiteral("changed"));
        patients.next();
        QCOMPARE(visits.rowCount(), 2);
        visits.append();
        visits.setValue(QStringLiteral("PatID"), patients.value(QStringLiteral("ID")));
        patients.last();
        // The master filtered down to nothing: the detail closes.
        patients.setFilterFunction([](const AbstractDataset&, int) { return false; });
        patients.setFiltered(true);
        QCOMPARE(visits.rowCount(), 0);
        patients.setFiltered(false);
        QCOMPARE(visits.rowCount(), 2);
        patients.close();
        QCOMPARE(visits.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestItemModel)
#include "tst_itemmodel.moc"
