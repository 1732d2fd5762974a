/*
 * Small rules for ages, health markers and photo folders, kept as free functions without state.
 * Ages use the year alone, markers are read from columns by position, and the photo functions
 * build a path, list its files and word the count.
 */
#include "patients/PatientFacts.h"

#include "platform/db/AbstractDataset.h"
#include "platform/db/ConversionErrors.h"

#include <QDir>

namespace PatientAge {
// Born 31 December 2000, a patient counts as 1 on 1 January 2001. Both dates must be valid, since
// an invalid QDate has year 0.
int fromBirthday(const QDate& birthday, const QDate& today)
{
    return today.year() - birthday.year();
}

// Age 30 in 2024 gives 1 January 1994, which fromBirthday() turns back into 30 during that year.
QDate birthdayFor(int age, const QDate& today)
{
    return QDate(today.year() - age, 1, 1);
}

// " 42 " gives 42, while "" and "4.5" fail. The error quotes the text untrimmed and is left
// untouched on success; sign and range are up to the caller.
std::optional<int> parse(const QString& text, QString* error)
{
    bool ok = false;
    const int age = text.trimmed().toInt(&ok);
    if (ok)
        return age;
    if (error)
        *error = ConversionErrors::notAnInteger(text);
    return std::nullopt;
}
} // namespace PatientAge

namespace HealthMarkers {
QString hint(int index)
{
    // The order is that of the columns: entry 0 belongs to h1, entry 14 to h15.
    static const char* const hints[count] = {
        "ضغط مرتفع",    "ضغط منخفض",   "سكري",         "أمراض القلب",  "تحسس للمخدر",
        "تحسس للأدوية", "أمراض الدم",   "أمراض الغدة",  "أمراض عصبية",  "أمراض التنفس",
        "أمراض الكلى",  "Other diseases", "حامل",        "مرضع",         "أمراض الكبد",
    };
    return index >= 0 && index < count ? QString::fromUtf8(hints[index]) : QString();
}

QString colorName(int index)
{
    static const char* const colors[count] = {
        "#d32f2f", "#1976d2", "#7b1fa2", "#c2185b", "#f57c00", "#fbc02d", "#5d4037", "#388e3c",
        "#0097a7", "#455a64", "#e64a19", "#616161", "#ad1457", "#00796b", "#827717",
    };
    return index >= 0 && index < count ? QString::fromLatin1(colors[index]) : QString();
}

Flags fromRows(const AbstractDataset& healthRows)
{
    Flags flags{};
    for (int row = 0; row < healthRows.recordCount(); ++row) {
        for (int i = 0; i < count; ++i) {
            const QString field = QStringLiteral("h%1").arg(i + 1);
            // Assigned, not combined with the earlier value: h3 set in the first row and clear in
            // the second ends up false. A missing column counts as false.
            flags[i] = healthRows.hasField(field) && healthRows.value(row, field).toBool();
        }
    }
    return flags;
}
} // namespace HealthMarkers

namespace PatientPhotos {
QString folderOf(const QString& libPath, qint64 patId)
{
    return libPath + QStringLiteral("Lib/") + QString::number(patId);
}

QStringList fileNames(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    // Hidden and system files are listed too, so a count taken from this list includes them.
    return dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
}

QString caption(int count)
{
    const QString base = QStringLiteral("الصور");
    return count > 0 ? base + QLatin1Char(':') + QString::number(count) : base;
}
} // namespace PatientPhotos
