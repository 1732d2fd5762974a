/*
 * Drives a DataGrid with its footer, editors, column chooser and navigator against in-memory
 * tables and a small SQLite database, and checks that view and dataset stay in step. Moves, edits
 * and key presses enter through the grid or navigator and are checked in the dataset or in the
 * database itself; moves made on the dataset are checked in the grid's current index. Each test
 * builds its own dataset and grid, with the dataset declared first, so the grid that was handed a
 * plain pointer to it is destroyed before it. Tests that expect an error message or a question
 * create a ScriptedPrompter before the action and read back what was shown. Clicks, key presses
 * and geometry checks come after the window is exposed, since they need a laid-out grid.
 */
#include "platform/db/DbConnection.h"
#include "platform/db/Dataset.h"
#include "platform/db/MemTable.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/ColumnChooser.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/DayCellDelegate.h"
#include "platform/grid/GridNavigator.h"
#include "tests/support/TypedKeys.h"

#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <cmath>

#include <memory>

namespace {

// Builds the four rows that most expectations here are counted from. The amounts are 10, 20.5, 30
// and none, which sum to 60.5, and Date is empty throughout. Posted is stored as a bool, as the
// integer 0 and not at all, so check boxes meet mixed kinds of value. Changing a row changes the
// numbers expected by the footer, walk and navigator tests.
std::unique_ptr<MemTable> makeTable()
{
    auto table = std::make_unique<MemTable>(QStringLiteral("FDMemTableAcc"));
    table->setFields({QStringLiteral("ID"), QStringLiteral("Date"), QStringLiteral("Amount"),
                      QStringLiteral("Notes"), QStringLiteral("Posted")});
    table->appendRow({{QStringLiteral("ID"), 1}, {QStringLiteral("Amount"), 10}, {QStringLiteral("Posted"), false}});
    table->appendRow({{QStringLiteral("ID"), 2}, {QStringLiteral("Amount"), 20.5}, {QStringLiteral("Posted"), true}});
    table->appendRow({{QStringLiteral("ID"), 3}, {QStringLiteral("Amount"), 30}, {QStringLiteral("Posted"), 0}});
    table->appendRow({{QStringLiteral("ID"), 4}, {QStringLiteral("Notes"), QStringLiteral("no amount")}});
    // Appending may leave the current row elsewhere, and the tests count their moves from row 0.
    table->first();
    return table;
}

// Where a click ticks the check box of a cell.
QPoint checkBoxCentre(DataGrid& grid, const QModelIndex& index)
{
    // Asks the style where it draws the indicator instead of assuming an offset, so the click
    // lands in the box under different styles and layout directions. Without HasCheckIndicator the
    // style reserves no room for a box. visualRect() is in viewport coordinates, so the resulting
    // point has to be clicked on the viewport, not on the grid.
    QStyleOptionViewItem option;
    option.initFrom(grid.viewport());
    option.rect = grid.visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.state |= QStyle::State_Enabled;
    const QRect box = grid.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &grid);
    return box.center();
}

} // namespace

class TestDataGrid : public QObject
{
    Q_OBJECT
private slots:
    void viewFollowsDatasetRow();
    void datasetFollowsViewRow();
    void rowChangeSignalsComeBeforeTheDatasetMoves();
    void removingRowsIsNotAUserMove();
    void reloadWhileLeavingARow();
    void checkBoxClickStoresInMemTable();
    void checkBoxClickPostsLiveDataset();
    void refusedEditIsShownNotThrown();
    void refusedPostOnLeavingARow();
    void readOnlyColumnIsNotEditable();
    void footerSumsFollowFilter();
    void footerSumsAreRoundedByTheScreensRule();
    void aRowKeyHasOneHandler();
    void footerLeavesLastRowReachable_data();
    void footerLeavesLastRowReachable();
    void footerNeedsScrollBarOnlyForItsOwnRoom();
    void textEditPostsLiveDataset();
    void commitAndCancelEditor();
    void dateCellsAreEditedInDateBoxes_data();
    void dateCellsAreEditedInDateBoxes();
    void numberCellsTakeWhatIsTyped_data();
    void numberCellsTakeWhatIsTyped();
    void keyboardWalk_data();
    void keyboardWalk();
    void keyWalkHandlerTakesOver();
    void cellLeftOnColumnChange();
    void arrangementSurvivesReload();
    void fieldDelegateFollowsItsField();
    void columnChooserHidesAndReorders();
    void columnChooserCancelChangesNothing();
    void columnChooserShowsEveryColumnOfAWideGrid();
    void columnChooserOffersOnlyDefinedColumns();
    void indicatorNumbersAndMarks();
    void navigatorMovesAndInterceptsInsert();
    void navigatorDeleteAsksAndRemoves();
    void navigatorOnLiveDataset();
};

void TestDataGrid::viewFollowsDatasetRow()
{
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    QCOMPARE(grid.currentIndex().row(), 0);
    // The row is moved in three ways, by number, by last() and by locate(), because each has to
    // reach the view. ID 2 sits in row 1, as rows count from 0.
    table->setCurrentRow(2);
    QCOMPARE(grid.currentIndex().row(), 2);
    table->last();
    QCOMPARE(grid.currentIndex().row(), 3);
    QVERIFY(table->locate(QStringLiteral("ID"), 2));
    QCOMPARE(grid.currentIndex().row(), 1);
}

void TestDataGrid::datasetFollowsViewRow()
{
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    // From row 2, Down gives 3 and two Ups give 1, where ID is 2. The dataset is checked after the
    // programmatic move as well as after the keys, since both go through the view's current index.
    grid.setCurrentIndex(grid.model()->index(2, 1));
    QCOMPARE(table->currentRow(), 2);
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(table->currentRow(), 3);
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Up);
    QCOMPARE(table->currentRow(), 1);
    QCOMPARE(table->value(QStringLiteral("ID")).toInt(), 2);
}

void TestDataGrid::rowChangeSignalsComeBeforeTheDatasetMoves()
{
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    // -2 can be neither a row nor the -1 Qt uses for an invalid index, so a value still at -2
    // proves that the handler did not run.
    int datasetRowSeen = -2;
    int oldSeen = -2;
    int newSeen = -2;
    connect(&grid, &DataGrid::currentRowAboutToChange, this, [&](int oldRow, int newRow) {
        datasetRowSeen = table->currentRow();
        oldSeen = oldRow;
        newSeen = newRow;
    });
    QSignalSpy changed(&grid, &DataGrid::currentRowChanged);
    grid.setCurrentIndex(grid.model()->index(2, 0));
    QCOMPARE(oldSeen, 0);
    QCOMPARE(newSeen, 2);
    // The handler saw the dataset still on row 0 while being told about the move from 0 to 2. Code
    // connected to this signal can therefore still read or save the row being left.
    QCOMPARE(datasetRowSeen, 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);

    // A move made by the dataset is announced as changed, not as a user move.
    oldSeen = -2;
    // oldSeen was set back to -2, so finding it unchanged shows that currentRowAboutToChange
    // stayed silent, while currentRowChanged went from one emission to two.
    table->first();
    QCOMPARE(oldSeen, -2);
    QCOMPARE(changed.count(), 2);
}

void TestDataGrid::removingRowsIsNotAUserMove()
{
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    // The last row is made current so that its removal forces the view to pick another one. That
    // forced change must not look like the user leaving a row, because handlers of
    // currentRowAboutToChange would then act on a row that no longer exists.
    table->setCurrentRow(3);
    QSignalSpy aboutToChange(&grid, &DataGrid::currentRowAboutToChange);
    table->removeRow(3);
    QCOMPARE(aboutToChange.count(), 0);
    QCOMPARE(grid.currentIndex().row(), table->currentRow());
    // Appending may move the dataset to the new row. The same rule holds: no signal for a user
    // move, and the view agrees with the dataset afterwards.
    table->appendRow({{QStringLiteral("ID"), 9}});
    QCOMPARE(aboutToChange.count(), 0);
    QCOMPARE(grid.currentIndex().row(), table->currentRow());
}

void TestDataGrid::reloadWhileLeavingARow()
{
    auto table = makeTable();
    auto source = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    int reloads = 0;
    // The handler replaces the table's rows while the grid is still in the middle of
    // setCurrentIndex(), so the index the grid was heading for can go stale. A reload that
    // announced another user move would call this handler again, which the count of 1 rules out.
    connect(&grid, &DataGrid::currentRowAboutToChange, this, [&] {
        ++reloads;
        table->loadFrom(*source); // a screen that re-reads its rows when a row is committed
    });
    grid.setCurrentIndex(grid.model()->index(2, 1));
    QCOMPARE(reloads, 1);
    // Which row ends up current is left open. What has to hold is that view and dataset name the
    // same one.
    QCOMPARE(grid.currentIndex().row(), table->currentRow());
    QCOMPARE(table->recordCount(), 4);
}

void TestDataGrid::checkBoxClickStoresInMemTable()
{
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    grid.setCheckBoxColumn(QStringLiteral("Posted"), true);
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    const QModelIndex cell = grid.model()->index(0, grid.columnOf(QStringLiteral("Posted")));
    QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // A check box cell gives no display text, otherwise the stored value would be written beside
    // the box.
    QCOMPARE(cell.data(Qt::DisplayRole).toString(), QString());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, checkBoxCentre(grid, cell));
    // value(row, field) reads the given row and does not depend on where the current row is,
    // unlike value(field).
    QCOMPARE(table->value(0, QStringLiteral("Posted")).toBool(), true);
    QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Row 1 holds true: a click clears it.
    const QModelIndex second = grid.model()->index(1, cell.column());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, checkBoxCentre(grid, second));
    QCOMPARE(table->value(1, QStringLiteral("Posted")).toBool(), false);

    // Space on the current cell toggles it too.
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(2, cell.column()));
    // Row 2 holds the integer 0 rather than false, so this also shows that a number is toggled as
    // a truth value.
    QTest::keyClick(&grid, Qt::Key_Space);
    QCOMPARE(table->value(2, QStringLiteral("Posted")).toBool(), true);
}

namespace {

// A fresh SQLite file with table "TblUser", opened through the program's connection.
struct LiveDatabase
{
    // Members are destroyed in reverse order, so the connection goes first and the folder with the
    // database file is removed after it. Swapping the two would delete the file under an open
    // connection.
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> connection;

    // Qt's connection names are global to the process, so each test passes a name of its own. The
    // table is filled through a separate setup connection, which is gone before the program's
    // connection opens the same file.
    explicit LiveDatabase(const QString& name)
    {
        const QString path = dir.filePath(QStringLiteral("Data.db"));
        {
            // The inner block ends the life of both the QSqlDatabase handle and the query before
            // removeDatabase() is called. With either still alive, Qt would warn that the
            // connection is in use and leave the query invalid.
            QSqlDatabase setup = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name + QStringLiteral("_setup"));
            setup.setDatabaseName(path);
            setup.open();
            QSqlQuery query(setup);
            // Required is Not Null so that tests can make the database itself refuse a write. The
            // two rows get IDs 1 and 2, with CanView 0 in the first and 1 in the second.
            query.exec(QStringLiteral("Create Table TblUser (ID Integer Primary Key Autoincrement, "
                                      "FormName Text, CanView Boolean, Required Text Not Null)"));
            query.exec(QStringLiteral("Insert Into TblUser (FormName, CanView, Required) Values ('a', 0, 'x')"));
            query.exec(QStringLiteral("Insert Into TblUser (FormName, CanView, Required) Values ('b', 1, 'y')"));
            setup.close();
        }
        QSqlDatabase::removeDatabase(name + QStringLiteral("_setup"));
        connection = std::make_unique<DbConnection>(name);
        ConnectionSettings settings;
        settings.driverId = QStringLiteral("SQLite");
        settings.database = path;
        connection->setSettings(settings);
        connection->open();
    }
};

} // namespace

void TestDataGrid::checkBoxClickPostsLiveDataset()
{
    LiveDatabase db(QStringLiteral("grid_live_check"));
    Dataset rights(db.connection.get(), QStringLiteral("FDQueryRights"));
    rights.setSql(QStringLiteral("Select * From TblUser Order By ID"));
    // Names the table and key column that changes are written to, since the select text alone is
    // what the rows are read with.
    rights.setUpdateTable(QStringLiteral("TblUser"), QStringLiteral("ID"));
    rights.open();

    DataGrid grid;
    grid.setDataset(&rights);
    grid.setCheckBoxColumn(QStringLiteral("CanView"), true);
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    const QModelIndex cell = grid.model()->index(0, grid.columnOf(QStringLiteral("CanView")));
    // No post is called here: one click has to store the value and write it to the database. Row 0
    // goes from 0 to 1, and below row 1 goes from 1 to 0, so both directions are covered.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, checkBoxCentre(grid, cell));
    // The value is read with a query of its own, so it comes from the table and not from the rows
    // the dataset holds in memory.
    QCOMPARE(db.connection->scalar(QStringLiteral("Select CanView From TblUser Where ID = 1")).toInt(), 1);
    // Nothing may be left pending, or a later cancel could undo a tick the user already saw take
    // effect.
    QVERIFY(!rights.isModified());

    const QModelIndex second = grid.model()->index(1, cell.column());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, checkBoxCentre(grid, second));
    QCOMPARE(db.connection->scalar(QStringLiteral("Select CanView From TblUser Where ID = 2")).toInt(), 0);
}

void TestDataGrid::refusedEditIsShownNotThrown()
{
    // The prompter is not passed to the grid, yet it records what the grid shows, so it has to
    // exist before the refused write and outlive it.
    ScriptedPrompter prompter;
    LiveDatabase db(QStringLiteral("grid_live_refused"));
    Dataset rights(db.connection.get(), QStringLiteral("FDQueryRights"));
    rights.setSql(QStringLiteral("Select * From TblUser Order By ID"));
    rights.setUpdateTable(QStringLiteral("TblUser"), QStringLiteral("ID"));
    rights.open();

    DataGrid grid;
    grid.setDataset(&rights);
    QSignalSpy failed(&grid, &DataGrid::editFailed);
    // The column is NOT NULL: storing a null is refused by the database.
    const QModelIndex cell = grid.model()->index(0, grid.columnOf(QStringLiteral("Required")));
    // A refused write reaches the caller in three ways that must agree: setData() returns false,
    // editFailed is emitted once, and one error message is shown. The stored text stays 'x'.
    QVERIFY(!grid.model()->setData(cell, QVariant()));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown().at(0).kind, ScriptedPrompter::Kind::Error);
    QVERIFY(!prompter.lastText().isEmpty());
    QCOMPARE(db.connection->scalar(QStringLiteral("Select Required From TblUser Where ID = 1")).toString(),
             QStringLiteral("x"));
}

void TestDataGrid::refusedPostOnLeavingARow()
{
    ScriptedPrompter prompter;
    LiveDatabase db(QStringLiteral("grid_live_leave"));
    Dataset rights(db.connection.get(), QStringLiteral("FDQueryRights"));
    rights.setSql(QStringLiteral("Select * From TblUser Order By ID"));
    rights.setUpdateTable(QStringLiteral("TblUser"), QStringLiteral("ID"));
    // With automatic posting off, setValue() leaves the change pending instead of writing it at
    // once. This lets the refusal happen later, when the row is left.
    rights.setAutoPost(false);
    rights.open();
    DataGrid grid;
    grid.setDataset(&rights);
    rights.setValue(QStringLiteral("Required"), QVariant()); // posted when the row is left
    QVERIFY(rights.isModified());
    // The move makes the grid post row 0, and the database refuses the null. Qt does not support
    // exceptions passing through its signal and event code, so the error has to be turned into a
    // message before it gets there.
    grid.setCurrentIndex(grid.model()->index(1, 0)); // must not throw
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown().at(0).kind, ScriptedPrompter::Kind::Error);
    // Queued calls run here before the rows are compared, so the check sees the settled state. It
    // asks for agreement between view and dataset and does not say which row wins.
    QCoreApplication::processEvents();
    QCOMPARE(grid.currentIndex().row(), rights.currentRow());
    QCOMPARE(db.connection->scalar(QStringLiteral("Select Required From TblUser Where ID = 1")).toString(),
             QStringLiteral("x"));
}

void TestDataGrid::readOnlyColumnIsNotEditable()
{
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    // The field is written "id" while the table calls it "ID": field names match without regard to
    // case.
    grid.setColumnReadOnly(QStringLiteral("id"), true);
    QVERIFY(!grid.model()->index(0, grid.columnOf(QStringLiteral("ID"))).flags().testFlag(Qt::ItemIsEditable));
    QVERIFY(grid.model()->index(0, grid.columnOf(QStringLiteral("Notes"))).flags().testFlag(Qt::ItemIsEditable));

    grid.setCheckBoxColumn(QStringLiteral("Posted"), true);
    // The same index is used again after setReadOnly(). flags() asks the model at the time of the
    // call, so the change shows without fetching a new index.
    const QModelIndex posted = grid.model()->index(0, grid.columnOf(QStringLiteral("Posted")));
    QVERIFY(posted.flags().testFlag(Qt::ItemIsUserCheckable));
    grid.setReadOnly(true);
    QVERIFY(!grid.model()->index(0, grid.columnOf(QStringLiteral("Notes"))).flags().testFlag(Qt::ItemIsEditable));
    // A check box is toggled through its own flag, not through ItemIsEditable, so a read-only grid
    // has to withdraw both.
    QVERIFY(!posted.flags().testFlag(Qt::ItemIsUserCheckable));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The flags are one half of the rule. A real click on the box has to leave the value at false
    // as well.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, checkBoxCentre(grid, posted));
    QCOMPARE(table->value(0, QStringLiteral("Posted")).toBool(), false);
}

void TestDataGrid::footerSumsFollowFilter()
{
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    grid.setFooterSum(QStringLiteral("Amount"), true);
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The footer has no accessor in these tests and is found by its object name, so renaming the
    // object breaks the lookup.
    auto* footer = grid.findChild<QWidget*>(QStringLiteral("GridFooter"));
    QVERIFY(footer);
    QVERIFY(footer->isVisible());
    QVERIFY(footer->geometry().top() >= grid.viewport()->geometry().bottom());

    // 10 + 20.5 + 30 gives 60.5. The fourth row has no amount and adds nothing.
    QCOMPARE(grid.footerText(QStringLiteral("Amount")), QStringLiteral("60.5"));
    table->setFilterFunction([](const AbstractDataset& rows, int row) {
        return rows.storageValue(row, rows.fieldIndex(QStringLiteral("Amount"))).toDouble() > 15;
    });
    table->setFiltered(true);
    // The filter lets through amounts above 15, so 20.5 + 30 remains.
    QCOMPARE(grid.footerText(QStringLiteral("Amount")), QStringLiteral("50.5"));
    // Row 0 now means the first row that passes the filter, the one with 20.5. It becomes 0.1,
    // which would fail the filter, yet the sum is 0.1 + 30 = 30.1: an edited row stays in sight
    // until the filter is applied again.
    table->setValue(0, QStringLiteral("Amount"), 0.1);
    QCOMPARE(grid.footerText(QStringLiteral("Amount")), QStringLiteral("30.1"));
    table->setFiltered(false);
    // Unfiltered, the row with 10 returns: 10 + 0.1 + 30 = 40.1. That 10 is untouched confirms
    // that the edit went to the filtered row.
    QCOMPARE(grid.footerText(QStringLiteral("Amount")), QStringLiteral("40.1"));
    QVERIFY(!grid.hasFooterSum(QStringLiteral("ID")));
}

void TestDataGrid::footerSumsAreRoundedByTheScreensRule()
{
    MemTable table(QStringLiteral("FDMemTableAcc"));
    table.setFields({QStringLiteral("Amount")});
    // In binary, 0.1 + 0.2 - 0.3 leaves about 5.6e-17 instead of zero, which the footer shows when
    // no rounding is set.
    for (const double amount : {0.1, 0.2, -0.3})
        table.appendRow({{QStringLiteral("Amount"), amount}});
    DataGrid grid;
    grid.setDataset(&table);
    grid.setFooterSum(QStringLiteral("Amount"), true);
    QVERIFY(grid.footerText(QStringLiteral("Amount")) != QStringLiteral("0")); // binary residue
    // Rounds to four decimals: 5.6e-17 times 10000 rounds to 0. Adding 0.0 turns a negative zero,
    // which rounding a tiny negative sum would give, into a plain zero, so no "-0" is shown.
    // Setting the rule also has to refresh a sum that is already displayed.
    grid.setSumRounding([](double v) { return std::round(v * 10000) / 10000 + 0.0; });
    QCOMPARE(grid.footerText(QStringLiteral("Amount")), QStringLiteral("0"));
}

// Ctrl+Delete and Insert each do one thing: the last handler set for a key replaces the one
// before (a navigator attached to the grid sets its own).
void TestDataGrid::aRowKeyHasOneHandler()
{
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    int first = 0;
    int second = 0;
    grid.setRowKeyHandler(DataGrid::RowKey::Delete, [&] { ++first; });
    grid.setRowKeyHandler(DataGrid::RowKey::Delete, [&] { ++second; });
    // The second handler replaced the first instead of joining it. Were both called, one key press
    // would delete twice.
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(first, 0);
    QCOMPARE(second, 1);
    int navigatorDeletes = 0;
    GridNavigator navigator;
    navigator.setButtons(GridNavigator::All);
    navigator.setHandler(GridNavigator::Delete, [&] { ++navigatorDeletes; });
    // Attaching the navigator takes over the key, so the count in second stays at 1 from here on.
    // The record count stays at 4 because the navigator's own handler stands in for the built-in
    // delete.
    navigator.setGrid(&grid);
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(navigatorDeletes, 1);
    QCOMPARE(second, 1);
    QCOMPARE(table->recordCount(), 4);
}

void TestDataGrid::footerLeavesLastRowReachable_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("rightToLeft");
    // Scrolling per item counts rows and scrolling per pixel counts pixels, so the room taken by
    // the footer enters the scroll range differently in the two modes. The mode travels as an int
    // and is cast back in the test.
    QTest::newRow("per item") << int(QAbstractItemView::ScrollPerItem) << false;
    QTest::newRow("per pixel") << int(QAbstractItemView::ScrollPerPixel) << false;
    QTest::newRow("per item, right to left") << int(QAbstractItemView::ScrollPerItem) << true;
}

void TestDataGrid::footerLeavesLastRowReachable()
{
    QFETCH(int, mode);
    QFETCH(bool, rightToLeft);
    MemTable table;
    table.setFields({QStringLiteral("ID"), QStringLiteral("Amount")});
    for (int i = 1; i <= 60; ++i)
        table.appendRow({{QStringLiteral("ID"), i}, {QStringLiteral("Amount"), i}});
    DataGrid grid;
    if (rightToLeft)
        grid.setLayoutDirection(Qt::RightToLeft);
    grid.setVerticalScrollMode(QAbstractItemView::ScrollMode(mode));
    grid.setDataset(&table);
    grid.setIndicatorVisible(true);
    grid.setFooterSum(QStringLiteral("Amount"), true);
    grid.resize(400, 250);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCoreApplication::processEvents();
    // The numbers 1 to 60 sum to 60 * 61 / 2 = 1830.
    QCOMPARE(grid.footerText(QStringLiteral("Amount")), QStringLiteral("1830"));
    table.last();
    grid.scrollToBottom();
    // Posted layout and scroll events have to be handled before any position is measured.
    QCoreApplication::processEvents();
    const QRect lastRow = grid.visualRect(grid.model()->index(59, 0));
    // QRect::bottom() is top + height - 1, so in a viewport 200 high a row that just fits ends at
    // 199. The check accepts up to 200, one pixel of slack. isValid() comes first because an index
    // without a place in the view gives an empty rectangle that would pass the comparison.
    QVERIFY2(lastRow.isValid() && lastRow.bottom() < grid.viewport()->height() + 1,
             qPrintable(QStringLiteral("last row at %1..%2, rows end at %3")
                            .arg(lastRow.top()).arg(lastRow.bottom()).arg(grid.viewport()->height())));
    auto* footer = grid.findChild<QWidget*>(QStringLiteral("GridFooter"));
    QVERIFY(footer->geometry().top() > grid.viewport()->geometry().bottom());
    // The footer must lie below the rows and still inside the grid, not pushed out of its lower
    // edge.
    QVERIFY(footer->geometry().bottom() <= grid.rect().bottom());
}

void TestDataGrid::footerNeedsScrollBarOnlyForItsOwnRoom()
{
    // Rows that just fit without the footer and do not with it.
    MemTable table;
    table.setFields({QStringLiteral("ID"), QStringLiteral("Amount")});
    DataGrid grid;
    grid.setDataset(&table);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const int rowHeight = grid.verticalHeader()->defaultSectionSize();
    // Measured while the table is empty, so no scroll bar or footer affects the height. The
    // division drops the remainder: 270 pixels with rows of 40 give 6 rows and leave 30 unused.
    const int rowsFitting = grid.viewport()->height() / rowHeight;
    for (int i = 1; i <= rowsFitting; ++i)
        table.appendRow({{QStringLiteral("ID"), i}, {QStringLiteral("Amount"), i}});
    QCoreApplication::processEvents();
    QVERIFY(!grid.verticalScrollBar()->isVisible());
    grid.setFooterSum(QStringLiteral("Amount"), true);
    QWidget* footer = grid.findChild<QWidget*>(QStringLiteral("GridFooter"));
    QVERIFY(footer);
    // Footer, viewport and scroll bar influence each other, and a change in one can post further
    // events for the others. A fixed number of rounds lets them settle and still ends if they
    // never do.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // The number of rows has not changed, so the bar can appear only because the footer took some
    // of their room.
    QVERIFY(grid.verticalScrollBar()->isVisible());
    grid.scrollToBottom();
    QCoreApplication::processEvents();
    const QRect lastRow = grid.visualRect(grid.model()->index(rowsFitting - 1, 0));
    QVERIFY2(lastRow.bottom() < grid.viewport()->height() + 1,
             qPrintable(QStringLiteral("rows %1, last row at %2..%3, rows end at %4, bar %5/%6")
                            .arg(rowsFitting).arg(lastRow.top()).arg(lastRow.bottom()).arg(grid.viewport()->height())
                            .arg(grid.verticalScrollBar()->value()).arg(grid.verticalScrollBar()->maximum())));
    QVERIFY(footer->geometry().top() > grid.viewport()->geometry().bottom());
    // Without the footer the bar goes again.
    grid.setFooterSum(QStringLiteral("Amount"), false);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // The room goes back to the rows and the whole chain reverses: footer hidden, viewport taller,
    // no bar.
    QVERIFY(!footer->isVisible());
    QVERIFY(!grid.verticalScrollBar()->isVisible());
}

void TestDataGrid::textEditPostsLiveDataset()
{
    LiveDatabase db(QStringLiteral("grid_live_text"));
    Dataset rights(db.connection.get(), QStringLiteral("FDQueryRights"));
    rights.setSql(QStringLiteral("Select * From TblUser Order By ID"));
    rights.setUpdateTable(QStringLiteral("TblUser"), QStringLiteral("ID"));
    rights.open();
    DataGrid grid;
    grid.setDataset(&rights);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(1, grid.columnOf(QStringLiteral("FormName"))));
    grid.edit(grid.currentIndex());
    // edit() gives the focus to the editor it opens, which is how the test gets hold of it. If
    // nothing opened, the focus stays on the grid, hence the comparison with &grid.
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != &grid);
    auto* line = qobject_cast<QLineEdit*>(editor);
    QVERIFY(line);
    line->setText(QStringLiteral("المرضى"));
    // Tab commits the text and goes on to the next column of the same row. The write therefore
    // comes from the edit itself and not from leaving the row.
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(db.connection->scalar(QStringLiteral("Select FormName From TblUser Where ID = 2")).toString(),
             QStringLiteral("المرضى"));
}

// A cell holding a date opens the program's date box, and a whole date typed over its selected
// text replaces it; a day cell takes back a day.
void TestDataGrid::dateCellsAreEditedInDateBoxes_data()
{
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<bool>("dayCell");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("after");
    const QDateTime morning(QDate(2027, 6, 20), QTime(9, 30));
    QTest::newRow("date-time") << QVariant(morning) << false << QStringLiteral("1985/04/12 10:15")
                               << QStringLiteral("yyyy/MM/dd HH:mm") << QVariant(QDateTime(QDate(1985, 4, 12), QTime(10, 15)));
    QTest::newRow("a day") << QVariant(QDate(2027, 6, 20)) << false << QStringLiteral("1985/04/12")
                           << QStringLiteral("yyyy/MM/dd") << QVariant(QDate(1985, 4, 12));
    // A day cell shows no time, but the 09:30 already stored must survive: only the day part
    // changes, to 1985/04/12 09:30.
    QTest::newRow("day cell keeps the time") << QVariant(morning) << true << QStringLiteral("1985/04/12")
                                             << QStringLiteral("yyyy/MM/dd")
                                             << QVariant(QDateTime(QDate(1985, 4, 12), QTime(9, 30)));
    // At midnight there is no time to preserve, so the cell gives back a plain day instead of a
    // date with 00:00.
    QTest::newRow("day cell at midnight") << QVariant(QDateTime(QDate(2027, 6, 20), QTime(0, 0))) << true
                                          << QStringLiteral("1985/04/12") << QStringLiteral("yyyy/MM/dd")
                                          << QVariant(QDate(1985, 4, 12));
}

void TestDataGrid::dateCellsAreEditedInDateBoxes()
{
    QFETCH(QVariant, before);
    QFETCH(bool, dayCell);
    QFETCH(QString, typed);
    QFETCH(QString, format);
    QFETCH(QVariant, after);
    auto table = makeTable();
    table->setValue(0, QStringLiteral("Date"), before);
    DataGrid grid;
    grid.setDataset(table.get());
    DayCellDelegate days;
    if (dayCell)
        grid.setFieldDelegate(QStringLiteral("Date"), &days);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    const QModelIndex cell = grid.model()->index(0, grid.columnOf(QStringLiteral("Date")));
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto* box = qobject_cast<QDateTimeEdit*>(QApplication::focusWidget());
    QVERIFY(box);
    // The kind of value picks the format: a date-time is edited with hours and minutes, while a
    // day, or any value in a day cell, is edited without them.
    QCOMPARE(box->displayFormat(), format);
    // The old text is selected first so that the typed date replaces it rather than being inserted
    // into it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, typed);
    grid.commitEditor();
    QCOMPARE(table->value(0, QStringLiteral("Date")), after);
}

// A number is typed as the user types it: its decimals whole, in Latin or Arabic-Indic digits with
// either decimal separator; a cell opened and left keeps its value to the last decimal.
void TestDataGrid::numberCellsTakeWhatIsTyped_data()
{
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QString>("typed"); // empty: the cell is opened and left
    QTest::addColumn<QVariant>("after");
    QTest::newRow("decimals") << QVariant(20.5) << QStringLiteral("150.25") << QVariant(150.25);
    QTest::newRow("four decimals") << QVariant(20.5) << QStringLiteral("12.3456") << QVariant(12.3456);
    // The escapes are the digits 1, 5, 0, the Arabic decimal separator, then 2 and 5, so the
    // result is the same 150.25 as in the first row.
    QTest::newRow("Arabic-Indic digits") << QVariant(20.5) << QStringLiteral("\u0661\u0665\u0660\u066B\u0662\u0665")
                                         << QVariant(150.25);
    QTest::newRow("below zero") << QVariant(20.5) << QStringLiteral("-2.5") << QVariant(-2.5);
    // Opening a cell must not round it to the decimals the editor would show, or merely passing
    // through would alter the data.
    QTest::newRow("opened and left") << QVariant(33.3333) << QString() << QVariant(33.3333);
    QTest::newRow("a whole number") << QVariant(10) << QStringLiteral("25") << QVariant(25);
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. An editor that
    // went through a double would store ...992.
    QTest::newRow("a whole number opened and left") << QVariant(qint64(9007199254740993LL)) << QString()
                                                    << QVariant(qint64(9007199254740993LL));
}

void TestDataGrid::numberCellsTakeWhatIsTyped()
{
    QFETCH(QVariant, before);
    QFETCH(QString, typed);
    QFETCH(QVariant, after);
    auto table = makeTable();
    table->setValue(0, QStringLiteral("Amount"), before);
    DataGrid grid;
    grid.setDataset(table.get());
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    const QModelIndex cell = grid.model()->index(0, grid.columnOf(QStringLiteral("Amount")));
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != &grid);
    if (!typed.isEmpty()) {
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        typeKeys(editor, typed);
    }
    grid.commitEditor();
    const QVariant stored = table->value(0, QStringLiteral("Amount"));
    // Comparing the texts is what catches a lost last digit in the large whole number, since both
    // neighbours turn into the same double. The second comparison covers the numeric value.
    QCOMPARE(stored.toString(), after.toString());
    QCOMPARE(stored.toDouble(), after.toDouble());
}

void TestDataGrid::commitAndCancelEditor()
{
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    const QModelIndex cell = grid.model()->index(0, grid.columnOf(QStringLiteral("Notes")));
    grid.setCurrentIndex(cell);

    grid.edit(cell);
    QVERIFY(grid.isEditing());
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(line);
    line->setText(QStringLiteral("kept"));
    // Commit closes the editor as well as storing its text. The stored "kept" is then the value
    // that cancelling has to leave alone.
    grid.commitEditor();
    QVERIFY(!grid.isEditing());
    QCOMPARE(table->value(0, QStringLiteral("Notes")).toString(), QStringLiteral("kept"));

    grid.edit(cell);
    // edit() opens an editor anew, so the pointer is looked up again instead of using the one from
    // the editor already closed.
    line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(line);
    line->setText(QStringLiteral("dropped"));
    grid.cancelEditor();
    QVERIFY(!grid.isEditing());
    QCOMPARE(table->value(0, QStringLiteral("Notes")).toString(), QStringLiteral("kept"));

    // Nothing open: nothing happens.
    grid.commitEditor();
    grid.cancelEditor();
    QCOMPARE(table->value(0, QStringLiteral("Notes")).toString(), QStringLiteral("kept"));
}

void TestDataGrid::keyboardWalk_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("inEditor");
    QTest::newRow("Enter") << int(Qt::Key_Return) << false;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << false;
    // With an editor open the key arrives at the editor, not at the grid, and it has to commit
    // before the walk goes on. Both routes must end in the same cell.
    QTest::newRow("Enter in editor") << int(Qt::Key_Return) << true;
    QTest::newRow("Tab in editor") << int(Qt::Key_Tab) << true;
}

void TestDataGrid::keyboardWalk()
{
    QFETCH(int, key);
    QFETCH(bool, inEditor);
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    // The walk follows this arrangement and not the order of the table's fields. Posted is not
    // listed and so is not shown, and the false marks ID as hidden, which leaves Date, Amount,
    // Notes.
    grid.setColumns({{QStringLiteral("Date")}, {QStringLiteral("Amount")},
                     {QStringLiteral("ID"), {}, 0, false}, {QStringLiteral("Notes")}});
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    QCOMPARE(grid.visibleFields(), (QStringList{"Date", "Amount", "Notes"}));

    auto press = [&] {
        if (inEditor) {
            // An editor is opened for each press, in whatever cell the walk has reached, so the
            // test also shows that the new current cell can be edited.
            grid.edit(grid.currentIndex());
            QWidget* editor = QApplication::focusWidget();
            QVERIFY(editor && editor != &grid);
            QTest::keyClick(editor, Qt::Key(key));
            QCoreApplication::processEvents(); // Enter closes an editor through a queued call
        } else {
            QTest::keyClick(&grid, Qt::Key(key));
        }
    };
    grid.setCurrentIndex(grid.model()->index(0, grid.columnOf(QStringLiteral("Date"))));
    press();
    QCOMPARE(grid.currentField(), QStringLiteral("Amount"));
    press(); // the hidden ID column is skipped
    QCOMPARE(grid.currentField(), QStringLiteral("Notes"));
    QCOMPARE(table->currentRow(), 0);
    press(); // end of the row: the next row's first column
    QCOMPARE(grid.currentField(), QStringLiteral("Date"));
    QCOMPARE(table->currentRow(), 1);

    QSignalSpy pastEnd(&grid, &DataGrid::walkedPastEnd);
    // Notes in row 3 is the last visible cell of the last row. The walk has nowhere to go: it
    // emits walkedPastEnd once and stays in row 3, neither wrapping to the top nor adding a row.
    grid.setCurrentIndex(grid.model()->index(3, grid.columnOf(QStringLiteral("Notes"))));
    press();
    QCOMPARE(pastEnd.count(), 1);
    QCOMPARE(table->currentRow(), 3);
}

void TestDataGrid::keyWalkHandlerTakesOver()
{
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    int seenColumn = -1;
    // Returning true tells the grid that the handler has placed the focus, so the grid's own step
    // is skipped. Without that the walk from Notes would go on to another cell and not end in ID.
    grid.setKeyWalkHandler([&](int, int column, int) {
        seenColumn = column;
        grid.focusField(QStringLiteral("ID"));
        return true;
    });
    grid.setCurrentIndex(grid.model()->index(0, grid.columnOf(QStringLiteral("Notes"))));
    QTest::keyClick(&grid, Qt::Key_Return);
    // The handler is given the column being left, and is called before the current cell changes.
    QCOMPARE(seenColumn, grid.columnOf(QStringLiteral("Notes")));
    QCOMPARE(grid.currentField(), QStringLiteral("ID"));
}

void TestDataGrid::cellLeftOnColumnChange()
{
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    // The starting cell is set before the spy exists, so reaching it is not counted.
    grid.setCurrentIndex(grid.model()->index(1, 1));
    QSignalSpy left(&grid, &DataGrid::cellLeft);
    grid.setCurrentIndex(grid.model()->index(1, 2));
    QCOMPARE(left.count(), 1);
    QCOMPARE(left.at(0).at(0).toInt(), 1);
    // The signal names the cell that was left, by row and field name, not the one entered. Column
    // 1 is Date.
    QCOMPARE(left.at(0).at(1).toString(), QStringLiteral("Date"));
    // The column stays at 2 and the row changes, which counts as leaving a cell too: the second
    // signal names Amount.
    grid.setCurrentIndex(grid.model()->index(2, 2));
    QCOMPARE(left.count(), 2);
    QCOMPARE(left.at(1).at(1).toString(), QStringLiteral("Amount"));
}

void TestDataGrid::arrangementSurvivesReload()
{
    MemTable table;
    DataGrid grid;
    grid.setDataset(&table);
    // Columns defined before the table has fields.
    grid.setColumns({{QStringLiteral("Notes"), QStringLiteral("ملاحظات"), 150},
                     {QStringLiteral("Amount"), QStringLiteral("المبلغ"), 90}});
    auto source = makeTable();
    // loadFrom() brings the fields along with the rows. The arrangement set earlier was kept by
    // field name and takes effect now, so a screen can define its columns before its data arrives.
    table.loadFrom(*source);
    QCOMPARE(grid.visibleFields(), (QStringList{"Notes", "Amount"}));
    QCOMPARE(grid.columnWidthOf(QStringLiteral("Notes")), 150);
    QCOMPARE(grid.model()->headerData(grid.columnOf(QStringLiteral("Amount")), Qt::Horizontal).toString(),
             QStringLiteral("المبلغ"));
    // Resizing through the header stands for the user dragging a column edge. After the reload the
    // width has to be 77, not the 90 the column was defined with.
    grid.horizontalHeader()->resizeSection(grid.columnOf(QStringLiteral("Amount")), 77);
    table.loadFrom(*source);
    QCOMPARE(grid.visibleFields(), (QStringList{"Notes", "Amount"}));
    QCOMPARE(grid.columnWidthOf(QStringLiteral("Amount")), 77);
    QCOMPARE(grid.currentIndex().row(), table.currentRow());
}

void TestDataGrid::fieldDelegateFollowsItsField()
{
    MemTable table;
    DataGrid grid;
    grid.setDataset(&table);
    QStyledItemDelegate masked;
    // The delegate is remembered by field name, since there is no column yet to attach it to.
    grid.setFieldDelegate(QStringLiteral("Notes"), &masked); // before the table has fields
    table.setFields({QStringLiteral("ID"), QStringLiteral("Notes")});
    QCOMPARE(grid.itemDelegateForColumn(1), &masked);
    QVERIFY(grid.itemDelegateForColumn(0) != &masked);
    // Notes moves from column 1 to column 0. The delegate has to follow it and also be taken off
    // column 1, or ID would be drawn and edited with the delegate meant for Notes.
    table.setFields({QStringLiteral("Notes"), QStringLiteral("ID"), QStringLiteral("Other")});
    QCOMPARE(grid.itemDelegateForColumn(0), &masked);
    QVERIFY(grid.itemDelegateForColumn(1) != &masked);
    // Passing nullptr removes the delegate from the field, and the column goes back to another
    // one.
    grid.setFieldDelegate(QStringLiteral("Notes"), nullptr);
    QVERIFY(grid.itemDelegateForColumn(0) != &masked);
}

void TestDataGrid::columnChooserHidesAndReorders()
{
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    ColumnChooser chooser(&grid);
    // No columns were defined, so the five fields of the table are offered.
    QCOMPARE(chooser.list()->count(), 5);
    chooser.setFieldVisible(QStringLiteral("Notes"), false);
    chooser.moveField(QStringLiteral("Amount"), 0);
    // accept() applies both changes together. With Notes hidden and Amount moved to position 0,
    // the others keep their order: Amount, ID, Date, Posted.
    chooser.accept();
    QVERIFY(!grid.isColumnVisible(QStringLiteral("Notes")));
    QCOMPARE(grid.visibleFields(), (QStringList{"Amount", "ID", "Date", "Posted"}));

    // A hidden column is offered again, unticked, and can be brought back.
    ColumnChooser again(&grid);
    // Notes has no caption, so its item is found under the field name itself.
    const auto items = again.list()->findItems(QStringLiteral("Notes"), Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first()->checkState(), Qt::Unchecked);
    again.setFieldVisible(QStringLiteral("Notes"), true);
    again.accept();
    QVERIFY(grid.isColumnVisible(QStringLiteral("Notes")));
}

void TestDataGrid::columnChooserShowsEveryColumnOfAWideGrid()
{
    // Fourteen columns, as the chart's treatment grid has, one with a long caption.
    MemTable table;
    QStringList fields;
    for (int i = 1; i <= 14; ++i)
        fields << QStringLiteral("Field%1").arg(i);
    table.setFields(fields);
    DataGrid grid;
    grid.setDataset(&table);
    grid.setColumnCaption(QStringLiteral("Field7"), QStringLiteral("تاريخ آخر تعديل على المعالجة"));
    ColumnChooser chooser(&grid);
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    QListWidget* list = chooser.list();
    // A scroll maximum of 0 means there is nothing to scroll to: the fourteen items are in view at
    // once.
    QCOMPARE(list->verticalScrollBar()->maximum(), 0);
    // value(0) gives a null pointer for an empty result, which the next check catches, where
    // first() would not be allowed.
    const QListWidgetItem* longest = list->findItems(QStringLiteral("تاريخ آخر تعديل على المعالجة"), Qt::MatchExactly).value(0);
    QVERIFY(longest);
    QVERIFY(list->viewport()->width() >= list->visualItemRect(longest).width());
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
}

void TestDataGrid::columnChooserCancelChangesNothing()
{
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    ColumnChooser chooser(&grid);
    chooser.setFieldVisible(QStringLiteral("ID"), false);
    // Choices stay inside the chooser until accept(), so rejecting it needs nothing undone in the
    // grid.
    chooser.reject();
    QVERIFY(grid.isColumnVisible(QStringLiteral("ID")));
}

void TestDataGrid::columnChooserOffersOnlyDefinedColumns()
{
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    grid.setColumns({{QStringLiteral("Date"), QStringLiteral("التاريخ")}, {QStringLiteral("ID"), {}, 0, false}});
    ColumnChooser chooser(&grid);
    // Two of the five fields were defined as columns. A hidden one still counts as defined, so ID
    // is offered unticked, while fields never listed are not offered at all.
    QCOMPARE(chooser.list()->count(), 2);
    QCOMPARE(chooser.list()->item(0)->text(), QStringLiteral("التاريخ"));
    QCOMPARE(chooser.list()->item(1)->checkState(), Qt::Unchecked);
    chooser.setFieldVisible(QStringLiteral("ID"), true);
    chooser.accept();
    QCOMPARE(grid.visibleFields(), (QStringList{"Date", "ID"}));
}

void TestDataGrid::indicatorNumbersAndMarks()
{
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    grid.setIndicatorVisible(true);
    QVERIFY(grid.isIndicatorVisible());
    QAbstractItemModel* model = grid.model();
    // Row headers count from 1 although the model counts from 0. The current row's number is bold,
    // and the mark moves with the dataset's row.
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    QCOMPARE(model->headerData(3, Qt::Vertical).toString(), QStringLiteral("4"));
    QVERIFY(model->headerData(0, Qt::Vertical, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!model->headerData(1, Qt::Vertical, Qt::FontRole).value<QFont>().bold());
    table->setCurrentRow(1);
    QVERIFY(model->headerData(1, Qt::Vertical, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!model->headerData(0, Qt::Vertical, Qt::FontRole).value<QFont>().bold());

    // An edit marks the current row until the row is left.
    model->setData(model->index(1, grid.columnOf(QStringLiteral("Notes"))), QStringLiteral("typed"));
    // The star stands before the number of the edited row. It is tied to the row being current, so
    // moving to row 2 clears it.
    QCOMPARE(model->headerData(1, Qt::Vertical).toString(), QStringLiteral("* 2"));
    table->setCurrentRow(2);
    QCOMPARE(model->headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));

    // The screen's own mark: a row whose save failed.
    grid.setRowStateFunction([](int row) { return row == 0 ? GridRowState::SaveFailed : GridRowState::Normal; });
    // Row 2 is current at this point, so the exclamation mark on the first row comes from the
    // screen's function alone. The same state also reaches the cells, as a role and as a
    // background that the neighbouring row does not get.
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("! 1"));
    QCOMPARE(model->index(0, 0).data(GridModel::RowStateRole).toInt(), int(GridRowState::SaveFailed));
    QVERIFY(model->index(0, 0).data(Qt::BackgroundRole).isValid());
    QVERIFY(!model->index(1, 0).data(Qt::BackgroundRole).isValid());
}

void TestDataGrid::navigatorMovesAndInterceptsInsert()
{
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    GridNavigator navigator;
    navigator.setGrid(&grid);
    navigator.setButtons(GridNavigator::Moves | GridNavigator::Insert | GridNavigator::Post);
    QVERIFY(navigator.findChild<QToolButton*>(QStringLiteral("NavLast")));
    // The table starts on row 0, so there is nothing to go back to. The buttons follow the
    // dataset's position, and after the jump to the last row Next is disabled in turn.
    QVERIFY(!navigator.button(GridNavigator::First)->isEnabled());
    navigator.button(GridNavigator::Last)->click();
    QCOMPARE(table->currentRow(), 3);
    QCOMPARE(grid.currentIndex().row(), 3);
    QVERIFY(!navigator.button(GridNavigator::Next)->isEnabled());
    navigator.button(GridNavigator::Prior)->click();
    QCOMPARE(table->currentRow(), 2);

    // No handler is set yet, so the button adds a row itself: 4 becomes 5, and the view moves to
    // the row the dataset is on.
    navigator.button(GridNavigator::Insert)->click();
    QCOMPARE(table->recordCount(), 5);
    QCOMPARE(grid.currentIndex().row(), table->currentRow());

    int intercepted = 0;
    // A handler takes the place of the built-in action and does not run beside it, so the count
    // stays at 5. A screen can open a form of its own here.
    navigator.setHandler(GridNavigator::Insert, [&] { ++intercepted; });
    navigator.button(GridNavigator::Insert)->click();
    QCOMPARE(intercepted, 1);
    QCOMPARE(table->recordCount(), 5);

    navigator.setButtonAllowed(GridNavigator::Insert, false);
    QVERIFY(!navigator.button(GridNavigator::Insert)->isEnabled());
    // A disabled button cannot be clicked, but trigger() can still be called from code. It has to
    // respect the same permission, so the handler's count stays at 1.
    navigator.trigger(GridNavigator::Insert);
    QCOMPARE(intercepted, 1);
}

void TestDataGrid::navigatorDeleteAsksAndRemoves()
{
    ScriptedPrompter prompter;
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    GridNavigator navigator;
    navigator.setGrid(&grid);
    navigator.setButtons(GridNavigator::All);
    navigator.setDeleteQuestion(QStringLiteral("Delete this row?"));
    table->setCurrentRow(1);
    // Answers are queued before the click, since the question is asked and answered while click()
    // is still running.
    prompter.queueAnswer(Prompter::Answer::No);
    navigator.button(GridNavigator::Delete)->click();
    // With No the row stays, though the question was shown. With Yes below, 4 becomes 3.
    QCOMPARE(table->recordCount(), 4);
    QCOMPARE(prompter.lastText(), QStringLiteral("Delete this row?"));
    prompter.queueAnswer(Prompter::Answer::Yes);
    navigator.button(GridNavigator::Delete)->click();
    QCOMPARE(table->recordCount(), 3);
    QCOMPARE(grid.currentIndex().row(), table->currentRow());

    // The grid's keys go through the same actions, question included.
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    prompter.queueAnswer(Prompter::Answer::Yes);
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(table->recordCount(), 2);
    // Inserting asks nothing, so no answer is queued for it.
    QTest::keyClick(&grid, Qt::Key_Insert);
    QCOMPARE(table->recordCount(), 3);
    // The keys obey the set of buttons: once Insert is no longer among them the key does nothing,
    // and the count stays at 3.
    navigator.setButtons(GridNavigator::Moves);
    QTest::keyClick(&grid, Qt::Key_Insert);
    QCOMPARE(table->recordCount(), 3);
}

void TestDataGrid::navigatorOnLiveDataset()
{
    ScriptedPrompter prompter;
    LiveDatabase db(QStringLiteral("grid_live_navigator"));
    Dataset clinics(db.connection.get(), QStringLiteral("FDQueryClinics"));
    clinics.setSql(QStringLiteral("Select * From TblUser Order By ID"));
    clinics.setUpdateTable(QStringLiteral("TblUser"), QStringLiteral("ID"));
    clinics.open();
    DataGrid grid;
    grid.setDataset(&clinics);
    GridNavigator navigator;
    navigator.setGrid(&grid);
    navigator.setButtons(GridNavigator::All);

    navigator.trigger(GridNavigator::Insert);
    QCOMPARE(clinics.recordCount(), 3);
    // The new row is placed after the two stored ones and becomes current, so the setValue() calls
    // that follow fill this row.
    QCOMPARE(grid.currentIndex().row(), 2);
    clinics.setValue(QStringLiteral("FormName"), QStringLiteral("c"));
    clinics.setValue(QStringLiteral("Required"), QStringLiteral("z"));
    // Required has a value now, so the insert is accepted. An empty list of messages and a count
    // of 3 in the table confirm it.
    navigator.trigger(GridNavigator::Post);
    QVERIFY(prompter.shown().isEmpty());
    QCOMPARE(db.connection->scalar(QStringLiteral("Select Count(*) From TblUser")).toInt(), 3);

    // A post the database refuses is shown, not thrown.
    navigator.trigger(GridNavigator::Insert);
    clinics.setValue(QStringLiteral("FormName"), QStringLiteral("no required value"));
    // Required was left out this time and the column is Not Null, so the database refuses the
    // insert and one error is shown.
    navigator.trigger(GridNavigator::Post);
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown().at(0).kind, ScriptedPrompter::Kind::Error);
    // The refused row is still in the dataset after the failed post. Cancel drops it, which brings
    // the count back from 4 to 3.
    navigator.trigger(GridNavigator::Cancel);
    QCOMPARE(clinics.recordCount(), 3);

    clinics.first();
    // This test sets no question and queues no answer for the delete, and the row still goes from
    // the table at once.
    navigator.trigger(GridNavigator::Delete);
    QCOMPARE(db.connection->scalar(QStringLiteral("Select Count(*) From TblUser")).toInt(), 2);
    QCOMPARE(grid.currentIndex().row(), clinics.currentRow());
    // Reads the rows again from the database. Getting 2 shows that the dataset's own count had not
    // drifted from the table.
    navigator.trigger(GridNavigator::Refresh);
    QCOMPARE(clinics.recordCount(), 2);
}

// Widgets need a QApplication, which QTEST_MAIN creates here because QtWidgets is in use.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
