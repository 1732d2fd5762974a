/*
 * Inserts, updates and deletes rows of Accounts, Works and Edit through one shared set of helpers.
 * Each table has a TableSpec listing its writable columns; bind() matches the caller's values
 * against it, converts them with stored(), and passes columns and parameters on to insertRow() or
 * updateRow(). The three writer namespaces add what differs: who owns a row, and how that owner is
 * written on insert and tested on update and delete. A column missing from its list cannot be
 * written, so a new database column has to be added there first.
 */
#include "accounts/rules/MoneyWriters.h"

#include "data/Money.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/KeyedUpdate.h"
#include "platform/db/SqlDates.h"
#include "platform/db/SqlValues.h"

#include <QDateTime>

namespace {

// A table as its writer knows it: the columns it may write, and which of them hold money.
struct TableSpec
{
    // Table and column names go into the SQL as text, since they cannot be bound as parameters;
    // they come from these fixed lists, not from the caller's keys.
    QString table;
    QString key;
    QStringList columns;
    // A subset of `columns` in the same spelling, because bind() looks names up here with regard
    // to case.
    QStringList money;
};

QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* name : list)
        out << QString::fromLatin1(name);
    return out;
}

const TableSpec& accountsSpec()
{
    // PatID and MainID are left out on purpose: they name the party, which insert() takes from its
    // own argument. ID is absent too, so passing it as a value makes bind() throw.
    static const TableSpec spec{
        QStringLiteral("Accounts"), QStringLiteral("ID"),
        names({"Date", "Date1", "Wit", "Dep", "Del", "AccName", "PatName", "Note", "DrNo", "Posted", "Checked", "DrID",
               "ClinicID", "No", "verNo", "Flg", "PatNo", "verflg", "Sub2", "DispKind"}),
        names({"Wit", "Dep", "Del"})};
    return spec;
}

const TableSpec& worksSpec()
{
    // LabID and PatID are ordinary columns here, so an update can move a work to another
    // laboratory or patient. UnitPrice is not listed as money and is stored unrounded.
    static const TableSpec spec{
        QStringLiteral("Works"), QStringLiteral("ID"),
        names({"LabID", "LabName", "PatID", "PatNO", "Name", "EditID", "Date", "GetDate", "WrkText", "DentName",
               "DentCount", "UnitPrice", "LabPrice", "PatPrice", "DayLater", "Don", "Posted", "Checked", "Note", "DrNo",
               "verno", "verflg"}),
        names({"LabPrice", "PatPrice"})};
    return spec;
}

const TableSpec& editSpec()
{
    // PatID is missing because EditWriter takes the patient as an argument. TotalUnits is rounded
    // like the money columns; Price is not.
    static const TableSpec spec{
        QStringLiteral("Edit"), QStringLiteral("ID"),
        names({"PatNo", "PatName", "DrNo", "Date", "Code", "Units", "Price", "FirstDentName", "LastDentName",
               "DentCount", "QurtOfCircle", "Clr", "Hclr", "MasterClr", "TFClr", "TRClr", "ClrNDX", "TfClrNDX",
               "TrClrNDX", "ObjectName", "TotalPrice", "TotalUnits", "MatColor", "Plan", "Main", "Sub1", "Sub2", "MainID",
               "DentName", "Note", "Hach", "Posted", "Checked", "verNo", "Del", "DrID", "ClinicID"}),
        names({"Del", "TotalPrice", "TotalUnits"})};
    return spec;
}

// The value a column stores.
QVariant stored(const QVariant& value, bool money)
{
    // Dates and booleans return at once in their database form. The remaining types go on to the
    // money rounding, where a value that is not numeric passes through unchanged.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return SqlDates::toDb(value.toDate());
    case QMetaType::QDateTime:
        return SqlDates::toDb(value.toDateTime());
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QString:
        if (value.toString().isNull())
            return QString(QLatin1String("")); // Qt would bind a null text as NULL
        break;
    default:
        break;
    }
    if (money && SqlValues::isNumeric(value))
        return Money::round(value.toDouble());
    return value;
}

// The columns and parameters of `values`, by the table's own spelling of each column; `skipped`
// names columns that come from elsewhere (the party) and are left out silently.
struct Bound
{
    QStringList columns;
    QVariantMap params;
};
Bound bind(const TableSpec& spec, const QVariantMap& values, const QStringList& skipped = {})
{
    Bound b;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Tested before the column search: these names are missing from the list, so they would
        // otherwise raise the error below.
        if (skipped.contains(it.key(), Qt::CaseInsensitive))
            continue;
        qsizetype at = -1;
        for (qsizetype i = 0; i < spec.columns.size() && at < 0; ++i)
            if (spec.columns.at(i).compare(it.key(), Qt::CaseInsensitive) == 0)
                at = i;
        // A misspelled column stops the write before any SQL runs, instead of being dropped
        // unnoticed.
        if (at < 0)
            throw DbError(QStringLiteral("%1 has no column %2 to write").arg(spec.table, it.key()));
        const QString column = spec.columns.at(at);
        // Keys differing only in case name the same column, and the first in map order wins: of
        // "DATE" and "Date", "DATE" is kept, as capitals sort first. Naming a column twice would
        // break the Insert.
        if (b.columns.contains(column))
            continue;
        b.columns << column;
        // The "v_" prefix keeps new values apart from the parameters of the Where clause, such as
        // RowKey and OwnerPat.
        b.params.insert(QStringLiteral("v_") + column, stored(it.value(), spec.money.contains(column)));
    }
    return b;
}

qint64 insertRow(DbConnection& db, const TableSpec& spec, const Bound& b)
{
    // Built from the same list, in the same order, as the column names, so each value lands under
    // its column.
    QStringList placeholders;
    for (const QString& column : b.columns)
        placeholders << QStringLiteral(":v_") + column;
    const ExecResult result = db.exec(QStringLiteral("Insert Into %1 (%2) Values (%3)")
                                          .arg(spec.table, b.columns.join(QLatin1Char(',')),
                                               placeholders.join(QLatin1Char(','))),
                                      b.params);
    bool ok = false;
    const qint64 key = result.lastInsertId.toLongLong(&ok);
    // The row key is what callers use for later updates, so an insert that reports none is treated
    // as failed.
    if (!ok || key < 1)
        throw DbError(QStringLiteral("لم تعد قاعدة البيانات رقم السطر الجديد"));
    return key;
}

// Updates the row `id` that also meets `owner` (its parameters in ownerParams).
void updateRow(DbConnection& db, const TableSpec& spec, qint64 id, Bound b, const QString& owner,
               const QVariantMap& ownerParams)
{
    QStringList sets;
    // arg() replaces both %1 marks, so Note becomes "Note=:v_Note".
    for (const QString& column : b.columns)
        sets << QStringLiteral("%1=:v_%1").arg(column);
    if (sets.isEmpty())
        sets << QStringLiteral("%1=%1").arg(spec.key); // nothing to change: only whether the row is there
    // `b` is this function's own copy, so the Where parameters can join the new values in one map.
    for (auto it = ownerParams.cbegin(); it != ownerParams.cend(); ++it)
        b.params.insert(it.key(), it.value());
    b.params.insert(QStringLiteral("RowKey"), id);
    QString sql = QStringLiteral("Update %1 Set %2 Where %3=:RowKey").arg(spec.table, sets.join(QLatin1Char(',')), spec.key);
    // The owner test narrows the key: a row with this id but another owner does not match and
    // stays as it is. With an empty owner the key alone decides.
    if (!owner.trimmed().isEmpty())
        sql += QStringLiteral(" And ") + owner;
    KeyedUpdate::run(db, sql, b.params);
}

bool removeRow(DbConnection& db, const TableSpec& spec, qint64 id, const QString& owner, QVariantMap params)
{
    params.insert(QStringLiteral("RowKey"), id);
    QString sql = QStringLiteral("Delete From %1 Where %2=:RowKey").arg(spec.table, spec.key);
    if (!owner.trimmed().isEmpty())
        sql += QStringLiteral(" And ") + owner;
    // False means that no row had both this key and this owner; that case is reported, not thrown.
    return db.exec(sql, params).rowsAffected > 0;
}

const QStringList kPartyColumns{QStringLiteral("PatID"), QStringLiteral("MainID")};

QString worksOwner(const WorksWriter::Owner& owner, QVariantMap& params)
{
    // Fills `params` as well as returning the text. Both owners set give "LabID=:OwnerLab And
    // PatID=:OwnerPat"; none set gives an empty text, and the row is then found by key alone.
    QStringList tests;
    if (owner.labId) {
        tests << QStringLiteral("LabID=:OwnerLab");
        params.insert(QStringLiteral("OwnerLab"), *owner.labId);
    }
    if (owner.patId) {
        tests << QStringLiteral("PatID=:OwnerPat");
        params.insert(QStringLiteral("OwnerPat"), *owner.patId);
    }
    return tests.join(QStringLiteral(" And "));
}

} // namespace

// Accounts -----------------------------------------------------------------------------------------

namespace AccountsWriter {

QStringList columns()
{
    return accountsSpec().columns;
}

qint64 insert(DbConnection& db, const PartyAccount::Party& party, const QVariantMap& values)
{
    // Any party columns among the values are dropped and then written from `party`, so a caller's
    // map cannot contradict the party it names.
    Bound b = bind(accountsSpec(), values, kPartyColumns);
    b.columns << QStringLiteral("PatID") << QStringLiteral("MainID");
    b.params.insert(QStringLiteral("v_PatID"), PartyAccount::patIdOf(party));
    b.params.insert(QStringLiteral("v_MainID"), PartyAccount::mainIdOf(party.kind));
    return insertRow(db, accountsSpec(), b);
}

void update(DbConnection& db, const PartyAccount::Party& party, qint64 id, const QVariantMap& values)
{
    // The party is tested but not written, so an edit cannot move a row to another party.
    // "OwnerID" must be the same in both calls, as one puts the name in the SQL and the other
    // binds it.
    updateRow(db, accountsSpec(), id, bind(accountsSpec(), values, kPartyColumns),
              PartyAccount::moneyCondition(party.kind, QStringLiteral("OwnerID")),
              PartyAccount::moneyParams(party, QStringLiteral("OwnerID")));
}

bool remove(DbConnection& db, const PartyAccount::Party& party, qint64 id)
{
    return removeRow(db, accountsSpec(), id, PartyAccount::moneyCondition(party.kind, QStringLiteral("OwnerID")),
                     PartyAccount::moneyParams(party, QStringLiteral("OwnerID")));
}

} // namespace AccountsWriter

// Works --------------------------------------------------------------------------------------------

namespace WorksWriter {

QStringList columns()
{
    return worksSpec().columns;
}

qint64 insert(DbConnection& db, const QVariantMap& values)
{
    return insertRow(db, worksSpec(), bind(worksSpec(), values));
}

void update(DbConnection& db, qint64 id, const QVariantMap& values, const Owner& owner)
{
    QVariantMap params;
    // Called in its own statement because it fills `params`; inside the updateRow() call the order
    // of evaluation would not be fixed. Old and new owner stay apart: moving a work from
    // laboratory 3 to 5 sets LabID=:v_LabID (5) where LabID=:OwnerLab (3).
    const QString condition = worksOwner(owner, params);
    updateRow(db, worksSpec(), id, bind(worksSpec(), values), condition, params);
}

bool remove(DbConnection& db, qint64 id, const Owner& owner)
{
    QVariantMap params;
    // Run first for the same reason as in update(): the parameters must be filled before they are
    // passed on.
    const QString condition = worksOwner(owner, params);
    return removeRow(db, worksSpec(), id, condition, params);
}

} // namespace WorksWriter

// Edit ---------------------------------------------------------------------------------------------

namespace EditWriter {

namespace {
const QStringList kPatient{QStringLiteral("PatID")};
}

QStringList columns()
{
    return editSpec().columns;
}

qint64 insert(DbConnection& db, qint64 patId, const QVariantMap& values)
{
    // A PatID among the values is skipped, and the `patId` argument is stored in its place.
    Bound b = bind(editSpec(), values, kPatient);
    b.columns << QStringLiteral("PatID");
    b.params.insert(QStringLiteral("v_PatID"), patId);
    return insertRow(db, editSpec(), b);
}

void update(DbConnection& db, qint64 patId, qint64 id, const QVariantMap& values)
{
    // The patient limits which row may change and is never rewritten, so a treatment stays with
    // its patient.
    updateRow(db, editSpec(), id, bind(editSpec(), values, kPatient), QStringLiteral("PatID=:OwnerPat"),
              {{QStringLiteral("OwnerPat"), patId}});
}

bool remove(DbConnection& db, qint64 patId, qint64 id)
{
    return removeRow(db, editSpec(), id, QStringLiteral("PatID=:OwnerPat"), {{QStringLiteral("OwnerPat"), patId}});
}

} // namespace EditWriter
