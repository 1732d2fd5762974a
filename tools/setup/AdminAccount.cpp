/*
 * Hashes the password, then adds the user row and copies the rights template for it inside one
 * transaction. The id the database gives the first insert is the key of the second, so the two
 * must run in this order. Each failure after the transaction has begun goes through fail(), which
 * undoes both inserts.
 */
#include "tools/setup/AdminAccount.h"

#include "platform/credentials/PasswordHash.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The message is already a finished string when the rollback runs, so the rollback cannot replace
// the error text being reported.
int fail(QSqlDatabase& database, const QString& message, QString* error)
{
    database.rollback();
    if (error)
        *error = message;
    return -1;
}

} // namespace

int AdminAccount::create(const QSqlDatabase& connection, const QString& userName,
                         const QString& password, QString* error)
{
    // The copy is a second handle to the same connection, needed because transaction() and
    // commit() are not const.
    QSqlDatabase database = connection;
    if (password.isEmpty()) {
        if (error)
            *error = QStringLiteral("the administrator's password is empty");
        return -1;
    }
    // Done before the transaction begins, so a failed hash has nothing to roll back.
    const QString hash = PasswordHash::hash(password);
    if (hash.isEmpty()) {
        if (error)
            *error = QStringLiteral("the password could not be hashed");
        return -1;
    }
    if (!database.transaction()) {
        if (error)
            *error = database.lastError().text();
        return -1;
    }
    QSqlQuery insertUser(database);
    insertUser.prepare(QStringLiteral(
        "INSERT INTO TblUsers (UserName, PassWord, GroupName, GroupID, State) "
        "VALUES (:UserName, :PassWord, '', 0, 1)"));
    insertUser.bindValue(QStringLiteral(":UserName"), userName);
    insertUser.bindValue(QStringLiteral(":PassWord"), hash);
    if (!insertUser.exec())
        return fail(database, insertUser.lastError().text(), error);
    bool ok = false;
    const int userId = insertUser.lastInsertId().toInt(&ok);
    if (!ok || userId <= 0)
        return fail(database, QStringLiteral("the database gave the new user no id"), error);

    // One statement makes all rights rows. An empty tblPer gives no rows and still counts as
    // success.
    QSqlQuery insertRights(database);
    insertRights.prepare(QStringLiteral(
        "INSERT INTO TblUser (UserID, FormID, FormName, CanView, CanAdd, CanEdit, CanDelete, "
        "CanPrint, CanNotShare) "
        "SELECT :UserID, FormID, FormName, 1, 1, 1, 1, 1, 1 FROM tblPer ORDER BY ID"));
    insertRights.bindValue(QStringLiteral(":UserID"), userId);
    if (!insertRights.exec())
        return fail(database, insertRights.lastError().text(), error);
    if (!database.commit())
        return fail(database, database.lastError().text(), error);
    return userId;
}
