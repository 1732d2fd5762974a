#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class DataGrid;
class Dataset;
class DbConnection;
class GridLedger;
class GridLedgerView;
class GridNavigator;
class MemTable;
class QComboBox;
class QPushButton;
class ReportEngine;
class TfrmGlobals;

// Laboratories and their price lists (FormID 4003, a tab): the catalogue items that go to a
// laboratory above, the chosen laboratory's price rows (LabEdit) below, saved row by row.
//
//     TfrmLabEdit screen(nullptr, &globals);
//     screen.selectLab(labId);             // loads its price rows
//     screen.addPriceRowFromCatalogue(0);  // a price row for the first catalogue item
class TfrmLabEdit : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FormID = 4003;

    TfrmLabEdit(QWidget* parent, TfrmGlobals* globals);
    ~TfrmLabEdit() override;

    GridLedger& ledger() { return *m_ledger; }
    MemTable& catalogue() { return *m_catalogue; }
    // The report of the print and design buttons: the catalogue items and the chosen laboratory's
    // price rows, each of which the template's detail lines show as one line of text.
    void preparePriceListReport(ReportEngine& report);
    qint64 labId() const;
    bool selectLab(qint64 id);
    // Adds and saves a price row for the chosen laboratory from a catalogue row.
    void addPriceRowFromCatalogue(int catalogueRow);

    QComboBox* cmbLab = nullptr;
    DataGrid* grdNumbers = nullptr;
    DataGrid* cxGrid2 = nullptr;
    GridNavigator* navPrices = nullptr;
    QPushButton* CmdNewPriceList = nullptr;
    QPushButton* cmdDeltePriceList = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* CmdDesign = nullptr;
    QPushButton* CmdClose = nullptr;
    QPushButton* cmdGrdSetup = nullptr;
    QPushButton* CmdSaveGrd = nullptr;
    Dataset* FDQueryLabs = nullptr;

public slots:
    void cmbLabClick();
    void CmdNewPriceListClick();
    void cmdDeltePriceListClick();
    void cmdPrintClick();
    void CmdDesignClick();
    // Stores the catalogue grid's view and the screen's layout in FormID 4003's two layout files;
    // the screen does not read them back when it opens.
    void CmdSaveGrdClick();
    void reloadLabs();

protected:
    // A window holding rows that did not save asks before it closes (No keeps it open).
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void setupLedger();

    QPointer<TfrmGlobals> m_globals;
    DbConnection* m_db = nullptr;
    std::unique_ptr<GridLedger> m_ledger;
    std::unique_ptr<MemTable> m_catalogue;
    std::unique_ptr<MemTable> m_reportPrices; // the price rows as the report shows them
    qint64 m_shownLab = 0;                    // the laboratory whose price rows the grid shows
    GridLedgerView* m_view = nullptr;
    int m_quiet = 0;
};
