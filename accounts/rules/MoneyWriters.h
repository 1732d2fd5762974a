#pragma once

#include "accounts/rules/PartyAccount.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class DbConnection;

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
//
//     AccountsWriter::insert(db, {PartyAccount::Kind::Laboratory, labId},
//                            {{"Date", QDate::currentDate()}, {"Wit", 250.0}, {"No", "R-17"}});
//     AccountsWriter::update(db, {PartyAccount::Kind::Patient, patId}, id, {{"Dep", 120.0}});
//     WorksWriter::update(db, id, values, WorksWriter::Owner{labId, std::nullopt});
//     EditWriter::insert(db, patId, {{"Date", day}, {"Main", "Crown"}, {"TotalPrice", 300.0}});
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

} // namespace WorksWriter

namespace EditWriter {

QStringList columns(); // every column but `ID` and `PatID`, which is the patient's
// Treatment rows of the patient `patId`.
qint64 insert(DbConnection& db, qint64 patId, const QVariantMap& values);
void update(DbConnection& db, qint64 patId, qint64 id, const QVariantMap& values);
bool remove(DbConnection& db, qint64 patId, qint64 id);

} // namespace EditWriter
