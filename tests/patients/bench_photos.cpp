// The patient file's photo list over a folder of 1,000 photographs: from reading the folder to the
// list filled and drawn (names only, no thumbnails).
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "patients/PhotoFolder.h"
#include "patients/TfrmPatientCard.h"
#include "tests/support/BenchRun.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestProgramFolder.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
// Times how long the patient card takes to re-read a photo folder and draw the file names. The
// fixture builds a SQLite program folder with one patient, writes the numbered files for that
// patient and only then creates the card. The patient goes in first because the folder is made
// from the key of the inserted row. Only refreshPhotoList and the list's repaint are inside the
// timed loop.
const int kPhotos = Bench::size(1000, 20);

struct Fixture
{
    // The order of these members matters: they are destroyed from the last to the first, so the
    // card goes before the globals it points to, and both go before the folder.
    TestProgramFolder folder{TestProgramFolder::Engine::SQLite};
    std::unique_ptr<TfrmGlobals> globals;
    std::unique_ptr<TfrmPatientCard> card;

    Fixture()
    {
        if (!folder.isReady() || !useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn))
            qFatal("%s", qPrintable(folder.errorText()));
        QSqlQuery insert(folder.database());
        if (!insert.exec(QStringLiteral("Insert Into Patients (PatNo, FirstName, LastName) Values (1, 'Rana', 'Haddad')")))
            qFatal("cannot add the patient");
        const qint64 patId = insert.lastInsertId().toLongLong();
        const PhotoFolder photos(G().GLibPath, patId);
        if (!photos.ensureFolder())
            qFatal("cannot make the folder");
        // Filler bytes, not a picture: the list needs the files' names, not their content.
        const QByteArray bytes(20000, 'x');
        for (int n = 1; n <= kPhotos; ++n) {
            QFile file(photos.filePath(photos.fileNameFor(n)));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                qFatal("cannot write a photograph");
        }
        globals = std::make_unique<TfrmGlobals>();
        globals->ensureConnected();
        card = std::make_unique<TfrmPatientCard>(globals.get());
        card->resize(1200, 760);
        card->show();
        QApplication::processEvents();
    }
};

} // namespace

static void BM_PhotoListOf1000(benchmark::State& state)
{
    Fixture& f = Bench::fixture<Fixture>();
    auto* list = f.card->findChild<QListWidget*>(QStringLiteral("lstFiles"));
    for (auto _ : state) {
        f.card->refreshPhotoList();
        list->repaint();
    }
    // Checked after the loop, so that a list filled only in part is reported as an error and not
    // as a fast time.
    if (list->count() != kPhotos)
        state.SkipWithError("the list does not hold every photograph");
}
BENCHMARK(BM_PhotoListOf1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    return Bench::run(argc, argv, Bench::Engines::SqliteOnly);
}
