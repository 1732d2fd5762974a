/*
 * Pairs the class name of each screen with a function that creates it, and hands the pairs to the
 * screen registry. A factory takes what its screen needs from the ScreenContext: the parent, the
 * connection, the data module or the patient. Screens with the same constructor shape share a
 * template, and the rest have a function that adds paths or callbacks. A factory that must
 * dereference the connection returns null when there is none, so whoever calls it has to expect a
 * null widget.
 */
#include "app/Screens.h"

#include "accounts/TfrmAddLab.h"
#include "accounts/TfrmAddPayment.h"
#include "accounts/TfrmClinicAcc.h"
#include "accounts/TfrmDayAcc.h"
#include "accounts/TfrmLabAcc.h"
#include "accounts/TfrmLabEdit.h"
#include "accounts/TfrmMatAcc.h"
#include "accounts/TfrmPatAcc.h"
#include "accounts/TfrmSumAcc.h"
#include "accounts/TfrmSumPat.h"
#include "chart/TfrmAddToothInfo.h"
#include "chart/TfrmDent.h"
#include "chart/TfrmMainEdt.h"
#include "chart/TfrmMed.h"
#include "data/LoginValues.h"
#include "data/RecordDialog.h"
#include "data/SettingsFiles.h"
#include "data/TfrmGlobals.h"
#include "import/TfrmImport.h"
#include "patients/TfrmAddApp.h"
#include "patients/TfrmAddDoc.h"
#include "patients/TfrmAddNote.h"
#include "patients/TfrmAddTask.h"
#include "patients/TfrmAppointment.h"
#include "patients/TfrmCamera.h"
#include "patients/TfrmHelth.h"
#include "patients/TfrmPatSearch.h"
#include "patients/TfrmPatientCard.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "shell/DatabaseBackupCommands.h"
#include "shell/TfrmAbout.h"
#include "shell/TfrmUserPer.h"
#include "shell/Tfrminfo.h"

#include "data/ScreenOpener.h"

#include <QPointer>

namespace {

using Factory = QWidget* (*)(const ScreenContext&);

// A screen that reads the data module's shared datasets itself.
template <class Screen>
QWidget* onDataModule(const ScreenContext& context)
{
    // The data module is passed on untested, so it may be null here. A Screen used with this
    // template needs a constructor taking the parent first and the data module second.
    return new Screen(context.parent, context.dataModule);
}

// A record dialog that follows the current patient: its list is always his (notes, appointments).
template <class Dialog>
QWidget* followingPatients(const ScreenContext& context)
{
    QWidget* made = makeRecordDialog<Dialog>(context);
    // The cast gives null both when nothing was made and when the widget is not a RecordDialog. In
    // the second case, or without a data module, the widget is still returned but does not follow
    // the patient.
    if (auto* dialog = qobject_cast<RecordDialog*>(made); dialog && context.dataModule)
        dialog->followPatients(context.dataModule->FDQueryPatients);
    return made;
}

// Re-reads a shared dataset of the data module when it is open.
void refreshShared(Dataset* dataset)
{
    // A closed dataset is left closed, so saving in one dialog does not open a query that nobody
    // has asked for yet.
    if (dataset && dataset->isOpen())
        dataset->refresh();
}

QString programFolderPath()
{
    return G().GExePath.isEmpty() ? programFolder() : G().GExePath;
}

// The first folder that is set wins: GRepPath, then GDataDir, then the program folder.
QString dataFolder()
{
    if (!G().GRepPath.isEmpty())
        return G().GRepPath;
    return G().GDataDir.isEmpty() ? programFolder() : G().GDataDir;
}

QWidget* patientCard(const ScreenContext& context)
{
    // This constructor takes the data module before the parent, the reverse of what onDataModule
    // passes, hence a factory of its own.
    return new TfrmPatientCard(context.dataModule, context.parent);
}

QWidget* healthRecord(const ScreenContext& context)
{
    // Both are dereferenced below: the connection itself, and the data module for its patients
    // query.
    if (!context.connection || !context.dataModule)
        return nullptr;
    return new TfrmHelth(*context.connection, context.dataModule->FDQueryPatients, context.parent);
}

QWidget* clinicInformation(const ScreenContext& context)
{
    if (!context.connection)
        return nullptr;
    // The callback can run long after this function has returned, when the context is gone and
    // perhaps the data module too. It therefore captures a QPointer by value, which turns null
    // when the object is deleted, and tests it on each call.
    const QPointer<TfrmGlobals> dataModule = context.dataModule;
    Tfrminfo::Environment env;
    env.mainIniPath = SettingsFiles::mainIni();
    env.dataFolder = dataFolder();
    env.setShowDent = [](int value) { G().GShowDent = value; };
    env.headerSaved = [dataModule] {
        if (dataModule)
            refreshShared(dataModule->FDQuerySchool);
    };
    return new Tfrminfo(*context.connection, env, context.parent);
}

QWidget* usersAndRights(const ScreenContext& context)
{
    if (!context.connection)
        return nullptr;
    const QPointer<TfrmGlobals> dataModule = context.dataModule;
    // The callback re-reads the shared user query, so other screens on that dataset see the
    // change. It holds the data module through a QPointer, as in clinicInformation().
    return new TfrmUserPer(*context.connection, SettingsFiles::mainIni(),
                           [dataModule] {
                               if (dataModule)
                                   refreshShared(dataModule->FDQueryUser);
                           },
                           context.parent);
}

QWidget* legacyImport(const ScreenContext& context)
{
    if (!context.connection)
        return nullptr;
    const QPointer<TfrmGlobals> dataModule = context.dataModule;
    TfrmImport::Hooks hooks;
    hooks.backupBeforeImport = [](QWidget* parent) { return BackupCommands::BackupBeforeImport(parent); };
    // The reconnect hook is set only when the import works on the data module's own connection.
    // With another connection it would reopen one that the import never touched, so the hook stays
    // empty.
    if (dataModule && dataModule->FDMyCN == context.connection) {
        hooks.reconnect = [dataModule] {
            if (dataModule)
                dataModule->reconnect();
        };
    }
    auto* screen = new TfrmImport(*context.connection, context.parent, hooks);
    // A widget with a parent is otherwise embedded in it as a child. The flag makes it a window of
    // its own while the parent still owns it.
    screen->setWindowFlag(Qt::Window); // modal (see the constructor)
    return screen;
}

QWidget* treatmentCatalogue(const ScreenContext& context)
{
    // The connection goes on as a pointer, not a reference, so it needs no test here and may reach
    // the constructor as null.
    return new TfrmMainEdt(context.parent, context.connection);
}

QWidget* appointmentBook(const ScreenContext& context)
{
    if (!context.connection)
        return nullptr;
    // Only the connection is required. The data module is handed over as a pointer and may be
    // null.
    return new TfrmAppointment(*context.connection, context.parent, context.dataModule);
}

// The appointment book's dialog, over the event the book is editing (none: nothing is made).
QWidget* appointment(const ScreenContext& context)
{
    // The static_cast checks nothing at run time, so GSchedulerEvent must be null or point to a
    // live SchedulerEvent whenever this dialog is asked for.
    auto* event = static_cast<SchedulerEvent*>(G().GSchedulerEvent);
    if (!context.connection || !event)
        return nullptr;
    return new TfrmAddTask(*context.connection, *event, context.patient.patId, context.parent);
}

QWidget* patientSearch(const ScreenContext& context)
{
    return new TfrmPatSearch(context.dataModule, context.parent);
}

QWidget* documents(const ScreenContext& context)
{
    if (!context.connection)
        return nullptr;
    // Uses the program folder and not dataFolder(), so GRepPath and GDataDir have no effect on the
    // path given here.
    return new TfrmAddDoc(*context.connection, programFolderPath(), context.parent);
}

QWidget* camera(const ScreenContext& context)
{
    return new TfrmCamera(context.parent, context.dataModule);
}

QWidget* about(const ScreenContext& context)
{
    return new TfrmAbout(context.parent);
}

// Every row of the screen table, in its order.
const std::pair<const char*, Factory> screens[] = {
    {"TfrmPatientCard", patientCard},
    {"TfrmPatAcc", onDataModule<TfrmPatAcc>},
    {"TfrmHelth", healthRecord},
    {"TfrmAddPayment", makeRecordDialog<TfrmAddPayment>},
    {"TfrmAddLab", makeRecordDialog<TfrmAddLab>},
    {"Tfrminfo", clinicInformation},
    {"TfrmUserPer", usersAndRights},
    {"TfrmAddNote", followingPatients<TfrmAddNote>},
    {"TfrmAddApp", followingPatients<TfrmAddApp>},
    {"TfrmImport", legacyImport},
    {"TfrmDent", onDataModule<TfrmDent>},
    {"TfrmAddToothInfo", makeRecordDialog<TfrmAddToothInfo>},
    {"TfrmMainEdt", treatmentCatalogue},
    {"TfrmAppointment", appointmentBook},
    {"TfrmAddTask", appointment},
    {"TfrmClinicAcc", onDataModule<TfrmClinicAcc>},
    {"TfrmMatAcc", onDataModule<TfrmMatAcc>},
    {"TfrmLabAcc", onDataModule<TfrmLabAcc>},
    {"TfrmLabEdit", onDataModule<TfrmLabEdit>},
    {"TfrmMed", onDataModule<TfrmMed>},
    {"TfrmPatSearch", patientSearch},
    {"TfrmDayAcc", onDataModule<TfrmDayAcc>},
    {"TfrmSumAcc", onDataModule<TfrmSumAcc>},
    {"TfrmSumPat", onDataModule<TfrmSumPat>},
    {"TfrmAddDoc", documents},
    {"TfrmCamera", camera},
    {"TfrmAbout", about},
};

} // namespace

void registerScreens(ScreenRegistry& registry)
{
    // The class name is the key a screen is registered under, so renaming a class means changing
    // its text in the table too. The factories are plain function pointers and can carry no state:
    // whatever they need must come from the context or from G().
    for (const auto& [className, factory] : screens)
        registry.add(QString::fromLatin1(className), factory);
}
