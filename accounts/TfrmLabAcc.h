#pragma once

#include "accounts/PartyAccountScreen.h"

// The laboratory account (FormID 4002, a tab): the party account screen for one laboratory's works
// and the money paid to it, with its price lists a button away. The names are those the opener,
// the rights and the report know.
//
//     TfrmLabAcc account(nullptr, &globals);
//     account.selectLab(labId);     // DoSum on that laboratory
//     account.CmdPostClick();       // asks, posts the shown rows, DoSum
class TfrmLabAcc : public PartyAccountScreen
{
    Q_OBJECT
public:
    static constexpr int FormID = 4002;

    TfrmLabAcc(QWidget* parent, TfrmGlobals* globals);

    GridLedger& ledgerWork() { return ledgerItems(); }
    bool selectLab(qint64 id) { return selectParty(id); }

    QComboBox*& cmbLab = cmbParty;
    DataGrid*& grdWorks = grdItems;
    GridNavigator*& navWorks = navItems;
    Dataset*& FDQueryLabs = FDQueryParties;
    QRadioButton* Opt2 = nullptr;
    QRadioButton* Opt3 = nullptr;
    QPushButton* CmdLabSetup = nullptr;

public slots:
    // Recompute: both lists of the laboratory chosen and the totals.
    void DoSum() { reload(); }
    void cmdPrintClick() { printClick(); }
    void reloadLabs() { reloadParties(); }
    // Opens the laboratories' price lists without a rights check.
    void CmdLabSetupClick();
};
