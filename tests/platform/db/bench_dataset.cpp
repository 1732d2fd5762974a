// Opening a 100,000-row patients table through Dataset, against a bare QSqlQuery loop that reads
// every value.
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/SqlDates.h"
#include "tests/support/BenchRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kRows = Bench::size(100000, 500);

const char* const kColumns[][2] = {
    {"PatNo", "INT"},          {"FirstName", "VARCHAR(50)"}, {"LastName", "VARCHAR(50)"},
    {"FatherName", "VARCHAR(50)"}, {"BirthDay", "DATETIME"}, {"Sex", "INT"},
    {"Phone", "VARCHAR(30)"},  {"Mobile", "VARCHAR(30)"},   {"Address", "VARCHAR(100)"},
    {"City", "VARCHAR(50)"},   {"Job", "VARCHAR(50)"},      {"Notes", "TEXT"},
    {"FirstVisit", "DATETIME"}, {"LastVisit", "DATETIME"},  {"Date", "DATETIME"},
    {"MainID", "INT"},         {"Sub1", "VARCHAR(50)"},     {"Sub2", "VARCHAR(50)"},
    {"EndEdit", "INT"},        {"DrNo", "VARCHAR(20)"},     {"ClinicID", "INT"},
    {"Email", "VARCHAR(100)"}, {"Weight", "DOUBLE"},        {"Height", "DOUBLE"},
    {"Blood", "VARCHAR(5)"},   {"Allergy", "VARCHAR(100)"}, {"Insurance", "VARCHAR(50)"},
    {"Balance", "DOUBLE"},     {"Photo", "VARCHAR(200)"},
};

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> connection;

    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("Data.db"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create the database");
        file.close();
        connection = std::make_unique<DbConnection>(QStringLiteral("bench"));
        connection->setSettings({QStringLiteral("SQLite"), path, {}, {}, {}});
        connection->open();

        QStringList columns{QStringLiteral("PatID INTEGER PRIMARY KEY AUTOINCREMENT")};
        QStringList names;
        QStringList holders;
        for (const auto& column : kColumns) {
            columns << QStringLiteral("%1 %2").arg(QLatin1String(column[0]), QLatin1String(column[1]));
            names << QLatin1String(column[0]);
            holders << QStringLiteral("?");
        }
        connection->exec(QStringLiteral("CREATE TABLE Patients (%1)").arg(columns.join(QLatin1Char(','))));
        connection->beginTransaction();
        QSqlQuery insert(connection->database());
        insert.prepare(QStringLiteral("INSERT INTO Patients (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')), holders.join(QLatin1Char(','))));
        const QDateTime base(QDate(2020, 1, 1), QTime(9, 0));
        for (int r = 0; r < kRows; ++r) {
            int c = 0;
            for (const auto& column : kColumns) {
                const QLatin1String type(column[1]);
                QVariant value;
                if (type == QLatin1String("INT"))
                    value = r * 7 + c;
                else if (type == QLatin1String("DOUBLE"))
                    value = r * 0.25 + c;
                else if (type == QLatin1String("DATETIME"))
                    value = SqlDates::toDb(base.addSecs(qint64(r) * 3600 + c));
                else
                    value = QStringLiteral("%1 text %2").arg(QLatin1String(column[0])).arg(r);
                insert.bindValue(c++, value);
            }
            if (!insert.exec())
                qFatal("insert failed");
        }
        connection->commit();
    }
};

Fixture& fixture()
{
    return Bench::fixture<Fixture>();
}

const QString kSelect = QStringLiteral("Select * From Patients");

void BM_BareQuery(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QSqlQuery query(f.connection->database());
        query.setForwardOnly(true);
        query.exec(kSelect);
        const int count = query.record().count();
        qint64 rows = 0;
        while (query.next()) {
            for (int i = 0; i < count; ++i) {
                QVariant value = query.value(i);
                benchmark::DoNotOptimize(value);
            }
            ++rows;
        }
        if (rows != kRows)
            state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_BareQuery)->Unit(benchmark::kMillisecond)->MinTime(Bench::minTime(2.0));

// The bare loop keeping what it reads: the cost of holding the rows, for comparison.
void BM_BareQueryKeepingRows(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QVector<QVector<QVariant>> rows;
        QSqlQuery query(f.connection->database());
        query.setForwardOnly(true);
        query.exec(kSelect);
        const int count = query.record().count();
        while (query.next()) {
            QVector<QVariant> row;
            row.reserve(count);
            for (int i = 0; i < count; ++i)
                row.append(query.value(i));
            rows.append(std::move(row));
        }
        if (rows.size() != kRows)
            state.SkipWithError("wrong row count");
        state.PauseTiming();
        rows.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareQueryKeepingRows)->Unit(benchmark::kMillisecond)->MinTime(Bench::minTime(2.0));

void BM_DatasetOpen(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        Dataset dataset(f.connection.get(), QStringLiteral("FDQueryPatients"));
        dataset.setSql(kSelect);
        dataset.open();
        if (dataset.recordCount() != kRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(dataset.recordCount());
        state.PauseTiming(); // freeing the rows is not part of opening
        dataset.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DatasetOpen)->Unit(benchmark::kMillisecond)->MinTime(Bench::minTime(2.0));

void BM_DatasetOpenAndRead(benchmark::State& state)
{
    Fixture& f = fixture();
    Dataset dataset(f.connection.get(), QStringLiteral("FDQueryPatients"));
    dataset.setSql(kSelect);
    for (auto _ : state) {
        dataset.open();
        const int fields = dataset.fieldCount();
        for (int r = 0; r < dataset.recordCount(); ++r) {
            const int storageRow = dataset.storageRowOf(r);
            for (int c = 0; c < fields; ++c) {
                QVariant value = dataset.storageValue(storageRow, c);
                benchmark::DoNotOptimize(value);
            }
        }
    }
}
BENCHMARK(BM_DatasetOpenAndRead)->Unit(benchmark::kMillisecond)->MinTime(Bench::minTime(2.0));

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return Bench::run(argc, argv, Bench::Engines::SqliteOnly);
}
