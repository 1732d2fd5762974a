#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

class DataGrid;
class QLineEdit;

// What the search panel and the filter row of a grid show: the dataset's rows whose shown text
// holds the search text in any visible column, and in each filtered column that column's text.
// Latin letters match without regard to case. It owns the dataset's filter function (the
// expression filter of the screen stays apart and still applies).
class GridSearch final : public QObject
{
    Q_OBJECT
public:
    explicit GridSearch(DataGrid* grid);

    void setSearchText(const QString& text);
    QString searchText() const { return m_search; }
    void setColumnFilter(const QString& field, const QString& text);
    QString columnFilter(const QString& field) const { return m_columns.value(field.toLower()); }
    void clear();

private:
    void apply();

    QPointer<DataGrid> m_grid;
    QString m_search;
    QHash<QString, QString> m_columns; // lower-case field -> text
};

// The search box above a grid ("بحث"): filters as the user types.
class GridSearchPanel final : public QWidget
{
    Q_OBJECT
public:
    GridSearchPanel(GridSearch* search, QWidget* parent = nullptr);
    QLineEdit* box() const { return m_box; }

private:
    QLineEdit* m_box = nullptr;
};

// One filter box per visible column, kept above the columns they filter (widths, order and
// horizontal scrolling follow the grid's header).
class GridFilterRow final : public QWidget
{
    Q_OBJECT
public:
    GridFilterRow(GridSearch* search, DataGrid* grid, QWidget* parent = nullptr);
    // The box of a field, or nullptr when the field has no visible column.
    QLineEdit* boxOf(const QString& field) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void place();

    GridSearch* m_search;
    QPointer<DataGrid> m_grid;
    QHash<QString, QLineEdit*> m_boxes; // lower-case field -> box
};
