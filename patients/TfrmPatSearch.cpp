/*
 * Searches patients in a list separate from the shared one and hands the chosen patient to the
 * patient card. The constructor prepares a query for the current patient alone and FormShow opens
 * it; Srch then replaces the rows using the four label and text pairs. A double click narrows the
 * shared patients list of TfrmGlobals to the chosen row before the card opens, so the card finds
 * that patient as the current one. The labels chosen are read from the main ini file at each
 * showing and written back by the close button.
 */
#include "patients/TfrmPatSearch.h"

#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/SettingsFiles.h"
#include "data/TfrmGlobals.h"
#include "patients/PatientSearch.h"
#include "patients/PatientSearchGrid.h"
#include "patients/PatientsLog.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/LayoutStore.h"
#include "platform/ini/IniFile.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const char* const currentOnlySql = " Select * From Patients  Where PatID=:PatID  Order By PatID ";
const char* const gridFile = "5300";
} // namespace

// Without globals the window can still be built: its dataset gets no connection and the current
// patient counts as 0.
TfrmPatSearch::TfrmPatSearch(TfrmGlobals* globals, QWidget* parent)
    : QWidget(parent)
    , m_globals(globals)
{
    setObjectName(QStringLiteral("frmPatSearch"));
    setProperty("FormID", formId);
    setWindowTitle(QStringLiteral("شاشة البحث"));
    // Makes this a window of its own even when it has a parent widget.
    setWindowFlag(Qt::Window, true);
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* outer = new QVBoxLayout(this);
    auto* rows = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        CmbLabel[i] = new QComboBox(this);
        CmbLabel[i]->setObjectName(QStringLiteral("CmbLabel%1").arg(i + 1));
        CmbLabel[i]->setEditable(true);
        // Text typed into the box is not added to its items when Enter is pressed.
        CmbLabel[i]->setInsertPolicy(QComboBox::NoInsert);
        txtSrch[i] = new QLineEdit(this);
        txtSrch[i]->setObjectName(QStringLiteral("txtSrch%1").arg(i + 1));
        connect(txtSrch[i], &QLineEdit::returnPressed, this, &TfrmPatSearch::Srch);
        rows->addWidget(CmbLabel[i], i, 0);
        rows->addWidget(txtSrch[i], i, 1);
    }
    auto* search = new QPushButton(QStringLiteral("بحث"), this);
    search->setObjectName(QStringLiteral("cxButton1"));
    connect(search, &QPushButton::clicked, this, &TfrmPatSearch::cxButton1Click);
    rows->addWidget(search, 0, 2, 4, 1);
    outer->addLayout(rows);

    FDQueryPatients = new Dataset(globals ? globals->FDMyCN : nullptr, QStringLiteral("FDQueryPatients"), this);
    FDQueryPatients->setKeyField(QStringLiteral("PatID"));
    // Only prepares the query; the rows are read when FormShow opens the list.
    showCurrentPatientOnly();

    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setReadOnly(true);
    // The columns are set up before the dataset is attached below.
    setUpPatientSearchGrid(cxGrid1);
    cxGrid1->setDataset(FDQueryPatients);
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex&) { cxGrid1DBTableView1DblClick(); });
    outer->addWidget(cxGrid1);

    auto* buttons = new QHBoxLayout;
    auto* gridSetup = new QPushButton(this);
    gridSetup->setObjectName(QStringLiteral("cxButton3"));
    gridSetup->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    gridSetup->setToolTip(QStringLiteral("اعداد شكل الجدول"));
    connect(gridSetup, &QPushButton::clicked, this, &TfrmPatSearch::cmdGrdSetupClick);
    auto* saveGrid = new QPushButton(this);
    saveGrid->setObjectName(QStringLiteral("cxButton2"));
    saveGrid->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    saveGrid->setToolTip(QStringLiteral("حفظ اعداد الجدول"));
    connect(saveGrid, &QPushButton::clicked, this, &TfrmPatSearch::CmdSaveGrdClick);
    auto* close = new QPushButton(QStringLiteral("إغلاق"), this);
    close->setObjectName(QStringLiteral("Button5"));
    connect(close, &QPushButton::clicked, this, &TfrmPatSearch::Button5Click);
    buttons->addWidget(gridSetup);
    buttons->addWidget(saveGrid);
    buttons->addStretch();
    buttons->addWidget(close);
    outer->addLayout(buttons);
}

// Leaves the list closed, so a caller that wants rows must open it afterwards. The SQL and the
// parameters are both replaced because a search may have left others behind.
void TfrmPatSearch::showCurrentPatientOnly()
{
    FDQueryPatients->close();
    FDQueryPatients->setSql(QString::fromLatin1(currentOnlySql));
    FDQueryPatients->clearParams();
    FDQueryPatients->setParam(QStringLiteral("PatID"), m_globals ? m_globals->currentPatientId() : 0);
}

// Show events come each time the window appears, not just the first time, so FormShow has to bear
// being repeated.
void TfrmPatSearch::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TfrmPatSearch::FormShow()
{
    const QStringList items = PatientSearch::comboItems();
    const IniFile main(SettingsFiles::mainIni());
    for (int i = 0; i < 4; ++i) {
        // Without the clear, a second showing would add the same items again.
        CmbLabel[i]->clear();
        CmbLabel[i]->addItems(items);
        // The keys count from 1, so the first box reads Cmb1. A missing key selects item 0.
        CmbLabel[i]->setCurrentIndex(main.readInteger(QStringLiteral("Srch"), QStringLiteral("Cmb%1").arg(i + 1), 0));
    }
    const LayoutStore store(programFolder());
    QString error;
    // The screen layout is tried only if the grid layout was restored, so at most one message
    // appears for the two.
    if (!store.restoreGrid(*cxGrid1, QString::fromLatin1(gridFile), &error)
        || !store.restoreScreen(this, QString::number(formId), LayoutStore::screenFileName(formId), {}, &error))
        Prompter::instance().error(this, error);
    try {
        FDQueryPatients->open();
    } catch (const DbError& failure) {
        Prompter::instance().error(this, failure.message());
    }
}

void TfrmPatSearch::Srch()
{
    QList<PatientSearch::Condition> conditions;
    // All four pairs are passed on, blank ones included; which of them count is left to
    // PatientSearch::run.
    for (int i = 0; i < 4; ++i)
        conditions.append({CmbLabel[i]->currentText(), txtSrch[i]->text()});
    try {
        PatientSearch::run(*FDQueryPatients, conditions);
    } catch (const std::exception& error) {
        // Unlike a failure in FormShow, a failed search is only logged and no message is shown.
        qCInfo(lcPatients) << "search failed:" << error.what();
    }
}

void TfrmPatSearch::cxGrid1DBTableView1DblClick()
{
    // A negative row means that the list has no current patient to hand over.
    if (!m_globals || FDQueryPatients->currentRow() < 0)
        return;
    try {
        // Read before the shared list is touched, so an error here leaves that list as it was.
        const qint64 patId = FDQueryPatients->asInt(QStringLiteral("PatID"));
        Dataset* shared = m_globals->FDQueryPatients;
        shared->close();
        shared->setSql(QStringLiteral("Select * From Patients Where PatID=:PatID"));
        shared->clearParams();
        shared->setParam(QStringLiteral("PatID"), patId);
        shared->open();
        // Hidden rather than closed: closing would schedule the deletion of this window while the
        // steps below still use its members.
        hide();
        OpenOptions options;
        // The card gets this window's parent, not the window itself, so it does not depend on how
        // long this one lives.
        options.parent = parentWidget();
        ScreenOpener::instance().open(QStringLiteral("TfrmPatientCard"), options);
        // Resets the list to the patient just chosen, so that a later showing does not start with
        // the old search result.
        showCurrentPatientOnly();
        FDQueryPatients->open();
    } catch (const std::exception& error) {
        qCInfo(lcPatients) << "patient file not opened:" << error.what();
    }
}

void TfrmPatSearch::Button5Click()
{
    IniFile main(SettingsFiles::mainIni());
    // What is stored is the position of the item, not its text, so the saved choice depends on the
    // order of the combo items.
    for (int i = 0; i < 4; ++i)
        main.writeInteger(QStringLiteral("Srch"), QStringLiteral("Cmb%1").arg(i + 1), CmbLabel[i]->currentIndex());
    try {
        showCurrentPatientOnly();
    } catch (const std::exception& error) {
        qCInfo(lcPatients) << "list not narrowed to the current patient:" << error.what();
    }
    close(); // frees the window
}

void TfrmPatSearch::CmdSaveGrdClick()
{
    const LayoutStore store(programFolder());
    QString error;
    // Uses the same names as the restore in FormShow; the two must change together or a saved
    // layout is no longer found.
    if (!store.saveGrid(*cxGrid1, QString::fromLatin1(gridFile), &error)
        || !store.saveScreen(this, QString::number(formId), LayoutStore::screenFileName(formId), {}, &error))
        Prompter::instance().error(this, error);
}

void TfrmPatSearch::cmdGrdSetupClick()
{
    cxGrid1->customizeColumns();
}
