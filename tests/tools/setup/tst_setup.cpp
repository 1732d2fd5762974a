// The setup: program folder layout, first user, refusals, program files and the command line.
#include "platform/credentials/PasswordHash.h"
#include "tools/setup/ProgramFolderSetup.h"
#include "tools/setup/ServerFolderSettings.h"

#include "platform/credentials/ServerPasswordStore.h"
#include "platform/files/FilePrivacy.h"
#include "platform/ini/IniFile.h"
#include "tests/support/FakeKeyring.h"
#include "tests/support/TestFiles.h"
#include "tools/setup/ScopedConnection.h"
#include "tools/setup/SchemaDialect.h"
#include "tools/setup/ServerAddress.h"
#include "tools/setup/SqlScript.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest/QtTest>

#include <grp.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A failed stat gives gid_t(-1), the value chown takes as "leave unchanged", so it stands for no
// real group and a comparison with one fails instead of passing by accident.
gid_t groupOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_gid : gid_t(-1);
}

// Sets the process umask for a scope (the usual 022 lets every account read new files).
class Umask
{
public:
    // umask() returns the mask it replaces, so a single call both sets the new mask and gives the
    // one to put back. The mask belongs to the whole process, not to this object or thread.
    explicit Umask(mode_t mask)
        : m_saved(::umask(mask))
    {
    }
    ~Umask() { ::umask(m_saved); }
    // A copy would put the mask back a second time, at the end of its own scope.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_saved;
};

// The file is read whole and hashed, so tests can compare contents without holding them. A file
// that cannot be opened gives an empty array, which differs from the digest of an empty file (32
// bytes).
QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// What a folder's Data.db says about the user admin.
struct AdminState
{
    // Counts all rows of TblUsers, not just admin, so a value of 1 also shows that no other user
    // was made.
    int users = 0;
    // The PassWord column as stored, for PasswordHash to check; stays empty when there is no row
    // for admin.
    QString storedPassword;
    // TblUser rows that belong to admin's ID, whatever their flags say.
    int rights = 0;
    // Those of the rights rows in which all six flags are 1; equal to rights when nothing is
    // withheld.
    int grantedRights = 0;
    // tblPer rows matched by a rights row of admin on both FormID and FormName. Together with
    // rights it shows that the rows cover the templates and are not merely the right number.
    int templates = 0;
};

// Reads the file through its own connection, so the tests see what was really stored rather than
// what the setup reports. Errors are not raised: whatever could not be read keeps its default, and
// the caller's comparison with the expected numbers fails.
AdminState readAdmin(const QString& databasePath)
{
    AdminState state;
    ScopedConnection connection(QStringLiteral("QSQLITE"), QStringLiteral("tst-setup"));
    connection.database().setDatabaseName(databasePath);
    if (!connection.database().open())
        return state;
    // Declared after the connection, so it is destroyed before it. Qt wants queries gone before
    // the connection they use is removed.
    QSqlQuery query(connection.database());
    query.exec(QStringLiteral("SELECT COUNT(*) FROM TblUsers"));
    if (query.next())
        state.users = query.value(0).toInt();
    query.exec(QStringLiteral("SELECT ID, PassWord FROM TblUsers WHERE UserName = 'admin'"));
    // Stays -1 when admin is missing. The two counts below then match no rights row, provided no
    // row carries that UserID.
    int id = -1;
    if (query.next()) {
        id = query.value(0).toInt();
        state.storedPassword = query.value(1).toString();
    }
    query.prepare(QStringLiteral(
        "SELECT COUNT(*), SUM(CASE WHEN CanView = 1 AND CanAdd = 1 AND CanEdit = 1 AND "
        "CanDelete = 1 AND CanPrint = 1 AND CanNotShare = 1 THEN 1 ELSE 0 END) "
        "FROM TblUser WHERE UserID = :id"));
    query.bindValue(QStringLiteral(":id"), id);
    // Over no rows SUM gives NULL, not 0; toInt() turns that into 0, so a user without rights
    // reads as 0 of 0.
    if (query.exec() && query.next()) {
        state.rights = query.value(0).toInt();
        state.grantedRights = query.value(1).toInt();
    }
    query.prepare(QStringLiteral(
        "SELECT COUNT(*) FROM tblPer p WHERE EXISTS (SELECT 1 FROM TblUser u WHERE u.FormID = "
        "p.FormID AND u.FormName = p.FormName AND u.UserID = :id)"));
    query.bindValue(QStringLiteral(":id"), id);
    if (query.exec() && query.next())
        state.templates = query.value(0).toInt();
    return state;
}

// Joins the build folder and the tool's path while compiling, which works only while
// CUSPWELL_BINARY_DIR is defined as a string literal. The tool tests skip themselves when nothing
// executable stands at this path.
QString setupExecutable()
{
    return QStringLiteral(CUSPWELL_BINARY_DIR "/tools/setup/cuspwell-setup");
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot ending in _data
// first to supply the rows of its namesake. A failed QVERIFY or QCOMPARE returns from the slot at
// once, so cleanup rests on destructors such as those of QTemporaryDir and Umask. The first tests
// call the setup classes directly; those named tool... start the built program and judge it by
// exit code, output and the folder it leaves.
class tst_Setup : public QObject
{
    Q_OBJECT

private slots:
    void createsTheFolderWithDatabaseAndAdmin();
    void refusesAnExistingDatabase();
    void refusesWhatIsNotAFolder();
    void copiesTheProgramFilesWhenPresent();
    void updateKeepsTheDatabase();
    void updateNeedsAnExistingFolder();
    void theFolderAndItsDataAreTheOwnersOnly();
    void aGroupSharesTheFolder();
    void updateTightensOlderDataFiles();
    void aServerFolderKeepsNoPasswordInItsSettings_data();
    void aServerFolderKeepsNoPasswordInItsSettings();
    void toolPrintsAGeneratedPasswordOnce();
    void toolReadsThePasswordFromAFileOrStandardInput();
    void toolHidesAPasswordTypedAtATerminal();
    void toolRefusesAnExistingDatabase();
    void toolReportsAnUnreachableServer();
    void serverAddresses_data();
    void serverAddresses();
    void scriptSplitting();
    void unknownSchemaWordIsAnError();
    void textColumnsIgnoreLatinCaseOnSqlite();
};

void tst_Setup::createsTheFolderWithDatabaseAndAdmin()
{
    QTemporaryDir temp;
    // Neither "new" nor "program" exists yet, so create() has to make the parent folder as well.
    const QString folder = temp.filePath(QStringLiteral("new/program"));
    ProgramFolderSetup setup(folder, ProgramFiles{});
    QVERIFY2(setup.create(QStringLiteral("Pass word 1")), qPrintable(setup.errorText()));
    for (const char* sub : {"Backup/Hour", "Backup/Month", "Archive", "Archive/Doc", "Lib", "Rep"})
        QVERIFY2(QFileInfo(QDir(folder).filePath(QLatin1String(sub))).isDir(), sub);
    QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Data.db"))));
    // A finished setup must leave no partial database beside the real one.
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Data.db.part"))));

    const AdminState admin = readAdmin(setup.databasePath());
    QCOMPARE(admin.users, 1);
    QVERIFY(PasswordHash::isHash(admin.storedPassword));
    QVERIFY(PasswordHash::verify(admin.storedPassword, QStringLiteral("Pass word 1")));
    // The same words with a small p must fail, which shows that the password is compared with
    // regard to case.
    QVERIFY(!PasswordHash::verify(admin.storedPassword, QStringLiteral("pass word 1")));
    // The three numbers belong together: 22 rights rows, all 22 fully granted, matching 22
    // template rows. Adding or removing a template in the reference data means changing all three,
    // and the count in toolPrintsAGeneratedPasswordOnce.
    QCOMPARE(admin.rights, 22);
    QCOMPARE(admin.grantedRights, 22);
    QCOMPARE(admin.templates, 22);
}

void tst_Setup::refusesAnExistingDatabase()
{
    QTemporaryDir temp;
    const QString database = temp.filePath(QStringLiteral("Data.db"));
    writeFile(database, "clinic data");
    ProgramFolderSetup setup(temp.path(), ProgramFiles{});
    QVERIFY(!setup.create(QStringLiteral("x")));
    QVERIFY(setup.errorText().contains(QLatin1String("Data.db")));
    // Compared with the digest of the known text, so the test fails both when the file was changed
    // and when it can no longer be read.
    QCOMPARE(fileDigest(database), QCryptographicHash::hash("clinic data", QCryptographicHash::Sha256));
}

void tst_Setup::refusesWhatIsNotAFolder()
{
    QTemporaryDir temp;
    const QString file = temp.filePath(QStringLiteral("plain-file"));
    writeFile(file, "x");
    ProgramFolderSetup onFile(file, ProgramFiles{});
    QVERIFY(!onFile.create(QStringLiteral("x")));
    QVERIFY(!onFile.errorText().isEmpty());
    // Here the parent of the wanted folder is a plain file, so the folder cannot be created at
    // all; above, the path itself is the file.
    ProgramFolderSetup underFile(file + QStringLiteral("/program"), ProgramFiles{});
    QVERIFY(!underFile.create(QStringLiteral("x")));
    QVERIFY(!underFile.errorText().isEmpty());
    ProgramFolderSetup noPassword(temp.filePath(QStringLiteral("p")), ProgramFiles{});
    // A null password is refused too, and no database may be left behind by the attempt.
    QVERIFY(!noPassword.create(QString()));
    QVERIFY(!QFileInfo::exists(temp.filePath(QStringLiteral("p/Data.db"))));
}

void tst_Setup::copiesTheProgramFilesWhenPresent()
{
    QTemporaryDir source;
    const QDir from(source.path());
    QVERIFY(from.mkpath(QStringLiteral("reports")));
    writeFile(from.filePath(QStringLiteral("cuspwell-build")), "#!/bin/sh\n");
    // The program's copy is later expected to be executable, so the source needs the owner's
    // execute bit.
    QFile::setPermissions(from.filePath(QStringLiteral("cuspwell-build")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(from.filePath(QStringLiteral("reports/1001.fr3")), "<report/>");
    writeFile(from.filePath(QStringLiteral("reports/10021.fr3")), "<invoice/>");
    writeFile(from.filePath(QStringLiteral("reports/notes.txt")), "not a template");
    writeFile(from.filePath(QStringLiteral("chart.idx")), "drawing");
    // Filled by position: the program, the folder of report templates, the chart drawing. The
    // source names differ on purpose from the names in the program folder: cuspwell-build becomes
    // cuspwell, reports becomes Rep and chart.idx becomes Data.idx.
    const ProgramFiles files{from.filePath(QStringLiteral("cuspwell-build")),
                             from.filePath(QStringLiteral("reports")),
                             from.filePath(QStringLiteral("chart.idx"))};

    QTemporaryDir target;
    ProgramFolderSetup setup(target.path(), files);
    QVERIFY2(setup.create(QStringLiteral("x")), qPrintable(setup.errorText()));
    const QDir to(target.path());
    QVERIFY(QFileInfo(to.filePath(QStringLiteral("cuspwell"))).isExecutable());
    QCOMPARE(fileDigest(to.filePath(QStringLiteral("Rep/1001.fr3"))),
             fileDigest(from.filePath(QStringLiteral("reports/1001.fr3"))));
    QVERIFY(QFileInfo::exists(to.filePath(QStringLiteral("Rep/10021.fr3"))));
    QVERIFY(!QFileInfo::exists(to.filePath(QStringLiteral("Rep/notes.txt"))));
    QCOMPARE(fileDigest(to.filePath(QStringLiteral("Data.idx"))),
             fileDigest(from.filePath(QStringLiteral("chart.idx"))));
    // One program, two .fr3 templates and one drawing make 4; notes.txt is neither copied nor
    // counted.
    QCOMPARE(setup.copiedFiles().size(), 4);

    // Missing sources are skipped without complaint.
    QTemporaryDir bare;
    ProgramFolderSetup withoutFiles(bare.path(),
                                    ProgramFiles{from.filePath(QStringLiteral("absent")),
                                                 from.filePath(QStringLiteral("absent-dir")),
                                                 from.filePath(QStringLiteral("absent.idx"))});
    QVERIFY2(withoutFiles.create(QStringLiteral("x")), qPrintable(withoutFiles.errorText()));
    QVERIFY(withoutFiles.copiedFiles().isEmpty());
}

void tst_Setup::updateKeepsTheDatabase()
{
    QTemporaryDir source;
    writeFile(source.filePath(QStringLiteral("prog")), "version 1");
    const ProgramFiles files{source.filePath(QStringLiteral("prog")), QString(), QString()};
    QTemporaryDir target;
    ProgramFolderSetup first(target.path(), files);
    QVERIFY2(first.create(QStringLiteral("x")), qPrintable(first.errorText()));
    const QByteArray databaseBefore = fileDigest(first.databasePath());
    // Two failed reads would both give an empty digest and compare equal further down, so the
    // first digest must be shown to hold something.
    QVERIFY(!databaseBefore.isEmpty());

    writeFile(source.filePath(QStringLiteral("prog")), "version 2");
    // rmdir removes only an empty folder, so this also shows that a fresh Lib has nothing in it.
    // The update must then bring the folder back as well as replace the program.
    QVERIFY(QDir(target.path()).rmdir(QStringLiteral("Lib")));
    ProgramFolderSetup update(target.path(), files);
    QVERIFY2(update.updateFiles(), qPrintable(update.errorText()));
    QCOMPARE(fileDigest(first.databasePath()), databaseBefore);
    // The copy made by create() is still "version 1" at this point, so the update has to overwrite
    // an existing file and not just fill in missing ones.
    QCOMPARE(fileDigest(QDir(target.path()).filePath(QStringLiteral("cuspwell"))),
             QCryptographicHash::hash("version 2", QCryptographicHash::Sha256));
    QVERIFY(QFileInfo(QDir(target.path()).filePath(QStringLiteral("Lib"))).isDir());
}

void tst_Setup::updateNeedsAnExistingFolder()
{
    QTemporaryDir temp;
    ProgramFolderSetup update(temp.filePath(QStringLiteral("missing")), ProgramFiles{});
    QVERIFY(!update.updateFiles());
    QVERIFY(update.errorText().contains(QLatin1String("missing")));
    // An update must not create the folder: a mistyped path should end in an error, not in a new
    // folder without a database.
    QVERIFY(!QFileInfo::exists(temp.filePath(QStringLiteral("missing"))));
}

void tst_Setup::theFolderAndItsDataAreTheOwnersOnly()
{
    // Under 022 a plain mkdir gives 0755 and a plain new file 0644. The modes 0700 and 0600 below
    // can therefore come only from the setup itself, not from a strict umask of the account
    // running the test.
    const Umask usual(022);
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("program"));
    ProgramFolderSetup setup(folder, ProgramFiles{});
    QVERIFY2(setup.create(QStringLiteral("pw")), qPrintable(setup.errorText()));
    QCOMPARE(modeOf(folder), 0700u);
    for (const char* sub : {"Backup", "Backup/Hour", "Backup/Month", "Archive", "Lib", "Rep"})
        QCOMPARE(modeOf(QDir(folder).filePath(QLatin1String(sub))), 0700u);
    QCOMPARE(modeOf(setup.databasePath()), 0600u);

    // The engine's journal of a write takes the database's permissions.
    ScopedConnection connection(QStringLiteral("QSQLITE"), QStringLiteral("tst-setup-journal"));
    connection.database().setDatabaseName(setup.databasePath());
    QVERIFY(connection.database().open());
    QSqlQuery query(connection.database());
    // Takes the write lock at once, but SQLite makes the journal file only when a page is about to
    // change. The DELETE is what brings it into being, and the open transaction keeps it there
    // while its mode is read.
    QVERIFY(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
    QVERIFY(query.exec(QStringLiteral("DELETE FROM tblPer")));
    QVERIFY(QFileInfo::exists(setup.databasePath() + QStringLiteral("-journal")));
    QCOMPARE(modeOf(setup.databasePath() + QStringLiteral("-journal")), 0600u);
    // Undoes the DELETE, so the template rows stay in the database.
    QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
}

void tst_Setup::aGroupSharesTheFolder()
{
    const struct group* staff = ::getgrnam("users");
    if (!staff)
        QSKIP("no group \"users\" here");
    // getgrnam() returns a pointer to static storage that a later group lookup may overwrite, so
    // the number is copied out before the setup runs.
    const gid_t gid = staff->gr_gid;
    const Umask usual(022);
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("program"));
    ProgramFolderSetup setup(folder, ProgramFiles{});
    setup.setSharedGroup(QStringLiteral("users"));
    QVERIFY2(setup.create(QStringLiteral("pw")), qPrintable(setup.errorText()));
    // Sharing is set through FilePrivacy and not on the setup object, so it is put back for the
    // tests that follow, which expect modes 0700 and 0600. The checks below read what is already
    // on disk.
    FilePrivacy::setSharing(FilePrivacy::Sharing::OwnerOnly);
    // The leading 2 is the set-group-ID bit: on Linux, files and folders made inside take the
    // folder's group instead of the creator's own. Without it, a file added by one member could
    // end up closed to the others.
    QCOMPARE(modeOf(folder), 02770u);
    QCOMPARE(groupOf(folder), gid);
    QCOMPARE(modeOf(QDir(folder).filePath(QStringLiteral("Backup/Hour"))), 02770u);
    QCOMPARE(modeOf(setup.databasePath()), 0660u);
    QCOMPARE(groupOf(setup.databasePath()), gid);
    // The answer is Group although the setting was just put back to OwnerOnly, so it is taken from
    // the folder itself.
    QCOMPARE(FilePrivacy::sharingOfFolder(folder), FilePrivacy::Sharing::Group);

    // A group the system does not know must stop the setup with the name in the message, rather
    // than fall back to a folder for the owner alone.
    ProgramFolderSetup unknown(temp.filePath(QStringLiteral("other")), ProgramFiles{});
    unknown.setSharedGroup(QStringLiteral("no-such-group-here"));
    QVERIFY(!unknown.create(QStringLiteral("pw")));
    QVERIFY(unknown.errorText().contains(QStringLiteral("no-such-group-here")));
}

void tst_Setup::updateTightensOlderDataFiles()
{
    QTemporaryDir temp;
    ProgramFolderSetup first(temp.path(), ProgramFiles{});
    QVERIFY2(first.create(QStringLiteral("pw")), qPrintable(first.errorText()));
    const QDir folder(temp.path());
    const QStringList files{QStringLiteral("Data.db"), QStringLiteral("Main.ini"), QStringLiteral("FDConnectionDefs.ini"),
                            QStringLiteral("Backup/Hour/Data03.db"), QStringLiteral("Backup/Month/Data12.db")};
    // Data.db comes from create() and is kept; files that do not exist yet get a dummy text. The
    // backup copies can be written because create() has already made Backup/Hour and Backup/Month.
    // chmod is not subject to the umask, so all of them really start at 0644.
    for (const QString& name : files) {
        if (!QFile::exists(folder.filePath(name)))
            writeFile(folder.filePath(name), "x");
        ::chmod(QFile::encodeName(folder.filePath(name)).constData(), 0644);
    }
    ::chmod(QFile::encodeName(temp.path()).constData(), 0755);
    ProgramFolderSetup update(temp.path(), ProgramFiles{});
    QVERIFY2(update.updateFiles(), qPrintable(update.errorText()));
    QCOMPARE(modeOf(temp.path()), 0700u);
    // QVERIFY2 with the name as its message, because a bare comparison of modes would not tell
    // which of the five files failed.
    for (const QString& name : files)
        QVERIFY2(modeOf(folder.filePath(name)) == 0600u, qPrintable(name));
}

void tst_Setup::aServerFolderKeepsNoPasswordInItsSettings_data()
{
    QTest::addColumn<bool>("keyringRunning");
    QTest::newRow("keyring") << true;
    QTest::newRow("no keyring service") << false;
}

// Runs once per row. With a keyring service the password goes there and no password file appears;
// without one it goes into the store's own file, with mode 0600, and the note names that file. In
// both cases FDConnectionDefs.ini must not hold it.
void tst_Setup::aServerFolderKeepsNoPasswordInItsSettings()
{
    QFETCH(bool, keyringRunning);
    const Umask usual(022);
    QTemporaryDir temp;
    FakeKeyring keyring(keyringRunning);
    const ServerLogin login{QStringLiteral("db.clinic:3306"), QStringLiteral("cuspwell"), QStringLiteral("Pa55 w0rd")};
    ServerFolderSettings settings(temp.path(), keyring);
    QVERIFY2(settings.write(login, QStringLiteral("dental")), qPrintable(settings.errorText()));

    const QString defsPath = QDir(temp.path()).filePath(QStringLiteral("FDConnectionDefs.ini"));
    QFile defs(defsPath);
    QVERIFY(defs.open(QIODevice::ReadOnly));
    // Looks only for the part before the blank, so the password is found even if the blank were
    // written in some other form.
    QVERIFY(!defs.readAll().contains("Pa55"));
    const IniFile ini(defsPath);
    QCOMPARE(ini.readString(QStringLiteral("ConnectionDef1"), QStringLiteral("DriverID")), QStringLiteral("MySQL"));
    QCOMPARE(ini.readString(QStringLiteral("ConnectionDef1"), QStringLiteral("Database")), QStringLiteral("dental"));
    QCOMPARE(ini.readString(QStringLiteral("ConnectionDef1"), QStringLiteral("User_Name")), QStringLiteral("cuspwell"));
    QCOMPARE(modeOf(defsPath), 0600u);

    // A separate store over the same keyring and folder, so the password is read back from where
    // it was kept and not from the memory of the settings object. Server, user and database name
    // together form the key.
    ServerPasswordStore store(keyring, temp.path());
    QCOMPARE(store.read({login.server, login.user, QStringLiteral("dental")}), login.password);
    QCOMPARE(QFile::exists(store.filePath()), !keyringRunning);
    // Without a keyring service the setup says where the password went.
    QCOMPARE(settings.note().isEmpty(), keyringRunning);
    if (!keyringRunning) {
        QVERIFY(settings.note().contains(QDir::toNativeSeparators(store.filePath())));
        QCOMPARE(modeOf(store.filePath()), 0600u);
    }
}

void tst_Setup::toolPrintsAGeneratedPasswordOnce()
{
    if (!QFileInfo(setupExecutable()).isExecutable())
        QSKIP("cuspwell-setup is not built");
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("program"));
    QProcess tool;
    // Without a password option the tool makes one up and has to show it, as nobody could sign in
    // otherwise.
    tool.start(setupExecutable(), {QStringLiteral("--folder"), folder});
    // Gives false on a timeout of 60 seconds and also when the program could not start, so the
    // exit code is looked at only after a real run.
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(tool.readAllStandardOutput());
    const QRegularExpression line(QStringLiteral("password of the user admin is: (\\S+)"));
    const QRegularExpressionMatch match = line.match(out);
    QVERIFY2(match.hasMatch(), qPrintable(out));
    // Counts the captured password in the whole output, so a second mention outside the matched
    // sentence fails too.
    QCOMPARE(out.count(match.captured(1)), 1);
    const QString password = match.captured(1);
    QVERIFY(password.size() >= 12);

    const AdminState admin = readAdmin(QDir(folder).filePath(QStringLiteral("Data.db")));
    QVERIFY(PasswordHash::verify(admin.storedPassword, password));
    QVERIFY(!admin.storedPassword.contains(password));
    QCOMPARE(admin.grantedRights, 22);

    // A password given on the command line is not echoed.
    QTemporaryDir other;
    QProcess given;
    // QProcess passes the arguments without a shell, so "chosen one" arrives as one argument,
    // blank included.
    given.start(setupExecutable(), {QStringLiteral("--folder"), other.path(),
                                    QStringLiteral("--admin-password"), QStringLiteral("chosen one")});
    QVERIFY(given.waitForFinished(60000));
    QCOMPARE(given.exitCode(), 0);
    QVERIFY(!QString::fromLocal8Bit(given.readAllStandardOutput()).contains(QLatin1String("chosen one")));
    QVERIFY(PasswordHash::verify(readAdmin(QDir(other.path()).filePath(QStringLiteral("Data.db"))).storedPassword,
                                 QStringLiteral("chosen one")));
}

void tst_Setup::toolReadsThePasswordFromAFileOrStandardInput()
{
    if (!QFileInfo(setupExecutable()).isExecutable())
        QSKIP("cuspwell-setup is not built");
    // Standard input: the first line is the password.
    QTemporaryDir piped;
    QProcess fromInput;
    fromInput.start(setupExecutable(), {QStringLiteral("--folder"), piped.path(),
                                        QStringLiteral("--admin-password-file"), QStringLiteral("-")});
    QVERIFY(fromInput.waitForStarted());
    // The second line shows that reading stops at the first line break: the password has to be
    // "from the pipe" and nothing more.
    fromInput.write("from the pipe\nnot this\n");
    // Sends what was written and then signals end of input, so a tool reading to the end does not
    // wait for more.
    fromInput.closeWriteChannel();
    QVERIFY(fromInput.waitForFinished(60000));
    QCOMPARE(fromInput.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(fromInput.readAllStandardOutput());
    QVERIFY2(!out.contains(QLatin1String("password of the user admin")), qPrintable(out));
    QVERIFY(PasswordHash::verify(readAdmin(QDir(piped.path()).filePath(QStringLiteral("Data.db"))).storedPassword,
                                 QStringLiteral("from the pipe")));

    // A file with Windows line breaks.
    QTemporaryDir filed;
    const QString secretFile = filed.filePath(QStringLiteral("admin.secret"));
    {
        // The inner scope closes the file, and so flushes it to disk, before the tool reads it.
        QFile secret(secretFile);
        QVERIFY(secret.open(QIODevice::WriteOnly));
        // Both the carriage return and the line feed must be dropped; a password ending in "\r"
        // would fail the check below and could hardly be typed at a sign-in.
        secret.write("kept in a file\r\n");
    }
    const QString folder = filed.filePath(QStringLiteral("program"));
    QProcess fromFile;
    fromFile.start(setupExecutable(), {QStringLiteral("--folder"), folder, QStringLiteral("--admin-password-file"), secretFile});
    QVERIFY(fromFile.waitForFinished(60000));
    QCOMPARE(fromFile.exitCode(), 0);
    QVERIFY(PasswordHash::verify(readAdmin(QDir(folder).filePath(QStringLiteral("Data.db"))).storedPassword,
                                 QStringLiteral("kept in a file")));

    // A missing or empty file, or both forms at once, stop the setup before anything is made.
    const QString empty = filed.filePath(QStringLiteral("empty.secret"));
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement, which leaves it with 0 bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    const QList<QStringList> refused{
        {QStringLiteral("--admin-password-file"), filed.filePath(QStringLiteral("missing"))},
        {QStringLiteral("--admin-password-file"), empty},
        {QStringLiteral("--admin-password-file"), secretFile, QStringLiteral("--admin-password"), QStringLiteral("x")},
    };
    for (const QStringList& extra : refused) {
        // All rows share one target, which works because none of them may create it. Exit code 2
        // stands for a refused command line here.
        const QString target = filed.filePath(QStringLiteral("refused"));
        QProcess tool;
        tool.start(setupExecutable(), QStringList{QStringLiteral("--folder"), target} + extra);
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 2);
        QVERIFY(!QFileInfo::exists(target));
    }
}

// Typed at a terminal, the password is not shown: the terminal stops echoing while the tool waits
// for it, and what it shows never holds the password.
void tst_Setup::toolHidesAPasswordTypedAtATerminal()
{
    if (!QFileInfo(setupExecutable()).isExecutable())
        QSKIP("cuspwell-setup is not built");
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("program"));
    // Both names are converted before the fork, so the child has nothing to do but call execl.
    const QByteArray program = QFile::encodeName(setupExecutable());
    const QByteArray folderName = QFile::encodeName(folder);
    int terminal = -1;
    // The child gets a new terminal as its standard input, output and error, and the parent holds
    // the other end. A pipe would not do, since it has no echo to switch off.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    QVERIFY(child >= 0);
    if (child == 0) {
        execl(program.constData(), program.constData(), "--folder", folderName.constData(), "--admin-password-file",
              "-", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit ends the child without running destructors or exit
        // handlers; otherwise it would carry on as a second copy of the test and could remove the
        // parent's temporary folder.
        _exit(127);
    }
    bool hidden = false;
    QElapsedTimer clock;
    clock.start();
    while (!hidden && clock.elapsed() < 10000) {
        termios now{};
        // On Linux the parent's end reports the settings of the terminal the tool sees, so a
        // cleared ECHO flag means the tool is ready for the password. It is polled every 20 ms for
        // at most 10 seconds.
        hidden = tcgetattr(terminal, &now) == 0 && !(now.c_lflag & ECHO);
        if (!hidden)
            QThread::msleep(20);
    }
    // Sent only after the wait, because text arriving while echo is still on would be shown by the
    // terminal itself. The line feed plays the Enter key and is not part of the password.
    const QByteArray typed("typed secret 7\n");
    QCOMPARE(write(terminal, typed.constData(), size_t(typed.size())), ssize_t(typed.size()));
    QByteArray shown;
    char buffer[512];
    // Collects what the terminal shows until the tool ends. On Linux the read then fails with an
    // error instead of returning 0, so the loop stops on both.
    for (ssize_t n = 0; (n = read(terminal, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, n);
    int status = 0;
    waitpid(child, &status, 0);
    close(terminal);
    // Checked only now, after the child has been waited for and the terminal closed, because a
    // failed check returns from the test at once.
    QVERIFY(hidden);
    QVERIFY2(!shown.contains("typed secret"), shown.constData());
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QVERIFY(PasswordHash::verify(readAdmin(QDir(folder).filePath(QStringLiteral("Data.db"))).storedPassword,
                                 QStringLiteral("typed secret 7")));
}

void tst_Setup::toolRefusesAnExistingDatabase()
{
    if (!QFileInfo(setupExecutable()).isExecutable())
        QSKIP("cuspwell-setup is not built");
    QTemporaryDir temp;
    writeFile(temp.filePath(QStringLiteral("Data.db")), "clinic data");
    QProcess tool;
    tool.start(setupExecutable(), {QStringLiteral("--folder"), temp.path()});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QVERIFY(tool.exitCode() != 0);
    QVERIFY(QString::fromLocal8Bit(tool.readAllStandardError()).contains(QLatin1String("Data.db")));
    // A refused setup has created no user, so it must not announce a password either.
    QVERIFY(!QString::fromLocal8Bit(tool.readAllStandardOutput()).contains(QLatin1String("password")));
    QCOMPARE(fileDigest(temp.filePath(QStringLiteral("Data.db"))),
             QCryptographicHash::hash("clinic data", QCryptographicHash::Sha256));

    QProcess update;
    // The same folder is accepted with --update-files, and Data.db stays byte for byte the same.
    // Its content here is no SQLite database, so the update cannot depend on reading one.
    update.start(setupExecutable(), {QStringLiteral("--folder"), temp.path(), QStringLiteral("--update-files")});
    QVERIFY(update.waitForFinished(60000));
    QCOMPARE(update.exitCode(), 0);
    QCOMPARE(fileDigest(temp.filePath(QStringLiteral("Data.db"))),
             QCryptographicHash::hash("clinic data", QCryptographicHash::Sha256));
}

void tst_Setup::toolReportsAnUnreachableServer()
{
    if (!QFileInfo(setupExecutable()).isExecutable())
        QSKIP("cuspwell-setup is not built");
    QProcess tool;
    // Port 1 on the local machine normally has no listener, so the connection is refused quickly
    // without any network. The message must repeat host and port as given.
    tool.start(setupExecutable(),
               {QStringLiteral("--mysql"), QStringLiteral("--server"), QStringLiteral("127.0.0.1:1"),
                QStringLiteral("--user"), QStringLiteral("nobody"), QStringLiteral("--password"),
                QStringLiteral("x"), QStringLiteral("--database"), QStringLiteral("clinic")});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QVERIFY(tool.exitCode() != 0);
    QVERIFY(QString::fromLocal8Bit(tool.readAllStandardError()).contains(QLatin1String("127.0.0.1:1")));
    QVERIFY(!QString::fromLocal8Bit(tool.readAllStandardOutput()).contains(QLatin1String("password")));

    QProcess badName;
    badName.start(setupExecutable(),
                  {QStringLiteral("--mysql"), QStringLiteral("--server"), QStringLiteral("127.0.0.1"),
                   QStringLiteral("--user"), QStringLiteral("u"), QStringLiteral("--database"),
                   QStringLiteral("x`; DROP DATABASE mysql; --")});
    QVERIFY(badName.waitForFinished(60000));
    QVERIFY(badName.exitCode() != 0);
}

void tst_Setup::serverAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    // Without a port, 3306 is filled in, the usual port of MySQL.
    QTest::newRow("host") << QStringLiteral("db.clinic") << true << QStringLiteral("db.clinic") << 3306;
    QTest::newRow("host:port") << QStringLiteral("10.0.0.5:3307") << true << QStringLiteral("10.0.0.5") << 3307;
    QTest::newRow("blanks") << QStringLiteral(" localhost ") << true << QStringLiteral("localhost") << 3306;
    // Several colons mean a bare IPv6 address, so the last "1" is not taken for a port and the
    // default applies.
    QTest::newRow("ipv6") << QStringLiteral("::1") << true << QStringLiteral("::1") << 3306;
    QTest::newRow("empty") << QString() << false << QString() << 0;
    QTest::newRow("port only") << QStringLiteral(":3306") << false << QString() << 0;
    QTest::newRow("bad port") << QStringLiteral("h:abc") << false << QString() << 0;
    QTest::newRow("port zero") << QStringLiteral("h:0") << false << QString() << 0;
    // Ports are 16-bit numbers, so 65535 is the highest one possible.
    QTest::newRow("port too big") << QStringLiteral("h:70000") << false << QString() << 0;
}

void tst_Setup::serverAddresses()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, host);
    QFETCH(int, port);
    ServerAddress address;
    QCOMPARE(ServerAddress::parse(text, &address), valid);
    // For refused texts only the result counts; the host and port in those rows are fillers and
    // are not compared.
    if (valid) {
        QCOMPARE(address.host, host);
        QCOMPARE(address.port, port);
    }
}

void tst_Setup::scriptSplitting()
{
    // The literals join into one script. The semicolons in the heading, in 'a;b' and in the
    // trailing comment must not split, the doubled quote in it''s does not end the string, and the
    // lone ";;" yields no empty statements. That leaves three, the last one without a closing
    // semicolon.
    const QStringList statements = SqlScript::statements(QStringLiteral(
        "-- heading; with a semicolon\n"
        "INSERT INTO t VALUES ('a;b', 'it''s -- not a comment');\n"
        "\n;;\n"
        "SELECT 1 -- trailing; comment\n FROM t;\n"
        "SELECT 2"));
    QCOMPARE(statements.size(), 3);
    QCOMPARE(statements.at(0), QStringLiteral("INSERT INTO t VALUES ('a;b', 'it''s -- not a comment')"));
    // Only start and end are compared, which leaves open what stands where the comment was.
    QVERIFY(statements.at(1).startsWith(QLatin1String("SELECT 1")));
    QVERIFY(statements.at(1).endsWith(QLatin1String("FROM t")));
    QCOMPARE(statements.at(2), QStringLiteral("SELECT 2"));
}

void tst_Setup::unknownSchemaWordIsAnError()
{
    QString error;
    // An unknown word in braces empties the whole result and is named in the error, so a misspelt
    // word does not reach the engine as part of a statement.
    QVERIFY(SchemaDialect::translate(QStringLiteral("CREATE TABLE t (a {NOPE})"), SqlEngine::SQLite,
                                     &error)
                .isEmpty());
    QVERIFY(error.contains(QLatin1String("{NOPE}")));
    // Translation works on any piece of text, not just on complete statements, and the error
    // argument may be left out.
    QCOMPARE(SchemaDialect::translate(QStringLiteral("a {KEY}, d {DATETIME}"), SqlEngine::MySql),
             QStringLiteral("a INT NOT NULL AUTO_INCREMENT PRIMARY KEY, d DATETIME"));
}

void tst_Setup::textColumnsIgnoreLatinCaseOnSqlite()
{
    const QString source = QStringLiteral("CREATE TABLE t (\n  A VARCHAR(25) {EXACT},\n  B VARCHAR(255) DEFAULT '',\n"
                                          "  C TEXT,\n  D {DATETIME},\n  E INTEGER,\n  F {MEMO}\n) {TABLE}");
    // B, C and F get COLLATE NOCASE, placed before a DEFAULT where there is one. A is exempt
    // through {EXACT}, which itself vanishes and leaves a blank before the comma. D becomes TEXT
    // without the collation because it holds a date, and {TABLE} turns into nothing on SQLite.
    // NOCASE treats only the letters A to Z as equal to a to z, so accented letters still differ.
    QCOMPARE(SchemaDialect::translate(source, SqlEngine::SQLite),
             QStringLiteral("CREATE TABLE t (\n  A VARCHAR(25) ,\n  B VARCHAR(255) COLLATE NOCASE DEFAULT '',\n"
                            "  C TEXT COLLATE NOCASE,\n  D TEXT,\n  E INTEGER,\n  F TEXT COLLATE NOCASE\n) "));
    // A memo holds more than a server's TEXT (64 KB).
    QVERIFY(SchemaDialect::translate(source, SqlEngine::MySql).contains(QStringLiteral("F LONGTEXT\n")));
}

// Starts the tests with a QCoreApplication, so they run without a display.
QTEST_GUILESS_MAIN(tst_Setup)
#include "tst_setup.moc"
