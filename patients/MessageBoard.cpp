/*
 * Moves message cards between clinics by rewriting the current row of a dataset and posting it.
 * The state of a card is its Kind and Checked pair: each sending call sets a kind and clears
 * Checked, and the views select on both. Without a current row the card calls return before
 * writing.
 */
#include "patients/MessageBoard.h"

#include "platform/db/Dataset.h"

#include <QStringList>

namespace MessageBoard {
namespace {
const QString kind = QStringLiteral("Kind");
const QString checked = QStringLiteral("Checked");

// Changes only the current row's fields; the caller must still post. Clearing Checked makes a card
// that was already read show up again.
void setKindUnread(Dataset& cards, int value)
{
    cards.setValue(kind, value);
    cards.setValue(checked, 0);
}
} // namespace

QStringList kindNames()
{
    return {QStringLiteral("Message"), QStringLiteral("Answer"), QStringLiteral("Pat File"), QStringLiteral("Replay")};
}

QString viewSql()
{
    return QStringLiteral("Select * From TableSentNumbers Where Kind=:K And Checked=0 And Class=:C Order By ID");
}

QVariantMap viewParams(View view, const QString& clinicName)
{
    return {{QStringLiteral("K"), int(view)}, {QStringLiteral("C"), clinicName}};
}

void openView(Dataset& cards, View view, const QString& clinicName)
{
    cards.setSql(viewSql());
    const QVariantMap params = viewParams(view, clinicName);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        cards.setParam(it.key(), it.value());
    cards.open();
}

// Grade and Class stay as they are, so the addressee must already be in the card.
void send(Dataset& cards)
{
    if (cards.currentRow() < 0)
        return;
    setKindUnread(cards, 0);
    cards.post();
}

void reply(Dataset& cards)
{
    if (cards.currentRow() < 0)
        return;
    // Both values are read before either is written, or one would be lost. Grade A and Class B
    // become Grade B and Class A, which puts the card in A's Replies view.
    const QVariant from = cards.value(QStringLiteral("Grade"));
    const QVariant to = cards.value(QStringLiteral("Class"));
    cards.setValue(QStringLiteral("Grade"), to);
    cards.setValue(QStringLiteral("Class"), from);
    setKindUnread(cards, 1);
    cards.post();
}

bool sendPatientFile(Dataset& cards, const AbstractDataset& patients)
{
    if (cards.currentRow() < 0 || patients.currentRow() < 0)
        return false;
    QString names;
    for (const char* field : {"FirstName", "FatherName", "LastName"})
        names += patients.asString(QString::fromLatin1(field)) + QLatin1Char(' ');
    cards.setValue(QStringLiteral("SMSMsg"), names);
    cards.setValue(QStringLiteral("DNumbers"), patients.asString(QStringLiteral("PatNo")));
    // fetchPatientFile() later finds the patient by this id; the names and number are not used for
    // that.
    cards.setValue(QStringLiteral("ID1"), patients.asInt(QStringLiteral("PatID")));
    setKindUnread(cards, 2);
    cards.post();
    return true;
}

bool fetchPatientFile(Dataset& cards, AbstractDataset& patients)
{
    if (cards.currentRow() < 0)
        return false;
    const qint64 patId = cards.asInt(QStringLiteral("ID1"));
    // An id of 0 or less skips the lookup. Either failure leaves the card unread, so it stays in
    // its view.
    if (patId <= 0 || !patients.locate(QStringLiteral("PatID"), patId))
        return false;
    cards.setValue(checked, 1);
    cards.post();
    return true;
}

void markRead(Dataset& cards)
{
    if (cards.currentRow() < 0)
        return;
    cards.setValue(checked, 1);
    cards.post();
}

} // namespace MessageBoard
