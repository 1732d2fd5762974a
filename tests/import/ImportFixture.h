/*
 * Supplies the columns, sample rows and feedback from which an import test is put together. A
 * column list describes a table for the writer, patient or treatment gives the values by column
 * name, and patientRow puts them in the order of that same list. Leaving a column out of the list
 * therefore drops its value from the rows too, which gives a file that lacks the column.
 * RecordingFeedback stands on the other side of the import: it notes the calls it gets and answers
 * them from fields set beforehand.
 */
#pragma once

// Shared pieces of the import tests: an older-edition file built with the test writer, and a
// feedback that records what the import showed and can cancel or refuse the backup.

#include "import/LegacyImport.h"
#include "tests/support/Jet4Writer.h"

#include <QDateTime>
#include <QStringList>

namespace ImportFixture {

using W = Jet4Writer;

// UTC keeps the value the same on every machine, with no hour lost or doubled by summer time.
// Without a time it is midnight: at(2003, 4, 5) is 5 April 2003, 00:00.
inline QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// The older edition's Patients columns, less those named in `leaveOut`.
inline QList<W::Column> patientColumns(const QStringList& leaveOut = {})
{
    // The order here is the column order of the table and, through patientRow, the order of the
    // values in each row.
    const QList<W::Column> all = {
        {"PatID", W::Long},      {"PatNo", W::Long},     {"EditNo", W::Text},    {"FirstName", W::Text},
        {"LastName", W::Text},   {"FatherName", W::Text}, {"Fax", W::Text},      {"Phone", W::Text},
        {"Work", W::Text},       {"Address", W::Text},   {"PicFileName", W::Text}, {"PasNo", W::Text},
        {"Notes", W::Memo},      {"Sex", W::Text},       {"Country", W::Text},   {"FirstDR", W::Text},
        {"TrDr", W::Text},       {"Sub2", W::Text},      {"PatKind", W::Text},   {"BirthDay", W::DateTime},
        {"FirstVisit", W::DateTime}, {"LastVisit", W::DateTime}, {"Checked", W::Bool}, {"Posted", W::Bool},
        {"EndEdit", W::Bool},    {"City", W::Text},      {"MainID", W::Long}};
    // The order is kept. Names are compared with their case, and a name in leaveOut that fits no
    // column changes nothing and gives no error.
    QList<W::Column> kept;
    for (const W::Column& c : all)
        if (!leaveOut.contains(c.name))
            kept.append(c);
    return kept;
}

// A patient row by column name, for the columns present.
inline QVariantList patientRow(const QList<W::Column>& columns, const QVariantMap& values)
{
    // A column without an entry in the map gets an invalid QVariant, and an entry without a column
    // is dropped silently. Nothing here is particular to patients, so rows of other tables can be
    // built the same way.
    QVariantList row;
    for (const W::Column& c : columns)
        row.append(values.value(c.name));
    return row;
}

// Only the ids and the two names vary; EditNo follows patNo, so 5 gives "E5". A null name becomes
// a missing value, while an empty but non-null one stays an empty text. The birthday in 1850 lies
// before 30 December 1899, day zero of Access dates. Columns not set here, such as Fax or TrDr,
// stay without a value.
inline QVariantMap patient(qint64 oldId, qint64 patNo, const QString& first, const QString& last)
{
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

inline QList<W::Column> editColumns(const QStringList& leaveOut = {})
{
    // As with the patients, this order decides the order of the values in a row.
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

// The tooth names come from the caller, but DentCount stays 3 and PatID stays 900 whatever is
// passed. TotalPrice is Price times Units, 150.5 × 2 = 301; a test that changes one of them in the
// returned map must change the total itself.
inline QVariantMap treatment(qint64 patNo, const QString& dentName, const QString& first, const QString& last)
{
    return {{"PatNo", patNo},      {"PatID", 900},           {"Code", QStringLiteral("ZZ")},
            {"Date", at(2003, 4, 5)}, {"Main", QStringLiteral("حشوات")}, {"MainID", QStringLiteral("7")},
            {"Plan", QStringLiteral("خطة")}, {"PatName", QStringLiteral("مريض")}, {"Price", 150.5},
            {"Units", 2.0},        {"FirstDentName", first}, {"LastDentName", last},
            {"DentCount", 3},      {"TotalPrice", 301.0},    {"DentName", dentName},
            {"Clr", 16711680},     {"TFClr", 65280},         {"ClrNDX", QStringLiteral("2")},
            {"Hach", 1},           {"Note", QStringLiteral("ملاحظة")}, {"ObjectName", QStringLiteral("FLfilling")},
            {"Posted", true},      {"Checked", true}};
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
    // A negative value never cancels.
    qint64 cancelAtRow = -1; // cancel when this many rows are done
    std::function<void()> onReconnect;

    void message(const QString& text) override { shown.append(text); }
    void stepStarted(const QString& step, qint64) override { steps.append(step); }
    // True lets the import go on. With cancelAtRow 10, a report of 9 continues and 10 stops; a
    // report that jumps from 8 to 12 stops too, because the test is not for equality.
    bool rowsDone(qint64 done) override { return cancelAtRow < 0 || done < cancelAtRow; }
    // The call is counted even when the answer is no, so a test can tell a refused backup from one
    // that was never asked for.
    bool beforeFirstEmptying() override
    {
        ++backups;
        return !refuseBackup;
    }
    void reconnect() override
    {
        // Counted before the callback, which therefore already sees the new number.
        ++reconnects;
        // Calling an empty std::function throws, so a test that sets no callback needs this check.
        if (onReconnect)
            onReconnect();
    }
    void runProgress(int, int) override {}
};

} // namespace ImportFixture
