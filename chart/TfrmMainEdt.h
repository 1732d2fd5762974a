#pragma once

#include <QWidget>

#include <memory>

class DataGrid;
class DbConnection;
class GridLedgerView;
class GridNavigator;
class LayoutCustomiser;
class MainEditCatalogue;
class QComboBox;
class QPushButton;
class ReportEngine;

// The treatment catalogue and price lists (FormID 2003): the price-list box, the groups of the
// chosen list, the item grid and the detail grid (both ledgers), the price-list buttons, print and
// design of "MainEdit.fr3", and the item grid's and the screen's layouts.
class TfrmMainEdt : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FormID = 2003;

    // Every statement runs on `connection` (nothing is read or written without one).
    explicit TfrmMainEdt(QWidget* parent = nullptr, DbConnection* connection = nullptr);
    ~TfrmMainEdt() override;

    MainEditCatalogue& catalogue() { return *m_catalogue; }
    // A click on the caption "اعدادات المعالجات" turns the layout customisation on or off.
    LayoutCustomiser* layoutCustomiser = nullptr;

    // The template, under the data folder.
    static QString templatePath();

public slots:
    void FormCreate();
    void cmbPriceListChange();
    void CmdNewPriceListClick();
    void cmdDeltePriceListClick();
    void grdGroupsDblClick();
    void cmdPrintClick();
    void CmdDesignClick();
    void CmdSaveGrdClick();
    void cmdGrdSetupClick();
    void CmdCloseClick();

protected:
    // What is typed in the grids is kept: an open cell goes to its row, every changed row is saved,
    // and a row that cannot be saved is asked about before the screen closes.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void fillPriceLists();
    void setChoiceEditors();
    void registerReportDatasets(ReportEngine& report);

    std::unique_ptr<MainEditCatalogue> m_catalogue;
    QComboBox* cmbPriceList = nullptr;
    DataGrid* grdGroups = nullptr;
    DataGrid* grdNumbers = nullptr;
    DataGrid* grdSubEdit = nullptr;
    GridNavigator* navNumbers = nullptr;
    GridNavigator* navSubEdit = nullptr;
    GridLedgerView* m_itemsView = nullptr;
    GridLedgerView* m_detailsView = nullptr;
    QPushButton* CmdNewPriceList = nullptr;
    QPushButton* cmdDeltePriceList = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* CmdDesign = nullptr;
    QPushButton* CmdSaveGrd = nullptr;
    QPushButton* cmdGrdSetup = nullptr;
    QPushButton* CmdClose = nullptr;
    bool m_filling = false;
};
