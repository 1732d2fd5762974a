/*
 * Keeps a grid's rows in a memory table and stores them in the database one by one, following a
 * policy of columns, statements and callbacks. A side map, m_info, holds the state of rows by
 * their key, and a key below 1 marks a row without a database id. User edits arrive through the
 * table's signals and mark rows as touched; save() then converts the cells, runs the write, files
 * the row under its final key and puts the stored values back. The ledger's own table writes run
 * under a counter that makes the signal handlers ignore them. The policy must be set before
 * loading, since it names the key field.
 */
#include "data/GridLedger.h"

#include "data/LedgerValues.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/KeyedUpdate.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/Prompter.h"

#include <QDateTime>

#include <exception>

namespace {

// Sets a counter for the lifetime of a scope, so that the ledger's own writes into the memory
// table are not taken for the user's.
class InternalWrite
{
public:
    // A counter rather than a flag lets guards nest: when an inner one ends the count falls from 2
    // to 1, and changes stay ignored until the outer one ends too.
    explicit InternalWrite(int& counter) : m_counter(counter) { ++m_counter; }
    ~InternalWrite() { --m_counter; }
    // A copy would lower the counter a second time for a single increment, so copying is ruled
    // out.
    InternalWrite(const InternalWrite&) = delete;
    InternalWrite& operator=(const InternalWrite&) = delete;

private:
    int& m_counter;
};

QString conversionError(const QVariant& value, const QString& field, const char* what)
{
    return QStringLiteral("القيمة \"%1\" في العمود %2 ليست %3")
        .arg(value.toString(), field, QString::fromUtf8(what));
}

// The value a column writes for a cell; throws DbError when the cell cannot be read.
QVariant columnValue(const LedgerColumn& column, const QVariant& cell, const std::function<double(double)>& roundMoney)
{
    using Kind = LedgerColumn::Kind;
    // A Day column does not write null: an empty cell, or one from which no valid day can be read,
    // is stored as today.
    if (column.kind == Kind::Day) {
        QDate day = LedgerValues::isEmptyCell(cell, false) ? QDate() : LedgerValues::toDay(cell);
        if (!day.isValid())
            day = QDate::currentDate();
        return SqlDates::toDb(day);
    }
    // A Moment is tried in order of precision: a valid date-time first, then text that parses,
    // both with their time of day. Any other cell that yields a day is stored as that day, and the
    // rest as today.
    if (column.kind == Kind::Moment) {
        if (!LedgerValues::isEmptyCell(cell, false)) {
            if (cell.typeId() == QMetaType::QDateTime && cell.toDateTime().isValid())
                return SqlDates::toDb(cell.toDateTime());
            QDate day;
            QTime time;
            // A parsed text is written in one fixed form, such as "2024-03-05 14:07:00", however
            // it was typed.
            if (cell.typeId() == QMetaType::QString && SqlDates::parseText(cell.toString(), day, time))
                return QString(day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
                               + time.toString(QStringLiteral("HH:mm:ss")));
        }
        QDate day = LedgerValues::isEmptyCell(cell, false) ? QDate() : LedgerValues::toDay(cell);
        if (!day.isValid())
            day = QDate::currentDate();
        return SqlDates::toDb(day);
    }
    // An empty cell takes the column's own whenEmpty value. The conversions below therefore see
    // filled cells only, and one that fails is a typing error that stops the save with a message
    // naming the value and the column.
    if (LedgerValues::isEmptyCell(cell, column.kind == Kind::Text))
        return column.whenEmpty;
    switch (column.kind) {
    case Kind::Text:
        return cell.toString();
    case Kind::Integer:
        if (const auto v = LedgerValues::toInteger(cell))
            return QVariant::fromValue<qlonglong>(*v);
        throw DbError(conversionError(cell, column.field, "عدداً صحيحاً"));
    case Kind::Number:
        if (const auto v = LedgerValues::toNumber(cell))
            return *v;
        throw DbError(conversionError(cell, column.field, "رقماً"));
    case Kind::Money:
        // Rounding applies only when the policy supplies a function; otherwise the amount is
        // stored as read.
        if (const auto v = LedgerValues::toNumber(cell))
            return roundMoney ? roundMoney(*v) : *v;
        throw DbError(conversionError(cell, column.field, "رقماً"));
    case Kind::Flag:
        if (const auto v = LedgerValues::toFlag(cell))
            return *v ? 1 : 0;
        throw DbError(conversionError(cell, column.field, "قيمة منطقية"));
    // Both kinds have returned above; they are listed so that the switch covers them.
    case Kind::Day:
    case Kind::Moment:
        break;
    }
    return column.whenEmpty;
}

// Qt binds a null QString as SQL NULL; an empty text must be stored as the empty text.
QVariant boundValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QString(QLatin1String(""));
    return value;
}

// What the memory row holds once a column's value is stored.
QVariant rowValueOf(const LedgerColumn& column, const QVariant& written)
{
    // The row gets the day as local midnight, so a time of day in the written value is dropped.
    // save() leaves out a Moment cell that already holds a readable day, which keeps its time on
    // screen.
    if (column.kind == LedgerColumn::Kind::Day || column.kind == LedgerColumn::Kind::Moment) {
        // A day whose local midnight is skipped by the clocks stays a day.
        const QDate day = LedgerValues::toDay(written);
        const QDateTime midnight(day, QTime(0, 0));
        return midnight.isValid() ? QVariant(midnight) : QVariant(day);
    }
    // The database gets 1 or 0 for a flag while the row holds true or false; a null flag stays
    // null.
    if (column.kind == LedgerColumn::Kind::Flag && !written.isNull())
        return written.toInt() != 0;
    return written;
}

} // namespace

GridLedger::GridLedger(DbConnection* connection, const QString& memTableName, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_table(new MemTable(memTableName, this))
{
    connect(m_table, &AbstractDataset::valueChanged, this, &GridLedger::onValueChanged);
    connect(m_table, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { onRowsInserted(first, last); });
}

GridLedger::~GridLedger() = default;

void GridLedger::setPolicy(const LedgerPolicy& policy)
{
    m_policy = policy;
}

// Loading --------------------------------------------------------------------------------------

void GridLedger::load(const QString& sql, const QVariantMap& params, UnsavedRows unsaved)
{
    if (!m_connection)
        throw DbError(QStringLiteral("No database connection"));
    // The unsaved rows must be copied out first, because loading replaces the table's rows and
    // m_info is cleared afterwards.
    const QList<KeptRow> kept = takeUnsaved();
    {
        InternalWrite guard(m_internalWrites);
        m_table->loadFromQuery(*m_connection, sql, params);
        m_table->setReadOnlyFields({m_policy.keyField});
    }
    m_info.clear();
    restoreUnsaved(kept, unsaved);
}

void GridLedger::loadFrom(const AbstractDataset& source, UnsavedRows unsaved)
{
    const QList<KeptRow> kept = takeUnsaved();
    {
        InternalWrite guard(m_internalWrites);
        m_table->loadFrom(source);
        m_table->setReadOnlyFields({m_policy.keyField});
    }
    m_info.clear();
    restoreUnsaved(kept, unsaved);
}

QList<GridLedger::KeptRow> GridLedger::takeUnsaved() const
{
    // Picks the rows that are touched or carry an error, with their state and their full set of
    // values, key included. An added row that nobody typed in is not carried over.
    QList<KeptRow> kept;
    const QStringList fields = m_table->fieldNames();
    for (int row = 0; row < m_table->recordCount(); ++row) {
        const auto it = m_info.constFind(keyOf(row));
        if (it == m_info.constEnd() || (!it->touched && it->error.isEmpty()))
            continue;
        KeptRow k;
        k.info = *it;
        for (const QString& f : fields)
            k.values.insert(f, m_table->value(row, f));
        kept.append(k);
    }
    return kept;
}

void GridLedger::restoreUnsaved(const QList<KeptRow>& kept, UnsavedRows unsaved)
{
    if (kept.isEmpty())
        return;
    QString lastError;
    for (const KeptRow& k : kept)
        if (!k.info.error.isEmpty())
            lastError = k.info.error;

    // A kept row with a key of 1 or more that is also in the new result has its values laid over
    // that row; otherwise it is appended. So key 42 found again is overwritten in place, while a
    // row with a provisional key goes to the end.
    if (unsaved == UnsavedRows::Keep) {
        InternalWrite guard(m_internalWrites);
        const int current = m_table->currentRow();
        for (const KeptRow& k : kept) {
            const qint64 key = k.values.value(m_policy.keyField).toLongLong();
            int row = key >= 1 ? rowOfKey(key) : -1;
            if (row < 0) {
                QVariantMap values;
                // The new result may have other columns than the old one, so values without a
                // matching field are dropped.
                for (auto it = k.values.cbegin(); it != k.values.cend(); ++it)
                    if (m_table->hasField(it.key()))
                        values.insert(it.key(), it.value());
                row = m_table->appendRow(values);
            } else {
                for (auto it = k.values.cbegin(); it != k.values.cend(); ++it)
                    if (m_table->hasField(it.key()))
                        m_table->setValue(row, it.key(), it.value());
            }
            // The state goes back under the same key, so the next save still tells an insert from
            // an update and earlier errors stay visible.
            m_info.insert(key, k.info);
            emit rowStateChanged(row);
        }
        // Returns to the row that was current before the kept rows were put back, provided that
        // index exists.
        if (current >= 0 && current < m_table->recordCount())
            m_table->setCurrentRow(current);
    }

    // The user is told in both modes. The text gives the number of rows and quotes only the last
    // error found among them.
    QString text = unsaved == UnsavedRows::Keep
        ? QStringLiteral("لم يحفظ %1 من السطور في قاعدة البيانات، وقد أبقيت في الجدول كما كتبت.")
        : QStringLiteral("لم يحفظ %1 من السطور في قاعدة البيانات، وقد أهملت.");
    text = text.arg(kept.size());
    if (!lastError.isEmpty())
        text += QLatin1Char('\n') + lastError;
    Prompter::instance().warning(m_promptParent, text);
}

// Rows ------------------------------------------------------------------------------------------

int GridLedger::appendRow()
{
    QVariantMap values = newRowValues();
    const qint64 key = nextProvisionalKey();
    values.insert(m_policy.keyField, key);
    QVariantMap known;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (m_table->hasField(it.key()))
            known.insert(it.key(), it.value());
    // The state is filed before the row is appended, so that a listener called during the append
    // already finds the row marked as new.
    RowInfo info;
    info.isNew = true;
    info.added = true;
    m_info.insert(key, info);
    InternalWrite guard(m_internalWrites);
    const int row = m_table->appendRow(known);
    // The snapshot is read back from the table rather than taken from the given values, so it also
    // covers fields that got no value. onValueChanged compares against it later.
    m_info[key].initial = valuesOf(row);
    emit rowStateChanged(row);
    return row;
}

void GridLedger::onRowsInserted(int first, int last)
{
    // Rows put in by a load or by appendRow() come with the counter raised and are left alone
    // here.
    if (m_internalWrites > 0 || !m_table->hasField(m_policy.keyField))
        return;
    // A row added by the grid itself (its navigator): give it a key and the new-row values.
    for (int row = first; row <= last; ++row) {
        // A row that already has a key is not taken for a fresh one.
        if (!m_table->value(row, m_policy.keyField).isNull())
            continue;
        InternalWrite guard(m_internalWrites);
        const qint64 key = nextProvisionalKey();
        m_table->setValue(row, m_policy.keyField, key);
        // The key field is skipped below, whatever its letter case, so that the policy's values
        // cannot overwrite the provisional key just set.
        const QVariantMap values = newRowValues();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (m_table->hasField(it.key()) && it.key().compare(m_policy.keyField, Qt::CaseInsensitive) != 0)
                m_table->setValue(row, it.key(), it.value());
        RowInfo info;
        info.isNew = true;
        info.added = true;
        info.initial = valuesOf(row);
        m_info.insert(key, info);
        emit rowStateChanged(row);
    }
}

void GridLedger::onValueChanged(int row, const QString& field)
{
    // Without this test, writing stored values back after a save would mark the row as touched
    // again.
    if (m_internalWrites > 0)
        return;
    if (field.compare(m_policy.keyField, Qt::CaseInsensitive) == 0)
        return;
    // The key has to exist before the state is looked up, since the state is filed under it. A row
    // loaded from the database has no entry until its first edit, and m_info[key] then creates
    // one.
    const qint64 key = ensureKey(row);
    RowInfo& info = m_info[key];
    const bool wasTouched = info.touched;
    // A new row typed back to what it was added with holds nothing to store.
    if (info.isNew && !info.committed && info.error.isEmpty() && !info.initial.isEmpty())
        info.touched = !holdsOnly(row, info.initial);
    else
        info.touched = true;
    // Copied out because info refers into m_info, and a slot of the signal below may change that
    // map. The reference is not used after this point.
    const bool touched = info.touched;
    if (touched != wasTouched)
        emit rowStateChanged(row);
    if (m_policy.commitOnValueChange && touched)
        commit(row);
}

QVariantMap GridLedger::newRowValues() const
{
    QVariantMap values = m_policy.newRowValues ? m_policy.newRowValues() : QVariantMap();
    for (const LedgerColumn& column : m_policy.columns) {
        if (column.kind != LedgerColumn::Kind::Number && column.kind != LedgerColumn::Kind::Money)
            continue;
        // Whole-number defaults of Number and Money columns become doubles, so a default of 5 is
        // placed as 5.0 and the cell starts out with the type a fractional amount needs. Nulls and
        // other types pass unchanged.
        for (auto it = values.begin(); it != values.end(); ++it) {
            const int type = it.value().typeId();
            if (it.key().compare(column.field, Qt::CaseInsensitive) == 0 && !it.value().isNull()
                && (type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong
                    || type == QMetaType::ULongLong))
                it.value() = it.value().toDouble();
        }
    }
    return values;
}

QVariantMap GridLedger::valuesOf(int row) const
{
    // The key is left out, so that comparing a row with its snapshot depends on what the user can
    // type and not on the row's identity.
    QVariantMap values;
    for (const QString& field : m_table->fieldNames())
        if (field.compare(m_policy.keyField, Qt::CaseInsensitive) != 0)
            values.insert(field, m_table->value(row, field));
    return values;
}

bool GridLedger::holdsOnly(int row, const QVariantMap& values) const
{
    // Null, invalid and whitespace-only text count as the same blank. A cell that started as null
    // and was typed in and cleared again therefore matches, whereas 0 against null does not.
    // Fields missing from the given values are not compared.
    const auto blank = [](const QVariant& v) {
        return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
    };
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant now = m_table->value(row, it.key());
        if ((blank(now) && blank(it.value())) || now == it.value())
            continue;
        return false;
    }
    return true;
}

qint64 GridLedger::ensureKey(int row)
{
    // Makes sure the row has a key under which its state can be filed. A row that gets one here
    // has no snapshot and is not marked as added, so its first edit leaves it touched even when
    // the old text is typed back.
    const QVariant stored = m_table->value(row, m_policy.keyField);
    if (!stored.isNull())
        return stored.toLongLong();
    InternalWrite guard(m_internalWrites);
    const qint64 key = nextProvisionalKey();
    m_table->setValue(row, m_policy.keyField, key);
    RowInfo info;
    info.isNew = true;
    m_info.insert(key, info);
    return key;
}

qint64 GridLedger::keyOf(int row) const
{
    // Gives 0 when there is no such row or key field, and also for a null key, so callers treat
    // anything below 1 as not stored.
    if (row < 0 || row >= m_table->recordCount() || !m_table->hasField(m_policy.keyField))
        return 0;
    return m_table->value(row, m_policy.keyField).toLongLong();
}

int GridLedger::rowOfKey(qint64 key) const
{
    // A null key reads as 0 in keyOf(), so it is excluded here; otherwise a search for 0 would
    // stop at a row without a key.
    for (int row = 0; row < m_table->recordCount(); ++row)
        if (!m_table->value(row, m_policy.keyField).isNull() && keyOf(row) == key)
            return row;
    return -1;
}

// Committing ------------------------------------------------------------------------------------

bool GridLedger::commit(int row)
{
    // Saves the row whatever its state, even when nothing was typed; commitIfPending() is the call
    // that tests first. The signals go out after the save, so listeners see the row's final key
    // and state.
    if (row < 0 || row >= m_table->recordCount() || !m_table->hasField(m_policy.keyField))
        return false;
    ensureKey(row);
    QString error;
    const bool saved = save(row, &error);
    if (saved) {
        emit rowSaved(row);
    } else {
        emit saveFailed(row, error);
        if (m_policy.reportErrors)
            report(error);
    }
    emit rowStateChanged(row);
    // The hook runs after a failed save as well, and an exception from it is reported without
    // changing the result.
    if (m_policy.afterCommit) {
        try {
            m_policy.afterCommit();
        } catch (const std::exception& e) {
            report(QString::fromStdString(e.what()));
        }
    }
    return saved;
}

bool GridLedger::commitCurrent()
{
    return commit(m_table->currentRow());
}

bool GridLedger::isPending(int row) const
{
    // A row without an entry has not been edited since it was loaded, so only a key below 1 makes
    // it pending.
    const auto it = m_info.constFind(keyOf(row));
    if (it == m_info.constEnd())
        return keyOf(row) < 1;
    return it->isNew || it->touched || !it->error.isEmpty();
}

bool GridLedger::isUntouchedNew(int row) const
{
    // The committed test matters for rows kept in memory only: they stay new after a save, and
    // without it they would look like added rows nobody typed in and be dropped by rowLeft().
    const auto it = m_info.constFind(keyOf(row));
    return it != m_info.constEnd() && it->isNew && !it->committed && !it->touched && it->error.isEmpty();
}

bool GridLedger::isAddedHere(int row) const
{
    const auto it = m_info.constFind(keyOf(row));
    return it != m_info.constEnd() && it->added;
}

bool GridLedger::commitIfPending(int row)
{
    if (row < 0 || row >= m_table->recordCount())
        return false;
    // True also means that there was nothing to store. Unlike commitPending(), this tries a row
    // again after it has failed.
    if (!isPending(row) || isUntouchedNew(row))
        return true;
    return commit(row);
}

bool GridLedger::commitPending()
{
    // Keys are collected before the first commit, because a commit can change a row's key and the
    // policy's hook may alter the table. Each row is then looked up again by key. Rows already
    // carrying an error are passed over, so true says only that the rows tried here were saved.
    bool allSaved = true;
    QList<qint64> keys;
    for (int row = 0; row < m_table->recordCount(); ++row) {
        const auto it = m_info.constFind(keyOf(row));
        if (it != m_info.constEnd() && it->touched && it->error.isEmpty())
            keys.append(keyOf(row));
    }
    for (const qint64 key : keys) {
        const int row = rowOfKey(key);
        if (row >= 0 && !commit(row))
            allSaved = false;
    }
    return allSaved;
}

bool GridLedger::commitBeforeOwnerChange(OwnerChange mode)
{
    // Rows that failed earlier are tried again here, because the table is about to be used for
    // another owner.
    QList<qint64> pending;
    for (int row = 0; row < m_table->recordCount(); ++row) {
        const auto it = m_info.constFind(keyOf(row));
        if (it != m_info.constEnd() && (it->touched || !it->error.isEmpty()))
            pending.append(keyOf(row));
    }
    QList<qint64> failed;
    QString lastError;
    for (const qint64 key : pending) {
        const int row = rowOfKey(key);
        if (row < 0)
            continue;
        QString error;
        ensureKey(row);
        // Calls save() rather than commit(), so neither the afterCommit hook nor an error message
        // per row runs in between; one message below covers the failures.
        if (save(row, &error)) {
            emit rowSaved(row);
        } else {
            failed.append(key);
            lastError = error;
        }
        emit rowStateChanged(row);
    }
    // A refusal undoes nothing: rows saved in the loop above stay saved, and the failed ones
    // remain in the table with their errors.
    if (!failed.isEmpty() && mode == OwnerChange::Refuse) {
        report(QStringLiteral("تعذر حفظ %1 من السطور، فبقيت في الجدول لتصحيحها قبل الانتقال.").arg(failed.size())
               + QLatin1Char('\n') + lastError);
        return false;
    }
    // What is left would otherwise be shown, and saved, under the next owner.
    InternalWrite guard(m_internalWrites);
    // Runs from the last row up, because removing a row shifts the ones after it: taking out row 4
    // leaves rows 0 to 3 where they were. Added rows nobody typed in go too, even when no save
    // failed.
    for (int row = m_table->recordCount() - 1; row >= 0; --row) {
        const qint64 key = keyOf(row);
        const auto it = m_info.constFind(key);
        const bool untouchedNew = it != m_info.constEnd() && it->isNew && !it->committed && !it->touched
                                  && it->error.isEmpty();
        if (failed.contains(key) || untouchedNew) {
            m_info.remove(key);
            m_table->removeRow(row);
        }
    }
    if (!failed.isEmpty())
        Prompter::instance().warning(
            m_promptParent, QStringLiteral("لم يحفظ %1 من السطور في قاعدة البيانات، وقد أهملت.").arg(failed.size())
                                + QLatin1Char('\n') + lastError);
    // False here means that rows were dropped, not that the change of owner was refused.
    return failed.isEmpty();
}

void GridLedger::rowLeft(int row)
{
    if (row < 0 || row >= m_table->recordCount())
        return;
    // The key is read while the row still exists, since its entry in m_info has to go along with
    // it.
    const qint64 key = keyOf(row);
    if (isUntouchedNew(row)) {
        // An added row the user left without typing anything: the grid drops it, as a cancel.
        m_info.remove(key);
        InternalWrite guard(m_internalWrites);
        m_table->removeRow(row);
        return;
    }
    // The result is not needed: commit() has already signalled a failure.
    commitIfPending(row);
}

void GridLedger::cellLeft(int row, const QString& field)
{
    if (row < 0 || row >= m_table->recordCount())
        return;
    // The policy's hook comes before the commit, so values it sets in the row are part of what is
    // stored. An exception from it is reported and the commit still follows.
    if (m_policy.cellLeft) {
        try {
            m_policy.cellLeft(row, field);
        } catch (const std::exception& e) {
            report(QString::fromStdString(e.what()));
        }
    }
    if (m_policy.commitOnColumnChange)
        commitIfPending(row);
}

bool GridLedger::save(int row, QString* error)
{
    const qint64 key = keyOf(row);
    RowInfo& info = m_info[key];
    try {
        QVariantMap params;
        QVariantMap rowValues; // field -> value the row holds once saved
        // Every column is converted before any statement runs, so a cell that cannot be read stops
        // the save with the database untouched. A column the table lacks counts as an empty cell
        // and is still bound.
        for (const LedgerColumn& column : m_policy.columns) {
            const QVariant cell = m_table->hasField(column.field) ? m_table->value(row, column.field) : QVariant();
            const QVariant written = columnValue(column, cell, m_policy.roundMoney);
            params.insert(column.paramName(), boundValue(written));
            // A moment the row holds stays as it is shown; only an empty or unreadable one is filled.
            const bool keepCell = column.kind == LedgerColumn::Kind::Moment && LedgerValues::toDay(cell).isValid();
            if (m_table->hasField(column.field) && !keepCell)
                rowValues.insert(column.field, rowValueOf(column, written));
        }
        // Imposed values go in after the columns, so for a parameter of the same name they replace
        // what the cell gave.
        if (m_policy.imposedValues) {
            const QVariantMap imposed = m_policy.imposedValues();
            for (auto it = imposed.cbegin(); it != imposed.cend(); ++it) {
                params.insert(it.key(), boundValue(it.value()));
                if (m_table->hasField(it.key()))
                    rowValues.insert(it.key(), it.value());
            }
        }

        qint64 savedKey = key;
        // The policy's own write serves new and existing rows alike and must return the row's key;
        // anything below 1 counts as a failure.
        if (m_policy.write) {
            savedKey = m_policy.write(key, params);
            if (savedKey < 1)
                throw DbError(QStringLiteral("لم تعد قاعدة البيانات رقم السطر الجديد"));
        } else if (key < 1) {
            // Without an insert statement nothing is executed and the key stays below 1: the row
            // counts as committed but is kept in memory only.
            if (!m_policy.insertSql.isEmpty()) {
                if (!m_connection)
                    throw DbError(QStringLiteral("No database connection"));
                const ExecResult result = m_connection->exec(m_policy.insertSql, params);
                bool ok = false;
                savedKey = result.lastInsertId.toLongLong(&ok);
                if (!ok || savedKey < 1)
                    throw DbError(QStringLiteral("لم تعد قاعدة البيانات رقم السطر الجديد"));
            }
        } else if (!m_policy.updateSql.isEmpty()) {
            if (!m_connection)
                throw DbError(QStringLiteral("No database connection"));
            // The key is bound last, so a column of the same name cannot replace the value that
            // picks the row.
            params.insert(m_policy.keyField, key);
            // An update that matched no row saved nothing: the row was deleted meanwhile, or it is
            // no longer the screen's (the statement names its owner as well as its key).
            KeyedUpdate::run(*m_connection, m_policy.updateSql, params);
        }

        // Starting from a fresh state clears the touched mark, the old error and the snapshot in
        // one step.
        RowInfo done;
        // A row kept in memory only stays new until a statement stores it.
        done.isNew = savedKey < 1;
        done.committed = true;
        // Has to be read before the removal below, since info refers to the entry that goes away
        // there.
        done.added = info.added;
        // After an insert, a row filed under -3 may come back as 57: the old entry is dropped and
        // the new key is written into the row with the other values.
        if (savedKey != key) {
            m_info.remove(key);
            rowValues.insert(m_policy.keyField, savedKey);
        }
        m_info.insert(savedKey, done);
        writeBack(row, rowValues);
        return true;
    } catch (const DbError& e) {
        // A failed row keeps its cells and its touched mark, so it can be corrected and saved
        // again.
        info.error = e.message();
    } catch (const std::exception& e) {
        info.error = QString::fromStdString(e.what());
    }
    // The error text itself is the mark of failure, so an exception without a message must still
    // leave some text, or the row would not show as failed.
    if (info.error.isEmpty())
        info.error = QStringLiteral("خطأ غير معروف");
    if (error)
        *error = info.error;
    return false;
}

void GridLedger::writeBack(int row, const QVariantMap& fieldValues)
{
    // Without the guard each stored value would come back as an edit, and with commitOnValueChange
    // it would start another save from within this one.
    InternalWrite guard(m_internalWrites);
    for (auto it = fieldValues.cbegin(); it != fieldValues.cend(); ++it)
        m_table->setValue(row, it.key(), it.value());
}

// Deleting --------------------------------------------------------------------------------------

bool GridLedger::deleteRow(int row)
{
    if (row < 0 || row >= m_table->recordCount() || m_policy.deletion == LedgerPolicy::Deletion::Off)
        return false;
    // An added row nobody typed in has nothing to lose, so it goes without a question.
    if (!m_policy.deleteQuestion.isEmpty() && !isUntouchedNew(row)
        && Prompter::instance().confirmDestructive(m_promptParent, m_policy.deleteQuestion) != Prompter::Answer::Yes)
        return false;
    const qint64 key = keyOf(row);
    // A key below 1 has no row in the database, so such a row is taken out of memory only. The
    // same happens when the policy gives neither a remove callback nor a delete statement.
    if (m_policy.deletion == LedgerPolicy::Deletion::Database && key >= 1
        && (m_policy.remove || !m_policy.deleteSql.isEmpty())) {
        try {
            if (m_policy.remove) {
                m_policy.remove(key);
            } else {
                if (!m_connection)
                    throw DbError(QStringLiteral("No database connection"));
                m_connection->exec(m_policy.deleteSql, {{m_policy.keyField, key}});
            }
        } catch (const DbError& e) {
            // When the database refuses, the row and its state stay as they were, so the grid does
            // not hide a row that still exists.
            report(e.message());
            return false;
        } catch (const std::exception& e) {
            report(QString::fromStdString(e.what()));
            return false;
        }
    }
    m_info.remove(key);
    {
        InternalWrite guard(m_internalWrites);
        m_table->removeRow(row);
    }
    // The row is already gone by now, so an exception from the hook is reported but the result
    // stays true.
    if (m_policy.afterDelete) {
        try {
            m_policy.afterDelete();
        } catch (const std::exception& e) {
            report(QString::fromStdString(e.what()));
        }
    }
    return true;
}

// State -----------------------------------------------------------------------------------------

GridLedger::RowState GridLedger::rowState(int row) const
{
    // The order of the tests decides what is shown. A failed row is usually still touched and
    // shows as Failed, and an added row with typing in it shows as Modified rather than New.
    const auto it = m_info.constFind(keyOf(row));
    if (it == m_info.constEnd())
        return keyOf(row) < 1 ? RowState::New : RowState::Saved;
    if (!it->error.isEmpty())
        return RowState::Failed;
    if (it->touched)
        return RowState::Modified;
    if (it->isNew)
        return RowState::New;
    return RowState::Saved;
}

QString GridLedger::rowError(int row) const
{
    const auto it = m_info.constFind(keyOf(row));
    return it == m_info.constEnd() ? QString() : it->error;
}

int GridLedger::unsavedRowCount() const
{
    int n = 0;
    for (int row = 0; row < m_table->recordCount(); ++row) {
        const auto it = m_info.constFind(keyOf(row));
        // The same test as in takeUnsaved(), so an added row nobody typed in does not count as
        // unsaved.
        if (it != m_info.constEnd() && (it->touched || !it->error.isEmpty()))
            ++n;
    }
    return n;
}

QStringList GridLedger::unsavedRowsText() const
{
    QStringList lines;
    for (int row = 0; row < m_table->recordCount(); ++row) {
        const auto it = m_info.constFind(keyOf(row));
        if (it == m_info.constEnd() || (!it->touched && it->error.isEmpty()))
            continue;
        const QString why = it->error.isEmpty() ? QStringLiteral("لم يحفظ بعد") : it->error;
        // Rows are counted from 0 inside and from 1 for the user, so row 0 is listed as 1.
        lines << QStringLiteral("السطر %1: %2").arg(row + 1).arg(why);
    }
    return lines;
}

namespace {

// Commits the typed rows of each ledger and tells which stay unsaved, under each ledger's caption.
QString unsavedAfterCommit(const QList<std::pair<QString, GridLedger*>>& ledgers)
{
    QStringList text;
    for (const auto& [caption, ledger] : ledgers) {
        if (!ledger)
            continue;
        // The result is ignored on purpose: commitPending() passes over rows that failed before,
        // while the list read next names those as well.
        ledger->commitPending();
        const QStringList rows = ledger->unsavedRowsText();
        if (rows.isEmpty())
            continue;
        text << (caption.isEmpty() ? rows.join(QLatin1Char('\n'))
                                   : caption + QStringLiteral(":\n") + rows.join(QLatin1Char('\n')));
    }
    return text.join(QLatin1Char('\n'));
}

} // namespace

// Tries to store the typed rows first and refuses only over what is left, listing it below the
// given refusal text. A null ledger in the list is skipped.
bool GridLedger::ensureSaved(QWidget* parent, const QList<std::pair<QString, GridLedger*>>& ledgers,
                             const QString& refusal)
{
    const QString unsaved = unsavedAfterCommit(ledgers);
    if (unsaved.isEmpty())
        return true;
    Prompter::instance().error(parent, refusal + QLatin1Char('\n') + unsaved);
    return false;
}

// Saves like ensureSaved(), but leaves the decision to the user when rows remain. Any answer other
// than Yes keeps the window open, and the rows themselves are not removed here.
bool GridLedger::mayClose(QWidget* parent, const QList<std::pair<QString, GridLedger*>>& ledgers)
{
    const QString unsaved = unsavedAfterCommit(ledgers);
    if (unsaved.isEmpty())
        return true;
    return Prompter::instance().confirmDestructive(
               parent, QStringLiteral("في الجدول سطور لم تحفظ في قاعدة البيانات:\n") + unsaved
                           + QStringLiteral("\nهل تريد الإغلاق وإهمال هذه السطور؟"))
           == Prompter::Answer::Yes;
}

void GridLedger::report(const QString& message) const
{
    Prompter::instance().error(m_promptParent, message);
}
