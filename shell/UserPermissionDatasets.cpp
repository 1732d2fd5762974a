/*
 * Two datasets that step in before certain cells are written and leave the other cells to Dataset.
 * A typed password goes to the PasswordSetter instead of into the row, and clearing CanView first
 * asks the LockoutCheck. Both functions come in through the constructors, which ties these classes
 * to the user rules without naming the class that holds them.
 */
#include "shell/UserPermissionDatasets.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/WriteTransaction.h"
#include "platform/dialogs/Prompter.h"

#include <utility>

namespace {

// Decides whether an edited value takes the right away, whichever type the editor or check box
// delivers. A missing or null value counts as false.
bool isFalse(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return true;
    if (value.typeId() == QMetaType::Int && value.toInt() == Qt::Unchecked)
        return true;
    if (value.typeId() == QMetaType::QString) {
        // QVariant::toBool does not trim, so " 0 " would be true there; trimmed here, it is false,
        // as is "False".
        const QString text = value.toString().trimmed();
        return text.isEmpty() || text == QStringLiteral("0")
               || text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0;
    }
    return !value.toBool();
}

} // namespace

UsersDataset::UsersDataset(DbConnection* connection, PasswordSetter setPassword, QObject* parent)
    : Dataset(connection, QStringLiteral("FDQueryUsers"), parent)
    , m_setPassword(std::move(setPassword))
{
    // The stored passwords stay in the database: the password column only takes new ones.
    setSql(QStringLiteral("Select ID, UserName, GroupName, GroupID, State, '' As PassWord From TblUsers"));
    setUpdateTable(QStringLiteral("TblUsers"), QStringLiteral("ID"));
}

bool UsersDataset::isPasswordColumn(int column) const
{
    return column >= 0 && column == fieldIndex(passwordField());
}

QVariant UsersDataset::data(const QModelIndex& index, int role) const
{
    // The edit role is blanked too, so an editor opens empty, and leaving it untouched gives the
    // empty text that setData ignores.
    if (index.isValid() && isPasswordColumn(index.column())
        && (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole))
        return QString();
    return Dataset::data(index, role);
}

bool UsersDataset::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !isPasswordColumn(index.column()))
        return Dataset::setData(index, value, role);
    if (role != Qt::EditRole)
        return false;
    const QString typed = value.toString();
    if (typed.isEmpty() || !m_setPassword)
        return false; // leaving the cell empty keeps the password
    const QVariant id = this->value(index.row(), QStringLiteral("ID"));
    // A row without an ID is not stored yet, so there is no user the password could be saved for.
    if (id.isNull())
        throw DbError(QStringLiteral("احفظ المستخدم أولاً ثم أدخل كلمة المرور"));
    // Dataset::setData is not called on this path, which keeps the typed text out of the row.
    m_setPassword(id.toLongLong(), typed);
    return true;
}

RightsDataset::RightsDataset(DbConnection* connection, LockoutCheck locksOut, QObject* parent)
    : Dataset(connection, QStringLiteral("FDQueryUser"), parent)
    , m_locksOut(std::move(locksOut))
{
    // The :ID parameter is a user's ID, whereas the ID key named in the next line is that of the
    // rights row.
    setSql(QStringLiteral("Select * From TblUser Where UserID=:ID"));
    setUpdateTable(QStringLiteral("TblUser"), QStringLiteral("ID"));
}

QString RightsDataset::lockoutMessage()
{
    return QStringLiteral("لا يمكن إلغاء هذه الصلاحية: لن يبقى مستخدم يستطيع فتح شاشة السماحيات");
}

bool RightsDataset::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const bool viewColumn = index.isValid() && index.column() == fieldIndex(QStringLiteral("CanView"));
    // Only switching CanView off needs the check; granting it or editing another column cannot
    // take the last access away by this flag.
    if (viewColumn && m_locksOut && (role == Qt::EditRole || role == Qt::CheckStateRole) && isFalse(value)) {
        const QVariant id = this->value(index.row(), QStringLiteral("ID"));
        if (!id.isNull() && connection()) {
            // The check and the write under the write lock, as the user delete does, so that two
            // administrators unticking each other at once cannot both pass it.
            try {
                WriteTransaction transaction(*connection());
                // The check has to come before the write: rightsChangeLocksOut reads the stored
                // row, and once CanView is 0 it would find no grant there and answer false.
                if (m_locksOut(id.toLongLong())) {
                    Prompter::instance().warning(nullptr, lockoutMessage());
                    return false;
                }
                if (!Dataset::setData(index, value, role))
                    return false;
                transaction.commit();
                return true;
            } catch (const std::exception& error) {
                // The transaction object is already destroyed when this handler runs, so the
                // refresh reads outside it.
                emit errorOccurred(errorMessage(error));
                refresh(); // the grid shows what is stored
                return false;
            }
        }
    }
    return Dataset::setData(index, value, role);
}
