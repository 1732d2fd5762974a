#include "import/LegacyImport.h"

#include "import/BulkInsert.h"
#include "import/ImportLog.h"
#include "import/ImportRules.h"
#include "import/PhotoStaging.h"
#include "import/ReadAhead.h"
#include "import/LegacySource.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DisplayFormats.h"
#include "platform/db/SqlDates.h"
#include "platform/db/WriteTransaction.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSet>

#include <memory>

namespace {

// Thrown out of runStep's row loop when the feedback answers false, so that the transaction is
// left without its commit; it does not leave runStep.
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

// The form in which two names are the same party: Latin letters without their case, everything
// else (Arabic letters, blanks) exactly, as the tables compare names on both engines.
QString nameKey(const QString& name)
{
    QString key = name;
    for (QChar& ch : key) {
        // Only characters below 0x80 are folded: "LAB" and "lab" share a key, while É and é stay
        // two names.
        if (ch.unicode() < 0x80)
            ch = ch.toLower();
    }
    return key;
}

QString asText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return emptyText();
    switch (value.metaType().id()) {
    case QMetaType::Double: return DisplayFormats::number(value.toDouble());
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
    // One reader serves one row: it keeps a reference to the row, and its broken state is not
    // reset, so the mappers make a new one on each call.
    ColumnReader(const SourceTable& row, bool sequential)
        : m_row(row)
        , m_sequential(sequential)
    {
    }

    // Lets a mapper tell a column that was not read from one that was read and is empty, since
    // text() answers '' for both.
    bool broken() const { return m_broken; }

    QVariant raw(const QString& column)
    {
        if (m_broken)
            return {};
        const QVariant* value = m_row.find(column);
        if (!value) {
            m_broken = m_sequential;
            return {};
        }
        return *value;
    }
    QString text(const QString& column)
    {
        if (m_broken)
            return emptyText();
        const QVariant* value = m_row.find(column);
        if (!value) {
            m_broken = m_sequential;
            return emptyText();
        }
        if (value->metaType().id() == QMetaType::QString && !value->isNull())
            return *static_cast<const QString*>(value->constData());
        return asText(*value);
    }
    // A whole number; null or not whole gives `fallback`.
    qint64 whole(const QString& column, qint64 fallback = 0)
    {
        bool ok = false;
        const qint64 n = ImportRules::wholeNumber(raw(column), &ok);
        return ok ? n : fallback;
    }
    // A number; null gives `fallback`, a text that is no number is a read error.
    double number(const QString& column, double fallback = 0)
    {
        const QVariant v = raw(column);
        if (!v.isValid() || v.isNull())
            return fallback;
        bool ok = false;
        const double d = v.metaType().id() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
        if (!ok)
            return fail(column, QStringLiteral("'%1' ليس رقماً صالحاً").arg(v.toString()), fallback);
        return d;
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
    // A date-time column's value to bind; today when null; a text that is no date is a read error.
    QVariant date(const QString& column)
    {
        const QVariant v = raw(column);
        if (!v.isValid() || v.isNull())
            return today();
        const QDateTime stamp = v.metaType().id() == QMetaType::QString ? SqlDates::fromDb(v) : v.toDateTime();
        if (!stamp.isValid())
            return fail(column, QStringLiteral("'%1' ليس تاريخاً صالحاً").arg(v.toString()), today());
        return ImportRules::storedDateTime(stamp);
    }
    // The first read error of the row (sequential mode), empty when none.
    QString error() const { return m_error; }
    static QVariant today() { return SqlDates::toDb(QDate::currentDate()); }

private:
    // A value that cannot be read: in sequential mode the row goes on with null values from here,
    // otherwise the row fails.
    template <typename T>
    T fail(const QString& column, const QString& text, T fallback)
    {
        // The column name goes in front, because the message is shown without any other hint to
        // the place in the row.
        const QString message = column + QStringLiteral(": ") + text;
        // In this mode the exception leaves the mapper; runStep catches it, counts the row as
        // skipped and goes on with the next one.
        if (!m_sequential)
            throw SourceError(message);
        if (m_error.isEmpty())
            m_error = message;
        m_broken = true;
        return fallback;
    }
    QString m_error;

    const SourceTable& m_row;
    bool m_sequential;
    bool m_broken = false;
};

QStringList columnsOf(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list.append(QString::fromLatin1(name));
    return list;
}

// The placeholder list of a statement, in order, for positional binding.
int placeholderCount(const QString& sql)
{
    return int(placeholderNames(sql).size());
}

// Also the batch size of linkByName's updates. A full group of treatments binds 100 x 34 = 3400
// values, well below the 65535 placeholders MySQL allows in one prepared statement.
constexpr int kRowsPerGroup = 100;

// The insert statement for `rows` rows at once: its column list and `rows` groups of positional
// placeholders.
QString groupedInsert(const QString& insertSql, int columns, int rows)
{
    // The last "values" is taken, so a column name holding that word does no harm, but a
    // placeholder must not hold it. Everything after it is replaced: 2 columns and 3 rows end in
    // "values (?,?),(?,?),(?,?)".
    const qsizetype values = insertSql.lastIndexOf(QStringLiteral("values"), -1, Qt::CaseInsensitive);
    QStringList marks(columns, QStringLiteral("?"));
    const QString one = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList groups(rows, one);
    return insertSql.left(values) + QStringLiteral("values ") + groups.join(QLatin1Char(','));
}

// How a step's rows are inserted: by the writer of a money table, or by the plan's own statement.
struct RowStatement
{
    int values = 0;       // what a mapped row holds
    int placeholders = 0; // the placeholders of one row
    std::function<QString(int rows)> sql;
    // Binds a mapped row from `position` on and moves `position` past it.
    std::function<void(BulkInsert& insert, int& position, const QVariantList& values)> bind;
};

RowStatement rowStatement(const LegacyImport::StepPlan& plan)
{
    if (plan.writer) {
        const RowInsert writer = *plan.writer;
        const auto partyOf = plan.partyOf;
        return {writer.valuesPerRow(), writer.columnsPerRow(), [writer](int rows) { return writer.sql(rows); },
                [writer, partyOf](BulkInsert& insert, int& position, const QVariantList& values) {
                    writer.forEachStored(values, partyOf ? partyOf(values) : PartyAccount::Party{},
                                         [&insert, &position](const QVariant& value) { insert.bind(position++, value); });
                }};
    }
    const QString insertSql = plan.insertSql;
    const int columns = placeholderCount(insertSql);
    return {columns, columns,
            [insertSql, columns](int rows) { return rows == 1 ? insertSql : groupedInsert(insertSql, columns, rows); },
            [columns](BulkInsert& insert, int& position, const QVariantList& values) {
                for (int i = 0; i < columns; ++i)
                    insert.bind(position++, values.at(i));
            }};
}

// A savepoint inside the run's transaction: a step that fails goes back to it, the run goes on.
class Savepoint
{
public:
    explicit Savepoint(DbConnection& db)
        : m_db(db)
    {
        m_db.exec(QStringLiteral("SAVEPOINT import_step"));
    }
    ~Savepoint()
    {
        if (m_released)
            return;
        try {
            m_db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT import_step"));
            m_db.exec(QStringLiteral("RELEASE SAVEPOINT import_step"));
        } catch (const DbError& error) {
            // The connection is gone: so is the transaction, and nothing was committed.
            qCInfo(lcImport) << "savepoint not rolled back:" << error.what();
        }
    }
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void release()
    {
        m_db.exec(QStringLiteral("RELEASE SAVEPOINT import_step"));
        m_released = true;
    }

private:
    DbConnection& m_db;
    bool m_released = false;
};

// The rows of the step's message that name the rows not written.
constexpr int kUnwrittenNamed = 20;

QString unwrittenLines(const StepReport& report)
{
    QString lines;
    for (qsizetype i = 0; i < report.unwritten.size() && i < kUnwrittenNamed; ++i)
        lines += QLatin1Char('\n') + report.unwritten.at(i);
    if (report.unwritten.size() > kUnwrittenNamed)
        lines += QStringLiteral("\n...");
    return lines;
}

} // namespace

LegacyImport::LegacyImport(DbConnection& target, ImportFeedback& feedback)
    : m_db(target)
    , m_feedback(feedback)
{
}

LegacyImport::~LegacyImport() = default;

QString LegacyImport::ambiguousText(int count)
{
    return QStringLiteral("سجلات طابقت أكثر من سجل وربطت بأولها: ") + QString::number(count);
}

QString LegacyImport::skippedMessage(const StepReport& report)
{
    return QStringLiteral("لم يستورد من %1: ").arg(report.table) + QString::number(report.skipped)
        + unwrittenLines(report);
}

QString LegacyImport::stepMessage(const QString& text, const StepReport& report)
{
    QString message = text + QString::number(report.inserted);
    if (report.skipped > 0)
        message += QStringLiteral("\nلم يستورد منها: ") + QString::number(report.skipped) + unwrittenLines(report);
    if (report.ambiguous > 0)
        message += QLatin1Char('\n') + ambiguousText(report.ambiguous);
    return message;
}

bool LegacyImport::ensureBackup()
{
    if (m_backupTaken)
        return true;
    if (!m_feedback.beforeFirstEmptying()) {
        m_stopRun = true;
        m_backupRefused = true;
        return false;
    }
    m_backupTaken = true;
    // From here on the run is one transaction.
    if (m_inRun && !m_db.inTransaction())
        m_transaction = std::make_unique<WriteTransaction>(m_db);
    return true;
}

void LegacyImport::requireOpenTransaction(const QString& error)
{
    if (!m_db.isMySql())
        return;
    // A deadlock ends the server's transaction: what followed would be saved row by row. (A lost
    // connection fails every later statement: the run's connection does not reconnect.)
    QVariant open;
    try {
        open = m_db.scalar(QStringLiteral("SELECT @@in_transaction"));
    } catch (const DbError& failure) {
        qCInfo(lcImport) << "transaction state not read:" << failure.what();
        return; // a server without the variable: nothing to tell
    }
    if (open.isValid() && open.toInt() == 0)
        throw DbError(error);
}

StepReport LegacyImport::runStep(LegacySource& source, const StepPlan& plan)
{
    StepReport report;
    report.table = plan.targetTable;
    std::unique_ptr<SourceTable> table;
    try {
        table = source.openTable(plan.sourceTable);
        for (const QString& column : plan.requiredColumns)
            if (!table->hasColumn(column))
                throw SourceError(missingColumnText(column, plan.sourceTable));
    } catch (const SourceError& error) {
        report.failed = true;
        report.error = error.text();
        return report;
    }
    if (!ensureBackup()) {
        report.cancelled = true;
        return report;
    }
    m_feedback.stepStarted(plan.targetTable, table->rowCount());

    const RowStatement statement = rowStatement(plan);
    const int columns = statement.values;
    // Alone, the step is a transaction of its own; in a run, a savepoint of the run's.
    std::unique_ptr<WriteTransaction> own;
    if (!m_db.inTransaction())
        own = std::make_unique<WriteTransaction>(m_db);
    try {
        // The rows are read and mapped ahead, beside their inserts; the reading stops when the
        // step ends, whichever way.
        ReadAhead rows([&table, &plan, columns](ReadAhead::Row& row) {
            if (!table->next())
                return false;
            if (plan.include && !plan.include(*table)) {
                row.included = false;
                return true;
            }
            row.values = QVariantList(columns);
            try {
                row.mapped = plan.map(*table, row.values, row.messages);
            } catch (const SourceError& rowError) {
                row.reason = rowError.text();
            }
            return true;
        });
        Savepoint step(m_db);
        if (plan.beforeEmptying)
            plan.beforeEmptying();
        m_db.exec(QStringLiteral("Delete From ") + plan.targetTable + QLatin1Char(' '));
        BulkInsert insert(m_db, statement.sql(1));
        // A row that cannot be written is counted and named, with the database's reason.
        const auto unwritten = [&](qint64 row, const QString& reason) {
            ++report.skipped;
            const QString named = QStringLiteral("الصف %1 من %2: ").arg(row).arg(plan.sourceTable) + reason;
            report.unwritten.append(named);
            if (!plan.silentRowErrors)
                m_feedback.message(named);
        };
        // One row at a time: its error is its own.
        const auto insertOne = [&](qint64 row, const QVariantList& values) {
            int position = 0;
            statement.bind(insert, position, values);
            if (insert.run()) {
                ++report.inserted;
                return;
            }
            const QString reason = insert.lastError();
            requireOpenTransaction(reason);
            unwritten(row, reason);
        };
        // On a server each statement is a round trip: rows go in groups of one statement, and a
        // group that fails goes again row by row, so that only the failing rows are skipped.
        const bool grouped = m_db.isMySql() && statement.placeholders > 0;
        std::unique_ptr<BulkInsert> group;
        if (grouped)
            group = std::make_unique<BulkInsert>(m_db, statement.sql(kRowsPerGroup));
        QList<std::pair<qint64, QVariantList>> pending;
        const auto flush = [&] {
            if (pending.size() == kRowsPerGroup) {
                int position = 0;
                for (const auto& row : pending)
                    statement.bind(*group, position, row.second);
                if (group->run()) {
                    report.inserted += int(pending.size());
                    pending.clear();
                    return;
                }
                requireOpenTransaction(group->lastError());
            }
            for (const auto& row : pending)
                insertOne(row.first, row.second);
            pending.clear();
        };
        qint64 processed = 0;
        while (const ReadAhead::Row* row = rows.next()) {
            ++processed;
            for (const QString& message : row->messages)
                m_feedback.message(message);
            if (!row->included) {
                if (!m_feedback.rowsDone(processed))
                    throw Cancelled();
                continue;
            }
            if (!row->mapped) {
                unwritten(processed, row->reason);
            } else if (grouped) {
                pending.append({processed, row->values});
                if (pending.size() == kRowsPerGroup)
                    flush();
            } else {
                insertOne(processed, row->values);
            }
            if (!m_feedback.rowsDone(processed))
                throw Cancelled();
        }
        flush();
        if (plan.afterRows)
            plan.afterRows(report);
        step.release();
        if (own)
            own->commit();
        m_feedback.stepFinished(plan.targetTable);
    } catch (const Cancelled&) {
        if (plan.onRollback)
            plan.onRollback();
        report.cancelled = true;
        m_stopRun = true;
    } catch (const SourceError& error) {
        if (plan.onRollback)
            plan.onRollback();
        report.failed = true;
        report.error = error.text();
    } catch (...) {
        // A database error ends the run: it is rolled back whole.
        if (plan.onRollback)
            plan.onRollback();
        throw;
    }
    if (report.failed || report.cancelled) {
        report.inserted = 0;
        report.linkedByNumber = false;
    }
    return report;
}

StepReport LegacyImport::Add_CW_Patients(LegacySource& source, bool photos, const QString& photoFolder,
                                         const QString& libPath)
{
    StepPlan plan;
    plan.sourceTable = QStringLiteral("Patients");
    plan.targetTable = QStringLiteral("Patients");
    plan.insertSql = QStringLiteral(
        "insert into Patients (PatNo,EditNo,FirstName,LastName ,FatherName,MatherName,GrandFather,PatName,MainID,"
        "Fax,Phone,Work,Address,PicFileName,PasNo,Notes,Sex,Country,FirstDR,TrDr,Sub2,PatKind,BirthDay,FirstVisit, "
        "LastVisit,Checked,Posted,EndEdit  ) values ( :PatNo,:EditNo,:FirstName,:LastName ,:FatherName,:MatherName,"
        ":GrandFather,:PatName,:MainID,:Fax,:Phone,:Work,:Address,:PicFileName,:PasNo,:Notes,:Sex,:Country,:FirstDR,"
        ":TrDr,:Sub2,:PatKind,:BirthDay,:FirstVisit, :LastVisit,:Checked,:Posted,:EndEdit ) ");
    plan.requiredColumns = {QStringLiteral("PatNo"),   QStringLiteral("FirstName"), QStringLiteral("LastName"),
                            QStringLiteral("FatherName"), QStringLiteral("PatID"),  QStringLiteral("Fax"),
                            QStringLiteral("Phone"),   QStringLiteral("Work"),      QStringLiteral("Address"),
                            QStringLiteral("PasNo"),   QStringLiteral("Notes"),     QStringLiteral("Sex"),
                            QStringLiteral("Country"), QStringLiteral("FirstDR"),   QStringLiteral("Checked"),
                            QStringLiteral("Posted")};
    plan.map = [](const SourceTable& row, QVariantList& v, QStringList&) {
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
        bool datesRead = false;
        if (datesReadable) {
            try {
                const QVariant birthDay = r.date(QStringLiteral("BirthDay"));
                const QVariant firstVisit = r.date(QStringLiteral("FirstVisit"));
                const QVariant lastVisit = r.date(QStringLiteral("LastVisit"));
                v[22] = birthDay;
                v[23] = firstVisit;
                v[24] = lastVisit;
                datesRead = true;
            } catch (const SourceError& error) {
                qCInfo(lcImport) << "patient dates not read:" << error.what();
            }
        }
        if (!datesRead) // asking the clock costs a look at the time zone: only when needed
            v[22] = v[23] = v[24] = ColumnReader::today();
        v[25] = r.flag(QStringLiteral("Checked"));
        v[26] = r.flag(QStringLiteral("Posted"));
        v[27] = r.flag(QStringLiteral("EndEdit"));
        return true;
    };

    // The patients being replaced: their photograph folders are set aside after the commit.
    plan.beforeEmptying = [this] {
        m_replacedPatients.clear();
        QSqlQuery ids = m_db.run(QStringLiteral("Select PatID From Patients"));
        while (ids.next())
            m_replacedPatients.append(ids.value(0).toLongLong());
        m_db.checkFetched(ids);
    };
    if (!m_photos)
        m_photos = std::make_unique<PhotoStaging>(libPath, m_choice.asideRoot.isEmpty() ? libPath + QStringLiteral("Backup")
                                                                                   : m_choice.asideRoot,
                                                  m_started.isValid() ? m_started : QDateTime::currentDateTime());
    plan.onRollback = [this] {
        m_replacedPatients.clear();
        m_photos->discard();
    };
    if (!photos)
        return runStep(source, plan);

    // The older edition's pictures, by the patient number their names carry, copied for the new
    // patients once their rows are in (the rows go in groups: the ids come from the table).
    plan.afterRows = [this, photoFolder](StepReport&) {
        const QDir folder(photoFolder);
        if (photoFolder.isEmpty() || !folder.exists()) {
            m_feedback.message(QStringLiteral("مجلد الصور غير موجود: ") + photoFolder);
            return;
        }
        QHash<QString, QStringList> pictures;
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
            const QString owner = ImportRules::photoOwner(name);
            if (!owner.isEmpty())
                pictures[owner].append(name);
        }
        QList<std::pair<qint64, QStringList>> owners;
        {
            QSqlQuery patients = m_db.run(QStringLiteral("Select PatID, PatNo From Patients Order By PatID"));
            while (patients.next()) {
                const auto found = pictures.constFind(patients.value(1).toString());
                if (found != pictures.constEnd())
                    owners.append({patients.value(0).toLongLong(), found.value()});
            }
            m_db.checkFetched(patients);
        }
        m_feedback.stepStarted(QStringLiteral("صور المرضى"), owners.size());
        qint64 done = 0;
        for (const auto& [patId, names] : std::as_const(owners)) {
            // A picture that cannot be copied is shown; the patient's other pictures are skipped.
            for (const QString& name : names) {
                QString error;
                if (!m_photos->stage(patId, folder.filePath(name), &error)) {
                    m_feedback.message(error);
                    break;
                }
            }
            if (!m_feedback.rowsDone(++done))
                throw Cancelled();
        }
    };
    return runStep(source, plan);
}

StepReport LegacyImport::Add_CW_Edit(LegacySource& source)
{
    StepPlan plan;
    plan.sourceTable = QStringLiteral("Edit");
    plan.targetTable = QStringLiteral("Edit");
    plan.writer = EditWriter::rowInsert(columnsOf(
        {"PatNo", "PatID", "Drno", "Code", "Date", "Main", "MainID", "Plan", "patname", "Sub1", "Price", "Units",
         "MatColor", "FirstDentName", "LastDentName", "DentCount", "Sub2", "QurtOfCircle", "TotalPrice", "TotalUnits",
         "DentName", "MasterClr", "Clr", "Hclr", "TFClr", "TRClr", "ClrNDX", "TfClrNDX", "TrClrNDX", "Hach", "Note",
         "ObjectName", "Posted", "Checked"}));
    // A treatment is the patient's its row names, until the link by the patient number. In a run,
    // whose link by number follows the step, a row whose number a patient has gets that patient
    // (the lowest PatID where several share it) as it goes in, and the link is left out when every
    // row got one: the same rows, without rewriting each of them.
    struct PatientsByNumber
    {
        QHash<qint64, std::pair<qint64, int>> patients; // PatNo -> the lowest PatID, how many have it
        bool unmatched = false;                         // a row whose number no patient has
        bool ambiguous = false;                         // a row whose number several patients have
    };
    const auto byNumber = std::make_shared<PatientsByNumber>();
    const bool linkAsInserted = m_inRun;
    plan.partyOf = [byNumber, linkAsInserted](const QVariantList& v) {
        if (linkAsInserted) {
            const auto found = byNumber->patients.constFind(v.at(0).toLongLong());
            if (found != byNumber->patients.constEnd()) {
                byNumber->ambiguous = byNumber->ambiguous || found->second > 1;
                return PartyAccount::Party{PartyAccount::Kind::Patient, found->first};
            }
            byNumber->unmatched = true;
        }
        return PartyAccount::Party{PartyAccount::Kind::Patient, v.at(1).toLongLong()};
    };
    if (linkAsInserted) {
        plan.beforeEmptying = [this, byNumber] {
            *byNumber = {};
            // The numbers as the link compares them: whole numbers (a text or a fraction stored in
            // the number column equals no row's number).
            QSqlQuery patients = m_db.run(QStringLiteral("Select PatNo, Min(PatID), Count(*) From Patients Group By PatNo"));
            while (patients.next()) {
                const QVariant number = patients.value(0);
                const int type = number.metaType().id();
                if (number.isNull()
                    || (type != QMetaType::LongLong && type != QMetaType::Int && type != QMetaType::UInt
                        && type != QMetaType::ULongLong))
                    continue;
                byNumber->patients.insert(number.toLongLong(), {patients.value(1).toLongLong(), patients.value(2).toInt()});
            }
            m_db.checkFetched(patients);
        };
        plan.afterRows = [this, byNumber](StepReport& report) {
            if (byNumber->unmatched)
                return; // the link by number follows
            report.linkedByNumber = true;
            report.ambiguous = byNumber->ambiguous ? ambiguousByNumber(QStringLiteral("Edit")) : 0;
        };
        plan.onRollback = [byNumber] { *byNumber = {}; };
    }
    plan.map = [](const SourceTable& row, QVariantList& v, QStringList& messages) {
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
            messages.append(teeth.conversionError);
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
    return runStep(source, plan);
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
    const int ambiguous = ambiguousByNumber(table);
    transaction.commit();
    return ambiguous;
}

int LegacyImport::ambiguousByNumber(const QString& table)
{
    return m_db.scalar(QStringLiteral("Select Count(*) From ") + table
                       + QStringLiteral(" Where PatNo In (Select PatNo From Patients Group By PatNo Having Count(*)>1)"))
        .toInt();
}

int LegacyImport::linkPayments(Party party)
{
    // The parties' tables and columns come from this fixed list, never from typed text. A
    // payment without a name stays in the cash book, even where a nameless party exists.
    NameLink rule;
    rule.namedOnly = true;
    if (party == Party::Patient) {
        rule.kind = 0;
        return linkByName(QStringLiteral("Accounts"), QStringLiteral("PatID"), QStringLiteral("AccName"),
                          QStringLiteral("Patients"), QStringLiteral("PatID"), QStringLiteral("PatName"), rule);
    }
    if (party == Party::Laboratory) {
        rule.kind = 10;
        return linkByName(QStringLiteral("Accounts"), QStringLiteral("PatID"), QStringLiteral("AccName"),
                          QStringLiteral("Labs"), QStringLiteral("ID"), QStringLiteral("LabName"), rule);
    }
    rule.kind = 20;
    return linkByName(QStringLiteral("Accounts"), QStringLiteral("PatID"), QStringLiteral("AccName"),
                      QStringLiteral("Orders"), QStringLiteral("ID"), QStringLiteral("OrderName"), rule);
}

int LegacyImport::linkByName(const QString& table, const QString& column, const QString& nameColumn,
                             const QString& partyTable, const QString& partyId, const QString& partyName,
                             const NameLink& rule)
{
    const int kind = rule.kind;
    const QString& where = rule.where;
    const auto nameless = [&](const QVariant& name) {
        return name.isNull() || (rule.namedOnly && name.toString().trimmed().isEmpty());
    };
    // Names compare as nameKey() has them, as the tables' collation does on both engines; a null
    // name matches nothing. The lowest id wins where several parties share a name.
    struct Match
    {
        qint64 id = 0;
        int count = 0;
    };
    QHash<QString, Match> parties;
    {
        QSqlQuery query = m_db.run(QStringLiteral("Select %1, %2 From %3").arg(partyId, partyName, partyTable));
        while (query.next()) {
            if (nameless(query.value(1)))
                continue;
            const qint64 id = query.value(0).toLongLong();
            Match& match = parties[nameKey(query.value(1).toString())];
            if (match.count == 0 || id < match.id)
                match.id = id;
            ++match.count;
        }
        m_db.checkFetched(query);
    }
    const QString key = table == QLatin1String("Mat") ? QStringLiteral("id") : QStringLiteral("ID");
    QList<std::pair<qint64, qint64>> updates; // row id, party id
    int ambiguous = 0;
    {
        QSqlQuery query = m_db.run(QStringLiteral("Select %1, %2 From %3 %4").arg(key, nameColumn, table, where));
        while (query.next()) {
            if (nameless(query.value(1)))
                continue;
            const auto found = parties.constFind(nameKey(query.value(1).toString()));
            if (found == parties.constEnd())
                continue;
            updates.append({query.value(0).toLongLong(), found->id});
            if (found->count > 1)
                ++ambiguous;
        }
        m_db.checkFetched(query);
    }
    // Many rows per statement (a round trip each on a server): "Set column=Case key When ..".
    WriteTransaction transaction(m_db);
    if (rule.clearUnmatched)
        m_db.exec(QStringLiteral("Update %1 Set %2=NULL %3").arg(table, column, where));
    for (qsizetype first = 0; first < updates.size(); first += kRowsPerGroup) {
        const qsizetype n = qMin<qsizetype>(kRowsPerGroup, updates.size() - first);
        const QString cases = QStringList(n, QStringLiteral("When ? Then ?")).join(QLatin1Char(' '));
        const QString keys = QStringList(n, QStringLiteral("?")).join(QLatin1Char(','));
        QSqlQuery update(m_db.database());
        const QString sql = QStringLiteral("Update %1 Set %2=Case %3 %4 End%5 Where %3 In (%6)")
                                .arg(table, column, key, cases, kind >= 0 ? QStringLiteral(", MainID=?") : QString(), keys);
        if (!update.prepare(sql))
            throw DbError(update.lastError().text());
        int position = 0;
        for (qsizetype i = first; i < first + n; ++i) {
            update.bindValue(position++, updates.at(i).first);
            update.bindValue(position++, updates.at(i).second);
        }
        if (kind >= 0)
            update.bindValue(position++, kind);
        for (qsizetype i = first; i < first + n; ++i)
            update.bindValue(position++, updates.at(i).first);
        if (!update.exec())
            throw DbError(update.lastError().text());
    }
    transaction.commit();
    return ambiguous;
}

// Both deletes are committed together, so an error in the second also keeps the undated
// treatments.
void LegacyImport::deleteUndatedRows()
{
    WriteTransaction transaction(m_db);
    m_db.exec(QStringLiteral("Delete From Edit Where Date IS NULL "));
    m_db.exec(QStringLiteral("Delete From Accounts Where Date IS NULL "));
    transaction.commit();
}

void LegacyImport::run(const ImportChoice& choice)
{
    // Whatever way the run ends, its steps are no longer in it.
    struct InRun
    {
        bool& flag;
        explicit InRun(bool& f)
            : flag(f)
        {
            flag = true;
        }
        ~InRun() { flag = false; }
    } inRun(m_inRun);
    m_backupTaken = false;
    m_stopRun = false;
    m_backupRefused = false;
    m_choice = choice;
    m_started = QDateTime::currentDateTime();
    m_transaction.reset();
    m_photos.reset();
    m_replacedPatients.clear();
    const QList<bool> parts = {choice.patients,   choice.treatments, choice.prescriptions, choice.toothCards,
                               choice.payments,   choice.health,     choice.notes,         choice.catalogue,
                               choice.works,      choice.materials};
    const int total = int(parts.count(true));
    int done = 0;
    m_feedback.runProgress(0, total);

    std::unique_ptr<LegacySource> source;
    try {
        source = openAccessFile(choice.sourcePath);
    } catch (const SourceError& error) {
        // Nothing can be read: every later step would fail the same way, so the run ends here.
        m_feedback.message(error.text());
        return;
    }

    // A step's outcome: its message, or its error; true when the run may go on.
    const auto report = [&](const StepReport& step, const QString& text) {
        if (step.cancelled)
            return false;
        if (step.failed)
            m_feedback.message(step.error);
        else if (!text.isEmpty())
            m_feedback.message(stepMessage(text, step));
        else if (step.skipped > 0)
            m_feedback.message(skippedMessage(step));
        return !m_stopRun;
    };
    // One part of the run: a failure of its source is shown and the run goes on; a database error
    // ends the run.
    const auto part = [&](bool ticked, const std::function<void()>& body) {
        if (!ticked || m_stopRun)
            return;
        try {
            body();
        } catch (const SourceError& error) {
            m_feedback.message(error.text());
        }
        m_feedback.runProgress(++done, total);
    };

    bool patientsFailed = false;
    try {
        // 1-2: the patients; their failure skips the reconnection that follows the run.
        part(choice.patients, [&] {
            const StepReport patients = Add_CW_Patients(*source, choice.photos, choice.photoFolder, choice.libPath);
            patientsFailed = patients.failed;
            report(patients, patientsMessage());
        });
        // 3: treatments, linked to their patients by number also when the step failed.
        part(choice.treatments, [&] {
            StepReport treatments = Add_CW_Edit(*source);
            if (m_stopRun)
                return;
            if (!treatments.linkedByNumber)
                treatments.ambiguous = linkToPatientsByNumber(QStringLiteral("Edit"));
            report(treatments, treatmentsMessage());
        });
        // 4: prescription lines and the medicine list.
        part(choice.prescriptions, [&] {
            const StepReport lines = Add_CW_Med(*source);
            if (report(lines, prescriptionsMessage()) && !lines.failed)
                report(Add_CW_MainMed(*source), medicinesMessage());
            if (!m_stopRun)
                linkToPatientsByNumberOrName(QStringLiteral("Med"), QStringLiteral("PatName"));
        });
        // 5: tooth cards, linked by the patient's name (also when the step failed).
        part(choice.toothCards, [&] {
            StepReport cards = Add_CW_ToothInfo(*source);
            if (m_stopRun)
                return;
            cards.ambiguous = linkToPatientsByName(QStringLiteral("ToothInfo"), QStringLiteral("PatName"));
            report(cards, toothCardsMessage());
        });
        // 6: payments, linked to the patient whose full name is the account name.
        part(choice.payments, [&] {
            StepReport payments = Add_CW_Accounts(*source);
            if (m_stopRun)
                return;
            payments.ambiguous = linkPayments(Party::Patient);
            report(payments, paymentsMessage());
        });
        // 7: health records, linked by the patient number.
        part(choice.health, [&] {
            StepReport health = Add_CW_Helth(*source);
            if (!health.failed && !m_stopRun)
                health.ambiguous = linkToPatientsByNumber(QStringLiteral("Helth"));
            report(health, healthMessage());
        });
        // 8: notes, linked by the patient number.
        part(choice.notes, [&] {
            StepReport notes = Add_CW_Notes(*source);
            if (!notes.failed && !m_stopRun)
                notes.ambiguous = linkToPatientsByNumber(QStringLiteral("Notes"));
            report(notes, notesMessage());
        });
        // 9-10: the catalogue from EditSub (its failure unsaid), then from MainEdit, which replaces it.
        part(choice.catalogue, [&] {
            const StepReport first = Add_CW_MainEdit(*source, QStringLiteral("EditSub"));
            if (!first.failed && !report(first, catalogueMessage()))
                return;
            if (!m_stopRun)
                report(Add_CW_MainEdit(*source, QStringLiteral("MainEdit")), catalogueMessage());
        });
        // 11: works, the laboratories named in them, and the payments of those laboratories.
        part(choice.works, [&] {
            StepReport works = Add_CW_Works(*source);
            if (works.failed || m_stopRun) {
                report(works, worksMessage());
                return;
            }
            works.ambiguous = linkToPatientsByNumber(QStringLiteral("Works"));
            const StepReport labs = Add_CW_Labs(*source);
            if (labs.failed || m_stopRun) {
                report(works, worksMessage());
                report(labs, QString());
                return;
            }
            works.ambiguous += linkToParty(QStringLiteral("Works"), QStringLiteral("LabID"), QStringLiteral("LabName"),
                                           QStringLiteral("Labs"), QStringLiteral("LabName"));
            works.ambiguous += linkPayments(Party::Laboratory);
            report(works, worksMessage());
            report(labs, QString());
        });
        // 12: materials, the distributors named in them, and the payments of those distributors.
        part(choice.materials, [&] {
            const StepReport materials = Add_CW_Mat(*source);
            if (!report(materials, QString()) || materials.failed)
                return;
            const StepReport orders = Add_CW_Orders(*source);
            if (!report(orders, QString()) || orders.failed)
                return;
            const int ambiguous = linkToParty(QStringLiteral("Mat"), QStringLiteral("OrdID"), QStringLiteral("OrderName"),
                                              QStringLiteral("Orders"), QStringLiteral("OrderName"))
                + linkPayments(Party::Distributor);
            if (ambiguous > 0)
                m_feedback.message(ambiguousText(ambiguous));
        });
        if (m_stopRun) {
            // Cancelled (or the backup refused): nothing of the run stays.
            m_transaction.reset();
            if (m_photos)
                m_photos->discard();
            if (!m_backupRefused)
                m_feedback.message(cancelledMessage());
            return;
        }
        if (m_transaction)
            m_transaction->commit();
        m_transaction.reset();
    } catch (const DbError& error) {
        m_transaction.reset(); // rolls the run back
        if (m_photos)
            m_photos->discard();
        m_feedback.message(error.message() + QLatin1Char('\n') + undoneMessage());
        return;
    }

    // After the commit: the replaced patients' folders go aside, the new photographs into place.
    if (m_photos && (choice.patients && !patientsFailed)) {
        for (const QString& problem : m_photos->place(m_replacedPatients))
            m_feedback.message(problem);
    }
    m_photos.reset();
    if (!patientsFailed) {
        try {
            m_feedback.reconnect();
        } catch (const DbError& error) {
            m_feedback.message(error.message());
        }
    }
    m_feedback.message(doneMessage());
}

// Payments, patient records -------------------------------------------------------------------

StepReport LegacyImport::Add_CW_Accounts(LegacySource& source)
{
    StepPlan plan;
    plan.sourceTable = plan.targetTable = QStringLiteral("Accounts");
    plan.writer = AccountsWriter::rowInsert(columnsOf({"Date", "Wit", "Dep", "Del", "PatID", "MainID", "AccName",
                                                       "PatName", "Note", "DrNo", "Posted", "Checked", "DrID",
                                                       "ClinicID", "No"}));
    // A payment is the clinic's (no party) until the links by name give it its party.
    plan.partyOf = [](const QVariantList&) { return PartyAccount::Party{PartyAccount::Kind::Clinic, 0}; };
    plan.requiredColumns = columnsOf({"Date", "Wit", "Dep", "Del", "AccName", "Note", "DrNo", "Posted", "Checked", "No"});
    plan.map = [](const SourceTable& row, QVariantList& v, QStringList&) {
        ColumnReader r(row, false);
        const QString name = r.text(QStringLiteral("AccName"));
        // PatID and MainID are the party's (partyOf).
        v = {r.date(QStringLiteral("Date")), r.number(QStringLiteral("Wit")), r.number(QStringLiteral("Dep")),
             r.number(QStringLiteral("Del")), QVariant(), QVariant(), name, name, r.text(QStringLiteral("Note")),
             r.text(QStringLiteral("DrNo")), r.flag(QStringLiteral("Posted")), r.flag(QStringLiteral("Checked")), 0, 0,
             r.text(QStringLiteral("No"))};
        return true;
    };
    return runStep(source, plan);
}

StepReport LegacyImport::Add_CW_ToothInfo(LegacySource& source)
{
    StepPlan plan;
    plan.sourceTable = plan.targetTable = QStringLiteral("ToothInfo");
    plan.insertSql = QStringLiteral(
        "insert into ToothInfo( PatNo, PatName, DrNo, Sub2, DispKind, Date, ToothNo, Canal1, Canal2, Canal3, Canal4, "
        "Canal1Note, Canal2Note, Canal3Note, Canal4Note, CanalCounts, Note , CountNote, PatID )  values (  :PatNo, "
        ":PatName, :DrNo, :Sub2, :DispKind, :Date, :ToothNo, :Canal1, :Canal2, :Canal3, :Canal4, :Canal1Note, "
        ":Canal2Note, :Canal3Note, :Canal4Note, :CanalCounts, :Note , :CountNote, :PatID)");
    plan.requiredColumns = columnsOf({"PatName", "Date", "Canal1", "Canal2", "Canal3", "Canal4", "canal1Note",
                                      "canal2Note", "canal3Note", "canal4Note", "CanalCounts", "CountNote"});
    plan.map = [](const SourceTable& row, QVariantList& v, QStringList&) {
        ColumnReader r(row, false);
        // No patient number: a card belongs to the patient of its name. The tooth number is
        // carried where the older file has one.
        v = {0, r.text(QStringLiteral("PatName")), emptyText(), emptyText(),
             emptyText(), r.date(QStringLiteral("Date")), r.text(QStringLiteral("ToothNo")),
             r.text(QStringLiteral("Canal1")), r.text(QStringLiteral("Canal2")), r.text(QStringLiteral("Canal3")),
             r.text(QStringLiteral("Canal4")), r.text(QStringLiteral("canal1Note")), r.text(QStringLiteral("canal2Note")),
             r.text(QStringLiteral("canal3Note")), r.text(QStringLiteral("canal4Note")),
             r.text(QStringLiteral("CanalCounts")), emptyText(), r.text(QStringLiteral("CountNote")), 0};
        return true;
    };
    return runStep(source, plan);
}

StepReport LegacyImport::Add_CW_Med(LegacySource& source)
{
    StepPlan plan;
    plan.sourceTable = plan.targetTable = QStringLiteral("Med");
    plan.insertSql = QStringLiteral(
        "insert into Med( PatNo, Date, ListID, ListDate, MedName, Notes, PatName )  values (  :PatNo, :Date, :ListID, "
        ":ListDate, :MedName, :Notes, :PatName)");
    plan.requiredColumns = columnsOf({"ListID", "ListDate", "MedName", "Notes", "PatName"});
    plan.map = [](const SourceTable& row, QVariantList& v, QStringList&) {
        ColumnReader r(row, false);
        // The line's patient number and date come from the older file where it has them.
        const QVariant zeroDate = SqlDates::toDb(QDate(1899, 12, 30));
        v = {r.whole(QStringLiteral("PatNo")),
             row.hasColumn(QStringLiteral("Date")) && r.raw(QStringLiteral("Date")).isValid() ? r.date(QStringLiteral("Date"))
                                                                                              : zeroDate,
             r.whole(QStringLiteral("ListID")), r.date(QStringLiteral("ListDate")), r.text(QStringLiteral("MedName")),
             r.text(QStringLiteral("Notes")), r.text(QStringLiteral("PatName"))};
        return true;
    };
    return runStep(source, plan);
}

StepReport LegacyImport::Add_CW_MainMed(LegacySource& source)
{
    StepPlan plan;
    plan.sourceTable = plan.targetTable = QStringLiteral("MainMed");
    plan.insertSql = QStringLiteral(
        "insert into MainMed( PatNo, Date,  MedName, MedNotes, PatName,MedDesc,MedCom,Sub2,MedNo )  values (  :PatNo, "
        ":Date, :MedName, :MedNotes, :PatName,:MedDesc,:MedCom,:Sub2,:MedNo)");
    plan.requiredColumns = columnsOf({"MedName", "MedNotes", "MedCom", "MedNo"});
    plan.map = [](const SourceTable& row, QVariantList& v, QStringList&) {
        ColumnReader r(row, false);
        v = {0, SqlDates::toDb(QDate(1899, 12, 30)), r.text(QStringLiteral("MedName")), r.text(QStringLiteral("MedNotes")),
             r.text(QStringLiteral("PatName")), r.text(QStringLiteral("MedDesc")), r.text(QStringLiteral("MedCom")),
             r.text(QStringLiteral("Sub2")), r.text(QStringLiteral("MedNo"))};
        return true;
    };
    return runStep(source, plan);
}

StepReport LegacyImport::Add_CW_Helth(LegacySource& source)
{
    StepPlan plan;
    plan.sourceTable = plan.targetTable = QStringLiteral("Helth");
    plan.insertSql = QStringLiteral(
        "insert into Helth( PatID , PatNO, DrNo,  Date,  h1,  h2,  h3,  h4,  h5,  h6,  h7,  h8,  h9,  h10,  h11,  h12,  "
        "h13,  h14,  h15,  Notes,  patName,  Posted,  Checked,  MainID,  Sub2,  DispKind,  Title,  Note )  values "
        "(:PatID , :PatNO, :DrNo, :Date, :h1, :h2, :h3, :h4, :h5, :h6, :h7, :h8, :h9, :h10, :h11, :h12, :h13, :h14, "
        ":h15, :Notes, :patName, :Posted, :Checked, :MainID, :Sub2, :DispKind, :Title, :Note)");
    plan.requiredColumns = columnsOf({"PatNo", "Date", "h1", "h2", "h3", "h4", "h5", "h6", "h7", "h8", "h9", "h10",
                                      "h11", "h12", "h13", "h14", "h15", "Notes", "patName", "Posted", "Checked"});
    plan.map = [](const SourceTable& row, QVariantList& v, QStringList& messages) {
        // A value that cannot be read is shown; the row goes in with what was read before it.
        ColumnReader r(row, true);
        v = {0, r.whole(QStringLiteral("PatNo")), emptyText(), r.date(QStringLiteral("Date"))};
        for (int h = 1; h <= 15; ++h)
            v.append(r.flag(QStringLiteral("h") + QString::number(h)));
        v += QVariantList{r.text(QStringLiteral("Notes")), r.text(QStringLiteral("patName")), r.flag(QStringLiteral("Posted")),
                          r.flag(QStringLiteral("Checked")), 0, emptyText(), emptyText(), emptyText(), emptyText()};
        if (!r.error().isEmpty())
            messages.append(r.error());
        return true;
    };
    return runStep(source, plan);
}

StepReport LegacyImport::Add_CW_Notes(LegacySource& source)
{
    StepPlan plan;
    plan.sourceTable = plan.targetTable = QStringLiteral("Notes");
    plan.insertSql = QStringLiteral(
        "insert into Notes( PatNo, PatName, DrNo, Date,  Notes , PatID )  values (  :PatNo, :PatName, :DrNo, :Date, "
        ":Notes , :PatID)");
    plan.requiredColumns = columnsOf({"PatNo", "PatName", "Date", "Notes"});
    plan.map = [](const SourceTable& row, QVariantList& v, QStringList&) {
        ColumnReader r(row, false);
        v = {r.whole(QStringLiteral("PatNo")), r.text(QStringLiteral("PatName")), emptyText(),
             r.date(QStringLiteral("Date")), r.text(QStringLiteral("Notes")), 0};
        return true;
    };
    return runStep(source, plan);
}

// Catalogue, laboratories, materials ------------------------------------------------------------

StepReport LegacyImport::Add_CW_MainEdit(LegacySource& source, const QString& sourceTable)
{
    StepPlan plan;
    plan.sourceTable = sourceTable;
    plan.targetTable = QStringLiteral("MainEdit");
    plan.insertSql = QStringLiteral(
        "insert into MainEdit( MnuCode,  No,  Code,  Price,  Units,  Main,  sub1,  sub2,  VerNo,  VerFlg,  Color,  Clr,  "
        "TFclr,  THclr,  Hach,  DrNo,  Posted,  Checked )  values ( :MnuCode,  :No,  :Code,  :Price,  :Units,  :Main,  "
        ":sub1,  :sub2,  :VerNo,  :VerFlg,  :Color,  :Clr,  :TFclr,  :THclr,  :Hach,  :DrNo,  :Posted,  :Checked )");
    plan.requiredColumns = columnsOf({"MnuCode", "No", "Code", "Price", "Units", "Main", "Sub1", "Sub2", "VerNo",
                                      "VerFlg", "Color", "Clr", "TFclr", "THclr", "Hach", "DrNo", "Posted", "Checked"});
    plan.map = [](const SourceTable& row, QVariantList& v, QStringList& messages) {
        ColumnReader r(row, true);
        v = {r.text(QStringLiteral("MnuCode")), r.whole(QStringLiteral("No")), r.text(QStringLiteral("Code")),
             r.number(QStringLiteral("Price")), r.number(QStringLiteral("Units")), r.text(QStringLiteral("Main")),
             r.text(QStringLiteral("Sub1")), r.text(QStringLiteral("Sub2")), r.whole(QStringLiteral("VerNo")),
             r.whole(QStringLiteral("VerFlg")), r.whole(QStringLiteral("Color"), 255), r.whole(QStringLiteral("Clr"), 255),
             r.whole(QStringLiteral("TFclr"), 255), r.whole(QStringLiteral("THclr"), 255),
             r.whole(QStringLiteral("Hach"), 255), r.text(QStringLiteral("DrNo")), r.flag(QStringLiteral("Posted")),
             r.flag(QStringLiteral("Checked"))};
        if (!r.error().isEmpty())
            messages.append(r.error());
        return true;
    };
    return runStep(source, plan);
}

StepReport LegacyImport::Add_CW_Works(LegacySource& source)
{
    StepPlan plan;
    plan.sourceTable = plan.targetTable = QStringLiteral("Works");
    plan.writer = WorksWriter::rowInsert(columnsOf({"LabName", "PatID", "PatNO", "DrNo", "Date", "DentName", "GetDate",
                                                    "LabPrice", "PatPrice", "UnitPrice", "DentCount", "Don", "Note",
                                                    "Name", "WrkText", "DayLater", "verflg", "verno", "Posted",
                                                    "Checked", "EditID"}));
    plan.requiredColumns = columnsOf({"LabName", "PatID", "PatNo", "Date", "DentName", "GetDate", "LabPrice", "PatPrice",
                                      "DentCount", "Don", "Name", "WrkText", "DayLater", "Posted", "Checked"});
    plan.silentRowErrors = true;
    plan.map = [](const SourceTable& row, QVariantList& v, QStringList&) {
        ColumnReader r(row, false);
        // UnitPrice is a number column: the empty text the older edition wrote becomes null.
        v = {r.text(QStringLiteral("LabName")), r.whole(QStringLiteral("PatID")), r.whole(QStringLiteral("PatNo")),
             emptyText(), r.date(QStringLiteral("Date")), r.text(QStringLiteral("DentName")),
             r.date(QStringLiteral("GetDate")), r.number(QStringLiteral("LabPrice")), r.number(QStringLiteral("PatPrice")),
             QVariant(), r.whole(QStringLiteral("DentCount")), r.flag(QStringLiteral("Don")), emptyText(),
             r.text(QStringLiteral("Name")), r.text(QStringLiteral("WrkText")), r.whole(QStringLiteral("DayLater")), 0, 0,
             r.flag(QStringLiteral("Posted")), r.flag(QStringLiteral("Checked")), 0};
        return true;
    };
    return runStep(source, plan);
}

namespace {

// One party per distinct name (null and empty are the same name), compared as the links compare
// (nameKey): the older file's SQL has no grouping, so the names are de-duplicated here.
LegacyImport::StepPlan partiesFrom(const QString& sourceTable, const QString& sourceColumn, const QString& target,
                                   const QString& nameColumn, std::shared_ptr<QSet<QString>> seen)
{
    LegacyImport::StepPlan plan;
    plan.sourceTable = sourceTable;
    plan.targetTable = target;
    plan.insertSql = QStringLiteral("insert into %1( %2, Posted, Checked)  values(  :%2, :Posted, :Checked ) ")
                         .arg(target, nameColumn);
    plan.requiredColumns = {sourceColumn};
    plan.silentRowErrors = true;
    plan.include = [seen, sourceColumn](const SourceTable& row) {
        const QString name = nameKey(asText(row.value(sourceColumn)));
        if (seen->contains(name))
            return false;
        seen->insert(name);
        return true;
    };
    plan.map = [sourceColumn](const SourceTable& row, QVariantList& v, QStringList&) {
        v = {asText(row.value(sourceColumn)), 0, 0};
        return true;
    };
    plan.onRollback = [seen] { seen->clear(); };
    return plan;
}

} // namespace

// Walks the Works table of the source file a second time, now only for its laboratory names, and
// replaces the rows of Labs with them.
StepReport LegacyImport::Add_CW_Labs(LegacySource& source)
{
    return runStep(source, partiesFrom(QStringLiteral("Works"), QStringLiteral("LabName"), QStringLiteral("Labs"),
                                       QStringLiteral("LabName"), std::make_shared<QSet<QString>>()));
}

// Does the same for the distributors: the distinct OrderName texts of the source's Mat table
// become the rows of Orders.
StepReport LegacyImport::Add_CW_Orders(LegacySource& source)
{
    return runStep(source, partiesFrom(QStringLiteral("Mat"), QStringLiteral("OrderName"), QStringLiteral("Orders"),
                                       QStringLiteral("OrderName"), std::make_shared<QSet<QString>>()));
}

StepReport LegacyImport::Add_CW_Mat(LegacySource& source)
{
    StepPlan plan;
    plan.sourceTable = plan.targetTable = QStringLiteral("Mat");
    plan.insertSql = QStringLiteral(
        "insert into Mat( OrderName, MatNo, MatName, totIn, totout, Qnty, unit, UnitPrice, TotPrice, Date, ExpDate, rem, "
        "VerNo, VerFlg, DrNo, Posted, Checked, MainID, PatNo, PatName, Sub2, DispKind, Del)  values( :OrderName, :MatNo, "
        ":MatName, :totIn, :totout, :Qnty, :unit, :UnitPrice, :TotPrice, :Date, :ExpDate, :rem, :VerNo, :VerFlg, :DrNo, "
        ":Posted, :Checked, :MainID, :PatNo, :PatName, :Sub2, :DispKind, :Del) ");
    plan.requiredColumns = columnsOf({"OrderName", "MatNo", "MatName", "totIn", "totout", "Qnty", "unit", "UnitPrice",
                                      "TotPrice", "Date", "ExpDate", "rem", "Posted", "Checked"});
    plan.silentRowErrors = true;
    plan.map = [](const SourceTable& row, QVariantList& v, QStringList&) {
        ColumnReader r(row, false);
        v = {r.text(QStringLiteral("OrderName")), r.text(QStringLiteral("MatNo")), r.text(QStringLiteral("MatName")),
             r.number(QStringLiteral("totIn")), r.number(QStringLiteral("totout")), r.number(QStringLiteral("Qnty")),
             r.text(QStringLiteral("unit")), r.number(QStringLiteral("UnitPrice")), r.number(QStringLiteral("TotPrice")),
             r.date(QStringLiteral("Date")), r.date(QStringLiteral("ExpDate")), r.text(QStringLiteral("rem")), 0, 0,
             emptyText(), r.flag(QStringLiteral("Posted")), r.flag(QStringLiteral("Checked")), 0, 0, emptyText(),
             emptyText(), emptyText(), 0};
        return true;
    };
    return runStep(source, plan);
}

int LegacyImport::linkToPatientsByNumberOrName(const QString& table, const QString& nameColumn)
{
    int ambiguous = 0;
    {
        const QString byNumber = QStringLiteral("Patients.PatNo=") + table + QStringLiteral(".PatNo");
        WriteTransaction transaction(m_db);
        m_db.exec(QStringLiteral("Update %1 Set PatID=(Select Min(PatID) From Patients Where %2) Where PatNo<>0")
                      .arg(table, byNumber));
        ambiguous = m_db.scalar(QStringLiteral("Select Count(*) From %1 Where PatNo<>0 And PatNo In (Select PatNo From "
                                               "Patients Group By PatNo Having Count(*)>1)")
                                    .arg(table))
                        .toInt();
        transaction.commit();
    }
    NameLink rule;
    rule.where = QStringLiteral("Where PatNo=0 Or PatNo Is Null");
    return ambiguous + linkByName(table, QStringLiteral("PatID"), nameColumn, QStringLiteral("Patients"),
                                  QStringLiteral("PatID"), QStringLiteral("PatName"), rule);
}

int LegacyImport::linkToParty(const QString& table, const QString& column, const QString& nameColumn,
                              const QString& partyTable, const QString& partyName)
{
    return linkByName(table, column, nameColumn, partyTable, QStringLiteral("ID"), partyName, NameLink());
}

int LegacyImport::linkToPatientsByName(const QString& table, const QString& nameColumn)
{
    NameLink rule;
    rule.clearUnmatched = true;
    return linkByName(table, QStringLiteral("PatID"), nameColumn, QStringLiteral("Patients"), QStringLiteral("PatID"),
                      QStringLiteral("PatName"), rule);
}
