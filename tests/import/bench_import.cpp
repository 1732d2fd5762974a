// Imports a generated older-edition file: 100,000 patients and 100,000 treatments (the patients
// and treatments steps with their link). Prints the time of each part. The engine follows
// CUSPWELL_TEST_ENGINE as in the tests ("MySQL" with the CUSPWELL_TEST_MYSQL_* variables).
//     build/tests/bench_import [rows]
#include "import/LegacyImport.h"
#include "platform/db/DbConnection.h"
#include "tests/import/ImportFixture.h"
#include "tests/support/TestProgramFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace ImportFixture;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
    W file;
    const auto pc = patientColumns();
    const int p = file.addTable(QStringLiteral("Patients"), pc);
    const auto ec = editColumns();
    const int e = file.addTable(QStringLiteral("Edit"), ec);
    for (int i = 1; i <= rows; ++i) {
        file.addRow(p, patientRow(pc, patient(i, i, QStringLiteral("مريض"), QString::number(i))));
        file.addRow(e, patientRow(ec, treatment(i, QStringLiteral("13-23"), QStringLiteral("13"), QStringLiteral("23"))));
    }
    const QString path = dir.filePath(QStringLiteral("old.mdb"));
    if (!file.write(path))
        return 1;
    std::printf("generated %d patients and %d treatments in %lld ms\n", rows, rows, timer.elapsed());

    if (!TestProgramFolder::skipReason().isEmpty()) {
        std::printf("%s\n", qPrintable(TestProgramFolder::skipReason()));
        return 0;
    }
    TestProgramFolder fixture;
    if (!fixture.isReady())
        return 1;
    auto db = fixture.openConnection();
    RecordingFeedback feedback;
    LegacyImport import(*db, feedback);
    ImportChoice choice;
    choice.sourcePath = path;
    choice.patients = true;
    choice.treatments = true;
    timer.restart();
    import.run(choice);
    const qint64 ms = timer.elapsed();
    std::printf("%s: imported %d patients and %d treatments in %lld ms (%s)\n",
                fixture.isMySql() ? "MariaDB" : "SQLite",
                db->scalar(QStringLiteral("Select Count(*) From Patients")).toInt(),
                db->scalar(QStringLiteral("Select Count(*) From Edit Where PatID Is Not Null")).toInt(), ms,
                qPrintable(feedback.shown.join(QStringLiteral(" | ")).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    return 0;
}
