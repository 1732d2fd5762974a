/*
 * Turns the rows of a rights dataset into the five flags of ScreenRights and remembers which
 * dataset belongs to the logged-in user. readScreenRights narrows the rows to one user and one
 * form, copies the flags of the first match and leaves the dataset unfiltered. The remembered
 * dataset is held through a QPointer, so it reads as null once the dataset is destroyed.
 */
#include "data/ScreenRights.h"

#include "platform/db/AbstractDataset.h"

#include <QPointer>

bool ScreenRights::granted(Right right) const
{
    switch (right) {
    case Right::View:
        return canView;
    case Right::Add:
        return canAdd;
    case Right::Edit:
        return canEdit;
    case Right::Delete:
        return canDelete;
    case Right::Print:
        return canPrint;
    }
    return false;
}

namespace {
// Switches the filter off again however the reading ends.
class FilterOffGuard
{
public:
    explicit FilterOffGuard(AbstractDataset& dataset)
        : m_dataset(dataset)
    {
    }
    ~FilterOffGuard() { m_dataset.setFiltered(false); }
    FilterOffGuard(const FilterOffGuard&) = delete;
    FilterOffGuard& operator=(const FilterOffGuard&) = delete;

private:
    AbstractDataset& m_dataset;
};

bool flag(const AbstractDataset& rows, const char* field)
{
    // A field the dataset lacks counts as not granted, so asBool is not asked for an unknown name.
    const QString name = QString::fromLatin1(field);
    return rows.hasField(name) && rows.asBool(name);
}
} // namespace

ScreenRights readScreenRights(AbstractDataset& rightsRows, int userId, int formId)
{
    ScreenRights rights;
    rightsRows.setFiltered(false);
    // Stands before the first return, so the exits for a closed dataset and for no matching row
    // switch the filter off too.
    FilterOffGuard guard(rightsRows);
    if (rightsRows.fieldCount() == 0) // a closed dataset: nothing is granted
        return rights;
    rightsRows.setFilter({{QStringLiteral("UserID"), userId}, {QStringLiteral("FormID"), formId}});
    rightsRows.setFiltered(true);
    if (rightsRows.isEmpty())
        return rights;
    rightsRows.first();
    rights.canView = flag(rightsRows, "CanView");
    rights.canAdd = flag(rightsRows, "CanAdd");
    rights.canEdit = flag(rightsRows, "CanEdit");
    rights.canDelete = flag(rightsRows, "CanDelete");
    rights.canPrint = flag(rightsRows, "CanPrint");
    return rights;
}

namespace {
QPointer<AbstractDataset>& loggedInRightsRows()
{
    static QPointer<AbstractDataset> rows;
    return rows;
}
} // namespace

void setLoggedInRights(AbstractDataset* rights)
{
    loggedInRightsRows() = rights;
}

AbstractDataset* loggedInRights()
{
    return loggedInRightsRows().data();
}
