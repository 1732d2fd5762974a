#pragma once

#include "data/MoneyParty.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class DbConnection;
class QSqlQuery;

// The one writer of each table of the accounts: `Accounts` (money rows), `Works` (laboratory
// works) and `Edit` (treatment rows, as the accounts write them). Every screen, dialog and step
// that stores such a row goes through its writer, so the rows are written alike whoever writes
// them:
//  - a row is given as column -> value; only the columns named are written (an update keeps the
//    others, an insert leaves them at the table's default). A name that is not a column of the
//    table is refused (DbError), never put into a statement;
//  - a date is given as a QDate (stored as that day) or a QDateTime (stored with its time), a
//    flag as a bool; an empty text is stored as the empty text, not as null;
//  - amounts of money are stored rounded to four decimals (Money::round); unit prices and the
//    exchange factor are rates and are stored as given;
//  - an update or delete by key names the row's owner as well, and an update that matched no row
//    (deleted meanwhile, or not the owner's) throws DbError with KeyedUpdate::rowGoneMessage();
//  - a new row's key comes from the insert itself.
// A bulk load (the import) inserts many rows at once through a writer's RowInsert: the same
// columns, stored values and party rule, one prepared statement for many rows.
//
//     AccountsWriter::insert(db, {PartyAccount::Kind::Laboratory, labId},
//                            {{"Date", QDate::currentDate()}, {"Wit", 250.0}, {"No", "R-17"}});
//     AccountsWriter::update(db, {PartyAccount::Kind::Patient, patId}, id, {{"Dep", 120.0}});
//     WorksWriter::update(db, id, values, WorksWriter::Owner{labId, std::nullopt});
//     EditWriter::insert(db, patId, {{"Date", day}, {"Main", "Crown"}, {"TotalPrice", 300.0}});

// New rows of one writer's table, many in one statement: the statement the caller prepares once,
// and the binding of each row's values into it, as the writer stores them (the rules above) and
// with the party's columns taken from the party, whatever the values say. For bulk loads, where a
// round trip per row would be too slow.
//
//     const RowInsert insert = EditWriter::rowInsert({"PatNo", "PatID", "Date", "TotalPrice"});
//     QSqlQuery group(db.database());
//     group.prepare(insert.sql(100));            // 100 rows a statement
//     int position = 0;
//     for (const auto& [patId, values] : rows)   // values in the order of the columns given
//         insert.bind(group, position, values, {PartyAccount::Kind::Patient, patId});
//     group.exec();
class RowInsert
{
public:
    // The columns named once, then `rows` groups of positional placeholders.
    QString sql(int rows) const;
    // The placeholders of one row, and the values a row is given (the columns named).
    int columnsPerRow() const { return int(m_slots.size()); }
    int valuesPerRow() const { return m_values; }
    // Binds one row from `position` on and moves `position` past it. `values` are in the order of
    // the columns the insert was made for; a party column among them is bound from `party`.
    // Throws DbError when the number of values is not that of the columns.
    void bind(QSqlQuery& query, int& position, const QVariantList& values,
              const PartyAccount::Party& party = {}) const;
    // The values bind() binds, placeholder after placeholder, for a caller that binds them
    // itself: `take` sees each once, valid during its call (a value stored as it was given is
    // that of `values`, not a copy).
    void forEachStored(const QVariantList& values, const PartyAccount::Party& party,
                       const std::function<void(const QVariant& value)>& take) const;

private:
    friend struct RowInsertBuilder;
    enum class Source { Value, PartyId, PartyKind };
    struct Slot
    {
        Source source = Source::Value;
        int value = -1; // the index of its value (Source::Value)
        bool money = false;
    };
    QVariant stored(const Slot& slot, const QVariantList& values, const PartyAccount::Party& party) const;
    void checkCount(const QVariantList& values) const;

    QString m_table;
    QStringList m_columns; // as the statement names them
    QList<Slot> m_slots;
    int m_values = 0; // the values a row is given
};

namespace AccountsWriter {

// The columns a money row may be given (`ID`, `PatID` and `MainID` come from the key and the party).
QStringList columns();
// Stores a new money row of the party: `PatID` and `MainID` are the party's whatever the values
// say. Returns the new key.
qint64 insert(DbConnection& db, const PartyAccount::Party& party, const QVariantMap& values);
// Updates the party's row `id`; the row stays the party's.
void update(DbConnection& db, const PartyAccount::Party& party, qint64 id, const QVariantMap& values);
// Deletes the party's row `id`; false when no such row of the party was there.
bool remove(DbConnection& db, const PartyAccount::Party& party, qint64 id);
// New money rows of the columns given (`PatID` and `MainID` may be among them: the party's).
// Throws DbError for a name that is not a column.
RowInsert rowInsert(const QStringList& columns);

} // namespace AccountsWriter

namespace WorksWriter {

// Whose work a row must be for an update or delete to touch it; an owner left empty is not tested.
struct Owner
{
    std::optional<qint64> labId;
    std::optional<qint64> patId;
};

QStringList columns(); // every column but `ID`
qint64 insert(DbConnection& db, const QVariantMap& values);
void update(DbConnection& db, qint64 id, const QVariantMap& values, const Owner& owner = {});
bool remove(DbConnection& db, qint64 id, const Owner& owner = {});
// New works of the columns given (the party passed to bind() is not used).
RowInsert rowInsert(const QStringList& columns);

} // namespace WorksWriter

namespace EditWriter {

QStringList columns(); // every column but `ID` and `PatID`, which is the patient's
// Treatment rows of the patient `patId`.
qint64 insert(DbConnection& db, qint64 patId, const QVariantMap& values);
void update(DbConnection& db, qint64 patId, qint64 id, const QVariantMap& values);
bool remove(DbConnection& db, qint64 patId, qint64 id);
// New treatment rows of the columns given, each of the patient (`PatID`) its bind() names.
RowInsert rowInsert(const QStringList& columns);

} // namespace EditWriter
