#pragma once

#include <QWidget>

class DataGrid;

// The strip under a grid's rows that shows the footer sums, each under its own column.
class GridFooter : public QWidget
{
public:
    explicit GridFooter(DataGrid* grid);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DataGrid* m_grid;
};
