#pragma once

#include "patients/AppointmentRules.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class DateNavigator;
class DbConnection;
class QCheckBox;
class QPushButton;
class QTimeEdit;
class SchedulerDbStorage;
class SchedulerView;
class TfrmAddTask;
class TfrmGlobals;

// The appointment book: a five-day scheduler over Tasks with a column per appointment clinic,
// the working-hours settings of [App] in Main.ini, and the appointment dialog for new and opened
// appointments.
class TfrmAppointment : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFormId = 2004;

    // A new appointment takes the data module's current patient (none without a data module).
    explicit TfrmAppointment(DbConnection& db, QWidget* parent = nullptr, TfrmGlobals* dataModule = nullptr);
    ~TfrmAppointment() override;

    SchedulerView* Scheduler = nullptr;
    SchedulerDbStorage* SchedulerDBStorage = nullptr;
    DateNavigator* DateNavigator1 = nullptr;
    QTimeEdit* CmbOpen = nullptr;
    QTimeEdit* cmbClose = nullptr;
    QCheckBox* ChkViewW = nullptr;
    QPushButton* CmdClose = nullptr;
    QPushButton* CmdPrint = nullptr;
    QPushButton* CmdDesign = nullptr;
    QPushButton* Button1 = nullptr;

    void FormCreate();
    // Stores the settings, then closes the screen.
    void CmdCloseClick();
    // Opens the appointment dialog for the event; the scheduler stores the event afterwards.
    bool SchedulerBeforeEditing(SchedulerEvent& event, bool isNew);

    // How the dialog is shown (tests answer it without a modal loop); by default exec().
    using DialogRunner = std::function<void(TfrmAddTask& dialog)>;
    static void setDialogRunner(DialogRunner runner);

private:
    DbConnection& m_db;
    QPointer<QObject> m_dataModule;
};
