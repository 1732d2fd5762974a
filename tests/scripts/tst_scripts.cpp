// The run and test scripts, run against stand-ins for cmake, ctest, the package installer, the
// MariaDB server and the setup tool, which write down how they were called.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The permissions given replace those the file had, so only the owner can read, write or run it. A
// short write counts as a failure, the same as a file that cannot be opened.
bool writeScript(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    // Closing puts the buffered text on the disk, so the script is whole before a shell reads it.
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A copy of the repository's scripts in a folder of its own, with stand-ins beside them.
class ScriptBench
{
public:
    // A constructor has no result, so each step is joined into m_ok with &&: after the first
    // failure the later steps are skipped, and a test must check ok() before it runs anything.
    ScriptBench()
    {
        const QDir source(QStringLiteral(CUSPWELL_SOURCE_DIR "/scripts"));
        m_ok = m_dir.isValid() && QDir(m_dir.path()).mkpath(QStringLiteral("scripts"))
            && QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
        for (const char* name : {"run.sh", "build.sh", "test.sh", "jobs.sh"}) {
            const QString from = source.filePath(QString::fromLatin1(name));
            // A script that is not in the source folder is passed over without clearing m_ok;
            // running it later then gives bash's own error code.
            if (QFile::exists(from))
                m_ok = m_ok && QFile::copy(from, path(QStringLiteral("scripts/") + QString::fromLatin1(name)));
        }
        const QByteArray record = "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> \"" + log().toUtf8() + "\"\n";
        m_ok = m_ok && writeScript(path(QStringLiteral("bin/cmake")), record)
            && writeScript(path(QStringLiteral("bin/ctest")), record)
            && writeScript(path(QStringLiteral("scripts/deps.sh")), "#!/bin/sh\nexit 0\n")
            && writeScript(path(QStringLiteral("scripts/mariadb-test-server.sh")),
                           "#!/bin/sh\n[ \"$1\" = stop ] && rm -rf \"$2\"\nexit 0\n")
            && QDir(path(QStringLiteral("build"))).mkpath(QStringLiteral("tools/setup"))
            && QDir(m_dir.path()).mkpath(QStringLiteral("build-asan"))
            // The setup lays out a program that only says it ran.
            && writeScript(path(QStringLiteral("build/tools/setup/cuspwell-setup")),
                           "#!/bin/sh\nmkdir -p \"$2\"\nprintf '#!/bin/sh\\necho started >> \"" + log().toUtf8()
                               + "\"\\n' > \"$2/cuspwell\"\nchmod +x \"$2/cuspwell\"\n");
    }

    bool ok() const { return m_ok; }
    QString path(const QString& relative) const { return QDir(m_dir.path()).filePath(relative); }
    QString log() const { return path(QStringLiteral("calls.log")); }

    // Runs a script with CUSPWELL_JOBS set to `jobs` (unset when empty); its exit code.
    int run(const QString& script, const QString& jobs, QString* errors = nullptr) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The bench's bin folder goes first, so its cmake and ctest are found before installed
        // ones; the rest of PATH stays for bash, basename and the like.
        env.insert(QStringLiteral("PATH"), path(QStringLiteral("bin")) + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("CUSPWELL_BUILD_DIR"), path(QStringLiteral("build")));
        env.insert(QStringLiteral("CUSPWELL_ASAN_BUILD_DIR"), path(QStringLiteral("build-asan")));
        // The caller's own setting must not change what the scripts do here.
        env.remove(QStringLiteral("CUSPWELL_ASAN"));
        // An empty value removes the variable instead of setting it to an empty text, so the
        // script meets a truly unset one.
        if (jobs.isEmpty())
            env.remove(QStringLiteral("CUSPWELL_JOBS"));
        else
            env.insert(QStringLiteral("CUSPWELL_JOBS"), jobs);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("bash"), {path(QStringLiteral("scripts/")) + script});
        // -1 stands for a script that did not start or did not end within a minute; `errors` is
        // then left as it was.
        if (!process.waitForFinished(60000))
            return -1;
        if (errors)
            *errors = QString::fromUtf8(process.readAllStandardError());
        return process.exitCode();
    }

    // One entry for each call, in the order made; an empty list when nothing was called.
    QStringList calls() const
    {
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    // Removed together with the bench, so the paths it gives out are good only while it lives.
    QTemporaryDir m_dir;
    bool m_ok = false;
};
} // namespace

// What the machine's nproc says.
QString cores()
{
    // The output ends in a line break, so "8\n" becomes "8". If nproc cannot run, the result is
    // empty.
    QProcess nproc;
    nproc.start(QStringLiteral("nproc"), {});
    nproc.waitForFinished();
    return QString::fromLatin1(nproc.readAllStandardOutput()).trimmed();
}

// Each test makes a bench of its own, so one test's calls do not show up in another's log.
class TestScripts : public QObject
{
    Q_OBJECT
private slots:
    // Running the program builds the program and its setup tool only, with the jobs asked for.
    void runningBuildsOnlyTheProgram()
    {
        ScriptBench bench;
        QVERIFY(bench.ok());
        QCOMPARE(bench.run(QStringLiteral("run.sh"), QStringLiteral("3")), 0);
        const QStringList calls = bench.calls();
        const QString build = bench.path(QStringLiteral("build"));
        // The list's contains() compares whole lines, so one argument more or less fails here.
        QVERIFY2(calls.contains(QStringLiteral("cmake --build %1 --parallel 3 --target cuspwell --target cuspwell-setup").arg(build)),
                 qPrintable(calls.join(QLatin1Char('\n'))));
        // filter() looks for a part of the line: this counts the build calls of whatever form and
        // leaves room for no second one.
        QCOMPARE(calls.filter(QStringLiteral("cmake --build")).size(), 1);
        // Coming last in the log shows that the laid-out program was started after the builds and
        // the setup.
        QCOMPARE(calls.last(), QStringLiteral("started"));
    }

    // The test command builds everything and runs the tests, both builds with the jobs asked for.
    void testingBuildsAndRunsWithTheJobsAskedFor()
    {
        ScriptBench bench;
        QVERIFY(bench.ok());
        QCOMPARE(bench.run(QStringLiteral("test.sh"), QStringLiteral("2")), 0);
        const QStringList calls = bench.calls();
        const QString dump = calls.join(QLatin1Char('\n'));
        QVERIFY2(calls.contains(QStringLiteral("cmake --build %1 --parallel 2").arg(bench.path(QStringLiteral("build")))),
                 qPrintable(dump));
        QVERIFY2(calls.contains(QStringLiteral("cmake --build %1 --parallel 2").arg(bench.path(QStringLiteral("build-asan")))),
                 qPrintable(dump));
        // The pattern is tied to the start of the line, so a cmake call that has "ctest" among its
        // arguments is not counted.
        const QStringList tests = calls.filter(QRegularExpression(QStringLiteral("^ctest ")));
        QCOMPARE(tests.size(), 2);
        // The space after the number keeps "--parallel 20" from passing for 2.
        for (const QString& call : tests)
            QVERIFY2(call.contains(QStringLiteral("--parallel 2 ")), qPrintable(call));
        for (const QString& call : calls)
            QVERIFY2(!call.contains(QStringLiteral("--target")), qPrintable(call));
    }

    // Without the setting every core is used; a setting that is no number is refused before
    // anything is built.
    void theJobsSetting_data()
    {
        QTest::addColumn<QString>("jobs");
        QTest::addColumn<bool>("accepted");
        // The null text becomes an unset CUSPWELL_JOBS in run().
        QTest::newRow("unset") << QString() << true;
        QTest::newRow("a word") << QStringLiteral("many") << false;
        QTest::newRow("zero") << QStringLiteral("0") << false;
        QTest::newRow("negative") << QStringLiteral("-2") << false;
    }
    void theJobsSetting()
    {
        QFETCH(QString, jobs);
        QFETCH(bool, accepted);
        ScriptBench bench;
        QVERIFY(bench.ok());
        QString errors;
        const int code = bench.run(QStringLiteral("build.sh"), jobs, &errors);
        const QStringList builds = bench.calls().filter(QStringLiteral("cmake --build"));
        if (accepted) {
            QCOMPARE(code, 0);
            // Comparing the whole list checks both that there was one build and that its job count
            // is what nproc says, such as "--parallel 8" on eight cores.
            QCOMPARE(builds, QStringList{QStringLiteral("cmake --build %1 --parallel %2")
                                             .arg(bench.path(QStringLiteral("build")))
                                             .arg(cores())});
        } else {
            QVERIFY(code != 0);
            QVERIFY(builds.isEmpty());
            // The refusal has to name the setting, so that the user knows what to correct.
            QVERIFY2(errors.contains(QStringLiteral("CUSPWELL_JOBS")), qPrintable(errors));
        }
    }
};

QTEST_GUILESS_MAIN(TestScripts)
#include "tst_scripts.moc"
