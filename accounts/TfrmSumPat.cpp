/*
 * Lists the rows of the view PatSumBal in a read-only grid and offers them for printing, template
 * design and opening a patient's card. The constructor creates the dataset, builds the widgets
 * around it while it is still closed, and opens it last. Print and design share one preparation
 * step that hands this same dataset to a new report engine. A double-click refills the patients
 * dataset held by the globals before the card screen is opened, so that dataset carries the choice
 * from one screen to the other. Errors are caught inside the handlers and shown as a message.
 */
#include "accounts/TfrmSumPat.h"

#include "accounts/AccountsLog.h"
#include "data/Money.h"
#include "data/ReportTemplates.h"
#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridSearchPanel.h"
#include "platform/report/ReportEngine.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The grid's columns in their logical order: the screen is right-to-left, so the first one (the
// patient's number) shows at the right edge and the overall balance at the left. PatID is kept
// hidden as the row's key.
const QList<std::pair<const char*, QString>>& shownColumns()
{
    // The field names must match the view's columns exactly, and they are not uniform: sumnetnew
    // stands beside netold and netall. The nine money names are repeated in moneyFields(), so a
    // renamed column has to change in both lists or it loses its footer sum.
    static const QList<std::pair<const char*, QString>> columns = {
        {"PatNo", QStringLiteral("الرقم")},
        {"FirstName", QStringLiteral("الاسم")},
        {"LastName", QStringLiteral("الكنية")},
        {"FatherName", QStringLiteral("اسم الاب")},
        {"Phone", QStringLiteral("الجوال")},
        {"Fax", QStringLiteral("الهاتف")},
        {"MainID", QStringLiteral("حـ العائلة")},
        {"sumeditnew", QStringLiteral("المعالجات الجديدة")},
        {"sumnetnew", QStringLiteral("الدفعات الجديدة")},
        {"balnew", QStringLiteral("الرصيد الجديد")},
        {"sumeditold", QStringLiteral("المعالجات القديمة")},
        {"netold", QStringLiteral("الدفعات القديمة")},
        {"balold", QStringLiteral("الرصيد القديم")},
        {"sumeditall", QStringLiteral("المعالجات")},
        {"netall", QStringLiteral("الدفعات")},
        {"balall", QStringLiteral("الرصيد")},
    };
    return columns;
}

} // namespace

TfrmSumPat::TfrmSumPat(QWidget* parent, TfrmGlobals* globals)
    : QWidget(parent)
    , m_globals(globals)
{
    setObjectName(QStringLiteral("frmSumPat"));
    setWindowTitle(QStringLiteral("Patients Summary Accounts"));
    setLayoutDirection(Qt::RightToLeft);
    // Closing destroys the widget together with the children created with it as parent, so no
    // pointer to the screen or its dataset may be used after CmdCloseClick.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without globals the dataset gets a null connection. It must exist before buildUi(), which
    // attaches it to the grid.
    FDQueryBal = new Dataset(m_globals ? m_globals->FDMyCN : nullptr, QStringLiteral("FDQueryBal"), this);
    FDQueryBal->setSql(QStringLiteral("SELECT *   From PatSumBal "));
    buildUi();
    try {
        // A failed read is reported and construction still completes, so the caller gets a screen
        // with all its widgets in place.
        FDQueryBal->open();
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
    }
}

TfrmSumPat::~TfrmSumPat() = default;

QString TfrmSumPat::templatePath()
{
    return reportTemplatePath(QStringLiteral("SumPats.fr3"));
}

QStringList TfrmSumPat::moneyFields()
{
    return {QStringLiteral("sumeditnew"), QStringLiteral("sumnetnew"), QStringLiteral("balnew"),
            QStringLiteral("sumeditold"), QStringLiteral("netold"),    QStringLiteral("balold"),
            QStringLiteral("sumeditall"), QStringLiteral("netall"),    QStringLiteral("balall")};
}

void TfrmSumPat::buildUi()
{
    auto* root = new QVBoxLayout(this);
    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setReadOnly(true);
    QList<GridColumn> columns;
    const QStringList money = moneyFields();
    for (const auto& [field, caption] : shownColumns()) {
        GridColumn column(QString::fromLatin1(field), caption);
        column.readOnly = true;
        // Membership in the money list decides the footer: balnew gets a sum, PatNo and Phone do
        // not.
        column.footerSum = money.contains(column.field);
        columns.append(column);
    }
    columns.append(GridColumn(QStringLiteral("PatID"), {}, 0, false));
    cxGrid1->setColumns(columns);
    cxGrid1->setSumRounding(Money::round); // the balances are money
    cxGrid1->setColumnWidthOf(QStringLiteral("PatNo"), 55);
    cxGrid1->setColumnWidthOf(QStringLiteral("MainID"), 70);
    for (const QString& field : money)
        cxGrid1->setFooterSum(field, true);
    cxGrid1->setDataset(FDQueryBal);
    // The grid's search box and filter row narrow the rows; the footer sums follow.
    searchPanel = new GridSearchPanel(cxGrid1, QStringLiteral("اكتب كلمة للبحث"), this);
    searchPanel->setObjectName(QStringLiteral("searchPanel"));
    // This is the panel's own box, not a second one, so setSearchText() narrows the rows by the
    // same path as typing.
    txtSearch = searchPanel->searchBox();
    root->addWidget(searchPanel);
    root->addWidget(cxGrid1, 1);

    auto* buttons = new QHBoxLayout;
    cmdPrint = new QPushButton(QStringLiteral("طباعة"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    CmdDesign = new QPushButton(QStringLiteral("تصميم"), this);
    CmdDesign->setObjectName(QStringLiteral("CmdDesign"));
    CmdClose = new QPushButton(QStringLiteral("إغلاق"), this);
    CmdClose->setObjectName(QStringLiteral("CmdClose"));
    buttons->addStretch();
    for (QPushButton* button : {cmdPrint, CmdDesign, CmdClose})
        buttons->addWidget(button);
    root->addLayout(buttons);

    connect(cxGrid1, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { openPatientFile(index.row()); });
    connect(cmdPrint, &QPushButton::clicked, this, &TfrmSumPat::cmdPrintClick);
    connect(CmdDesign, &QPushButton::clicked, this, &TfrmSumPat::CmdDesignClick);
    connect(CmdClose, &QPushButton::clicked, this, &TfrmSumPat::CmdCloseClick);
}

void TfrmSumPat::setSearchText(const QString& text)
{
    txtSearch->setText(text);
}

void TfrmSumPat::openPatientFile(int row)
{
    try {
        // Row numbers run from 0 to recordCount() - 1; with three records, row 3 or -1 is ignored
        // without a message, as is a click when the globals or their patients dataset are missing.
        if (!m_globals || !m_globals->FDQueryPatients || row < 0 || row >= FDQueryBal->recordCount())
            return;
        const qint64 patId = FDQueryBal->value(row, QStringLiteral("PatID")).toLongLong();
        Dataset* patients = m_globals->FDQueryPatients;
        // This dataset is shared through the globals, so whatever reads it sees the new patient
        // from here on. It is closed before its statement is replaced, and old parameters are
        // cleared so that none remain from the previous statement.
        patients->close();
        patients->setSql(QStringLiteral("Select * From Patients Where PatID=:PatID"));
        patients->clearParams();
        patients->setParam(QStringLiteral("PatID"), patId);
        patients->open();
        // The card is opened only after the patient's row has been read: if open() throws, control
        // goes to the handler below and no card appears for the wrong patient.
        OpenOptions options;
        options.showErrors = true;
        ScreenOpener::instance().open(QStringLiteral("TfrmPatientCard"), options);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
    }
}

void TfrmSumPat::prepareReport(ReportEngine& report, const QString& path)
{
    // The template refers to its data by these names, so renaming one here requires the same
    // change in the .fr3 file.
    report.registerDataset(QStringLiteral("frxDBDatasetDep"), FDQueryBal);
    if (m_globals && m_globals->FDQuerySchool)
        report.registerDataset(QStringLiteral("frxDBDatasetClinic"), m_globals->FDQuerySchool, 0);
    // A template that fails to load is not handled here; the exception reaches the calling click
    // handler, which shows it. Only the logo step below swallows its errors. The logo comes after
    // loading because Picture1 is an object of the template.
    report.loadFromFile(path, this);
    try {
        Dataset* school = m_globals ? m_globals->FDQuerySchool : nullptr;
        if (school && school->isOpen() && !school->isEmpty()) {
            const QString logo = school->asString(QStringLiteral("SchoolLogo"));
            if (!logo.isEmpty())
                report.setPicture(QStringLiteral("Picture1"), logo);
        }
    } catch (const std::exception& error) {
        // A logo that cannot be loaded leaves the report without it.
        qCInfo(lcAccounts) << "logo not loaded:" << error.what();
    }
}

void TfrmSumPat::cmdPrintClick()
{
    try {
        // The engine is local and ends with the handler, so present() must be finished with it on
        // return. Each click loads the template afresh.
        ReportEngine report;
        const QString path = templatePath();
        prepareReport(report, path);
        m_presenter.present(report, ReportUse::Preview, this, path);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
    }
}

void TfrmSumPat::CmdDesignClick()
{
    try {
        ReportEngine report;
        const QString path = templatePath();
        // The designer gets the same data and logo as the preview; only the ReportUse value
        // differs.
        prepareReport(report, path);
        m_presenter.present(report, ReportUse::Design, this, path);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
    }
}

void TfrmSumPat::CmdCloseClick()
{
    close();
}
