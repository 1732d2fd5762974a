#pragma once

#include "chart/ChartData.h"
#include "chart/rules/ChartStore.h"
#include "data/RecordDialogBoxes.h"

#include <QDate>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QRadioButton;
class QScrollArea;
class QSlider;
class QToolButton;
class QPushButton;
class DataGrid;
class Dataset;
class DbConnection;
class GridNavigator;
class TfrmGlobals;
class TMyCAD;
class TMyShape;

// The dental chart of one patient: the teeth on the chart canvas with their stored states, the
// treatments drawn on them, the menus that place new treatments, the edit boxes of the treatment
// chosen on the canvas and the grid of all the patient's treatment rows.
//
// Created hidden by the opener; nothing is written to the database until the screen is shown (the
// opener shows it only after the rights check). Every read and write afterwards is for the patient
// that was current when it was shown (ChartPatID), whichever patient becomes current later.
class TfrmDent : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FormID = 2001;

    // Every statement runs on the data module's connection; without one the chart stays empty.
    explicit TfrmDent(QWidget* parent = nullptr, TfrmGlobals* globals = nullptr);
    ~TfrmDent() override;

    // The template drawing the chart loads; by default "Data.idx" in the program folder.
    static QString templatePath();

    // Opening, drawing ----------------------------------------------------------------------------
    void FormShow();
    void DentalCharts();
    void RedrawTreat();
    void GetToothInfo();
    void PermDents();
    void MilkDents();
    void MisDents();

    // Placing ---------------------------------------------------------------------------------
    // Fills the shared pop-up menu with the items of a menu code in the patient's price list.
    void FillMenus(const QString& menuCode);
    void PopUpClick(QAction* item);
    // Saves the placement as one row; its id, or 0 when it could not be saved (the reason shown).
    qint64 SaveTreat(const QString& treatName, const QString& dentName, int dentCount, int surfaceMask,
                     qint32 penColour, int status);

    // Commands ---------------------------------------------------------------------------------
    void CmdSaveClick();
    void cmdDeleteClick();
    void CmdRefreshAllClick();
    void CmdRefreshFillterClick();
    void CmdLabClick();
    void CmdPrintClick();
    void CmdDesignClick();
    void cmdGrdSetupClick();
    void CmdSaveGrdClick();
    void CmdSettingClick();
    void CmdAccountsClick();
    void CmdAddPaymentsClick();
    void CmdCloseClick();

    // Canvas events ------------------------------------------------------------------------------
    void MyCAD1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF point);
    void MyCAD1ShapeMouseResizeFinished(TMyShape* shape);

    // For the commands and tests.
    TMyCAD* canvas() const { return MyCAD1; }
    QMenu* popupMenu() const { return PopupMenu1; }
    DataGrid* grid() const { return cxGrid2; }
    int checkedStatus() const;
    // The treatment whose values the edit boxes show (0: none); Save writes this one.
    qint64 boxesTreatmentId() const { return m_boxesTreatId; }
    const ChartStore::ChartPatient& chartPatient() const { return m_patient; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildScreen();
    void FormCreate();
    void FormResize();
    double fittedZoom() const;
    // Sets the chart's zoom: the canvas grows with the drawing (the view scrolls) and the zoom bar
    // follows.
    void applyZoom(double factor);
    void showBalances();
    void refreshGrid();
    void selectTreatment(qint64 treatmentId);
    // True when the chart's patient still exists; otherwise says so (nothing is to be written).
    bool patientStillExists();
    // Re-reads the drawn treatments (the print and filter dataset) after a change.
    void refreshDrawn();
    // Makes a registered record dialog for the chart's patient, whoever is current meanwhile; its
    // parent is the chart unless another is given.
    QWidget* makeDialogForChartPatient(const QString& className, QWidget* parent = nullptr);
    void labFlow(bool fromButton);
    void toothCommand(int command);
    void openLabDialog(qint64 workId);
    void deleteTreatment(qint64 treatmentId, bool deleteSelectedShape);
    void fillSub1List();
    // The boxes no longer show a treatment: "حفظ" has nothing to write them into.
    void releaseBoxes();
    // The grid's total rule: a price, count, discount or total edited in the grid row.
    void followGridTotal(int row, const QString& field);
    qint64 shownTreatmentId() const;
    QString chartFolder() const;

    TfrmGlobals* m_globals = nullptr;
    DbConnection* m_db = nullptr;
    ChartStore::ChartPatient m_patient;
    std::optional<ChartStore::CatalogueItem> m_chosenItem; // the catalogue row of the placement
    std::optional<int> m_statusFilter;                     // "Refresh One"
    bool m_shownOnce = false;
    bool m_dateTouched = false;
    qint64 m_boxesTreatId = 0;
    // The treatment boxes as they showed the treatment when it was chosen or saved: what is typed
    // since is asked about before the chart goes.
    RecordDialogBoxes m_typed;
    bool m_followingTotal = false;

    // Controls, by their names.
    QWidget* lcMain = nullptr;
    TMyCAD* MyCAD1 = nullptr;
    QScrollArea* m_canvasArea = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QList<QToolButton*> m_menuButtons;
    QList<QRadioButton*> m_statusButtons;
    QCheckBox* ChkShift = nullptr;
    QLabel* lblFirstDent = nullptr;
    QLabel* lblLastDent = nullptr;
    QDateEdit* CmbDate = nullptr;
    QComboBox* CmbPlan = nullptr;
    QComboBox* CmbMain = nullptr;
    QComboBox* CmbSub1 = nullptr;
    QComboBox* CmbMat = nullptr;
    QComboBox* CmbPrice = nullptr;
    QComboBox* CmbNote = nullptr;
    QPushButton* CmdSave = nullptr;
    QSlider* zoom = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Image1 = nullptr;
    DataGrid* cxGrid2 = nullptr;
    GridNavigator* m_navigator = nullptr;
    Dataset* FDQueryEdit1 = nullptr;
    Dataset* FDQueryEdit = nullptr;
};
