#pragma once

#include "accounts/PartyAccountScreen.h"

// The clinic's materials (FormID 4001, a tab): the party account screen for the distributor chosen
// at the top, its material movements (`Mat`) and the payments made to it (`Accounts`, kind 20),
// with lookups that fill a new material row from earlier movements. The names are those the
// opener, the rights and the report know.
//
//     TfrmMatAcc screen(nullptr, &globals);
//     screen.selectDistributor(id);   // DoView on that distributor
//     screen.CmdPostClick();          // asks, posts what is shown in one transaction, reloads
class TfrmMatAcc : public PartyAccountScreen
{
    Q_OBJECT
public:
    static constexpr int FormID = 4001;

    TfrmMatAcc(QWidget* parent, TfrmGlobals* globals);

    GridLedger& ledgerMat() { return ledgerItems(); }
    // The distributor whose rows the grids show.
    qint64 distributorId() const { return partyId(); }
    bool selectDistributor(qint64 id) { return selectParty(id); }
    // Enter or Tab in a materials cell: the lookup of a typed code or name.
    void lookUpMaterial(int row, const QString& field);

    QComboBox*& cmbOrders = cmbParty;
    DataGrid*& cxGrid1 = grdAcc; // payments
    DataGrid*& cxGrid2 = grdItems; // materials
    GridNavigator*& navMat = navItems;
    QPushButton*& CmdPrint = cmdPrint;
    Dataset*& FDQueryOrders = FDQueryParties;
    MemTable* FDQuerytblMat2 = nullptr; // the rows a lookup found

public slots:
    // Both lists for the view chosen, then the totals.
    void DoView() { reload(); }
    // The totals alone.
    void DoSum() { showTotals(); }
    void CmdPrintClick() { printClick(); }
    void reloadOrders() { reloadParties(); }

protected:
    void itemCellEntered(int row, const QString& field) override { lookUpMaterial(row, field); }
};
