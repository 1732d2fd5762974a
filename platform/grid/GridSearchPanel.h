#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

class DataGrid;
class QLineEdit;

// The search box and the filter row above a grid. The search box keeps the rows in which any
// visible column contains the typed text; each box of the filter row (one under each visible column
// header, kept aligned with it) keeps the rows whose column contains its text. Matching ignores the
// case of Latin letters and works on the texts the grid shows. The panel owns the dataset's filter
// function while any box holds text; with every box empty the dataset is unfiltered again.
// Object names: "SearchBox", and "Filter_<field>" for the filter row's boxes.
//     auto* search = new GridSearchPanel(grid, hint, this);
//     layout->addWidget(search);
//     layout->addWidget(grid);
class GridSearchPanel : public QWidget
{
    Q_OBJECT
public:
    GridSearchPanel(DataGrid* grid, const QString& hint, QWidget* parent = nullptr);

    QLineEdit* searchBox() const { return m_search; }
    // The filter row's box of a field (created on demand for a visible column), nullptr otherwise.
    QLineEdit* filterBox(const QString& field);
    void setFilterRowVisible(bool visible);
    // Empties every box.
    void clear();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFilter();
    void placeFilterBoxes();

    QPointer<DataGrid> m_grid;
    QLineEdit* m_search = nullptr;
    QWidget* m_filterRow = nullptr;
    QHash<QString, QLineEdit*> m_filterBoxes; // by lower-case field name
    bool m_filtering = false;
};
