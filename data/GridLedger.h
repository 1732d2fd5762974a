#pragma once

#include "platform/db/DbConnection.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class AbstractDataset;
class MemTable;
class QWidget;

// One column that a ledger writes: the memory table's field, how its cell is read, and what an
// empty cell is written as.
struct LedgerColumn
{
    enum class Kind {
        Text,    // written as text
        Integer, // an integral number; a text that is not one is an error
        Number,  // a number, typed with the user's decimal separator or '.'
        Money,   // a number of money: as Number, then rounded by the policy's money rule
        Flag,    // written as 0 or 1
        Day,     // the day of a date; today when empty or unreadable
        Moment   // a date with its time of day kept as the row holds it; today when empty or unreadable
    };

    QString field;
    Kind kind = Kind::Text;
    QVariant whenEmpty; // the value written for an empty cell (a null QVariant writes null)
    QString param;      // the statements' parameter; the field name when empty

    QString paramName() const { return param.isEmpty() ? field : param; }
};

// What one grid of a screen does with its rows: which table and statements, the new-row values,
// the values the screen imposes, when rows are committed, and what follows a commit.
struct LedgerPolicy
{
    enum class Deletion {
        Off,        // the grid cannot delete rows
        MemoryOnly, // a deleted row leaves the grid only; the database keeps it
        Database    // the database row is deleted by key first, then the grid row
    };

    QString keyField = QStringLiteral("ID"); // also the parameter of the update and delete
    QList<LedgerColumn> columns;
    // Statements with named parameters (the columns' and the imposed values'). An empty insert or
    // update statement keeps the rows in memory only.
    QString insertSql;
    QString updateSql;
    QString deleteSql; // with the key as parameter
    Deletion deletion = Deletion::Database;
    // Asked before a delete, No being the default answer; empty: no question. A row added and never
    // typed in goes without a question.
    QString deleteQuestion = QStringLiteral("هل تريد حذف هذا السطر؟");

    // A writer in place of the statements: stores the row (its key below 1: a new row) from the
    // values of its columns and the imposed values, by parameter name, and returns the row's key.
    // It throws DbError when the database refuses (an update that matched no row included).
    std::function<qint64(qint64 key, const QVariantMap& values)> write;
    // Deletes the stored row with this key in place of deleteSql; throws DbError when refused.
    std::function<void(qint64 key)> remove;
    // How Money columns are rounded (the accounts' one rule); unset: as typed.
    std::function<double(double)> roundMoney;

    // The values of a new row (field -> value), set when the row is added.
    std::function<QVariantMap()> newRowValues;
    // Values written that do not come from the row (parameter -> value): owner, user, clinic.
    // A value whose name is a field of the memory table is also put into the row once saved.
    std::function<QVariantMap()> imposedValues;

    bool commitOnColumnChange = false; // leaving a cell commits the row
    bool commitOnValueChange = false;  // every change of a cell value commits the row
    bool reportErrors = true;          // a failed save is shown with the error's text
    std::function<void()> afterCommit; // runs after every commit, saved or not (totals)
    std::function<void()> afterDelete; // runs after a row was deleted (a reload, the totals)
    // Runs when the focus leaves a cell, before the commit a column change makes.
    std::function<void(int row, const QString& field)> cellLeft;
};

// An in-memory copy of a query's rows, edited in a grid, each committed row written to the
// database on its own: insert while its key is below 1 (the new key, from the insert itself, then
// written into the row), update by key otherwise; a deleted row deleted by key. New rows carry
// provisional keys -1, -2, ... until they are saved.
//
// A row whose save failed keeps what was typed and is marked Failed with the error's text; it is
// inserted or updated at its next commit. Reloading never drops such rows, or rows with changes not
// yet committed, without a word: they are kept (or, when asked, discarded) with a warning.
class GridLedger : public QObject
{
    Q_OBJECT
public:
    enum class RowState {
        Saved,    // as stored in the database
        New,      // added, never saved, not changed by the user
        Modified, // changed by the user since it was last saved
        Failed    // its last save failed; rowError() tells why
    };
    enum class UnsavedRows { Keep, Discard };

    // `memTableName` is the memory table's object name (FDMemTableAcc ...).
    GridLedger(DbConnection* connection, const QString& memTableName, QObject* parent = nullptr);
    ~GridLedger() override;

    MemTable& table() { return *m_table; }
    const MemTable& table() const { return *m_table; }
    DbConnection* connection() const { return m_connection; }

    void setPolicy(const LedgerPolicy& policy);
    const LedgerPolicy& policy() const { return m_policy; }
    // The window questions and messages are shown over.
    void setPromptParent(QWidget* parent) { m_promptParent = parent; }

    // Replaces the rows with those of a statement (throws DbError, the rows then unchanged).
    // Unsaved rows are kept or discarded as asked, with a warning either way.
    void load(const QString& sql, const QVariantMap& params = {}, UnsavedRows unsaved = UnsavedRows::Keep);
    // Replaces the rows with a copy of an open dataset's rows.
    void loadFrom(const AbstractDataset& source, UnsavedRows unsaved = UnsavedRows::Keep);

    // Adds a row with a provisional key and the new-row values; it becomes current. Returns its row.
    int appendRow();

    // Writes the row now (the navigator's post). False when the save failed (or no such row).
    bool commit(int row);
    bool commitCurrent();
    // Commits the row when it has uncommitted changes (or a failed save). A row added and never
    // typed in is not stored: an empty row is never saved by a move of the focus.
    bool commitIfPending(int row);
    // Commits every row with changes not yet committed (not those whose save failed, which stay
    // marked). Returns false when a save failed.
    bool commitPending();
    // Before the owner of the rows changes (the patient, laboratory or distributor they are
    // typed for): every row with changes is committed while the screen still says the old owner,
    // so no row is ever saved under the next one. With Refuse a row that cannot be saved stops
    // the change: it stays in the grid, marked, and false is returned (the screen keeps its
    // owner). With Drop, for a change the screen cannot refuse, such rows are removed with a
    // warning that tells why. Rows added and never typed in are dropped either way.
    enum class OwnerChange { Refuse, Drop };
    bool commitBeforeOwnerChange(OwnerChange mode = OwnerChange::Refuse);
    // The grid's focus left `row`: a new row the user never touched is cancelled (removed), a row
    // with changes is committed.
    void rowLeft(int row);
    // The focus left a cell: the member's cell hook, then the commit a column change makes.
    void cellLeft(int row, const QString& field);

    // Deletes the row as the policy says (question, database row by key, then memory row).
    // False when nothing was deleted.
    bool deleteRow(int row);

    RowState rowState(int row) const;
    QString rowError(int row) const;
    bool isPending(int row) const; // new or changed since its last save
    // Added by the user and never typed in (nothing to store).
    bool isUntouchedNew(int row) const;
    // Added in the grid since the rows were loaded, whether it has been saved since or not.
    bool isAddedHere(int row) const;
    int unsavedRowCount() const;   // rows with changes or a failed save
    // The rows with changes or a failed save, as the user finds them: "السطر 3: <why>", one a line
    // (the row's position counted from 1).
    QStringList unsavedRowsText() const;

    // Commits what is typed in each ledger; true when every row is stored. Otherwise shows
    // `refusal` followed by the rows that are not stored (under each ledger's caption) and returns
    // false: what depends on the rows (posting, printing) must not go on.
    static bool ensureSaved(QWidget* parent, const QList<std::pair<QString, GridLedger*>>& ledgers,
                            const QString& refusal);
    // Before the window holding these ledgers closes: commits what is typed; when rows stay
    // unsaved, asks whether to close and lose them (No by default). True when it may close.
    static bool mayClose(QWidget* parent, const QList<std::pair<QString, GridLedger*>>& ledgers);
    qint64 keyOf(int row) const;

signals:
    void rowSaved(int row);
    void saveFailed(int row, const QString& message);
    void rowStateChanged(int row);

private:
    struct RowInfo
    {
        bool touched = false; // changed by the user since the last save
        bool isNew = false;     // never stored in the database
        bool committed = false; // committed at least once (a memory-only ledger keeps it new)
        bool added = false;     // added in the grid since the rows were loaded (saved or not)
        QVariantMap initial;    // a new row's values as added: typed back to them, it holds nothing
        QString error;          // the last save's error
    };
    struct KeptRow
    {
        QVariantMap values;
        RowInfo info;
    };

    void onValueChanged(int row, const QString& field);
    void onRowsInserted(int first, int last);
    qint64 ensureKey(int row);
    // The policy's new-row values, a whole number of a Number or Money column as a decimal one: the
    // cell's editor follows its value's type, and a whole 0 would take no decimals.
    QVariantMap newRowValues() const;
    QVariantMap valuesOf(int row) const;
    bool holdsOnly(int row, const QVariantMap& values) const;
    qint64 nextProvisionalKey() { return m_nextProvisional--; }
    bool save(int row, QString* error);
    void writeBack(int row, const QVariantMap& fieldValues);
    QList<KeptRow> takeUnsaved() const;
    void restoreUnsaved(const QList<KeptRow>& kept, UnsavedRows unsaved);
    void report(const QString& message) const;
    int rowOfKey(qint64 key) const;

    QPointer<DbConnection> m_connection;
    MemTable* m_table = nullptr;
    LedgerPolicy m_policy;
    QWidget* m_promptParent = nullptr;
    QHash<qint64, RowInfo> m_info; // by the row's key (provisional or stored)
    qint64 m_nextProvisional = -1;
    int m_internalWrites = 0; // > 0 while the ledger itself writes into the table
};
