// CUSPWELL_BOTH_ENGINES
// A run of the import is all or nothing: cancelled in any step, or its process killed between a
// step and its links, it leaves the database and the photo library as they were; photographs
// follow its commit, and a repeated import sets the replaced patients' folders aside.

#include "import/LegacyImport.h"
#include "platform/db/DbConnection.h"
#include "tests/import/ImportFixture.h"
#include "tests/support/TestProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <csignal>
#include <unistd.h>

using namespace ImportFixture;

namespace {

const QStringList kTargets = {"Patients", "Edit",  "Med",      "MainMed", "ToothInfo", "Accounts", "Helth",
                              "Notes",    "MainEdit", "Works", "Labs",    "Mat",       "Orders"};

// Every row of every table the import writes, in key order.
QStringList snapshot(DbConnection& db)
{
    QStringList rows;
    for (const QString& table : kTargets) {
        QSqlQuery query = db.run(QStringLiteral("Select * From %1 Order By 1").arg(table));
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values.append(query.value(i).toString());
            rows.append(table + QLatin1Char(':') + values.join(QLatin1Char('|')));
        }
    }
    return rows;
}

// The files under the photo library, relative to it; `hidden` also lists the staging folders.
QStringList library(const QString& lib, bool hidden)
{
    QStringList files;
    QDirIterator it(lib, QDir::Files | (hidden ? QDir::Hidden : QDir::Filter(0)), QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir(lib).relativeFilePath(it.next());
        if (hidden || !file.startsWith(QLatin1Char('.')))
            files.append(file);
    }
    files.sort();
    return files;
}

QString writeEverything(const QTemporaryDir& dir)
{
    SourceTablePlan edits{QStringLiteral("Edit"), editColumns(),
                          {treatment(12, QStringLiteral("13-23"), QStringLiteral("13"), QStringLiteral("23")),
                           treatment(13, QStringLiteral("14"), QStringLiteral("14"), QStringLiteral("14"))}};
    return writeFile(dir, {patients(), edits, payments(), works(), materials(), catalogue(QStringLiteral("EditSub"), "OLD"),
                           catalogue(QStringLiteral("MainEdit"), "NEW"), health(), notes(), toothCards(),
                           prescriptionLines(), medicines()});
}

// The older edition's pictures of patients 12 and 13.
QString writePhotos(const QTemporaryDir& dir)
{
    const QString folder = dir.filePath(QStringLiteral("Plib"));
    QDir().mkpath(folder);
    for (const char* name : {"P12_1.jpg", "P12_2.jpg", "P13_1.jpg"}) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        if (file.open(QIODevice::WriteOnly))
            file.write(name);
    }
    return folder;
}

ImportChoice everything(const QString& path, const QString& photos, const QString& lib)
{
    ImportChoice choice;
    choice.sourcePath = path;
    choice.photos = true;
    choice.photoFolder = photos;
    choice.libPath = lib;
    choice.asideRoot = lib + QStringLiteral("Backup");
    choice.patients = choice.treatments = choice.payments = choice.health = choice.notes = choice.prescriptions =
        choice.toothCards = choice.catalogue = choice.works = choice.materials = true;
    return choice;
}

// The child process of the kill test: runs the import the environment describes and kills
// itself, without a chance to clean up, when the step it names has its rows in.
int runChild()
{
    ConnectionSettings settings;
    settings.driverId = qEnvironmentVariable("IMPORT_CHILD_DRIVER");
    settings.database = qEnvironmentVariable("IMPORT_CHILD_DATABASE");
    settings.server = qEnvironmentVariable("IMPORT_CHILD_SERVER");
    settings.userName = qEnvironmentVariable("IMPORT_CHILD_USER");
    settings.password = qEnvironmentVariable("IMPORT_CHILD_PASSWORD");
    DbConnection db(QStringLiteral("child"));
    db.setSettings(settings);
    db.open();
    const QString killAt = qEnvironmentVariable("IMPORT_CHILD_KILL_AT");
    RecordingFeedback feedback;
    feedback.onStepFinished = [&](const QString& step) {
        if (step == killAt)
            ::kill(::getpid(), SIGKILL);
    };
    LegacyImport(db, feedback)
        .run(everything(qEnvironmentVariable("IMPORT_CHILD_SOURCE"), qEnvironmentVariable("IMPORT_CHILD_PHOTOS"),
                        qEnvironmentVariable("IMPORT_CHILD_LIB")));
    return 3; // not killed: the step was never reached
}

} // namespace

class tst_Atomic : public QObject
{
    Q_OBJECT

private:
    // A database filled by a first import (with photographs), as a clinic's is before the next.
    struct Before
    {
        QTemporaryDir dir;
        QString source;
        QString photos;
        QString lib;
        QStringList rows;
        QStringList files;
    };
    bool prepare(const TestProgramFolder& fixture, DbConnection& db, Before& before)
    {
        before.source = writeEverything(before.dir);
        before.photos = writePhotos(before.dir);
        before.lib = fixture.folder() + QLatin1Char('/');
        RecordingFeedback feedback;
        LegacyImport(db, feedback).run(everything(before.source, before.photos, before.lib));
        if (feedback.shown.isEmpty() || feedback.shown.last() != LegacyImport::doneMessage())
            return false;
        before.rows = snapshot(db);
        before.files = library(before.lib + QStringLiteral("Lib"), true);
        return !before.files.isEmpty() && before.rows.size() > 20;
    }

private slots:
    void cancelInAnyStepLeavesTheDatabaseAsItWas_data()
    {
        QTest::addColumn<QString>("step");
        for (const QString& step : kTargets)
            QTest::newRow(qPrintable(step)) << step;
        QTest::newRow("photographs") << QStringLiteral("صور المرضى");
    }

    void cancelInAnyStepLeavesTheDatabaseAsItWas()
    {
        QFETCH(QString, step);
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        Before before;
        QVERIFY(prepare(fixture, *db, before));

        RecordingFeedback feedback;
        feedback.cancelInStep = step;
        feedback.cancelAtRow = 1;
        LegacyImport(*db, feedback).run(everything(before.source, before.photos, before.lib));
        QVERIFY2(feedback.steps.contains(step), qPrintable(feedback.steps.join(',')));
        QCOMPARE(snapshot(*db), before.rows);
        // Nothing staged is left behind, and no folder was set aside.
        QCOMPARE(library(before.lib + QStringLiteral("Lib"), true), before.files);
        QVERIFY(QDir(before.lib + QStringLiteral("Backup")).entryList({QStringLiteral("BeforeImport-*")}, QDir::Dirs).isEmpty());
        QCOMPARE(feedback.shown.value(feedback.shown.size() - 1), LegacyImport::cancelledMessage());
        QCOMPARE(feedback.reconnects, 0);
    }

    void killedRunLeavesTheDatabaseAsItWas_data()
    {
        QTest::addColumn<QString>("step");
        for (const QString& step : kTargets)
            QTest::newRow(qPrintable(step)) << step;
    }

    // The child process is killed when the step's rows are in, before its links run.
    void killedRunLeavesTheDatabaseAsItWas()
    {
        QFETCH(QString, step);
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        Before before;
        QVERIFY(prepare(fixture, *db, before));
        const qint64 lastPatient = db->scalar(QStringLiteral("Select Max(PatID) From Patients")).toLongLong();

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("IMPORT_CHILD_DRIVER"), fixture.driverId());
        environment.insert(QStringLiteral("IMPORT_CHILD_DATABASE"), fixture.databaseName());
        environment.insert(QStringLiteral("IMPORT_CHILD_SERVER"), fixture.server());
        environment.insert(QStringLiteral("IMPORT_CHILD_USER"), fixture.userName());
        environment.insert(QStringLiteral("IMPORT_CHILD_PASSWORD"), fixture.password());
        environment.insert(QStringLiteral("IMPORT_CHILD_SOURCE"), before.source);
        environment.insert(QStringLiteral("IMPORT_CHILD_PHOTOS"), before.photos);
        environment.insert(QStringLiteral("IMPORT_CHILD_LIB"), before.lib);
        environment.insert(QStringLiteral("IMPORT_CHILD_KILL_AT"), step);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--import-child")});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QCOMPARE(snapshot(*db), before.rows);
        QCOMPARE(library(before.lib + QStringLiteral("Lib"), false), before.files);
        // The next patients (on SQLite they take the ids the killed run had used) find no
        // photographs of that run.
        db->exec(QStringLiteral("Insert Into Patients (PatNo) Values (1)"));
        const qint64 next = db->scalar(QStringLiteral("Select Max(PatID) From Patients")).toLongLong();
        for (qint64 id = lastPatient + 1; id <= next; ++id)
            QVERIFY(!QFileInfo::exists(before.lib + QStringLiteral("Lib/%1").arg(id)));
    }

    // A repeated import copies the photographs for the new patients only, and moves the replaced
    // patients' folders into a dated folder beside the import's backup.
    void repeatedImportSetsReplacedPhotographsAside()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        Before before;
        QVERIFY(prepare(fixture, *db, before));
        QList<qint64> oldIds;
        {
            QSqlQuery ids = db->run(QStringLiteral("Select PatID From Patients Order By PatID"));
            while (ids.next())
                oldIds.append(ids.value(0).toLongLong());
        }
        RecordingFeedback feedback;
        LegacyImport(*db, feedback).run(everything(before.source, before.photos, before.lib));
        QCOMPARE(feedback.shown.value(feedback.shown.size() - 1), LegacyImport::doneMessage());

        const QString lib = before.lib + QStringLiteral("Lib/");
        for (const qint64 id : oldIds)
            QVERIFY2(!QFileInfo::exists(lib + QString::number(id)), qPrintable(QString::number(id)));
        const QStringList aside = QDir(before.lib + QStringLiteral("Backup"))
                                      .entryList({QStringLiteral("BeforeImport-*-Lib")}, QDir::Dirs);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(library(before.lib + QStringLiteral("Backup/") + aside.first(), true), before.files);
        const qint64 twelve = db->scalar(QStringLiteral("Select PatID From Patients Where PatNo=12")).toLongLong();
        const qint64 thirteen = db->scalar(QStringLiteral("Select PatID From Patients Where PatNo=13")).toLongLong();
        const QString a = QString::number(twelve);
        const QString b = QString::number(thirteen);
        QCOMPARE(library(lib, true), QStringList({a + "/" + a + "_1.jpg", a + "/" + a + "_2.jpg", b + "/" + b + "_1.jpg"}));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--import-child") {
        try {
            return runChild();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 2;
        }
    }
    tst_Atomic test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_atomic.moc"
