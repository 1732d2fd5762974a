#include "accounts/PartyScreenParts.h"

#include "data/GridLedger.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/MemTable.h"
#include "platform/report/ReportEngine.h"

#include <QLineEdit>

#include <exception>

namespace PartyScreenParts {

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
    for (int r = 0; r < ledger.table().recordCount(); ++r)
        if (const qint64 key = ledger.keyOf(r); key >= 1)
            stored << key;
    return stored;
}

void registerClinic(ReportEngine& report, TfrmGlobals* globals)
{
    if (globals && globals->FDQuerySchool)
        report.registerDataset(QStringLiteral("frxDBDatasetClinic"), globals->FDQuerySchool, 0);
}

void putClinicLogo(ReportEngine& report, TfrmGlobals* globals)
{
    try {
        Dataset* school = globals ? globals->FDQuerySchool : nullptr;
        if (school && school->isOpen() && !school->isEmpty()) {
            const QString logo = school->asString(QStringLiteral("SchoolLogo"));
            if (!logo.isEmpty())
                report.setPicture(QStringLiteral("Picture2"), logo);
        }
    } catch (const std::exception&) {
    }
}

} // namespace PartyScreenParts
