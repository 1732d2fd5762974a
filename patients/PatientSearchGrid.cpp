/*
 * Builds the search grid's columns from the patient search's own field list, so that grid and
 * field combos offer the same captions in the same order.
 */
#include "patients/PatientSearchGrid.h"

#include "patients/PatientSearch.h"
#include "platform/grid/DataGrid.h"

#include <QHash>
#include <QHeaderView>

void setUpPatientSearchGrid(DataGrid* grid)
{
    static const QHash<QString, int> widths{
        {QStringLiteral("PatNo"), 55},   {QStringLiteral("FirstName"), 100}, {QStringLiteral("FatherName"), 100},
        {QStringLiteral("LastName"), 110}, {QStringLiteral("Address"), 190},  {QStringLiteral("Fax"), 105},
        {QStringLiteral("Phone"), 105},  {QStringLiteral("Work"), 140},      {QStringLiteral("Sex"), 55},
    };
    QList<GridColumn> columns;
    // Notes is shown but has no entry in widths, so it gets 0; being the last shown column, it is
    // stretched over the room left.
    for (const PatientSearchField& field : PatientSearch::fields())
        columns << GridColumn(field.column, field.caption, widths.value(field.column, 0), field.shown);
    grid->setColumns(columns);
    grid->horizontalHeader()->setStretchLastSection(true);
}
