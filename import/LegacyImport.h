#pragma once

#include "data/MoneyWriters.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class DbConnection;
class LegacySource;
class PhotoStaging;
class SourceTable;
class WriteTransaction;

// What the import tells the screen that runs it.
class ImportFeedback
{
public:
    virtual ~ImportFeedback() = default;
    // A message for the user (a step's count, a row's error).
    virtual void message(const QString& text) = 0;
    // A step starts reading a source table of `rows` rows.
    virtual void stepStarted(const QString& step, qint64 rows) = 0;
    // Progress of the running step; false cancels the run (the database is left as it was).
    virtual bool rowsDone(qint64 done) = 0;
    // Before the first step of a run empties its table: the backup. False stops the run.
    virtual bool beforeFirstEmptying() = 0;
    // Closes and re-opens the shared connection with the datasets on it (after the run's commit).
    virtual void reconnect() = 0;
    // Progress of the whole run: `done` of `total` ticked parts finished.
    virtual void runProgress(int done, int total) = 0;
    // A step's rows are in; its linking statements follow.
    virtual void stepFinished(const QString& step) { Q_UNUSED(step); }
};

// The ticked parts of a run.
struct ImportChoice
{
    QString sourcePath;
    QString photoFolder;
    QString libPath;   // the photo library root (GLibPath)
    QString asideRoot; // the folder of the import's backup: the replaced patients' photographs go there
    bool patients = false;
    bool photos = false;
    bool treatments = false;
    bool payments = false;
    bool health = false;
    bool notes = false;
    bool prescriptions = false;
    bool toothCards = false;
    bool catalogue = false;
    bool works = false;
    bool materials = false;
};

// The outcome of one step.
struct StepReport
{
    QString table;          // the target table
    bool failed = false;    // the step ended with `error` and left its table as it was
    bool cancelled = false; // Cancel: the table was left as it was
    QString error;
    int inserted = 0;
    int skipped = 0;        // source rows that were not inserted
    QStringList unwritten;  // which rows those were, and why ("الصف 7 من Notes: ...")
    int ambiguous = 0;      // rows whose link matched several parties (the lowest id was taken)
    bool linkedByNumber = false; // its rows got their patient by number as they went in (no link follows)
};

// The import of the older edition's data: the steps, their linking statements and the run order.
// A run is one transaction, begun after the backup: a cancel, a database error or a crash leaves
// the database as it was before the run, and the photographs it copied are staged until the
// commit. Within it every step reads its source table first (a missing table or required column
// fails before anything is emptied), then empties its target and copies the rows under a savepoint,
// so that a step whose source fails leaves its table as it was and the run goes on, with the links
// that follow it run against the new ids. Links compare with equality and bound values; where
// several parties share the linked name or number, the lowest id is taken and the rows are counted.
class LegacyImport
{
public:
    LegacyImport(DbConnection& target, ImportFeedback& feedback);

    LegacyImport(const LegacyImport&) = delete;
    LegacyImport& operator=(const LegacyImport&) = delete;
    ~LegacyImport();

    // The whole run (`cxButton2Click`).
    void run(const ImportChoice& choice);

    // The steps, on an open source; run() calls them inside its transaction (alone, each is a
    // transaction of its own).
    StepReport Add_CW_Patients(LegacySource& source, bool photos, const QString& photoFolder, const QString& libPath);
    StepReport Add_CW_Edit(LegacySource& source);
    StepReport Add_CW_Accounts(LegacySource& source);
    StepReport Add_CW_ToothInfo(LegacySource& source);
    StepReport Add_CW_Med(LegacySource& source);
    StepReport Add_CW_MainMed(LegacySource& source);
    StepReport Add_CW_Helth(LegacySource& source);
    StepReport Add_CW_Notes(LegacySource& source);
    // `sourceTable`: "EditSub" (the first run) or "MainEdit".
    StepReport Add_CW_MainEdit(LegacySource& source, const QString& sourceTable);
    StepReport Add_CW_Works(LegacySource& source);
    StepReport Add_CW_Labs(LegacySource& source);
    StepReport Add_CW_Mat(LegacySource& source);
    StepReport Add_CW_Orders(LegacySource& source);

    // Linking statements; each returns the number of ambiguous rows.
    int linkToPatientsByNumber(const QString& table, bool keepUnmatched = false);
    // Rows with a patient number are linked by it; the others by their name column equal to the
    // patient's PatName.
    int linkToPatientsByNumberOrName(const QString& table, const QString& nameColumn);
    // PatID := the PatID of the patient whose PatName equals the row's name column; null where no
    // patient has that name (the tooth cards).
    int linkToPatientsByName(const QString& table, const QString& nameColumn);
    // `column` of `table` := the id of the party whose `partyName` equals the row's `nameColumn`.
    int linkToParty(const QString& table, const QString& column, const QString& nameColumn,
                    const QString& partyTable, const QString& partyName);
    // The payments whose account name equals a party's name get that party's id and kind
    // (`MainID` 0 patient, 10 laboratory, 20 distributor); the others keep theirs. A payment without
    // a name belongs to no party: it stays in the clinic's cash book.
    enum class Party { Patient, Laboratory, Distributor };
    int linkPayments(Party party);
    static QString relinkedMessage() { return QStringLiteral("تم ربط الدفعات "); }

    // `cxButton6Click`: deletes the treatments and payments without a date.
    void deleteUndatedRows();

    static QString patientsMessage() { return QStringLiteral("تم استيراد المرضى والبالغ عددهم "); }
    static QString treatmentsMessage() { return QStringLiteral("تم استيراد المعالجات والبالغ عددهم "); }
    static QString paymentsMessage() { return QStringLiteral("تم استيراد الدفعات والبالغ عددهم "); }
    static QString toothCardsMessage() { return QStringLiteral("تم استيراد بطاقات الاسنان والبالغ عددهم "); }
    static QString prescriptionsMessage() { return QStringLiteral("تم استيراد لوصفات البالغ عددهم  "); }
    static QString medicinesMessage() { return QStringLiteral("تم ستيراد الادوية لبالغ عددهم  "); }
    static QString healthMessage() { return QStringLiteral("تم استيراد الصحة العامة  والبالغ عددهم "); }
    static QString notesMessage() { return QStringLiteral("تم استيراد الملاحظات  والبالغ عددهم "); }
    static QString catalogueMessage() { return QStringLiteral("تم استيراد تعريف المعالجات والبالغ عددهم "); }
    static QString worksMessage() { return QStringLiteral("تم استيراد الاعمال  والبالغ عددهم "); }
    // The steps without a message of their own say only what they skipped, and which rows.
    static QString skippedMessage(const StepReport& report);
    static QString ambiguousText(int count);
    static QString doneMessage() { return QStringLiteral("     -----  Done    ------"); }
    static QString cancelledMessage()
    {
        return QStringLiteral("أوقف الاستيراد، وبقيت قاعدة البيانات كما كانت قبله");
    }
    static QString undoneMessage()
    {
        return QStringLiteral("لم يكتمل الاستيراد، وبقيت قاعدة البيانات كما كانت قبله");
    }
    // The step's message: its text and count, then what was skipped and what was ambiguous.
    static QString stepMessage(const QString& text, const StepReport& report);

    // The row of a step: reads the source columns and gives the target's values, and what the
    // user is to be shown about the row. It runs on the thread that reads the source, ahead of
    // the inserts (ReadAhead): it reads nothing but the row, and shows nothing itself.
    using RowMapper = std::function<bool(const SourceTable& row, QVariantList& values, QStringList& messages)>;
    struct StepPlan
    {
        QString sourceTable;
        QString targetTable;
        QString insertSql;           // its placeholders are bound from `values` in their order
        // The money tables (`Accounts`, `Works`, `Edit`) go in through their writer instead of
        // `insertSql`: its insert of the columns that `values` follow, and the party of a row.
        std::optional<RowInsert> writer;
        std::function<PartyAccount::Party(const QVariantList& values)> partyOf;
        QStringList requiredColumns; // a source without one of these fails before emptying
        bool silentRowErrors = false;
        // Rows for which this answers false are passed over: not inserted, not counted. It runs
        // on the reading thread too, row after row in their order.
        std::function<bool(const SourceTable& row)> include;
        RowMapper map; // may throw SourceError: the row fails
        std::function<void()> beforeEmptying;
        std::function<void(StepReport&)> afterRows; // once the rows are in, before the savepoint ends
        std::function<void()> onRollback;
    };
    // The frame that all steps share.
    StepReport runStep(LegacySource& source, const StepPlan& plan);

private:
    // The backup, then the run's transaction; false when the backup was refused.
    bool ensureBackup();
    // The rows of `table` whose PatNo several patients share.
    int ambiguousByNumber(const QString& table);
    // After a row failed on a server: the transaction must still be open (a deadlock ends it).
    void requireOpenTransaction(const QString& error);
    // How a link by name treats the rows.
    struct NameLink
    {
        int kind = -1;               // MainID := kind for the linked rows, unless negative
        QString where;               // the rows to link ("Where ..."; empty: all)
        bool namedOnly = false;      // a row or party without a name (empty, blanks) matches nothing
        bool clearUnmatched = false; // the rows that match no party get null
    };
    // `column` of the rows of `table` whose `nameColumn` equals a party's `partyName` := that
    // party's `partyId`. Returns the number of rows whose name several parties share.
    int linkByName(const QString& table, const QString& column, const QString& nameColumn, const QString& partyTable,
                   const QString& partyId, const QString& partyName, const NameLink& rule);

    DbConnection& m_db;
    ImportFeedback& m_feedback;
    bool m_backupTaken = false;
    bool m_stopRun = false; // cancelled, or the backup refused
    bool m_backupRefused = false;
    bool m_inRun = false;
    ImportChoice m_choice;
    QDateTime m_started;
    std::unique_ptr<WriteTransaction> m_transaction;
    std::unique_ptr<PhotoStaging> m_photos;
    QList<qint64> m_replacedPatients; // the patients the run's patients step replaced
};
