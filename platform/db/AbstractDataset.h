#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "platform/db/RowStore.h"

#include <functional>

// Rows with named fields, a current row, a filter and a locate: what the screens' logic is written
// against. It is also the item model that grids and reports bind to:
//  - rows are the visible rows (filter applied), in order;
//  - data(Qt::EditRole) is the raw value (null QVariant for SQL NULL), data(Qt::DisplayRole) the
//    shown text (numbers in the general format, up to 15 significant digits, Latin digits; dates
//    "yyyy/MM/dd", with " HH:mm" when the time is not midnight; empty for null);
//  - headerData(c, Horizontal, Qt::UserRole) is the field name; Qt::DisplayRole is the caption
//    (the field name unless setCaption gave another).
// Field names are matched case-insensitively everywhere. Row arguments are visible-row numbers.
class AbstractDataset : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum LocateOption { NoOptions = 0, CaseInsensitive = 1, PartialKey = 2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    explicit AbstractDataset(const QString& name = {}, QObject* parent = nullptr);
    ~AbstractDataset() override;

    QString name() const { return objectName(); }

    // Fields
    int fieldCount() const { return m_fields.size(); }
    const QStringList& fieldNames() const { return m_fields; }
    int fieldIndex(const QString& field) const; // -1 when there is no such field
    bool hasField(const QString& field) const { return fieldIndex(field) >= 0; }
    void setCaption(const QString& field, const QString& caption);
    // A date-time column whose values the database hands over as text (SQLite): value() gives
    // them as QDateTime, as the server databases do.
    bool isDateField(int fieldIdx) const { return fieldIdx >= 0 && fieldIdx < m_dateFields.size() && m_dateFields.at(fieldIdx); }

    // Rows and the current row
    int recordCount() const { return m_visible.size(); }
    bool isEmpty() const { return m_visible.isEmpty(); }
    int currentRow() const { return m_current; } // -1 when there is no row
    void setCurrentRow(int row);
    void first();
    void last();
    bool next();  // false (and eof() true) when already on the last row
    bool prior();
    bool eof() const { return m_eof || m_visible.isEmpty(); }

    // Values. An unknown field name throws DbError("Field '<name>' not found").
    // No current row reads as null.
    QVariant value(const QString& field) const;
    QVariant value(int row, const QString& field) const;
    bool isNull(const QString& field) const;
    QString asString(const QString& field) const;   // "" for null
    qint64 asInt(const QString& field) const;       // 0 for null or not a number
    double asDouble(const QString& field) const;    // 0 for null or not a number
    bool asBool(const QString& field) const;        // false for null
    QDateTime asDateTime(const QString& field) const; // invalid for null (see SqlDates)
    QDate asDate(const QString& field) const; // the day of a date column; invalid for null

    // Filter: the rows whose fields equal the given values, every one of them ("UserID=1 And
    // FormID=1001" is {{"UserID", 1}, {"FormID", 1001}}). Values compare as locate compares them
    // (SqlValues::compareValues: numbers by value, also against numeric text; a null equals
    // nothing). A field the open dataset lacks throws DbError when set (the previous filter
    // stays); an empty list passes every row. Both filters apply only while isFiltered() is on;
    // changing them while on, or switching it, moves to the first visible row.
    struct FieldEquals
    {
        QString field;
        QVariant value;
    };
    void setFilter(QList<FieldEquals> equalities);
    // A filter written in code; combined (And) with the field filter.
    void setFilterFunction(std::function<bool(const AbstractDataset&, int storageRow)> predicate);
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }

    // Moves to the first visible row whose field matches; false (current row kept) when none does.
    bool locate(const QString& field, const QVariant& value, LocateOptions options = NoOptions);

    // Item model
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Storage access for subclasses and for code that must see every row (filter ignored).
    int storageRowCount() const { return m_rows.rowCount(); }
    QVariant storageValue(int storageRow, int fieldIdx) const
    {
        QVariant value = m_rows.value(storageRow, fieldIdx);
        if (value.metaType().id() == QMetaType::QString && isDateField(fieldIdx))
            value = storedDateText(storageRow, fieldIdx, value);
        return value;
    }
    int storageRowOf(int visibleRow) const; // -1 when out of range
    int visibleRowOf(int storageRow) const; // -1 when filtered out or out of range

    // The shown text of a value, as data(Qt::DisplayRole) gives it.
    static QString displayText(const QVariant& value);

signals:
    // The current row moved (also to -1). Emitted after open, filter changes and moves.
    void currentRowChanged(int row);
    // A value of a row changed through setValue/setData.
    void valueChanged(int row, const QString& field);

protected:
    // Replaces fields and rows, resets the model, puts the current row on the first row.
    void resetContent(QStringList fields, QVector<QVector<QVariant>> rows);
    // The same, marking the date-time columns stored as text (see isDateField).
    void resetContent(QStringList fields, QVector<QVector<QVariant>> rows, QVector<bool> dateFields);
    void resetContent(QStringList fields, RowStore rows, QVector<bool> dateFields);
    void clearContent();
    void setStorageValue(int storageRow, int fieldIdx, const QVariant& value);
    int appendStorageRow(QVector<QVariant> row);   // returns the visible row (appended rows stay visible)
    void removeStorageRow(int storageRow);
    // The value as it is stored (a date text not yet read as a date-time stays text).
    QVariant rawStorageValue(int storageRow, int fieldIdx) const { return m_rows.value(storageRow, fieldIdx); }
    // The index of a field, or DbError("Field '<name>' not found").
    int requireField(const QString& field) const;
    // Called before the current row moves to another row (live datasets post their changes).
    virtual void beforeMove();

private:
    void moveTo(int row);
    QVariant cooked(const QVariant& raw, int fieldIdx) const;
    // A date column's value still held as text, read as a date-time when it is one.
    QVariant storedDateText(int storageRow, int fieldIdx, const QVariant& text) const;
    bool rowPasses(int storageRow) const;
    void computeVisible();
    void applyFilterChange();

    QStringList m_fields;
    QHash<QString, int> m_fieldIndex; // lower-case name -> index
    QHash<QString, QString> m_captions;
    mutable RowStore m_rows; // date texts are replaced by date-times when read
    QVector<bool> m_dateFields;
    QVector<int> m_visible;
    int m_current = -1;
    bool m_eof = false;
    QList<FieldEquals> m_fieldFilter;
    std::function<bool(const AbstractDataset&, int)> m_filterFunction;
    bool m_filtered = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AbstractDataset::LocateOptions)
