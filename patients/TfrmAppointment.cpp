/*
 * Builds the appointment book window and ties its scheduler to the stored appointments. The
 * constructor creates the widgets and hooks, then FormCreate attaches the clinics and the storage
 * and applies the settings from the main ini file. Opening an event goes through
 * SchedulerBeforeEditing, which runs the appointment dialog on that event and, for one already
 * stored, merges the dialog's changes into a freshly read copy. While the dialog runs the event
 * can also be reached through the global GSchedulerEvent. The settings are written back by
 * CmdCloseClick alone, not by other ways of closing the window.
 */
#include "patients/TfrmAppointment.h"

#include "data/LoginValues.h"
#include "data/SettingsFiles.h"
#include "data/TfrmGlobals.h"
#include "patients/PatientsLog.h"
#include "patients/TfrmAddTask.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Prompter.h"
#include "platform/ini/IniFile.h"
#include "platform/scheduler/DateNavigator.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/scheduler/SchedulerView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// One runner serves every window of this class. While it holds an empty function, dialogs are
// shown with exec().
TfrmAppointment::DialogRunner& dialogRunner()
{
    static TfrmAppointment::DialogRunner runner;
    return runner;
}

// Arabic day and month names with Latin digits: the system's locale when it is such, else an
// Arabic locale that writes Latin digits.
QLocale bookLocale()
{
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::Arabic && system.zeroDigit() == QLatin1String("0"))
        return system;
    // Reached when the system language is not Arabic, and also when it is Arabic but its zero
    // digit is not the Latin 0.
    return QLocale(QLocale::Arabic, QLocale::UnitedArabEmirates);
}

QTimeEdit* hourEditor(QWidget* parent, const char* name)
{
    // Midnight is only the starting value; FormCreate replaces it with the stored hour.
    auto* editor = new QTimeEdit(QTime(0, 0), parent);
    editor->setObjectName(QString::fromLatin1(name));
    editor->setLocale(bookLocale());
    // A time reads left to right; mirrored, its hour and minutes change places. The direction
    // must be set before the format, which the editor splits into sections in that direction.
    editor->setLayoutDirection(Qt::LeftToRight);
    // AP selects the twelve-hour clock, so 14:30 shows as 02:30 with the afternoon mark.
    editor->setDisplayFormat(QStringLiteral("hh:mm AP"));
    return editor;
}

} // namespace

// Takes effect for windows already open as well as later ones. Passing an empty function brings
// exec() back.
void TfrmAppointment::setDialogRunner(DialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

TfrmAppointment::TfrmAppointment(DbConnection& db, QWidget* parent, TfrmGlobals* dataModule)
    : QWidget(parent)
    , m_db(db)
    , m_dataModule(dataModule)
{
    setObjectName(QStringLiteral("frmAppointment"));
    setWindowTitle(QStringLiteral("المواعيد"));
    setLayoutDirection(Qt::RightToLeft);
    // Closing also deletes the object, so a plain pointer to this window must not be used after
    // the close.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* column = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    Scheduler = new SchedulerView(this);
    Scheduler->setLocale(bookLocale());
    DateNavigator1 = new DateNavigator(this, 3);
    DateNavigator1->setLocale(bookLocale());
    // The width is asked for after the locale is set and then fixed, so the scheduler, with its
    // stretch of 1, takes the width that is left.
    DateNavigator1->setFixedWidth(DateNavigator1->sizeHint().width());
    body->addWidget(DateNavigator1);
    body->addWidget(Scheduler, 1);
    column->addLayout(body, 1);

    auto* bar = new QHBoxLayout;
    CmbOpen = hourEditor(this, "CmbOpen");
    cmbClose = hourEditor(this, "cmbClose");
    ChkViewW = new QCheckBox(QStringLiteral("عرض الدوام فقط"), this);
    ChkViewW->setObjectName(QStringLiteral("ChkViewW"));
    bar->addWidget(new QLabel(QStringLiteral("ساعة البدء"), this));
    bar->addWidget(CmbOpen);
    bar->addWidget(new QLabel(QStringLiteral("ساعة الاغلاق"), this));
    bar->addWidget(cmbClose);
    bar->addWidget(ChkViewW);
    bar->addStretch();
    const auto button = [this, bar](const QString& caption, const char* name, bool shown) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setVisible(shown);
        bar->addWidget(b);
        return b;
    };
    Button1 = button(QStringLiteral("اعداد المواعيد"), "Button1", false);
    CmdDesign = button(QStringLiteral("تصميم الطباعة"), "CmdDesign", false);
    CmdPrint = button(QStringLiteral("طباعة"), "CmdPrint", false);
    CmdClose = button(QStringLiteral("إغلاق"), "CmdClose", true);
    column->addLayout(bar);

    connect(CmdClose, &QPushButton::clicked, this, &TfrmAppointment::CmdCloseClick);
    connect(DateNavigator1, &DateNavigator::dateClicked, Scheduler, &SchedulerView::setFirstDay);
    Scheduler->setBeforeEditing([this](SchedulerEvent& event, bool isNew) { return SchedulerBeforeEditing(event, isNew); });

    // Must come last: it uses the scheduler, the navigator, both hour boxes and the check box
    // created above.
    FormCreate();
}

TfrmAppointment::~TfrmAppointment()
{
    G().GSchedulerEvent = nullptr;
}

void TfrmAppointment::FormCreate()
{
    // The two steps are guarded separately. A failure here ends the method with the settings not
    // applied, while a failure in the second step leaves the book attached to its storage.
    try {
        SchedulerDBStorage = new SchedulerDbStorage(&m_db, QStringLiteral("Tasks"), tasksFieldMap(), this);
        Scheduler->setResources(AppointmentClinics::read(m_db));
        const QDate today = QDate::currentDate();
        Scheduler->setDayCount(5);
        Scheduler->setFirstDay(today);
        Scheduler->setStorage(SchedulerDBStorage);
        DateNavigator1->setDate(today);
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e) + QStringLiteral("      ن"));
        return;
    }
    try {
        const IniFile ini(SettingsFiles::mainIni());
        const AppointmentSettings::Values values = AppointmentSettings::read(ini);
        CmbOpen->setTime(values.openHour);
        cmbClose->setTime(values.closeHour);
        ChkViewW->setChecked(values.workTime);
        Scheduler->setSlotMinutes(AppointmentSettings::slotMinutes(values));
        // The hours are read back from the boxes rather than from the settings. QTimeEdit ignores
        // an invalid time, so the scheduler gets a valid hour that matches what the user sees.
        Scheduler->setWorkingHours(CmbOpen->time(), cmbClose->time());
        Scheduler->setWorkingHoursOnly(ChkViewW->isChecked());
        Scheduler->scrollToTime(CmbOpen->time());
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
}

void TfrmAppointment::CmdCloseClick()
{
    // A failed write loses only the settings; the screen closes all the same.
    IniFile ini(SettingsFiles::mainIni());
    // The slot length has no box in this window, so it is taken from the scheduler itself.
    AppointmentSettings::write(ini, Scheduler->slotMinutes(), CmbOpen->time(), cmbClose->time(), ChkViewW->isChecked());
    close();
}

// The event is changed in place and the result is always true, so neither a dismissed nor a failed
// dialog vetoes the edit.
bool TfrmAppointment::SchedulerBeforeEditing(SchedulerEvent& event, bool isNew)
{
    // A copy from before the dialog, needed later to tell whether the dialog changed how the event
    // repeats.
    const SchedulerEvent opened = event;
    G().GSchedulerEvent = &event;
    try {
        // The pointer clears itself when the data module is destroyed, and the cast of null gives
        // null; the dialog then gets patient 0, meaning none.
        const auto* globals = qobject_cast<TfrmGlobals*>(m_dataModule.data());
        TfrmAddTask dialog(m_db, event, globals ? globals->currentPatientId() : 0, this);
        if (dialogRunner())
            dialogRunner()(dialog);
        else
            dialog.exec();
    } catch (const std::exception& error) {
        // The event keeps what the dialog wrote before the error.
        qCInfo(lcPatients) << "appointment dialog failed:" << error.what();
    }
    // Placed after the handler so that the global is cleared whether the dialog ended normally or
    // threw.
    G().GSchedulerEvent = nullptr;
    if (isNew || !event.isStored())
        return true; // a new event, or an occurrence of a series not yet stored alone
    // Re-read what is stored: an appointment deleted meanwhile is then not written back, and one
    // moved meanwhile on another workstation keeps its new place; the dialog changes only the
    // name, the patient and how it repeats.
    try {
        SchedulerDBStorage->refresh();
    } catch (const std::exception& error) {
        // The merge below still runs, against whatever the storage holds after the failed read.
        qCInfo(lcPatients) << "appointments not re-read:" << error.what();
    }
    if (const SchedulerEvent* stored = SchedulerDBStorage->find(event.id)) {
        // Starting from the stored copy keeps each field the dialog does not own. An appointment
        // opened at 10:00 and moved elsewhere to 11:00 stays at 11:00 and still gets the new
        // caption.
        SchedulerEvent merged = *stored;
        merged.caption = event.caption;
        merged.customFields.insert(AppointmentPatientLink::patIdField(),
                                   event.customFields.value(AppointmentPatientLink::patIdField()));
        // When the text is unchanged the stored recurrence stays, including one changed meanwhile
        // on another workstation.
        if (event.recurrenceText != opened.recurrenceText) {
            merged.recurrence = event.recurrence;
            merged.recurrenceText = event.recurrenceText;
            merged.type = event.type;
        }
        // These three come from the opened event whether or not the recurrence changed, because
        // the stored copy was found by id alone.
        merged.seriesId = event.seriesId;
        merged.occurrenceIndex = event.occurrenceIndex;
        merged.patternStart = event.patternStart;
        event = merged;
    }
    return true;
}
