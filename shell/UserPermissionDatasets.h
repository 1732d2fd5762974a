#pragma once

#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h" // completes the connection pointer that Dataset keeps

#include <functional>

// The users list of the users-and-rights screen. The password column never shows what is stored
// (the statement does not even read it); a password typed into it is handed to `setPassword`,
// which stores its hash, instead of being written as typed. Other columns post at once.
class UsersDataset : public Dataset
{
    Q_OBJECT
public:
    using PasswordSetter = std::function<void(qint64 userId, const QString& typed)>;

    UsersDataset(DbConnection* connection, PasswordSetter setPassword, QObject* parent = nullptr);

    static QString passwordField() { return QStringLiteral("PassWord"); }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    bool isPasswordColumn(int column) const;

    PasswordSetter m_setPassword;
};

// The rights rows of one user. Clearing a CanView that is the last way for anybody to open the
// users-and-rights screen is refused with a message.
class RightsDataset : public Dataset
{
    Q_OBJECT
public:
    // Answers whether taking away the rights row with this ID would lock everybody out.
    using LockoutCheck = std::function<bool(qint64 rightsRowId)>;

    RightsDataset(DbConnection* connection, LockoutCheck locksOut, QObject* parent = nullptr);

    static QString lockoutMessage();

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    LockoutCheck m_locksOut;
};
