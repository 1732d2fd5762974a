/*
 * Runs IniFile against small files on disk and compares both the values it reads and the exact
 * bytes it leaves behind. fileWith puts the starting bytes into a temporary folder shared by the
 * tests, an IniFile is opened on that path, and contentOf fetches the result without going through
 * IniFile, so a parsing mistake cannot hide a writing mistake. Qt Test calls the private slots in
 * the order they are declared; a slot ending in _data fills a table, and the slot with the same
 * base name then runs once per row. The cases cover lookup and conversion, edits in place, text
 * encodings, file permissions and failed writes.
 */
#include "platform/ini/IniFile.h"

#include "platform/files/FilePrivacy.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

class TestIniFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Grows across all tests and rows, because one object and one folder serve the whole run; a
    // repeated name would let one case see another's file.
    int m_counter = 0;

    // Writes the bytes in binary mode, so CR LF and non-UTF-8 content reach the disk unchanged.
    // The QFile is closed by its destructor on return, which flushes the data before the caller
    // opens the path.
    QString fileWith(const QByteArray& content)
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1.ini").arg(++m_counter));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the test file");
        file.write(content);
        return path;
    }

    // Gives the raw bytes with no newline or text conversion. A file that cannot be opened yields
    // an empty array, the same as an empty file, so compare against non-empty content where the
    // file must exist.
    static QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

private slots:
    void readString_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        const QByteArray main = "[Login]\nUserName=Ahmad\nPassWord=\nClinicID=3\n"
                                "[Viewer]\nViewer=bin\\view.exe\nLibPath=D:\\Lib, photos\n";
        QTest::newRow("plain") << main << "Login" << "UserName" << "Ahmad";
        QTest::newRow("section case") << main << "LOGIN" << "UserName" << "Ahmad";
        QTest::newRow("key case") << main << "Login" << "username" << "Ahmad";
        // A key that is present with nothing after the equals sign gives an empty string; the
        // default is reserved for a missing key or section.
        QTest::newRow("empty value is empty, not default") << main << "Login" << "PassWord" << "";
        QTest::newRow("missing key") << main << "Login" << "SkinName" << "<default>";
        QTest::newRow("missing section") << main << "LookAndFeel" << "SkinName" << "<default>";
        QTest::newRow("key of another section") << main << "Viewer" << "UserName" << "<default>";
        QTest::newRow("backslashes and commas literal") << main << "Viewer" << "LibPath" << "D:\\Lib, photos";
        QTest::newRow("quotes literal") << QByteArray("[A]\nK=\"x, y\"\n") << "A" << "K" << "\"x, y\"";
        // Blanks are dropped around the section name, the key and the value, but the one inside "v
        // w" stays.
        QTest::newRow("blanks around") << QByteArray("  [ A ]  \n  K  =  v w  \n") << "A" << "K" << "v w";
        // The first equals sign splits the line, so the rest of them belong to the value.
        QTest::newRow("equals in value") << QByteArray("[A]\nK=a=b\n") << "A" << "K" << "a=b";
        // Asks for a value followed by CR LF: a carriage return left on the line would show up as
        // "w\r".
        QTest::newRow("crlf") << QByteArray("[A]\r\nK=v\r\nL=w\r\n") << "A" << "L" << "w";
        QTest::newRow("utf8") << QByteArray("[A]\nName=\xd8\xb9\xd9\x8a\xd8\xa7\xd8\xaf\xd8\xa9\n") << "A" << "Name"
                              << QString::fromUtf8("\xd8\xb9\xd9\x8a\xd8\xa7\xd8\xaf\xd8\xa9");
        QTest::newRow("bom") << QByteArray("\xEF\xBB\xBF[A]\nK=v\n") << "A" << "K" << "v";
        QTest::newRow("comment is no key") << QByteArray("[A]\n;K=v\n") << "A" << ";K" << "<default>";
        // The unclosed "[A" opens no section and "=x" has no key name. The real [A] follows, and
        // neither the control bytes inside it nor the lone "[" at the end may disturb K.
        QTest::newRow("garbage lines ignored") << QByteArray("[A\n=x\nnonsense\n[A]\n\x01\x02\nK=v\n[") << "A" << "K" << "v";
        QTest::newRow("first of duplicate keys") << QByteArray("[A]\nK=1\nK=2\n") << "A" << "K" << "1";
        QTest::newRow("key before any section") << QByteArray("K=1\n[A]\n") << "A" << "K" << "<default>";
        QTest::newRow("empty file") << QByteArray() << "A" << "K" << "<default>";
    }

    void readString()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        IniFile ini(fileWith(content));
        // The default is a marker that no row uses as file content, so a result of "<default>" can
        // only mean the key was not found.
        QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), expected);
    }

    void readInteger_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << "42" << 42;
        QTest::newRow("negative") << "-7" << -7;
        QTest::newRow("blanks") << " 12 " << 12;
        // From here on the rows expect -1, the default passed by readInteger(): the value must
        // convert as a whole, so "12abc" does not give 12 and "1.5" does not give 1. The last row
        // exceeds 2147483647, the limit of a 32-bit int, and must not wrap round.
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("text") << "abc" << -1;
        QTest::newRow("mixed") << "12abc" << -1;
        QTest::newRow("fraction") << "1.5" << -1;
        QTest::newRow("too large") << "99999999999" << -1;
    }

    void readInteger()
    {
        QFETCH(QString, value);
        QFETCH(int, expected);
        IniFile ini(fileWith("[Login]\nClinicID=" + value.toUtf8() + "\n"));
        QCOMPARE(ini.readInteger(QStringLiteral("Login"), QStringLiteral("ClinicID"), -1), expected);
    }

    void readBool()
    {
        IniFile ini(fileWith("[A]\nOne=1\nZero=0\nTwo=2\nWord=yes\nEmpty=\n"));
        QCOMPARE(ini.readBool("A", "One"), true);
        // The default is the opposite of the stored value, so false has to come from the file. Two
        // shows that a number other than 1 counts as true, and Empty falls back to its default.
        QCOMPARE(ini.readBool("A", "Zero", true), false);
        QCOMPARE(ini.readBool("A", "Two"), true);
        QCOMPARE(ini.readBool("A", "Word", true), true);
        QCOMPARE(ini.readBool("A", "Empty", true), true);
        QCOMPARE(ini.readBool("A", "Missing", false), false);
    }

    void missingFileReadsDefaults()
    {
        IniFile ini(m_dir.filePath(QStringLiteral("nothere.ini")));
        QCOMPARE(ini.readString("Login", "UserName", "d"), QStringLiteral("d"));
        QCOMPARE(ini.readInteger("Login", "ChkSave"), 0);
        QVERIFY(!ini.hasSection("Login"));
        QVERIFY(ini.sections().isEmpty());
        // Reading must leave no trace: a file that was absent is still absent after the lookups
        // above.
        QVERIFY(!QFile::exists(ini.path()));
    }

    void writeKeepsEverythingElse()
    {
        const QByteArray before = "; settings\n[Login]\nUserName=a\n; note\nnonsense line\n\n[Other]\nX=1,2\n";
        const QString path = fileWith(before);
        IniFile ini(path);
        // Section and key are matched without regard to case, and the line keeps the spelling it
        // already had: UserName stays, and USERNAME is not written.
        QVERIFY(ini.writeString("login", "USERNAME", "b"));
        QCOMPARE(contentOf(path),
                 QByteArray("; settings\n[Login]\nUserName=b\n; note\nnonsense line\n\n[Other]\nX=1,2\n"));
        // A new key goes after the last non-blank line of its section, ahead of the blank line
        // that separates it from [Other].
        QVERIFY(ini.writeInteger("Login", "ClinicID", 5));
        QCOMPARE(contentOf(path),
                 QByteArray("; settings\n[Login]\nUserName=b\n; note\nnonsense line\nClinicID=5\n\n[Other]\nX=1,2\n"));
        // A section that does not exist yet is added at the end of the file with a blank line
        // before it. The empty value still produces a "LibPath=" line.
        QVERIFY(ini.writeString("Viewer", "LibPath", ""));
        QCOMPARE(contentOf(path),
                 QByteArray("; settings\n[Login]\nUserName=b\n; note\nnonsense line\nClinicID=5\n\n[Other]\nX=1,2\n"
                            "\n[Viewer]\nLibPath=\n"));
        // A second object has to parse the file from disk, so these checks do not depend on
        // anything the first one may hold in memory.
        IniFile again(path);
        QCOMPARE(again.readInteger("LOGIN", "clinicid"), 5);
        QVERIFY(again.hasKey("Viewer", "LibPath"));
        QCOMPARE(again.readString("Viewer", "LibPath", "d"), QString());
        QCOMPARE(again.sections(), QStringList({"Login", "Other", "Viewer"}));
        // Keys come back in file order with the file's spelling; the comment and the nonsense line
        // are not listed.
        QCOMPARE(again.keys("login"), QStringList({"UserName", "ClinicID"}));
    }

    void writeCreatesFileAndKeepsCrlf()
    {
        const QString path = m_dir.filePath(QStringLiteral("new.ini"));
        // Nothing exists at this path yet. The first write creates the file with LF line ends and
        // no blank line above the first section, and the second adds to the same section.
        IniFile ini(path);
        QVERIFY(ini.writeString("ConnectionDef1", "DriverID", "SQLite"));
        QVERIFY(ini.writeString("ConnectionDef1", "Database", "/x/Data.db"));
        QCOMPARE(contentOf(path), QByteArray("[ConnectionDef1]\nDriverID=SQLite\nDatabase=/x/Data.db\n"));

        // The added line takes the CR LF the file already uses; a bare LF here would leave the
        // file with mixed line ends.
        const QString crlf = fileWith("[A]\r\nK=1\r\n");
        IniFile windows(crlf);
        QVERIFY(windows.writeString("A", "L", "2"));
        QCOMPARE(contentOf(crlf), QByteArray("[A]\r\nK=1\r\nL=2\r\n"));
    }

    // In each row, before and after differ in one digit, Theme=2 becoming Theme=3, so a decode and
    // re-encode of the other lines would show as a byte difference.
    void untouchedLinesKeepTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // "عيادة" in the Windows Arabic code page (1256): not UTF-8.
        const QByteArray arabic1256("\xDA\xED\xC7\xCF\xC9");
        QTest::newRow("code page 1256, CR LF")
            << QByteArray("[Clinic]\r\nName=" + arabic1256 + "\r\nTheme=2\r\n[Notes]\r\n; " + arabic1256 + "\r\n")
            << QByteArray("[Clinic]\r\nName=" + arabic1256 + "\r\nTheme=3\r\n[Notes]\r\n; " + arabic1256 + "\r\n");
        // Combines LF, CR LF and a lone CR in one file, and the last line has no line end; none of
        // these may be normalised or completed by the edit.
        QTest::newRow("mixed line breaks, last line open")
            << QByteArray("[Clinic]\nTheme=2\r\nOld=" + arabic1256 + "\rTail=" + arabic1256)
            << QByteArray("[Clinic]\nTheme=3\r\nOld=" + arabic1256 + "\rTail=" + arabic1256);
        QTest::newRow("bytes that are no text at all")
            << QByteArray("[Clinic]\nTheme=2\nBin=\xFF\xFE\x00\x01\n")
            << QByteArray("[Clinic]\nTheme=3\nBin=\xFF\xFE\x00\x01\n");
    }

    void untouchedLinesKeepTheirBytes()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QString path = fileWith(before);
        IniFile ini(path);
        QVERIFY(ini.writeInteger("Clinic", "Theme", 3));
        QCOMPARE(contentOf(path), after);
        // A new key after an open last line starts a line of its own.
        QVERIFY(ini.writeString("Clinic", "New", "1"));
        // Compares the bytes ahead of Theme. In the first row that includes the Name line with its
        // five code page bytes; in the others it is just the [Clinic] line.
        QVERIFY(contentOf(path).startsWith(after.left(after.indexOf("Theme"))));
        QCOMPARE(IniFile(path).readString("Clinic", "New"), QStringLiteral("1"));
    }

    void writesSeenByOtherObjects()
    {
        const QString path = fileWith("[A]\nK=1\n");
        IniFile first(path);
        // Both objects exist before the first write, so second must notice a change made after it
        // was built. Later first writes M after second has added L; saving from an outdated copy
        // would lose L, which third checks on disk.
        IniFile second(path);
        QVERIFY(first.writeString("A", "K", "2"));
        QCOMPARE(second.readString("A", "K"), QStringLiteral("2"));
        QVERIFY(second.writeString("A", "L", "3"));
        QVERIFY(first.writeString("B", "M", "4"));
        IniFile third(path);
        QCOMPARE(third.readString("A", "L"), QStringLiteral("3"));
        QCOMPARE(third.readString("B", "M"), QStringLiteral("4"));
    }

    void valueWithLineBreakStaysOneKey()
    {
        const QString path = fileWith("[Login]\n");
        IniFile ini(path);
        // Each line break in the value becomes a space. Written as it is, the text would open a
        // section named Evil and leave UserName with just "a".
        QVERIFY(ini.writeString("Login", "UserName", "a\n[Evil]\nX=1"));
        QVERIFY(!ini.hasSection("Evil"));
        QCOMPARE(ini.readString("Login", "UserName"), QStringLiteral("a [Evil] X=1"));
        // The key is refused because the line "Bad=Key=v" would read back as key Bad with value
        // "Key=v".
        QVERIFY(!ini.writeString("Login", "Bad=Key", "v"));
    }

    void deleteAndErase()
    {
        // [A] and [a] are one section split over two places. deleteKey removes K from the first
        // block, and eraseSection removes both blocks, leaving [B] alone.
        const QString path = fileWith("[A]\nK=1\nL=2\n[B]\nM=3\n[a]\nN=4\n");
        IniFile ini(path);
        QVERIFY(ini.deleteKey("a", "k"));
        QCOMPARE(contentOf(path), QByteArray("[A]\nL=2\n[B]\nM=3\n[a]\nN=4\n"));
        // Deleting a key that is not there counts as success.
        QVERIFY(ini.deleteKey("A", "none"));
        QVERIFY(ini.eraseSection("A"));
        QCOMPARE(contentOf(path), QByteArray("[B]\nM=3\n"));
    }

    // Settings written by Windows editors and older editions hold Arabic in code page 1256.
    void valuesThatAreNotUtf8ReadAsWindows1256_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // "D:\\الصور\\مرضى" and "عيادة" in code page 1256.
        QTest::newRow("photo folder") << QByteArray("[Viewer]\r\nLibPath=D:\\\xC7\xE1\xD5\xE6\xD1\\\xE3\xD1\xD6\xEC\r\n")
                                      << "LibPath" << QStringLiteral("D:\\الصور\\مرضى");
        // This row and the next read the same file, which has one UTF-8 line and one code page
        // 1256 line. Both must come out right, so the encoding cannot be settled once for the
        // whole file.
        QTest::newRow("one line of each") << QByteArray("[Viewer]\nViewer=عارض.exe\nLibPath=\xDA\xED\xC7\xCF\xC9\n")
                                          << "LibPath" << QStringLiteral("عيادة");
        QTest::newRow("UTF-8 stays UTF-8") << QByteArray("[Viewer]\nViewer=عارض.exe\nLibPath=\xDA\xED\xC7\xCF\xC9\n")
                                           << "Viewer" << QStringLiteral("عارض.exe");
        QTest::newRow("Latin text") << QByteArray("[Viewer]\nViewer=C:\\Viewer\\i_view32.exe\n") << "Viewer"
                                    << QStringLiteral("C:\\Viewer\\i_view32.exe");
    }

    void valuesThatAreNotUtf8ReadAsWindows1256()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const IniFile ini(fileWith(content));
        QCOMPARE(ini.readString(QStringLiteral("Viewer"), key), value);
    }

    void writtenFilesAreTheOwnersOnly_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<unsigned>("mode");
        QTest::newRow("owner only") << false << 0600u;
        QTest::newRow("shared with the group") << true << 0660u;
    }

    void writtenFilesAreTheOwnersOnly()
    {
        QFETCH(bool, group);
        QFETCH(unsigned, mode);
        FilePrivacy::setSharing(group ? FilePrivacy::Sharing::Group : FilePrivacy::Sharing::OwnerOnly);
        // Under this mask an ordinary new file would get 0644, and asking for 0660 at creation
        // would give 0640. Neither matches an expected mode, so the mode has to be set explicitly.
        const mode_t oldMask = ::umask(022);
        const QString fresh = m_dir.filePath(QStringLiteral("fresh%1.ini").arg(++m_counter));
        QVERIFY(IniFile(fresh).writeString("Login", "UserName", "x"));
        // An older file that every account could read is written back as private.
        const QString older = fileWith("[Login]\nUserName=y\n");
        QVERIFY(QFile::setPermissions(older, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                 | QFileDevice::ReadOther));
        QVERIFY(IniFile(older).writeString("Login", "ChkSave", "1"));
        ::umask(oldMask);
        // The sharing mode is not tied to an IniFile object, so it is put back for the tests that
        // follow. This comes before the comparisons because a failing QCOMPARE returns from the
        // slot at once.
        FilePrivacy::setSharing(FilePrivacy::Sharing::OwnerOnly);
        QCOMPARE(modeOf(fresh), mode);
        QCOMPARE(modeOf(older), mode);
        QCOMPARE(IniFile(older).readString("Login", "UserName"), QStringLiteral("y"));
    }

    void aFullDiskKeepsTheFileAndSaysSo()
    {
        const QByteArray before = "[Login]\nUserName=admin\n[Big]\n";
        const QString path = fileWith(before);
        IniFile ini(path);
        bool written = true;
        {
            // The starting file has 29 bytes, so the limit is 129, while the new content would
            // need 436: 29 plus "Value=", 400 letters and a line break. The inner block ends the
            // limit's life before the checks read and list files.
            const FileSizeLimit limit(before.size() + 100);
            written = ini.writeString("Big", "Value", QString(400, QLatin1Char('x')));
        }
        QVERIFY(!written);
        QCOMPARE(contentOf(path), before);
        // The message must say in Arabic that the disk is full, and must not fall back to a
        // generic system text.
        QVERIFY2(ini.lastError().contains(QStringLiteral("القرص ممتلئ")), qPrintable(ini.lastError()));
        QVERIFY(!ini.lastError().contains(QStringLiteral("Unknown error")));
        // A failed write may leave no ".*.new" file behind. QDir::Hidden is needed because names
        // starting with a dot are otherwise left out of the list.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".*.new")}, QDir::Files | QDir::Hidden), QStringList());
    }

    void writeFailureReportsFalse()
    {
        // Missing parent folders are not created: the write fails and leaves an error text.
        IniFile ini(m_dir.filePath(QStringLiteral("no/such/folder/Main.ini")));
        QVERIFY(!ini.writeString("Login", "UserName", "x"));
        QVERIFY(!ini.lastError().isEmpty());

        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("adir")));
        // The path names a folder, so writing fails, and reading gives the default of 7 as it
        // would for a missing file.
        IniFile folder(m_dir.filePath(QStringLiteral("adir")));
        QVERIFY(!folder.writeInteger("Login", "ChkSave", 1));
        QCOMPARE(folder.readInteger("Login", "ChkSave", 7), 7);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
