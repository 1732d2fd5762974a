/*
 * Exercises saving and restoring grid and screen layouts as text files, using real widgets and a
 * temporary folder. The grid tests put built-in columns on a grid, change some, save, then restore
 * into a second grid that also starts from the built-in columns, so a difference can only have
 * come from the file. The screen tests do the same with splitter sizes and a panel's size, kept
 * under a section named by the caller. Throughout, a file that is absent counts as success with
 * nothing changed, while a file that can be read but not understood counts as failure with an
 * error naming it.
 */
#include "platform/db/MemTable.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/LayoutStore.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QHeaderView>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// The caller owns the table, and grids are given only a raw pointer to it, so tests create it
// before the grid and it is destroyed after. The field order here differs from the order in
// builtIn(), which lets a check on visible columns tell the two apart.
std::unique_ptr<MemTable> makeTable()
{
    auto table = std::make_unique<MemTable>(QStringLiteral("FDMemTableMainEdit"));
    table->setFields({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Price"),
                      QStringLiteral("Notes"), QStringLiteral("Extra")});
    table->appendRow({{QStringLiteral("ID"), 1}, {QStringLiteral("Name"), QStringLiteral("حشوة")}});
    return table;
}

// The screen's built-in columns.
void builtIn(DataGrid& grid)
{
    // A false fourth value hides the column, so the visible result is Name, Price, Extra. Tests
    // that expect an untouched grid compare against exactly that list and the width 120 of Name;
    // changing these values means changing those checks too.
    grid.setColumns({{QStringLiteral("Name"), {}, 120}, {QStringLiteral("Price"), {}, 80},
                     {QStringLiteral("Notes"), {}, 60, false}, {QStringLiteral("ID"), {}, 0, false},
                     {QStringLiteral("Extra"), {}, 50}});
}

} // namespace

// Holds no members: each test builds its own table, grids and folder, so tests do not depend on
// their order. A new test must be declared under private slots, or Qt Test will not run it.
class TestLayoutStore : public QObject
{
    Q_OBJECT
private slots:
    void fileNamesFromFormId();
    void gridRoundTrip();
    void restoreByNameKeepsUnnamedColumns();
    void restoreBeforeDatasetOpens();
    void missingFileGivesBuiltInColumns();
    void unreadableFileGivesBuiltInColumns();
    // Qt Test pairs this with the test of the same name without _data and runs that test once per
    // row, so the two must be renamed together.
    void corruptFileIsReported_data();
    void corruptFileIsReported();
    void bareNameWithoutExtension();
    void saveReplacesOldFile();
    void saveFailureIsReported();
    void screenRoundTrip();
    void screenMissingSectionOrFile();
    void screenCorruptValueIsReported();
};

void TestLayoutStore::fileNamesFromFormId()
{
    QCOMPARE(LayoutStore::gridFileName(2003), QStringLiteral("2003.lt1"));
    QCOMPARE(LayoutStore::screenFileName(1007), QStringLiteral("1007.lt2"));
    LayoutStore store(QStringLiteral("/opt/cuspwell"));
    // The name is joined to the folder as given; no extension is added.
    QCOMPARE(store.pathOf(QStringLiteral("5300")), QStringLiteral("/opt/cuspwell/5300"));
}

void TestLayoutStore::gridRoundTrip()
{
    QTemporaryDir dir;
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    builtIn(grid);
    // The user's arrangement: Notes shown and first, Price narrower, Extra hidden.
    grid.setColumnVisible(QStringLiteral("Notes"), true);
    grid.setColumnVisible(QStringLiteral("Extra"), false);
    // Only two columns are named here. Price is not, and follows them, while the hidden Extra and
    // ID drop out of the visible list: Notes, Name, Price.
    grid.setColumnOrder({QStringLiteral("Notes"), QStringLiteral("Name")});
    // The header takes a column index, so it is looked up by field name. 44 differs from the
    // built-in 80, which makes the restored width provable.
    grid.horizontalHeader()->resizeSection(grid.columnOf(QStringLiteral("Price")), 44);
    const QStringList arranged = grid.visibleFields();
    QCOMPARE(arranged, (QStringList{"Notes", "Name", "Price"}));

    LayoutStore store(dir.path());
    QString error;
    QVERIFY2(store.saveGrid(grid, LayoutStore::gridFileName(2003), &error), qPrintable(error));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("2003.lt1"))));

    DataGrid again;
    again.setDataset(table.get());
    // The built-in columns go on before the restore, as on a real screen; the file is then laid
    // over them.
    builtIn(again);
    QVERIFY2(store.restoreGrid(again, QStringLiteral("2003.lt1"), &error), qPrintable(error));
    QCOMPARE(again.visibleFields(), arranged);
    QCOMPARE(again.columnWidthOf(QStringLiteral("Price")), 44);
    QCOMPARE(again.columnWidthOf(QStringLiteral("Name")), 120);
    QVERIFY(!again.isColumnVisible(QStringLiteral("Extra")));
    QVERIFY(!again.isColumnVisible(QStringLiteral("ID")));
}

void TestLayoutStore::restoreByNameKeepsUnnamedColumns()
{
    QTemporaryDir dir;
    // An older file that names only two columns, in another case, one of them hidden by default.
    writeFile(dir.filePath(QStringLiteral("2003.lt1")),
              "[GridView]\r\nFormat=Cuspwell grid 1\r\nColumnCount=2\r\n"
              "[Column0]\r\nFieldName=notes\r\nWidth=99\r\nVisible=1\r\n"
              "[Column1]\r\nFieldName=Name\r\nWidth=130\r\nVisible=1\r\n");
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    builtIn(grid);
    QString error;
    QVERIFY2(LayoutStore(dir.path()).restoreGrid(grid, QStringLiteral("2003.lt1"), &error), qPrintable(error));
    // The file's columns come first in file order, with "notes" matched to Notes regardless of
    // case and shown because Visible=1. Price and Extra are not in the file, so they follow in
    // built-in order; ID stays hidden.
    QCOMPARE(grid.visibleFields(), (QStringList{"Notes", "Name", "Price", "Extra"}));
    QCOMPARE(grid.columnWidthOf(QStringLiteral("Notes")), 99);
    QCOMPARE(grid.columnWidthOf(QStringLiteral("Price")), 80);
}

void TestLayoutStore::restoreBeforeDatasetOpens()
{
    QTemporaryDir dir;
    auto table = makeTable();
    DataGrid saved;
    saved.setDataset(table.get());
    builtIn(saved);
    saved.setColumnVisible(QStringLiteral("Name"), false);
    LayoutStore store(dir.path());
    QVERIFY(store.saveGrid(saved, QStringLiteral("1007.lt1")));

    // The screen restores in its create handler, before its dataset has any rows or fields.
    MemTable empty;
    DataGrid grid;
    // The dataset has no fields yet, so the restored layout has to survive until loadFrom() below
    // supplies them. Name was saved hidden, which leaves Price and Extra.
    grid.setDataset(&empty);
    builtIn(grid);
    QVERIFY(store.restoreGrid(grid, QStringLiteral("1007.lt1")));
    empty.loadFrom(*table);
    QCOMPARE(grid.visibleFields(), (QStringList{"Price", "Extra"}));
}

void TestLayoutStore::missingFileGivesBuiltInColumns()
{
    QTemporaryDir dir;
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    builtIn(grid);
    QString error;
    // A layout that was never saved is an ordinary case: the result is true, the error stays empty
    // and the built-in columns remain.
    QVERIFY(LayoutStore(dir.path()).restoreGrid(grid, QStringLiteral("2003.lt1"), &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(grid.visibleFields(), (QStringList{"Name", "Price", "Extra"}));
}

void TestLayoutStore::unreadableFileGivesBuiltInColumns()
{
    QTemporaryDir dir;
    // A folder where the file should be cannot be read as a layout.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("2003.lt1")));
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    builtIn(grid);
    QString error;
    QVERIFY(LayoutStore(dir.path()).restoreGrid(grid, QStringLiteral("2003.lt1"), &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(grid.visibleFields(), (QStringList{"Name", "Price", "Extra"}));
}

void TestLayoutStore::corruptFileIsReported_data()
{
    QTest::addColumn<QByteArray>("content");
    // An existing file with no content is an error, unlike a missing one.
    QTest::newRow("empty") << QByteArray();
    static const char binary[] = "\x00\x01\x02\xff garbage";
    // The length is passed because the data starts with a zero byte; taken as a C string it would
    // end there and merely repeat the empty case. The -1 drops the terminating zero.
    QTest::newRow("binary") << QByteArray(binary, sizeof binary - 1);
    QTest::newRow("another format") << QByteArray("<xml>columns</xml>\n");
    QTest::newRow("count not a number") << QByteArray("[GridView]\nColumnCount=two\n");
    // Two columns are promised and one is present. That one is well formed but would hide Name and
    // set its width to 10, so applying it before noticing the gap would fail the checks in the
    // test.
    QTest::newRow("column missing")
        << QByteArray("[GridView]\nColumnCount=2\n[Column0]\nFieldName=Name\nWidth=10\nVisible=0\n");
    QTest::newRow("width not a number")
        << QByteArray("[GridView]\nColumnCount=1\n[Column0]\nFieldName=Name\nWidth=wide\nVisible=1\n");
    // The width is valid and only the flag is bad, so a width applied too early would show up as
    // 10 instead of 120.
    QTest::newRow("visible not a flag")
        << QByteArray("[GridView]\nColumnCount=1\n[Column0]\nFieldName=Name\nWidth=10\nVisible=maybe\n");
}

void TestLayoutStore::corruptFileIsReported()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("2003.lt1")), content);
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    builtIn(grid);
    QString error;
    // Restoring is all or nothing: on failure the error names the file and the grid keeps its
    // built-in order, visibility and widths.
    QVERIFY(!LayoutStore(dir.path()).restoreGrid(grid, QStringLiteral("2003.lt1"), &error));
    QVERIFY(error.contains(QStringLiteral("2003.lt1")));
    QCOMPARE(grid.visibleFields(), (QStringList{"Name", "Price", "Extra"}));
    QCOMPARE(grid.columnWidthOf(QStringLiteral("Name")), 120);
}

void TestLayoutStore::bareNameWithoutExtension()
{
    QTemporaryDir dir;
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    builtIn(grid);
    grid.setColumnVisible(QStringLiteral("Price"), false);
    LayoutStore store(dir.path());
    QVERIFY(store.saveGrid(grid, QStringLiteral("5300")));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("5300"))).isFile());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("5300.lt1"))));

    DataGrid again;
    again.setDataset(table.get());
    builtIn(again);
    QVERIFY(store.restoreGrid(again, QStringLiteral("5300")));
    QCOMPARE(again.visibleFields(), (QStringList{"Name", "Extra"}));
}

void TestLayoutStore::saveReplacesOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("3001"));
    // The old file holds a foreign section and a Column7, beyond the five columns of this grid.
    // Saving must replace the whole file, since merging into it would leave both behind.
    writeFile(path, "[Other]\nKey=Old value\n[Column7]\nFieldName=Gone\nWidth=1\nVisible=1\n");
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    builtIn(grid);
    QVERIFY(LayoutStore(dir.path()).saveGrid(grid, QStringLiteral("3001")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(!text.contains("Old value"));
    QVERIFY(!text.contains("Gone"));
    QVERIFY(text.contains("FieldName=Name"));
}

void TestLayoutStore::saveFailureIsReported()
{
    QTemporaryDir dir;
    auto table = makeTable();
    DataGrid grid;
    grid.setDataset(table.get());
    // Saving does not create the missing folder, so both kinds of save must return false with a
    // message.
    LayoutStore store(dir.filePath(QStringLiteral("no such folder")));
    QString error;
    QVERIFY(!store.saveGrid(grid, QStringLiteral("2003.lt1"), &error));
    QVERIFY(!error.isEmpty());
    // Cleared so that the last check sees the message of saveScreen() and not the one left by
    // saveGrid().
    error.clear();
    QWidget window;
    QVERIFY(!store.saveScreen(&window, QStringLiteral("2003"), QStringLiteral("2003.lt2"), {}, &error));
    QVERIFY(!error.isEmpty());
}

namespace {

// A small screen with one splitter and one separate panel. The object names matter: they form the
// keys in the file, such as dxLayoutGroup1.Splitter and PanelTotals.Size.
struct Screen
{
    QWidget window;
    QSplitter* splitter;
    QWidget* panel;
    Screen()
    {
        window.setObjectName(QStringLiteral("TfrmMainEdt"));
        auto* layout = new QVBoxLayout(&window);
        splitter = new QSplitter(&window);
        splitter->setObjectName(QStringLiteral("dxLayoutGroup1"));
        splitter->addWidget(new QTextEdit);
        splitter->addWidget(new QTextEdit);
        layout->addWidget(splitter);
        // Created without a parent, so the window does not delete it; each test does so itself.
        // Being outside the window, it is handed to the store in an explicit list.
        panel = new QWidget;
        panel->setObjectName(QStringLiteral("PanelTotals"));
        window.resize(600, 400);
    }
};

} // namespace

void TestLayoutStore::screenRoundTrip()
{
    QTemporaryDir dir;
    LayoutStore store(dir.path());
    QList<int> sizes;
    {
        Screen screen;
        screen.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen.window));
        screen.splitter->setSizes({400, 150});
        // Read back instead of assumed, because the splitter fits the requested 400 and 150 to the
        // width it really has.
        sizes = screen.splitter->sizes();
        screen.panel->resize(222, 33);
        QString error;
        QVERIFY2(store.saveScreen(&screen.window, QStringLiteral("2003"), LayoutStore::screenFileName(2003),
                                  {screen.panel}, &error),
                 qPrintable(error));
        delete screen.panel;
    }
    QFile file(dir.filePath(QStringLiteral("2003.lt2")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The section carries the name passed by the caller, without the file's extension.
    QVERIFY(file.readAll().contains("[2003]"));

    Screen screen;
    // Shown before restoring, as the first one was before saving, so both splitters have the same
    // room and their sizes can be compared exactly.
    screen.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen.window));
    QString error;
    QVERIFY2(store.restoreScreen(&screen.window, QStringLiteral("2003"), QStringLiteral("2003.lt2"),
                                 {screen.panel}, &error),
             qPrintable(error));
    QCOMPARE(screen.splitter->sizes(), sizes);
    QCOMPARE(screen.panel->size(), QSize(222, 33));
    delete screen.panel;
}

void TestLayoutStore::screenMissingSectionOrFile()
{
    QTemporaryDir dir;
    LayoutStore store(dir.path());
    Screen screen;
    screen.splitter->setSizes({100, 300});
    const QList<int> before = screen.splitter->sizes();
    QString error;
    QVERIFY(store.restoreScreen(&screen.window, QStringLiteral("2001"), QStringLiteral("2001.lt2"), {}, &error));
    // The file now exists but has only section 1001. Asking for 2001 must succeed and must not
    // apply the value stored for the same splitter under the other section.
    writeFile(dir.filePath(QStringLiteral("2001.lt2")), "[1001]\ndxLayoutGroup1.Splitter=AAAA\n");
    QVERIFY(store.restoreScreen(&screen.window, QStringLiteral("2001"), QStringLiteral("2001.lt2"), {}, &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(screen.splitter->sizes(), before);
    delete screen.panel;
}

void TestLayoutStore::screenCorruptValueIsReported()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("1001.lt2")),
              "[1001]\ndxLayoutGroup1.Splitter=not a state\nPanelTotals.Size=big\n");
    LayoutStore store(dir.path());
    Screen screen;
    QString error;
    // Neither value can be parsed, so the restore returns false and the error names the file.
    QVERIFY(!store.restoreScreen(&screen.window, QStringLiteral("1001"), QStringLiteral("1001.lt2"),
                                 {screen.panel}, &error));
    QVERIFY(error.contains(QStringLiteral("1001.lt2")));
    delete screen.panel;
}

// The widgets need the application object this macro creates. The moc file is included below
// because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestLayoutStore)
#include "tst_layoutstore.moc"
