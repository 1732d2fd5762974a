/*
 * Holds what the laboratory and distributor screens have in common: the policy of their payments
 * ledger, their total boxes, and the preparation of rows and clinic data for reports. The payments
 * policy is a set of closures that look up the shown party each time they run and pass its kind
 * and id to AccountsWriter. For a report, rows are first copied into a separate table and rounded
 * there, so the ledger on screen keeps its exact values. The clinic's data set is registered
 * before the template is loaded and its logo is placed afterwards.
 */
#include "accounts/PartyScreenParts.h"

#include "accounts/AccountsLog.h"
#include "data/Money.h"
#include "data/MoneyWriters.h"
#include "data/GridLedger.h"
#include "data/LedgerValues.h"
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlDates.h"
#include "platform/report/ReportEngine.h"

#include <QLineEdit>

#include <exception>

namespace PartyScreenParts {

// Called inside the policies' closures, so a policy can be built without a connection; the error
// comes when a row is to be stored or deleted.
DbConnection& connected(DbConnection* db)
{
    if (!db)
        throw DbError(QStringLiteral("No database connection"));
    return *db;
}

LedgerPolicy paymentsPolicy(DbConnection* db, PartyAccount::Kind kind, std::function<ShownParty()> shown)
{
    using Kind = LedgerColumn::Kind;
    const QVariant empty = QString(QLatin1String(""));
    // Fixed by the kind, so it is worked out once; the id of the party can change while the screen
    // is open and is asked for at each use.
    const int mainId = PartyAccount::mainIdOf(kind);
    LedgerPolicy acc;
    // A payment keeps the time of day it was entered at when another of its cells is edited.
    acc.columns = {{QStringLiteral("Date"), Kind::Moment, {}, {}},
                   {QStringLiteral("Date1"), Kind::Moment, {}, {}},
                   {QStringLiteral("Wit"), Kind::Money, 0.0, {}},
                   {QStringLiteral("Dep"), Kind::Money, 0.0, {}},
                   {QStringLiteral("Del"), Kind::Money, 0.0, {}},
                   {QStringLiteral("AccName"), Kind::Text, empty, {}},
                   {QStringLiteral("PatName"), Kind::Text, empty, {}},
                   {QStringLiteral("Note"), Kind::Text, empty, {}},
                   {QStringLiteral("No"), Kind::Text, empty, {}},
                   {QStringLiteral("DrNo"), Kind::Text, empty, {}}};
    acc.roundMoney = Money::round;
    // The row is the party's the grid shows (its kind and id), whatever its cells say; an update
    // touches only a row of that party.
    acc.write = [db, shown, kind](qint64 key, const QVariantMap& values) {
        // Kind and id together name the party. As in the items ledgers, a key below 1 is inserted
        // and the new key returned, and any other is updated and returned unchanged.
        const PartyAccount::Party party{kind, shown().id};
        if (key < 1)
            return AccountsWriter::insert(connected(db), party, values);
        AccountsWriter::update(connected(db), party, key, values);
        return key;
    };
    acc.remove = [db, shown, kind](qint64 key) { AccountsWriter::remove(connected(db), {kind, shown().id}, key); };
    acc.newRowValues = [shown, mainId] {
        // One snapshot supplies id, name and full name, so they agree with each other. DrNo
        // receives the party's name, and ClrIndx and MainID the same number.
        const ShownParty party = shown();
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        return QVariantMap{{QStringLiteral("PatID"), party.id},         {QStringLiteral("Date"), today},
                           {QStringLiteral("Date1"), today},            {QStringLiteral("AccName"), party.name},
                           {QStringLiteral("PatName"), party.fullName}, {QStringLiteral("Checked"), false},
                           {QStringLiteral("Posted"), false},           {QStringLiteral("DrNo"), party.name},
                           {QStringLiteral("ClrIndx"), mainId},         {QStringLiteral("MainID"), mainId}};
    };
    // The row belongs to the party the grid shows, whatever its cells say; a saved payment is new
    // again until it is posted; the user and clinic are the login's.
    acc.imposedValues = [shown, mainId] {
        return QVariantMap{{QStringLiteral("PatID"), shown().id},  {QStringLiteral("MainID"), mainId},
                           {QStringLiteral("Posted"), 0},          {QStringLiteral("Checked"), 0},
                           {QStringLiteral("DrID"), G().GUserID},  {QStringLiteral("ClinicID"), G().GClinicID}};
    };
    // The works and materials policies leave this switch and the next as they are by default.
    acc.commitOnColumnChange = true;
    acc.reportErrors = true;
    return acc;
}

// The parent owns the box and deletes it; the caller just keeps the pointer.
QLineEdit* totalBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    // A figure reads left to right in the right-to-left screen: "-80", not "80-".
    box->setLayoutDirection(Qt::LeftToRight);
    return box;
}

// Keeps the ledger's row order and leaves out rows not stored yet: keys 12, 0 and 15 give 12 and
// 15.
QList<qint64> storedKeys(const GridLedger& ledger)
{
    QList<qint64> stored;
    for (int r = 0; r < ledger.table().recordCount(); ++r)
        if (const qint64 key = ledger.keyOf(r); key >= 1)
            stored << key;
    return stored;
}

void copyForReport(const AbstractDataset& source, MemTable& copy, const QStringList& moneyFields,
                   const QStringList& dayFields)
{
    copy.loadFrom(source);
    for (int r = 0; r < copy.recordCount(); ++r) {
        for (const QString& field : moneyFields) {
            // A field the rows do not have is skipped, so one list of names can serve tables that
            // lack some of them.
            if (!copy.hasField(field))
                continue;
            const QVariant v = copy.value(r, field);
            // An empty cell stays empty and is not printed as a zero. A text that is no number is
            // likewise left as it stands.
            if (LedgerValues::isEmptyCell(v, false))
                continue;
            if (const auto number = LedgerValues::toNumber(v))
                copy.setValue(r, field, Money::round(*number));
        }
        for (const QString& field : dayFields) {
            if (!copy.hasField(field))
                continue;
            // A value that holds no valid date is kept unchanged rather than blanked.
            const QDate day = SqlDates::dayOf(copy.value(r, field));
            if (day.isValid())
                copy.setValue(r, field, day);
        }
    }
}

// Copies everything first, then removes the untouched new rows from the bottom up, so that
// positions still to be tested keep matching the ledger. With rows 1 and 3 of four untouched, 3
// goes first and then 1; from the top, removing 1 would move row 3 to position 2 and it would be
// missed.
void copyForReport(const GridLedger& ledger, MemTable& copy, const QStringList& moneyFields, const QStringList& dayFields)
{
    copyForReport(ledger.table(), copy, moneyFields, dayFields);
    // The copy keeps the ledger's row order: an empty new row is found by its position.
    for (int r = ledger.table().recordCount() - 1; r >= 0; --r)
        if (ledger.isUntouchedNew(r) && r < copy.recordCount())
            copy.removeRow(r);
}

// Without globals or the clinic query nothing is registered.
void registerClinic(ReportEngine& report, TfrmGlobals* globals)
{
    if (globals && globals->FDQuerySchool)
        report.registerDataset(QStringLiteral("frxDBDatasetClinic"), globals->FDQuerySchool, 0);
}

void putClinicLogo(ReportEngine& report, TfrmGlobals* globals)
{
    // The logo is optional: a failure while reading or placing it is logged and the report goes on
    // without the picture.
    try {
        Dataset* school = globals ? globals->FDQuerySchool : nullptr;
        if (school && school->isOpen() && !school->isEmpty()) {
            const QString logo = school->asString(QStringLiteral("SchoolLogo"));
            if (!logo.isEmpty())
                report.setPicture(QStringLiteral("Picture2"), logo);
        }
    } catch (const std::exception& error) {
        qCInfo(lcAccounts) << "logo not loaded:" << error.what();
    }
}

} // namespace PartyScreenParts
