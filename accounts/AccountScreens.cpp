/*
 * Each screen name is tied to a function that builds a new widget; the payment dialog goes through
 * makeRecordDialog because its constructor also needs a connection and a patient.
 */
#include "accounts/AccountScreens.h"

#include "accounts/TfrmAddPayment.h"
#include "accounts/TfrmPatAcc.h"
#include "data/ScreenOpener.h"

void registerAccountScreens()
{
    ScreenRegistry::instance().add(QStringLiteral("TfrmAddPayment"), makeRecordDialog<TfrmAddPayment>);
    ScreenRegistry::instance().add(QStringLiteral("TfrmPatAcc"),
                                   [](QWidget* parent) -> QWidget* { return new TfrmPatAcc(parent); });
}
