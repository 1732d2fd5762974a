/*
 * Turns stored settings, clinic rows and dialog input into what the appointment book needs. The
 * settings functions carry the values between the ini file and typed form; read keeps the numbers
 * as stored, and slotMinutes turns them into a usable slot length. The clinic functions load the
 * book's columns and choose one for a new appointment. The field map names the task columns, PatID
 * among them, and AppointmentPatientLink writes that same custom field together with the caption,
 * so an event's name and patient change in step.
 */
#include "patients/AppointmentRules.h"

#include "platform/db/DbConnection.h"
#include "platform/db/QueryRows.h"
#include "platform/ini/IniFile.h"

#include <QLocale>

namespace AppointmentSettings {

Values read(const IniFile& ini)
{
    Values values;
    // Both numbers are kept raw; callers need slotMinutes to get a length the ruler can show.
    values.timeScal = ini.readInteger(section(), QStringLiteral("TimeScal"), 0);
    values.appLingth = ini.readInteger(section(), QStringLiteral("AppLingth"), 0);
    const QTime open = parseTime(ini.readString(section(), QStringLiteral("OpenHour")));
    const QTime close = parseTime(ini.readString(section(), QStringLiteral("CloseHour")));
    values.openHour = open.isValid() ? open : QTime(0, 0);
    values.closeHour = close.isValid() ? close : QTime(0, 0);
    values.workTime = ini.readBool(section(), QStringLiteral("WorkTime"), false);
    return values;
}

bool isOfferedSlot(int minutes)
{
    return minutes == 60 || minutes == 30 || minutes == 15 || minutes == 10;
}

int slotMinutes(const Values& values)
{
    // A scale of 0 gives 15 even when the length is 30; a scale of 30 with length 20 also gives
    // 15, while 30 with 30 gives 30.
    if (values.timeScal == 0 || !isOfferedSlot(values.appLingth))
        return 15;
    return values.appLingth;
}

QTime parseTime(const QString& raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return {};
    // The fixed 24-hour forms go first, so text written by timeText reads back the same under any
    // system locale. The whole text must match: "14:30:00" fails "HH:mm" and is caught by a form
    // with seconds.
    for (const char* format : {"HH:mm", "H:mm", "HH:mm:ss", "H:mm:ss"}) {
        const QTime time = QTime::fromString(text, QString::fromLatin1(format));
        if (time.isValid())
            return time;
    }
    // The older program wrote the locale's time form: try the system's, then the common 12-hour
    // forms in English and Arabic.
    QList<QLocale> locales{QLocale::system(), QLocale(QLocale::English, QLocale::UnitedStates),
                           QLocale(QLocale::Arabic, QLocale::Syria), QLocale(QLocale::Arabic, QLocale::SaudiArabia)};
    for (const QLocale& locale : std::as_const(locales)) {
        for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
            const QTime time = locale.toTime(text, type);
            if (time.isValid())
                return time;
        }
        // Each locale brings its own AM/PM words, which is why these patterns are retried per
        // locale. "2:30 PM" fits none of the 24-hour forms and becomes 14:30 here at the latest,
        // through the English locale.
        for (const char* format : {"h:mm AP", "h:mm:ss AP", "hh:mm AP", "hh:mm:ss AP", "h:mm:ssAP", "h:mmAP"}) {
            const QTime time = locale.toTime(text, QString::fromLatin1(format));
            if (time.isValid())
                return time;
        }
    }
    return {};
}

QString timeText(const QTime& time)
{
    // An invalid time is written as 00:00, the same value read falls back to.
    return (time.isValid() ? time : QTime(0, 0)).toString(QStringLiteral("HH:mm"));
}

bool write(IniFile& ini, int slotMinutes, const QTime& open, const QTime& close, bool workTime)
{
    // Each call stands to the left of "&& ok", so a failed write does not keep the later keys from
    // being tried, yet one failure makes the result false.
    bool ok = ini.writeInteger(QStringLiteral("Login"), QStringLiteral("TimeScal"), slotMinutes);
    ok = ini.writeInteger(section(), QStringLiteral("TimeScal"), slotMinutes) && ok;
    ok = ini.writeInteger(section(), QStringLiteral("AppLingth"), slotMinutes) && ok;
    ok = ini.writeString(section(), QStringLiteral("OpenHour"), timeText(open)) && ok;
    ok = ini.writeString(section(), QStringLiteral("CloseHour"), timeText(close)) && ok;
    ok = ini.writeBool(section(), QStringLiteral("WorkTime"), workTime) && ok;
    return ok;
}

} // namespace AppointmentSettings

namespace AppointmentClinics {

QString resourcesSql()
{
    return QStringLiteral("Select * From Clinic where ISdefoalt Order By ID");
}

SchedulerResources read(DbConnection& db)
{
    return SchedulerDbStorage::readResources(db, resourcesSql(), QStringLiteral("ID"), QStringLiteral("ClinicName"));
}

// Ids are compared as numbers, but the clinic's id is returned as the variant that was read. With
// columns 1 and 2, login clinic 3 gives 1.
QVariant resourceForNewAppointment(DbConnection& db, int loginClinicId)
{
    const SchedulerResources clinics = read(db);
    for (const SchedulerResource& clinic : clinics) {
        if (clinic.id.toLongLong() == loginClinicId)
            return clinic.id;
    }
    if (!clinics.isEmpty())
        return clinics.first().id;
    return 1;
}

} // namespace AppointmentClinics

SchedulerFieldMap tasksFieldMap()
{
    SchedulerFieldMap map;
    map.id = QStringLiteral("ID");
    map.parentId = QStringLiteral("ParentID");
    map.type = QStringLiteral("Type");
    map.options = QStringLiteral("Options");
    map.recurrenceIndex = QStringLiteral("RecurrenceIndex");
    map.recurrenceInfo = QStringLiteral("RecurrenceInfo");
    map.resourceId = QStringLiteral("ResourceID");
    map.location = QStringLiteral("Location");
    map.message = QStringLiteral("Message");
    map.reminderDate = QStringLiteral("ReminderDate");
    map.reminderMinutes = QStringLiteral("ReminderMinutes");
    map.state = QStringLiteral("State");
    map.labelColor = QStringLiteral("LabelColor");
    map.actualStart = QStringLiteral("ActualStart");
    map.actualFinish = QStringLiteral("ActualFinish");
    map.caption = QStringLiteral("Caption");
    map.start = QStringLiteral("Start");
    map.finish = QStringLiteral("Finish");
    // PatID has to be listed here under the name patIdField() returns, since the patient link
    // reads and writes it as a custom field.
    map.customFields = {QStringLiteral("SyncIDField"), QStringLiteral("PatID")};
    return map;
}

// Remembers the pair only; the event itself is changed by pick and type.
void AppointmentPatientLink::link(qint64 patId, const QString& name)
{
    m_linked = true;
    m_linkedId = patId;
    m_linkedName = name;
}

QString AppointmentPatientLink::open(const AppointmentPatient* current)
{
    if (!m_event.caption.isEmpty()) {
        // Showing the caption is no change of patient.
        link(m_event.customFields.value(patIdField()).toLongLong(), m_event.caption);
        return m_event.caption;
    }
    // With no caption and no current patient the event stays untouched and nothing is linked, so
    // text typed afterwards gets PatID 0.
    if (!current)
        return {};
    pick(*current);
    return current->name();
}

void AppointmentPatientLink::pick(const AppointmentPatient& patient)
{
    link(patient.patId, patient.name());
    m_event.caption = patient.name();
    m_event.customFields.insert(patIdField(), patient.patId);
}

void AppointmentPatientLink::type(const QString& text)
{
    m_event.caption = text;
    // The comparison is exact, including case and spaces. The remembered link is not cleared: with
    // patient 42 linked, deleting the name's last letter writes 0, and typing it again brings 42
    // back.
    const qint64 patId = m_linked && text == m_linkedName ? m_linkedId : 0;
    m_event.customFields.insert(patIdField(), patId);
}
