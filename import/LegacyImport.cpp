#include "import/LegacyImport.h"

#include "import/ImportRules.h"
#include "import/LegacySource.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDates.h"
#include "platform/db/WriteTransaction.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

struct Cancelled
{
};

QString missingColumnText(const QString& column, const QString& table)
{
    return QStringLiteral("الحقل %1 غير موجود في الجدول %2").arg(column, table);
}

// An empty text that binds as '' (a null QString binds as NULL).
QString emptyText()
{
    return QString::fromLatin1("", 0);
}

QString asText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return emptyText();
    switch (value.metaType().id()) {
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime: return SqlDates::toDb(value.toDateTime()).toString();
    default: return value.toString();
    }
}

// Reads a source row's columns with the mapping's null values. In sequential mode a column that
// cannot be read gives its null value and so does every column read after it in the row (the
// older edition stopped reading a row at its first error); otherwise only that column does.
class ColumnReader
{
public:
    ColumnReader(const SourceTable& row, bool sequential)
        : m_row(row)
        , m_sequential(sequential)
    {
    }

    bool broken() const { return m_broken; }

    QVariant raw(const QString& column)
    {
        if (m_broken)
            return {};
        if (!m_row.hasColumn(column)) {
            m_broken = m_sequential;
            return {};
        }
        return m_row.value(column);
    }
    QString text(const QString& column) { return asText(raw(column)); }
    // A whole number; null or not whole gives `fallback`.
    qint64 whole(const QString& column, qint64 fallback = 0)
    {
        bool ok = false;
        const qint64 n = ImportRules::wholeNumber(raw(column), &ok);
        return ok ? n : fallback;
    }
    double number(const QString& column, double fallback = 0)
    {
        const QVariant v = raw(column);
        bool ok = false;
        const double d = v.toDouble(&ok);
        return v.isValid() && !v.isNull() && ok ? d : fallback;
    }
    int flag(const QString& column)
    {
        const QVariant v = raw(column);
        if (!v.isValid() || v.isNull())
            return 0;
        if (v.metaType().id() == QMetaType::Bool)
            return v.toBool() ? 1 : 0;
        bool ok = false;
        return ImportRules::wholeNumber(v, &ok) != 0 && ok ? 1 : 0;
    }
    // A date-time column's value to bind; today when null.
    QVariant date(const QString& column)
    {
        const QVariant v = raw(column);
        const QDateTime stamp = v.toDateTime();
        return stamp.isValid() ? SqlDates::toDb(stamp) : today();
    }
    static QVariant today() { return SqlDates::toDb(QDate::currentDate()); }

private:
    const SourceTable& m_row;
    bool m_sequential;
    bool m_broken = false;
};

// The placeholder list of a statement, in order, for positional binding.
int placeholderCount(const QString& sql)
{
    return int(placeholderNames(sql).size());
}

} // namespace

LegacyImport::LegacyImport(DbConnection& target, ImportFeedback& feedback)
    : m_db(target)
    , m_feedback(feedback)
{
}

QString LegacyImport::stepMessage(const QString& text, const StepReport& report)
{
    QString message = text + QString::number(report.inserted);
    if (report.skipped > 0)
        message += QStringLiteral("\nلم يستورد منها: ") + QString::number(report.skipped);
    if (report.ambiguous > 0)
        message += QStringLiteral("\nسجلات طابقت أكثر من سجل وربطت بأولها: ") + QString::number(report.ambiguous);
    return message;
}

bool LegacyImport::ensureBackup()
{
    if (m_backupTaken)
        return true;
    if (!m_feedback.beforeFirstEmptying()) {
        m_stopRun = true;
        return false;
    }
    m_backupTaken = true;
    return true;
}

StepReport LegacyImport::runStep(LegacySource& source, const StepSpec& spec)
{
    StepReport report;
    std::unique_ptr<SourceTable> table;
    try {
        table = source.openTable(spec.sourceTable);
        for (const QString& column : spec.requiredColumns)
            if (!table->hasColumn(column))
                throw SourceError(missingColumnText(column, spec.sourceTable));
    } catch (const SourceError& error) {
        report.failed = true;
        report.error = error.text();
        return report;
    }
    if (!ensureBackup()) {
        report.cancelled = true;
        return report;
    }
    m_feedback.stepStarted(spec.targetTable, table->rowCount());

    const int columns = placeholderCount(spec.insertSql);
    try {
        WriteTransaction transaction(m_db);
        m_db.exec(QStringLiteral("Delete From ") + spec.targetTable + QLatin1Char(' '));
        QSqlQuery insert(m_db.database());
        if (!insert.prepare(spec.insertSql))
            throw DbError(insert.lastError().text());
        QVariantList values;
        while (table->next()) {
            values = QVariantList(columns);
            if (spec.map(*table, values)) {
                for (int i = 0; i < columns; ++i)
                    insert.bindValue(i, values.at(i));
                if (insert.exec()) {
                    ++report.inserted;
                    if (spec.afterInsert)
                        spec.afterInsert(*table, insert.lastInsertId());
                } else {
                    ++report.skipped;
                    if (!spec.silentRowErrors)
                        m_feedback.message(insert.lastError().text());
                }
            } else {
                ++report.skipped;
            }
            if (!m_feedback.rowsDone(report.inserted + report.skipped))
                throw Cancelled();
        }
        insert.finish();
        transaction.commit();
    } catch (const Cancelled&) {
        if (spec.onRollback)
            spec.onRollback();
        report.cancelled = true;
        m_stopRun = true;
    } catch (const SourceError& error) {
        if (spec.onRollback)
            spec.onRollback();
        report.failed = true;
        report.error = error.text();
    } catch (const DbError& error) {
        if (spec.onRollback)
            spec.onRollback();
        report.failed = true;
        report.error = error.message();
    }
    if (report.failed || report.cancelled)
        report.inserted = 0;
    return report;
}

StepReport LegacyImport::Add_CW_Patients(LegacySource& source, bool photos, const QString& photoFolder,
                                         const QString& libPath)
{
    StepSpec spec;
    spec.sourceTable = QStringLiteral("Patients");
    spec.targetTable = QStringLiteral("Patients");
    spec.insertSql = QStringLiteral(
        "insert into Patients (PatNo,EditNo,FirstName,LastName ,FatherName,MatherName,GrandFather,PatName,MainID,"
        "Fax,Phone,Work,Address,PicFileName,PasNo,Notes,Sex,Country,FirstDR,TrDr,Sub2,PatKind,BirthDay,FirstVisit, "
        "LastVisit,Checked,Posted,EndEdit  ) values ( :PatNo,:EditNo,:FirstName,:LastName ,:FatherName,:MatherName,"
        ":GrandFather,:PatName,:MainID,:Fax,:Phone,:Work,:Address,:PicFileName,:PasNo,:Notes,:Sex,:Country,:FirstDR,"
        ":TrDr,:Sub2,:PatKind,:BirthDay,:FirstVisit, :LastVisit,:Checked,:Posted,:EndEdit ) ");
    spec.requiredColumns = {QStringLiteral("PatNo"),   QStringLiteral("FirstName"), QStringLiteral("LastName"),
                            QStringLiteral("FatherName"), QStringLiteral("PatID"),  QStringLiteral("Fax"),
                            QStringLiteral("Phone"),   QStringLiteral("Work"),      QStringLiteral("Address"),
                            QStringLiteral("PasNo"),   QStringLiteral("Notes"),     QStringLiteral("Sex"),
                            QStringLiteral("Country"), QStringLiteral("FirstDR"),   QStringLiteral("Checked"),
                            QStringLiteral("Posted")};
    spec.map = [](const SourceTable& row, QVariantList& v) {
        ColumnReader r(row, false);
        const QString first = r.text(QStringLiteral("FirstName"));
        const QString last = r.text(QStringLiteral("LastName"));
        bool ok = false;
        const qint64 oldId = ImportRules::wholeNumber(r.raw(QStringLiteral("PatID")), &ok);
        v[0] = r.whole(QStringLiteral("PatNo"));
        v[1] = r.text(QStringLiteral("EditNo"));
        v[2] = first;
        v[3] = last;
        v[4] = r.text(QStringLiteral("FatherName"));
        v[5] = emptyText();
        v[6] = emptyText();
        v[7] = first + QLatin1Char(' ') + last;
        v[8] = ok ? QVariant(oldId) : QVariant();
        v[9] = r.text(QStringLiteral("Fax"));
        v[10] = r.text(QStringLiteral("Phone"));
        v[11] = r.text(QStringLiteral("Work"));
        v[12] = r.text(QStringLiteral("Address"));
        v[13] = r.text(QStringLiteral("PicFileName"));
        v[14] = r.text(QStringLiteral("PasNo"));
        v[15] = r.text(QStringLiteral("Notes"));
        v[16] = r.text(QStringLiteral("Sex"));
        v[17] = r.text(QStringLiteral("Country"));
        v[18] = r.text(QStringLiteral("FirstDR"));
        v[19] = r.text(QStringLiteral("TrDr"));
        v[20] = r.text(QStringLiteral("Sub2"));
        v[21] = r.text(QStringLiteral("PatKind"));
        // The three dates are one group: one that cannot be read leaves today in all three.
        const bool datesReadable = row.hasColumn(QStringLiteral("BirthDay")) && row.hasColumn(QStringLiteral("FirstVisit"))
            && row.hasColumn(QStringLiteral("LastVisit"));
        v[22] = datesReadable ? r.date(QStringLiteral("BirthDay")) : ColumnReader::today();
        v[23] = datesReadable ? r.date(QStringLiteral("FirstVisit")) : ColumnReader::today();
        v[24] = datesReadable ? r.date(QStringLiteral("LastVisit")) : ColumnReader::today();
        v[25] = r.flag(QStringLiteral("Checked"));
        v[26] = r.flag(QStringLiteral("Posted"));
        v[27] = r.flag(QStringLiteral("EndEdit"));
        return true;
    };

    // The older edition's pictures, by the patient number their names carry.
    QHash<QString, QStringList> pictures;
    bool folderMissing = false;
    if (photos) {
        const QDir folder(photoFolder);
        folderMissing = photoFolder.isEmpty() || !folder.exists();
        if (!folderMissing)
            for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
                const QString owner = ImportRules::photoOwner(name);
                if (!owner.isEmpty())
                    pictures[owner].append(name);
            }
    }
    auto copied = std::make_shared<QStringList>();
    bool folderErrorShown = false;
    if (photos)
        spec.afterInsert = [&, copied](const SourceTable& row, const QVariant& newId) {
            if (folderMissing) {
                if (!folderErrorShown)
                    m_feedback.message(QStringLiteral("مجلد الصور غير موجود: ") + photoFolder);
                folderErrorShown = true;
                return;
            }
            ColumnReader r(row, false);
            const QStringList names = pictures.value(QString::number(r.whole(QStringLiteral("PatNo"))));
            if (names.isEmpty() || !newId.isValid())
                return;
            const QString patId = QString::number(newId.toLongLong());
            const QString target = libPath + QStringLiteral("Lib/") + patId; // the patient file's folder
            if (!QDir().mkpath(target)) {
                m_feedback.message(QStringLiteral("لا يمكن إنشاء المجلد: ") + target);
                return;
            }
            const QDir targetDir(target);
            // The next number after the files already there; a name that is taken is never replaced.
            int n = int(targetDir.entryList(QDir::Files).size()) + 1;
            for (const QString& name : names) {
                const QString suffix = QFileInfo(name).suffix();
                QString destination;
                do {
                    destination = targetDir.filePath(patId + QLatin1Char('_') + QString::number(n++)
                                                     + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
                } while (QFileInfo::exists(destination));
                QFile file(QDir(photoFolder).filePath(name));
                if (!file.copy(destination)) {
                    m_feedback.message(file.errorString() + QLatin1Char('\n') + name);
                    return;
                }
                copied->append(destination);
            }
        };
    spec.onRollback = [copied] {
        for (const QString& path : *copied)
            QFile::remove(path);
        copied->clear();
    };
    return runStep(source, spec);
}

StepReport LegacyImport::Add_CW_Edit(LegacySource& source)
{
    StepSpec spec;
    spec.sourceTable = QStringLiteral("Edit");
    spec.targetTable = QStringLiteral("Edit");
    spec.insertSql = QStringLiteral(
        "insert into Edit(PatNo,PatID,Drno,Code,Date,Main,MainID,Plan,patname,Sub1,Price,Units,MatColor,"
        "FirstDentName,LastDentName,DentCount,Sub2,QurtOfCircle,TotalPrice,TotalUnits,DentName,MasterClr,Clr,Hclr,"
        "TFClr,TRClr,ClrNDX,TfClrNDX,TrClrNDX,Hach,Note,ObjectName,Posted,Checked)  values(:PatNo,:PatID, :Drno,"
        ":Code,  :Date, :Main,:MainID, :Plan, :patname, :Sub1, :Price, :Units, :MatColor, :FirstDentName, "
        ":LastDentName, :DentCount, :Sub2, :QurtOfCircle, :TotalPrice, :TotalUnits, :DentName, :MasterClr,:Clr, "
        ":Hclr, :TFClr, :TRClr, :ClrNDX, :TfClrNDX, :TrClrNDX, :Hach, :Note, :ObjectName,:Posted,:Checked) ");
    spec.map = [this](const SourceTable& row, QVariantList& v) {
        // Read errors are ignored: the row keeps what was read before the error.
        ColumnReader r(row, true);
        v[0] = r.whole(QStringLiteral("PatNo"));
        v[1] = r.whole(QStringLiteral("PatID"));
        v[2] = emptyText();
        QString code = r.text(QStringLiteral("Code"));
        v[4] = r.date(QStringLiteral("Date"));
        v[5] = r.text(QStringLiteral("Main"));
        v[6] = r.whole(QStringLiteral("MainID"));
        v[7] = r.text(QStringLiteral("Plan"));
        v[8] = r.text(QStringLiteral("PatName"));
        v[9] = r.text(QStringLiteral("Sub1"));
        v[10] = r.number(QStringLiteral("Price"));
        v[11] = r.number(QStringLiteral("Units"));
        v[12] = r.text(QStringLiteral("MatColor"));
        const QString firstDent = r.text(QStringLiteral("FirstDentName"));
        const QString lastDent = r.text(QStringLiteral("LastDentName"));
        v[15] = r.whole(QStringLiteral("DentCount"));
        v[16] = r.text(QStringLiteral("Sub2"));
        v[17] = r.whole(QStringLiteral("QurtOfCircle"));
        v[18] = r.number(QStringLiteral("TotalPrice"));
        v[19] = r.number(QStringLiteral("TotalUnits"));
        const QString dentName = r.text(QStringLiteral("DentName"));
        const qint64 clr = r.whole(QStringLiteral("Clr"), 255);
        v[21] = clr;
        v[22] = clr;
        v[23] = clr;
        v[24] = r.whole(QStringLiteral("TFClr"), 255);
        v[25] = r.whole(QStringLiteral("TRClr"), 255);
        const QVariant clrNdx = r.raw(QStringLiteral("ClrNDX"));
        v[27] = r.whole(QStringLiteral("TfClrNDX"));
        v[28] = r.whole(QStringLiteral("TrClrNDX"));
        v[29] = r.whole(QStringLiteral("Hach"));
        QString note = r.text(QStringLiteral("Note"));
        const bool objectReadable = !r.broken() && row.hasColumn(QStringLiteral("ObjectName"));
        const QString objectName = r.text(QStringLiteral("ObjectName"));
        v[31] = objectName;
        v[32] = 0;
        v[33] = 0;

        const ImportRules::TeethColumns teeth = ImportRules::rebuildTeeth(dentName, firstDent, lastDent);
        if (!teeth.conversionError.isEmpty())
            m_feedback.message(teeth.conversionError);
        v[13] = teeth.firstDentName;
        v[14] = teeth.lastDentName;
        v[20] = teeth.dentName;
        if (objectReadable)
            code = objectName.left(2);
        v[3] = code;
        bool whole = false;
        const qint64 ndx = ImportRules::wholeNumber(clrNdx, &whole);
        if (whole || !clrNdx.isValid()) {
            v[26] = whole ? ndx : 0;
        } else {
            v[26] = 0;
            note = asText(clrNdx);
        }
        v[30] = note;
        return true;
    };
    return runStep(source, spec);
}

int LegacyImport::linkToPatientsByNumber(const QString& table, bool keepUnmatched)
{
    // `table` is one of the import's own table names, never a typed text.
    const QString match = QStringLiteral("Patients.PatNo=") + table + QStringLiteral(".PatNo");
    WriteTransaction transaction(m_db);
    QString sql = QStringLiteral("Update ") + table + QStringLiteral(" Set PatID=(Select Min(PatID) From Patients Where ")
        + match + QLatin1Char(')');
    if (keepUnmatched)
        sql += QStringLiteral(" Where Exists (Select 1 From Patients Where ") + match + QLatin1Char(')');
    m_db.exec(sql);
    const int ambiguous = m_db.scalar(QStringLiteral("Select Count(*) From ") + table
                                      + QStringLiteral(" Where PatNo In (Select PatNo From Patients Group By PatNo "
                                                       "Having Count(*)>1)"))
                              .toInt();
    transaction.commit();
    return ambiguous;
}

int LegacyImport::linkPayments(Party party)
{
    // The parties' tables and columns come from this fixed list, never from typed text.
    struct Target
    {
        const char* table;
        const char* id;
        const char* name;
        int kind;
    };
    const Target target = party == Party::Patient      ? Target{"Patients", "PatID", "PatName", 0}
                          : party == Party::Laboratory ? Target{"Labs", "ID", "LabName", 10}
                                                       : Target{"Orders", "ID", "OrderName", 20};
    const QString table = QString::fromLatin1(target.table);
    const QString name = QString::fromLatin1(target.name);
    const QString match = table + QLatin1Char('.') + name + QStringLiteral("=Accounts.AccName");
    WriteTransaction transaction(m_db);
    m_db.exec(QStringLiteral("Update Accounts Set PatID=(Select Min(%1) From %2 Where %3), MainID=:Kind "
                             "Where Exists (Select 1 From %2 Where %3)")
                  .arg(QString::fromLatin1(target.id), table, match),
              {{QStringLiteral("Kind"), target.kind}});
    const int ambiguous = m_db.scalar(QStringLiteral("Select Count(*) From Accounts Where AccName In (Select %1 From %2 "
                                                     "Group By %1 Having Count(*)>1)")
                                          .arg(name, table))
                              .toInt();
    transaction.commit();
    return ambiguous;
}

void LegacyImport::deleteUndatedRows()
{
    WriteTransaction transaction(m_db);
    m_db.exec(QStringLiteral("Delete From Edit Where Date IS NULL "));
    m_db.exec(QStringLiteral("Delete From Accounts Where Date IS NULL "));
    transaction.commit();
}

void LegacyImport::run(const ImportChoice& choice)
{
    m_backupTaken = false;
    m_stopRun = false;
    const QList<bool> parts = {choice.patients,   choice.treatments, choice.prescriptions, choice.toothCards,
                               choice.payments,   choice.health,     choice.notes,         choice.catalogue,
                               choice.works,      choice.materials};
    const int total = int(parts.count(true));
    int done = 0;
    m_feedback.runProgress(0, total);

    // 1-2: the source and the patients, with the reconnection that follows them.
    std::unique_ptr<LegacySource> source;
    try {
        source = openAccessFile(choice.sourcePath);
    } catch (const SourceError& error) {
        // Nothing can be read: every later step would fail the same way, so the run ends here.
        m_feedback.message(error.text());
        return;
    }
    try {
        if (choice.patients) {
            const StepReport report = Add_CW_Patients(*source, choice.photos, choice.photoFolder, choice.libPath);
            m_feedback.runProgress(++done, total);
            if (report.failed)
                throw SourceError(report.error);
            if (m_stopRun)
                return;
            m_feedback.message(stepMessage(patientsMessage(), report));
        }
        m_feedback.reconnect();
    } catch (const SourceError& error) {
        m_feedback.message(error.text()); // the reconnection is skipped; the later steps still run
    } catch (const DbError& error) {
        m_feedback.message(error.message());
    }

    // 3: treatments, linked to their patients by number also when the step failed.
    if (choice.treatments) {
        try {
            StepReport report = Add_CW_Edit(*source);
            m_feedback.runProgress(++done, total);
            if (m_stopRun)
                return;
            const int ambiguous = linkToPatientsByNumber(QStringLiteral("Edit"));
            if (report.failed) {
                m_feedback.message(report.error);
            } else {
                report.ambiguous = ambiguous;
                m_feedback.message(stepMessage(treatmentsMessage(), report));
            }
        } catch (const DbError& error) {
            m_feedback.message(error.message());
        }
    }

    m_feedback.message(doneMessage());
}
