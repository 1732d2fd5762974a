#pragma once

#include <QString>

class AbstractDataset;

// The five rights a user holds on one screen.
enum class Right { View, Add, Edit, Delete, Print };

struct ScreenRights
{
    bool canView = false;
    bool canAdd = false;
    bool canEdit = false;
    bool canDelete = false;
    bool canPrint = false;

    bool granted(Right right) const;
};

// The rights of `userId` on `formId`, read from a rights dataset (rows of TblUser): its filter is
// switched off, set to "UserID=<user> And FormID=<form>", switched on, the first visible row read,
// and the filter switched off again. A missing row or a null flag is not granted.
ScreenRights readScreenRights(AbstractDataset& rightsRows, int userId, int formId);

// The rights rows of the logged-in user (TblUser of that user) that the rights check reads: the
// data module sets its own when made and takes them back when freed; a test may set others.
// Nullptr (or freed): no rights dataset, nothing granted.
void setLoggedInRights(AbstractDataset* rights);
AbstractDataset* loggedInRights();
