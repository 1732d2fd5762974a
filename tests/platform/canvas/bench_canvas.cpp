// Loading the chart template and painting it once at window size.
#include "chart/drawingfile/DrawingFile.h"
#include "platform/canvas/TMyCAD.h"
#include "tests/support/BenchRun.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {
const QString kTemplate = QStringLiteral(CUSPWELL_BINARY_DIR "/tools/charttemplate/Data.idx");

void loadAndPaint(benchmark::State& state)
{
    TMyCAD cad;
    cad.setFileLoader([](const QString& path, TDrawing& into) { return DrawingFile::LoadFromFile(into, path); });
    cad.resize(1366, 600);
    // The image is allocated outside the timed loop, so its cost is not measured; later passes
    // paint over the result of earlier ones.
    QImage target(cad.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Every pass loads the template again, so the time covers reading and painting together.
        if (!cad.LoadFromFile(kTemplate)) {
            state.SkipWithError("Data.idx not found; build the chart_template target");
            break;
        }
        // Works out to 1.2.
        cad.setZoom(600.0 / 600.0 * 1.2);
        cad.InVisibleLayerByName(QStringLiteral("Edit"));
        QPainter painter(&target);
        cad.render(&painter);
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(loadAndPaint)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform name when the application object is built, so it must be set before
    // that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return Bench::run(argc, argv, Bench::Engines::SqliteOnly);
}
