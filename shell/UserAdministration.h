#pragma once

#include <QString>

class DbConnection;
class QWidget;

// The users and their per-screen rights (TblUsers, TblUser, with tblPer as the rights a new user
// starts with), as the users-and-rights screen changes them. Every change that spans both tables
// runs in one transaction. Database failures raise DbError.
class UserAdministration
{
public:
    // The users-and-rights screen: somebody must always be able to open it.
    static constexpr int kAdministrationFormId = 1006;

    explicit UserAdministration(DbConnection& connection);

    static QString newUserName() { return QStringLiteral("New User"); }
    static QString lastAdministratorMessage();

    // Adds a user named "New User" whose stored password is `passwordHash` and gives him one rights
    // row per template row of tblPer, with his own id, unless rows for that id exist already.
    // Returns the new user's ID.
    qint64 addUser(const QString& passwordHash);

    int userCount() const;

    enum class DeleteCheck {
        Allowed,          // the user can be deleted
        OnlyUser,         // he is the only user: nothing is done, nothing is said
        LastAdministrator // nobody else could open this screen afterwards: refused with a message
    };
    DeleteCheck checkDelete(qint64 userId) const;
    // Deletes the user's rights and his row together, after checking again inside the transaction.
    // Returns Allowed when he was deleted.
    DeleteCheck deleteUser(qint64 userId);

    // Stores the hash of `typed` as the user's password. An empty text changes nothing (false).
    bool setPassword(qint64 userId, const QString& typed);

    // Whether taking away rights row `rightsRowId` (deleting it, clearing its CanView or moving it to
    // another screen) would leave no user who can open this screen.
    bool rightsChangeLocksOut(qint64 rightsRowId) const;

private:
    int otherAdministrators(qint64 userId) const;

    DbConnection& m_connection;
};

// Where a new user's first password comes from: the setting [Users] InitialPassword of Main.ini,
// which has no built-in value. A plain value found there is replaced by its hash form, so that the
// file never keeps a password in clear. While the setting is empty, the administrator is asked for
// the new user's password.
class InitialPasswordSetting
{
public:
    explicit InitialPasswordSetting(QString mainIniPath);

    static QString section() { return QStringLiteral("Users"); }
    static QString key() { return QStringLiteral("InitialPassword"); }

    // The stored password (hash form) for a new user, or an empty text when the administrator
    // cancelled or typed nothing (then no user is to be made).
    QString hashForNewUser(QWidget* parent) const;

private:
    QString m_iniPath;
};
