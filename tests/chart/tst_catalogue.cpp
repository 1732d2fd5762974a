// Runs on SQLite and on MariaDB (CUSPWELL_BOTH_ENGINES).
#include "chart/CataloguePictures.h"
#include "chart/MainEditCatalogue.h"
#include "chart/drawingfile/DrawingFile.h"
#include "chart/TfrmMainEdt.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/MemTable.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridNavigator.h"
#include "platform/grid/LayoutCustomiser.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QComboBox>
#include <QPointer>
#include <QGroupBox>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// A small catalogue in place of the reference one: a base list (rows with a null and with an empty
// sub2), a list "VIP", two groups sharing the menu code c0, and detail lines.
bool fillCatalogue(const TestProgramFolder& folder)
{
    // The Deletes must run first, as the totals count on these rows alone. The base list holds
    // Crowns 100, Caps 50 and Fillings 30, 180 in all; VIP holds Crowns at 150. The base Crowns
    // row has unusual values in its other columns, so a copy that loses or swaps one can be seen.
    const QStringList statements = {
        QStringLiteral("Delete From MainEdit"),
        QStringLiteral("Delete From SubEdit"),
        QStringLiteral("Insert Into MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, "
                       "VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) Values "
                       "('c0', 11, 'c0', 100, 2, 'Crowns', 'Zirconia', NULL, 1, 4, 10, 20, 30, 40, 3, 'd', 1, 1)"),
        QStringLiteral("Insert Into MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, "
                       "VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) Values "
                       "('c0', 12, 'c0', 50, 1, 'Caps', 'Metal', '', 2, 0, 255, 255, 255, 255, 0, '', 0, 0)"),
        QStringLiteral("Insert Into MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, "
                       "VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) Values "
                       "('a0', 21, 'a0', 30, 0, 'Fillings', 'Composite', '', 1, 0, 255, 255, 255, 255, 0, '', 0, 0)"),
        QStringLiteral("Insert Into MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, "
                       "VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) Values "
                       "('c0', 11, 'c0', 150, 2, 'Crowns', 'Zirconia', 'VIP', 1, 0, 255, 255, 255, 255, 0, '', 0, 0)"),
        QStringLiteral("Insert Into SubEdit (code, MainEditName, SubEditName, Notes, verno, verflg, clr, hach, "
                       "DrNo, Posted, Checked) Values ('c0', 'Crowns', '', 'Shade A2', 1, 0, 255, 0, '', 0, 0)"),
        QStringLiteral("Insert Into SubEdit (code, MainEditName, SubEditName, Notes, verno, verflg, clr, hach, "
                       "DrNo, Posted, Checked) Values ('a0', 'Fillings', '', 'Occlusal', 1, 0, 255, 0, '', 0, 0)"),
    };
    for (const QString& s : statements)
        exec(folder, s);
    return true;
}

// Finds a group by its exact name, so tests do not depend on the order of the rows. Returns -1 if
// the group is not in the list shown.
int rowOfGroup(MemTable& groups, const QString& main)
{
    for (int row = 0; row < groups.recordCount(); ++row)
        if (groups.value(row, QStringLiteral("Main")).toString() == main)
            return row;
    return -1;
}

} // namespace

// Has to be a macro: it declares s in the test itself, and a failing QVERIFY returns from the
// function it stands in, which in a helper would let the test run on. The tests declare their
// ScriptedPrompter before it, so the prompter is destroyed after the catalogue.
#define CATALOGUE_SETUP(s)                                                                         \
    Setup s;                                                                                       \
    CUSPWELL_NEW_TEST_FOLDER(s.folder);                                                            \
    QVERIFY(prepare(s))

// The first tests drive MainEditCatalogue directly, the later ones work through the TfrmMainEdt
// screen with its grids and buttons. Both kinds compare the result with the tables, read over the
// fixture's connection, and with the prompts that were queued or shown.
class TestCatalogue : public QObject
{
    Q_OBJECT

private:
    // The order of the members matters. They are destroyed from last to first, so the catalogue
    // goes before the connection it points to, and the connection before the folder with its
    // database.
    struct Setup
    {
        std::unique_ptr<TestProgramFolder> folder;
        std::unique_ptr<DbConnection> connection;
        std::unique_ptr<MainEditCatalogue> catalogue;
    };
    // Expects s.folder to be set already. The rows are written before the catalogue opens, so its
    // first load finds them. A DbError becomes a warning and false, which the QVERIFY in the macro
    // turns into a failed test.
    static bool prepare(Setup& s)
    {
        if (!fillCatalogue(*s.folder))
            return false;
        try {
            s.connection = s.folder->openConnection();
            s.catalogue = std::make_unique<MainEditCatalogue>(s.connection.get());
            s.catalogue->open();
        } catch (const DbError& e) {
            qWarning("%s", qPrintable(e.message()));
            return false;
        }
        return true;
    }

private slots:
    // Crowns has a NULL list name and Caps an empty one. Both belong to the base list, which must
    // appear as a single empty entry in front of VIP and be the one taken at the start.
    void priceListsShowTheBaseListOnceAndFirst()
    {
        ScriptedPrompter prompter;
        CATALOGUE_SETUP(s);
        QCOMPARE(s.catalogue->priceLists(), (QStringList{QString(), QStringLiteral("VIP")}));
        QCOMPARE(s.catalogue->priceList(), QString());
    }

    void listNamesDifferingOnlyInCaseAreOneList()
    {
        ScriptedPrompter prompter;
        // Set up by hand and not with the macro, because the two extra rows must be in the table
        // before the catalogue opens.
        Setup s;
        CUSPWELL_NEW_TEST_FOLDER(s.folder);
        QVERIFY(fillCatalogue(*s.folder));
        QSqlQuery q(s.folder->database());
        for (const char* name : {"Gold", "gold"}) {
            QVERIFY2(q.exec(QStringLiteral("Insert Into MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, "
                                           "VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) "
                                           "Values ('c0', 11, 'c0', 200, 2, 'Crowns', 'Zirconia', '%1', 1, 0, 255, "
                                           "255, 255, 255, 0, '', 0, 0)")
                                .arg(QLatin1String(name))),
                     qPrintable(q.lastError().text()));
        }
        s.connection = s.folder->openConnection();
        s.catalogue = std::make_unique<MainEditCatalogue>(s.connection.get());
        s.catalogue->open();

        const QStringList lists = s.catalogue->priceLists();
        // Base, one gold and VIP. Treating the two spellings as separate lists would give four.
        QCOMPARE(lists.size(), 3);
        QCOMPARE(lists.at(0), QString());
        // Compared in lower case, since either stored spelling may stand for the list.
        QCOMPARE(lists.at(1).toLower(), QStringLiteral("gold"));
        QCOMPARE(lists.at(2), QStringLiteral("VIP"));

        // A third spelling still selects both rows. They share the group Crowns, so there is one
        // group with two items.
        s.catalogue->takePriceList(QStringLiteral("GOLD"));
        QCOMPARE(s.catalogue->groups().recordCount(), 1);
        QCOMPARE(s.catalogue->items().table().recordCount(), 2);
    }

    void theBaseListHoldsRowsWithNullAndEmptyName()
    {
        ScriptedPrompter prompter;
        CATALOGUE_SETUP(s);
        // The same table object is used throughout. Taking another price list refills it, so the
        // reference stays good to the end of the test.
        MemTable& groups = s.catalogue->groups();
        QCOMPARE(groups.recordCount(), 3); // Fillings a0, Caps c0, Crowns c0
        QVERIFY(rowOfGroup(groups, QStringLiteral("Crowns")) >= 0);
        QVERIFY(rowOfGroup(groups, QStringLiteral("Caps")) >= 0);
        // Two groups with the same menu code show the same items.
        groups.setCurrentRow(rowOfGroup(groups, QStringLiteral("Crowns")));
        QCOMPARE(s.catalogue->items().table().recordCount(), 2);
        groups.setCurrentRow(rowOfGroup(groups, QStringLiteral("Caps")));
        QCOMPARE(s.catalogue->items().table().recordCount(), 2);
        // The only detail line for c0 names Crowns, yet it is shown while Caps is current: details
        // follow the menu code, not the group name.
        QCOMPARE(s.catalogue->details().table().recordCount(), 1);
        groups.setCurrentRow(rowOfGroup(groups, QStringLiteral("Fillings")));
        QCOMPARE(s.catalogue->items().table().recordCount(), 1);
        QCOMPARE(s.catalogue->details().table().value(0, QStringLiteral("Notes")).toString(), QStringLiteral("Occlusal"));

        s.catalogue->takePriceList(QStringLiteral("VIP"));
        QCOMPARE(groups.recordCount(), 1);
        QCOMPARE(s.catalogue->items().table().recordCount(), 1);
        // 150 is the VIP price; the base row for the same treatment has 100.
        QCOMPARE(s.catalogue->items().table().value(0, QStringLiteral("Price")).toDouble(), 150.0);
    }

    // An input queued with false stands for Cancel, and its text must be ignored. The new list is
    // called 3, not x, and its prices are taken at rate 1, not 7.
    void cancelOnBothPromptsCreatesList3AtRate1()
    {
        ScriptedPrompter prompter;
        CATALOGUE_SETUP(s);
        prompter.queueInput(QStringLiteral("7"), false);
        prompter.queueInput(QStringLiteral("x"), false);
        QVERIFY(s.catalogue->newPriceList());
        QCOMPARE(rowsOf(*s.folder, QStringLiteral("MainEdit"), QStringLiteral("sub2='3'")), 3);
        // 100 + 50 + 30 at rate 1; the VIP price of 150 is not in the sum.
        QCOMPARE(scalar(*s.folder, QStringLiteral("Select Sum(Price) From MainEdit Where sub2='3'")).toDouble(), 180.0);
        QVERIFY(prompter.texts().contains(QStringLiteral("    - Done - :3")));
        QVERIFY(s.catalogue->priceLists().contains(QStringLiteral("3")));
        QCOMPARE(s.catalogue->priceList(), QString()); // the first entry is taken again
    }

    void newListByRateCopiesEveryBaseRow()
    {
        ScriptedPrompter prompter;
        CATALOGUE_SETUP(s);
        // The rate is asked for first and the name second; queued answers are used in that order.
        prompter.queueInput(QStringLiteral("1.1"));
        prompter.queueInput(QStringLiteral("Gold"));
        QVERIFY(s.catalogue->newPriceList());
        QCOMPARE(rowsOf(*s.folder, QStringLiteral("MainEdit"), QStringLiteral("sub2='Gold'")), 3);
        QSqlQuery q(s.folder->database());
        // The four colour columns hold 10, 20, 30 and 40 in the base row, so a copy that mixes
        // them up fails below. The values are read by position, so a column added to this Select
        // shifts the indexes that follow it.
        QVERIFY(q.exec(QStringLiteral("Select MnuCode, No, Code, Price, Units, Main, sub1, VerNo, VerFlg, Color, "
                                      "Clr, TFclr, THclr, Hach, DrNo, Posted, Checked From MainEdit "
                                      "Where sub2='Gold' And Main='Crowns'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("c0"));
        QCOMPARE(q.value(1).toInt(), 11);
        QCOMPARE(q.value(2).toString(), QStringLiteral("c0"));
        QCOMPARE(q.value(3).toDouble(), 100 * 1.1); // no rounding
        QCOMPARE(q.value(4).toDouble(), 2.0);
        QCOMPARE(q.value(6).toString(), QStringLiteral("Zirconia"));
        QCOMPARE(q.value(7).toInt(), 1);
        QCOMPARE(q.value(8).toInt(), 4);
        QCOMPARE(q.value(9).toInt(), 10);
        QCOMPARE(q.value(10).toInt(), 20);
        QCOMPARE(q.value(11).toInt(), 30);
        QCOMPARE(q.value(12).toInt(), 40);
        QCOMPARE(q.value(13).toInt(), 3);
        QCOMPARE(q.value(14).toString(), QStringLiteral("d"));
        QCOMPARE(q.value(15).toInt(), 1);
        QCOMPARE(q.value(16).toInt(), 1);
        // The VIP list is not a base list: nothing of it is copied.
        QCOMPARE(scalar(*s.folder, QStringLiteral("Select Max(Price) From MainEdit Where sub2='Gold'")).toDouble(), 110.00000000000001);
    }

    void rateTypedWithTheUsersDecimalSeparator()
    {
        ScriptedPrompter prompter;
        // A default-constructed QLocale takes the current default, which is kept here to be put
        // back later.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        CATALOGUE_SETUP(s);
        prompter.queueInput(QStringLiteral("1,5"));
        prompter.queueInput(QStringLiteral("Half"));
        // The result is kept in a variable so that the locale can be restored before the check. A
        // failing QVERIFY returns at once and would leave the German locale to the tests that
        // follow.
        const bool ok = s.catalogue->newPriceList();
        QLocale::setDefault(saved);
        QVERIFY(ok);
        // The comma is read as the decimal sign: 100 * 1.5 = 150.
        QCOMPARE(scalar(*s.folder, QStringLiteral("Select Price From MainEdit Where sub2='Half' And Main='Crowns'")).toDouble(), 150.0);
    }

    // A rate that cannot be read must end in false and an error message with no row written. It
    // must not fall back to rate 1, as a cancelled prompt does.
    void aRateThatIsNotANumberInsertsNothing()
    {
        ScriptedPrompter prompter;
        CATALOGUE_SETUP(s);
        prompter.queueInput(QStringLiteral("abc"));
        prompter.queueInput(QStringLiteral("Bad"));
        QVERIFY(!s.catalogue->newPriceList());
        QCOMPARE(rowsOf(*s.folder, QStringLiteral("MainEdit"), QStringLiteral("sub2='Bad'")), 0);
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::Error);
    }

    void deletingAPriceList()
    {
        ScriptedPrompter prompter;
        CATALOGUE_SETUP(s);
        // The name is filled in but the prompt is cancelled, so all four rows must remain.
        prompter.queueInput(QStringLiteral("VIP"), false); // Cancel
        QVERIFY(!s.catalogue->deletePriceList());
        QCOMPARE(rowsOf(*s.folder, QStringLiteral("MainEdit"), QStringLiteral("1=1")), 4);

        prompter.queueInput(QStringLiteral("VIP"));
        QVERIFY(s.catalogue->deletePriceList());
        QCOMPARE(rowsOf(*s.folder, QStringLiteral("MainEdit"), QStringLiteral("sub2='VIP'")), 0);
        QCOMPARE(rowsOf(*s.folder, QStringLiteral("MainEdit"), QStringLiteral("1=1")), 3);
        // Detail lines do not belong to a price list, so both of them survive the deletion.
        QCOMPARE(rowsOf(*s.folder, QStringLiteral("SubEdit"), QStringLiteral("1=1")), 2);
        QCOMPARE(prompter.lastText(), QStringLiteral("    - Done :VIP"));
        // The deleted list also leaves the catalogue's own list of names, without reopening it.
        QCOMPARE(s.catalogue->priceLists(), QStringList{QString()});
    }

    // renameGroup needs a current group, then takes two steps: a prompt for the new name and a
    // question to confirm it. Only a name that was entered and confirmed is stored.
    void renamingAGroupChangesItInEveryList()
    {
        ScriptedPrompter prompter;
        CATALOGUE_SETUP(s);
        MemTable& groups = s.catalogue->groups();
        groups.setCurrentRow(rowOfGroup(groups, QStringLiteral("Crowns")));
        prompter.queueInput(QStringLiteral("Caps2"));
        prompter.queueAnswer(Prompter::Answer::Yes);
        QVERIFY(s.catalogue->renameGroup());
        QVERIFY(prompter.texts().contains(QStringLiteral("Rename treatment to Caps2")));
        QCOMPARE(rowsOf(*s.folder, QStringLiteral("MainEdit"), QStringLiteral("Main='Crowns'")), 0);
        QCOMPARE(rowsOf(*s.folder, QStringLiteral("MainEdit"), QStringLiteral("Main='Caps2'")), 2); // base and VIP
        QVERIFY(rowOfGroup(groups, QStringLiteral("Caps2")) >= 0);
        QVERIFY(rowOfGroup(groups, QStringLiteral("Crowns")) < 0);
        // The renamed group is still the current one after the change, so the user keeps the place
        // in the list.
        QCOMPARE(s.catalogue->groupName(), QStringLiteral("Caps2"));

        // Answered No, or cancelled, nothing changes.
        prompter.queueInput(QStringLiteral("Other"));
        prompter.queueAnswer(Prompter::Answer::No);
        QVERIFY(!s.catalogue->renameGroup());
        // No answer is queued here: a cancelled name prompt ends the matter before the question.
        prompter.queueInput(QStringLiteral("Other"), false);
        QVERIFY(!s.catalogue->renameGroup());
        QCOMPARE(rowsOf(*s.folder, QStringLiteral("MainEdit"), QStringLiteral("Main='Other'")), 0);
    }

    // Detail rows are stored cell by cell. The first edit inserts the row and gives it a key, and
    // later edits must update that same row and not add another.
    void detailCellEditsInsertOneRowThenUpdateIt()
    {
        ScriptedPrompter prompter;
        CATALOGUE_SETUP(s);
        MemTable& groups = s.catalogue->groups();
        groups.setCurrentRow(rowOfGroup(groups, QStringLiteral("Crowns")));
        GridLedger& details = s.catalogue->details();
        // The new row exists in the grid's table only, with its defaults filled in. The row count
        // in SubEdit stays at 2 until a cell is set.
        const int row = details.appendRow();
        QCOMPARE(details.table().value(row, QStringLiteral("hach")).toInt(), 0);
        QCOMPARE(details.table().value(row, QStringLiteral("clr")).toInt(), 255);
        QCOMPARE(rowsOf(*s.folder, QStringLiteral("SubEdit"), QStringLiteral("1=1")), 2);

        // Setting the cell is enough to store the row, with no commit call as the item grid has.
        // The code c0 and the name Crowns come from the current group.
        details.table().setValue(row, QStringLiteral("Notes"), QStringLiteral("Shade B1"));
        QCOMPARE(rowsOf(*s.folder, QStringLiteral("SubEdit"), QStringLiteral("1=1")), 3);
        const qint64 id = details.keyOf(row);
        QVERIFY(id >= 1);
        QSqlQuery q(s.folder->database());
        QVERIFY(q.exec(QStringLiteral("Select code, MainEditName, SubEditName, Notes, hach, clr From SubEdit Where ID=%1").arg(id)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("c0"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Crowns"));
        // The next comparison cannot tell NULL from an empty text, because both read as an equal
        // QString. This check makes sure that an empty text was stored.
        QVERIFY(!q.value(2).isNull());
        QCOMPARE(q.value(2).toString(), QString());
        QCOMPARE(q.value(3).toString(), QStringLiteral("Shade B1"));
        QCOMPARE(q.value(4).toInt(), 0);
        QCOMPARE(q.value(5).toInt(), 255);
        q.finish(); // an open read would keep the other connection from writing

        // The row now has a key, so the edit becomes an update: still 3 rows, the same key and the
        // new value in place.
        details.table().setValue(row, QStringLiteral("verno"), 5);
        QCOMPARE(rowsOf(*s.folder, QStringLiteral("SubEdit"), QStringLiteral("1=1")), 3);
        QCOMPARE(details.keyOf(row), id);
        QCOMPARE(scalar(*s.folder, QStringLiteral("Select verno From SubEdit Where ID=%1").arg(id)).toInt(), 5);
        QVERIFY(prompter.shown().isEmpty());
    }

    void newItemTakesTheGroupAndEmptyCellsTheirDefaults()
    {
        ScriptedPrompter prompter;
        CATALOGUE_SETUP(s);
        // VIP holds just the Crowns group with menu code c0. A new item must take over the group
        // name, the code and the list name, none of which is typed here.
        s.catalogue->takePriceList(QStringLiteral("VIP"));
        GridLedger& items = s.catalogue->items();
        const int row = items.appendRow();
        items.table().setValue(row, QStringLiteral("sub1"), QStringLiteral("Porcelain"));
        // Items are stored as a whole row on commit. If that fails, the text kept for the row is
        // printed as the reason.
        QVERIFY2(items.commit(row), qPrintable(items.rowError(row)));
        QVERIFY(items.keyOf(row) >= 1);
        QSqlQuery q(s.folder->database());
        QVERIFY(q.exec(QStringLiteral("Select Main, MnuCode, sub2, Code, Clr, Hach, Price, No, Posted From MainEdit "
                                      "Where sub1='Porcelain'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Crowns"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("c0"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("VIP"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("c0"));
        QCOMPARE(q.value(4).toInt(), 255);
        // An item's hatch defaults to 255, unlike that of a detail line, which starts at 0.
        QCOMPARE(q.value(5).toInt(), 255);
        QCOMPARE(q.value(6).toDouble(), 0.0);
        // The number has no default and stays NULL, while the price becomes 0.
        QVERIFY(q.value(7).isNull());
        QCOMPARE(q.value(8).toInt(), 0);
        q.finish(); // an open read would keep the other connection from writing

        // A second commit updates the same row.
        items.table().setValue(row, QStringLiteral("Price"), QStringLiteral("75"));
        // The row got its key from the first commit, so this one updates it. A lost key would show
        // as a second Porcelain row.
        QVERIFY(items.commit(row));
        QCOMPARE(rowsOf(*s.folder, QStringLiteral("MainEdit"), QStringLiteral("sub1='Porcelain'")), 1);
        QCOMPARE(scalar(*s.folder, QStringLiteral("Select Price From MainEdit Where sub1='Porcelain'")).toDouble(), 75.0);
        QVERIFY(prompter.shown().isEmpty());
    }

    // A save that fails must not cost the user any typing. The row stays in the grid, marked as
    // failed and with the wrong text in its cell, while MainEdit keeps its four rows.
    void aFailedItemSaveIsShownAndTheRowKept()
    {
        ScriptedPrompter prompter;
        CATALOGUE_SETUP(s);
        GridLedger& items = s.catalogue->items();
        const int row = items.appendRow();
        items.table().setValue(row, QStringLiteral("Price"), QStringLiteral("cheap"));
        QVERIFY(!items.commit(row));
        // The commit shows the error itself, and only once, so callers need not report it again.
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Error);
        QCOMPARE(items.rowState(row), GridLedger::RowState::Failed);
        QCOMPARE(items.table().value(row, QStringLiteral("Price")).toString(), QStringLiteral("cheap"));
        QCOMPARE(rowsOf(*s.folder, QStringLiteral("MainEdit"), QStringLiteral("1=1")), 4);
    }

    void deletingAnItemAsksAndDeletesByKey()
    {
        ScriptedPrompter prompter;
        CATALOGUE_SETUP(s);
        s.catalogue->takePriceList(QStringLiteral("VIP"));
        GridLedger& items = s.catalogue->items();
        // With a single row shown, index 0 below can mean only the VIP item.
        QCOMPARE(items.table().recordCount(), 1);
        // deleteRow asks before it deletes. No gives false and leaves the row both in the grid and
        // in the table.
        prompter.queueAnswer(Prompter::Answer::No);
        QVERIFY(!items.deleteRow(0));
        QCOMPARE(rowsOf(*s.folder, QStringLiteral("MainEdit"), QStringLiteral("sub2='VIP'")), 1);
        prompter.queueAnswer(Prompter::Answer::Yes);
        QVERIFY(items.deleteRow(0));
        QCOMPARE(rowsOf(*s.folder, QStringLiteral("MainEdit"), QStringLiteral("sub2='VIP'")), 0);
    }
    // Every template code the item grid offers has its picture from the chart drawing, and the
    // eight hatch patterns are told apart.
    void templateCodesAndHatchesHavePictures()
    {
        TDrawing chart;
        // Reads the chart drawing from the build folder, so that file must have been made before
        // this test runs.
        QVERIFY(DrawingFile::LoadFromFile(chart, QStringLiteral(CUSPWELL_BINARY_DIR "/tools/charttemplate/Data.idx")));
        const QStringList codes = MainEditCatalogue::templateCodes();
        const QHash<QString, QIcon> pictures = CataloguePictures::templates(chart, codes);
        for (const QString& code : codes)
            QVERIFY2(!pictures.value(code).isNull(), qPrintable(code));
        QList<QImage> hatches;
        // Each pattern is drawn at the same size and compared with all the earlier ones. A failure
        // names the pattern that looks like one before it.
        for (int pattern = 0; pattern <= 7; ++pattern) {
            const QImage image = CataloguePictures::hatch(pattern).pixmap(36, 24).toImage();
            QVERIFY2(!hatches.contains(image), qPrintable(QString::number(pattern)));
            hatches << image;
        }
    }

    void theScreensCaptionTurnsTheLayoutCustomisationOn()
    {
        ScriptedPrompter prompter;
        CATALOGUE_SETUP(s);
        TfrmMainEdt screen(nullptr, s.connection.get());
        screen.resize(1200, 650);
        screen.show();
        // The simulated click needs a window that is really on screen and laid out; before that
        // the caption has no dependable place.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto* group = screen.findChild<QGroupBox*>(QStringLiteral("grpCaption"));
        auto* splitter = screen.findChild<QSplitter*>(QStringLiteral("splMain"));
        QVERIFY(group && splitter);
        // In a QSplitter handle 0 is never shown. The movable ones start at 1, so handles 1 and 2
        // lie between the three panes.
        QVERIFY(!splitter->handle(1)->isEnabled());
        // The click must fall on the caption, so its rectangle comes from LayoutCustomiser and is
        // not guessed from the font or the style.
        QTest::mouseClick(group, Qt::LeftButton, {}, LayoutCustomiser::captionRect(group).center());
        QVERIFY(splitter->handle(1)->isEnabled() && splitter->handle(2)->isEnabled());
        QVERIFY(screen.layoutCustomiser->isOn());
    }

    void theScreenShowsTheListsGroupsAndItems()
    {
        ScriptedPrompter prompter;
        CATALOGUE_SETUP(s);
        // The screen gets only the connection and works with a catalogue of its own, reached
        // through catalogue(). Changes made there do not move s.catalogue.
        TfrmMainEdt screen(nullptr, s.connection.get());
        QCOMPARE(screen.windowTitle(), QStringLiteral("اعدادات المعالجات"));
        auto* box = screen.findChild<QComboBox*>(QStringLiteral("cmbPriceList"));
        QVERIFY(box);
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->currentText(), QString());
        // Widgets are looked up by object name, so these names must not change, odd spellings
        // included. A failure prints the name that was not found.
        for (const char* name : {"CmdNewPriceList", "cmdDeltePriceList", "cmdPrint", "CmdDesign", "CmdSaveGrd",
                                 "cmdGrdSetup", "CmdClose"})
            QVERIFY2(screen.findChild<QPushButton*>(QString::fromLatin1(name)), name);
        auto* groups = screen.findChild<DataGrid*>(QStringLiteral("grdGroups"));
        auto* items = screen.findChild<DataGrid*>(QStringLiteral("grdNumbers"));
        QVERIFY(groups && items);
        QCOMPARE(groups->model()->rowCount(), 3);
        // Changing the index from code sends the same signal as a choice by the user, so the
        // screen has to switch the list and refill both grids: from three groups to one, with one
        // item.
        box->setCurrentIndex(1); // VIP
        QCOMPARE(screen.catalogue().priceList(), QStringLiteral("VIP"));
        QCOMPARE(groups->model()->rowCount(), 1);
        QCOMPARE(items->model()->rowCount(), 1);
        QVERIFY(prompter.shown().isEmpty());
    }

    void theScreensNavigatorSavesAnItemAndMarksAFailedOne()
    {
        ScriptedPrompter prompter;
        CATALOGUE_SETUP(s);
        TfrmMainEdt screen(nullptr, s.connection.get());
        auto* items = screen.findChild<DataGrid*>(QStringLiteral("grdNumbers"));
        auto* nav = screen.findChild<GridNavigator*>(QStringLiteral("navNumbers"));
        QVERIFY(items && nav);
        // The new row is added at the end, so the count before the insert is its index.
        const int before = items->model()->rowCount();
        nav->trigger(GridNavigator::Insert);
        QCOMPARE(items->model()->rowCount(), before + 1);
        const int row = before;
        QVERIFY(items->model()->setData(items->model()->index(row, items->columnOf(QStringLiteral("sub1"))),
                                        QStringLiteral("Resin")));
        // The model accepts a text that is no number. It is refused only when the row is posted,
        // so setData still answers true.
        QVERIFY(items->model()->setData(items->model()->index(row, items->columnOf(QStringLiteral("Price"))),
                                        QStringLiteral("oops")));
        nav->trigger(GridNavigator::Post);
        QCOMPARE(rowsOf(*s.folder, QStringLiteral("MainEdit"), QStringLiteral("sub1='Resin'")), 0);
        // The state belongs to the whole row but is read through a cell, here the one in column 0.
        QCOMPARE(items->model()->index(row, 0).data(GridModel::RowStateRole).toInt(),
                 static_cast<int>(GridRowState::SaveFailed));
        QCOMPARE(prompter.shown().size(), 1);

        // The failed row is still there and can be corrected in place. The next Post stores it
        // once and clears the mark.
        QVERIFY(items->model()->setData(items->model()->index(row, items->columnOf(QStringLiteral("Price"))),
                                        QStringLiteral("20")));
        nav->trigger(GridNavigator::Post);
        QCOMPARE(rowsOf(*s.folder, QStringLiteral("MainEdit"), QStringLiteral("sub1='Resin'")), 1);
        QCOMPARE(items->model()->index(row, 0).data(GridModel::RowStateRole).toInt(),
                 static_cast<int>(GridRowState::Normal));
    }
    // A price being typed when the screen closes is stored; one that cannot be stored is asked
    // about, and the screen stays open unless the user gives it up.
    void aPriceBeingTypedIsKeptWhenTheScreenCloses_data()
    {
        // An answer of -1 means that no question is expected: nothing is queued and the prompter
        // must have shown nothing. The other values are Prompter answers cast to int.
        QTest::addColumn<bool>("itemGone");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("a price") << false << -1 << false;
        // Another workstation deleted the item meanwhile: the price cannot be stored.
        QTest::newRow("item gone, stay") << true << int(Prompter::Answer::No) << true;
        // The question is whether to close without saving, so Yes gives up the price and closes,
        // and No keeps the screen open.
        QTest::newRow("item gone, give up") << true << int(Prompter::Answer::Yes) << false;
    }
    void aPriceBeingTypedIsKeptWhenTheScreenCloses()
    {
        QFETCH(bool, itemGone);
        QFETCH(int, answer);
        QFETCH(bool, staysOpen);
        ScriptedPrompter prompter;
        CATALOGUE_SETUP(s);
        // Made on the heap and held by a QPointer, which turns null if closing the screen deletes
        // it. A plain pointer would then be left dangling.
        QPointer<TfrmMainEdt> screen = new TfrmMainEdt(nullptr, s.connection.get());
        screen->resize(1100, 600);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        auto* items = screen->findChild<DataGrid*>(QStringLiteral("grdNumbers"));
        QVERIFY(items && items->model()->rowCount() > 0);
        // Noted now, because after closing the screen may no longer be there to ask.
        const qint64 key = screen->catalogue().items().keyOf(0);
        const QModelIndex price = items->model()->index(0, items->columnOf(QStringLiteral("Price")));
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(price).center());
        for (const QChar c : QStringLiteral("175")) { // the first key opens the cell's editor, the others go into it
            QWidget* editor = items->indexWidget(price);
            QTest::keyClick(editor ? editor : items, c.toLatin1());
        }
        // The editor must still be open at this point. Otherwise the price would have been taken
        // over already and closing would have nothing to rescue.
        QVERIFY(items->isEditing());
        // Deletes the item over the fixture's connection, behind the screen's back. The update
        // made on closing then finds no row to change.
        if (itemGone)
            QVERIFY(QSqlQuery(s.folder->database()).exec(QStringLiteral("Delete From MainEdit Where ID=%1").arg(key)));
        if (answer >= 0)
            prompter.queueAnswer(Prompter::Answer(answer));
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("CmdClose")), Qt::LeftButton);
        // No event loop runs in the test, so a deletion put off with deleteLater would not happen.
        // Sending these events carries it out and lets the QPointer show the outcome.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!itemGone)
            QCOMPARE(scalar(*s.folder, QStringLiteral("Select Price From MainEdit Where ID=%1").arg(key)).toDouble(), 175.0);
        // Open means that the screen both exists and is visible. The null test comes first,
        // because isVisible may not be called on a deleted screen.
        QCOMPARE(!screen.isNull() && screen->isVisible(), staysOpen);
        if (answer >= 0)
            QVERIFY2(prompter.lastText().contains(QStringLiteral("هل تريد الإغلاق دون حفظها")), qPrintable(prompter.texts().join(QLatin1Char('|'))));
        else
            QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.texts().join(QLatin1Char('\n'))));
        // Clears away a screen that stayed open while its connection still exists, as s is
        // destroyed only at the end of the function. If the screen is gone already, the pointer is
        // null and delete does nothing.
        delete screen.data();
    }

    // Moving to another group must first store a pending item, and under the group it was typed
    // in. Saved after the move, Amalgam would end up with Crowns and c0.
    void anItemTypedButNotCommittedIsStoredWhenTheGroupChanges()
    {
        ScriptedPrompter prompter;
        CATALOGUE_SETUP(s);
        MemTable& groups = s.catalogue->groups();
        groups.setCurrentRow(rowOfGroup(groups, QStringLiteral("Fillings")));
        GridLedger& items = s.catalogue->items();
        const int row = items.appendRow();
        // There is no commit after this on purpose; the change of group below has to do the
        // saving.
        items.table().setValue(row, QStringLiteral("sub1"), QStringLiteral("Amalgam"));
        groups.setCurrentRow(rowOfGroup(groups, QStringLiteral("Crowns")));
        QCOMPARE(rowsOf(*s.folder, QStringLiteral("MainEdit"), QStringLiteral("sub1='Amalgam' And Main='Fillings' And MnuCode='a0'")), 1);
        QVERIFY(prompter.shown().isEmpty());
        // The two c0 items are Crowns and Caps. A third row would mean that Amalgam had been
        // carried over into the new group.
        QCOMPARE(items.table().recordCount(), 2); // the c0 items
    }
};

QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
