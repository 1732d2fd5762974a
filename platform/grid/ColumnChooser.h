#pragma once

#include <QDialog>

class DataGrid;
class QListWidget;
class QPushButton;

// The grid's column customisation: every column of the grid with a tick for shown or hidden, in
// column order, with buttons to move the selected column up or down. OK applies the choice to the
// grid; Cancel leaves it as it was.
class ColumnChooser : public QDialog
{
    Q_OBJECT
public:
    explicit ColumnChooser(DataGrid* grid, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    // Ticks or unticks a field's row (as the user would).
    void setFieldVisible(const QString& field, bool visible);
    // Moves the row of the field to `position` in the list.
    void moveField(const QString& field, int position);

    void accept() override;

private:
    void moveSelected(int step);
    int rowOf(const QString& field) const;

    DataGrid* m_grid;
    QListWidget* m_list;
    QPushButton* m_up;
    QPushButton* m_down;
};
