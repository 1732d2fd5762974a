// CUSPWELL_BOTH_ENGINES
#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "patients/DocumentLibrary.h"
#include "patients/TfrmAddDoc.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/dialogs/LookupDialog.h"
#include "platform/dialogs/Prompter.h"
#include "tests/support/AllOrNothing.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {
// Saves a new entry through the window: parent code box, name, "حفظ جديد".
qint64 addEntry(TfrmAddDoc& window, const QString& parentCode, const QString& name)
{
    // Without this reset the save would start from whatever entry the last save left on show.
    // NewRec puts the parent code back to -1 and the ID box to 0, so the parent code has to be
    // typed after it.
    window.NewRec();
    window.txtpr_parent->setText(parentCode);
    window.txtpr_name->setText(name);
    window.CmdSaveClick();
    // This is the row's ID, which itemOf and selectEntry take, and not the visible code in
    // txtpr_id. Callers that expect the save to be refused ignore the result.
    return window.txtID->text().toLongLong();
}

// The library's rows and every file under Archive/Doc with its content, as text.
QString libraryState(DbConnection& db, const QString& programFolder)
{
    QString text;
    const DocumentLibrary library(db, programFolder);
    // Both names go into one arg call, so a percent sign followed by a digit inside a name is not
    // taken for a further placeholder.
    for (const DocEntry& e : library.entries())
        text += QStringLiteral("%1 %2 %3 %4 %5\n").arg(e.id).arg(e.code).arg(e.parentCode).arg(e.name, e.parentName);
    const QString root = QDir(programFolder).filePath(QStringLiteral("Archive/Doc"));
    QStringList files;
    // The iterator gives files and no folders, so an empty folder left behind does not change the
    // text. Tests that care about old folders check for them separately.
    for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        // The path is taken relative to Archive/Doc, so a file that moved to another code's folder
        // shows up as a different line even when its content is the same.
        files << QDir(root).relativeFilePath(path) + QLatin1Char('=') + QString::fromUtf8(readFile(path));
    }
    // QDirIterator promises no order. Without the sort two snapshots of the same files could
    // differ.
    files.sort();
    return text + files.join(QLatin1Char('\n'));
}

// A parent "Labs" (102) with a child (10201) and a grandchild, each with a file in its folder.
struct LabsTree
{
    // Both fields hold row IDs, which stay the same when an entry's code changes, so a test can
    // still find the rows after a renumbering.
    qint64 labs = 0;
    qint64 child = 0;
};
// Files lie under Archive/Doc/<parent code>/<own code>, with -1 as the parent of top-level
// entries. The window has to work on the program folder that doc lies in, and the table has to be
// empty, or the codes written into the paths below will not match the entries.
LabsTree makeLabsTree(TfrmAddDoc& window, const QString& doc)
{
    LabsTree tree;
    // This entry takes code 101, so that Labs becomes 102. It also gives the tests a top-level
    // code that is already in use.
    addEntry(window, QStringLiteral("-1"), QStringLiteral("a"));
    tree.labs = addEntry(window, QStringLiteral("-1"), QStringLiteral("Labs"));
    tree.child = addEntry(window, QStringLiteral("102"), QStringLiteral("lab one"));
    // The grandchild gets 1020101: its parent's code 10201 followed by the two digits 01.
    addEntry(window, QStringLiteral("10201"), QStringLiteral("grandchild"));
    writeFile(doc + QStringLiteral("/-1/101/a.txt"), "a");
    writeFile(doc + QStringLiteral("/-1/102/contract.pdf"), "parent");
    writeFile(doc + QStringLiteral("/102/10201/price.txt"), "child");
    writeFile(doc + QStringLiteral("/10201/1020101/g.txt"), "grandchild");
    return tree;
}

// Looks at the roots alone, so a test can tell an entry that moved up to the top level from one
// that still hangs under a parent.
QStringList topLevelTexts(const QTreeWidget* tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

// Walks the tree depth first, each parent before its children, so the expected lists have to be
// written in that order.
QStringList allTexts(const QTreeWidget* tree)
{
    QStringList texts;
    // QTreeWidgetItemIterator takes a pointer to a non-const tree, hence the cast. The loop just
    // reads texts, and it ends when the iterator yields a null item.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        texts << (*it)->text(0);
    return texts;
}
} // namespace

class TestDocuments : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and before each data row. The login values are
    // shared by the whole program, so a value set in one test would otherwise still be there in
    // the next.
    void init()
    {
        resetLoginValues();
    }

    void codesFollowTheScheme()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        // The prompter is not handed to the window, yet it collects the window's messages and
        // answers its questions. It has to exist before the first click that may show something.
        ScriptedPrompter prompter;
        TfrmAddDoc window(*db, folder.folder());
        QCOMPARE(window.windowTitle(), QStringLiteral("دليل المستندات"));
        QVERIFY(window.isNewEntry());
        QCOMPARE(window.txtpr_id->text(), QString()); // no entry yet: no hint

        // The flag starts as false, so a save that switched it on for a new entry would be noticed
        // below.
        G().GNewRecord = false;
        addEntry(window, QStringLiteral("-1"), QStringLiteral("موردون"));
        addEntry(window, QStringLiteral("-1"), QStringLiteral("مخابر"));
        const qint64 child = addEntry(window, QStringLiteral("102"), QStringLiteral("مخبر الشام"));
        // The library keeps its state to itself: the record dialogs' flag stays as it was.
        QVERIFY(!G().GNewRecord);

        // Top-level codes start at 101, so the two entries get 101 and 102. A child's code is its
        // parent's code times 100 plus a running number: 102 gives 10201.
        QCOMPARE(count(*db, "Select Count(*) From tblDoc Where pr_id=101 And pr_parent=-1"), 1);
        QCOMPARE(count(*db, "Select Count(*) From tblDoc Where pr_id=102 And pr_parent=-1"), 1);
        QCOMPARE(count(*db, "Select Count(*) From tblDoc Where pr_id=10201 And pr_parent=102"), 1);
        // The comparison with 0 also proves that the column is filled in, because a Null would not
        // be counted.
        QCOMPARE(count(*db, "Select Count(*) From tblDoc Where FinalAccID=0"), 3);
        QCOMPARE(prompter.lastText(), QStringLiteral("   تم اضافة المستند   مخبر الشام"));
        // The saved entry is shown, with its real code, under its parent in the tree.
        QCOMPARE(window.txtpr_id->text(), QStringLiteral("10201"));
        QCOMPARE(window.cmbpr_parent->text(), QStringLiteral("مخابر"));
        // itemOf looks up by row ID. The check for null comes first because the item and its
        // parent are dereferenced right after it.
        QTreeWidgetItem* item = window.itemOf(child);
        QVERIFY(item && item->parent());
        QCOMPARE(item->text(0), QStringLiteral("10201 مخبر الشام"));
        QCOMPARE(item->parent()->text(0), QStringLiteral("102 مخابر"));
        // A new entry's code box hints the largest top-level code.
        window.NewRec();
        // 10201 is the larger number, but it belongs to a child, so the hint stays at 102.
        QCOMPARE(window.txtpr_id->text(), QStringLiteral("102"));
        QCOMPARE(window.txtpr_parent->text(), QStringLiteral("-1"));
        QCOMPARE(window.txtID->text(), QStringLiteral("0"));
    }

    // A new code is the first free one under its parent, not the largest plus one. With 10101 and
    // 10102 in use, deleting 10101 makes the next child 10101 again instead of 10103.
    void aDeletedCodeIsGivenAgain()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddDoc window(*db, folder.folder());
        addEntry(window, QStringLiteral("-1"), QStringLiteral("a"));
        const qint64 first = addEntry(window, QStringLiteral("101"), QStringLiteral("b"));
        addEntry(window, QStringLiteral("101"), QStringLiteral("c"));
        QCOMPARE(count(*db, "Select Count(*) From tblDoc Where pr_id In (10101, 10102)"), 2);
        QVERIFY(window.selectEntry(first));
        // The answer is queued before the click, because the question is asked and answered inside
        // CmdDeleteClick.
        prompter.queueAnswer(Prompter::Answer::Yes);
        window.CmdDeleteClick();
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::DestructiveQuestion);
        QCOMPARE(prompter.shown().last().text, QStringLiteral("  سيتم حذف هذا الحساب   "));
        QCOMPARE(prompter.shown().last().title, QStringLiteral("حذف حساب "));
        // After the delete the window must not go on showing the removed row, or a later save
        // would aim at an entry that is gone.
        QVERIFY(window.isNewEntry());
        addEntry(window, QStringLiteral("101"), QStringLiteral("d"));
        QCOMPARE(db->scalar("Select pr_name From tblDoc Where pr_id=10101").toString(), QStringLiteral("d"));
        // No keeps the entry.
        QVERIFY(window.selectEntry(window.txtID->text().toLongLong()));
        prompter.queueAnswer(Prompter::Answer::No);
        window.CmdDeleteClick();
        // Left are a, c and d: b was deleted above, and d survived the question answered with No.
        QCOMPARE(count(*db, "Select Count(*) From tblDoc"), 3);
    }

    // Renumbering Labs from 102 to 105 changes its own code and the parent code of its direct
    // child. The child keeps code 10201, so the grandchild's parent code and folder stay as they
    // are, while the folders that have 102 in their path move.
    void renumberingMovesChildrenAndFiles()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddDoc window(*db, folder.folder());
        addEntry(window, QStringLiteral("-1"), QStringLiteral("a"));
        const qint64 parent = addEntry(window, QStringLiteral("-1"), QStringLiteral("Labs"));
        const qint64 child = addEntry(window, QStringLiteral("102"), QStringLiteral("lab one"));
        addEntry(window, QStringLiteral("10201"), QStringLiteral("grandchild"));
        // An entry whose parent code is 0 must not follow anybody.
        db->exec(QStringLiteral("Insert Into tblDoc (pr_id, pr_parent, pr_name) Values (1, 0, 'zero')"));
        // Files are placed at all three levels, so a folder that was moved wrongly or forgotten
        // shows at its own level.
        const QString doc = folder.filePath(QStringLiteral("Archive/Doc"));
        writeFile(doc + QStringLiteral("/-1/102/contract.pdf"), "parent");
        writeFile(doc + QStringLiteral("/102/10201/price.txt"), "child");
        writeFile(doc + QStringLiteral("/10201/1020101/g.txt"), "grandchild");

        QVERIFY(window.selectEntry(parent));
        window.txtpr_id->setText(QStringLiteral("105"));
        // cxButton1Click saves changes to the entry on show, while CmdSaveClick, used by addEntry,
        // adds a new one.
        window.cxButton1Click();
        QCOMPARE(prompter.lastText(), QStringLiteral(" تم حفظ التعديلات  Labs"));
        QCOMPARE(count(*db, "Select Count(*) From tblDoc Where ID=:I And pr_id=105", {{"I", parent}}), 1);
        // The child's row stores a copy of its parent's name beside the parent's code, and a
        // renumbering writes both.
        QCOMPARE(count(*db, "Select Count(*) From tblDoc Where ID=:I And pr_parent=105 And parent_name='Labs'",
                       {{"I", child}}),
                 1);
        QCOMPARE(count(*db, "Select Count(*) From tblDoc Where pr_parent=0"), 1);
        QCOMPARE(readFile(doc + QStringLiteral("/-1/105/contract.pdf")), QByteArray("parent"));
        // The child's own folder name is unchanged. What moved is the folder above it, from 102 to
        // 105, because that level is named after the parent's code.
        QCOMPARE(readFile(doc + QStringLiteral("/105/10201/price.txt")), QByteArray("child"));
        QCOMPARE(readFile(doc + QStringLiteral("/10201/1020101/g.txt")), QByteArray("grandchild"));
        // Two old folders have to go: the entry's own one under -1, and the one that held its
        // children's folders.
        QVERIFY(!QFileInfo::exists(doc + QStringLiteral("/-1/102")));
        QVERIFY(!QFileInfo::exists(doc + QStringLiteral("/102")));
        // The file list was read again from the new folder, so the window still shows the attached
        // file after the move.
        QCOMPARE(window.lstFiles->count(), 1);
        QCOMPARE(window.lstFiles->item(0)->text(), QStringLiteral("contract.pdf"));
        QTreeWidgetItem* item = window.itemOf(child);
        QVERIFY(item && item->parent());
        QCOMPARE(item->parent()->text(0), QStringLiteral("105 Labs"));

        // Saving without a change of code re-parents nobody and moves nothing.
        window.txtpr_name->setText(QStringLiteral("Labs2"));
        window.cxButton1Click();
        // A change of name alone leaves the children's rows untouched, so the copy of the parent's
        // name still reads Labs although the entry is now Labs2.
        QCOMPARE(db->scalar("Select parent_name From tblDoc Where ID=:I", {{"I", child}}).toString(),
                 QStringLiteral("Labs"));
        QCOMPARE(readFile(doc + QStringLiteral("/-1/105/contract.pdf")), QByteArray("parent"));
    }

    // Code 107 is free in the table, but its folder already holds a file of the same name. The
    // move has to fail as a whole: the code stays 101 and neither file is overwritten.
    void aFolderThatCannotMoveKeepsTheCode()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddDoc window(*db, folder.folder());
        const qint64 entry = addEntry(window, QStringLiteral("-1"), QStringLiteral("a"));
        const QString doc = folder.filePath(QStringLiteral("Archive/Doc"));
        writeFile(doc + QStringLiteral("/-1/101/same.txt"), "mine");
        // The two files share a name but not their content, so an overwrite in either direction
        // would be seen.
        writeFile(doc + QStringLiteral("/-1/107/same.txt"), "left behind by another entry");
        QVERIFY(window.selectEntry(entry));
        window.txtpr_id->setText(QStringLiteral("107"));
        window.cxButton1Click();
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::Error);
        // The statement selects the code itself, so count serves here to read one number and not
        // to count rows.
        QCOMPARE(count(*db, "Select pr_id From tblDoc Where ID=:I", {{"I", entry}}), 101);
        QCOMPARE(readFile(doc + QStringLiteral("/-1/101/same.txt")), QByteArray("mine"));
        QCOMPARE(readFile(doc + QStringLiteral("/-1/107/same.txt")), QByteArray("left behind by another entry"));
    }

    // Qt Test pairs this with the function of the same name without _data and runs that once per
    // row. Both codes belong to other entries of makeLabsTree: 101 to a, and 10201 to the child of
    // the very entry being renumbered.
    void aCodeAnotherEntryHasIsRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("a top-level entry's") << QStringLiteral("101");
        QTest::newRow("a child's") << QStringLiteral("10201");
    }
    void aCodeAnotherEntryHasIsRefused()
    {
        QFETCH(QString, code);
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddDoc window(*db, folder.folder());
        const QString doc = folder.filePath(QStringLiteral("Archive/Doc"));
        const LabsTree tree = makeLabsTree(window, doc);
        // The snapshot is taken before the edit and covers rows and files, so one comparison
        // afterwards proves that neither changed.
        const QString before = libraryState(*db, folder.folder());
        QVERIFY(window.selectEntry(tree.labs));
        window.txtpr_id->setText(code);
        // The name is changed along with the code, so a save that refused the code but kept the
        // name would be caught by the snapshot.
        window.txtpr_name->setText(QStringLiteral("Labs renamed"));
        // Clears whatever was shown while the tree was built, so the size check counts what this
        // click shows.
        prompter.clear();
        window.cxButton1Click();
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::Error);
        QVERIFY2(prompter.lastText().contains(code) && prompter.lastText().contains(QStringLiteral("لم يحفظ شيء")),
                 qPrintable(prompter.lastText()));
        QCOMPARE(libraryState(*db, folder.folder()), before);
        // What was typed stays for another code.
        QCOMPARE(window.txtpr_name->text(), QStringLiteral("Labs renamed"));
        // The refusal has to come from the library too, not just from the window. The lambda is
        // called on the spot, which turns its three statements into the one expression that the
        // check needs.
        QVERIFY_THROWS_EXCEPTION(DocCodeTakenError, [&] {
            DocEntry e = *DocumentLibrary(*db, folder.folder()).entry(tree.labs);
            e.code = code.toLongLong();
            DocumentLibrary(*db, folder.folder()).update(e);
        }());
    }

    // The database change and the folder moves have to end together. If any statement fails, rows
    // and files must both be as before, so the folders may move no earlier than the commit.
    void renumberingIsOneChangeAndTheFilesFollowItsCommit()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        // A second connection, so that the state can also be read apart from the connection that
        // makes the change.
        auto observer = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddDoc window(*db, folder.folder());
        const QString doc = folder.filePath(QStringLiteral("Archive/Doc"));
        const LabsTree tree = makeLabsTree(window, doc);
        // The entry is read and altered once, outside the tested action, so that the reads counted
        // below are those of update itself. It can be dereferenced unchecked because makeLabsTree
        // has just added it.
        DocEntry renumbered = *DocumentLibrary(*db, folder.folder()).entry(tree.labs);
        renumbered.code = 105;
        // The snapshot takes the connection as a parameter and includes the files. A folder moved
        // before a commit that then failed would therefore count as a difference even with the
        // rows restored.
        AllOrNothing change(*db, *observer, [&](DbConnection& on) { return libraryState(on, folder.folder()); },
                            [&] { DocumentLibrary(*db, folder.folder()).update(renumbered); });
        QVERIFY2(change.run(), qPrintable(change.failure()));
        QVERIFY(change.failures() >= 4); // the reads, two updates and the commit
        QCOMPARE(count(*db, "Select Count(*) From tblDoc Where ID=:I And pr_id=105", {{"I", tree.labs}}), 1);
        QCOMPARE(count(*db, "Select Count(*) From tblDoc Where ID=:I And pr_parent=105", {{"I", tree.child}}), 1);
        QCOMPARE(readFile(doc + QStringLiteral("/-1/105/contract.pdf")), QByteArray("parent"));
        QCOMPARE(readFile(doc + QStringLiteral("/105/10201/price.txt")), QByteArray("child"));
        QVERIFY(!QFileInfo::exists(doc + QStringLiteral("/-1/102")));
        QVERIFY(!QFileInfo::exists(doc + QStringLiteral("/102")));
    }

    // Here the commit succeeds and the folder move after it fails, so a rollback can no longer
    // help. The library has to write the old code back, for the children as well, and return any
    // folder it had already moved.
    void aFolderThatCannotMoveAfterTheCommitPutsTheCodeBack()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddDoc window(*db, folder.folder());
        const QString doc = folder.filePath(QStringLiteral("Archive/Doc"));
        const LabsTree tree = makeLabsTree(window, doc);
        const QString before = libraryState(*db, folder.folder());
        // Something takes the entry's new folder while the change is being committed.
        db->setStatementHook([&](const QString& sql) {
            if (sql == QLatin1String("COMMIT") && !QFileInfo::exists(doc + QStringLiteral("/-1/105")))
                writeFile(doc + QStringLiteral("/-1/105"), "in the way");
        });
        QVERIFY(window.selectEntry(tree.labs));
        window.txtpr_id->setText(QStringLiteral("105"));
        prompter.clear();
        window.cxButton1Click();
        // The hook is removed before the state is read, so no later commit can put the file back.
        // Its lambda also refers to the local doc, so it must not outlive this function.
        db->setStatementHook({});
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::Error);
        // The blocking file lies under Archive/Doc and would appear in the snapshot as a line of
        // its own, so it has to go before the comparison.
        QFile::remove(doc + QStringLiteral("/-1/105"));
        QCOMPARE(libraryState(*db, folder.folder()), before);
        QCOMPARE(count(*db, "Select Count(*) From tblDoc Where ID=:I And pr_parent=102", {{"I", tree.child}}), 1);
    }

    // A child's code is the parent's code with two digits added, and it has to fit a 32-bit
    // integer, whose largest value is 2147483647. Parent 123456789 would give 12345678901, which
    // is too large, while 1234567 gives 123456701.
    void aNineDigitParentRefusesANewEntry()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddDoc window(*db, folder.folder());
        addEntry(window, QStringLiteral("123456789"), QStringLiteral("too deep"));
        QCOMPARE(prompter.lastText(), QStringLiteral("'12345678901' is not a valid integer value"));
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::Error);
        QCOMPARE(count(*db, "Select Count(*) From tblDoc"), 0);
        // Text in a number box stops the save as well.
        addEntry(window, QStringLiteral("1x"), QStringLiteral("bad"));
        QCOMPARE(prompter.lastText(), QStringLiteral("'1x' is not a valid integer value"));
        QCOMPARE(count(*db, "Select Count(*) From tblDoc"), 0);
        // A seven-digit parent still has room for its children.
        addEntry(window, QStringLiteral("1234567"), QStringLiteral("deep"));
        // No entry has code 1234567, so this also shows that a parent code need not belong to an
        // existing entry.
        QCOMPARE(count(*db, "Select Count(*) From tblDoc Where pr_id=123456701"), 1);
    }

    // An emptied parent box counts as 0 and not as the top-level mark -1. The usual rule then
    // gives 0 times 100 plus 1, so the codes are 1 and 2 instead of 101 and 102.
    void anEmptiedParentGivesParentZero()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddDoc window(*db, folder.folder());
        addEntry(window, QString(), QStringLiteral("one"));
        addEntry(window, QString(), QStringLiteral("two"));
        QCOMPARE(count(*db, "Select Count(*) From tblDoc Where pr_parent=0 And pr_id=1"), 1);
        QCOMPARE(count(*db, "Select Count(*) From tblDoc Where pr_parent=0 And pr_id=2"), 1);
    }

    // The edit button needs a saved row. After NewRec there is none, even when a code and a name
    // are typed, so the user gets a warning and no row is added.
    void editingAnUnsavedEntryWritesNothing()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddDoc window(*db, folder.folder());
        window.NewRec();
        window.txtpr_id->setText(QStringLiteral("101"));
        window.txtpr_name->setText(QStringLiteral("x"));
        window.cxButton1Click();
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::Warning);
        QCOMPARE(count(*db, "Select Count(*) From tblDoc"), 0);

        // An entry deleted meanwhile by another workstation is not reported as saved.
        const qint64 id = addEntry(window, QStringLiteral("-1"), QStringLiteral("y"));
        QVERIFY(window.selectEntry(id));
        db->exec(QStringLiteral("Delete From tblDoc"));
        prompter.clear();
        window.txtpr_name->setText(QStringLiteral("z"));
        window.cxButton1Click();
        // Exactly one message, so the error is not followed by a report that the changes were
        // saved.
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::Error);
        QVERIFY(prompter.lastText().endsWith(QStringLiteral("   error = 101")));
        // The failed edit must not bring the deleted row back as a new one.
        QCOMPARE(count(*db, "Select Count(*) From tblDoc"), 0);
    }

    // The three cases are no match, one match and several. A single match is taken at once without
    // a lookup, and the search ignores case: ALPHA finds Alpha clinic, and lab finds both First
    // lab and Second LAB.
    void parentSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("offered");   // rows the lookup was offered (-1: no lookup)
        QTest::addColumn<QString>("name");  // the parent name box afterwards
        QTest::addColumn<QString>("code");  // the parent code box afterwards
        QTest::addColumn<bool>("error");
        // Without a match the typed text is cleared and the code falls back to -1, so the boxes do
        // not name a parent that does not exist.
        QTest::newRow("none") << QStringLiteral("nothing like it") << -1 << QString() << QStringLiteral("-1") << true;
        QTest::newRow("one, mixed case") << QStringLiteral("ALPHA") << -1 << QStringLiteral("Alpha clinic")
                                         << QStringLiteral("101") << false;
        QTest::newRow("two") << QStringLiteral("lab") << 2 << QStringLiteral("Second LAB") << QStringLiteral("103")
                             << false;
    }

    void parentSearch()
    {
        QFETCH(QString, typed);
        QFETCH(int, offered);
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(bool, error);
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        ScriptedLookup lookup;
        TfrmAddDoc window(*db, folder.folder());
        addEntry(window, QStringLiteral("-1"), QStringLiteral("Alpha clinic"));
        addEntry(window, QStringLiteral("-1"), QStringLiteral("First lab"));
        addEntry(window, QStringLiteral("-1"), QStringLiteral("Second LAB"));
        window.NewRec();
        prompter.clear();
        // Picks count from 0, so 1 is the second row offered: Second LAB with code 103. In the
        // cases that open no lookup the queued pick is simply left over.
        lookup.queuePick(1);
        window.cmbpr_parent->setText(typed);
        window.cmbpr_parentEnter();
        QCOMPARE(window.cmbpr_parent->text(), name);
        QCOMPARE(window.txtpr_parent->text(), code);
        QCOMPARE(prompter.shown().size(), error ? 1 : 0);
        QCOMPARE(lookup.offered().size(), offered < 0 ? 0 : 1);
        // The list of lookups is empty in the other cases, and first() may not be called on an
        // empty list.
        if (offered >= 0) {
            QCOMPARE(lookup.offered().first().rowCount, offered);
            QCOMPARE(lookup.offered().first().request.caption, QStringLiteral("بحث عن حساب"));
            QCOMPARE(lookup.offered().first().request.searchField, QStringLiteral("pr_name"));
        }
    }

    void doubleClickPicksFromTheWholeList()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        ScriptedLookup lookup;
        TfrmAddDoc window(*db, folder.folder());
        addEntry(window, QStringLiteral("-1"), QStringLiteral("a"));
        addEntry(window, QStringLiteral("-1"), QStringLiteral("b"));
        window.NewRec();
        lookup.queuePick(1);
        // A real double click is sent here, so the test also covers the link from the box to the
        // picker. The cancel case below calls pickParent directly.
        QTest::mouseDClick(window.txtpr_parent, Qt::LeftButton);
        QCOMPARE(lookup.offered().size(), 1);
        // Both entries are offered, since the double click does not narrow the list by any typed
        // text.
        QCOMPARE(lookup.offered().first().rowCount, 2);
        QCOMPARE(window.txtpr_parent->text(), QStringLiteral("102"));
        QCOMPARE(window.cmbpr_parent->text(), QStringLiteral("b"));
        // Cancel takes nothing.
        lookup.queueCancel();
        window.pickParent();
        QCOMPARE(window.txtpr_parent->text(), QStringLiteral("102"));
    }

    // The filter looks for the typed text, ignoring case, in the code and name joined by a space.
    // That is why "1 N" finds 10101 North: the 1 ends the code and the N begins the name.
    void filter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("empty") << QString()
                               << QStringList{"101 Clinics", "10101 North", "102 Labs", "10201 Dental lab"};
        // 102 Labs does not contain 1020, so the child has to be listed although its parent is
        // filtered out.
        QTest::newRow("code") << QStringLiteral("1020") << QStringList{"10201 Dental lab"};
        QTest::newRow("name, other case") << QStringLiteral("LAB") << QStringList{"102 Labs", "10201 Dental lab"};
        QTest::newRow("code and name") << QStringLiteral("1 N") << QStringList{"10101 North"};
        QTest::newRow("none") << QStringLiteral("zzz") << QStringList{};
    }

    void filter()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddDoc window(*db, folder.folder());
        addEntry(window, QStringLiteral("-1"), QStringLiteral("Clinics"));
        addEntry(window, QStringLiteral("101"), QStringLiteral("North"));
        addEntry(window, QStringLiteral("-1"), QStringLiteral("Labs"));
        addEntry(window, QStringLiteral("102"), QStringLiteral("Dental lab"));
        // Setting the text is enough to filter. No key press and no separate call is needed.
        window.txtSrch->setText(typed);
        QCOMPARE(allTexts(window.cxDBTreeList1), shown);
    }

    // Covers the three states of attaching: an unsaved entry is refused with a message, a new file
    // is copied without a question, and a name already in the folder is replaced after a Yes.
    void aFileAttachedTwiceAsks()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddDoc window(*db, folder.folder());
        addEntry(window, QStringLiteral("-1"), QStringLiteral("a"));
        const qint64 child = addEntry(window, QStringLiteral("101"), QStringLiteral("b"));
        QTemporaryDir outside;
        const QString source = outside.filePath(QStringLiteral("scan.pdf"));
        writeFile(source, "first");
        // A new entry has no folder yet: its code box only hints the largest code, another entry's.
        window.NewRec();
        prompter.clear();
        window.attachFiles({source});
        QCOMPARE(prompter.shown().size(), 1);
        // Entry a has code 101, the code hinted in the box. Had the hint been used as the new
        // entry's code, the file would have landed in the folder of a.
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("Archive/Doc/-1/101/scan.pdf"))));
        QVERIFY(window.selectEntry(child));
        prompter.clear();
        window.attachFiles({source});
        QVERIFY(prompter.shown().isEmpty());
        // The child b has code 10101 under parent 101, and both codes form the path.
        const QString stored = folder.filePath(QStringLiteral("Archive/Doc/101/10101/scan.pdf"));
        QCOMPARE(readFile(stored), QByteArray("first"));
        QCOMPARE(window.lstFiles->count(), 1);

        // The source gets new content under the same name, so reading the stored file tells
        // whether it was replaced.
        writeFile(source, "second");
        prompter.queueAnswer(Prompter::Answer::No);
        window.attachFiles({source});
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::DestructiveQuestion);
        QVERIFY(prompter.lastText().contains(QStringLiteral("scan.pdf")));
        QCOMPARE(readFile(stored), QByteArray("first"));
        prompter.queueAnswer(Prompter::Answer::Yes);
        window.attachFiles({source});
        QCOMPARE(readFile(stored), QByteArray("second"));
        // The Yes replaced the stored file, and no second copy appeared under another name.
        QCOMPARE(window.lstFiles->count(), 1);
    }

    // Both slash and backslash end a folder part, whatever the platform. On Unix a backslash may
    // be part of a file name, so "..\..\evil" has to be cut down to evil. A path that ends in a
    // separator or in two dots gives an empty name.
    void plainFileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("unix") << QStringLiteral("/home/a/scan.pdf") << QStringLiteral("scan.pdf");
        QTest::newRow("windows") << QStringLiteral("C:\\docs\\..\\scan.pdf") << QStringLiteral("scan.pdf");
        QTest::newRow("backslash in a name") << QStringLiteral("/tmp/..\\..\\evil") << QStringLiteral("evil");
        QTest::newRow("dot dot") << QStringLiteral("/tmp/..") << QString();
        QTest::newRow("folder") << QStringLiteral("/tmp/") << QString();
    }

    void plainFileNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(DocumentLibrary::plainFileName(path), name);
    }

    // Deleting a parent leaves its children's rows alone, so they point to a code that no entry
    // has. The tree has to lift them to the top level and mark them, or they could no longer be
    // reached.
    void childrenOfADeletedEntryStayListed()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddDoc window(*db, folder.folder());
        const qint64 parent = addEntry(window, QStringLiteral("-1"), QStringLiteral("old"));
        const qint64 child = addEntry(window, QStringLiteral("101"), QStringLiteral("kept"));
        addEntry(window, QStringLiteral("10101"), QStringLiteral("grandchild"));
        QVERIFY(window.selectEntry(parent));
        prompter.queueAnswer(Prompter::Answer::Yes);
        window.CmdDeleteClick();
        QCOMPARE(count(*db, "Select Count(*) From tblDoc Where pr_parent=101"), 1);
        QCOMPARE(topLevelTexts(window.cxDBTreeList1), QStringList{QStringLiteral("10101 kept")});
        QTreeWidgetItem* item = window.itemOf(child);
        QVERIFY(item);
        QVERIFY(item->data(0, TfrmAddDoc::OrphanRole).toBool());
        QVERIFY(!item->toolTip(0).isEmpty());
        QCOMPARE(item->childCount(), 1);
        // The grandchild's own parent still exists, so the mark belongs to the child alone and is
        // not passed down.
        QVERIFY(!item->child(0)->data(0, TfrmAddDoc::OrphanRole).toBool());
        // Re-parenting it under a new top-level entry clears the mark.
        const qint64 home = addEntry(window, QStringLiteral("-1"), QStringLiteral("home"));
        QVERIFY(window.selectEntry(child));
        // The code of the new entry is read from the table, so the test does not depend on which
        // top-level code it was given.
        window.txtpr_parent->setText(QString::number(
            db->scalar("Select pr_id From tblDoc Where ID=:I", {{"I", home}}).toLongLong()));
        window.cxButton1Click();
        // The item is looked up again, because a pointer from before the save may belong to an
        // item that the reloaded tree has deleted.
        item = window.itemOf(child);
        QVERIFY(item && item->parent());
        QVERIFY(!item->data(0, TfrmAddDoc::OrphanRole).toBool());
    }

    // Each entry names the other as its parent: 5 lies under 6 and 6 under 5. If both were placed
    // that way, neither would hang from the root and both would vanish from the tree, so one has
    // to become top level.
    void aCircleOfParentsIsShown()
    {
        QList<DocEntry> entries(2);
        entries[0].code = 5;
        entries[0].parentCode = 6;
        entries[1].code = 6;
        entries[1].parentCode = 5;
        const QList<DocPlacement> placed = DocumentLibrary::arrange(entries);
        // A negative parentRow means top level. The sum leaves open which of the two is chosen and
        // demands that it is exactly one.
        const int topLevel = int(placed.at(0).parentRow < 0) + int(placed.at(1).parentRow < 0);
        QCOMPARE(topLevel, 1);
    }

    void theMainWindowCommandOpensANewWindowEachTime()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        // The factory refers to the local connection and folder, so it may be called just as long
        // as this function runs.
        ScreenRegistry::instance().add(QStringLiteral("TfrmAddDoc"), [&](const ScreenContext& context) {
            return new TfrmAddDoc(*db, folder.folder(), context.parent);
        });
        const OpenResult first = ScreenOpener::instance().openWithoutCheck(QStringLiteral("TfrmAddDoc"));
        const OpenResult second = ScreenOpener::instance().openWithoutCheck(QStringLiteral("TfrmAddDoc"));
        QCOMPARE(first.outcome, OpenOutcome::Shown);
        QCOMPARE(second.outcome, OpenOutcome::Shown);
        QVERIFY(first.window && second.window && first.window != second.window);
        QVERIFY(first.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Both windows use the local connection, so they are deleted before it goes out of scope.
        delete first.window.data();
        delete second.window.data();
        // The registry outlives the test. Left registered, the factory would refer to locals that
        // no longer exist.
        ScreenRegistry::instance().remove(QStringLiteral("TfrmAddDoc"));
    }
};

// Supplies the main function that runs the slots above. The moc include after it is needed because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
