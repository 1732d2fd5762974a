// Opening a 100,000-row patients table through Dataset and reading every value, against the floor:
// SQLite's own sqlite3_step loop reading every value of the same rows with the column functions (a
// text as its UTF-8 bytes). BM_DatasetOpenAndRead runs the floor loop beside each of its iterations
// and reports the ratio (x_floor; the goal is at most 1.5), and the ratio to the same loop through
// each column's value object (x_value_floor), the cheapest way SQLite hands out a value and the
// way the dataset reads. A bare QSqlQuery loop is shown for comparison.
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/SqlDates.h"
#include "tests/support/BenchRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

namespace {

// The inserts and the row-count checks both use this one number, so a different size needs no
// change elsewhere.
const int kRows = Bench::size(100000, 500);

// Name and declared type of each column. The type text is used twice: as written in CREATE TABLE,
// and to choose what the fixture stores. Only an exact INT, DOUBLE or DATETIME gets such a value;
// VARCHAR(50), TEXT and the rest get text. The key PatID is not listed, so a row read back has 30
// values, 29 of them from here.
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

// Members are destroyed in reverse order, so the connection is closed before the temporary folder
// that holds its file is removed. Keep the folder declared first.
struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> connection;

    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("Data.db"));
        QFile file(path);
        // DbConnection refuses a SQLite path that does not exist, so an empty file has to be there
        // before open(). SQLite takes a file of zero length as a new, empty database.
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create the database");
        file.close();
        connection = std::make_unique<DbConnection>(QStringLiteral("bench"));
        connection->setSettings({QStringLiteral("SQLite"), path, {}, {}, {}});
        connection->open();

        // The key is in the table's definition but not in the insert's column list, so SQLite
        // numbers the rows itself.
        QStringList columns{QStringLiteral("PatID INTEGER PRIMARY KEY AUTOINCREMENT")};
        QStringList names;
        QStringList holders;
        for (const auto& column : kColumns) {
            columns << QStringLiteral("%1 %2").arg(QLatin1String(column[0]), QLatin1String(column[1]));
            names << QLatin1String(column[0]);
            holders << QStringLiteral("?");
        }
        connection->exec(QStringLiteral("CREATE TABLE Patients (%1)").arg(columns.join(QLatin1Char(','))));
        // One transaction around all inserts: without it SQLite would commit each row on its own,
        // and building the table would take far longer than measuring it.
        connection->beginTransaction();
        QSqlQuery insert(connection->database());
        // Prepared once and executed for each row with new values, so the statement is parsed a
        // single time.
        insert.prepare(QStringLiteral("INSERT INTO Patients (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')), holders.join(QLatin1Char(','))));
        const QDateTime base(QDate(2020, 1, 1), QTime(9, 0));
        for (int r = 0; r < kRows; ++r) {
            int c = 0;
            for (const auto& column : kColumns) {
                const QLatin1String type(column[1]);
                QVariant value;
                // Values depend on the row and the column's position. For r = 2: Sex (c = 5) gets
                // 2 * 7 + 5 = 19, Weight (c = 22) gets 0.5 + 22 = 22.5, BirthDay (c = 4) gets
                // 2020-01-01 11:00:04, and FirstName gets "FirstName text 2".
                if (type == QLatin1String("INT"))
                    value = r * 7 + c;
                else if (type == QLatin1String("DOUBLE"))
                    value = r * 0.25 + c;
                else if (type == QLatin1String("DATETIME"))
                    value = SqlDates::toDb(base.addSecs(qint64(r) * 3600 + c));
                else
                    value = QStringLiteral("%1 text %2").arg(QLatin1String(column[0])).arg(r);
                // The position moves on only here, after the value was computed from it, so holder
                // and value share the same c.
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

// The loops all run this same text, so their times differ by the way of reading and not by the
// query.
const QString kSelect = QStringLiteral("Select * From Patients");

// Every value of every row read through SQLite alone, on the dataset's own connection; returns the
// rows read.
qint64 sqliteFloor(DbConnection& connection)
{
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = kSelect.toUtf8();
    // -1 can never equal kRows, so a benchmark that checks the count reports a failed prepare as a
    // wrong row count.
    if (sqlite3_prepare_v2(connection.sqliteHandle(), sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        return -1;
    const int count = sqlite3_column_count(statement);
    qint64 rows = 0;
    // Anything but a row ends the loop, an error as well as the normal end; an error midway shows
    // as a count that is too low.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i) {
            // SQLite keeps the type with each value, not with the column, so it is asked for each
            // cell, and before the value is read, because reading in another form may convert it.
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                // The result goes nowhere, so without DoNotOptimize the compiler could drop work
                // that is meant to be timed.
                benchmark::DoNotOptimize(sqlite3_column_int64(statement, i));
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_column_double(statement, i));
                break;
            case SQLITE_TEXT:
                benchmark::DoNotOptimize(sqlite3_column_text(statement, i));
                // The text is asked for first and its length second: the first call settles the
                // UTF-8 form, and the second then gives the length of that form.
                benchmark::DoNotOptimize(sqlite3_column_bytes(statement, i));
                break;
            case SQLITE_BLOB:
                benchmark::DoNotOptimize(sqlite3_column_blob(statement, i));
                benchmark::DoNotOptimize(sqlite3_column_bytes(statement, i));
                break;
            // A NULL has nothing to fetch; looking at its type is the whole read.
            default:
                break;
            }
        }
        ++rows;
    }
    // Reached also when stepping stopped on an error. A statement left unfinalized would hold on
    // to the connection.
    sqlite3_finalize(statement);
    return rows;
}

// The same through each column's value object (sqlite3_column_value), which skips the statement's
// checks of the column functions, as the dataset reads SQLite.
qint64 sqliteValueFloor(DbConnection& connection)
{
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = kSelect.toUtf8();
    if (sqlite3_prepare_v2(connection.sqliteHandle(), sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        return -1;
    const int count = sqlite3_column_count(statement);
    qint64 rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i) {
            // The object belongs to the statement and is valid only until the next step, so it is
            // fetched again for each cell. No other thread may use the connection while it is
            // being read.
            sqlite3_value* value = sqlite3_column_value(statement, i);
            switch (sqlite3_value_type(value)) {
            case SQLITE_INTEGER:
                benchmark::DoNotOptimize(sqlite3_value_int64(value));
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_value_double(value));
                break;
            case SQLITE_TEXT:
                benchmark::DoNotOptimize(sqlite3_value_text(value));
                benchmark::DoNotOptimize(sqlite3_value_bytes(value));
                break;
            case SQLITE_BLOB:
                benchmark::DoNotOptimize(sqlite3_value_blob(value));
                benchmark::DoNotOptimize(sqlite3_value_bytes(value));
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(statement);
    return rows;
}

// Wall time of one call in seconds. The steady clock never goes back, so a change of the system
// time cannot distort a result.
double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SqliteStepFloor(benchmark::State& state)
{
    // Fetched before the loop, so creating and filling the table is not part of the measured time.
    Fixture& f = fixture();
    for (auto _ : state) {
        if (sqliteFloor(*f.connection) != kRows)
            state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_SqliteStepFloor)->Unit(benchmark::kMillisecond)->MinTime(Bench::minTime(2.0));

void BM_SqliteValueFloor(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        if (sqliteValueFloor(*f.connection) != kRows)
            state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_SqliteValueFloor)->Unit(benchmark::kMillisecond)->MinTime(Bench::minTime(2.0));

void BM_BareQuery(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QSqlQuery query(f.connection->database());
        // Must be set before exec(). It tells the driver that rows are visited once and in order,
        // so it need not cache them for going back.
        query.setForwardOnly(true);
        query.exec(kSelect);
        // record() builds a description of all fields, so the count is taken once and not for each
        // row.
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
            // With the size known, the row's storage is allocated once instead of growing while
            // values are appended.
            row.reserve(count);
            for (int i = 0; i < count; ++i)
                row.append(query.value(i));
            rows.append(std::move(row));
        }
        if (rows.size() != kRows)
            state.SkipWithError("wrong row count");
        // The rows are freed while the clock is stopped. Left to the end of the scope, their
        // destruction would be counted as reading.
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

// Every value of an open dataset read: what each value costs once the rows are held.
void BM_DatasetRead(benchmark::State& state)
{
    Fixture& f = fixture();
    // Opened once, outside the loop: the iterations time access to rows already held, not the
    // fetching.
    Dataset dataset(f.connection.get(), QStringLiteral("FDQueryPatients"));
    dataset.setSql(kSelect);
    dataset.open();
    const int fields = dataset.fieldCount();
    for (auto _ : state) {
        for (int r = 0; r < dataset.recordCount(); ++r) {
            // storageValue takes a storage row, not a record position, so each position is
            // translated first, once per row instead of once per value.
            const int storageRow = dataset.storageRowOf(r);
            for (int c = 0; c < fields; ++c) {
                QVariant value = dataset.storageValue(storageRow, c);
                benchmark::DoNotOptimize(value);
            }
        }
    }
}
BENCHMARK(BM_DatasetRead)->Unit(benchmark::kMillisecond)->MinTime(Bench::minTime(2.0));

// The dataset's time per iteration; beside each, unmeasured, one run of each floor loop, so that
// all three see the same moment of a shared machine.
void BM_DatasetOpenAndRead(benchmark::State& state)
{
    Fixture& f = fixture();
    Dataset dataset(f.connection.get(), QStringLiteral("FDQueryPatients"));
    dataset.setSql(kSelect);
    double datasetSeconds = 0;
    double floorSeconds = 0;
    double valueFloorSeconds = 0;
    for (auto _ : state) {
        // Opening is timed together with reading because the floor loops also include preparing
        // their statement and stepping through its rows.
        const double seconds = secondsOf([&] {
            dataset.open();
            const int fields = dataset.fieldCount();
            for (int r = 0; r < dataset.recordCount(); ++r) {
                const int storageRow = dataset.storageRowOf(r);
                for (int c = 0; c < fields; ++c) {
                    QVariant value = dataset.storageValue(storageRow, c);
                    benchmark::DoNotOptimize(value);
                }
            }
        });
        // The benchmark is registered with UseManualTime, so this is the time it reports; the
        // floor runs below do not enter it.
        state.SetIterationTime(seconds);
        datasetSeconds += seconds;
        dataset.close(); // freeing the rows is not part of reading them
        floorSeconds += secondsOf([&] { sqliteFloor(*f.connection); });
        valueFloorSeconds += secondsOf([&] { sqliteValueFloor(*f.connection); });
    }
    // The counter divides the sum by the iterations: 0.8 s over 4 iterations shows as 200 ms.
    state.counters["floor_ms"] = benchmark::Counter(floorSeconds * 1000, benchmark::Counter::kAvgIterations);
    // A ratio of the totals, not a mean of ratios: 0.9 s for the dataset against 0.6 s for the
    // floor gives 1.5. Without any floor time it is 0 instead of a division by zero.
    state.counters["x_floor"] = floorSeconds > 0 ? datasetSeconds / floorSeconds : 0;
    state.counters["x_value_floor"] = valueFloorSeconds > 0 ? datasetSeconds / valueFloorSeconds : 0;
}
BENCHMARK(BM_DatasetOpenAndRead)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(Bench::minTime(2.0));

} // namespace

int main(int argc, char** argv)
{
    // Qt needs an application object before it loads its SQL driver plugins, so this comes before
    // any fixture is built.
    QCoreApplication app(argc, argv);
    return Bench::run(argc, argv, Bench::Engines::SqliteOnly);
}
