#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Widget-free rules of the legacy import: tooth ranges, whole numbers and photo file names.
namespace ImportRules {

// The teeth from `firstDent` to `lastDent` in chart order, each followed by "-" (13, 23 ->
// "13-12-11-21-22-23-"); empty when no range can be formed. A tooth that is not a whole number
// gives an empty result and the conversion error's text in `conversionError`.
QString GetDentRange(const QString& firstDent, const QString& lastDent, QString* conversionError = nullptr);

// A treatment's tooth columns as the older edition stored them, rebuilt into the tooth list of
// `DentName` (at most 50 characters), with the first and last tooth to write.
struct TeethColumns
{
    QString dentName;
    QString firstDentName;
    QString lastDentName;
    QString conversionError; // set when GetDentRange could not read a tooth
};
TeethColumns rebuildTeeth(const QString& dentName, const QString& firstDentName, const QString& lastDentName);

// A source value as a whole number: integers, integral doubles and texts of digits; `ok` false
// for anything else (null included).
qint64 wholeNumber(const QVariant& value, bool* ok);

// The stored form of a date-time read from the older file (as SqlDates::toDb gives it), made
// without Qt's date formatting, which costs more than the row's insert, for a valid UTC date-time
// of the years 1 to 9999; any other value goes through SqlDates::toDb.
QVariant storedDateTime(const QDateTime& value);

// Whether `fileName` is one of the older edition's pictures of the patient numbered `patNo`:
// "P" + the number + "_" + anything, the letter in either case (P12_1.jpg and p12_3.JPG belong to
// 12, P120_1.jpg does not).
bool isPhotoOf(const QString& fileName, qint64 patNo);
// The patient number text of such a name ("12" for "P12_1.jpg"); empty when it is none.
QString photoOwner(const QString& fileName);

} // namespace ImportRules
