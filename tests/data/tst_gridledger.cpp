// Runs on SQLite and on MariaDB (CUSPWELL_BOTH_ENGINES).
#include "data/GridLedger.h"
#include "data/GridLedgerView.h"
#include "data/LedgerValues.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/KeyedUpdate.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridNavigator.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// Apart from the table name, the fields match the placeholders one for one, so each of the sixteen
// needs a value from the policy: eight come from its columns and eight from imposedValues. ID is
// left out because the database assigns it; the ledger picks it up after the insert and keyOf then
// returns it.
const char* const kInsertAccount =
    " INSERT Into Accounts ( Date,Wit,Dep,Del,PatID,MainID,AccName,PatName,Note,DrNo,Posted,Checked,"
    "DrID,ClinicID,No,verNo) Values ( :Date,:Wit,:Dep,:Del,:PatID,:MainID,:AccName,:PatName,:Note,"
    ":DrNo,:Posted,:Checked,:DrID,:ClinicID,:No,:verNo )";
// Takes the same sixteen values as the insert, plus :ID for the row's key. The key is a plain
// number without wildcards, so Like matches that one row only.
const char* const kUpdateAccount =
    "Update  Accounts Set Date=:Date,Wit=:Wit,Dep=:Dep,Del=:Del,PatID=:PatID,MainID=:MainID,"
    "AccName=:AccName,PatName=:PatName,Note=:Note,DrNo=:DrNo,Posted=:Posted,Checked=:Checked,"
    "DrID=:DrID,ClinicID=:ClinicID,No=:No,verNo=:verNo Where ID Like :ID";
// Rows come back in date order. A test that loads several rows and addresses them by index needs
// an ordering it can rely on, which is why the keyboard walk uses its own statement ordered by ID.
const char* const kSelectAccounts = " Select * From Accounts Where PatID=:P1 Order By Date";

// The raw Insert statements in several tests write this patient as a literal 7. If the value
// changes here, those statements must follow, or their rows will not be loaded.
constexpr int kPatient = 7;
constexpr int kUser = 3;
constexpr int kClinic = 2;

using Kind = LedgerColumn::Kind;

// The payments grid of a patient account, as a member of the ledger declares it.
LedgerPolicy paymentsPolicy()
{
    // Each placeholder of the insert and update statements must be named either in the columns or
    // in the imposed values below. A field added to the SQL has to be added to one of the two as
    // well.
    LedgerPolicy p;
    // The third element is what an empty cell is stored as: 0.0 for amounts, an empty string for
    // texts, 0 for the flag and the integer. Date has none, because an empty or unreadable day is
    // stored as today.
    p.columns = {
        {QStringLiteral("Date"), Kind::Day, {}, {}},
        {QStringLiteral("Dep"), Kind::Number, 0.0, {}},
        {QStringLiteral("Del"), Kind::Number, 0.0, {}},
        {QStringLiteral("Note"), Kind::Text, QString(), {}},
        {QStringLiteral("DrNo"), Kind::Text, QString(), {}},
        {QStringLiteral("No"), Kind::Text, QString(), {}},
        {QStringLiteral("Posted"), Kind::Flag, 0, {}},
        {QStringLiteral("verNo"), Kind::Integer, 0, {}},
    };
    // These fields are not typed by the user; they are written along with the typed cells. After a
    // commit they also appear in the memory row, so PatID can be read from the table although
    // nobody set it there.
    p.imposedValues = [] {
        return QVariantMap{{QStringLiteral("Wit"), 0},
                           {QStringLiteral("PatID"), kPatient},
                           {QStringLiteral("MainID"), 0},
                           {QStringLiteral("AccName"), QStringLiteral("سعاد خليل")},
                           {QStringLiteral("PatName"), QStringLiteral("سعاد خليل")},
                           {QStringLiteral("Checked"), 0},
                           {QStringLiteral("DrID"), kUser},
                           {QStringLiteral("ClinicID"), kClinic}};
    };
    p.insertSql = QString::fromUtf8(kInsertAccount);
    p.updateSql = QString::fromUtf8(kUpdateAccount);
    // Some tests swap this statement for one that names a missing table, so that running it fails
    // visibly.
    p.deleteSql = QStringLiteral("Delete From Accounts Where ID=:ID");
    return p;
}

// Counts the rows of all patients straight from the database, not from the ledger's memory table.
// Comparing it with recordCount() shows whether memory and database agree or differ on purpose.
int accountRows(const TestProgramFolder& folder)
{
    return count(folder, QStringLiteral("Select Count(*) From Accounts"));
}

} // namespace

// A fixture, a connection and a loaded payments ledger named `s`, or the test skips or fails.
#define LEDGER_SETUP(s, ...)                                                                       \
    Setup s;                                                                                       \
    CUSPWELL_NEW_TEST_FOLDER(s.folder);                                                            \
    QVERIFY(prepare(s __VA_OPT__(, ) __VA_ARGS__))

// Each private slot is a test that builds its own folder, connection and ledger, so no rows carry
// over between tests. A slot whose name ends in _data only fills the table of cases for the slot
// of the same name. Most tests type into the ledger's memory table, call commit or one of the
// focus handlers, and then compare three things: the memory row and its state, the rows in the
// database, and the messages the ScriptedPrompter collected. The prompter is declared before the
// setup, so it outlives the ledger that reports through it.
class TestGridLedger : public QObject
{
    Q_OBJECT

private:
    // A fixture, a connection on it and a payments ledger loaded with the patient's rows.
    struct Setup
    {
        // The order of these members matters. They are destroyed in reverse, so the ledger goes
        // first, then the connection it holds a raw pointer to, and the folder with the database
        // last.
        std::unique_ptr<TestProgramFolder> folder;
        std::unique_ptr<DbConnection> connection;
        std::unique_ptr<GridLedger> ledger;
    };
    // Returns a bool because QVERIFY can only leave a function that returns void; the macro above
    // does the QVERIFY in the test itself. The folder must already exist, since it is dereferenced
    // at once.
    static bool prepare(Setup& s, const LedgerPolicy& policy = paymentsPolicy())
    {
        try {
            s.connection = s.folder->openConnection();
            // The ledger gets a bare pointer, so the connection stays owned by the Setup and must
            // not be reset while the ledger lives.
            s.ledger = std::make_unique<GridLedger>(s.connection.get(), QStringLiteral("FDMemTableAcc"));
            s.ledger->setPolicy(policy);
            // Accounts starts out empty, so this first load yields no rows. Tests that insert rows
            // with raw SQL have to call load again to see them.
            s.ledger->load(QString::fromUtf8(kSelectAccounts), {{QStringLiteral("P1"), kPatient}});
        } catch (const DbError& e) {
            // Only database errors are turned into a failed setup. The text is logged here because
            // the QVERIFY in the macro would otherwise report nothing but "false".
            qWarning("%s", qPrintable(e.message()));
            return false;
        }
        return true;
    }

private slots:
    // Follows one row through its whole life: a provisional key and an insert first, then a
    // database key and an update.
    void newRowCommittedTwiceInsertsOnceThenUpdates()
    {
        ScriptedPrompter prompter;
        LEDGER_SETUP(s);
        GridLedger& ledger = *s.ledger;
        const int row = ledger.appendRow();
        // A key below 1 marks a row the database has not stored yet. Keys handed out by the
        // database start at 1, so the two ranges cannot meet.
        QVERIFY(ledger.keyOf(row) < 1);
        QCOMPARE(ledger.rowState(row), GridLedger::RowState::New);

        // Typing alone changes the state from New to Modified; nothing is written until commit.
        ledger.table().setValue(row, QStringLiteral("Dep"), QStringLiteral("50"));
        QCOMPARE(ledger.rowState(row), GridLedger::RowState::Modified);
        QVERIFY(ledger.commit(row));
        QCOMPARE(accountRows(*s.folder), 1);
        // The provisional key has been replaced in the memory row by the one the database
        // assigned. The next commit depends on this, because it is the value bound to :ID.
        const qint64 id = ledger.keyOf(row);
        QVERIFY(id >= 1);
        QCOMPARE(scalar(*s.folder, QStringLiteral("Select ID From Accounts")).toLongLong(), id);
        QCOMPARE(ledger.rowState(row), GridLedger::RowState::Saved);

        // The row now has a real key, so this commit updates: the count stays at 1, the key does
        // not change, and Dep goes from 50 to 70.
        ledger.table().setValue(row, QStringLiteral("Dep"), 70);
        QVERIFY(ledger.commit(row));
        QCOMPARE(accountRows(*s.folder), 1);
        QCOMPARE(ledger.keyOf(row), id);
        QCOMPARE(scalar(*s.folder, QStringLiteral("Select Dep From Accounts")).toDouble(), 70.0);
        QVERIFY(prompter.shown().isEmpty());
    }

    void emptyCellsTakeTheirDefaults_data()
    {
        // "typed" is what the cell holds before the commit and "stored" is what the database must
        // hold afterwards.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("amount null") << "Dep" << QVariant() << QVariant(0.0);
        // Blanks count as empty in an amount and give 0.0, whereas text such as "abc" makes the
        // commit fail.
        QTest::newRow("amount blank text") << "Del" << QVariant(QStringLiteral("  ")) << QVariant(0.0);
        QTest::newRow("text null") << "Note" << QVariant() << QVariant(QString());
        QTest::newRow("receipt null") << "No" << QVariant() << QVariant(QString());
        QTest::newRow("count null") << "verNo" << QVariant() << QVariant(0);
        QTest::newRow("flag null") << "Posted" << QVariant() << QVariant(0);
        // The cases from here on are not empty. They check that a real value is converted and not
        // replaced by a default: true becomes 1, the text is kept as it is, and the Arabic digits
        // are read as 125.
        QTest::newRow("flag ticked") << "Posted" << QVariant(true) << QVariant(1);
        QTest::newRow("text kept") << "Note" << QVariant(QStringLiteral("دفعة أولى")) << QVariant(QStringLiteral("دفعة أولى"));
        QTest::newRow("arabic digits") << "Dep" << QVariant(QStringLiteral("١٢٥")) << QVariant(125.0);
    }
    // Commits a row in which a single cell was set. An explicit commit stores the row even if that
    // cell is null, unlike commitIfPending and commitPending, which pass over a row without typed
    // content.
    void emptyCellsTakeTheirDefaults()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, typed);
        QFETCH(QVariant, stored);
        ScriptedPrompter prompter;
        LEDGER_SETUP(s);
        const int row = s.ledger->appendRow();
        s.ledger->table().setValue(row, field, typed);
        // On failure the message shown to the user becomes the test's message, which tells why the
        // case could not be saved.
        QVERIFY2(s.ledger->commit(row), qPrintable(prompter.lastText()));
        const QVariant value = scalar(*s.folder, QStringLiteral("Select %1 From Accounts").arg(field));
        QVERIFY(!value.isNull());
        // Numbers, integers and flags are all compared as doubles, so it does not matter which
        // numeric type the engine returns.
        if (stored.typeId() == QMetaType::QString)
            QCOMPARE(value.toString(), stored.toString());
        else
            QCOMPARE(value.toDouble(), stored.toDouble());
    }

    void emptyDateIsToday_andImposedValuesAreWritten()
    {
        ScriptedPrompter prompter;
        LEDGER_SETUP(s);
        const int row = s.ledger->appendRow();
        s.ledger->table().setValue(row, QStringLiteral("Dep"), 10);
        QVERIFY(s.ledger->commit(row));
        QSqlQuery q(s.folder->database());
        QVERIFY(q.exec(QStringLiteral("Select Date, PatID, DrID, ClinicID, AccName, Wit, MainID From Accounts")));
        QVERIFY(q.next());
        // The default day carries no time of day: it is stored as midnight, not as the moment of
        // the commit.
        QCOMPARE(SqlDates::fromDb(q.value(0)), QDateTime(QDate::currentDate(), QTime(0, 0)));
        QCOMPARE(q.value(1).toInt(), kPatient);
        QCOMPARE(q.value(2).toInt(), kUser);
        QCOMPARE(q.value(3).toInt(), kClinic);
        QCOMPARE(q.value(4).toString(), QStringLiteral("سعاد خليل"));
        QCOMPARE(q.value(5).toDouble(), 0.0);
        QCOMPARE(q.value(6).toInt(), 0);
        // The memory row shows what was stored.
        QCOMPARE(s.ledger->table().value(row, QStringLiteral("PatID")).toInt(), kPatient);
        // Del was never typed. Its default was written back to the memory row by the commit, so
        // the grid shows 0 without a reload.
        QCOMPARE(s.ledger->table().value(row, QStringLiteral("Del")).toDouble(), 0.0);
    }

    // In the German locale the comma is the decimal separator, so "12,5" must arrive as 12.5,
    // neither refused nor read as 125.
    void numberTypedWithTheUsersDecimalSeparator()
    {
        ScriptedPrompter prompter;
        // A default-constructed QLocale is a copy of the current default, so this has to be taken
        // before setDefault replaces it.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        LEDGER_SETUP(s);
        const int row = s.ledger->appendRow();
        s.ledger->table().setValue(row, QStringLiteral("Dep"), QStringLiteral("12,5"));
        // The result is kept in a variable so that the locale is restored before it is checked.
        // QVERIFY2 returns from the test on failure and would otherwise leave the German locale to
        // the tests that follow.
        const bool ok = s.ledger->commit(row);
        QLocale::setDefault(saved);
        QVERIFY2(ok, qPrintable(prompter.lastText()));
        QCOMPARE(scalar(*s.folder, QStringLiteral("Select Dep From Accounts")).toDouble(), 12.5);
    }

    // A value that cannot be converted stops the save before anything reaches the table. The row
    // keeps its text and its provisional key, so a later commit is still an insert.
    void failedInsertKeepsTheRowAndIsRetried()
    {
        ScriptedPrompter prompter;
        LEDGER_SETUP(s);
        GridLedger& ledger = *s.ledger;
        // The spy has to exist before the commit, because it only records signals emitted after
        // its creation.
        QSignalSpy failed(&ledger, &GridLedger::saveFailed);
        const int row = ledger.appendRow();
        // Unreadable text in an amount is not treated as empty. Storing the default 0.0 here would
        // silently lose what the user typed.
        ledger.table().setValue(row, QStringLiteral("Dep"), QStringLiteral("abc"));
        ledger.table().setValue(row, QStringLiteral("Note"), QStringLiteral("غير محفوظ"));
        QVERIFY(!ledger.commit(row));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(accountRows(*s.folder), 0);
        QCOMPARE(ledger.rowState(row), GridLedger::RowState::Failed);
        QVERIFY(!ledger.rowError(row).isEmpty());
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Error);
        // The message quotes the rejected text, so the user can find the cell to correct.
        QVERIFY(prompter.lastText().contains(QStringLiteral("abc")));
        // What was typed is still there, with its provisional key.
        QCOMPARE(ledger.table().value(row, QStringLiteral("Dep")).toString(), QStringLiteral("abc"));
        QCOMPARE(ledger.table().value(row, QStringLiteral("Note")).toString(), QStringLiteral("غير محفوظ"));
        QVERIFY(ledger.keyOf(row) < 1);

        // Only the amount is corrected. The note typed before the failure goes into the database
        // with this second attempt, which proves that the failed row lost nothing.
        ledger.table().setValue(row, QStringLiteral("Dep"), QStringLiteral("40"));
        QVERIFY(ledger.commit(row));
        QCOMPARE(accountRows(*s.folder), 1);
        QCOMPARE(ledger.rowState(row), GridLedger::RowState::Saved);
        QCOMPARE(scalar(*s.folder, QStringLiteral("Select Note From Accounts")).toString(), QStringLiteral("غير محفوظ"));
    }

    // The memory row still carries a database key, so the ledger tries an update that matches
    // nothing. That must be reported as a failure, not taken for a save.
    void updateOfARowDeletedMeanwhileFailsAndKeepsTheRow()
    {
        ScriptedPrompter prompter;
        LEDGER_SETUP(s);
        GridLedger& ledger = *s.ledger;
        const int row = ledger.appendRow();
        ledger.table().setValue(row, QStringLiteral("Dep"), QStringLiteral("50"));
        QVERIFY(ledger.commit(row));
        QSqlQuery(s.folder->database()).exec(QStringLiteral("Delete From Accounts")); // another workstation
        ledger.table().setValue(row, QStringLiteral("Note"), QStringLiteral("مكتوب"));
        QVERIFY(!ledger.commit(row));
        QCOMPARE(ledger.rowState(row), GridLedger::RowState::Failed);
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Error);
        QCOMPARE(prompter.lastText(), KeyedUpdate::rowGoneMessage());
        QCOMPARE(ledger.table().value(row, QStringLiteral("Note")).toString(), QStringLiteral("مكتوب"));
        // The ledger does not fall back to inserting the row again; a row deleted elsewhere stays
        // deleted.
        QCOMPARE(accountRows(*s.folder), 0);
    }

    // Here the values are fine and the database itself refuses the statement. The row must end up
    // in the same state as after a conversion error and be open to another attempt.
    void insertRefusedByTheDatabaseIsRetried()
    {
        ScriptedPrompter prompter;
        // Starts from an empty policy and writes to a table of its own. The setup still loads from
        // Accounts, so the memory row has that table's fields while the insert uses only Note.
        LedgerPolicy policy;
        policy.columns = {{QStringLiteral("Note"), Kind::Text, QString(), {}}};
        policy.insertSql = QStringLiteral("Insert Into LedgerProbe (Note) Values (:Note)");
        policy.updateSql = QStringLiteral("Update LedgerProbe Set Note=:Note Where ID=:ID");
        LEDGER_SETUP(s, policy);
        const int row = s.ledger->appendRow();
        s.ledger->table().setValue(row, QStringLiteral("Note"), QStringLiteral("x"));
        QVERIFY(!s.ledger->commit(row)); // no such table yet
        QCOMPARE(s.ledger->rowState(row), GridLedger::RowState::Failed);
        QVERIFY(s.ledger->keyOf(row) < 1);

        QSqlQuery q(s.folder->database());
        // The two engines spell the self-numbering key differently. The column has to number
        // itself, because the insert supplies no ID and the test then expects a key of at least 1.
        QVERIFY2(q.exec(s.folder->isMySql()
                            ? QStringLiteral("Create Table LedgerProbe (ID INTEGER PRIMARY KEY AUTO_INCREMENT, Note TEXT)")
                            : QStringLiteral("Create Table LedgerProbe (ID INTEGER PRIMARY KEY AUTOINCREMENT, Note TEXT)")),
                 qPrintable(q.lastError().text()));
        // Nothing is typed between the two attempts. A failed row is tried again as it stands and
        // succeeds now that the table exists.
        QVERIFY(s.ledger->commit(row));
        QVERIFY(s.ledger->keyOf(row) >= 1);
        QCOMPARE(scalar(*s.folder, QStringLiteral("Select Count(*) From LedgerProbe")).toInt(), 1);
    }

    // A row with a provisional key has nothing in the database to remove, so deleting it affects
    // memory only, even though the policy has a delete statement.
    void deletingANeverSavedRowTouchesNoTable()
    {
        ScriptedPrompter prompter;
        LedgerPolicy policy = paymentsPolicy();
        // Were it run, this statement would fail: there is no such table.
        policy.deleteSql = QStringLiteral("Delete From NoSuchTable Where ID=:ID");
        LEDGER_SETUP(s, policy);
        QSqlQuery q(s.folder->database());
        QVERIFY(q.exec(QStringLiteral("Insert Into Accounts (PatID, Dep) Values (7, 3)")));
        // The row above was inserted after the setup had loaded, so a second load is needed. It
        // gives the test a stored neighbour that must survive the deletion.
        s.ledger->load(QString::fromUtf8(kSelectAccounts), {{QStringLiteral("P1"), kPatient}});
        QCOMPARE(s.ledger->table().recordCount(), 1);

        const int row = s.ledger->appendRow();
        s.ledger->table().setValue(row, QStringLiteral("Dep"), 9);
        // No answer was queued, and the deletion goes ahead after the question is shown. Tests
        // that want a refusal must queue a No.
        QVERIFY(s.ledger->deleteRow(row));
        QCOMPARE(s.ledger->table().recordCount(), 1);
        QCOMPARE(accountRows(*s.folder), 1);
        // What was typed goes only when the user says so.
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::DestructiveQuestion);
    }

    // Every ledger asks before a delete (No by default), unless the row was added and never
    // typed in: it holds nothing to lose.
    void aDeleteAsksUnlessTheRowIsEmpty()
    {
        ScriptedPrompter prompter;
        LEDGER_SETUP(s);
        const int row = s.ledger->appendRow();
        s.ledger->table().setValue(row, QStringLiteral("Dep"), 9);
        QVERIFY(s.ledger->commit(row));
        prompter.queueAnswer(Prompter::Answer::No);
        // After a No, deleteRow returns false and leaves both the memory row and the database row
        // in place.
        QVERIFY(!s.ledger->deleteRow(row));
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::DestructiveQuestion);
        // paymentsPolicy() does not set a question, so the text must be the one a
        // default-constructed policy carries.
        QCOMPARE(prompter.shown().first().text, LedgerPolicy().deleteQuestion);
        QCOMPARE(accountRows(*s.folder), 1);
        // Empties the record of messages, so that the check for silence below covers the second
        // deletion alone.
        prompter.clear();
        const int empty = s.ledger->appendRow();
        // The untouched row goes without a question, and the count of 1 shows that the saved row
        // was not the one removed.
        QVERIFY(s.ledger->deleteRow(empty));
        QVERIFY(prompter.shown().isEmpty());
        QCOMPARE(s.ledger->table().recordCount(), 1);
    }

    // An update that finds no row (deleted meanwhile) is no save: the row stays marked.
    void anUpdateThatChangesNoRowFails()
    {
        ScriptedPrompter prompter;
        LEDGER_SETUP(s);
        const int row = s.ledger->appendRow();
        s.ledger->table().setValue(row, QStringLiteral("Dep"), 9);
        QVERIFY(s.ledger->commit(row));
        QSqlQuery q(s.folder->database());
        QVERIFY(q.exec(QStringLiteral("Delete From Accounts")));
        s.ledger->table().setValue(row, QStringLiteral("Dep"), 10);
        // No row matches the key any more. The update runs without an SQL error, so the failure
        // can only come from checking how many rows it changed.
        QVERIFY(!s.ledger->commit(row));
        QCOMPARE(s.ledger->rowState(row), GridLedger::RowState::Failed);
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::Error);
        QCOMPARE(accountRows(*s.folder), 0);
    }

    // Before the owner changes, typed rows are saved under the owner they were typed for; a row
    // that cannot be saved refuses the change, or is dropped with a warning when it must happen.
    void rowsAreCommittedBeforeTheOwnerChanges_data()
    {
        // The mode travels as an int and is cast back to the enum in the test.
        QTest::addColumn<bool>("saveable");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("rowsLeft");
        // Two rows are in memory each time, one typed and one untouched. Saved: the typed row
        // stays and the empty one is dropped, leaving 1. Refused: both stay, leaving 2. Dropped:
        // neither stays, leaving 0.
        QTest::newRow("saved") << true << int(GridLedger::OwnerChange::Refuse) << 1;
        QTest::newRow("unsaveable, refused") << false << int(GridLedger::OwnerChange::Refuse) << 2;
        QTest::newRow("unsaveable, dropped") << false << int(GridLedger::OwnerChange::Drop) << 0;
    }
    void rowsAreCommittedBeforeTheOwnerChanges()
    {
        QFETCH(bool, saveable);
        QFETCH(int, mode);
        QFETCH(int, rowsLeft);
        ScriptedPrompter prompter;
        LEDGER_SETUP(s);
        const int typed = s.ledger->appendRow();
        // The number 4 can be stored; the text "four" cannot be read as an amount and makes the
        // save fail.
        s.ledger->table().setValue(typed, QStringLiteral("Dep"), saveable ? QVariant(4) : QVariant(QStringLiteral("four")));
        s.ledger->appendRow(); // added, never typed in: dropped
        // The result says whether everything was saved, not whether the owner may change: with
        // Drop it is false too, although the rows are gone by then.
        QCOMPARE(s.ledger->commitBeforeOwnerChange(GridLedger::OwnerChange(mode)), saveable);
        QCOMPARE(accountRows(*s.folder), saveable ? 1 : 0);
        QCOMPARE(s.ledger->table().recordCount(), rowsLeft);
        if (!saveable)
            QVERIFY(!prompter.shown().isEmpty());
    }

    // Two saved rows are needed to show that the key picks the right one: with a single row, a
    // statement that deleted everything would pass as well.
    void deletingASavedRowDeletesItByKey()
    {
        ScriptedPrompter prompter;
        LedgerPolicy policy = paymentsPolicy();
        policy.deleteQuestion = QStringLiteral("حذف السطر؟");
        LEDGER_SETUP(s, policy);
        const int row = s.ledger->appendRow();
        s.ledger->table().setValue(row, QStringLiteral("Dep"), 9);
        QVERIFY(s.ledger->commit(row));
        const int keep = s.ledger->appendRow();
        s.ledger->table().setValue(keep, QStringLiteral("Dep"), 8);
        QVERIFY(s.ledger->commit(keep));
        QCOMPARE(accountRows(*s.folder), 2);

        prompter.queueAnswer(Prompter::Answer::No);
        QVERIFY(!s.ledger->deleteRow(row));
        QCOMPARE(accountRows(*s.folder), 2);
        QCOMPARE(s.ledger->table().recordCount(), 2);

        prompter.queueAnswer(Prompter::Answer::Yes);
        // Index 0 is the row with Dep 9, the first one appended. The 8 left in the table at the
        // end shows that its neighbour was spared.
        QVERIFY(s.ledger->deleteRow(0));
        QCOMPARE(accountRows(*s.folder), 1);
        QCOMPARE(s.ledger->table().recordCount(), 1);
        QCOMPARE(scalar(*s.folder, QStringLiteral("Select Dep From Accounts")).toDouble(), 8.0);
    }

    // The database is asked first, and the memory row goes only if the statement succeeds.
    // Otherwise the row would vanish from the grid and come back with the next load.
    void aFailedDeleteKeepsTheRow()
    {
        ScriptedPrompter prompter;
        LedgerPolicy policy = paymentsPolicy();
        policy.deleteSql = QStringLiteral("Delete From NoSuchTable Where ID=:ID");
        LEDGER_SETUP(s, policy);
        const int row = s.ledger->appendRow();
        s.ledger->table().setValue(row, QStringLiteral("Dep"), 9);
        QVERIFY(s.ledger->commit(row));
        QVERIFY(!s.ledger->deleteRow(row));
        QCOMPARE(s.ledger->table().recordCount(), 1);
        QCOMPARE(accountRows(*s.folder), 1);
        QCOMPARE(prompter.shown().size(), 2); // the question, then the error
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::Error);
    }

    // With MemoryOnly a saved row disappears from the ledger but stays stored, so a later load
    // brings it back. With Off no row can be deleted at all.
    void memoryOnlyDeletionLeavesTheDatabaseRow()
    {
        ScriptedPrompter prompter;
        LedgerPolicy policy = paymentsPolicy();
        policy.deletion = LedgerPolicy::Deletion::MemoryOnly;
        LEDGER_SETUP(s, policy);
        const int row = s.ledger->appendRow();
        s.ledger->table().setValue(row, QStringLiteral("Dep"), 9);
        QVERIFY(s.ledger->commit(row));
        QVERIFY(s.ledger->deleteRow(row));
        QCOMPARE(s.ledger->table().recordCount(), 0);
        QCOMPARE(accountRows(*s.folder), 1);

        policy.deletion = LedgerPolicy::Deletion::Off;
        // The policy can be replaced on a ledger already in use. The load that follows fetches the
        // row again, since the memory table was emptied by the deletion.
        s.ledger->setPolicy(policy);
        s.ledger->load(QString::fromUtf8(kSelectAccounts), {{QStringLiteral("P1"), kPatient}});
        QVERIFY(!s.ledger->deleteRow(0));
        QCOMPARE(s.ledger->table().recordCount(), 1);
    }

    // A reload replaces the memory table with what the database holds, and that would wipe out
    // text the user has not been able to save. Failed rows are therefore carried over, whether
    // they were stored before or not.
    void reloadKeepsAFailedRowAndWarns()
    {
        ScriptedPrompter prompter;
        LEDGER_SETUP(s);
        QSqlQuery q(s.folder->database());
        QVERIFY(q.exec(QStringLiteral("Insert Into Accounts (PatID, Dep, Note) Values (7, 3, 'old')")));
        s.ledger->load(QString::fromUtf8(kSelectAccounts), {{QStringLiteral("P1"), kPatient}});
        QCOMPARE(s.ledger->table().recordCount(), 1);

        // A stored row whose update failed, and a new row whose insert failed.
        s.ledger->table().setValue(0, QStringLiteral("Dep"), QStringLiteral("x1"));
        QVERIFY(!s.ledger->commit(0));
        const int added = s.ledger->appendRow();
        s.ledger->table().setValue(added, QStringLiteral("Dep"), QStringLiteral("x2"));
        QVERIFY(!s.ledger->commit(added));
        // Drops the errors of the two failed commits, so that the count below covers the reload
        // only.
        prompter.clear();

        // Without a third argument load keeps the failed rows, and a single warning covers both.
        // The stored row is read with Dep 3 but keeps its typed "x1" instead of appearing twice,
        // so the total is 2 and not 3.
        s.ledger->load(QString::fromUtf8(kSelectAccounts), {{QStringLiteral("P1"), kPatient}});
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Warning);
        QCOMPARE(s.ledger->table().recordCount(), 2);
        QCOMPARE(s.ledger->table().value(0, QStringLiteral("Dep")).toString(), QStringLiteral("x1"));
        QCOMPARE(s.ledger->rowState(0), GridLedger::RowState::Failed);
        QCOMPARE(s.ledger->table().value(1, QStringLiteral("Dep")).toString(), QStringLiteral("x2"));
        QCOMPARE(s.ledger->rowState(1), GridLedger::RowState::Failed);
        QCOMPARE(s.ledger->unsavedRowCount(), 2);

        // Corrected, both are saved: one update, one insert.
        s.ledger->table().setValue(0, QStringLiteral("Dep"), 4);
        s.ledger->table().setValue(1, QStringLiteral("Dep"), 5);
        QVERIFY(s.ledger->commit(0));
        QVERIFY(s.ledger->commit(1));
        QCOMPARE(accountRows(*s.folder), 2);
        QCOMPARE(scalar(*s.folder, QStringLiteral("Select Sum(Dep) From Accounts")).toDouble(), 9.0);

        prompter.clear();
        // Once everything is saved, the same reload has nothing to carry over and stays silent.
        s.ledger->load(QString::fromUtf8(kSelectAccounts), {{QStringLiteral("P1"), kPatient}});
        QVERIFY(prompter.shown().isEmpty());
        QCOMPARE(s.ledger->unsavedRowCount(), 0);
    }

    void reloadAskedToDiscardWarns()
    {
        ScriptedPrompter prompter;
        LEDGER_SETUP(s);
        const int row = s.ledger->appendRow();
        s.ledger->table().setValue(row, QStringLiteral("Dep"), QStringLiteral("bad"));
        QVERIFY(!s.ledger->commit(row));
        prompter.clear();
        // Patient 8 has no rows, so a count of 0 means that the row typed for patient 7 was not
        // carried into the other account. The user is still warned, because text is being thrown
        // away.
        s.ledger->load(QString::fromUtf8(kSelectAccounts), {{QStringLiteral("P1"), 8}},
                       GridLedger::UnsavedRows::Discard);
        QCOMPARE(s.ledger->table().recordCount(), 0);
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Warning);
    }

    // Leaving a row decides its fate by its content: an untouched new row is removed, a typed one
    // is committed, and a saved one is left alone.
    void leavingAnUntouchedNewRowCancelsIt()
    {
        ScriptedPrompter prompter;
        LEDGER_SETUP(s);
        const int row = s.ledger->appendRow();
        s.ledger->rowLeft(row);
        QCOMPARE(s.ledger->table().recordCount(), 0);
        QCOMPARE(accountRows(*s.folder), 0);

        // The first row is gone, so this one takes index 0 again, which is the index used further
        // down.
        const int typed = s.ledger->appendRow();
        s.ledger->table().setValue(typed, QStringLiteral("Dep"), 15);
        s.ledger->rowLeft(typed);
        QCOMPARE(s.ledger->table().recordCount(), 1);
        QCOMPARE(accountRows(*s.folder), 1);
        // Leaving it again without a change writes nothing more.
        QSignalSpy saved(s.ledger.get(), &GridLedger::rowSaved);
        // The spy was created after the insert, so it would only count a second save.
        s.ledger->rowLeft(0);
        QCOMPARE(saved.count(), 0);
    }

    // An empty row is never stored: one added and never typed in, or typed back to what it was
    // added with, is not saved by a move of the focus and holds nothing to lose.
    void anEmptyNewRowIsNeverStored_data()
    {
        QTest::addColumn<bool>("typedBack");
        QTest::newRow("never typed in") << false;
        QTest::newRow("typed back") << true;
    }
    void anEmptyNewRowIsNeverStored()
    {
        QFETCH(bool, typedBack);
        ScriptedPrompter prompter;
        LEDGER_SETUP(s);
        const int row = s.ledger->appendRow();
        if (typedBack) {
            // Typing an amount makes the row Modified. Replacing it with an empty text returns the
            // row to New, so the state follows the content compared with what the row was added
            // with, not the fact that someone typed.
            s.ledger->table().setValue(row, QStringLiteral("Dep"), 5);
            QCOMPARE(s.ledger->rowState(row), GridLedger::RowState::Modified);
            s.ledger->table().setValue(row, QStringLiteral("Dep"), QString());
        }
        QCOMPARE(s.ledger->rowState(row), GridLedger::RowState::New);
        QVERIFY(s.ledger->isUntouchedNew(row));
        // True here means that nothing is left to save, not that something was written. A caller
        // can go on, and the count below confirms that the table stayed empty.
        QVERIFY(s.ledger->commitIfPending(row));
        s.ledger->cellLeft(row, QStringLiteral("Dep"));
        QVERIFY(s.ledger->commitPending());
        QCOMPARE(accountRows(*s.folder), 0);
        QCOMPARE(s.ledger->unsavedRowCount(), 0);
        // The calls above leave the empty row in memory; it is removed only when the focus leaves
        // it.
        s.ledger->rowLeft(row);
        QCOMPARE(s.ledger->table().recordCount(), 0);
        QVERIFY(prompter.shown().isEmpty());
    }

    // The hook is where a member recomputes figures that depend on stored rows, so it must run
    // once the new row can already be read from the database.
    void afterCommitRunsAfterEverySave()
    {
        ScriptedPrompter prompter;
        LedgerPolicy policy = paymentsPolicy();
        int sums = 0;
        double total = -1;
        // The callback has to be part of the policy before the connection exists. It captures this
        // pointer by reference, and the pointer is filled in after the setup and before the first
        // commit.
        DbConnection* connection = nullptr;
        policy.afterCommit = [&] {
            ++sums;
            // Reads over the ledger's own connection. The totals of 20 and then 25 show that the
            // row just committed is already included.
            total = connection->scalar(QStringLiteral("Select Sum(Dep) From Accounts Where PatID=:P1"),
                                       {{QStringLiteral("P1"), kPatient}}).toDouble();
        };
        LEDGER_SETUP(s, policy);
        connection = s.connection.get();
        const int row = s.ledger->appendRow();
        s.ledger->table().setValue(row, QStringLiteral("Dep"), 20);
        s.ledger->commit(row);
        QCOMPARE(sums, 1);
        QCOMPARE(total, 20.0);
        const int second = s.ledger->appendRow();
        s.ledger->table().setValue(second, QStringLiteral("Dep"), 5);
        s.ledger->commit(second);
        QCOMPARE(sums, 2);
        QCOMPARE(total, 25.0);
        // A delete does not recompute.
        QVERIFY(s.ledger->deleteRow(second));
        QCOMPARE(sums, 2);
    }

    // Covers the order of two steps on leaving a cell: the hook runs first and may change the row,
    // and the commit then stores the result in one write.
    void cellLeaveHookThenCommitOnColumnChange()
    {
        ScriptedPrompter prompter;
        LedgerPolicy policy = paymentsPolicy();
        policy.commitOnColumnChange = true;
        // Filled in after the setup for the same reason as the connection pointer above: the hook
        // needs a ledger that does not exist yet when the policy is written.
        GridLedger* ledgerPtr = nullptr;
        QStringList left;
        policy.cellLeft = [&](int row, const QString& field) {
            left << field;
            // price arithmetic of a member: the discount follows the amount
            if (field == QLatin1String("Dep"))
                ledgerPtr->table().setValue(row, QStringLiteral("Del"),
                                            ledgerPtr->table().value(row, QStringLiteral("Dep")).toDouble() / 10);
        };
        LEDGER_SETUP(s, policy);
        ledgerPtr = s.ledger.get();
        const int row = s.ledger->appendRow();
        s.ledger->table().setValue(row, QStringLiteral("Dep"), 50);
        // With Dep at 50 the hook sets Del to 50 / 10 = 5, and the commit writes both. If the
        // commit came first, the database would hold the default 0 for Del.
        s.ledger->cellLeft(row, QStringLiteral("Dep"));
        // One entry only: changing Del from inside the hook does not count as leaving another
        // cell, so the hook does not call itself.
        QCOMPARE(left, QStringList{QStringLiteral("Dep")});
        QCOMPARE(accountRows(*s.folder), 1);
        QCOMPARE(scalar(*s.folder, QStringLiteral("Select Del From Accounts")).toDouble(), 5.0);

        // Without a change, leaving a cell writes nothing.
        QSignalSpy saved(s.ledger.get(), &GridLedger::rowSaved);
        // The hook does nothing for Note, so the row is still as saved and commitOnColumnChange
        // finds nothing to write.
        s.ledger->cellLeft(row, QStringLiteral("Note"));
        QCOMPARE(saved.count(), 0);
    }

    // With this policy each change of a value is a save of its own, without a call to commit.
    void commitOnValueChangeSavesAtOnce()
    {
        ScriptedPrompter prompter;
        LedgerPolicy policy = paymentsPolicy();
        policy.commitOnValueChange = true;
        LEDGER_SETUP(s, policy);
        const int row = s.ledger->appendRow();
        // Appending a row is not a change of value, so nothing is stored until the first cell is
        // typed.
        QCOMPARE(accountRows(*s.folder), 0);
        s.ledger->table().setValue(row, QStringLiteral("Dep"), 11);
        QCOMPARE(accountRows(*s.folder), 1);
        // The first value gave the row its database key, so this one updates it. A count of 2
        // would mean that the key was not taken over between the two saves.
        s.ledger->table().setValue(row, QStringLiteral("Note"), QStringLiteral("n"));
        QCOMPARE(accountRows(*s.folder), 1);
        QCOMPARE(scalar(*s.folder, QStringLiteral("Select Note From Accounts")).toString(), QStringLiteral("n"));
    }

    // A grid appends through the memory table and not through GridLedger::appendRow(), so the
    // ledger has to equip such rows itself.
    void rowsAddedByTheGridGetAProvisionalKeyAndDefaults()
    {
        ScriptedPrompter prompter;
        LedgerPolicy policy = paymentsPolicy();
        policy.newRowValues = [] { return QVariantMap{{QStringLiteral("DrNo"), QStringLiteral("د. سامي")}}; };
        LEDGER_SETUP(s, policy);
        const int a = s.ledger->table().appendRow();
        const int b = s.ledger->table().appendRow();
        QVERIFY(s.ledger->keyOf(a) < 1);
        QVERIFY(s.ledger->keyOf(b) < 1);
        // Two unsaved rows need different provisional keys; with one shared value they could not
        // be told apart by key.
        QVERIFY(s.ledger->keyOf(a) != s.ledger->keyOf(b));
        QCOMPARE(s.ledger->table().value(a, QStringLiteral("DrNo")).toString(), QStringLiteral("د. سامي"));
        s.ledger->table().setValue(b, QStringLiteral("Dep"), 1);
        QVERIFY(s.ledger->commit(b));
        // Only row b was committed, so the query can find no other row. The preset DrNo is stored
        // with it although the user never typed it.
        QCOMPARE(scalar(*s.folder, QStringLiteral("Select DrNo From Accounts")).toString(), QStringLiteral("د. سامي"));
    }

    // Repeats the rules for leaving a row through a real grid, where moving the current index
    // takes the place of the direct calls to rowLeft.
    void aBoundGridCommitsTheRowItLeaves()
    {
        ScriptedPrompter prompter;
        LEDGER_SETUP(s);
        QSqlQuery q(s.folder->database());
        QVERIFY(q.exec(QStringLiteral("Insert Into Accounts (PatID, Dep, Note) Values (7, 3, 'first')")));
        q.finish();
        s.ledger->load(QString::fromUtf8(kSelectAccounts), {{QStringLiteral("P1"), kPatient}});
        DataGrid grid;
        GridNavigator navigator;
        // The view refers to the ledger, the grid and the navigator. It is declared last and so
        // destroyed first, while all three still exist.
        GridLedgerView view(*s.ledger, grid, &navigator);
        grid.setColumns({GridColumn(QStringLiteral("Note")), GridColumn(QStringLiteral("Dep")),
                         GridColumn(QStringLiteral("Date"))});
        grid.resize(600, 300);
        grid.show();

        // An added row left untouched disappears; nothing is written.
        navigator.trigger(GridNavigator::Insert);
        QCOMPARE(grid.model()->rowCount(), 2);
        grid.setCurrentIndex(grid.model()->index(0, grid.columnOf(QStringLiteral("Note"))));
        QCoreApplication::processEvents();
        // Retries while events are processed, because the row may be removed after the change of
        // focus and not during it.
        QTRY_COMPARE(grid.model()->rowCount(), 1);
        QCOMPARE(accountRows(*s.folder), 1);

        // An added row with a typed amount is inserted when the grid leaves it.
        navigator.trigger(GridNavigator::Insert);
        // Sets the text through the model, as a cell editor would, so the amount arrives as text
        // and is converted when the row is saved.
        QVERIFY(grid.model()->setData(grid.model()->index(1, grid.columnOf(QStringLiteral("Dep"))), QStringLiteral("12")));
        grid.setCurrentIndex(grid.model()->index(0, grid.columnOf(QStringLiteral("Note"))));
        QCoreApplication::processEvents();
        QCOMPARE(grid.model()->rowCount(), 2);
        QCOMPARE(accountRows(*s.folder), 2);
        // Row 1 kept its place and now has a database key, so the save was an insert made by the
        // change of row alone.
        QVERIFY(s.ledger->keyOf(1) >= 1);

        // A failed save is marked in the grid.
        grid.setCurrentIndex(grid.model()->index(1, grid.columnOf(QStringLiteral("Dep"))));
        QVERIFY(grid.model()->setData(grid.model()->index(1, grid.columnOf(QStringLiteral("Dep"))), QStringLiteral("x")));
        // Post saves the current row without leaving it, so the grid can show the mark on the row
        // the user is still in.
        navigator.trigger(GridNavigator::Post);
        // The state is read from column 0 although the bad value is in Dep: the mark belongs to
        // the whole row.
        QCOMPARE(grid.model()->index(1, 0).data(GridModel::RowStateRole).toInt(),
                 static_cast<int>(GridRowState::SaveFailed));
        // The single message is the error of this last save; the cancelled row and the inserted
        // row before it produced none.
        QCOMPARE(prompter.shown().size(), 1);
    }
    void theKeyboardWalkEndsByAppendingARow()
    {
        ScriptedPrompter prompter;
        LEDGER_SETUP(s);
        QSqlQuery q(s.folder->database());
        QVERIFY(q.exec(QStringLiteral("Insert Into Accounts (PatID, Dep, Date) Values (7, 3, '2026-01-05 00:00:00')")));
        // This row gets no date on purpose, for the case where the walk must not append.
        QVERIFY(q.exec(QStringLiteral("Insert Into Accounts (PatID, Dep) Values (7, 4)")));
        q.finish();
        // Ordering by ID puts the dated row at index 0 and the undated one at index 1. Ordering by
        // date would leave their places to how a missing date sorts.
        s.ledger->load(QStringLiteral("Select * From Accounts Where PatID=:P1 Order By ID"), {{QStringLiteral("P1"), kPatient}});
        DataGrid grid;
        grid.setLayoutDirection(Qt::RightToLeft);
        GridLedgerView view(*s.ledger, grid);
        // The first field is where the walk ends, the second is where it starts on a new row and
        // where the focus goes when the date is missing.
        view.setLedgerWalk(QStringLiteral("Posted"), QStringLiteral("Date"));
        grid.setColumns({GridColumn(QStringLiteral("Date")), GridColumn(QStringLiteral("Dep")),
                         GridColumn(QStringLiteral("Note")), GridColumn(QStringLiteral("Posted"))});
        grid.resize(600, 300);
        grid.show();

        // From the date leftwards on screen.
        grid.setCurrentIndex(grid.model()->index(0, grid.columnOf(QStringLiteral("Date"))));
        // Return and Tab both move one column on in the order given to setColumns, which runs from
        // right to left in this layout.
        QTest::keyClick(&grid, Qt::Key_Return);
        QCOMPARE(grid.currentField(), QStringLiteral("Dep"));
        QTest::keyClick(&grid, Qt::Key_Tab);
        QCOMPARE(grid.currentField(), QStringLiteral("Note"));
        QTest::keyClick(&grid, Qt::Key_Return);
        QCOMPARE(grid.currentField(), QStringLiteral("Posted"));
        // On the flag, with a date: a new row, focused on its date.
        QTest::keyClick(&grid, Qt::Key_Return);
        // The grid had rows 0 and 1; the third row is appended at index 2 and becomes the ledger's
        // current row.
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(s.ledger->table().currentRow(), 2);
        QCOMPARE(grid.currentField(), QStringLiteral("Date"));

        // Without a date: only the focus moves to the date.
        grid.setCurrentIndex(grid.model()->index(1, grid.columnOf(QStringLiteral("Posted"))));
        QCoreApplication::processEvents();
        // Row 1 has no date, so the same key on the same column sends the user back to fill it in
        // and the current row stays 1.
        QTest::keyClick(&grid, Qt::Key_Return);
        QCOMPARE(grid.currentField(), QStringLiteral("Date"));
        QCOMPARE(s.ledger->table().currentRow(), 1);

        // A hidden flag column: the walk stops on the column before it.
        grid.setColumnVisible(QStringLiteral("Posted"), false);
        grid.setCurrentIndex(grid.model()->index(1, grid.columnOf(QStringLiteral("Note"))));
        // The last visible column does not take over the role of the flag: Return neither appends
        // a row nor moves the focus.
        QTest::keyClick(&grid, Qt::Key_Return);
        QCOMPARE(grid.currentField(), QStringLiteral("Note"));
    }
    void readingDaysAndFlags_data()
    {
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QDate>("day");
        // Covers the forms a date cell can take: the stored text, the form shown to the user, a
        // date-time value and Arabic digits. The time of day is dropped in each.
        QTest::newRow("stored text") << QVariant(QStringLiteral("2026-03-04 10:20:30")) << QDate(2026, 3, 4);
        QTest::newRow("shown form") << QVariant(QStringLiteral("2026/03/04")) << QDate(2026, 3, 4);
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2025, 1, 2), QTime(8, 0))) << QDate(2025, 1, 2);
        QTest::newRow("arabic digits") << QVariant(QStringLiteral("٢٠٢٦/٠٣/٠٤")) << QDate(2026, 3, 4);
        // An unreadable text gives an invalid QDate, which compares equal to the
        // default-constructed one expected here.
        QTest::newRow("garbage") << QVariant(QStringLiteral("soon")) << QDate();
    }
    void readingDaysAndFlags()
    {
        QFETCH(QVariant, cell);
        QFETCH(QDate, day);
        QCOMPARE(LedgerValues::toDay(cell), day);
        // The checks from here on do not use the data row and simply run again with each one.
        QCOMPARE(LedgerValues::toFlag(QStringLiteral("True")), std::optional<bool>(true));
        QCOMPARE(LedgerValues::toFlag(0), std::optional<bool>(false));
        // An unknown word gives an empty result and not false, so a caller can tell "no" from "not
        // understood".
        QVERIFY(!LedgerValues::toFlag(QStringLiteral("maybe")).has_value());
        QCOMPARE(LedgerValues::toInteger(QStringLiteral("12")), std::optional<qint64>(12));
        // A fraction is refused and not cut down to 1.
        QVERIFY(!LedgerValues::toInteger(QStringLiteral("1.5")).has_value());
    }

    // Dates are treated more leniently than amounts: "soon" does not make the commit fail as "abc"
    // in Dep does, but is replaced by today.
    void anUnreadableDateIsStoredAsToday()
    {
        ScriptedPrompter prompter;
        LEDGER_SETUP(s);
        const int row = s.ledger->appendRow();
        s.ledger->table().setValue(row, QStringLiteral("Date"), QStringLiteral("soon"));
        s.ledger->table().setValue(row, QStringLiteral("Dep"), 1);
        QVERIFY(s.ledger->commit(row));
        QCOMPARE(SqlDates::fromDb(scalar(*s.folder, QStringLiteral("Select Date From Accounts"))).date(),
                 QDate::currentDate());
        const int dated = s.ledger->appendRow();
        s.ledger->table().setValue(dated, QStringLiteral("Date"), QStringLiteral("2026/03/04"));
        // The amount 2 serves only to find this row again, because the table now holds two.
        s.ledger->table().setValue(dated, QStringLiteral("Dep"), 2);
        QVERIFY(s.ledger->commit(dated));
        QCOMPARE(SqlDates::fromDb(scalar(*s.folder, QStringLiteral("Select Date From Accounts Where Dep=2"))),
                 QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
    }
};

// Supplies main() and the application object that the grid tests need to show a widget. The
// include after it brings in the meta-object code, which is required because the Q_OBJECT class is
// declared in a source file and not in a header.
QTEST_MAIN(TestGridLedger)
#include "tst_gridledger.moc"
