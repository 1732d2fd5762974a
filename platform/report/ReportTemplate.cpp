/*
 * Looks up a template's bands and objects by name, makes unused names, and translates band types
 * to and from text. Names are compared without regard to case, in the searches as well as in the
 * check for free names. One table serves both directions of the translation and the list of types.
 */
#include "platform/report/ReportTemplate.h"

#include <QSet>

QFont ReportObject::defaultFont()
{
    QFont font(QStringLiteral("Noto Sans Arabic"));
    font.setPointSizeF(10);
    return font;
}

// Returns the first match in band order, or null. The pointer leads into the band's list, so
// adding or removing objects or bands can make it invalid.
ReportObject* ReportTemplate::findObject(const QString& name)
{
    for (ReportBand& band : bands) {
        for (ReportObject& object : band.objects) {
            if (object.name.compare(name, Qt::CaseInsensitive) == 0)
                return &object;
        }
    }
    return nullptr;
}

const ReportObject* ReportTemplate::findObject(const QString& name) const
{
    return const_cast<ReportTemplate*>(this)->findObject(name);
}

ReportBand* ReportTemplate::findBand(const QString& name)
{
    for (ReportBand& band : bands) {
        if (band.name.compare(name, Qt::CaseInsensitive) == 0)
            return &band;
    }
    return nullptr;
}

// Bands and objects share one set of names. With Memo1 and memo3 in use, the prefix Memo gives
// Memo2, the lowest free number.
QString ReportTemplate::uniqueName(const QString& prefix) const
{
    QSet<QString> used;
    for (const ReportBand& band : bands) {
        used.insert(band.name.toLower());
        for (const ReportObject& object : band.objects)
            used.insert(object.name.toLower());
    }
    for (int n = 1;; ++n) {
        const QString candidate = prefix + QString::number(n);
        if (!used.contains(candidate.toLower()))
            return candidate;
    }
}

namespace {
struct BandTypeEntry
{
    BandType type;
    const char* name;
};
// A type left out here would have an empty name and could not be read back. The order is also that
// of allBandTypes.
constexpr BandTypeEntry kBandTypes[] = {
    {BandType::ReportTitle, "ReportTitle"}, {BandType::PageHeader, "PageHeader"},
    {BandType::GroupHeader, "GroupHeader"}, {BandType::MasterData, "MasterData"},
    {BandType::DetailData, "DetailData"},   {BandType::GroupFooter, "GroupFooter"},
    {BandType::Summary, "Summary"},         {BandType::PageFooter, "PageFooter"},
};
}  // namespace

QString bandTypeName(BandType type)
{
    for (const BandTypeEntry& entry : kBandTypes) {
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    }
    return {};
}

// An unknown name leaves the caller's type untouched.
bool bandTypeFromName(const QString& name, BandType* type)
{
    for (const BandTypeEntry& entry : kBandTypes) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            *type = entry.type;
            return true;
        }
    }
    return false;
}

QList<BandType> allBandTypes()
{
    QList<BandType> types;
    for (const BandTypeEntry& entry : kBandTypes)
        types.append(entry.type);
    return types;
}
