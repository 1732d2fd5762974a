/*
 * Checks where ServerPasswordStore keeps a database password that it first finds as plain text in
 * an ini file. passwordFor both returns the password and moves it: to the keyring if one runs,
 * otherwise to a file, and if neither works it stays in the settings. Each test has its own
 * temporary folder and fake keyring, so no state passes between them.
 */
#include "platform/credentials/ServerPasswordStore.h"

#include "platform/ini/IniFile.h"
#include "tests/support/FakeKeyring.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Fields are server, user and database. The key made from them names both the keyring entry and
// the section in the fallback file.
const ServerAccount account{QStringLiteral("db.clinic:3306"), QStringLiteral("cuspwell"), QStringLiteral("dental")};
// Must match the section header written by olderSettings.
const QString section = QStringLiteral("ConnectionDef1");
} // namespace

class TestServerPassword : public QObject
{
    Q_OBJECT

private:
    // The password holds a comma, a semicolon, a space and an equals sign, so a reader that cuts
    // or splits the value at one of them fails the comparison.
    QString olderSettings(const QTemporaryDir& dir)
    {
        const QString path = dir.filePath(QStringLiteral("FDConnectionDefs.ini"));
        // Closed by its destructor on return, so the content is on disk before a caller opens the
        // path.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("[ConnectionDef1]\nDatabase=dental\nDriverID=MySQL\nServer=db.clinic:3306\n"
                   "User_Name=cuspwell\nPassword=s3cret,; =x\n");
        return path;
    }

private slots:
    void anOlderPasswordMovesIntoTheKeyring()
    {
        QTemporaryDir dir;
        FakeKeyring keyring;
        ServerPasswordStore store(keyring, dir.path());
        IniFile settings(olderSettings(dir));
        QCOMPARE(store.passwordFor(settings, section, account), QStringLiteral("s3cret,; =x"));
        QCOMPARE(keyring.secrets().value(account.key()), QStringLiteral("s3cret,; =x"));
        QVERIFY(!settings.hasKey(section, QStringLiteral("Password")));
        QCOMPARE(settings.readString(section, QStringLiteral("User_Name")), QStringLiteral("cuspwell"));
        // With a working keyring no fallback file may be created.
        QVERIFY(!QFile::exists(store.filePath()));
        // The next use finds it in the keyring.
        QCOMPARE(ServerPasswordStore(keyring, dir.path()).passwordFor(settings, section, account),
                 QStringLiteral("s3cret,; =x"));
    }

    void withoutAKeyringItGoesToAFileOfTheOwnersOnly()
    {
        QTemporaryDir dir;
        // Starts as a keyring that is not running.
        FakeKeyring keyring(false);
        ServerPasswordStore store(keyring, dir.path());
        IniFile settings(olderSettings(dir));
        // Under this mask a file created with default rights would get 0644, so finding 0600 below
        // shows that the store narrows them itself. The mask belongs to the whole process and is
        // put back straight after the call.
        const mode_t oldMask = ::umask(022);
        QCOMPARE(store.passwordFor(settings, section, account), QStringLiteral("s3cret,; =x"));
        ::umask(oldMask);
        QVERIFY(!settings.hasKey(section, QStringLiteral("Password")));
        QVERIFY(!store.keyringError().isEmpty());
        QVERIFY(QFile::exists(store.filePath()));
        QCOMPARE(modeOf(store.filePath()), 0600u);
        QCOMPARE(store.read(account), QStringLiteral("s3cret,; =x"));
        // Another user on the same server and database gets nothing.
        QCOMPARE(store.read({account.server, QStringLiteral("other"), account.database}), QString());

        // Once a keyring runs, storing again moves the password there and out of the file.
        keyring.setRunning(true);
        QCOMPARE(store.store(account, QStringLiteral("new")), ServerPasswordStore::Place::Keyring);
        // Opens the file anew, so the check sees what was written to disk.
        QVERIFY(!IniFile(store.filePath()).hasSection(account.key()));
        QCOMPARE(store.read(account), QStringLiteral("new"));
    }

    void aPasswordThatCannotBeKeptStaysWhereItWas()
    {
        QTemporaryDir dir;
        FakeKeyring keyring(false);
        const QString settingsPath = olderSettings(dir);
        // The folder does not exist and the keyring is down, so neither place can take the
        // password.
        ServerPasswordStore store(keyring, dir.filePath(QStringLiteral("no/such/folder")));
        IniFile settings(settingsPath);
        QCOMPARE(store.passwordFor(settings, section, account), QStringLiteral("s3cret,; =x"));
        QVERIFY(settings.hasKey(section, QStringLiteral("Password"))); // not lost
    }
};

QTEST_GUILESS_MAIN(TestServerPassword)
#include "tst_serverpassword.moc"
