// The fuzz summary and the tests' throw-away MariaDB server.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {
// These scripts are run where they stand in the source tree, not from a copy.
QString script(const char* name)
{
    return QStringLiteral(CUSPWELL_SOURCE_DIR "/scripts/") + QLatin1String(name);
}

// Runs bash with `arguments`; its standard output, or nothing when it failed.
std::optional<QString> bash(const QStringList& arguments, int timeoutMs = 60000)
{
    QProcess process;
    process.start(QStringLiteral("bash"), arguments);
    // The exit code means something only after a normal exit, so the way the process ended is
    // checked first. A script that succeeds and prints nothing gives an empty text, which is not
    // the same as nullopt.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}
} // namespace

class TestTestServers : public QObject
{
    Q_OBJECT

private slots:
    // A run stopped by its time limit tried fewer inputs than its -runs asked for: the summary says
    // how many it tried.
    void theFuzzSummaryCountsTheInputsRun_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<QString>("count");
        // The log of a run that came to its end: the last status line, the "Done" line and the
        // statistics all say 962011.
        QTest::newRow("final statistics")
            << QByteArray("INFO: Seed: 1\n#2\tINITED cov: 10 ft: 11\n#962011\tDONE   cov: 3021 ft: 9112 corp: 812\n"
                          "Done 962011 runs in 91 second(s)\nstat::number_of_executed_units: 962011\n"
                          "stat::average_exec_per_sec:     10571\nstat::peak_rss_mb:              610\n")
            << QStringLiteral("962011");
        // Without the closing statistics the latest status line counts: 2048, neither the first
        // number nor the sum of both.
        QTest::newRow("status lines only") << QByteArray("#1024\tpulse  cov: 10\n#2048\tpulse  cov: 12\n")
                                           << QStringLiteral("2048");
        // A log with no status line at all must give 0 and not an empty text.
        QTest::newRow("nothing run") << QByteArray("INFO: Seed: 1\n") << QStringLiteral("0");
    }

    void theFuzzSummaryCountsTheInputsRun()
    {
        QFETCH(QByteArray, log);
        QFETCH(QString, count);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fuzz.log"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(log);
        // Closed before bash reads it, as the text may still be in the buffer until then.
        file.close();
        // After -c the first argument becomes $0 and the next ones $1 and $2, so the two paths
        // reach the shell as they are and need no quoting. Reading the script with "." defines
        // fuzz_inputs_run in that same shell.
        const std::optional<QString> out = bash({QStringLiteral("-c"), QStringLiteral(". \"$1\"; fuzz_inputs_run \"$2\""),
                                  QStringLiteral("bash"), script("fuzz-report.sh"), path});
        QVERIFY(out);
        QCOMPARE(out->trimmed(), count);
    }

    // The throw-away server of the tests keeps its data in memory where the machine has it, and
    // leaves nothing behind there once stopped.
    void theTestServerKeepsItsDataInMemory()
    {
        // /usr/sbin is often not on an ordinary user's PATH, so the server is looked for there as
        // well.
        if (QStandardPaths::findExecutable(QStringLiteral("mariadbd")).isEmpty()
            && !QFileInfo::exists(QStringLiteral("/usr/sbin/mariadbd")))
            QSKIP("no MariaDB server installed");
        if (!QFileInfo(QStringLiteral("/dev/shm")).isDir())
            QSKIP("this machine has no /dev/shm");
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QMYSQL")))
            QSKIP("no MySQL driver");
        QTemporaryDir dir;
        const QString serverDir = dir.filePath(QStringLiteral("server"));
        const std::optional<QString> exports = bash({script("mariadb-test-server.sh"), QStringLiteral("start"), serverDir});
        // A start that failed half-way may have left a process or files; they are cleared before
        // the check below leaves the test.
        if (!exports)
            bash({script("mariadb-test-server.sh"), QStringLiteral("stop"), serverDir});
        QVERIFY2(exports, "the server did not start");
        QHash<QString, QString> values;
        // A line such as "export NAME=3307" gives the pair NAME and 3307. The value ends at the
        // first white space and may be empty.
        for (const QRegularExpressionMatch& m :
             QRegularExpression(QStringLiteral("export (\\w+)=(\\S*)")).globalMatch(*exports))
            values.insert(m.captured(1), m.captured(2));
        // Stays empty when the connection or the query fails. Nothing is checked at that point,
        // because leaving the test there would leave the server running.
        QString dataDir;
        {
            // The connection and its query live in this block only: Qt wants no object using a
            // connection when removeDatabase() is called.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("tst_scripts"));
            db.setHostName(values.value(QStringLiteral("CUSPWELL_TEST_MYSQL_HOST")));
            db.setPort(values.value(QStringLiteral("CUSPWELL_TEST_MYSQL_PORT")).toInt());
            db.setUserName(values.value(QStringLiteral("CUSPWELL_TEST_MYSQL_USER")));
            db.setPassword(values.value(QStringLiteral("CUSPWELL_TEST_MYSQL_PASSWORD")));
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(QStringLiteral("SELECT @@datadir")) && query.next())
                    dataDir = query.value(0).toString();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tst_scripts"));
        // The server is stopped before its data folder is judged, so a failed check below leaves
        // no server behind.
        QVERIFY(bash({script("mariadb-test-server.sh"), QStringLiteral("stop"), serverDir}));
        // This comes before the check that the folder is gone: an empty dataDir would pass that
        // one without proving anything.
        QVERIFY2(dataDir.startsWith(QLatin1String("/dev/shm/")), qPrintable(dataDir));
        QVERIFY(!QFileInfo::exists(dataDir));
        QVERIFY(!QFileInfo::exists(serverDir));
    }
};

QTEST_GUILESS_MAIN(TestTestServers)
#include "tst_testservers.moc"
