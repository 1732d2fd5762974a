/*
 * Adds and deletes users, stores password hashes and tells whether a change would leave nobody
 * able to open the administration form. Making a user takes two steps: InitialPasswordSetting
 * yields a hash, then addUser stores it, and an empty hash means the second step must not follow.
 * addUser and deleteUser each do their work in one write transaction and commit last. checkDelete
 * and rightsChangeLocksOut open none, so their answer holds through a later write only if the
 * caller already has a transaction open.
 */
#include "shell/UserAdministration.h"

#include "platform/credentials/PasswordHash.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/WriteTransaction.h"
#include "platform/dialogs/Prompter.h"
#include "platform/ini/IniFile.h"

#include <utility>

namespace {

// The name of the :FormID parameter, not a form number; the number bound to it is
// kAdministrationFormId.
const QString kFormId = QStringLiteral("FormID");

// The rights columns a template row hands on to a new user's row (all but the key).
const QString kCopyTemplateRights = QStringLiteral(
    "INSERT INTO TblUser (UserID, FormID, FormName, CanView, CanAdd, CanEdit, CanDelete, CanPrint, "
    "CanNotShare) "
    "SELECT :UserID, FormID, FormName, CanView, CanAdd, CanEdit, CanDelete, CanPrint, CanNotShare "
    "FROM tblPer ORDER BY ID");

// The hash form of a password; never an empty text, which would be stored as a usable password.
QString hashed(const QString& plain)
{
    const QString hash = PasswordHash::hash(plain);
    if (hash.isEmpty())
        throw DbError(QStringLiteral("تعذر حساب صيغة التخزين الآمنة لكلمة المرور"));
    return hash;
}

} // namespace

UserAdministration::UserAdministration(DbConnection& connection)
    : m_connection(connection)
{
}

QString UserAdministration::lastAdministratorMessage()
{
    return QStringLiteral("لا يمكن حذف هذا المستخدم: لن يبقى مستخدم يستطيع فتح شاشة السماحيات");
}

qint64 UserAdministration::addUser(const QString& passwordHash)
{
    // Tested before the transaction opens, so a text that is not in hash form is refused with no
    // row written.
    if (!PasswordHash::isHash(passwordHash))
        throw DbError(QStringLiteral("كلمة المرور الأولى للمستخدم الجديد غير صالحة"));
    WriteTransaction transaction(m_connection);
    const ExecResult inserted = m_connection.exec(
        QStringLiteral("INSERT INTO TblUsers (UserName, PassWord) VALUES (:UserName, :PassWord)"),
        {{QStringLiteral("UserName"), newUserName()}, {QStringLiteral("PassWord"), passwordHash}});
    bool ok = false;
    const qint64 id = inserted.lastInsertId.toLongLong(&ok);
    // The rights rows need a real user ID. An ID that is not a number or not above zero ends the
    // method before commit().
    if (!ok || id <= 0)
        throw DbError(QStringLiteral("لم يُعرف رقم المستخدم الجديد"));

    const QVariantMap byUser{{QStringLiteral("UserID"), id}};
    // Rights rows that already carry the new ID are kept as they are, because copying the template
    // as well could give the user two rows for one form. With 3 such rows the count is 3 and
    // nothing is copied.
    const int existing = m_connection
                             .scalar(QStringLiteral("SELECT COUNT(*) FROM TblUser WHERE UserID = :UserID"), byUser)
                             .toInt();
    if (existing == 0)
        m_connection.exec(kCopyTemplateRights, byUser);
    transaction.commit();
    return id;
}

int UserAdministration::userCount() const
{
    return m_connection.scalar(QStringLiteral("SELECT COUNT(*) FROM TblUsers")).toInt();
}

// Counts users, not rights rows: EXISTS lets a user with two matching rows count once, and a
// rights row without a user counts for nothing. If users 1 and 2 can view the form and user 3
// cannot, the answer is 1 for user 1 and 2 for user 3.
int UserAdministration::otherAdministrators(qint64 userId) const
{
    return m_connection
        .scalar(QStringLiteral("SELECT COUNT(*) FROM TblUsers WHERE ID <> :ID AND EXISTS ("
                               "SELECT 1 FROM TblUser WHERE TblUser.UserID = TblUsers.ID "
                               "AND TblUser.FormID = :FormID AND TblUser.CanView <> 0)"),
                {{QStringLiteral("ID"), userId}, {kFormId, kAdministrationFormId}})
        .toInt();
}

UserAdministration::DeleteCheck UserAdministration::checkDelete(qint64 userId) const
{
    // Asked first because a sole user has no other administrators either, and would otherwise be
    // reported as LastAdministrator, which calls for a message.
    if (userCount() <= 1)
        return DeleteCheck::OnlyUser;
    if (otherAdministrators(userId) == 0)
        return DeleteCheck::LastAdministrator;
    return DeleteCheck::Allowed;
}

UserAdministration::DeleteCheck UserAdministration::deleteUser(qint64 userId)
{
    // The count and the delete under the write lock every writer takes: two administrators
    // deleting each other at once are served one after the other, and the second sees the first's
    // delete.
    WriteTransaction transaction(m_connection);
    const DeleteCheck check = checkDelete(userId);
    if (check != DeleteCheck::Allowed)
        return check;
    const QVariantMap byUser{{QStringLiteral("UserID"), userId}};
    m_connection.exec(QStringLiteral("DELETE FROM TblUser WHERE UserID = :UserID"), byUser);
    // Both deletes belong together: rights rows left behind would be taken over by a later user
    // given the same ID, since addUser copies no template when rows exist.
    m_connection.exec(QStringLiteral("DELETE FROM TblUsers WHERE ID = :UserID"), byUser);
    transaction.commit();
    return DeleteCheck::Allowed;
}

bool UserAdministration::setPassword(qint64 userId, const QString& typed)
{
    if (typed.isEmpty())
        return false;
    // The hash is computed while the arguments are built, so a failure in hashed() throws before
    // the UPDATE and the old password stays.
    m_connection.exec(QStringLiteral("UPDATE TblUsers SET PassWord = :PassWord WHERE ID = :ID"),
                      {{QStringLiteral("PassWord"), hashed(typed)}, {QStringLiteral("ID"), userId}});
    return true;
}

bool UserAdministration::rightsChangeLocksOut(qint64 rightsRowId) const
{
    const QVariantMap byRow{{QStringLiteral("RowID"), rightsRowId}, {kFormId, kAdministrationFormId}};
    // Only a row that now lets an existing user open this screen matters.
    const int grants = m_connection
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM TblUser WHERE ID = :RowID "
                                                  "AND FormID = :FormID AND CanView <> 0 AND EXISTS ("
                                                  "SELECT 1 FROM TblUsers WHERE TblUsers.ID = TblUser.UserID)"),
                                   byRow)
                           .toInt();
    // A row that opens the form for nobody can go without locking anyone out, even when no
    // administrator exists at all.
    if (grants == 0)
        return false;
    // Counts rows, so a second granting row of the same user is enough. If rows 11 and 12 both
    // grant the form, asking about 11 finds one other and gives false; once 12 is gone, it finds
    // none and gives true.
    const int others = m_connection
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM TblUser WHERE ID <> :RowID "
                                                  "AND FormID = :FormID AND CanView <> 0 AND EXISTS ("
                                                  "SELECT 1 FROM TblUsers WHERE TblUsers.ID = TblUser.UserID)"),
                                   byRow)
                           .toInt();
    return others == 0;
}

InitialPasswordSetting::InitialPasswordSetting(QString mainIniPath)
    : m_iniPath(std::move(mainIniPath))
{
}

QString InitialPasswordSetting::hashForNewUser(QWidget* parent) const
{
    IniFile ini(m_iniPath);
    const QString configured = ini.readString(section(), key());
    if (!configured.isEmpty()) {
        // A hash is handed on unchanged; hashing it again would store the hash of the hash text,
        // which the configured password would not match.
        if (PasswordHash::isHash(configured))
            return configured;
        const QString hash = hashed(configured);
        ini.writeString(section(), key(), hash); // keep no password in clear
        return hash;
    }

    const Prompter::Input typed = Prompter::instance().inputPassword(
        parent, QStringLiteral("مستخدم جديد"), QStringLiteral("كلمة المرور الأولى للمستخدم الجديد:"));
    // Cancelling ends quietly while an empty entry brings a warning, yet the caller gets the same
    // empty text for both.
    if (!typed.accepted)
        return {};
    if (typed.text.isEmpty()) {
        Prompter::instance().warning(parent, QStringLiteral("لم يُنشأ المستخدم: يجب إدخال كلمة مرور له"));
        return {};
    }
    return hashed(typed.text);
}
