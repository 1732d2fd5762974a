#pragma once

#include "platform/db/AbstractDataset.h"
#include "platform/db/DbConnection.h"

#include <QMetaType>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <utility>

class DbConnection;

// A statement with named parameters on a connection; all its rows are fetched when it opens.
// Optionally live: with an update table set, rows changed through setValue()/setData(), appended
// or deleted are written to that table by its key at once (post/deleteCurrent), as grids that
// edit a table directly need.
class Dataset : public AbstractDataset
{
    Q_OBJECT
public:
    Dataset(DbConnection* connection, const QString& name, QObject* parent = nullptr);

    DbConnection* connection() const { return m_connection; }
    void setSql(const QString& sql);  // closes the dataset when it was open
    const QString& sql() const { return m_sql; }
    void setParam(const QString& name, const QVariant& value); // name with or without ':'
    QVariant param(const QString& name) const;
    void clearParams() { m_params.clear(); }

    // Runs the statement and fetches every row (opening the connection when it is closed);
    // throws DbError. An open dataset runs its statement again. Emits opened().
    void open();
    void close();
    bool isOpen() const { return m_open; }
    // Re-runs the statement, keeping the current row on the same key value when it is still there
    // (else the same row number, clamped).
    void refresh();

    // The field whose value identifies a row (default "ID" when the statement has it).
    void setKeyField(const QString& field) { m_keyField = field; }
    QString keyField() const;

    // Live editing --------------------------------------------------------------------------
    // Rows are written to `table`, identified by `keyField`. Without an update table the dataset
    // is read-only and the editing calls throw DbError.
    void setUpdateTable(const QString& table, const QString& keyField = QStringLiteral("ID"));
    QString updateTable() const { return m_updateTable; }
    // Appends an empty row (not yet in the database) and makes it current; emits rowAppended so
    // handlers can fill defaults. post() inserts it and reads its key back.
    int append();
    // Changes a value of the current row (kept until post(); moving to another row posts it).
    // Empty text for a number or date column is stored as NULL.
    void setValue(const QString& field, const QVariant& value);
    void setValue(int row, const QString& field, const QVariant& value);
    // Writes the current row: INSERT of the set fields for an appended row (the key read back from
    // the insert), UPDATE of the changed fields by key otherwise. No-op when nothing changed.
    void post();
    void cancel(); // forgets unposted changes; removes an unposted appended row
    // Deletes the current row by key (an unposted appended row only from memory).
    void deleteCurrent();
    bool isModified() const; // the current row has unposted changes
    // With auto-post (default on for live datasets), every setData() from a grid posts at once.
    void setAutoPost(bool on) { m_autoPost = on; }
    bool autoPost() const { return m_autoPost; }
    // The fields that make a row a record: an appended row none of them holds a value for (null,
    // or text of blanks only) is not inserted. post() and moving away drop it, a grid edit leaves
    // it unposted (the user is still filling it). None set: every appended row is inserted.
    void setContentFields(const QStringList& fields) { m_contentFields = fields; }

    // Master-detail: whenever `master`'s current row moves or it opens, each parameter takes the
    // master's value of its field and this dataset re-opens (closes when the master is empty).
    // Unposted changes of a live detail are posted first. A failed post or re-open emits
    // errorOccurred (a failed re-open also closes this dataset).
    void setMaster(AbstractDataset* master, const QList<std::pair<QString, QString>>& paramFromField);
    AbstractDataset* master() const { return m_master; }

    // Item model editing for grids (live datasets only; the key column is not editable). The
    // edited row becomes current. A failed post undoes the edit, emits errorOccurred and
    // returns false.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void opened();
    void closed();
    void rowAppended(int row);
    void rowPosted(int row);
    void rowDeleted();
    // An error that could not be thrown to a caller (grid edits, master-detail re-opens).
    void errorOccurred(const QString& message);

protected:
    void beforeMove() override;

private:
    DbConnection& requireConnection() const;
    void requireLive() const;
    QVariant normalized(int fieldIdx, const QVariant& value) const;
    QVariant keyValueOf(int storageRow) const;
    enum class BlankRow { Drop, Keep };
    void postStorageRow(int storageRow, BlankRow blank = BlankRow::Drop);
    bool isBlankAppendedRow(int storageRow) const;
    void cancelStorageRow(int storageRow);
    void forgetStorageRow(int storageRow);
    void followMaster();

    QPointer<DbConnection> m_connection;
    QString m_sql;
    QVariantMap m_params;
    bool m_open = false;
    QString m_keyField;
    QString m_updateTable;
    QString m_updateKey;
    bool m_autoPost = true;
    // per storage row: fields changed since the last post; appended rows not yet inserted
    QHash<int, QSet<int>> m_changed;
    QHash<int, QHash<int, QVariant>> m_originals; // values before the unposted changes
    QSet<int> m_appended;
    QStringList m_contentFields;
    QVector<QMetaType> m_types;
    QPointer<AbstractDataset> m_master;
    QList<std::pair<QString, QString>> m_masterParams;
};
