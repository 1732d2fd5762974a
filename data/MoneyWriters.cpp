/*
 * Builds and runs the inserts, updates and deletes of the Accounts, Works and Edit tables. A
 * TableSpec says which columns a caller may name; bind() checks the names against it and converts
 * the values through stored(), and insertRow(), updateRow() and removeRow() make the statements.
 * The writer namespaces add the party or owner on top. Bulk loads take a second path:
 * RowInsertBuilder checks the names once, and the resulting RowInsert then binds row after row by
 * position, through the same stored().
 */
#include "data/MoneyWriters.h"

#include "data/Money.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/KeyedUpdate.h"
#include "platform/db/SqlDates.h"
#include "platform/db/SqlValues.h"

#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace {

// A table as its writer knows it: the columns it may write, and which of them hold money.
struct TableSpec
{
    QString table;
    QString key;
    // Also the guard for statement text: a caller's column name reaches the SQL only as the
    // spelling listed here.
    QStringList columns;
    // A subset of columns, in the same spelling, because membership is tested with a
    // case-sensitive contains().
    QStringList money;
};

QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* name : list)
        out << QString::fromLatin1(name);
    return out;
}

// PatID and MainID are left out on purpose. They come from the party, and columnOf() would refuse
// them if they were not handled before it is called.
const TableSpec& accountsSpec()
{
    static const TableSpec spec{
        QStringLiteral("Accounts"), QStringLiteral("ID"),
        names({"Date", "Date1", "Wit", "Dep", "Del", "AccName", "PatName", "Note", "DrNo", "Posted", "Checked", "DrID",
               "ClinicID", "No", "verNo", "Flg", "PatNo", "verflg", "Sub2", "DispKind"}),
        names({"Wit", "Dep", "Del"})};
    return spec;
}

// LabID and PatID are ordinary columns here, since a work has no Party: the caller supplies both.
// UnitPrice is a rate and so not listed as money.
const TableSpec& worksSpec()
{
    static const TableSpec spec{
        QStringLiteral("Works"), QStringLiteral("ID"),
        names({"LabID", "LabName", "PatID", "PatNO", "Name", "EditID", "Date", "GetDate", "WrkText", "DentName",
               "DentCount", "UnitPrice", "LabPrice", "PatPrice", "DayLater", "Don", "Posted", "Checked", "Note", "DrNo",
               "verno", "verflg"}),
        names({"LabPrice", "PatPrice"})};
    return spec;
}

// Only PatID is held back here; MainID is an ordinary column of this table, unlike in Accounts.
// Units and Price are stored as given, while TotalUnits is rounded along with the amounts.
const TableSpec& editSpec()
{
    static const TableSpec spec{
        QStringLiteral("Edit"), QStringLiteral("ID"),
        names({"PatNo", "PatName", "DrNo", "Date", "Code", "Units", "Price", "FirstDentName", "LastDentName",
               "DentCount", "QurtOfCircle", "Clr", "Hclr", "MasterClr", "TFClr", "TRClr", "ClrNDX", "TfClrNDX",
               "TrClrNDX", "ObjectName", "TotalPrice", "TotalUnits", "MatColor", "Plan", "Main", "Sub1", "Sub2", "MainID",
               "DentName", "Note", "Hach", "Posted", "Checked", "verNo", "Del", "DrID", "ClinicID"}),
        names({"Del", "TotalPrice", "TotalUnits"})};
    return spec;
}

// Money::round of an amount, without its text round trip where the amount has four decimals at
// most already (as a bulk load's amounts mostly have): its scaled value is then a whole number of
// fewer than 15 digits, which that rounding's cut to 15 significant digits and its rounding leave
// as they are.
double roundedAmount(double value)
{
    static_assert(Money::kDecimals == 4, "the scale below is 10 ^ Money::kDecimals");
    constexpr double scale = 10000.0;
    const double scaled = value * scale;
    // 12.5 scales to 125000, a whole number, and takes the short way. 1.00005 scales to about
    // 10000.5 and goes to Money::round, which gives 1.0001. NaN and infinity fail the first test
    // and also go there, to come back unchanged.
    if (std::fabs(scaled) < 1e15 && scaled == std::trunc(scaled)) {
        const double rounded = scaled / scale;
        // Turns a negative zero into 0, as Money::round does, so both ways store the same value.
        return rounded == 0.0 ? 0.0 : rounded;
    }
    return Money::round(value);
}

// The value a column stores.
QVariant stored(const QVariant& value, bool money)
{
    // The type of the value picks the conversion, not the column: a QDate or a bool is converted
    // the same way wherever it is written. storedAsGiven() mirrors these cases, so the two must
    // change together.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return SqlDates::toDb(value.toDate());
    case QMetaType::QDateTime:
        return SqlDates::toDb(value.toDateTime());
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QString:
        // Reads the QString in place, without a copy. The cast is valid only because this case has
        // established the type.
        if (static_cast<const QString*>(value.constData())->isNull())
            return QString(QLatin1String("")); // Qt would bind a null text as NULL
        break;
    default:
        break;
    }
    // A value in a money column that isNumeric() does not accept falls through and is returned
    // unrounded.
    if (money && SqlValues::isNumeric(value))
        return roundedAmount(value.toDouble());
    return value;
}

// Whether stored() gives `value` back as it is.
bool storedAsGiven(const QVariant& value, bool money)
{
    // Answers by type alone and leans to false: a money amount of 12.5 counts as converted
    // although rounding leaves it equal. A conversion added to stored() but not here would make
    // forEachStored() hand out the unconverted value.
    switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::Bool:
        return false;
    case QMetaType::QString:
        return !static_cast<const QString*>(value.constData())->isNull();
    default:
        return !(money && SqlValues::isNumeric(value));
    }
}

// The columns and parameters of `values`, by the table's own spelling of each column; `skipped`
// names columns that come from elsewhere (the party) and are left out silently.
struct Bound
{
    // The order of the column list in the statement. The parameters are matched by name, so the
    // map's own order does not matter.
    QStringList columns;
    QVariantMap params;
};
// The table's own spelling of a column; DbError for a name that is none of its columns.
QString columnOf(const TableSpec& spec, const QString& name)
{
    // A caller's "dep" comes back as "Dep". The exact comparisons made later, for duplicates and
    // for money columns, rely on this one spelling.
    for (const QString& column : spec.columns)
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return column;
    throw DbError(QStringLiteral("%1 has no column %2 to write").arg(spec.table, name));
}

Bound bind(const TableSpec& spec, const QVariantMap& values, const QStringList& skipped = {})
{
    Bound b;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Must come before columnOf(), which would throw for PatID because the Accounts and Edit
        // lists do not hold it.
        if (skipped.contains(it.key(), Qt::CaseInsensitive))
            continue;
        const QString column = columnOf(spec, it.key());
        // Map keys are case-sensitive, so "Dep" and "dep" can both be present. The map runs in key
        // order with capitals first, so the value of "Dep" is kept and that of "dep" dropped.
        if (b.columns.contains(column))
            continue;
        b.columns << column;
        // The v_ prefix separates new values from the key and owner parameters that updateRow()
        // puts into the same map. A work can thus be moved to another patient: PatID=:v_PatID sets
        // the new one while PatID=:OwnerPat tests the old.
        b.params.insert(QStringLiteral("v_") + column, stored(it.value(), spec.money.contains(column)));
    }
    return b;
}

// For the columns LabID and Name the statement is Insert Into Works (LabID,Name) Values
// (:v_LabID,:v_Name).
qint64 insertRow(DbConnection& db, const TableSpec& spec, const Bound& b)
{
    QStringList placeholders;
    for (const QString& column : b.columns)
        placeholders << QStringLiteral(":v_") + column;
    const ExecResult result = db.exec(QStringLiteral("Insert Into %1 (%2) Values (%3)")
                                          .arg(spec.table, b.columns.join(QLatin1Char(',')),
                                               placeholders.join(QLatin1Char(','))),
                                      b.params);
    bool ok = false;
    const qint64 key = result.lastInsertId.toLongLong(&ok);
    // An id that is missing, unreadable or below 1 becomes an exception, so the caller gets no 0
    // to mistake for a key.
    if (!ok || key < 1)
        throw DbError(QStringLiteral("لم تعد قاعدة البيانات رقم السطر الجديد"));
    return key;
}

// Updates the row `id` that also meets `owner` (its parameters in ownerParams).
void updateRow(DbConnection& db, const TableSpec& spec, qint64 id, Bound b, const QString& owner,
               const QVariantMap& ownerParams)
{
    // Bound is taken by value because the owner's parameters and the row key are added to it
    // below. For Dep and Note the set list becomes Dep=:v_Dep,Note=:v_Note.
    QStringList sets;
    for (const QString& column : b.columns)
        sets << QStringLiteral("%1=:v_%1").arg(column);
    if (sets.isEmpty())
        sets << QStringLiteral("%1=%1").arg(spec.key); // nothing to change: only whether the row is there
    for (auto it = ownerParams.cbegin(); it != ownerParams.cend(); ++it)
        b.params.insert(it.key(), it.value());
    b.params.insert(QStringLiteral("RowKey"), id);
    QString sql = QStringLiteral("Update %1 Set %2 Where %3=:RowKey").arg(spec.table, sets.join(QLatin1Char(',')), spec.key);
    // Without an owner the key alone selects the row, as for a work whose Owner is empty. An owner
    // condition is appended with And, so any Or inside it must be in brackets, as kindCondition()
    // writes it.
    if (!owner.trimmed().isEmpty())
        sql += QStringLiteral(" And ") + owner;
    KeyedUpdate::run(db, sql, b.params);
}

// Unlike an update, a delete that finds no row is not an error here: the caller learns it from the
// false result.
bool removeRow(DbConnection& db, const TableSpec& spec, qint64 id, const QString& owner, QVariantMap params)
{
    params.insert(QStringLiteral("RowKey"), id);
    QString sql = QStringLiteral("Delete From %1 Where %2=:RowKey").arg(spec.table, spec.key);
    if (!owner.trimmed().isEmpty())
        sql += QStringLiteral(" And ") + owner;
    return db.exec(sql, params).rowsAffected > 0;
}

// Skipped by bind() for Accounts, so a caller may pass a whole row, party columns included, and
// their values are ignored.
const QStringList kPartyColumns{QStringLiteral("PatID"), QStringLiteral("MainID")};

// Adds to params the value of each placeholder it writes. An owner with only labId 7 gives
// LabID=:OwnerLab and OwnerLab = 7; an empty owner gives an empty text, which updateRow() and
// removeRow() read as no condition.
QString worksOwner(const WorksWriter::Owner& owner, QVariantMap& params)
{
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

// Grouped inserts ----------------------------------------------------------------------------------

// Makes the RowInsert of a table: the columns given in their order, then the party's columns that
// were not among them.
struct RowInsertBuilder
{
    // A column whose value comes from the party passed with each row, not from the row's values.
    struct PartyColumn
    {
        QString column;
        RowInsert::Source source;
    };
    // Settles names, order and money flags once, so that binding a row needs no lookup by name.
    // Accounts with Date and Dep gives the columns Date, Dep, PatID, MainID: four slots, but two
    // values per row.
    static RowInsert make(const TableSpec& spec, const QStringList& columns, const QList<PartyColumn>& party)
    {
        // The private members are open to this struct through the friend declaration in RowInsert,
        // which names it at global scope. Moved into the unnamed namespace it would be another
        // type and lose that access.
        RowInsert insert;
        insert.m_table = spec.table;
        QList<PartyColumn> missing = party;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            RowInsert::Slot slot;
            QString column;
            // Party columns are looked for first, since columnOf() refuses those that are missing
            // from the table's list.
            const auto own = std::find_if(missing.begin(), missing.end(), [&](const PartyColumn& p) {
                return p.column.compare(columns.at(i), Qt::CaseInsensitive) == 0;
            });
            if (own != missing.end()) {
                column = own->column;
                slot.source = own->source;
                // The column and source are copied before this, because erasing invalidates the
                // iterator. A party column named a second time is no longer found here and goes to
                // columnOf(), which throws for it.
                missing.erase(own);
            } else {
                column = columnOf(spec, columns.at(i));
                // The index into the caller's values, which follow the order of the columns given.
                slot.value = int(i);
                slot.money = spec.money.contains(column);
            }
            // Stricter than bind(), which keeps the first of two spellings: here the second column
            // throws.
            if (insert.m_columns.contains(column))
                throw DbError(QStringLiteral("%1: the column %2 is given twice").arg(spec.table, column));
            insert.m_columns << column;
            insert.m_slots << slot;
        }
        // Party columns the caller did not name are appended, so each row carries its party even
        // when the list leaves it out.
        for (const PartyColumn& p : missing) {
            insert.m_columns << p.column;
            RowInsert::Slot slot;
            slot.source = p.source;
            insert.m_slots << slot;
        }
        // A party column named by the caller still takes up a place in the values. For PatNo,
        // PatID, Date a row has three values, and the one at index 1 is ignored in favour of the
        // party's id.
        insert.m_values = int(columns.size());
        return insert;
    }
    static RowInsert accounts(const QStringList& columns)
    {
        return make(accountsSpec(), columns,
                    {{QStringLiteral("PatID"), RowInsert::Source::PartyId},
                     {QStringLiteral("MainID"), RowInsert::Source::PartyKind}});
    }
    static RowInsert works(const QStringList& columns) { return make(worksSpec(), columns, {}); }
    static RowInsert edit(const QStringList& columns)
    {
        return make(editSpec(), columns, {{QStringLiteral("PatID"), RowInsert::Source::PartyId}});
    }
};

// Two columns and two rows end in Values (?,?),(?,?). The caller must bind rows times
// columnsPerRow() values, and rows must be at least 1, since 0 leaves nothing after Values.
QString RowInsert::sql(int rows) const
{
    const QString one = QLatin1Char('(') + QStringList(m_slots.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    return QStringLiteral("Insert Into %1 (%2) Values ").arg(m_table, m_columns.join(QLatin1Char(',')))
           + QStringList(rows, one).join(QLatin1Char(','));
}

void RowInsert::checkCount(const QVariantList& values) const
{
    // Keeps the index of each slot within the list, as the slots were numbered from the same count
    // of columns.
    if (values.size() != m_values)
        throw DbError(QStringLiteral("%1: %2 values for %3 columns").arg(m_table).arg(values.size()).arg(m_values));
}

QVariant RowInsert::stored(const Slot& slot, const QVariantList& values, const PartyAccount::Party& party) const
{
    switch (slot.source) {
    case Source::Value:
        // The leading :: is needed: inside the class the plain name finds this member and not the
        // free function that converts.
        return ::stored(values.at(slot.value), slot.money);
    case Source::PartyId:
        return PartyAccount::patIdOf(party);
    case Source::PartyKind:
        return PartyAccount::mainIdOf(party.kind);
    }
    return {};
}

void RowInsert::bind(QSqlQuery& query, int& position, const QVariantList& values, const PartyAccount::Party& party) const
{
    // Checked before the first bindValue(), so a row of the wrong length leaves the query and
    // position untouched.
    checkCount(values);
    for (const Slot& slot : m_slots)
        query.bindValue(position++, stored(slot, values, party));
}

void RowInsert::forEachStored(const QVariantList& values, const PartyAccount::Party& party,
                              const std::function<void(const QVariant& value)>& take) const
{
    checkCount(values);
    for (const Slot& slot : m_slots) {
        // The source must be tested first: a party slot has the index -1, which at() must not be
        // given. Values that need no conversion are passed by reference from the caller's list;
        // the others are temporaries that end with the call to take.
        if (slot.source == Source::Value && storedAsGiven(values.at(slot.value), slot.money))
            take(values.at(slot.value));
        else
            take(stored(slot, values, party));
    }
}

// Accounts -----------------------------------------------------------------------------------------

namespace AccountsWriter {

QStringList columns()
{
    return accountsSpec().columns;
}

qint64 insert(DbConnection& db, const PartyAccount::Party& party, const QVariantMap& values)
{
    Bound b = bind(accountsSpec(), values, kPartyColumns);
    // bind() has left these two out, so they cannot appear twice. Laboratory 34 stores PatID 34
    // and MainID 10; the clinic stores 0 in both.
    b.columns << QStringLiteral("PatID") << QStringLiteral("MainID");
    b.params.insert(QStringLiteral("v_PatID"), PartyAccount::patIdOf(party));
    b.params.insert(QStringLiteral("v_MainID"), PartyAccount::mainIdOf(party.kind));
    return insertRow(db, accountsSpec(), b);
}

void update(DbConnection& db, const PartyAccount::Party& party, qint64 id, const QVariantMap& values)
{
    // The condition and its parameters must be built with the same name: OwnerID yields :OwnerID
    // and :OwnerIDKind. As bind() skips the party columns, an update cannot move a row to another
    // party.
    updateRow(db, accountsSpec(), id, bind(accountsSpec(), values, kPartyColumns),
              PartyAccount::moneyCondition(party.kind, QStringLiteral("OwnerID")),
              PartyAccount::moneyParams(party, QStringLiteral("OwnerID")));
}

bool remove(DbConnection& db, const PartyAccount::Party& party, qint64 id)
{
    // The kind is tested beside the id, so deleting for patient 34 leaves a row of laboratory 34
    // alone.
    return removeRow(db, accountsSpec(), id, PartyAccount::moneyCondition(party.kind, QStringLiteral("OwnerID")),
                     PartyAccount::moneyParams(party, QStringLiteral("OwnerID")));
}

RowInsert rowInsert(const QStringList& columns)
{
    return RowInsertBuilder::accounts(columns);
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
    // Nothing is skipped or added: LabID and PatID are written only if the values name them.
    return insertRow(db, worksSpec(), bind(worksSpec(), values));
}

void update(DbConnection& db, qint64 id, const QVariantMap& values, const Owner& owner)
{
    QVariantMap params;
    // Has to run before updateRow() is called, because it fills params as well as returning the
    // condition.
    const QString condition = worksOwner(owner, params);
    updateRow(db, worksSpec(), id, bind(worksSpec(), values), condition, params);
}

bool remove(DbConnection& db, qint64 id, const Owner& owner)
{
    QVariantMap params;
    const QString condition = worksOwner(owner, params);
    return removeRow(db, worksSpec(), id, condition, params);
}

RowInsert rowInsert(const QStringList& columns)
{
    return RowInsertBuilder::works(columns);
}

} // namespace WorksWriter

// Edit ---------------------------------------------------------------------------------------------

namespace EditWriter {

namespace {
// Not kPartyColumns: that list would also drop MainID, which is a value of its own in this table.
const QStringList kPatient{QStringLiteral("PatID")};
}

QStringList columns()
{
    return editSpec().columns;
}

qint64 insert(DbConnection& db, qint64 patId, const QVariantMap& values)
{
    Bound b = bind(editSpec(), values, kPatient);
    // The patient always comes from the argument; a PatID among the values was skipped by bind().
    b.columns << QStringLiteral("PatID");
    b.params.insert(QStringLiteral("v_PatID"), patId);
    return insertRow(db, editSpec(), b);
}

void update(DbConnection& db, qint64 patId, qint64 id, const QVariantMap& values)
{
    // The patient is only tested, not set, so a treatment row stays with its patient. A row id
    // that belongs to someone else matches nothing.
    updateRow(db, editSpec(), id, bind(editSpec(), values, kPatient), QStringLiteral("PatID=:OwnerPat"),
              {{QStringLiteral("OwnerPat"), patId}});
}

bool remove(DbConnection& db, qint64 patId, qint64 id)
{
    return removeRow(db, editSpec(), id, QStringLiteral("PatID=:OwnerPat"), {{QStringLiteral("OwnerPat"), patId}});
}

RowInsert rowInsert(const QStringList& columns)
{
    return RowInsertBuilder::edit(columns);
}

} // namespace EditWriter
