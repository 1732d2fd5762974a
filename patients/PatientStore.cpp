/*
 * Writes patients to the database: a record's box texts become numbers and bound parameters,
 * stored by an insert or a keyed update, and a deletion clears the patient's rows from several
 * tables. The id decides which way save() goes. A new row gets its number and id inside a write
 * transaction that is repeated after a deadlock, and the deletion runs all its statements in one
 * transaction. The object holds nothing but a reference to the connection, which must outlive it.
 */
#include "patients/PatientStore.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/KeyedUpdate.h"
#include "platform/db/SqlDates.h"
#include "platform/db/WriteTransaction.h"

#include <QVariantMap>

namespace {
const char* const maxPatNoSql = "Select max(PatNo) as MaxPatNo From Patients";

const char* const insertSql =
    "insert into Patients (PatNo,EditNo,FirstName,LastName ,FatherName,MatherName,GrandFather,MainID,Fax,"
    "Phone,Work,Address,PicFileName,PasNo,Notes,Sex,Country,FirstDR,TrDr,Sub2,PatKind,BirthDay,FirstVisit, "
    "LastVisit,Checked,Posted,EndEdit  ) values ( :PatNo,:EditNo,:FirstName,:LastName ,:FatherName,"
    ":MatherName,:GrandFather,:MainID,:Fax,:Phone,:Work,:Address,:PicFileName,:PasNo,:Notes,:Sex,:Country,"
    ":FirstDR,:TrDr,:Sub2,:PatKind,:BirthDay,:FirstVisit, :LastVisit,:Checked,:Posted,:EndEdit ) ";

const char* const updateSql =
    "update Patients Set PatNo=:PatNo,EditNo =:EditNo,FirstName =:FirstName,LastName =:LastName ,"
    "FatherName =:FatherName,MatherName =:MatherName,GrandFather =:GrandFather,MainID =:MainID, Fax =:Fax,"
    "Phone =:Phone,Work =:Work,Address =:Address,PasNo =:PasNo,Notes =:Notes,Sex =:Sex,Country =:Country,"
    "FirstDR =:FirstDR,TrDr =:TrDr,Sub2 =:Sub2,PatKind =:PatKind,BirthDay = :BirthDay,FirstVisit "
    "=:FirstVisit, LastVisit = :LastVisit,Checked = :Checked,Posted = :Posted,EndEdit = "
    ":EndEdit,PicFileName=:PicFileName Where PatID=:PatID";

// The patient's rows, in the order they are deleted.
const char* const deleteSql[] = {
    "Delete From Patients Where PatID=:PatID",
    "Delete From Edit Where PatID=:PatID",
    // Laboratories (MainID 10) and distributors (20) may carry the same number as a patient.
    "Delete From Accounts Where PatID=:PatID And (MainID=0 Or MainID Is Null)",
    "Delete From Works Where PatID=:PatID",
    "Delete From Notes Where PatID=:PatID",
    "Delete From Helth Where PatID=:PatID",
    "Delete From Med Where PatID=:PatID",
    "Delete From PatPlans  Where PatID=:PatID",
};

// Builds the parameter set that both statements bind, so a column added to one belongs in the
// other and in here too. patNo and mainId arrive as numbers because save() may replace the typed
// patient number with a newer one. Checked and Posted are 0 on every save, so an update sets them
// back as well.
QVariantMap recordParams(const PatientRecord& r, qint64 patNo, qint64 mainId)
{
    const auto s = [](const char* name) { return QString::fromLatin1(name); };
    return {
        {s("PatNo"), patNo},
        {s("EditNo"), r.editNo},
        {s("FirstName"), r.firstName},
        {s("LastName"), r.lastName},
        {s("FatherName"), r.fatherName},
        {s("MatherName"), r.matherName},
        {s("GrandFather"), r.grandFather},
        {s("MainID"), mainId},
        {s("Fax"), r.fax},
        {s("Phone"), r.phone},
        {s("Work"), r.work},
        {s("Address"), r.address},
        {s("PicFileName"), r.picFileName},
        {s("PasNo"), r.pasNo},
        {s("Notes"), r.notes},
        {s("Sex"), r.sex},
        {s("Country"), r.country},
        {s("FirstDR"), r.firstDr},
        {s("TrDr"), r.trDr},
        {s("Sub2"), r.sub2},
        {s("PatKind"), r.patKind},
        {s("BirthDay"), SqlDates::toDb(r.birthDay)},
        {s("FirstVisit"), SqlDates::toDb(r.firstVisit)},
        {s("LastVisit"), SqlDates::toDb(r.lastVisit)},
        {s("Checked"), 0},
        {s("Posted"), 0},
        {s("EndEdit"), r.endEdit ? 1 : 0},
    };
}
} // namespace

PatientStore::PatientStore(DbConnection& connection)
    : m_db(connection)
{
}

// " 42 " gives 42 and blanks alone give 0, while "4.5", "12a" or a number too large for 64 bits
// gives nothing.
std::optional<qint64> PatientStore::wholeNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return qint64(0);
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

qint64 PatientStore::nextPatNo() const
{
    const QVariant max = m_db.scalar(QString::fromLatin1(maxPatNoSql));
    // max() over an empty table yields a row holding NULL, so null means that no number exists
    // yet. Gaps are not filled: 1, 2 and 7 give 8.
    if (max.isNull())
        return 1;
    return max.toLongLong() + 1;
}

PatientStore::SaveResult PatientStore::save(const PatientRecord& record, std::optional<qint64> offeredPatNo)
{
    SaveResult result;
    const std::optional<qint64> patNo = wholeNumber(record.patNo);
    if (!patNo)
        return result;
    // Only the patient number can refuse the save. An id or MainID that cannot be read counts as
    // 0, and an id of 0 leads to the insert.
    const qint64 patId = wholeNumber(record.patId).value_or(0);
    const qint64 mainId = wholeNumber(record.mainId).value_or(0);
    result.patNo = *patNo;

    if (patId >= 1) {
        QVariantMap params = recordParams(record, *patNo, mainId);
        // The key is the one parameter of the update that recordParams does not supply.
        params.insert(QStringLiteral("PatID"), patId);
        KeyedUpdate::run(m_db, QString::fromLatin1(updateSql), params);
        result.saved = true;
        result.patId = patId;
        return result;
    }

    // Two workstations that lock the end of the table at once can deadlock on the server (both
    // hold the gap lock, both insert): the server rolls one back, which then simply runs again.
    constexpr int attempts = 5;
    // The loop is left by the break after a commit or by an exception. A deadlock in attempts 1 to
    // 4 starts another round; in the fifth it goes to the caller.
    for (int attempt = 1;; ++attempt) {
        try {
            // Created anew in each round, so a retry reads the maximum and inserts within a fresh
            // transaction.
            WriteTransaction transaction(m_db);
            // Compares the typed number, not result.patNo, so a retry takes a new maximum again.
            // If 120 was offered and another workstation has stored 120 meanwhile, the record gets
            // 121. A number changed to 500 differs from the offer and is stored as typed.
            if (offeredPatNo && *offeredPatNo == *patNo)
                result.patNo = nextPatNo();
            const ExecResult inserted =
                m_db.exec(QString::fromLatin1(insertSql), recordParams(record, result.patNo, mainId));
            // Throwing before commit() keeps a row whose id is unknown from being committed. The
            // message lacks the word that isDeadlock() looks for, so this error is not retried.
            bool ok = false;
            result.patId = inserted.lastInsertId.toLongLong(&ok);
            if (!ok || result.patId < 1)
                throw DbError(QStringLiteral("تعذرت قراءة رقم المريض الجديد بعد حفظه."));
            transaction.commit();
            break;
        } catch (const DbError& error) {
            if (attempt >= attempts || !isDeadlock(error))
                throw;
        }
    }
    // Set only after the commit, so a result marked as saved describes a row that is really
    // stored.
    result.saved = true;
    result.inserted = true;
    return result;
}

// The word in the message is the only sign used, whatever its case; errors phrased otherwise are
// passed on at once.
bool PatientStore::isDeadlock(const DbError& error)
{
    return error.message().contains(QLatin1String("Deadlock"), Qt::CaseInsensitive);
}

void PatientStore::deletePatient(qint64 patId)
{
    // An exception from one of the statements leaves the loop before commit(), so the patient's
    // rows go together or not at all.
    WriteTransaction transaction(m_db);
    const QVariantMap params{{QStringLiteral("PatID"), patId}};
    for (const char* sql : deleteSql)
        m_db.exec(QString::fromLatin1(sql), params);
    transaction.commit();
}

// Runs the same delete as the last entry of deleteSql, but alone, so the patient and his other
// rows stay.
void PatientStore::deleteToothState(qint64 patId)
{
    m_db.exec(QStringLiteral("Delete From PatPlans Where PatID=:PatID"), {{QStringLiteral("PatID"), patId}});
}
