#pragma once

#include "platform/db/AbstractDataset.h"
#include "platform/grid/GridModel.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <functional>

class GridFooter;

// One column of a grid, by field name. width 0 keeps the grid's default width.
struct GridColumn
{
    GridColumn() = default;
    GridColumn(const QString& fieldName, const QString& columnCaption = {}, int columnWidth = 0,
               bool shown = true)
        : field(fieldName)
        , caption(columnCaption)
        , width(columnWidth)
        , visible(shown)
    {
    }

    QString field;
    QString caption;      // empty: the dataset's caption
    int width = 0;
    bool visible = true;
    bool readOnly = false;
    bool checkBox = false; // a boolean field shown as a check box whose click stores at once
    bool footerSum = false;
};

// A table view bound to a dataset (a live Dataset, a MemTable or any AbstractDataset).
//  - The view's current row follows the dataset's current row, and moving in the view moves the
//    dataset.
//  - Columns are addressed by field name: caption, width, visibility, order, read-only, check box.
//    The arrangement is kept by name, so it survives the dataset re-opening and can be set before
//    the dataset is opened.
//  - Every edit goes to the dataset's setData(): a live Dataset posts at once, a MemTable stores.
//    An edit the dataset refuses is shown through the prompter with the error's text.
//  - Optional indicator column "#" (row number, current row bold, "*" edited, "!" save failed) and
//    an optional footer with sums over the rows shown.
//  - Cells show numbers, dates and Latin words as left-to-right runs (a negative number keeps its
//    sign in front in a right-to-left grid); a field's own delegate replaces that.
//  - Keyboard walk: Enter and Tab go to the next visible cell in column order, and from the last
//    cell of a row to the first cell of the next row. A screen may take the key over (keyWalkHandler).
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    // Returns true when it handled the key itself (the grid then does nothing more).
    using KeyWalkHandler = std::function<bool(int row, int column, int key)>;

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataset(AbstractDataset* dataset);
    AbstractDataset* dataset() const { return m_dataset; }

    // At its smallest the grid still shows this many rows (with its captions, footer and a
    // scroll bar); 0, the default, leaves the smallest size to the view.
    void setMinimumRowsShown(int rows);
    QSize minimumSizeHint() const override;
    GridModel* gridModel() const { return m_model; }

    // Columns ------------------------------------------------------------------------------------
    // Defines the built-in columns: these fields in this order; every other field is hidden.
    void setColumns(const QList<GridColumn>& columns);
    // The grid's columns in column order, visible or not: every field of the dataset, or after
    // setColumns() only the fields defined (by setColumns, setColumnVisible or a restored layout).
    QList<GridColumn> columns() const;
    // Fields of the visible columns, in column order.
    QStringList visibleFields() const;
    // The model column of a field, -1 when the dataset has no such field (yet).
    int columnOf(const QString& field) const;
    QString fieldOf(int column) const;

    void setColumnCaption(const QString& field, const QString& caption);
    QString columnCaption(const QString& field) const;
    void setColumnVisible(const QString& field, bool visible);
    bool isColumnVisible(const QString& field) const;
    void setColumnWidthOf(const QString& field, int width);
    int columnWidthOf(const QString& field) const;
    void setColumnReadOnly(const QString& field, bool readOnly);
    // The whole grid shows only: no editor opens and no check box toggles.
    void setReadOnly(bool readOnly) { m_model->setAllReadOnly(readOnly); }
    bool isReadOnly() const { return m_model->isAllReadOnly(); }
    void setCheckBoxColumn(const QString& field, bool checkBox);
    // A cell delegate for a field's column (e.g. a masked editor), kept on the right column when the
    // dataset re-opens. Not owned; nullptr removes it.
    void setFieldDelegate(const QString& field, QAbstractItemDelegate* delegate);
    // Puts the fields first, in this order; the others follow in their present order.
    void setColumnOrder(const QStringList& fields);

    // Opens the column chooser (show, hide, reorder columns); true when the user accepted.
    bool customizeColumns();

    // Indicator, row marks ------------------------------------------------------------------------
    void setIndicatorVisible(bool visible);
    bool isIndicatorVisible() const;
    // The screen's own marks (e.g. a row whose save failed); call refreshRowStates() when they change.
    void setRowStateFunction(GridModel::RowStateFunction function);
    void refreshRowStates();

    // Footer sums ---------------------------------------------------------------------------------
    void setFooterSum(const QString& field, bool on);
    bool hasFooterSum(const QString& field) const;
    // The sum of the field over the rows shown (nulls and texts that are not numbers count 0),
    // rounded by the screen's rule when it gave one.
    double footerSum(const QString& field) const;
    // How the footer's sums are rounded (a screen of money rounds them as money); unset: as summed.
    void setSumRounding(std::function<double(double)> rounding);
    // The sum as the footer shows it: Latin digits, general format.
    QString footerText(const QString& field) const;

    // Editing ------------------------------------------------------------------------------------
    QString currentField() const;
    // Moves the focus to a cell of the current row (used by screens' own keyboard rules).
    void focusField(const QString& field);
    // A cell editor is open.
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // Commits an open cell editor to the dataset; nothing when no editor is open.
    void commitEditor();
    // Closes an open editor without storing what it holds.
    void cancelEditor();
    void setKeyWalkHandler(KeyWalkHandler handler) { m_keyWalk = std::move(handler); }
    // What Ctrl+Delete and Insert do outside a cell editor. Each key has one handler, set by whoever
    // owns the grid's rows (its navigator, or a ledger that has none); setting one replaces the
    // last, so one key press does one thing. An empty function leaves the key to the view.
    enum class RowKey { Delete, Insert };
    void setRowKeyHandler(RowKey key, std::function<void()> handler);
    // Lays the rows out now and scrolls the current cell into sight (after rows were added, whose
    // room the grid would otherwise only count at its next layout).
    void showCurrentCell();
    // The next visible cell after (row, column) in the walk; invalid after the last cell.
    QModelIndex nextCell(const QModelIndex& from) const;

signals:
    // The user is leaving a cell (another column or another row); the dataset still has the row.
    void cellLeft(int row, const QString& field);
    // The user is moving to another row; the dataset's current row is still `oldRow`.
    void currentRowAboutToChange(int oldRow, int newRow);
    // The current row changed (by the user or by the dataset).
    void currentRowChanged(int row);
    // Enter or Tab on the last cell of the last row.
    void walkedPastEnd();
    // The dataset refused an edit; the message has been shown already.
    void editFailed(const QString& message);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ColumnState
    {
        int width = 0;
        bool visible = true;
        bool sum = false;
    };
    static QString key(const QString& field) { return field.toLower(); }
    int m_minimumRowsShown = 0;
    ColumnState stateOf(const QString& field) const;
    void applyArrangement();
    void captureOrder();
    void onDatasetRowChanged(int row);
    void onModelReset();
    void onEditFailed(const QString& message);
    void walk(int key);
    int firstVisibleColumn() const;
    void updateFooter();
    int footerHeight() const;

    QPointer<AbstractDataset> m_dataset;
    GridModel* m_model = nullptr;
    GridFooter* m_footer = nullptr;
    QHash<QString, ColumnState> m_columns; // by lower-case field name
    QStringList m_order;                  // fields in column order (those the grid was told about)
    QHash<QString, QPointer<QAbstractItemDelegate>> m_delegates; // by lower-case field name
    QHash<int, QString> m_delegateColumns; // model column -> field whose delegate it has
    bool m_onlyDefinedColumns = false;    // setColumns() given: unnamed fields are hidden
    bool m_applying = false;
    bool m_syncing = false;
    bool m_layingOut = false;
    bool m_relayoutPending = false;
    bool m_managesScrollPolicy = false; // the vertical bar is kept on for the footer's sake
    bool m_inBaseCurrentChanged = false; // the base class closes editors itself when the row changes
    KeyWalkHandler m_keyWalk;
    std::function<double(double)> m_sumRounding;
    std::function<void()> m_deleteKey;
    std::function<void()> m_insertKey;

    friend class GridFooter;
};
