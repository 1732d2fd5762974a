// Renders a 500-row account statement to PDF: layout alone, and layout plus the PDF file.
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "platform/report/TemplateXml.h"
#include "tests/support/BenchRun.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The page leaves 190 between its margins (210 - 10 - 10), which the four columns fill exactly: 40
// + 30 + 80 + 40. The dataset name and the quoted field names must match those used in Fixture and
// makeRows. The &lt; and &gt; are XML escapes for the angle brackets inside SUM.
const QByteArray kStatement = R"(<CuspwellReport>
  <Page paperWidth="210" paperHeight="297" left="10" top="10" right="10" bottom="10"/>
  <Band type="PageHeader" name="PageHeader1" height="14">
    <Text name="MemoTitle" x="0" y="0" width="190" height="8" size="14" bold="true" halign="center">كشف حساب المريض</Text>
    <Text name="H1" x="150" y="8" width="40" height="6" bold="true" frame="all">التاريخ</Text>
    <Text name="H2" x="70" y="8" width="80" height="6" bold="true" frame="all">المعالجة</Text>
    <Text name="H3" x="40" y="8" width="30" height="6" bold="true" frame="all">السن</Text>
    <Text name="H4" x="0" y="8" width="40" height="6" bold="true" frame="all">السعر</Text>
  </Band>
  <Band type="MasterData" name="MasterData1" height="6" dataset="frxDBDatasetEdit">
    <Text name="D1" x="150" y="0" width="40" height="6" frame="all">[frxDBDatasetEdit."Date"]</Text>
    <Text name="D2" x="70" y="0" width="80" height="6" frame="all">[frxDBDatasetEdit."Name"]</Text>
    <Text name="D3" x="40" y="0" width="30" height="6" frame="all">[frxDBDatasetEdit."Tooth"]</Text>
    <Text name="D4" x="0" y="0" width="40" height="6" frame="all" rtl="false" halign="left">[frxDBDatasetEdit."Price"]</Text>
  </Band>
  <Band type="Summary" name="Summary1" height="8">
    <Text name="MemoTotEdit" x="0" y="1" width="40" height="6" bold="true" rtl="false" halign="left">[SUM(&lt;frxDBDatasetEdit."Price"&gt;)]</Text>
  </Band>
  <Band type="PageFooter" name="PageFooter1" height="6">
    <Text name="MemoPage" x="0" y="0" width="190" height="6" halign="center">صفحة [Page#] من [TotalPages#]</Text>
  </Band>
</CuspwellReport>)";

// The model has no parent, so the caller owns it.
QStandardItemModel* makeRows(int count)
{
    const QStringList fields = {QStringLiteral("Date"), QStringLiteral("Name"), QStringLiteral("Tooth"),
                                QStringLiteral("Price")};
    auto* model = new QStandardItemModel(count, int(fields.size()));
    for (int c = 0; c < fields.size(); ++c)
        model->setHeaderData(c, Qt::Horizontal, fields[c], Qt::UserRole);
    for (int r = 0; r < count; ++r) {
        // The day runs from 01 to 28 and starts again, padded to two digits: row 27 gives 28 and
        // row 28 gives 01, so the date is valid at any row count.
        model->setData(model->index(r, 0), QStringLiteral("2026-12-%1").arg(r % 28 + 1, 2, 10, QChar(u'0')));
        model->setData(model->index(r, 1), QStringLiteral("حشوة تجميلية رقم %1").arg(r + 1));
        // Cycles through 11 to 48: row 37 gives 48 and row 38 gives 11 again.
        model->setData(model->index(r, 2), 11 + r % 38);
        model->setData(model->index(r, 3), 25.5 + r);
    }
    return model;
}

struct Fixture
{
    Fixture() : model(makeRows(Bench::size(500, 20)))
    {
        QString error;
        TemplateXml::read(kStatement, QString(), &engine.reportTemplate(), &error);
        engine.registerDataset(QStringLiteral("frxDBDatasetEdit"), model.get());
    }
    // Declared before the engine, so it is destroyed after it; the engine is handed the bare
    // pointer and must not outlive the rows.
    std::unique_ptr<QStandardItemModel> model;
    ReportEngine engine;
    QTemporaryDir dir;
};

void BM_Prepare500Rows(benchmark::State& state)
{
    // Built outside the loop, so creating the rows and parsing the template do not count towards
    // the measured time.
    Fixture fixture;
    for (auto _ : state) {
        const RenderedReport pages = fixture.engine.prepare();
        // Keeps the compiler from discarding a result that nothing else uses.
        benchmark::DoNotOptimize(pages.pages.size());
    }
}
BENCHMARK(BM_Prepare500Rows)->Unit(benchmark::kMillisecond);

void BM_Render500RowsToPdf(benchmark::State& state)
{
    Fixture fixture;
    // Every iteration writes to the same path, so the folder holds one PDF however often the loop
    // runs.
    const QString path = fixture.dir.filePath(QStringLiteral("statement.pdf"));
    for (auto _ : state) {
        if (!fixture.engine.exportPdf(path))
            state.SkipWithError(qPrintable(fixture.engine.errorString()));
    }
    // This extra layout pass runs after the timed loop and supplies the page count without
    // affecting the timing.
    state.counters["pages"] = double(fixture.engine.prepare().pages.size());
}
BENCHMARK(BM_Render500RowsToPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A value
    // already set in the environment is kept; otherwise offscreen lets the benchmark run without a
    // display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    return Bench::run(argc, argv, Bench::Engines::SqliteOnly);
}
