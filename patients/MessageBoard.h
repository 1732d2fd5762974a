#pragma once

#include <QString>
#include <QVariantMap>

class AbstractDataset;
class Dataset;

// The messages the clinics sharing one database leave each other (TableSentNumbers): which cards a
// view shows, and what each button does to the current card. No widgets; every call posts the
// card and throws DbError when the database refuses.
namespace MessageBoard {

// The three unread views; the value is the card kind they show.
enum class View { Messages = 0, Replies = 1, PatientFiles = 2 };

// The kinds a card's hidden kind box lists, by kind (0..3).
QStringList kindNames();

// The unread cards of a kind addressed to a clinic, with bound values.
QString viewSql();
QVariantMap viewParams(View view, const QString& clinicName);
// Points `cards` (a live dataset on TableSentNumbers) at the view and opens it.
void openView(Dataset& cards, View view, const QString& clinicName);

// "أرسل": a message, unread.
void send(Dataset& cards);
// "ارسل رد": back to the sender (addressee and sender swap), a reply, unread.
void reply(Dataset& cards);
// "ارسل ملف مريض": the patient's names (each followed by a blank), number and id; unread.
// False (nothing written) when `patients` has no current row.
bool sendPatientFile(Dataset& cards, const AbstractDataset& patients);
// "جلب ملف مريض": makes the referred patient the current row of `patients`; only when he is
// found is the card marked read. False when the card refers to nobody or he no longer exists.
bool fetchPatientFile(Dataset& cards, AbstractDataset& patients);
// "اغلاق": marks the card read.
void markRead(Dataset& cards);

} // namespace MessageBoard
