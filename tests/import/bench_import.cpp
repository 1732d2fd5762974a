// Imports a generated older-edition file through the import screen, as a user does (the backup
// before the first step, the run in its worker, the progress painted), and prints the time. The
// engine follows CUSPWELL_TEST_ENGINE as in the tests ("MySQL" with the CUSPWELL_TEST_MYSQL_*
// variables). Run it with QT_QPA_PLATFORM=offscreen where there is no display.
//     build/tests/bench_import [photos] [rows]       rows patients and rows treatments (default
//                                                    100,000); "photos": with a picture for every
//                                                    tenth patient, ChkPhoto ticked
//     build/tests/bench_import full [photos] [rows]  rows over every table of the full import
//     The test command runs it once on each engine, on 400 rows (CUSPWELL_BOTH_ENGINES).
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "import/TfrmImport.h"
#include "platform/db/DbConnection.h"
#include "platform/dialogs/Prompter.h"
#include "shell/DatabaseBackupCommands.h"
#include "tests/import/ImportFixture.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestProgramFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>

#include <cstdio>

using namespace ImportFixture;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool full = args.removeAll(QStringLiteral("full")) > 0;
    const bool photos = args.removeAll(QStringLiteral("photos")) > 0;
    const int argRows = args.isEmpty() ? 100000 : args.first().toInt();
    // The full import: a fifth patients, three tenths treatments, the rest over the other tables.
    const int rows = full ? argRows / 5 : argRows;
    const int treatments = full ? argRows * 3 / 10 : argRows;
    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
    W file;
    const auto pc = patientColumns();
    const int p = file.addTable(QStringLiteral("Patients"), pc);
    const auto ec = editColumns();
    const int e = file.addTable(QStringLiteral("Edit"), ec);
    for (int i = 1; i <= rows; ++i)
        file.addRow(p, patientRow(pc, patient(i, i, QStringLiteral("مريض"), QString::number(i))));
    for (int i = 1; i <= treatments; ++i)
        file.addRow(e, patientRow(ec, treatment(1 + i % rows, QStringLiteral("13-23"), QStringLiteral("13"), QStringLiteral("23"))));
    int others = 0;
    if (full) {
        // The remaining half over the other tables, in the proportions of a clinic's file.
        const int rest = argRows - rows - treatments;
        const auto add = [&](const QString& name, const QList<W::Column>& columns, int share,
                             const std::function<QVariantMap(int)>& row) {
            const int t = file.addTable(name, columns);
            const int n = rest * share / 100;
            for (int i = 0; i < n; ++i)
                file.addRow(t, patientRow(columns, row(i)));
            others += n;
        };
        const QDateTime day = at(2020, 1, 2);
        add(QStringLiteral("Accounts"),
            {{"Date", W::DateTime}, {"Wit", W::Money}, {"Dep", W::Money}, {"Del", W::Money}, {"AccName", W::Text},
             {"Note", W::Text}, {"DrNo", W::Text}, {"Posted", W::Bool}, {"Checked", W::Bool}, {"No", W::Text}},
            30, [&](int i) {
                return QVariantMap{{"Date", day}, {"Dep", 10.0 + i % 7},
                                   {"AccName", i % 10 == 0 ? QStringLiteral("مخبر %1").arg(i % 50)
                                                           : QStringLiteral("مريض %1").arg(1 + i % rows)}};
            });
        QList<W::Column> health = {{"PatNo", W::Long}, {"Date", W::DateTime}, {"Notes", W::Memo}, {"patName", W::Text},
                                   {"Posted", W::Bool}, {"Checked", W::Bool}};
        for (int h = 1; h <= 15; ++h)
            health.append({QStringLiteral("h%1").arg(h), W::Bool});
        add(QStringLiteral("Helth"), health, 8, [&](int i) {
            return QVariantMap{{"PatNo", 1 + i % rows}, {"Date", day}, {"h3", true}};
        });
        add(QStringLiteral("Notes"), {{"PatNo", W::Long}, {"PatName", W::Text}, {"Date", W::DateTime}, {"Notes", W::Memo}}, 10,
            [&](int i) { return QVariantMap{{"PatNo", 1 + i % rows}, {"Notes", QStringLiteral("ملاحظة")}}; });
        add(QStringLiteral("Med"),
            {{"PatNo", W::Long}, {"ListID", W::Long}, {"ListDate", W::DateTime}, {"MedName", W::Text}, {"Notes", W::Text},
             {"PatName", W::Text}},
            10, [&](int i) { return QVariantMap{{"PatNo", 1 + i % rows}, {"ListID", i / 3}, {"MedName", "Amoxil"}}; });
        add(QStringLiteral("MainMed"), {{"MedName", W::Text}, {"MedNotes", W::Memo}, {"MedCom", W::Text}, {"MedNo", W::Long}}, 2,
            [&](int i) { return QVariantMap{{"MedName", QStringLiteral("دواء %1").arg(i)}, {"MedNo", i}}; });
        add(QStringLiteral("ToothInfo"),
            {{"PatName", W::Text}, {"Date", W::DateTime}, {"Canal1", W::Text}, {"Canal2", W::Text}, {"Canal3", W::Text},
             {"Canal4", W::Text}, {"canal1Note", W::Text}, {"canal2Note", W::Text}, {"canal3Note", W::Text},
             {"canal4Note", W::Text}, {"CanalCounts", W::Long}, {"CountNote", W::Text}},
            8, [&](int i) { return QVariantMap{{"PatName", QStringLiteral("مريض %1").arg(1 + i % rows)}, {"Canal1", "a"}}; });
        add(QStringLiteral("MainEdit"),
            {{"MnuCode", W::Text}, {"No", W::Long}, {"Code", W::Text}, {"Price", W::Money}, {"Units", W::Double},
             {"Main", W::Text}, {"Sub1", W::Text}, {"Sub2", W::Text}, {"VerNo", W::Long}, {"VerFlg", W::Long},
             {"Color", W::Long}, {"Clr", W::Long}, {"TFclr", W::Long}, {"THclr", W::Long}, {"Hach", W::Long},
             {"DrNo", W::Text}, {"Posted", W::Bool}, {"Checked", W::Bool}},
            2, [&](int i) { return QVariantMap{{"MnuCode", QStringLiteral("M%1").arg(i)}, {"No", i}, {"Price", 10.0}}; });
        add(QStringLiteral("Works"),
            {{"LabName", W::Text}, {"PatID", W::Long}, {"PatNo", W::Long}, {"Date", W::DateTime}, {"DentName", W::Text},
             {"GetDate", W::DateTime}, {"LabPrice", W::Money}, {"PatPrice", W::Money}, {"DentCount", W::Long},
             {"Don", W::Bool}, {"Name", W::Text}, {"WrkText", W::Memo}, {"DayLater", W::Long}, {"Posted", W::Bool},
             {"Checked", W::Bool}},
            15, [&](int i) {
                return QVariantMap{{"LabName", QStringLiteral("مخبر %1").arg(i % 50)}, {"PatNo", 1 + i % rows},
                                   {"LabPrice", 20.0}, {"Date", day}};
            });
        add(QStringLiteral("Mat"),
            {{"OrderName", W::Text}, {"MatNo", W::Text}, {"MatName", W::Text}, {"totIn", W::Double}, {"totout", W::Double},
             {"Qnty", W::Double}, {"unit", W::Text}, {"UnitPrice", W::Money}, {"TotPrice", W::Money}, {"Date", W::DateTime},
             {"ExpDate", W::DateTime}, {"rem", W::Memo}, {"Posted", W::Bool}, {"Checked", W::Bool}},
            15, [&](int i) {
                return QVariantMap{{"OrderName", QStringLiteral("موزع %1").arg(i % 20)}, {"MatName", "قفازات"}, {"TotPrice", 5.0}};
            });
    }
    const QString path = dir.filePath(QStringLiteral("old.mdb"));
    if (!file.write(path))
        return 1;
    QString photoFolder = dir.filePath(QStringLiteral("Plib"));
    int pictures = 0;
    if (photos) {
        QDir().mkpath(photoFolder);
        for (int i = 1; i <= rows; i += 10) {
            QFile picture(QDir(photoFolder).filePath(QStringLiteral("P%1_1.jpg").arg(i)));
            if (picture.open(QIODevice::WriteOnly) && picture.write(QByteArray(2048, 'j')) == 2048)
                ++pictures;
        }
    }
    std::printf("generated %d patients, %d treatments, %d other rows and %d pictures in %lld ms\n", rows,
                treatments, others, pictures, timer.elapsed());

    if (!TestProgramFolder::skipReason().isEmpty()) {
        std::printf("%s\n", qPrintable(TestProgramFolder::skipReason()));
        return 0;
    }
    TestProgramFolder fixture;
    if (!fixture.isReady() || !useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn))
        return 1;
    TfrmGlobals globals;
    globals.ensureConnected();

    ScriptedPrompter prompter;
    TfrmImport::Hooks hooks;
    hooks.backupBeforeImport = [](QWidget* parent) { return BackupCommands::BackupBeforeImport(parent); };
    TfrmImport screen(*globals.FDMyCN, nullptr, hooks);
    screen.show();
    screen.txtFileName->setText(path);
    screen.txtPhotoPath->setText(photoFolder);
    screen.chkPatients->setChecked(true);
    screen.ChkPhoto->setChecked(photos);
    screen.chkEdit->setChecked(true);
    if (full)
        for (QCheckBox* box : {screen.ChkPayments, screen.ChkHelth, screen.chkNotes, screen.chkMed, screen.ChkToothInfo,
                               screen.ChkMainEdit, screen.ChkWorks, screen.ChkMat})
            box->setChecked(true);
    timer.restart();
    screen.cxButton2Click();
    const qint64 ms = timer.elapsed();
    for (const QString& text : prompter.texts())
        std::printf("  %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).left(200)));
    DbConnection& db = *globals.FDMyCN;
    std::printf("%s: imported %d patients, %d linked treatments and %d photograph folders in %lld ms\n",
                fixture.isMySql() ? "MariaDB" : "SQLite",
                db.scalar(QStringLiteral("Select Count(*) From Patients")).toInt(),
                db.scalar(QStringLiteral("Select Count(*) From Edit Where PatID Is Not Null")).toInt(),
                int(QDir(fixture.filePath(QStringLiteral("Lib"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()), ms);
    return 0;
}
