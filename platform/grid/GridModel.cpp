/*
 * Stands between a dataset and the grid's view as an identity proxy, so rows and columns keep
 * their numbers while captions, read-only fields, check boxes and row marks are laid over the
 * source's answers. Those column settings are stored by field name and matched to a column when
 * needed, so they can be set before the source has the field. An edit goes through setData(),
 * which reports a refusal by editFailed and marks the current row as edited on success. rowState()
 * combines that mark with the screen's own, and both the row header and the cells draw from it.
 */
#include "platform/grid/GridModel.h"

#include "platform/db/DbConnection.h"
#include "platform/db/Dataset.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include <exception>

GridModel::GridModel(QObject* parent)
    : QIdentityProxyModel(parent)
{
}

QString GridModel::fieldOf(int column) const
{
    if (!sourceModel() || column < 0 || column >= sourceModel()->columnCount())
        return {};
    // Asks the source, not this model: the headerData() below looks captions up through fieldOf(),
    // so calling it here for the display text would recurse without end.
    const QVariant name = sourceModel()->headerData(column, Qt::Horizontal, Qt::UserRole);
    if (name.isValid() && !name.toString().isEmpty())
        return name.toString();
    return sourceModel()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

int GridModel::columnOf(const QString& field) const
{
    if (!sourceModel())
        return -1;
    const int count = sourceModel()->columnCount();
    for (int c = 0; c < count; ++c) {
        if (fieldOf(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

void GridModel::setCaption(const QString& field, const QString& caption)
{
    // Stored even when no column has the field yet; only the signal needs a column.
    m_captions.insert(key(field), caption);
    const int column = columnOf(field);
    if (column >= 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

QString GridModel::caption(const QString& field) const
{
    // An entry counts as set even when its text is empty; headerData() follows the same rule.
    const auto it = m_captions.constFind(key(field));
    if (it != m_captions.constEnd())
        return *it;
    const int column = columnOf(field);
    return column >= 0 ? sourceModel()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()
                       : field;
}

void GridModel::setReadOnly(const QString& field, bool readOnly)
{
    if (readOnly)
        m_readOnly.insert(key(field));
    else
        m_readOnly.remove(key(field));
}

bool GridModel::isReadOnly(const QString& field) const
{
    return m_readOnly.contains(key(field));
}

void GridModel::setCheckBox(const QString& field, bool checkBox)
{
    if (checkBox)
        m_checkBoxes.insert(key(field));
    else
        m_checkBoxes.remove(key(field));
    const int column = columnOf(field);
    // Without a list of roles the signal covers them all, as display text, check state and flags
    // change together. With no rows there is no valid index to name.
    if (column >= 0 && rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

bool GridModel::isCheckBox(const QString& field) const
{
    return m_checkBoxes.contains(key(field));
}

bool GridModel::isCheckBoxColumn(int column) const
{
    // data() comes here for nearly every role of every cell, so the empty test spares the name
    // lookup in grids without check boxes.
    return !m_checkBoxes.isEmpty() && m_checkBoxes.contains(key(fieldOf(column)));
}

void GridModel::setRowStateFunction(RowStateFunction function)
{
    m_rowState = std::move(function);
    refreshRowStates();
}

// The screen's function wins and Normal from it means "no opinion", which leaves the edited mark
// to decide. It runs for each background and row header request, so it should be quick.
GridRowState GridModel::rowState(int row) const
{
    if (m_rowState) {
        const GridRowState state = m_rowState(row);
        if (state != GridRowState::Normal)
            return state;
    }
    if (row == m_currentRow && m_currentEdited)
        return GridRowState::Edited;
    return GridRowState::Normal;
}

void GridModel::setCurrentRow(int row)
{
    if (row == m_currentRow)
        return;
    const int old = m_currentRow;
    m_currentRow = row;
    // The edited mark belongs to the current row, so it is cleared before the signals make the
    // view read again. Going from row 2, edited, to row 5 turns "* 3" into "3" and makes "6" bold.
    m_currentEdited = false;
    const int rows = rowCount();
    // The old row may lie past the end if rows have gone since, and a negative row has no header
    // section.
    if (old >= 0 && old < rows)
        emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < rows)
        emit headerDataChanged(Qt::Vertical, row, row);
}

void GridModel::setCurrentRowEdited(bool edited)
{
    if (edited == m_currentEdited)
        return;
    m_currentEdited = edited;
    if (m_currentRow >= 0 && m_currentRow < rowCount())
        emit headerDataChanged(Qt::Vertical, m_currentRow, m_currentRow);
}

void GridModel::refreshRowStates()
{
    const int rows = rowCount();
    if (rows <= 0 || columnCount() <= 0)
        return;
    emit headerDataChanged(Qt::Vertical, 0, rows - 1);
    emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1), {Qt::BackgroundRole, RowStateRole});
}

bool GridModel::truthOf(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return false;
    // QVariant::toBool() takes nearly any non-empty text as true, "0.0" included. Here only "true"
    // or a non-zero number counts: " True " and "2" are true, "0.0", "yes" and an empty text are
    // false.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        bool isNumber = false;
        const double number = text.toDouble(&isNumber);
        return isNumber && number != 0;
    }
    return value.toBool();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QIdentityProxyModel::flags(index);
    if (!index.isValid())
        return result;
    const QString field = fieldOf(index.column());
    // The grid can only narrow what the source allows: one refusal from the source, the whole-grid
    // switch or the field's own setting is enough.
    const bool editable = result.testFlag(Qt::ItemIsEditable) && !m_allReadOnly && !m_readOnly.contains(key(field));
    if (m_checkBoxes.contains(key(field))) {
        // A check box is toggled by a click, never through a text editor.
        result &= ~Qt::ItemIsEditable;
        result.setFlag(Qt::ItemIsUserCheckable, editable);
        return result;
    }
    result.setFlag(Qt::ItemIsEditable, editable);
    return result;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == RowStateRole)
        return static_cast<int>(rowState(index.row()));
    if (role == Qt::BackgroundRole && rowState(index.row()) == GridRowState::SaveFailed)
        return QBrush(QColor(255, 205, 205));
    if (isCheckBoxColumn(index.column())) {
        if (role == Qt::CheckStateRole)
            return truthOf(QIdentityProxyModel::data(index, Qt::EditRole)) ? Qt::Checked : Qt::Unchecked;
        // Blank text keeps the stored value from being written beside the box.
        if (role == Qt::DisplayRole)
            return {};
    }
    return QIdentityProxyModel::data(index, role);
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    QVariant stored = value;
    int sourceRole = role;
    if (role == Qt::CheckStateRole) {
        if (!isCheckBoxColumn(index.column()))
            return false;
        // Only a full check stores true; a partial one stores false.
        stored = value.toInt() == Qt::Checked;
        sourceRole = Qt::EditRole;
    }
    // A live dataset reports a refused post by a signal rather than by an exception.
    QString refusal;
    // The slot writes to a local variable by reference, so each way out below must disconnect
    // before that variable goes out of scope.
    QMetaObject::Connection watch;
    if (auto* live = qobject_cast<Dataset*>(sourceModel()))
        watch = connect(live, &Dataset::errorOccurred, this, [&refusal](const QString& message) { refusal = message; });
    try {
        const bool done = QIdentityProxyModel::setData(index, stored, sourceRole);
        disconnect(watch);
        // Tested before `done`, so a reported error makes the edit fail whatever the source
        // returned.
        if (!refusal.isEmpty()) {
            emit editFailed(refusal);
            return false;
        }
        // An edit to another row leaves no mark, since only the current row has an edited state.
        if (done && index.row() == m_currentRow)
            setCurrentRowEdited(true);
        return done;
    } catch (const std::exception& e) {
        disconnect(watch);
        emit editFailed(QString::fromUtf8(e.what()));
    } catch (...) {
        // Something thrown that is not a std::exception carries no text to show, so a fixed
        // message stands in.
        disconnect(watch);
        emit editFailed(QStringLiteral("تعذر حفظ التغيير."));
    }
    return false;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole) {
            // Only the display text is replaced; Qt::UserRole still gives the source's field name.
            const auto it = m_captions.constFind(key(fieldOf(section)));
            if (it != m_captions.constEnd())
                return *it;
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    // The indicator column: the row's position from 1, the current row in bold.
    switch (role) {
    case Qt::DisplayRole: {
        const QString number = QString::number(section + 1);
        switch (rowState(section)) {
        case GridRowState::Edited:
            return QStringLiteral("* ") + number;
        case GridRowState::SaveFailed:
            return QStringLiteral("! ") + number;
        case GridRowState::Normal:
            break;
        }
        return number;
    }
    case Qt::FontRole: {
        QFont font;
        font.setBold(section == m_currentRow);
        return font;
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        if (rowState(section) == GridRowState::SaveFailed)
            return QBrush(QColor(255, 160, 160));
        return {};
    default:
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
}
