/*
 * Supplies the payment rules, total boxes and report inputs from which a party's account screen is
 * put together. paymentsPolicy gives a ledger its columns, its SQL and two callbacks. The
 * callbacks ask `shown` for the party when they run, so a policy built once follows the screen
 * from party to party. The report helpers take the clinic row from the globals they are given and
 * do nothing when it is missing.
 */
#include "accounts/PartyScreenParts.h"

#include "data/GridLedger.h"
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/MemTable.h"
#include "platform/report/ReportEngine.h"

#include <QLineEdit>

#include <exception>

namespace PartyScreenParts {

namespace {
const char* const kInsertPayment =
    " INSERT Into Accounts ( Date,Date1,Wit,Dep,Del,PatID,MainID,AccName,PatName,Note,DrNo,Posted,Checked,DrID,ClinicID,No)"
    " Values ( :Date,:Date1,:Wit,:Dep,:Del,:PatID,:MainID,:AccName,:PatName,:Note,:DrNo,:Posted,:Checked,:DrID,:ClinicID,:No )";
// The Where clause has owner parameters of its own, apart from the PatID and MainID being set, so
// a row of another party stays untouched even when its ID matches.
const char* const kUpdatePayment =
    "Update  Accounts Set Date=:Date,Date1=:Date1,Wit=:Wit,Dep=:Dep,Del=:Del,PatID=:PatID,MainID=:MainID,"
    "AccName=:AccName,PatName=:PatName,Note=:Note,DrNo=:DrNo,Posted=:Posted,Checked=:Checked,DrID=:DrID,"
    "ClinicID=:ClinicID,No=:No Where ID = :ID And PatID=:OwnerID And MainID=:OwnerIDKind";
} // namespace

// `shown` is copied into both callbacks, so whatever it captures must live as long as the policy
// is in use.
LedgerPolicy paymentsPolicy(PartyAccount::Kind kind, std::function<ShownParty()> shown)
{
    using Kind = LedgerColumn::Kind;
    const QVariant empty = QString(QLatin1String(""));
    const int mainId = PartyAccount::mainIdOf(kind);
    LedgerPolicy acc;
    // A payment keeps the time of day it was entered at when another of its cells is edited.
    acc.columns = {{QStringLiteral("Date"), Kind::Moment, {}, {}},
                   {QStringLiteral("Date1"), Kind::Moment, {}, {}},
                   {QStringLiteral("Wit"), Kind::Number, 0.0, {}},
                   {QStringLiteral("Dep"), Kind::Number, 0.0, {}},
                   {QStringLiteral("Del"), Kind::Number, 0.0, {}},
                   {QStringLiteral("AccName"), Kind::Text, empty, {}},
                   {QStringLiteral("PatName"), Kind::Text, empty, {}},
                   {QStringLiteral("Note"), Kind::Text, empty, {}},
                   {QStringLiteral("No"), Kind::Text, empty, {}},
                   {QStringLiteral("DrNo"), Kind::Text, empty, {}}};
    acc.insertSql = QString::fromLatin1(kInsertPayment);
    acc.updateSql = QString::fromLatin1(kUpdatePayment);
    // The party is read once for each new row, so its id and names belong together. Both dates
    // start as today at 00:00, and DrNo starts as the party's name.
    acc.newRowValues = [shown, mainId] {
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
    acc.imposedValues = [shown, kind, mainId] {
        // One reading of the id serves both the PatID that is written and the owner that is
        // matched, so the two cannot differ within a save.
        const qint64 id = shown().id;
        QVariantMap v{{QStringLiteral("PatID"), id},           {QStringLiteral("MainID"), mainId},
                      {QStringLiteral("Posted"), 0},           {QStringLiteral("Checked"), 0},
                      {QStringLiteral("DrID"), G().GUserID},   {QStringLiteral("ClinicID"), G().GClinicID}};
        const QVariantMap owner = PartyAccount::moneyParams({kind, id}, QStringLiteral("OwnerID"));
        // The owner's values join the same map because the update binds them together with the
        // column values.
        for (auto it = owner.cbegin(); it != owner.cend(); ++it)
            v.insert(it.key(), it.value());
        return v;
    };
    acc.commitOnColumnChange = true;
    acc.reportErrors = true;
    return acc;
}

QLineEdit* totalBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    // A figure reads left to right in the right-to-left screen: "-80", not "80-".
    box->setLayoutDirection(Qt::LeftToRight);
    return box;
}

QList<qint64> storedKeys(const GridLedger& ledger)
{
    QList<qint64> stored;
    // Rows with a key below 1 are passed over and grid order is kept: keys 5, 0, 8 give 5, 8.
    for (int r = 0; r < ledger.table().recordCount(); ++r)
        if (const qint64 key = ledger.keyOf(r); key >= 1)
            stored << key;
    return stored;
}

void registerClinic(ReportEngine& report, TfrmGlobals* globals)
{
    // Without globals or a clinic query nothing is registered.
    if (globals && globals->FDQuerySchool)
        report.registerDataset(QStringLiteral("frxDBDatasetClinic"), globals->FDQuerySchool, 0);
}

void putClinicLogo(ReportEngine& report, TfrmGlobals* globals)
{
    // An exception from reading or placing the logo ends here, so the caller can carry on with the
    // report.
    try {
        Dataset* school = globals ? globals->FDQuerySchool : nullptr;
        // The row must exist before its field is read; an empty logo leaves the template's picture
        // alone.
        if (school && school->isOpen() && !school->isEmpty()) {
            const QString logo = school->asString(QStringLiteral("SchoolLogo"));
            if (!logo.isEmpty())
                report.setPicture(QStringLiteral("Picture2"), logo);
        }
    } catch (const std::exception&) {
    }
}

} // namespace PartyScreenParts
