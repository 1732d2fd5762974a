#include "platform/grid/DateCellEditor.h"

#include "platform/db/AbstractDataset.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/DateBox.h"

#include <QAbstractProxyModel>
#include <QDateTimeEdit>

namespace {
const char* const kCellEditor = "cuspwellDateCell";
const char* const kDayOnly = "cuspwellDayOnly";
const char* const kTimeOfDay = "cuspwellTimeOfDay"; // of a day-only cell whose value has a time

// A date column's value as its dataset holds it: a date-time, a day, or (a day whose midnight the
// clocks skip) the stored text.
bool isDateColumn(const QModelIndex& index)
{
    QModelIndex at = index;
    const QAbstractItemModel* model = index.model();
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model)) {
        at = proxy->mapToSource(at);
        model = proxy->sourceModel();
    }
    const auto* dataset = qobject_cast<const AbstractDataset*>(model);
    return dataset && dataset->isDateField(at.column());
}

bool partsOfCell(const QModelIndex& index, QDate& day, QTime& time)
{
    const QVariant value = index.data(Qt::EditRole);
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return SqlDates::partsOf(value, day, time);
    case QMetaType::QString:
        return isDateColumn(index) && SqlDates::partsOf(value, day, time);
    default:
        return false;
    }
}
} // namespace

namespace DateCellEditor {

QWidget* create(QWidget* parent, const QModelIndex& index, bool dayOnly)
{
    const QVariant value = index.data(Qt::EditRole);
    QDate day;
    QTime time;
    const bool holdsDate = partsOfCell(index, day, time);
    const bool emptyDateCell = value.isNull() && (value.metaType().id() == QMetaType::QDateTime
                                                  || value.metaType().id() == QMetaType::QDate
                                                  || isDateColumn(index));
    if (!holdsDate && !emptyDateCell)
        return nullptr;
    const bool showTime = !dayOnly && holdsDate && time.isValid() && time != QTime(0, 0);
    auto* box = new QDateTimeEdit(parent);
    box->setProperty(kCellEditor, true);
    box->setProperty(kDayOnly, !showTime);
    setUpDateBox(box, showTime);
    return box;
}

bool setEditorData(QWidget* editor, const QModelIndex& index)
{
    auto* box = qobject_cast<QDateTimeEdit*>(editor);
    if (!box || !box->property(kCellEditor).toBool())
        return false;
    QDate day;
    QTime time;
    if (!partsOfCell(index, day, time)) {
        day = QDate::currentDate();
        time = QTime(0, 0);
    }
    // A day whose midnight is skipped opens at its first minute rather than not at all.
    box->setDate(day);
    if (!box->property(kDayOnly).toBool())
        box->setTime(time);
    else if (time.isValid() && time != QTime(0, 0))
        box->setProperty(kTimeOfDay, time);
    return true;
}

bool setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index)
{
    auto* box = qobject_cast<QDateTimeEdit*>(editor);
    if (!box || !box->property(kCellEditor).toBool())
        return false;
    if (!box->property(kDayOnly).toBool()) {
        model->setData(index, box->dateTime(), Qt::EditRole);
        return true;
    }
    // A day stays a day: it is written as its date, never as a local midnight; a time the value
    // had stays with it (past a skipped hour, as stored values are read).
    const QTime time = box->property(kTimeOfDay).toTime();
    if (!time.isValid()) {
        model->setData(index, box->date(), Qt::EditRole);
        return true;
    }
    const QString stored = box->date().toString(QStringLiteral("yyyy-MM-dd ")) + time.toString(QStringLiteral("HH:mm:ss"));
    model->setData(index, SqlDates::fromDb(stored), Qt::EditRole);
    return true;
}

} // namespace DateCellEditor
