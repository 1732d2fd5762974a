/*
 * Describes an older-edition database as plain data, writes it to disk with the test writer, and
 * records what an import reports back. Each table builder returns a plan of columns and name-keyed
 * rows, which a test may alter before handing it to writeFile; patientRow then turns each row into
 * values in column order. The tables lean on each other through two patients, number 12 (سامر
 * حداد) and number 13 (رنا عيسى), and through shared laboratory and distributor names. Changing a
 * name or number in one builder therefore changes what the rows of the others match.
 */
#pragma once

// Shared pieces of the import tests: an older-edition file built with the test writer, and a
// feedback that records what the import showed and can cancel or refuse the backup.

#include "import/LegacyImport.h"
#include "tests/support/Jet4Writer.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QStringList>

namespace ImportFixture {

using W = Jet4Writer;

// Fixed to UTC, so a value is the same on every machine and no hour is skipped or doubled by a
// daylight-saving change. Seconds are zero.
inline QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// The older edition's Patients columns, less those named in `leaveOut`.
inline QList<W::Column> patientColumns(const QStringList& leaveOut = {})
{
    // The order here is the column order of the written table. Names in `leaveOut` are compared
    // with their case, and a name that isn't in the list is ignored without a word, so a misspelt
    // one leaves the table complete.
    const QList<W::Column> all = {
        {"PatID", W::Long},      {"PatNo", W::Long},     {"EditNo", W::Text},    {"FirstName", W::Text},
        {"LastName", W::Text},   {"FatherName", W::Text}, {"Fax", W::Text},      {"Phone", W::Text},
        {"Work", W::Text},       {"Address", W::Text},   {"PicFileName", W::Text}, {"PasNo", W::Text},
        {"Notes", W::Memo},      {"Sex", W::Text},       {"Country", W::Text},   {"FirstDR", W::Text},
        {"TrDr", W::Text},       {"Sub2", W::Text},      {"PatKind", W::Text},   {"BirthDay", W::DateTime},
        {"FirstVisit", W::DateTime}, {"LastVisit", W::DateTime}, {"Checked", W::Bool}, {"Posted", W::Bool},
        {"EndEdit", W::Bool},    {"City", W::Text},      {"MainID", W::Long}};
    QList<W::Column> kept;
    for (const W::Column& c : all)
        if (!leaveOut.contains(c.name))
            kept.append(c);
    return kept;
}

// A patient row by column name, for the columns present.
inline QVariantList patientRow(const QList<W::Column>& columns, const QVariantMap& values)
{
    // The row gets exactly one value per column, in column order, whatever the map holds. A column
    // without a key gets an invalid QVariant, and a key without a column is dropped, which is what
    // lets the same values serve a table built with `leaveOut`. A misspelt key therefore shows up
    // only as a missing value.
    QVariantList row;
    for (const W::Column& c : columns)
        row.append(values.value(c.name));
    return row;
}

// A null name becomes an invalid QVariant, while an empty string stays a string value, so both
// kinds of missing name can be written.
inline QVariantMap patient(qint64 oldId, qint64 patNo, const QString& first, const QString& last)
{
    // EditNo is derived from the number: patNo 12 gives "E12". The birth day of 1850 lies before
    // day zero of Jet dates, 30 December 1899, so it is a negative day number there; the two
    // visits carry a time of day and so a fraction.
    return {{"PatID", oldId},
            {"PatNo", patNo},
            {"EditNo", QStringLiteral("E%1").arg(patNo)},
            {"FirstName", first.isNull() ? QVariant() : QVariant(first)},
            {"LastName", last.isNull() ? QVariant() : QVariant(last)},
            {"FatherName", QStringLiteral("أحمد")},
            {"Phone", QStringLiteral("0999")},
            {"Notes", QStringLiteral("ملاحظة طويلة")},
            {"Sex", QStringLiteral("ذكر")},
            {"FirstDR", QStringLiteral("د. سامي")},
            {"BirthDay", at(1850, 3, 4)},
            {"FirstVisit", at(2001, 2, 3, 9, 15)},
            {"LastVisit", at(2002, 5, 6, 17, 45)},
            {"Checked", true},
            {"Posted", false},
            {"EndEdit", true},
            {"City", QStringLiteral("حلب")}};
}

// Columns of the treatments table, filtered like those of the patients. MainID is text here but a
// whole number in patientColumns, so the two lists can't share an entry.
inline QList<W::Column> editColumns(const QStringList& leaveOut = {})
{
    const QList<W::Column> all = {
        {"PatNo", W::Long},    {"PatID", W::Long},     {"Code", W::Text},       {"Date", W::DateTime},
        {"Main", W::Text},     {"MainID", W::Text},    {"Plan", W::Text},       {"PatName", W::Text},
        {"Sub1", W::Text},     {"Price", W::Money},    {"Units", W::Double},     {"MatColor", W::Text},
        {"FirstDentName", W::Text}, {"LastDentName", W::Text}, {"DentCount", W::Long}, {"Sub2", W::Text},
        {"QurtOfCircle", W::Long}, {"TotalPrice", W::Money}, {"TotalUnits", W::Double}, {"DentName", W::Text},
        {"Clr", W::Long},      {"TFClr", W::Long},     {"TRClr", W::Long},      {"ClrNDX", W::Text},
        {"TfClrNDX", W::Long}, {"TrClrNDX", W::Long},  {"Hach", W::Long},       {"Note", W::Memo},
        {"ObjectName", W::Text}, {"Posted", W::Bool},  {"Checked", W::Bool}};
    QList<W::Column> kept;
    for (const W::Column& c : all)
        if (!leaveOut.contains(c.name))
            kept.append(c);
    return kept;
}

// PatID is always 900, which is neither of the ids 1 and 2 that patients() gives out; only `patNo`
// ties the row to a patient.
inline QVariantMap treatment(qint64 patNo, const QString& dentName, const QString& first, const QString& last)
{
    // The amounts agree with each other: 150.5 times 2.0 units is the total of 301.0. DentCount
    // takes no part in that. Columns not named here, such as Sub1 and MatColor, stay without a
    // value.
    return {{"PatNo", patNo},      {"PatID", 900},           {"Code", QStringLiteral("ZZ")},
            {"Date", at(2003, 4, 5)}, {"Main", QStringLiteral("حشوات")}, {"MainID", QStringLiteral("7")},
            {"Plan", QStringLiteral("خطة")}, {"PatName", QStringLiteral("مريض")}, {"Price", 150.5},
            {"Units", 2.0},        {"FirstDentName", first}, {"LastDentName", last},
            {"DentCount", 3},      {"TotalPrice", 301.0},    {"DentName", dentName},
            {"Clr", 16711680},     {"TFClr", 65280},         {"ClrNDX", QStringLiteral("2")},
            {"Hach", 1},           {"Note", QStringLiteral("ملاحظة")}, {"ObjectName", QStringLiteral("FLfilling")},
            {"Posted", true},      {"Checked", true}};
}

// A table of the older file: columns and rows by column name.
struct SourceTablePlan
{
    QString name;
    QList<W::Column> columns;
    // A row may leave out any column; patientRow fills the gap.
    QList<QVariantMap> rows;
};

// Returns the path of the written file, or an empty string when writing failed, so a caller should
// test the result before importing. `dir` must outlive every use of the file, since QTemporaryDir
// by default deletes its contents when destroyed.
inline QString writeFile(const QTemporaryDir& dir, const QList<SourceTablePlan>& tables)
{
    W file;
    for (const SourceTablePlan& plan : tables) {
        // The number returned by addTable is what addRow needs, so a table is added before its
        // rows.
        const int t = file.addTable(plan.name, plan.columns);
        for (const QVariantMap& values : plan.rows)
            file.addRow(t, patientRow(plan.columns, values));
    }
    // The file name is fixed: a second call with the same folder aims at the same path. Use
    // another folder for a second file.
    const QString path = dir.filePath(QStringLiteral("old.mdb"));
    return file.write(path) ? path : QString();
}

// Builds a column list from name and type pairs, keeping their order. Names are read as Latin-1,
// so they must be plain Latin text, unlike the Arabic cell values.
inline QList<W::Column> columns(std::initializer_list<std::pair<const char*, W::Type>> list, const QStringList& leaveOut = {})
{
    QList<W::Column> out;
    for (const auto& [name, type] : list)
        if (!leaveOut.contains(QString::fromLatin1(name)))
            out.append({QString::fromLatin1(name), type});
    return out;
}

inline SourceTablePlan patients()
{
    const auto pc = patientColumns();
    SourceTablePlan plan{QStringLiteral("Patients"), pc, {}};
    // PatID (1, 2) and PatNo (12, 13) differ on purpose of matching: a row linked by the wrong one
    // finds no patient here.
    plan.rows = {patient(1, 12, QStringLiteral("سامر"), QStringLiteral("حداد")),
                 patient(2, 13, QStringLiteral("رنا"), QStringLiteral("عيسى"))};
    return plan;
}

// Payments that name their party by text alone: PatID is 555 on every row and belongs to no
// patient here. Date is a text column, which is what allows a row whose date can't be read.
inline SourceTablePlan payments()
{
    SourceTablePlan plan{QStringLiteral("Accounts"),
                         columns({{"Date", W::Text}, {"Wit", W::Money}, {"Dep", W::Money}, {"Del", W::Money},
                                  {"AccName", W::Text}, {"Note", W::Text}, {"DrNo", W::Text}, {"Posted", W::Bool},
                                  {"Checked", W::Bool}, {"No", W::Text}, {"PatID", W::Long}}),
                         {}};
    // Amounts come as `dep`, then `wit`. Del, Note, DrNo and Checked are left without a value.
    const auto pay = [](const char* name, double dep, double wit, const QVariant& date = QStringLiteral("2020-01-02 10:00:00")) {
        return QVariantMap{{"Date", date}, {"Dep", dep}, {"Wit", wit}, {"AccName", QString::fromUtf8(name)},
                           {"Posted", true}, {"No", QStringLiteral("7")}, {"PatID", 555}};
    };
    plan.rows = {pay("سامر حداد", 100, 0),       // a patient's and a laboratory's name: the laboratory's
                 pay("رنا عيسى", 40, 0),          // a patient
                 pay("مخبر النور", 0, 70),        // a laboratory
                 pay("الموزع الأول", 0, 25),      // a distributor
                 pay("أحد ما", 5, 0),             // nobody
                 pay("رنا عيسى", 1, 0, QStringLiteral("غداً")), // no date: the row fails
                 pay("", 3, 0)};                           // no name: the clinic's cash book
    // Takes Posted off the 40 payment of رنا عيسى, so that cell has no value instead of false. The
    // index depends on the order of the rows above.
    plan.rows[1].remove(QStringLiteral("Posted"));
    return plan;
}

// Laboratory orders. The first uses سامر حداد as a laboratory name, which is also the name of
// patient 12; that is the double meaning the first row of payments() relies on.
inline SourceTablePlan works()
{
    SourceTablePlan plan{QStringLiteral("Works"),
                         columns({{"LabName", W::Text}, {"PatID", W::Long}, {"PatNo", W::Long}, {"Date", W::Text},
                                  {"DentName", W::Text}, {"GetDate", W::DateTime}, {"LabPrice", W::Money},
                                  {"PatPrice", W::Money}, {"DentCount", W::Long}, {"Don", W::Bool}, {"Name", W::Text},
                                  {"WrkText", W::Memo}, {"DayLater", W::Long}, {"Posted", W::Bool}, {"Checked", W::Bool}}),
                         {}};
    // PatID 999 matches no patient here, so `patNo` is the only usable link. GetDate and PatPrice
    // have no value.
    const auto work = [](const QVariant& lab, qint64 patNo, double price, const QVariant& date = QStringLiteral("2020-01-03")) {
        return QVariantMap{{"LabName", lab}, {"PatID", 999},     {"PatNo", patNo},  {"Date", date},
                           {"DentName", QStringLiteral("11-")}, {"LabPrice", price}, {"Name", QStringLiteral("تاج")},
                           {"Don", true}, {"DayLater", 3}};
    };
    // Without the last row, whose date is no date, مخبر النور comes to 30 + 20 = 50; were that row
    // taken in, it would be 51. The missing laboratory name appears both as an invalid QVariant
    // and as a null string.
    plan.rows = {work(QStringLiteral("سامر حداد"), 12, 50), work(QStringLiteral("مخبر النور"), 13, 30),
                 work(QStringLiteral("مخبر النور"), 12, 20), work(QVariant(), 13, 10), work(QString(), 12, 5),
                 work(QStringLiteral("مخبر النور"), 12, 1, QStringLiteral("أمس"))}; // fails silently
    return plan;
}

// TotPrice is a text column, so one row can hold a word where a number belongs. The readable
// totals are 30 + 20 = 50 for الموزع الأول, the distributor also named in payments(), and 5 for
// موزع آخر.
inline SourceTablePlan materials()
{
    SourceTablePlan plan{QStringLiteral("Mat"),
                         columns({{"OrderName", W::Text}, {"MatNo", W::Text}, {"MatName", W::Text}, {"totIn", W::Double},
                                  {"totout", W::Double}, {"Qnty", W::Double}, {"unit", W::Text}, {"UnitPrice", W::Money},
                                  {"TotPrice", W::Text}, {"Date", W::DateTime}, {"ExpDate", W::DateTime}, {"rem", W::Memo},
                                  {"Posted", W::Bool}, {"Checked", W::Bool}}),
                         {}};
    const auto mat = [](const char* order, const QVariant& total) {
        return QVariantMap{{"OrderName", QString::fromUtf8(order)}, {"MatName", QStringLiteral("قفازات")},
                           {"Qnty", 2.0}, {"TotPrice", total}, {"Date", at(2020, 2, 3)}};
    };
    plan.rows = {mat("الموزع الأول", QStringLiteral("30")), mat("الموزع الأول", QStringLiteral("20")),
                 mat("موزع آخر", QStringLiteral("5")), mat("موزع آخر", QStringLiteral("كثير"))}; // fails silently
    return plan;
}

// One layout for any table of this shape, with name and code from the caller. The second row
// appends "2" to the code: "AB" gives "AB" and "AB2".
inline SourceTablePlan catalogue(const QString& name, const QString& code)
{
    SourceTablePlan plan{name,
                         columns({{"MnuCode", W::Text}, {"No", W::Long}, {"Code", W::Text}, {"Price", W::Money},
                                  {"Units", W::Double}, {"Main", W::Text}, {"Sub1", W::Text}, {"Sub2", W::Text},
                                  {"VerNo", W::Long}, {"VerFlg", W::Long}, {"Color", W::Long}, {"Clr", W::Long},
                                  {"TFclr", W::Long}, {"THclr", W::Long}, {"Hach", W::Long}, {"DrNo", W::Text},
                                  {"Posted", W::Bool}, {"Checked", W::Bool}}),
                         {}};
    // Sub1 is given as a number although its column is text. The second row has neither Price nor
    // Main, so it covers an entry with those cells missing.
    plan.rows = {{{"MnuCode", code}, {"No", 1}, {"Code", code}, {"Price", 10}, {"Main", QStringLiteral("حشوات")},
                  {"Sub1", 5}},
                 {{"MnuCode", code + "2"}, {"No", 2}, {"Code", code + "2"}, {"Color", 16711680}}};
    return plan;
}

// One row with a readable date, for patient 13, and one whose date is plain words, for patient 12.
// Only h3 is set; the other h columns have no value, which is not the same as false.
inline SourceTablePlan health()
{
    return {QStringLiteral("Helth"),
            columns({{"PatNo", W::Long}, {"Date", W::Text}, {"h1", W::Bool}, {"h2", W::Bool}, {"h3", W::Bool},
                     {"h4", W::Bool}, {"h5", W::Bool}, {"h6", W::Bool}, {"h7", W::Bool}, {"h8", W::Bool},
                     {"h9", W::Bool}, {"h10", W::Bool}, {"h11", W::Bool}, {"h12", W::Bool}, {"h13", W::Bool},
                     {"h14", W::Bool}, {"h15", W::Bool}, {"Notes", W::Memo}, {"patName", W::Text},
                     {"Posted", W::Bool}, {"Checked", W::Bool}}),
            {{{"PatNo", 13}, {"Date", "2020-01-01"}, {"h3", true}, {"Notes", "سكري"}},
             {{"PatNo", 12}, {"Date", "ليس تاريخاً"}, {"h3", true}, {"Notes", "ضغط"}}}};
}

// Patient 12 exists in patients(), while 77 does not, so the second note has no owner. Neither row
// has a name or date to fall back on.
inline SourceTablePlan notes()
{
    return {QStringLiteral("Notes"),
            columns({{"PatNo", W::Long}, {"PatName", W::Text}, {"Date", W::DateTime}, {"Notes", W::Memo}}),
            {{{"PatNo", 12}, {"Notes", "ملاحظة"}}, {{"PatNo", 77}, {"Notes", "يتيمة"}}}};
}

// Tooth cards: the first carries the number of patient 12 but the name of patient 13; the second
// names nobody.
inline SourceTablePlan toothCards()
{
    // Canal3 is a number column among text ones, hence 21.5. The second card still carries a
    // number, 13, that exists in patients(); only its name is unknown.
    return {QStringLiteral("ToothInfo"),
            columns({{"PatNo", W::Long}, {"PatName", W::Text}, {"Date", W::DateTime}, {"Canal1", W::Text},
                     {"Canal2", W::Text}, {"Canal3", W::Double}, {"Canal4", W::Text}, {"canal1Note", W::Text},
                     {"canal2Note", W::Text}, {"canal3Note", W::Text}, {"canal4Note", W::Text},
                     {"CanalCounts", W::Long}, {"CountNote", W::Text}, {"ToothNo", W::Text}}),
            {{{"PatNo", 12}, {"PatName", "رنا عيسى"}, {"Canal1", "a"}, {"Canal3", 21.5}, {"CanalCounts", 3}, {"ToothNo", "16"}},
             {{"PatNo", 13}, {"PatName", "لا أحد"}, {"Canal1", "b"}, {"ToothNo", "21"}}}};
}

// The first line has a patient number and no name, the second a name and no number. That name
// belongs to patient 13.
inline SourceTablePlan prescriptionLines()
{
    return {QStringLiteral("Med"),
            columns({{"PatNo", W::Long}, {"ListID", W::Long}, {"ListDate", W::DateTime}, {"MedName", W::Text},
                     {"Notes", W::Text}, {"PatName", W::Text}}),
            {{{"PatNo", 12}, {"ListID", 4}, {"MedName", "Amoxil"}},
             {{"ListID", 5}, {"MedName", "Brufen"}, {"PatName", "رنا عيسى"}}}};
}

// Lists Amoxil but not Brufen, so of the two medicines in prescriptionLines() only one has an
// entry here.
inline SourceTablePlan medicines()
{
    return {QStringLiteral("MainMed"),
            columns({{"MedName", W::Text}, {"MedNotes", W::Memo}, {"MedCom", W::Text}, {"MedNo", W::Long}}),
            {{{"MedName", "Amoxil"}, {"MedNo", 9}}}};
}

// Records what the import showed; cancels at a given row, refuses the backup when told.
class RecordingFeedback : public ImportFeedback
{
public:
    QStringList shown;
    QStringList steps;
    int reconnects = 0;
    int backups = 0;
    bool refuseBackup = false;
    qint64 cancelAtRow = -1; // cancel when this many rows are done (of `cancelInStep`, when set)
    QString cancelInStep;
    QStringList finished; // the steps whose rows were in
    // Both hooks are optional; an empty one is skipped. They run inside the import's own call, so
    // whatever they do happens before the import goes on.
    std::function<void()> onReconnect;
    std::function<void(const QString&)> onStepFinished;

    void message(const QString& text) override { shown.append(text); }
    // The last entry also tells rowsDone which step is running, so a step must be announced before
    // its rows are reported.
    void stepStarted(const QString& step, qint64) override { steps.append(step); }
    bool rowsDone(qint64 done) override
    {
        // With a step named, rows of other steps never cancel, and neither do rows reported before
        // any step has started.
        if (!cancelInStep.isEmpty() && (steps.isEmpty() || steps.last() != cancelInStep))
            return true;
        // False asks the import to stop. With cancelAtRow 2, a report of 1 goes on and a report of
        // 2 or more stops; 0 stops at the first report. The default of -1 never stops, even when
        // `cancelInStep` is set.
        return cancelAtRow < 0 || done < cancelAtRow;
    }
    void stepFinished(const QString& step) override
    {
        // Recorded before the hook runs, so the hook already finds this step in `finished`.
        finished.append(step);
        if (onStepFinished)
            onStepFinished(step);
    }
    bool beforeFirstEmptying() override
    {
        // Counted even when the answer is a refusal, so a test can tell a refused backup from one
        // that was never asked for.
        ++backups;
        return !refuseBackup;
    }
    void reconnect() override
    {
        // Raised before the hook, which therefore sees 1 during the first reconnect.
        ++reconnects;
        if (onReconnect)
            onReconnect();
    }
    // Progress is discarded; a test can't learn from this class how often it was reported.
    void runProgress(int, int) override {}
};

} // namespace ImportFixture
