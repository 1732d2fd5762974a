#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

// Reading what a user typed into a ledger cell (or what a query left there) as the value a column
// stores. Texts typed by hand may use the user's decimal separator or '.', and Arabic-Indic digits.
namespace LedgerValues {

// A cell that counts as empty: null, or (for non-text columns) a text of blanks only.
bool isEmptyCell(const QVariant& value, bool textColumn);

// Conversions of a non-empty cell; empty when the value cannot be read as that kind.
std::optional<double> toNumber(const QVariant& value);
std::optional<qint64> toInteger(const QVariant& value); // integral numbers only
std::optional<bool> toFlag(const QVariant& value);      // booleans, numbers, "True"/"False"
QDate toDay(const QVariant& value);                     // invalid when unreadable

} // namespace LedgerValues
