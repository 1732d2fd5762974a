/*
 * Sets up the account screen of one laboratory by giving the shared party screen its kind, two
 * status options and a button that opens the price lists.
 */
#include "accounts/TfrmLabAcc.h"

#include "accounts/AccountsLog.h"
#include "data/ScreenOpener.h"
#include "platform/dialogs/NamedWidget.h"

#include <QPushButton>

TfrmLabAcc::TfrmLabAcc(QWidget* parent, TfrmGlobals* globals)
    : PartyAccountScreen(PartyAccount::Kind::Laboratory, parent, globals)
{
    Opt2 = statusOption(2);
    Opt3 = statusOption(3);
    CmdLabSetup = namedWidget<QPushButton>(this, "CmdLabSetup", QStringLiteral("إعداد الاسعار"));
    addCommand(CmdLabSetup);
    connect(CmdLabSetup, &QPushButton::clicked, this, &TfrmLabAcc::CmdLabSetupClick);
}

// Every exception stops here and goes to the log, so none leaves the slot into Qt's event loop.
void TfrmLabAcc::CmdLabSetupClick()
{
    try {
        ScreenOpener::instance().openWithoutCheck(QStringLiteral("TfrmLabEdit"));
    } catch (const std::exception& error) {
        qCInfo(lcAccounts) << "price list screen not opened:" << error.what();
    } catch (...) {
        qCInfo(lcAccounts) << "price list screen not opened";
    }
}
