/*
 * Gives the patient record windows their common handling of grid arrangement, report output and
 * the check for rows that have vanished. Restoring, saving and printing all hang on one form id:
 * it names the two layout files and the report template, so a window must pass the same number
 * everywhere or it reads and overwrites another window's files. Layout errors and database errors
 * while printing are shown on the screen here, while requireRowExists throws and leaves the
 * message to its caller.
 */
#include "patients/PatientRecordScreens.h"

#include "data/ReportTemplates.h"
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "patients/TfrmAddApp.h"
#include "patients/TfrmAddNote.h"
#include "patients/TfrmHelth.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/LayoutStore.h"
#include "platform/report/ReportEngine.h"

#include <QBoxLayout>
#include <QDir>
#include <QStyle>
#include <QToolButton>

namespace PatientRecordParts {

void addLayoutButtons(QWidget* screen, DataGrid* grid, int formId, QBoxLayout* where)
{
    auto* save = new QToolButton(screen);
    save->setObjectName(QStringLiteral("CmdSaveGrd"));
    save->setToolTip(QStringLiteral("حفظ اعداد الجدول"));
    save->setIcon(screen->style()->standardIcon(QStyle::SP_DialogSaveButton));
    auto* setup = new QToolButton(screen);
    setup->setObjectName(QStringLiteral("cmdGrdSetup"));
    setup->setToolTip(QStringLiteral("اعداد شكل الجدول"));
    setup->setIcon(screen->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    where->addWidget(save);
    where->addWidget(setup);
    // The screen is the context object, so the lambda runs only while it exists; the grid it also
    // uses must live as long. The result of saveLayout is dropped because that function has
    // already shown the error.
    QObject::connect(save, &QToolButton::clicked, screen, [screen, grid, formId] { saveLayout(screen, grid, formId); });
    // With the grid as context, the connection ends when the grid is destroyed, so a later click
    // cannot reach a dead pointer.
    QObject::connect(setup, &QToolButton::clicked, grid, [grid] { grid->customizeColumns(); });
}

void restoreLayout(QWidget* screen, DataGrid* grid, int formId)
{
    const LayoutStore store(programFolder());
    QString error;
    // The grid goes first. When it fails, || skips the screen file, so error holds the one reason
    // shown.
    if (!store.restoreGrid(*grid, LayoutStore::gridFileName(formId), &error)
        || !store.restoreScreen(screen, QString::number(formId), LayoutStore::screenFileName(formId), {}, &error))
        Prompter::instance().error(screen, error);
}

bool saveLayout(QWidget* screen, DataGrid* grid, int formId)
{
    const LayoutStore store(programFolder());
    QString error;
    // A failed grid file ends the attempt before the screen file is tried. When only the screen
    // file fails, the grid file has already been written, so false does not mean that nothing
    // changed.
    if (!store.saveGrid(*grid, LayoutStore::gridFileName(formId), &error)
        || !store.saveScreen(screen, QString::number(formId), LayoutStore::screenFileName(formId), {}, &error)) {
        Prompter::instance().error(screen, error);
        return false;
    }
    return true;
}

void printOrDesign(QWidget* screen, DbConnection& db, TfrmGlobals* globals, int formId, AbstractDataset* rows,
                   const RecordPatient& patient, bool design)
{
    try {
        // The report below is given this dataset's address. Being declared first, the dataset is
        // destroyed last and outlives the report.
        Dataset patients(&db, QStringLiteral("FDQueryPatient"));
        patients.setSql(QStringLiteral("Select * From Patients Where PatID=:P1"));
        patients.setParam(QStringLiteral("P1"), patient.patId);
        patients.open();

        ReportEngine report;
        const QString path = reportTemplatePath(QStringLiteral("%1.fr3").arg(formId));
        // rows must not be null, as it is read here. A negative current row is raised to 0, while
        // row 4 is passed as 4.
        report.registerDataset(QStringLiteral("frxDBDatasetQuery1"), rows, qMax(0, rows->currentRow()));
        report.registerDataset(QStringLiteral("frxDBDatasetPatients"), &patients);
        if (globals && globals->FDQueryClinic && globals->FDQueryClinic->isOpen())
            report.registerDataset(QStringLiteral("frxDBDatasetClinic"), globals->FDQueryClinic,
                                   qMax(0, globals->FDQueryClinic->currentRow()));
        // The clinic header row for the page's heading (the clinic above is the login's room).
        if (globals && globals->FDQuerySchool)
            report.registerDataset(QStringLiteral("frxDBDatasetSchool"), globals->FDQuerySchool, 0);
        if (!report.loadFromFile(path, screen))
            return;
        if (design)
            report.design(screen, path);
        else
            report.showPreview(screen);
    } catch (const DbError& e) {
        Prompter::instance().error(screen, e.message());
    }
}

// An update whose Where matches no row is no error in SQL, so the row is counted separately. Table
// names are compared with their case: "notes" ends in the exception before a query runs.
void requireRowExists(DbConnection& db, const QString& table, qint64 id)
{
    // Only the tables of these windows; the name never comes from the user.
    QString sql;
    if (table == QLatin1String("Notes"))
        sql = QStringLiteral("Select Count(*) From Notes Where ID=:ID");
    else if (table == QLatin1String("Tasks"))
        sql = QStringLiteral("Select Count(*) From Tasks Where ID=:ID");
    else
        throw DbError(QStringLiteral("الجدول \"%1\" غير معروف.").arg(table));
    if (db.scalar(sql, {{QStringLiteral("ID"), id}}).toLongLong() == 0)
        throw DbError(QStringLiteral("السجل رقم %1 لم يعد موجوداً، ولم يتم الحفظ").arg(id));
}

} // namespace PatientRecordParts
