// CUSPWELL_BOTH_ENGINES: also runs on MariaDB.
#include "shell/UserPermissionDatasets.h"
#include "shell/TfrmUserPer.h"
#include "shell/UserAdministration.h"

#include "data/LoginValues.h"
#include "platform/db/AbstractDataset.h"
#include <QWidget>
#include "data/ScreenOpener.h"
#include "platform/credentials/PasswordHash.h"
#include "platform/db/Dataset.h"
#include "platform/grid/DataGrid.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/WriteTransaction.h"
#include "platform/dialogs/Prompter.h"
#include "platform/ini/IniFile.h"
#include "tests/shell/ShellTestDatabase.h"

#include <QDir>
#include <QSqlDatabase>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QStyleOptionViewItem>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

// Exercises user administration on three levels: UserAdministration called directly, the setting
// that supplies a new user's first password, and the TfrmUserPer screen driven through its buttons
// and grid models. Each test gets its own ShellTestDatabase from init(), starting with one user
// and at least one rights template, and cleanup() gives it back. Results are mostly read back with
// SQL over the same connection, so a screen cannot hide a wrong row. A ScriptedPrompter supplies
// the queued answers and records what was shown, and the concurrency test adds a second connection
// on its own thread.
class TestUsers : public QObject
{
    Q_OBJECT

private:
    // Set by init() and released by cleanup(), so the helpers that go through cn() work only
    // between the two.
    std::unique_ptr<ShellTestDatabase> m_db;
    // Names of the triggers made by failOn() during the current test; cleanup() drops each one and
    // empties the list.
    QStringList m_triggers;
    // The connection stays owned by m_db; do not keep the pointer beyond the test.
    DbConnection* cn() const { return m_db->connection(); }

    // A value that is null or no number reads as 0 here, so this suits COUNT(*) queries, which
    // give a number even when no row matches.
    int count(const QString& sql, const QVariantMap& params = {}) const { return cn()->scalar(sql, params).toInt(); }
    // Mind the two table names: TblUsers holds the users, TblUser holds their rights, one row for
    // a user and a screen.
    int rightsOf(qint64 userId) const
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM TblUser WHERE UserID = :U"), {{QStringLiteral("U"), userId}});
    }
    // Read from the table at each call, so the tests compare with the templates that are really
    // there instead of a fixed number.
    int templates() const { return count(QStringLiteral("SELECT COUNT(*) FROM tblPer")); }
    // The lowest ID is the user present from the start, as later users get higher ones. Once he is
    // deleted this returns the next user, so a test that deletes him must keep the ID beforehand.
    qint64 adminId() const { return cn()->scalar(QStringLiteral("SELECT MIN(ID) FROM TblUsers")).toLongLong(); }
    // Reads the column directly, past the screen, which shows the password cell blank. A NULL or
    // an unknown ID comes back as an empty string.
    QString storedPassword(qint64 id) const
    {
        return cn()->scalar(QStringLiteral("SELECT PassWord FROM TblUsers WHERE ID = :ID"), {{QStringLiteral("ID"), id}})
            .toString();
    }
    // The stored value is a hash of `typed` (a plain value equal to it would also "verify").
    bool storedAsHashOf(qint64 id, const QString& typed) const
    {
        const QString stored = storedPassword(id);
        return PasswordHash::isHash(stored) && PasswordHash::verify(stored, typed);
    }
    // Writes the right straight to the table, without the lockout check, so a test can build
    // states the screen would refuse. A null `value` stores NULL; if the user has no row for the
    // form, nothing changes and no row is added.
    void setView(qint64 userId, int formId, const QVariant& value)
    {
        cn()->exec(QStringLiteral("UPDATE TblUser SET CanView = :V WHERE UserID = :U AND FormID = :F"),
                   {{QStringLiteral("V"), value}, {QStringLiteral("U"), userId}, {QStringLiteral("F"), formId}});
    }
    QString mainIni() const { return QDir(m_db->folder()).filePath(QStringLiteral("Main.ini")); }
    void configureInitialPassword(const QString& value)
    {
        // QVERIFY in a helper returns from the helper only: after a failed write the calling test
        // is marked as failed but still runs on.
        IniFile ini(mainIni());
        QVERIFY(ini.writeString(InitialPasswordSetting::section(), InitialPasswordSetting::key(), value));
    }

private slots:
    void init()
    {
        // Runs before each test and before each data row, so rows of one data table do not see
        // each other's users.
        m_db = std::make_unique<ShellTestDatabase>();
        if (!m_db->skipReason().isEmpty())
            QSKIP(qPrintable(m_db->skipReason()));
        // Asked only after the skip reason, so that an engine that cannot be used skips the test
        // instead of failing it.
        QVERIFY2(m_db->isReady(), qPrintable(m_db->error()));
        // The tests count from this one user: one added gives 2, two added give 3, and OnlyUser
        // holds without further setup.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TblUsers")), 1);
        // With no templates, comparisons such as rightsOf(id) == templates() would pass as 0 == 0
        // and prove nothing.
        QVERIFY(templates() > 0);
        // The login values are reached through G(), not through m_db, and one test sets GUserID,
        // so a new database alone would not reset them.
        resetLoginValues();
    }

    void cleanup()
    {
        // The test databases are used again by later tests: leave no trigger behind.
        for (const QString& trigger : std::as_const(m_triggers))
            cn()->exec(QStringLiteral("DROP TRIGGER %1").arg(trigger));
        // The names must be gone before the next test, or its cleanup would try to drop triggers
        // that no longer exist.
        m_triggers.clear();
        // Comes last, because dropping the triggers still needs the connection that m_db owns.
        m_db.reset();
    }

    // --- the logic ---------------------------------------------------------------------------

    void twoNewUsersEachGetEveryTemplateRight()
    {
        // Two users are added in a row because a copy that picks up too many rows shows only from
        // the second one on.
        UserAdministration admin(*cn());
        // addUser() expects a finished hash, while setPassword() takes the typed text and hashes
        // it itself.
        const QString hash = PasswordHash::hash(QStringLiteral("first"));
        const qint64 a = admin.addUser(hash);
        const qint64 b = admin.addUser(hash);
        // Rising IDs matter beyond this test: adminId() takes the smallest and the screen test
        // looks for the newest user under the largest.
        QVERIFY(a > 0 && b > a);
        // Both carry the same default name, so a name does not identify a user; only the ID does.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TblUsers WHERE UserName = :N"),
                       {{QStringLiteral("N"), QStringLiteral("New User")}}),
                 2);
        // Checked after the second user was added: with 10 templates each user must have 10 rows,
        // not 20 for one of them.
        QCOMPARE(rightsOf(a), templates());
        QCOMPARE(rightsOf(b), templates());
        // Each copy carries the template's screen and flags.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TblUser u WHERE u.UserID = :U AND EXISTS ("
                                      "SELECT 1 FROM tblPer p WHERE p.FormID = u.FormID AND p.FormName = u.FormName "
                                      "AND COALESCE(p.CanView, 0) = COALESCE(u.CanView, 0) "
                                      "AND COALESCE(p.CanPrint, 0) = COALESCE(u.CanPrint, 0))"),
                       {{QStringLiteral("U"), b}}),
                 templates());
        // The copy leaves no rows behind under user 0.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TblUser WHERE UserID = 0")), 0);
        QVERIFY(storedAsHashOf(a, QStringLiteral("first")));
    }

    void strayRowsOfUserZeroAreNotTaken()
    {
        // A copy that claimed the rows of user 0 would give the new user templates() + 1 rights
        // and take this row away; both are checked below.
        cn()->exec(QStringLiteral("INSERT INTO TblUser (UserID, FormID, FormName, CanView) VALUES (0, 9999, 'stray', 1)"));
        UserAdministration admin(*cn());
        const qint64 id = admin.addUser(PasswordHash::hash(QStringLiteral("x")));
        QCOMPARE(rightsOf(id), templates());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TblUser WHERE UserID = 0 AND FormID = 9999")), 1);
    }

    void aPlainPasswordIsNeverStored()
    {
        UserAdministration admin(*cn());
        // The refusal comes as a DbError, and the count of 1 after it shows that no user row was
        // left behind.
        QVERIFY_THROWS_EXCEPTION(DbError, admin.addUser(QStringLiteral("plain")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TblUsers")), 1);

        const qint64 id = admin.addUser(PasswordHash::hash(QStringLiteral("x")));
        // Returns true when a new hash was stored. The blank at the end of the password is
        // deliberate.
        QVERIFY(admin.setPassword(id, QStringLiteral("Secret 1 ")));
        const QString stored = storedPassword(id);
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(PasswordHash::verify(stored, QStringLiteral("Secret 1 ")));
        // Blanks at the end are part of the password: the text without the last one must not
        // verify, so nothing on the way may trim it.
        QVERIFY(!PasswordHash::verify(stored, QStringLiteral("Secret 1")));
        // An empty cell keeps the password.
        QVERIFY(!admin.setPassword(id, QString()));
        // Compares the stored text itself, so hashing the empty string and storing that would be
        // noticed.
        QCOMPARE(storedPassword(id), stored);
    }

    void deletingRemovesTheUserAndHisRights()
    {
        UserAdministration admin(*cn());
        const qint64 id = admin.addUser(PasswordHash::hash(QStringLiteral("x")));
        // checkDelete() only reports; the user must still be there for the deleteUser() that
        // follows, which gives its own verdict.
        QCOMPARE(admin.checkDelete(id), UserAdministration::DeleteCheck::Allowed);
        QCOMPARE(admin.deleteUser(id), UserAdministration::DeleteCheck::Allowed);
        QCOMPARE(rightsOf(id), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TblUsers WHERE ID = :ID"), {{QStringLiteral("ID"), id}}), 0);
        // Deleting one user's rights must not touch the rows of another.
        QCOMPARE(rightsOf(adminId()), templates());
    }

    void theOnlyUserStays()
    {
        UserAdministration admin(*cn());
        // A sole user is also the last administrator, but OnlyUser is the answer that wins; the
        // screen treats the two cases differently.
        QCOMPARE(admin.deleteUser(adminId()), UserAdministration::DeleteCheck::OnlyUser);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TblUsers")), 1);
        QCOMPARE(rightsOf(adminId()), templates());
    }

    void theLastAdministratorStays_data()
    {
        // One column carries three cases: a valid value, a valid but null value, and an invalid
        // one that stands for a missing row.
        QTest::addColumn<QVariant>("otherView"); // the other user's CanView of the users screen
        QTest::newRow("false") << QVariant(0);
        // Valid but null, so isValid() is true in the test and setView() writes NULL into the
        // column.
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::Int));
        // Invalid, so the test takes the branch that deletes the rights row altogether.
        QTest::newRow("no row") << QVariant();
    }

    void theLastAdministratorStays()
    {
        QFETCH(QVariant, otherView);
        UserAdministration admin(*cn());
        // The new user starts with the template rights, which include viewing the users screen, so
        // he counts as an administrator until that right is taken away below.
        const qint64 other = admin.addUser(PasswordHash::hash(QStringLiteral("x")));
        if (otherView.isValid())
            setView(other, 1006, otherView);
        else
            cn()->exec(QStringLiteral("DELETE FROM TblUser WHERE UserID = :U AND FormID = 1006"),
                       {{QStringLiteral("U"), other}});

        // An unset right and a missing row count like a right of 0: in all three cases only the
        // first user can still open the users screen.
        QCOMPARE(admin.checkDelete(adminId()), UserAdministration::DeleteCheck::LastAdministrator);
        QCOMPARE(admin.deleteUser(adminId()), UserAdministration::DeleteCheck::LastAdministrator);
        // A refused delete must leave the rights complete, not just the user row.
        QCOMPARE(rightsOf(adminId()), templates());
        // The other one may go; then the administrator is alone again.
        QCOMPARE(admin.deleteUser(other), UserAdministration::DeleteCheck::Allowed);
        // With the second user gone the verdict changes from LastAdministrator to OnlyUser.
        QCOMPARE(admin.checkDelete(adminId()), UserAdministration::DeleteCheck::OnlyUser);
    }

    void anAdministratorMayDeleteHimselfWhenAnotherRemains()
    {
        UserAdministration admin(*cn());
        const qint64 other = admin.addUser(PasswordHash::hash(QStringLiteral("x")));
        // Kept in a variable because adminId() would return the other user once this one is
        // deleted.
        const qint64 me = adminId();
        QCOMPARE(admin.deleteUser(me), UserAdministration::DeleteCheck::Allowed);
        QCOMPARE(rightsOf(me), 0);
        QCOMPARE(rightsOf(other), templates());
    }

    // Two administrators deleting each other at the same moment, on two connections: the second
    // waits for the first's write lock, then sees that it would be the last one. The same holds for
    // unticking the last view right of the users screen.
    void lastAdministratorStaysUnderConcurrency_data()
    {
        QTest::addColumn<bool>("byRights"); // untick the view right instead of deleting the user
        QTest::newRow("delete") << false;
        QTest::newRow("view right") << true;
    }
    void lastAdministratorStaysUnderConcurrency()
    {
        // The main thread changes something in an open transaction, the second thread tries the
        // counterpart on its own connection, and only then does the main thread commit. Each
        // change would be allowed alone; together they would leave nobody who can open the users
        // screen.
        QFETCH(bool, byRights);
        UserAdministration admin(*cn());
        const qint64 me = adminId();
        const qint64 other = admin.addUser(PasswordHash::hash(QStringLiteral("x")));
        // Taken as a copy before the thread starts: a Qt database connection may be used only by
        // the thread that created it, so the second thread opens its own from these settings.
        const ConnectionSettings settings = cn()->settings();
        // Gives the ID of the rights row, not of the user; rightsChangeLocksOut() and the rights
        // dataset identify a right by that ID.
        const auto viewRow = [this](qint64 user) {
            return cn()->scalar(QStringLiteral("SELECT ID FROM TblUser WHERE UserID = :U AND FormID = 1006"),
                                {{QStringLiteral("U"), user}}).toLongLong();
        };
        const qint64 otherRow = viewRow(other);

        // Must exist before the thread starts, since a refused untick reports itself with a
        // message that would otherwise need a person to close it.
        ScriptedPrompter prompter;
        // The first workstation has taken its change and not yet committed it.
        auto transaction = std::make_unique<WriteTransaction>(*cn());
        // Either change runs inside the transaction opened above. If deleteUser() committed by
        // itself here, the second thread would not have to wait and the `waited` check would fail.
        if (byRights)
            setView(me, 1006, 0);
        else
            QCOMPARE(admin.deleteUser(me), UserAdministration::DeleteCheck::Allowed);

        // The second workstation, at the same moment, on its own connection.
        std::atomic<int> outcome{-1};
        // Tells the main thread whether the second is still busy. In `outcome`, -1 means no result
        // yet, 0 that the change went through, 1 that it was refused and 2 a database error.
        std::atomic<bool> finished{false};
        // The lambda uses the locals by reference, which holds because the thread is joined before
        // any of them goes out of scope.
        std::thread second([&] {
            {
                // The inner block ends the connection object before removeDatabase() below; Qt
                // warns about a connection that is still in use when its name is removed.
                DbConnection connection(QStringLiteral("second_workstation"));
                connection.setSettings(settings);
                try {
                    connection.open();
                    UserAdministration theirs(connection);
                    if (byRights) {
                        // As the rights grid does it: the check and the write in setData.
                        RightsDataset rights(&connection, [&theirs](qint64 row) { return theirs.rightsChangeLocksOut(row); });
                        // The parameter is the ID of the user whose rights are listed, although
                        // the rows have an ID column of their own.
                        rights.setParam(QStringLiteral("ID"), other);
                        rights.open();
                        // Finds the row by its ID, as its position in the dataset is not known.
                        int row = 0;
                        while (row < rights.recordCount() && rights.value(row, QStringLiteral("ID")).toLongLong() != otherRow)
                            ++row;
                        const QModelIndex cell = rights.index(row, rights.fieldIndex(QStringLiteral("CanView")));
                        // setData() returns false when the lockout check refuses the change, which
                        // counts as 1 here.
                        outcome = rights.setData(cell, 0, Qt::EditRole) ? 0 : 1;
                    } else
                        outcome = theirs.deleteUser(other) == UserAdministration::DeleteCheck::Allowed ? 0 : 1;
                } catch (const DbError&) {
                    // An exception leaving the thread function would end the whole program. The
                    // separate code also keeps a lock timeout or deadlock from passing as a proper
                    // refusal.
                    outcome = 2;
                }
            }
            QSqlDatabase::removeDatabase(QStringLiteral("second_workstation"));
            // Set as the very last step, so `finished` also covers the closing of the connection.
            finished = true;
        });
        // Gives the second thread time to reach the lock. Without it the commit could come first,
        // and the test would no longer show any waiting.
        QTest::qWait(300);
        // Must be read before the commit, as the second thread can finish at any moment
        // afterwards.
        const bool waited = !finished;
        // Releases the lock; the second thread's check now sees the first change.
        transaction->commit();
        second.join();
        // The checks stand after join() on purpose: a failing one returns from the test, and
        // destroying a thread that is not yet joined terminates the program.
        QVERIFY(waited); // the second one waited for the first one's lock
        QCOMPARE(outcome.load(), 1); // refused: it would be the last administrator
        // Exactly one existing user can still view the users screen. In "delete" the first user's
        // row is gone, in "view right" it is 0, so in both cases the one row left belongs to
        // `other`. NULL does not satisfy <> 0 and is not counted.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TblUser WHERE FormID = 1006 AND CanView <> 0 AND EXISTS ("
                                      "SELECT 1 FROM TblUsers WHERE TblUsers.ID = TblUser.UserID)")),
                 1);
    }

    void takingTheLastViewRightAwayLocksOut()
    {
        UserAdministration admin(*cn());
        const qint64 me = adminId();
        // The lockout question is asked with the ID of a rights row, so the row for the users
        // screen is looked up first.
        const qint64 myRow = cn()->scalar(QStringLiteral("SELECT ID FROM TblUser WHERE UserID = :U AND FormID = 1006"),
                                          {{QStringLiteral("U"), me}})
                                 .toLongLong();
        const qint64 otherRow = cn()->scalar(QStringLiteral("SELECT ID FROM TblUser WHERE UserID = :U AND FormID = 1005"),
                                             {{QStringLiteral("U"), me}})
                                    .toLongLong();
        // The call only answers what unticking would do; the right itself stays, which is why it
        // can be asked again below.
        QVERIFY(admin.rightsChangeLocksOut(myRow));
        // Losing the view of another screen locks nobody out, even for the only user.
        QVERIFY(!admin.rightsChangeLocksOut(otherRow));
        // The same row gives three answers in turn: true while alone, false once a second user can
        // view the screen, true again when that user's right is 0.
        const qint64 other = admin.addUser(PasswordHash::hash(QStringLiteral("x")));
        QVERIFY(!admin.rightsChangeLocksOut(myRow));
        setView(other, 1006, 0);
        QVERIFY(admin.rightsChangeLocksOut(myRow));
    }

    // A trigger that makes one statement fail, so the steps before it must be undone.
    void failOn(const QString& table, const QString& event)
    {
        // Stands among the private slots but takes parameters, so Qt Test does not run it as a
        // test. TblUser and INSERT give the name fail_tbluser_insert.
        const QString name = QStringLiteral("fail_%1_%2").arg(table, event).toLower();
        m_triggers << name;
        // The engines raise an error from a trigger differently: SIGNAL on MySQL and MariaDB,
        // RAISE on SQLite. ABORT undoes only the failing statement and leaves the transaction
        // open, so undoing the earlier steps is up to the tested code.
        if (m_db->fixture().isMySql())
            cn()->exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW "
                                      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'")
                           .arg(name, event, table));
        else
            cn()->exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                           .arg(name, event, table));
    }

    void aFailedRightsCopyLeavesNoUser()
    {
        // Blocks the rights table only, so the new row in TblUsers still goes in and has to be
        // rolled back when the copy fails.
        failOn(QStringLiteral("TblUser"), QStringLiteral("INSERT"));
        UserAdministration admin(*cn());
        QVERIFY_THROWS_EXCEPTION(DbError, admin.addUser(PasswordHash::hash(QStringLiteral("x"))));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TblUsers")), 1);
        // A transaction left open would swallow the next writes on this connection, so the failed
        // call must have ended it.
        QVERIFY(!cn()->inTransaction());
    }

    void aFailedDeleteKeepsTheRights()
    {
        UserAdministration admin(*cn());
        const qint64 id = admin.addUser(PasswordHash::hash(QStringLiteral("x")));
        // Set only after the user was added, and on TblUsers, so that removing the rights can
        // succeed before removing the user fails.
        failOn(QStringLiteral("TblUsers"), QStringLiteral("DELETE"));
        QVERIFY_THROWS_EXCEPTION(DbError, admin.deleteUser(id));
        // With only part of the work undone, the user would still exist but have no rights.
        QCOMPARE(rightsOf(id), templates());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TblUsers")), 2);
        QVERIFY(!cn()->inTransaction());
    }

    // --- the initial password ------------------------------------------------------------------

    void anEmptySettingAsksTheAdministrator()
    {
        InitialPasswordSetting setting(mainIni());
        ScriptedPrompter prompter;
        // Answers are queued before the call that uses them, since the prompt returns at once with
        // what is waiting.
        prompter.queueInput(QStringLiteral("start 1"));
        const QString hash = setting.hashForNewUser(nullptr);
        // The caller gets only the hash; the typed text does not come back.
        QVERIFY(PasswordHash::isHash(hash));
        QVERIFY(PasswordHash::verify(hash, QStringLiteral("start 1")));
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::PasswordInput); // typed as dots

        // The second argument false means cancelled, so the text does not count. An empty result
        // tells the caller to add no user.
        prompter.queueInput(QStringLiteral("ignored"), false);
        QVERIFY(setting.hashForNewUser(nullptr).isEmpty());
        prompter.clear();
        // Confirmed this time, but with nothing typed: again no hash, and a warning is the last
        // thing shown.
        prompter.queueInput(QString());
        QVERIFY(setting.hashForNewUser(nullptr).isEmpty());
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::Warning);
        // A typed password serves one new user only; it is not saved in the file, so the next one
        // asks again.
        QVERIFY(!IniFile(mainIni()).hasKey(InitialPasswordSetting::section(), InitialPasswordSetting::key()));
    }

    void aPlainSettingIsReplacedByItsHash()
    {
        configureInitialPassword(QStringLiteral("Clinic2026"));
        InitialPasswordSetting setting(mainIni());
        ScriptedPrompter prompter;
        // Nothing is queued in the prompter, as a configured password must be taken without
        // asking.
        const QString hash = setting.hashForNewUser(nullptr);
        QVERIFY(prompter.shown().isEmpty());
        QVERIFY(PasswordHash::isHash(hash));
        QVERIFY(PasswordHash::verify(hash, QStringLiteral("Clinic2026")));
        // A new IniFile object reads what was really written, and the file must hold the very hash
        // that was returned.
        const QString inFile = IniFile(mainIni()).readString(InitialPasswordSetting::section(), InitialPasswordSetting::key());
        QCOMPARE(inFile, hash);
        QFile file(mainIni());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Searches the raw bytes, so the plain text would be found anywhere in the file, not just
        // under its key.
        QVERIFY(!file.readAll().contains("Clinic2026"));
        // A hash in the setting is taken as it stands.
        QCOMPARE(setting.hashForNewUser(nullptr), hash);
    }

    // --- the screen ----------------------------------------------------------------------------

    void screenNewUserTwice()
    {
        // With a password configured, the New User button does not ask, so the two clicks below
        // run without queued input.
        configureInitialPassword(QStringLiteral("welcome"));
        ScriptedPrompter prompter;
        TfrmUserPer screen(*cn(), mainIni(), {});
        screen.show();
        QCOMPARE(screen.FDQueryUsers->recordCount(), 1);
        QVERIFY(screen.FDQueryPer->isOpen());
        screen.cxButton1->click();
        screen.cxButton1->click();
        // Checked first, with the shown texts as the failure message, so an error box explains
        // itself instead of appearing as a wrong count.
        QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.texts().join(QLatin1Char('\n'))));
        QCOMPARE(screen.FDQueryUsers->recordCount(), 3);
        QCOMPARE(screen.FDQueryUsers->asString(QStringLiteral("UserName")), QStringLiteral("New User"));
        // The screen must have moved to the user just added: the current row has the largest ID.
        const qint64 current = screen.FDQueryUsers->asInt(QStringLiteral("ID"));
        QCOMPARE(current, cn()->scalar(QStringLiteral("SELECT MAX(ID) FROM TblUsers")).toLongLong());
        // The rights dataset follows the current user, so it shows the copied rows of the new one
        // and not those of the first.
        QCOMPARE(screen.FDQueryUser->recordCount(), templates());
        QCOMPARE(screen.FDQueryUser->asInt(QStringLiteral("UserID")), current);
    }

    void screenNeverShowsAStoredPassword()
    {
        ScriptedPrompter prompter;
        TfrmUserPer screen(*cn(), mainIni(), {});
        screen.show();
        QAbstractItemModel* model = screen.cxGrid1DBTableView1->model();
        DataGrid* users = screen.cxGrid1DBTableView1;
        const int column = users->columnOf(QStringLiteral("PassWord"));
        // The column has to be there and visible, because passwords are typed into it; only its
        // content is blank.
        QVERIFY(column >= 0);
        QVERIFY(!screen.cxGrid1DBTableView1->isColumnHidden(column));
        const QString stored = storedPassword(adminId());
        // The value could also leak through the editor or a tooltip, so the check covers more than
        // the display text.
        for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::ToolTipRole)})
            QVERIFY(model->data(model->index(0, column), role).toString().isEmpty());
        // Also looks at the other columns, in case one of them shows the stored value.
        for (int c = 0; c < model->columnCount(); ++c)
            QVERIFY(model->data(model->index(0, c), Qt::DisplayRole).toString() != stored);

        // The editor hides what is typed.
        QStyleOptionViewItem option;
        QAbstractItemDelegate* delegate = screen.cxGrid1DBTableView1->itemDelegateForIndex(model->index(0, column));
        // The editor is made by hand through the delegate, so the test owns it. Declared after
        // `screen`, it is destroyed first, before its parent could delete it too.
        std::unique_ptr<QWidget> editor(delegate->createEditor(screen.cxGrid1DBTableView1->viewport(), option,
                                                               model->index(0, column)));
        auto* line = qobject_cast<QLineEdit*>(editor.get());
        QVERIFY(line);
        QCOMPARE(line->echoMode(), QLineEdit::Password);
        // Loads the cell into the editor as the grid would on opening it; the field must still
        // start out empty.
        delegate->setEditorData(line, model->index(0, column));
        QVERIFY(line->text().isEmpty());

        // Typing a password stores its hash.
        QVERIFY(model->setData(model->index(0, column), QStringLiteral("new pass")));
        QVERIFY(prompter.shown().isEmpty());
        QVERIFY(storedAsHashOf(adminId(), QStringLiteral("new pass")));
        QVERIFY(model->data(model->index(0, column), Qt::DisplayRole).toString().isEmpty());

        // A user name edit posts at once.
        const int nameColumn = users->columnOf(QStringLiteral("UserName"));
        QVERIFY(model->setData(model->index(0, nameColumn), QStringLiteral("boss")));
        QCOMPARE(cn()->scalar(QStringLiteral("SELECT UserName FROM TblUsers WHERE ID = :ID"),
                              {{QStringLiteral("ID"), adminId()}})
                     .toString(),
                 QStringLiteral("boss"));
        // The password cell reads as empty, so saving another column of the same row must not
        // write that blank over the hash.
        QVERIFY(storedAsHashOf(adminId(), QStringLiteral("new pass")));
    }

    void screenAsksForTheInitialPasswordWhenNoneIsSet()
    {
        ScriptedPrompter prompter;
        TfrmUserPer screen(*cn(), mainIni(), {});
        screen.show();
        prompter.queueInput(QString(), false); // cancelled: no user
        screen.cxButton1->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TblUsers")), 1);
        prompter.queueInput(QStringLiteral("typed"));
        screen.cxButton1->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TblUsers")), 2);
        // The screen has moved to the added user, so the current row gives his ID.
        const qint64 id = screen.FDQueryUsers->asInt(QStringLiteral("ID"));
        QVERIFY(storedAsHashOf(id, QStringLiteral("typed")));
    }

    void screenDeleteAsksAndRereadsRights()
    {
        configureInitialPassword(QStringLiteral("welcome"));
        ScriptedPrompter prompter;
        // Counts the calls of the screen's third argument, through which the program re-reads its
        // own rights.
        int rereads = 0;
        TfrmUserPer screen(*cn(), mainIni(), [&rereads] { ++rereads; });
        screen.show();
        screen.cxButton1->click();
        const qint64 id = screen.FDQueryUsers->asInt(QStringLiteral("ID"));

        prompter.queueAnswer(Prompter::Answer::No);
        screen.cxButton2->click();
        // Adding the user asked nothing, so the delete question is the first and only entry.
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().text, QStringLiteral("Are You Sure To Delete This User"));
        QVERIFY(prompter.shown().first().kind == ScriptedPrompter::Kind::DestructiveQuestion); // No by default
        QCOMPARE(prompter.shown().first().title, QStringLiteral("Delete User"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TblUsers")), 2);
        // Neither adding a user nor a declined delete triggers a re-read.
        QCOMPARE(rereads, 0);

        prompter.queueAnswer(Prompter::Answer::Yes);
        screen.cxButton2->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TblUsers")), 1);
        QCOMPARE(rightsOf(id), 0);
        QCOMPARE(screen.FDQueryUsers->recordCount(), 1);
        // Exactly one re-read for the one delete that went through.
        QCOMPARE(rereads, 1);

        // Alone now: nothing happens, nothing is asked.
        prompter.clear();
        screen.cxButton2->click();
        QVERIFY(prompter.shown().isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TblUsers")), 1);
    }

    void screenRefusesToDeleteTheLastAdministrator()
    {
        UserAdministration admin(*cn());
        // Added before the screen opens, so it is in the list from the start.
        const qint64 other = admin.addUser(PasswordHash::hash(QStringLiteral("x")));
        setView(other, 1006, 0);
        ScriptedPrompter prompter;
        TfrmUserPer screen(*cn(), mainIni(), {});
        screen.show();
        // The delete button acts on the current row, so the administrator must be selected first.
        QVERIFY(screen.FDQueryUsers->locate(QStringLiteral("ID"), adminId()));
        screen.cxButton2->click();
        // The list holds this one text only: the refusal comes instead of the delete question, not
        // after it.
        QCOMPARE(prompter.texts(), QStringList{UserAdministration::lastAdministratorMessage()});
        QCOMPARE(rightsOf(adminId()), templates());
    }

    void screenRightsTicksPostAtOnceAndCloseRereads()
    {
        ScriptedPrompter prompter;
        // The program's own rights dataset for the logged-in user.
        G().GUserID = int(adminId());
        // A second dataset over the same rows, separate from the screen's, so changes on the
        // screen reach it only through refresh().
        Dataset rights(cn(), QStringLiteral("FDQueryUser"));
        rights.setSql(QStringLiteral("Select * From TblUser Where UserID=:ID"));
        rights.setParam(QStringLiteral("ID"), adminId());
        rights.open();
        // ScreenOpener only points to this local dataset, which is why the pointer is taken back
        // at the end of the test.
        ScreenOpener::instance().setRightsDataset(&rights);
        const auto canView = [](int formId) { return ScreenOpener::instance().rightsFor(formId).canView; };
        QVERIFY(canView(1005));

        // Created with new because the screen deletes itself after closing; as a local variable it
        // would be destroyed twice.
        auto* screen = new TfrmUserPer(*cn(), mainIni(), [&rights] { rights.refresh(); });
        QPointer<TfrmUserPer> alive(screen);
        screen->show();
        QAbstractItemModel* model = screen->cxGrid2DBTableView1->model();
        DataGrid* grid = screen->cxGrid2DBTableView1;
        // Makes the row current, so that currentRow() below gives its place in the grid model.
        QVERIFY(screen->FDQueryUser->locate(QStringLiteral("FormID"), 1005));
        const QModelIndex cell = model->index(screen->FDQueryUser->currentRow(), grid->columnOf(QStringLiteral("CanView")));
        QVERIFY(model->flags(cell).testFlag(Qt::ItemIsUserCheckable));
        QCOMPARE(model->data(cell, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(model->setData(cell, Qt::Unchecked, Qt::CheckStateRole));
        // Asks the database itself: the unticked right is stored without any further save step.
        QCOMPARE(cn()->scalar(QStringLiteral("SELECT CanView FROM TblUser WHERE UserID = :U AND FormID = 1005"),
                              {{QStringLiteral("U"), adminId()}})
                     .toInt(),
                 0);
        QVERIFY(canView(1005)); // not yet re-read
        // FormID cannot be edited.
        const QModelIndex formCell = model->index(cell.row(), grid->columnOf(QStringLiteral("FormID")));
        QVERIFY(!model->flags(formCell).testFlag(Qt::ItemIsEditable));

        // The last right to open this very screen cannot be taken away.
        QVERIFY(screen->FDQueryUser->locate(QStringLiteral("FormID"), 1006));
        const QModelIndex own = model->index(screen->FDQueryUser->currentRow(), grid->columnOf(QStringLiteral("CanView")));
        // Only one user exists here, so unticking 1006 would leave nobody able to open the screen.
        // setData() reports the refusal by returning false.
        QVERIFY(!model->setData(own, Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(prompter.lastText(), RightsDataset::lockoutMessage());
        QVERIFY(canView(1006));

        screen->Button1->click();
        QVERIFY(!canView(1005));
        // Deletion is posted as an event and no event loop runs here, so it is delivered by hand
        // before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull());
        // The opener outlives this test, so it must let go of `rights` before that goes out of
        // scope.
        ScreenOpener::instance().setRightsDataset(nullptr);
    }

    // A user name being typed when the screen closes is stored, by the close button or when
    // another screen takes the tab.
    void aNameBeingTypedIsStoredWhenTheScreenCloses_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("close button") << true;
        QTest::newRow("window close") << false;
    }
    void aNameBeingTypedIsStoredWhenTheScreenCloses()
    {
        QFETCH(bool, byButton);
        ScriptedPrompter prompter;
        // Becomes null when the screen deletes itself, which is checked after closing.
        QPointer<TfrmUserPer> screen = new TfrmUserPer(*cn(), mainIni(), {});
        screen->resize(1000, 600);
        screen->show();
        // The mouse events below need a window that is shown and laid out, otherwise the cell has
        // no usable position.
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        DataGrid* grid = screen->cxGrid1DBTableView1;
        QVERIFY(screen->FDQueryUsers->locate(QStringLiteral("ID"), adminId()));
        const QModelIndex name = grid->model()->index(screen->FDQueryUsers->currentRow(), grid->columnOf(QStringLiteral("UserName")));
        // The click makes the cell current, the double click then opens its editor.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(name).center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(name).center());
        QWidget* editor = grid->indexWidget(name);
        QVERIFY(editor);
        // Selects the old name, so the typed text replaces it instead of being added to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("boss"));
        // No Enter is pressed: the name is still only in the open editor, and either way of
        // closing has to commit it.
        if (byButton)
            screen->Button1->click();
        else
            screen->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(screen.isNull());
        QCOMPARE(cn()->scalar(QStringLiteral("SELECT UserName FROM TblUsers WHERE ID = :U"), {{QStringLiteral("U"), adminId()}})
                     .toString(),
                 QStringLiteral("boss"));
    }

    void screenAppendsARightsRowForTheCurrentUser()
    {
        ScriptedPrompter prompter;
        TfrmUserPer screen(*cn(), mainIni(), {});
        screen.show();
        const int before = rightsOf(adminId());
        screen.FDQueryUser->last();
        // Sends the signal by hand that the grid gives when the user moves on past the last row.
        emit screen.cxGrid2DBTableView1->walkedPastEnd();
        QCOMPARE(screen.FDQueryUser->recordCount(), before + 1);
        QAbstractItemModel* model = screen.cxGrid2DBTableView1->model();
        // The appended row is the current one, so this is the row to fill in.
        const int row = screen.FDQueryUser->currentRow();
        QVERIFY(model->setData(model->index(row, screen.cxGrid2DBTableView1->columnOf(QStringLiteral("FormName"))),
                               QStringLiteral("extra")));
        QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.texts().join(QLatin1Char('\n'))));
        QCOMPARE(rightsOf(adminId()), before + 1);
        // The test sets only FormName; the screen must have filled in the UserID, or the row would
        // not be found for this user.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TblUser WHERE FormName = 'extra' AND UserID = :U"),
                       {{QStringLiteral("U"), adminId()}}),
                 1);
    }

    void screenLooksRight()
    {
        configureInitialPassword(QStringLiteral("welcome"));
        ScriptedPrompter prompter;
        TfrmUserPer screen(*cn(), mainIni(), {});
        screen.resize(1000, 600);
        screen.show();
        screen.cxButton1->click();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // A picture is saved only when this variable names a folder; the checks below run either
        // way.
        const QString shot = qEnvironmentVariable("CUSPWELL_SCREENSHOT_DIR");
        if (!shot.isEmpty())
            screen.grab().save(QDir(shot).filePath(QStringLiteral("TfrmUserPer.png")));
        QCOMPARE(screen.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(screen.windowTitle(), QStringLiteral("Users Permissions"));
        QCOMPARE(screen.cxButton1->text(), QStringLiteral("مستخدم جديد"));
        QCOMPARE(screen.cxButton2->text(), QStringLiteral("حذف مستخدم"));
        QCOMPARE(screen.Button1->text(), QStringLiteral("إغلاق"));
        QVERIFY(screen.cxGrid1DBTableView1->isColumnVisible(QStringLiteral("UserName")));
        // The key columns stay in the dataset, where the code needs them, and are only hidden from
        // view.
        QVERIFY(!screen.cxGrid1DBTableView1->isColumnVisible(QStringLiteral("ID")));
        QVERIFY(!screen.cxGrid2DBTableView1->isColumnVisible(QStringLiteral("UserID")));
        QVERIFY(!screen.cxGrid2DBTableView1->isColumnVisible(QStringLiteral("CanNotShare")));
        // Compares the order as well as the set, so moving a column fails here too.
        QCOMPARE(screen.cxGrid2DBTableView1->visibleFields(),
                 (QStringList{QStringLiteral("CanDelete"), QStringLiteral("CanPrint"), QStringLiteral("CanEdit"),
                              QStringLiteral("CanAdd"), QStringLiteral("CanView"), QStringLiteral("FormName"),
                              QStringLiteral("FormID")}));
    }
};

// Creates a QApplication, which the widgets of the screen tests need.
QTEST_MAIN(TestUsers)
#include "tst_users.moc"
