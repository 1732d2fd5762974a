// Runs on both engines: CUSPWELL_BOTH_ENGINES
// The grid's model under Qt's own item model checker, over an in-memory table and over a live
// dataset, through what the grid and its screens do to it: captions, read-only and check-box
// columns, row marks and the current row, edits and ticks, refused posts, rows coming and going in
// the dataset, the search panel's filter, another dataset in place of the first. The checker stops
// the test program at the first broken promise of the item model contract.
#include "tests/platform/db/ScratchDatabase.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/MemTable.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridSearchPanel.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using Tester = QAbstractItemModelTester;

std::unique_ptr<MemTable> makeTable(int rows)
{
    auto table = std::make_unique<MemTable>(QStringLiteral("FDMemTableAcc"));
    table->setFields({QStringLiteral("ID"), QStringLiteral("Notes"), QStringLiteral("Amount"), QStringLiteral("Posted")});
    for (int i = 1; i <= rows; ++i)
        table->appendRow({{QStringLiteral("ID"), i},
                          {QStringLiteral("Notes"), QStringLiteral("row %1").arg(i)},
                          {QStringLiteral("Amount"), 10.0 * i},
                          {QStringLiteral("Posted"), i % 2 == 0}});
    table->first();
    return table;
}

} // namespace

class TestGridItemModel : public QObject
{
    Q_OBJECT

private slots:
    void theGridModelKeepsTheContract()
    {
        auto table = makeTable(5);
        GridModel model;
        Tester tester(&model, Tester::FailureReportingMode::Fatal);
        model.setSourceModel(table.get());
        QCOMPARE(model.rowCount(), 5);

        // What the grid adds on top of the rows.
        model.setCaption(QStringLiteral("Amount"), QStringLiteral("المبلغ"));
        model.setReadOnly(QStringLiteral("ID"), true);
        model.setCheckBox(QStringLiteral("Posted"), true);
        model.setCheckBox(QStringLiteral("Notes"), true);
        model.setCheckBox(QStringLiteral("Notes"), false);
        QList<int> failed{3};
        model.setRowStateFunction([&failed](int row) {
            return failed.contains(row) ? GridRowState::SaveFailed : GridRowState::Normal;
        });
        for (int row : {0, 2, 4, 2, -1, 1})
            model.setCurrentRow(row);
        model.setCurrentRowEdited(true);
        failed = {0, 4};
        model.refreshRowStates();

        // Edits and ticks through the grid model.
        QVERIFY(model.setData(model.index(1, 2), 12.5));
        const QModelIndex posted = model.index(2, 3);
        QVERIFY(model.setData(posted, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(model.data(posted, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(!model.setData(model.index(1, 1), Qt::Checked, Qt::CheckStateRole)); // not a check box
        model.setAllReadOnly(true);
        QVERIFY(!(model.flags(posted) & Qt::ItemIsUserCheckable));
        model.setAllReadOnly(false);

        // Rows coming and going in the table while the marks point at rows.
        model.setCurrentRow(4);
        table->removeRow(4);
        table->removeRow(0);
        model.setCurrentRow(3);
        model.refreshRowStates();
        table->appendRow({{QStringLiteral("ID"), 9}});
        table->setValue(0, QStringLiteral("Amount"), 1);
        table->setFilterFunction([](const AbstractDataset& rows, int storageRow) {
            return rows.storageValue(storageRow, rows.fieldIndex(QStringLiteral("Amount"))).toDouble() > 20;
        });
        table->setFiltered(true);
        model.refreshRowStates();
        table->setFiltered(false);
        table->clear();
        model.refreshRowStates();
        model.setCurrentRow(0);

        // Another table in its place, then none.
        auto other = makeTable(2);
        model.setSourceModel(other.get());
        model.setCurrentRow(1);
        model.setSourceModel(nullptr);
        QCOMPARE(model.rowCount(), 0);
        model.refreshRowStates();
    }

    void aGridOnALiveDatasetKeepsTheContract()
    {
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        c.exec(QStringLiteral("CREATE TABLE TblUser (%1, FormName VARCHAR(20), CanView INT, Required VARCHAR(20) NOT NULL)")
                   .arg(db.keyColumn()));
        for (const char* form : {"a", "b", "c", "d"})
            c.exec(QStringLiteral("INSERT INTO TblUser (FormName, CanView, Required) VALUES (:F, 0, 'x')"),
                   {{QStringLiteral("F"), QString::fromLatin1(form)}});
        Dataset rights(&c, QStringLiteral("FDQueryRights"));
        rights.setSql(QStringLiteral("SELECT * FROM TblUser ORDER BY ID"));
        rights.open();
        rights.setUpdateTable(QStringLiteral("TblUser"));

        ScriptedPrompter prompter;
        DataGrid grid;
        Tester tester(grid.gridModel(), Tester::FailureReportingMode::Fatal);
        grid.setDataset(&rights);
        grid.setCheckBoxColumn(QStringLiteral("CanView"), true);
        GridSearchPanel search(&grid, QStringLiteral("بحث"));
        grid.resize(600, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        GridModel& model = *grid.gridModel();

        // A tick posted at once; a refused post undone and reported, never thrown.
        const int canView = grid.columnOf(QStringLiteral("CanView"));
        QVERIFY(model.setData(model.index(1, canView), Qt::Checked, Qt::CheckStateRole));
        QSignalSpy refused(&model, &GridModel::editFailed);
        QVERIFY(!model.setData(model.index(2, grid.columnOf(QStringLiteral("Required"))), QVariant()));
        QCOMPARE(refused.count(), 1);
        QCOMPARE(prompter.shown().size(), 1);

        // The search panel's filter on and off, and rows appended, cancelled and deleted.
        search.searchBox()->setText(QStringLiteral("b"));
        QCOMPARE(model.rowCount(), 1);
        rights.append(); // shown under the filter until it goes
        QCOMPARE(model.rowCount(), 2);
        rights.cancel();
        search.searchBox()->setText(QStringLiteral("nothing like it"));
        QCOMPARE(model.rowCount(), 0);
        search.searchBox()->clear();
        QCOMPARE(model.rowCount(), 4);
        rights.append();
        rights.cancel();
        rights.setCurrentRow(3);
        rights.deleteCurrent();
        rights.refresh();
        QCOMPARE(model.rowCount(), 3);

        // The dataset closed, opened, and taken away from the grid.
        rights.close();
        rights.open();
        grid.setDataset(nullptr);
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_MAIN(TestGridItemModel)
#include "tst_itemmodel.moc"
