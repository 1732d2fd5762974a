// Loading and saving a drawing of about 2 MB with 500 shapes, against reading the file's bytes.
// BM_LoadFromBytes (the bytes in memory read as a drawing) and BM_LoadFromFile run a plain read of
// the file's bytes beside each of their iterations and report their time as a ratio to it
// (x_read; the goal for the load from memory is at most 3).
#include "chart/drawingfile/DrawingFile.h"
#include "tests/support/BenchRun.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

namespace {

const int kShapes = Bench::size(500, 50);
const int kImages = Bench::size(100, 10); // 100 pictures of 80 x 80 at 24 bits: about 1.9 MB

// The one input of all the benchmarks, saved in a temporary folder that QTemporaryDir removes when
// the object goes away.
struct BenchFile
{
    QTemporaryDir dir;
    QString path;
    qint64 size = 0;

    BenchFile()
    {
        TDrawing d;
        d.Width = 1200;
        d.Height = 600;
        d.AddLayer("Dent");
        d.CurrentLayerId = d.AddLayer("Treat");
        d.AddLayer("Edit", false);
        for (int i = 0; i < kShapes; ++i) {
            const bool isImage = i < kImages;
            // The first 100 shapes are images; from there the index cycles through the classes.
            const ShapeClass cls = isImage ? ShapeClass::Image : static_cast<ShapeClass>(i % kShapeClassCount);
            std::unique_ptr<TMyShape> s = d.CreateShape(cls);
            s->Name = QStringLiteral("D%1").arg(i);
            s->Tag = i;
            s->Caption = QString::number(i);
            // A grid of 40 columns, 30 apart, with rows 40 apart: i = 85 is column 5, row 2, so
            // its points are (150, 80) and (175, 115). The last column ends at 1195 and the last
            // row at 515, inside the 1200 x 600 drawing.
            s->ThePoints = {QPointF(i % 40 * 30, i / 40 * 40), QPointF(i % 40 * 30 + 25, i / 40 * 40 + 35)};
            s->UserData.AddKeyandValue("tooth", QString::number(i));
            // Asks the object, not isImage, so an image that comes up in the cycle gets a picture
            // too.
            if (auto* image = dynamic_cast<TMyImage*>(s.get())) {
                QImage picture(80, 80, QImage::Format_RGB32);
                picture.fill(QColor(250, 250, 240));
                QPainter painter(&picture);
                painter.setBrush(QColor(i, 200, 255 - i));
                painter.drawEllipse(10, 5, 60, 70);
                // Ends the painting before the image is read and turned into a picture.
                painter.end();
                image->Bitmap = TPicture::fromImage(picture);
            }
            d.AddNewShape(std::move(s));
        }
        path = dir.filePath("Bench.idx");
        DrawingFile::SaveToFileold(d, path);
        size = QFileInfo(path).size();
    }
};

BenchFile& benchFile()
{
    return Bench::fixture<BenchFile>();
}

void readFileBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    benchmark::DoNotOptimize(bytes.data());
}

double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times `load` as the iteration's time; beside it, unmeasured, one plain read of the file's bytes,
// so that both see the same moment of a shared machine.
void timeAgainstRead(benchmark::State& state, const std::function<void()>& load)
{
    BenchFile& f = benchFile();
    double loadSeconds = 0;
    double readSeconds = 0;
    for (auto _ : state) {
        const double seconds = secondsOf(load);
        state.SetIterationTime(seconds);
        loadSeconds += seconds;
        readSeconds += secondsOf([&] { readFileBytes(f.path); });
    }
    state.SetBytesProcessed(state.iterations() * f.size);
    state.counters["read_us"] = benchmark::Counter(readSeconds * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["x_read"] = readSeconds > 0 ? loadSeconds / readSeconds : 0;
}

void BM_ReadFileBytes(benchmark::State& state)
{
    BenchFile& f = benchFile();
    for (auto _ : state)
        readFileBytes(f.path);
    state.SetBytesProcessed(state.iterations() * f.size);
}

// The file-system floor of a load and a save: the bytes read, then written to a file again.
void BM_CopyFileBytes(benchmark::State& state)
{
    BenchFile& f = benchFile();
    const QString out = f.dir.filePath("Copied.idx");
    for (auto _ : state) {
        QFile in(f.path);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        QFile file(out);
        // Unbuffered hands the bytes straight to the system, keeping Qt's own write buffer out of
        // the measurement.
        file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
        const qint64 written = file.write(bytes);
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(state.iterations() * f.size);
}

void BM_LoadFromFile(benchmark::State& state)
{
    BenchFile& f = benchFile();
    TDrawing d;
    timeAgainstRead(state, [&] {
        const bool ok = DrawingFile::LoadFromFile(d, f.path);
        benchmark::DoNotOptimize(ok);
    });
    state.counters["shapes"] = static_cast<double>(d.ShapeCount());
}

void BM_SaveToFile(benchmark::State& state)
{
    BenchFile& f = benchFile();
    TDrawing d;
    // Loaded outside the loop, so that only saving is timed.
    DrawingFile::LoadFromFile(d, f.path);
    const QString out = f.dir.filePath("Saved.idx");
    for (auto _ : state) {
        const bool ok = DrawingFile::SaveToFileold(d, out);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * f.size);
}

void BM_LoadAndSave(benchmark::State& state)
{
    BenchFile& f = benchFile();
    const QString out = f.dir.filePath("Saved.idx");
    for (auto _ : state) {
        // A new drawing each round, so its construction and destruction are timed as well, unlike
        // in BM_LoadFromFile.
        TDrawing d;
        DrawingFile::LoadFromFile(d, f.path);
        const bool ok = DrawingFile::SaveToFileold(d, out);
        benchmark::DoNotOptimize(ok);
    }
    // The file size counts once, although each round both reads and writes it, so the rate is that
    // of the round trip.
    state.SetBytesProcessed(state.iterations() * f.size);
    state.counters["file_MB"] = static_cast<double>(f.size) / (1 << 20);
}

} // namespace

// The same without the file system: parsing and serialising alone.
void BM_LoadFromBytes(benchmark::State& state)
{
    BenchFile& f = benchFile();
    QFile file(f.path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    TDrawing d;
    timeAgainstRead(state, [&] {
        const bool ok = DrawingFile::LoadFromBytes(d, bytes);
        benchmark::DoNotOptimize(ok);
    });
    if (d.ShapeCount() != kShapes)
        state.SkipWithError("the drawing lost shapes");
}

void BM_SaveToBytes(benchmark::State& state)
{
    BenchFile& f = benchFile();
    TDrawing d;
    DrawingFile::LoadFromFile(d, f.path);
    for (auto _ : state) {
        QByteArray bytes = DrawingFile::SaveToBytes(d);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * f.size);
}

BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyFileBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadAndSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFromBytes)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_SaveToBytes)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return Bench::run(argc, argv, Bench::Engines::SqliteOnly);
}
