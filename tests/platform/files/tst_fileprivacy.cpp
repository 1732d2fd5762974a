/*
 * Checks how file and folder permissions are narrowed, how files are created and replaced, and how
 * errno values are worded, by acting on real paths in temporary folders and reading the result
 * back. The sharing setting is process-wide state that later calls consult, so cleanup() returns
 * it to owner-only after each test function and data row. Tests that need group access set it
 * before they touch a file.
 */
#include "platform/files/FilePrivacy.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
void setMode(const QString& path, unsigned mode)
{
    ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
}
} // namespace

class TestFilePrivacy : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { FilePrivacy::setSharing(FilePrivacy::Sharing::OwnerOnly); }

    void tighteningTakesAwayAndNeverAdds_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<unsigned>("before");
        QTest::addColumn<unsigned>("after");
        QTest::newRow("file everyone reads") << false << false << 0644u << 0600u;
        QTest::newRow("file everyone writes") << false << false << 0666u << 0600u;
        QTest::newRow("read-only file stays read-only") << false << false << 0444u << 0400u;
        QTest::newRow("group kept when shared") << true << false << 0664u << 0660u;
        QTest::newRow("group gets no write it had not") << true << false << 0644u << 0640u;
        QTest::newRow("folder") << false << true << 0755u << 0700u;
        // 02000 is the set-group-ID bit, which makes new entries in the folder take the folder's
        // group. It is the one bit gained here, while others lose their 05.
        QTest::newRow("shared folder keeps its group") << true << true << 0775u << 02770u;
    }

    void tighteningTakesAwayAndNeverAdds()
    {
        QFETCH(bool, group);
        QFETCH(bool, folder);
        QFETCH(unsigned, before);
        QFETCH(unsigned, after);
        FilePrivacy::setSharing(group ? FilePrivacy::Sharing::Group : FilePrivacy::Sharing::OwnerOnly);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data.db"));
        if (folder) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Data.db")));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        setMode(path, before);
        QString error;
        QVERIFY2(FilePrivacy::tighten(path, &error), qPrintable(error));
        QCOMPARE(modeOf(path), after);
        // A path that does not exist counts as success, not as an error.
        QVERIFY(FilePrivacy::tighten(dir.filePath(QStringLiteral("missing.db"))));
    }

    void newFilesIgnoreTheUmask()
    {
        QTemporaryDir dir;
        // With umask 0 nothing is masked off, so 0600 has to come from createEmpty() itself. The
        // later 077 would strip the group bits from a plain open(), so 0660 shows that they are
        // set whatever the mask is.
        const mode_t oldMask = ::umask(0);
        const QString open = dir.filePath(QStringLiteral("a.db"));
        QVERIFY(FilePrivacy::createEmpty(open));
        ::umask(077);
        FilePrivacy::setSharing(FilePrivacy::Sharing::Group);
        const QString shared = dir.filePath(QStringLiteral("b.db"));
        QVERIFY(FilePrivacy::createEmpty(shared));
        ::umask(oldMask);
        // The modes are compared after the mask is restored, because a failed QCOMPARE returns
        // from the function at once.
        QCOMPARE(modeOf(open), 0600u);
        QCOMPARE(modeOf(shared), 0660u);
        QString error;
        QVERIFY(!FilePrivacy::createEmpty(open, &error)); // never over an existing file
        QVERIFY(!error.isEmpty());
    }

    void aFolderTheGroupWritesIsShared()
    {
        QTemporaryDir dir;
        setMode(dir.path(), 0755);
        QCOMPARE(FilePrivacy::sharingOfFolder(dir.path()), FilePrivacy::Sharing::OwnerOnly);
        setMode(dir.path(), 02770);
        QCOMPARE(FilePrivacy::sharingOfFolder(dir.path()), FilePrivacy::Sharing::Group);
        setMode(dir.path(), 0700);
    }

    void atomicWriteFollowsALink()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("real.ini"));
        const QString link = dir.filePath(QStringLiteral("Main.ini"));
        QVERIFY(FilePrivacy::writeAtomically(target, "a"));
        QVERIFY(QFile::link(target, link));
        // Renaming a new file over this path would turn the link into a plain file. The write has
        // to land in the target and leave the link standing.
        QVERIFY(FilePrivacy::writeAtomically(link, "b"));
        QVERIFY(QFileInfo(link).isSymLink());
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("b"));
    }

    void fullDiskIsSaidInWords()
    {
        QVERIFY(FilePrivacy::isDiskFull(ENOSPC));
        QVERIFY(FilePrivacy::isDiskFull(EFBIG));
        QVERIFY(!FilePrivacy::isDiskFull(EACCES));
        QVERIFY(FilePrivacy::errorText(ENOSPC).contains(QStringLiteral("القرص ممتلئ")));
    }
};

QTEST_GUILESS_MAIN(TestFilePrivacy)
#include "tst_fileprivacy.moc"
