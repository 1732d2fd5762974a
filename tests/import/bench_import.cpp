// The legacy import of a generated older-edition file, timed on the same file three ways, each on
// a fresh program folder:
//  - the import's own work: LegacyImport::run on a connection of this thread, without the backup
//    and without the window (reading the file, writing the rows, linking them, the commit);
//  - the floor (SQLite only): the rows that run wrote into Patients and Edit, read back as SQLite
//    holds them and inserted again into a fresh database through one prepared statement per
//    table, bound value by value, in one transaction: the database writes alone. The floor's
//    tables are compared with the import's, row by row, key included;
//  - the whole run through the import screen, as a user does: the backup before the first step,
//    the run in its worker, the progress painted.
// The goal: the import's own work at most twice the floor; through the screen, under ten seconds.
// The engine follows CUSPWELL_TEST_ENGINE as in the tests ("MySQL" with the CUSPWELL_TEST_MYSQL_*
// variables). Run it with QT_QPA_PLATFORM=offscreen where there is no display.
//     build/tests/bench_import [photos] [rows] [own|screen]
//         rows patients and rows treatments (default 100,000); "photos": with a picture for every
//         tenth patient, ChkPhoto ticked; "own": the import's own work alone, without the floor
//         (for a profiler); "screen": the run through the screen alone
//     build/tests/bench_import full [photos] [rows]  rows over every table of the full import (the
//                                                    floor still covers Patients and Edit alone)
//     dump=<file> among the arguments writes every row the import's own work wrote into <file>.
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
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <functional>
#include <optional>
#include <vector>

#include <cstdio>

using namespace ImportFixture;

namespace {

// The columns the import writes: those its inserts name (the treatments' PatID is their link to
// the patient's new id).
const QStringList kPatientColumns = {
    "PatNo",   "EditNo", "FirstName", "LastName", "FatherName", "MatherName", "GrandFather", "PatName",
    "MainID",  "Fax",    "Phone",     "Work",     "Address",    "PicFileName", "PasNo",      "Notes",
    "Sex",     "Country", "FirstDR",  "TrDr",     "Sub2",       "PatKind",     "BirthDay",   "FirstVisit",
    "LastVisit", "Checked", "Posted", "EndEdit"};
// The order here matters twice: readRows selects the columns in this order, and insertAll binds
// the values back by position in the same order. ID is not named, so a fresh database numbers the
// inserted rows itself.
const QStringList kEditColumns = {
    "PatNo",        "PatID",    "DrNo",      "Code",     "Date",       "Main",       "MainID",   "Plan",
    "PatName",      "Sub1",     "Price",     "Units",    "MatColor",   "FirstDentName", "LastDentName",
    "DentCount",    "Sub2",     "QurtOfCircle", "TotalPrice", "TotalUnits", "DentName", "MasterClr", "Clr",
    "Hclr",         "TFClr",    "TRClr",     "ClrNDX",   "TfClrNDX",   "TrClrNDX",   "Hach",     "Note",
    "ObjectName",   "Posted",   "Checked"};

// A value as SQLite holds it.
struct StoredValue
{
    // The type says which of the fields below counts. The others keep their defaults, so values
    // left over from another type can't disturb a comparison.
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes; // a text's UTF-8, a blob's bytes
    // Member by member, so an integer 1 and a real 1.0 differ because their types differ, and two
    // NULLs are equal, unlike in SQL.
    bool operator==(const StoredValue&) const = default;
};

// Rows of a table, value after value.
struct StoredRows
{
    // The table and column names go into the SQL text as they stand, so they must be plain names
    // that need no quoting.
    QString table;
    QStringList columns;
    // One flat run, row after row. With the 28 patient columns, the first value of the second row
    // is at index 28. insertAll relies on this holding exactly rows times columns values.
    std::vector<StoredValue> values;
    qint64 rows = 0;
};

// The `columns` of every row of `table`, in the order of `key`.
std::optional<StoredRows> readRows(sqlite3* db, const QString& table, const QStringList& columns, const QString& key)
{
    StoredRows out{table, columns, {}, 0};
    // Identifiers can't be bound as parameters, so the statement is assembled as text. Ordering by
    // the key makes the result repeatable, which both the comparison and the re-insertion depend
    // on.
    const QByteArray sql =
        QStringLiteral("Select %1 From %2 Order By %3").arg(columns.join(QLatin1Char(',')), table, key).toUtf8();
    sqlite3_stmt* statement = nullptr;
    // A failed prepare leaves the statement null, so there is nothing to finalize before
    // returning.
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    // Taken from the statement and not from `columns`, because sameRows passes a single "*" that
    // expands to the whole table.
    const int count = sqlite3_column_count(statement);
    // Kept outside the loop so that the code which ended it can be examined afterwards:
    // SQLITE_DONE is the normal end, anything else an error midway.
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i) {
            StoredValue value;
            // This is the type of the stored value itself, not the declared type of the column. It
            // is asked for before the value is fetched, since SQLite leaves it undefined after a
            // conversion.
            value.type = sqlite3_column_type(statement, i);
            switch (value.type) {
            case SQLITE_INTEGER:
                value.integer = sqlite3_column_int64(statement, i);
                break;
            case SQLITE_FLOAT:
                value.real = sqlite3_column_double(statement, i);
                break;
            case SQLITE_TEXT: {
                // SQLite's pointer is good only until the next step or finalize, so the bytes are
                // copied. Asking for the length after the text gives the length of the UTF-8 form,
                // and embedded zero bytes survive.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                value.bytes = QByteArray(text, sqlite3_column_bytes(statement, i));
                break;
            }
            case SQLITE_BLOB: {
                const auto* blob = static_cast<const char*>(sqlite3_column_blob(statement, i));
                value.bytes = QByteArray(blob, sqlite3_column_bytes(statement, i));
                break;
            }
            // A NULL needs no more than its type; the remaining fields stay at their defaults.
            default:
                break;
            }
            out.values.push_back(std::move(value));
        }
        ++out.rows;
    }
    // Finalized before the outcome is looked at, so the statement is released on both ways out.
    // Rows gathered before an error are dropped: the caller gets either the complete table or
    // nothing.
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return out;
}

// For statements without result rows. Only success or failure comes back; the error text is not
// fetched.
bool execute(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The floor: every table's rows through one prepared insert, in one transaction; `marks` says
// when each table's rows were in.
bool insertAll(sqlite3* db, const std::vector<StoredRows>& tables, QStringList& marks)
{
    QElapsedTimer clock;
    clock.start();
    // IMMEDIATE takes the write lock now and not at the first insert. If that fails no transaction
    // is open, hence the plain return without a rollback.
    if (!execute(db, "BEGIN IMMEDIATE"))
        return false;
    bool ok = true;
    for (const StoredRows& table : tables) {
        const int count = int(table.columns.size());
        // The column names and as many question marks: three columns would give "(a,b,c) Values
        // (?,?,?)".
        const QByteArray sql = QStringLiteral("Insert Into %1 (%2) Values (%3)")
                                   .arg(table.table, table.columns.join(QLatin1Char(',')),
                                        QStringList(count, QStringLiteral("?")).join(QLatin1Char(',')))
                                   .toUtf8();
        sqlite3_stmt* insert = nullptr;
        // If this fails, `insert` is null and `ok` false: the row loop is skipped, finalizing null
        // does nothing, and the break below leads to the rollback.
        ok = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &insert, nullptr) == SQLITE_OK;
        // One pointer walks through all the values of the table and is never set back between
        // rows; the inner loop moves it by exactly one row each time.
        const StoredValue* value = table.values.data();
        for (qint64 row = 0; ok && row < table.rows; ++row) {
            // SQLite numbers parameters from 1, so the loop runs from 1 to count inclusive.
            for (int i = 1; i <= count; ++i, ++value) {
                switch (value->type) {
                case SQLITE_INTEGER:
                    sqlite3_bind_int64(insert, i, value->integer);
                    break;
                case SQLITE_FLOAT:
                    sqlite3_bind_double(insert, i, value->real);
                    break;
                case SQLITE_TEXT:
                    // SQLITE_STATIC makes SQLite use the bytes in place without a copy. That holds
                    // because `tables` is constant and outlives the statement; a temporary buffer
                    // here would need SQLITE_TRANSIENT.
                    sqlite3_bind_text(insert, i, value->bytes.constData(), int(value->bytes.size()), SQLITE_STATIC);
                    break;
                case SQLITE_BLOB:
                    sqlite3_bind_blob(insert, i, value->bytes.constData(), int(value->bytes.size()), SQLITE_STATIC);
                    break;
                default:
                    // Bindings survive a reset, so NULL has to be bound explicitly; otherwise the
                    // previous row's value would be inserted again.
                    sqlite3_bind_null(insert, i);
                    break;
                }
            }
            ok = sqlite3_step(insert) == SQLITE_DONE;
            // The statement must be reset before new values can be bound for the next row. The
            // result of the step is already in `ok`.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        if (!ok)
            break;
        // The clock runs on from before the BEGIN, so the times add up: if Patients is in at 300
        // ms and Edit at 800 ms, Edit took about 500 ms.
        marks.append(QStringLiteral("%1 in at %2 ms").arg(table.table).arg(clock.elapsed()));
    }
    // The commit is part of the floor's time, as it is of the import's. If it fails, control falls
    // through to the rollback, just as after a failed insert.
    if (ok && execute(db, "COMMIT"))
        return true;
    execute(db, "ROLLBACK");
    return false;
}

// Both databases hold the same Patients and Edit, every column and key.
bool sameRows(sqlite3* a, sqlite3* b)
{
    // "*" also takes in the key and the columns that the lists at the top leave out. Those were
    // not copied to the floor, so they match only if the import left them at what the database
    // gives by default, and numbered the rows in the same order.
    for (const auto& [table, key] : {std::pair{"Patients", "PatID"}, std::pair{"Edit", "ID"}}) {
        const auto left = readRows(a, QString::fromLatin1(table), {QStringLiteral("*")}, QString::fromLatin1(key));
        const auto right = readRows(b, QString::fromLatin1(table), {QStringLiteral("*")}, QString::fromLatin1(key));
        // A table that can't be read counts as different. Comparing the vectors covers every
        // value's type, number and bytes.
        if (!left || !right || left->rows != right->rows || left->values != right->values)
            return false;
    }
    return true;
}

// What the import showed, and when its steps started and had their rows in.
class TimedFeedback final : public RecordingFeedback
{
public:
    // The caller starts it immediately before the run; the marks are times since then.
    QElapsedTimer clock;
    QStringList marks;

    void stepStarted(const QString& step, qint64 rows) override
    {
        // The base class goes first, so its own recording goes on as usual and the mark is added
        // on top.
        RecordingFeedback::stepStarted(step, rows);
        marks.append(QStringLiteral("%1 from %2 ms").arg(step).arg(clock.elapsed()));
    }
    void stepFinished(const QString& step) override
    {
        RecordingFeedback::stepFinished(step);
        marks.append(QStringLiteral("its rows in at %1 ms").arg(clock.elapsed()));
    }
};

// What the success check needs: the patients present, and the treatments that found their patient.
struct Counts
{
    int patients = 0;
    int linkedTreatments = 0;
};

// Goes through DbConnection and not the SQLite handle, so it works on either engine. A treatment
// whose PatID is still null was written but not linked, and is left out of the count.
Counts countsOf(DbConnection& db)
{
    return {db.scalar(QStringLiteral("Select Count(*) From Patients")).toInt(),
            db.scalar(QStringLiteral("Select Count(*) From Edit Where PatID Is Not Null")).toInt()};
}

// Every row of the tables an import writes, a line a row with each value's type, in the order of
// their keys: two runs wrote the same when their files are the same.
bool dumpTables(DbConnection& db, const QString& path)
{
    // Truncating empties a file left by an earlier run, so the contents come from this run alone.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const char* table : {"Patients", "Edit", "Accounts", "Helth", "Notes", "Med", "MainMed", "ToothInfo", "MainEdit",
                              "Works", "Labs", "Orders", "Mat"}) {
        // A fresh query for each table. Forward-only spares Qt from caching the rows already
        // passed, which matters with tables of this size.
        QSqlQuery rows(db.database());
        rows.setForwardOnly(true);
        if (!rows.exec(QStringLiteral("Select * From %1 Order By 1").arg(QLatin1String(table))))
            return false;
        file.write(QByteArray("# ") + table + '\n');
        while (rows.next()) {
            QStringList values;
            for (int i = 0; i < rows.record().count(); ++i) {
                // A null becomes a bare "null", while a text that reads null becomes
                // "QString:null", so the two can't be confused. Doubles get 17 significant digits,
                // enough to tell any two different doubles apart.
                const QVariant value = rows.value(i);
                values.append(value.isNull() ? QStringLiteral("null")
                                             : QString::fromLatin1(value.typeName()) + QLatin1Char(':')
                                                   + (value.typeId() == QMetaType::Double
                                                          ? QString::number(value.toDouble(), 'g', 17)
                                                          : value.toString()));
            }
            file.write(values.join(QLatin1Char('|')).toUtf8() + '\n');
        }
    }
    return true;
}

// Each message is put on one line and cut to 200 characters, so long ones don't swamp the figures.
void printShown(const QStringList& texts)
{
    for (const QString& text : texts)
        std::printf("  %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).left(200)));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // QApplication has already taken out the options it knows itself; mid(1) drops the program's
    // name.
    QStringList args = app.arguments().mid(1);
    // Each keyword is removed as it is recognised, so the order of the arguments is free and what
    // remains at the end is the row count.
    const bool full = args.removeAll(QStringLiteral("full")) > 0;
    const bool photos = args.removeAll(QStringLiteral("photos")) > 0;
    const bool ownOnly = args.removeAll(QStringLiteral("own")) > 0;
    const bool screenOnly = args.removeAll(QStringLiteral("screen")) > 0;
    QString dumpPath;
    // With several dump arguments the last one wins; 5 is the length of "dump=".
    for (const QString& arg : std::as_const(args))
        if (arg.startsWith(QStringLiteral("dump=")))
            dumpPath = arg.mid(5);
    args.removeIf([](const QString& arg) { return arg.startsWith(QStringLiteral("dump=")); });
    // With neither "own" nor "screen" given, both parts run and the ratios between them can be
    // printed.
    const bool runOwn = !screenOnly;
    const bool runScreen = !ownOnly;
    const int argRows = args.isEmpty() ? 100000 : args.first().toInt();
    // The full import: a fifth patients, three tenths treatments, the rest over the other tables.
    const int rows = full ? argRows / 5 : argRows;
    // Multiplied before dividing, to keep the integer arithmetic exact for round numbers: a full
    // run of 100,000 gives 20,000 patients, 30,000 treatments and 50,000 rows for the other
    // tables.
    const int treatments = full ? argRows * 3 / 10 : argRows;
    // Holds the generated file and the pictures until main returns, and is then deleted with them.
    // Both runs read from it.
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
    // The patient numbers run from 1 to `rows` and wrap around. With 100,000 of each, treatment 1
    // goes to patient 2 and treatment 100,000 to patient 1, so each patient has one. Every number
    // exists, which is why all treatments are expected to be linked.
    for (int i = 1; i <= treatments; ++i)
        file.addRow(e, patientRow(ec, treatment(1 + i % rows, QStringLiteral("13-23"), QStringLiteral("13"), QStringLiteral("23"))));
    int others = 0;
    if (full) {
        // The remaining half over the other tables, in the proportions of a clinic's file.
        const int rest = argRows - rows - treatments;
        // Adds a table holding `share` percent of the rest, rounded down: 30 percent of 50,000 is
        // 15,000 rows. `row` gets an index from 0 and may leave columns out. The shares below add
        // up to 100.
        const auto add = [&](const QString& name, const QList<W::Column>& columns, int share,
                             const std::function<QVariantMap(int)>& row) {
            const int t = file.addTable(name, columns);
            const int n = rest * share / 100;
            for (int i = 0; i < n; ++i)
                file.addRow(t, patientRow(columns, row(i)));
            // Counts what was really generated, which rounding can make a little less than `rest`.
            others += n;
        };
        const QDateTime day = at(2020, 1, 2);
        add(QStringLiteral("Accounts"),
            {{"Date", W::DateTime}, {"Wit", W::Money}, {"Dep", W::Money}, {"Del", W::Money}, {"AccName", W::Text},
             {"Note", W::Text}, {"DrNo", W::Text}, {"Posted", W::Bool}, {"Checked", W::Bool}, {"No", W::Text}},
            30, [&](int i) {
                // Every tenth row names a lab and the others a patient. As only multiples of ten
                // get there, i % 50 yields just 0, 10, 20, 30 and 40: five lab names, which also
                // occur among the fifty in Works.
                return QVariantMap{{"Date", day}, {"Dep", 10.0 + i % 7},
                                   {"AccName", i % 10 == 0 ? QStringLiteral("مخبر %1").arg(i % 50)
                                                           : QStringLiteral("مريض %1").arg(1 + i % rows)}};
            });
        QList<W::Column> health = {{"PatNo", W::Long}, {"Date", W::DateTime}, {"Notes", W::Memo}, {"patName", W::Text},
                                   {"Posted", W::Bool}, {"Checked", W::Bool}};
        // Appends the columns h1 to h15; the rows below tick h3 alone.
        for (int h = 1; h <= 15; ++h)
            health.append({QStringLiteral("h%1").arg(h), W::Bool});
        add(QStringLiteral("Helth"), health, 8, [&](int i) {
            return QVariantMap{{"PatNo", 1 + i % rows}, {"Date", day}, {"h3", true}};
        });
        add(QStringLiteral("Notes"), {{"PatNo", W::Long}, {"PatName", W::Text}, {"Date", W::DateTime}, {"Notes", W::Memo}}, 10,
            [&](int i) { return QVariantMap{{"PatNo", 1 + i % rows}, {"Notes", QStringLiteral("ملاحظة")}}; });
        // Three consecutive rows share a ListID: rows 0 to 2 get 0, rows 3 to 5 get 1.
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
                // Fifty different lab names recur throughout the table, and PatNo wraps over the
                // existing patients as it does for the treatments.
                return QVariantMap{{"LabName", QStringLiteral("مخبر %1").arg(i % 50)}, {"PatNo", 1 + i % rows},
                                   {"LabPrice", 20.0}, {"Date", day}};
            });
        add(QStringLiteral("Mat"),
            {{"OrderName", W::Text}, {"MatNo", W::Text}, {"MatName", W::Text}, {"totIn", W::Double}, {"totout", W::Double},
             {"Qnty", W::Double}, {"unit", W::Text}, {"UnitPrice", W::Money}, {"TotPrice", W::Money}, {"Date", W::DateTime},
             {"ExpDate", W::DateTime}, {"rem", W::Memo}, {"Posted", W::Bool}, {"Checked", W::Bool}},
            15, [&](int i) {
                // Only twenty different OrderName values, so each recurs many times in a large
                // run.
                return QVariantMap{{"OrderName", QStringLiteral("موزع %1").arg(i % 20)}, {"MatName", "قفازات"}, {"TotPrice", 5.0}};
            });
    }
    const QString path = dir.filePath(QStringLiteral("old.mdb"));
    if (!file.write(path))
        return 1;
    const QString photoFolder = dir.filePath(QStringLiteral("Plib"));
    int pictures = 0;
    if (photos) {
        QDir().mkpath(photoFolder);
        // Patients 1, 11, 21 and so on, giving P1_1.jpg, P11_1.jpg: 10,000 files for 100,000
        // patients. The contents are 2048 filler bytes and not a real image; only files written in
        // full are counted.
        for (int i = 1; i <= rows; i += 10) {
            QFile picture(QDir(photoFolder).filePath(QStringLiteral("P%1_1.jpg").arg(i)));
            if (picture.open(QIODevice::WriteOnly) && picture.write(QByteArray(2048, 'j')) == 2048)
                ++pictures;
        }
    }
    // The generating is timed for information only; the measured runs use clocks started later.
    std::printf("generated %d patients, %d treatments, %d other rows and %d pictures in %lld ms\n", rows,
                treatments, others, pictures, timer.elapsed());

    // An engine that can't be tested here is a skip and not a failure: the reason is printed and
    // the exit code is 0.
    if (!TestProgramFolder::skipReason().isEmpty()) {
        std::printf("%s\n", qPrintable(TestProgramFolder::skipReason()));
        return 0;
    }
    const bool onSqlite = !TestProgramFolder::testOnMySql();
    const char* engine = onSqlite ? "SQLite" : "MariaDB";
    // Demands exact numbers, so surplus rows fail the check as much as lost ones.
    const auto imported = [&](const Counts& counts) {
        return counts.patients == rows && counts.linkedTreatments == treatments;
    };
    bool ok = true;

    // Filled in for the direct run only; the run through the screen sets the same options by its
    // boxes. The two folders that depend on the program folder follow once that exists.
    ImportChoice choice;
    choice.sourcePath = path;
    choice.photoFolder = photoFolder;
    choice.patients = choice.treatments = true;
    choice.photos = photos;
    if (full)
        choice.payments = choice.health = choice.notes = choice.prescriptions = choice.toothCards = choice.catalogue =
            choice.works = choice.materials = true;

    // -1 stands for "not measured"; the ratios at the end are printed only when the figures they
    // need are there.
    qint64 ownMs = -1;
    qint64 floorMs = -1;
    if (runOwn) {
        TestProgramFolder importFolder;
        if (!importFolder.isReady())
            return 1;
        auto db = importFolder.openConnection();
        // filePath returns the folder without a trailing slash, so one is added.
        choice.libPath = importFolder.filePath(QStringLiteral("Lib")) + QLatin1Char('/');
        choice.asideRoot = importFolder.filePath(QStringLiteral("Backup"));
        TimedFeedback feedback;
        // Started after the folder and the connection are ready, so that preparing them doesn't
        // count.
        feedback.clock.start();
        LegacyImport(*db, feedback).run(choice);
        // Read as soon as run returns, before the printing and counting below can add to it.
        ownMs = feedback.clock.elapsed();
        printShown(feedback.shown);
        const Counts counts = countsOf(*db);
        ok = ok && imported(counts);
        // dumpTables stands before the &&, so the file is written even when the counts were wrong,
        // which is when it is most useful.
        if (!dumpPath.isEmpty())
            ok = dumpTables(*db, dumpPath) && ok;
        std::printf("%s, the import's own work: %d patients, %d linked treatments in %lld ms (%s)\n", engine,
                    counts.patients, counts.linkedTreatments, ownMs, qPrintable(feedback.marks.join(QStringLiteral(", "))));

        // The floor works on the raw SQLite handle, so it exists on that engine alone.
        if (onSqlite && !ownOnly) {
            // The floor: the same rows, decoded already, into a fresh database.
            auto patientRows =
                readRows(db->sqliteHandle(), QStringLiteral("Patients"), kPatientColumns, QStringLiteral("PatID"));
            // Read before the floor's timer starts: the floor measures the inserting, not the
            // reading back.
            auto editRows = readRows(db->sqliteHandle(), QStringLiteral("Edit"), kEditColumns, QStringLiteral("ID"));
            TestProgramFolder floorFolder;
            if (!patientRows || !editRows || !floorFolder.isReady())
                return 1;
            auto floorDb = floorFolder.openConnection();
            std::vector<StoredRows> tables;
            // Moving avoids a second copy of all the values. Patients stays first, and the
            // printout below relies on these positions.
            tables.push_back(std::move(*patientRows));
            tables.push_back(std::move(*editRows));
            QElapsedTimer floorTimer;
            floorTimer.start();
            QStringList marks;
            const bool inserted = insertAll(floorDb->sqliteHandle(), tables, marks);
            // Taken before sameRows, which reads both databases in full and would distort the
            // figure.
            floorMs = floorTimer.elapsed();
            const bool same = inserted && sameRows(db->sqliteHandle(), floorDb->sqliteHandle());
            ok = ok && same;
            std::printf("SQLite, the floor: %lld patients and %lld treatments by prepared inserts in one transaction "
                        "in %lld ms (%s; %s)\n",
                        tables[0].rows, tables[1].rows, floorMs, qPrintable(marks.join(QStringLiteral(", "))),
                        same ? "the same rows as the import's" : "NOT the import's rows");
            // In a full run the import's time covers far more tables than the floor's, so dividing
            // them would mean nothing. Otherwise the divisor is at least 1, since a tiny run can
            // take 0 ms.
            if (full)
                std::printf("  (the full run writes other tables too: no ratio to the floor)\n");
            else
                std::printf("SQLite, the import's own work / the floor: %.2f (goal at most 2)\n",
                            double(ownMs) / double(qMax<qint64>(1, floorMs)));
        }
    }

    if (runScreen) {
        // A second fresh folder: on top of the rows of the first run the counts would no longer
        // match the generated numbers.
        TestProgramFolder fixture;
        // Has to come before TfrmGlobals connects, so that the connection is opened in the test's
        // folder.
        if (!fixture.isReady() || !useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn))
            return 1;
        TfrmGlobals globals;
        globals.ensureConnected();

        ScriptedPrompter prompter;
        TfrmImport::Hooks hooks;
        qint64 backupMs = -1;
        // Wraps the real backup only to time it, and hands its answer on unchanged. It writes to
        // backupMs by reference, so that variable must outlive the screen. The hook is set before
        // the screen is built because the constructor receives the hooks.
        hooks.backupBeforeImport = [&backupMs](QWidget* parent) {
            QElapsedTimer backup;
            backup.start();
            const bool taken = BackupCommands::BackupBeforeImport(parent);
            backupMs = backup.elapsed();
            return taken;
        };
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
        // Filling in the screen is not timed. The handler is called directly, and the time and the
        // counts are taken as soon as it returns, so this relies on the call lasting until the
        // import is over.
        timer.restart();
        screen.cxButton2Click();
        const qint64 ms = timer.elapsed();
        printShown(prompter.texts());
        DbConnection& db = *globals.FDMyCN;
        const Counts counts = countsOf(db);
        ok = ok && imported(counts);
        // The total includes the backup, and the last figure is the share of the goal used: 5000
        // ms prints as 0.50. A backup time of -1 means the hook was never called.
        std::printf("%s, through the screen: imported %d patients, %d linked treatments and %d photograph folders in "
                    "%lld ms (the backup %lld ms; goal under 10000 ms: %.2f of it)\n",
                    engine, counts.patients, counts.linkedTreatments,
                    int(QDir(fixture.filePath(QStringLiteral("Lib"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()),
                    ms, backupMs, double(ms) / 10000.0);
        // Left out when the import's own work was not run.
        if (ownMs >= 0)
            std::printf("%s, through the screen / the import's own work: %.2f\n", engine,
                        double(ms) / double(qMax<qint64>(1, ownMs)));
        if (floorMs >= 0 && !full)
            std::printf("SQLite, through the screen / the floor: %.2f\n", double(ms) / double(qMax<qint64>(1, floorMs)));
    }
    if (!ok)
        std::printf("the import did not write what it read\n");
    // Only the correctness checks decide the exit code. The time goals are printed but never fail
    // the run, so a slow machine doesn't break the tests.
    return ok ? 0 : 1;
}
