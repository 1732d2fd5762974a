#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class AbstractDataset;

// The age rule of the patient file: years only, month and day ignored.
namespace PatientAge {
int fromBirthday(const QDate& birthday, const QDate& today);
// 1 January of (this year - age).
QDate birthdayFor(int age, const QDate& today);
// The age box's text as a whole number, or the conversion error's text in `error`.
std::optional<int> parse(const QString& text, QString* error = nullptr);
} // namespace PatientAge

// The fifteen health markers h1..h15.
namespace HealthMarkers {
constexpr int count = 15;
using Flags = std::array<bool, count>;
QString hint(int index);    // 0-based: the condition of h<index+1>
QString colorName(int index);
// Walks the health rows in their order; every row sets all markers from its own flags, so the
// result shows the last row (none set without a row).
Flags fromRows(const AbstractDataset& healthRows);
} // namespace HealthMarkers

// The patient's photograph folder: the root + "Lib" + the patient id.
namespace PatientPhotos {
// A separator is put between a root and "Lib" when the root ends without one. Empty for a patient
// that is not stored yet (patId below 1): he has no folder.
QString folderOf(const QString& libPath, qint64 patId);
// The names of the files directly in the folder, as the file system lists them.
QStringList fileNames(const QString& folder);
// "الصور", with ":" and the count when there is at least one file.
QString caption(int count);
} // namespace PatientPhotos
