#pragma once

#include "platform/scheduler/SchedulerEvent.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <QString>
#include <QTime>
#include <QVariant>

class DbConnection;
class IniFile;

// The appointment book's settings: section [App] of Main.ini.
namespace AppointmentSettings {
struct Values
{
    int timeScal = 0;  // 0: no saved scale (15-minute slots)
    int appLingth = 0; // slot length in minutes when timeScal is set
    QTime openHour{0, 0};
    QTime closeHour{0, 0};
    bool workTime = false; // working hours only
};

inline QString section() { return QStringLiteral("App"); }

// Missing keys read as their defaults; a time that cannot be read as 00:00.
Values read(const IniFile& ini);
// 15 without a saved scale; the saved length when it is one the time ruler offers (60, 30, 15,
// 10), else 15 (a hand-edited or damaged file must not give a zero or odd scale).
int slotMinutes(const Values& values);
bool isOfferedSlot(int minutes);
// Times are written "HH:mm" and read in that form, with seconds, or in the locale's short or long
// time form (files written by the older program under any locale, 12-hour forms included).
QTime parseTime(const QString& text);
QString timeText(const QTime& time);
// What closing with the close button stores: [Login] TimeScal, [App] TimeScal and AppLingth
// (all the slot length), OpenHour, CloseHour, WorkTime. False when the file could not be written.
bool write(IniFile& ini, int slotMinutes, const QTime& open, const QTime& close, bool workTime);
} // namespace AppointmentSettings

// The clinics that are columns of the book.
namespace AppointmentClinics {
QString resourcesSql(); // the clinics whose ISDefoalt is set, by ID
SchedulerResources read(DbConnection& db);
// Where a new appointment of the patient file goes: the clinic chosen at login when it is an
// appointment clinic, else the first appointment clinic, else clinic 1.
QVariant resourceForNewAppointment(DbConnection& db, int loginClinicId);
} // namespace AppointmentClinics

// The Tasks table as the book's storage sees it.
SchedulerFieldMap tasksFieldMap();

// The patient picker row the appointment dialog links.
struct AppointmentPatient
{
    qint64 patId = 0;
    QString firstName;
    QString lastName;
    QString name() const { return firstName + QLatin1Char(' ') + lastName; }
};

// Which name and patient the appointment dialog writes into the event:
// - opening: an event with a caption keeps it and its PatID; otherwise the current patient, when
//   there is one, gives the caption and PatID;
// - a picked row gives its name and PatID;
// - typed text becomes the caption; the link stays only while the text is the linked patient's
//   name, else PatID is 0 (no patient is linked by whichever row happens to be current).
class AppointmentPatientLink
{
public:
    explicit AppointmentPatientLink(SchedulerEvent& event)
        : m_event(event)
    {
    }

    // The text the name box starts with.
    QString open(const AppointmentPatient* current);
    void pick(const AppointmentPatient& patient);
    void type(const QString& text);

    qint64 linkedPatId() const { return m_linkedId; }
    static QString patIdField() { return QStringLiteral("PatID"); }

private:
    void link(qint64 patId, const QString& name);

    SchedulerEvent& m_event;
    qint64 m_linkedId = 0;
    QString m_linkedName;
    bool m_linked = false;
};
