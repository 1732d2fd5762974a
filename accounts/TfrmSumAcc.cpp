/*
 * Shows clinic-wide sums in one read-only grid per aggregate, with a row of new and old totals
 * beneath, and prints or designs a report on the same data. The constructor builds the widgets,
 * fills the doctor list and sets the starting template, and the first show runs DoSum, which
 * reloads both grids and totals. Later changes of the dates or the doctor text run DoSum again.
 * The reports read the payment and treatment datasets that DoSum last opened, so what is printed
 * follows the grids. Printing and designing share one held template path, which a successful print
 * can change.
 */
#include "accounts/TfrmSumAcc.h"

#include "accounts/AccountsLog.h"
#include "accounts/PartyScreenParts.h"
#include "data/Money.h"
#include "data/ReportTemplates.h"
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryRows.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/DateBox.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/ReportEngine.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using Aggregate = SummaryAccount::Aggregate;
using Grouping = SummaryAccount::Grouping;

// The name serves twice: as the dataset's name and, with its prefix cut off, as part of the grid's
// object name. Every name must therefore keep the seven-character "FDQuery" prefix.
const char* datasetNameOf(Aggregate aggregate)
{
    switch (aggregate) {
    case Aggregate::Payments: return "FDQueryDep";
    case Aggregate::Treatments: return "FDQueryEdit";
    case Aggregate::LabWorks: return "FDQueryWorks";
    case Aggregate::LabMoney: return "FDQueryLabs";
    case Aggregate::Materials: return "FDQueryMat";
    case Aggregate::DistributorMoney: return "FDQueryOrders";
    }
    return "";
}

} // namespace

// Screen ------------------------------------------------------------------------------------------

TfrmSumAcc::TfrmSumAcc(QWidget* parent, TfrmGlobals* globals)
    : QWidget(parent)
    , m_globals(globals)
{
    setObjectName(QStringLiteral("frmSumAcc"));
    setWindowTitle(QStringLiteral("Summary Account"));
    setLayoutDirection(Qt::RightToLeft);
    // close() deletes the widget, so it has to be created on the heap and pointers to it must not
    // be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    fillDoctors();
    // The screen's report starts on the patient-account template.
    m_heldTemplate = patAccTemplatePath();
    // Cleared last: the date and doctor handlers test this flag, so setting up the boxes
    // beforehand cannot start DoSum through them.
    m_building = false;
}

TfrmSumAcc::~TfrmSumAcc() = default;

QString TfrmSumAcc::archiveTemplatePath()
{
    return reportTemplatePath(QStringLiteral("Archive.fr3"));
}

QString TfrmSumAcc::patAccTemplatePath()
{
    return reportTemplatePath(QStringLiteral("PatAcc.fr3"));
}

// Opt0 is not tested: whenever neither Opt2 nor Opt1 is checked, the answer is the whole period.
SummaryAccount::Grouping TfrmSumAcc::grouping() const
{
    if (Opt2->isChecked())
        return Grouping::Monthly;
    if (Opt1->isChecked())
        return Grouping::Yearly;
    return Grouping::WholePeriod;
}

// Looks up by enum value, while buildUi appends in the order of SummaryAccount::aggregates(). The
// two orders must agree, or a caller gets another aggregate's dataset. An index outside the list
// gives null.
Dataset* TfrmSumAcc::aggregateDataset(SummaryAccount::Aggregate aggregate) const
{
    return m_datasets.value(static_cast<int>(aggregate));
}

// Depends on the same match between enum values and list order as aggregateDataset, and also gives
// null outside the list.
DataGrid* TfrmSumAcc::aggregateGrid(SummaryAccount::Aggregate aggregate) const
{
    return m_grids.value(static_cast<int>(aggregate));
}

void TfrmSumAcc::buildUi()
{
    auto* root = new QVBoxLayout(this);

    auto* filters = new QHBoxLayout;
    auto* options = new QGroupBox(this);
    auto* optionsLayout = new QHBoxLayout(options);
    Opt0 = new QRadioButton(QStringLiteral("كل المدة"), options);
    Opt0->setObjectName(QStringLiteral("Opt0"));
    Opt1 = new QRadioButton(QStringLiteral("سنوي"), options);
    Opt1->setObjectName(QStringLiteral("Opt1"));
    Opt2 = new QRadioButton(QStringLiteral("شهري"), options);
    Opt2->setObjectName(QStringLiteral("Opt2"));
    auto* group = new QButtonGroup(this);
    for (QRadioButton* option : {Opt0, Opt1, Opt2}) {
        group->addButton(option);
        optionsLayout->addWidget(option);
        // clicked is emitted for a user's click but not by setChecked, so checking Opt0 below does
        // not call the slot. Code that switches the option with setChecked has to refresh the
        // screen itself.
        connect(option, &QRadioButton::clicked, this, &TfrmSumAcc::CmbPlanChange);
    }
    Opt0->setChecked(true);
    filters->addWidget(options);

    filters->addWidget(new QLabel(QStringLiteral("الطبيب"), this));
    CmbPlan = new QComboBox(this);
    CmbPlan->setObjectName(QStringLiteral("CmbPlan"));
    CmbPlan->setEditable(true);
    filters->addWidget(CmbPlan);

    // The range starts on the current year up to today.
    const QDate today = QDate::currentDate();
    filters->addWidget(new QLabel(QStringLiteral("From Date"), this));
    CmbFDate = new QDateEdit(QDate(today.year(), 1, 1), this);
    CmbFDate->setObjectName(QStringLiteral("CmbFDate"));
    setUpDateBox(CmbFDate, false);
    filters->addWidget(CmbFDate);
    filters->addWidget(new QLabel(QStringLiteral("To"), this));
    CmbLDate = new QDateEdit(today, this);
    CmbLDate->setObjectName(QStringLiteral("CmbLDate"));
    setUpDateBox(CmbLDate, false);
    filters->addWidget(CmbLDate);
    filters->addStretch();
    root->addLayout(filters);

    auto* grids = new QGridLayout;
    // May be null. The datasets are still created then, and DoSum returns before it opens any of
    // them.
    DbConnection* connection = m_globals ? m_globals->FDMyCN : nullptr;
    int index = 0;
    for (Aggregate aggregate : SummaryAccount::aggregates()) {
        auto* dataset = new Dataset(connection, QString::fromLatin1(datasetNameOf(aggregate)), this);
        auto* grid = new DataGrid(this);
        // mid(7) drops "FDQuery": "FDQueryDep" becomes "Dep", and the grid is named "grdDep".
        grid->setObjectName(QStringLiteral("grd") + QString::fromLatin1(datasetNameOf(aggregate)).mid(7));
        grid->setReadOnly(true);
        grid->setDataset(dataset);
        // Dataset and grid are appended together, so one index finds both. DoSum walks the
        // aggregates in this same order and relies on it.
        m_datasets.append(dataset);
        m_grids.append(grid);
        // Fills three grids to a row: index 4 lands in row 4 / 3 = 1, column 4 % 3 = 1.
        grids->addWidget(grid, index / 3, index % 3);
        ++index;
    }
    root->addLayout(grids, 1);

    auto* totals = new QGridLayout;
    auto box = [this](const char* name) {
        return PartyScreenParts::totalBox(this, name);
    };
    txtTotEditNew = box("txtTotEditNew");
    txtTotEditOld = box("txtTotEditOld");
    txtTotDep = box("txtTotDep");
    txtTotDepOld = box("txtTotDepOld");
    txtTotDel = box("txtTotDel");
    txtTotDelOld = box("txtTotDelOld");
    txtBalance = box("txtBalance");
    txtOldBalance = box("txtOldBalance");
    // Each entry becomes one column of the totals: caption on top, the new figure below it, the
    // old figure last.
    const QList<std::tuple<QString, QLineEdit*, QLineEdit*>> rows = {
        {QStringLiteral("المعالجات"), txtTotEditNew, txtTotEditOld},
        {QStringLiteral("الدفعات"), txtTotDep, txtTotDepOld},
        {QStringLiteral("الحسم"), txtTotDel, txtTotDelOld},
        {QStringLiteral("الرصيد"), txtBalance, txtOldBalance}};
    int column = 0;
    for (const auto& [caption, fresh, old] : rows) {
        totals->addWidget(new QLabel(caption, this), 0, column);
        totals->addWidget(fresh, 1, column);
        totals->addWidget(old, 2, column);
        ++column;
    }
    root->addLayout(totals);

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

    connect(cmdPrint, &QPushButton::clicked, this, &TfrmSumAcc::cmdPrintClick);
    connect(CmdDesign, &QPushButton::clicked, this, &TfrmSumAcc::CmdDesignClick);
    connect(CmdClose, &QPushButton::clicked, this, &TfrmSumAcc::CmdCloseClick);
    connect(CmbFDate, &QDateEdit::dateChanged, this, [this] { if (!m_building) DoSum(); });
    connect(CmbLDate, &QDateEdit::dateChanged, this, [this] { if (!m_building) DoSum(); });
    // editTextChanged fires while the user types as well as on a pick from the list, so each
    // changed character reruns all the queries.
    connect(CmbPlan, &QComboBox::editTextChanged, this, [this] { if (!m_building) DoSum(); });
}

void TfrmSumAcc::fillDoctors()
{
    // The blank first entry is added before the connection check, so the list has it even when no
    // names can be read.
    CmbPlan->addItem(QString());
    if (!m_globals || !m_globals->FDMyCN)
        return;
    try {
        const QueryRows rows = fetchAllRows(*m_globals->FDMyCN,
                                            QStringLiteral("Select Plan From Edit Group By Plan Order By Plan"), {});
        for (const QVector<QVariant>& row : rows.rows) {
            // Plan can be null or empty in the table. Both give an empty string here and are
            // skipped, since the blank entry is already in the list.
            const QString name = row.value(0).toString();
            if (!name.isEmpty())
                CmbPlan->addItem(name);
        }
    } catch (const std::exception& error) {
        // The list is a convenience: the box still takes any typed name.
        qCInfo(lcAccounts) << "doctor list not read:" << error.what();
    }
    CmbPlan->setCurrentIndex(0);
}

// Loads on the first show only. Hiding and showing the screen again keeps the figures it had.
void TfrmSumAcc::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        DoSum();
    }
}

// Reloads everything: zeroes the totals, reopens each dataset with the SQL for the chosen
// grouping, rebuilds the grid columns, then reads the totals. An error ends the run and is shown
// to the user; grids already reloaded keep their new rows, and the rest stay as the failure left
// them.
void TfrmSumAcc::DoSum()
{
    // Zeroing first means that a missing connection, a failed query or a null sum leaves 0 in the
    // box, not a figure from the previous filters.
    for (QLineEdit* total : {txtTotEditNew, txtTotEditOld, txtTotDep, txtTotDepOld, txtTotDel, txtTotDelOld,
                             txtBalance, txtOldBalance})
        total->setText(QStringLiteral("0"));
    if (!m_globals || !m_globals->FDMyCN)
        return;
    try {
        const Grouping how = grouping();
        int index = 0;
        for (Aggregate aggregate : SummaryAccount::aggregates()) {
            Dataset* dataset = m_datasets.at(index);
            dataset->close();
            // The SQL depends on the aggregate and the grouping alone. The dates and the doctor
            // are passed just to totals() below, so changing them alters the totals but not what
            // the grids ask for.
            dataset->setSql(SummaryAccount::aggregateSql(aggregate, how));
            const QVariantMap params = SummaryAccount::aggregateParams(aggregate);
            for (auto it = params.cbegin(); it != params.cend(); ++it)
                dataset->setParam(it.key(), it.value());
            dataset->open();
            // Columns follow the grouping: whole period shows the sums alone, yearly puts Year
            // before them, monthly puts Year and then Month.
            QList<GridColumn> columns;
            if (how != Grouping::WholePeriod)
                columns.append(GridColumn(QStringLiteral("Year"), QStringLiteral("سنة")));
            if (how == Grouping::Monthly)
                columns.append(GridColumn(QStringLiteral("Month"), QStringLiteral("شهر")));
            for (const auto& [field, caption] : SummaryAccount::sumColumns(aggregate))
                columns.append(GridColumn(field, caption));
            m_grids.at(index)->setColumns(columns);
            ++index;
        }

        const SummaryAccount::Totals sums =
            SummaryAccount::totals(*m_globals->FDMyCN, CmbFDate->date(), CmbLDate->date(), CmbPlan->currentText());
        // A null or invalid sum is skipped, which keeps the 0 written at the start.
        auto put = [](QLineEdit* box, const QVariant& value) {
            if (value.isValid() && !value.isNull())
                box->setText(Money::text(value.toDouble()));
        };
        put(txtTotDep, sums.depNew);
        put(txtTotDel, sums.delNew);
        put(txtTotDepOld, sums.depOld);
        put(txtTotDelOld, sums.delOld);
        put(txtTotEditNew, sums.editNew);
        put(txtTotEditOld, sums.editOld);

        // The balances come from the sums object, not from the text boxes, and are written without
        // a null check.
        txtBalance->setText(Money::text(sums.balance()));
        txtOldBalance->setText(Money::text(sums.oldBalance()));
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
    }
}

// Reports ----------------------------------------------------------------------------------------

void TfrmSumAcc::prepareReport(ReportEngine& report)
{
    report.registerDataset(QStringLiteral("frxDBDatasetDep"), aggregateDataset(Aggregate::Payments));
    report.registerDataset(QStringLiteral("frxDBDatasetEdit"), aggregateDataset(Aggregate::Treatments));
    // The clinic dataset is optional: without it the report is still prepared, just without that
    // registration.
    if (m_globals && m_globals->FDQuerySchool)
        report.registerDataset(QStringLiteral("frxDBDatasetClinic"), m_globals->FDQuerySchool, 0);
}

void TfrmSumAcc::cmdPrintClick()
{
    try {
        ReportEngine report;
        prepareReport(report);
        const QString path = archiveTemplatePath();
        // A missing template leaves the report the screen held before.
        report.loadFromFile(QFile::exists(path) ? path : m_heldTemplate, this);
        // Updated after the load, so a template that fails to load does not replace the held one.
        // Once Archive.fr3 has been printed, CmdDesignClick opens it too; before that, or while
        // the file is missing, it opens PatAcc.fr3.
        if (QFile::exists(path))
            m_heldTemplate = path;
        m_presenter.present(report, ReportUse::Preview, this, m_heldTemplate);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
    }
}

void TfrmSumAcc::CmdDesignClick()
{
    try {
        ReportEngine report;
        prepareReport(report);
        report.loadFromFile(m_heldTemplate, this);
        // Runs after loading because Memo0 belongs to the template. Without that object, or
        // without an open, non-empty patient dataset, the template's own text stays. Otherwise it
        // becomes first name, a blank and last name.
        if (report.hasObject(QStringLiteral("Memo0")) && m_globals && m_globals->FDQueryPatients
            && m_globals->FDQueryPatients->isOpen() && !m_globals->FDQueryPatients->isEmpty()) {
            const Dataset* patient = m_globals->FDQueryPatients;
            report.setText(QStringLiteral("Memo0"), patient->asString(QStringLiteral("FirstName")) + QLatin1Char(' ')
                                                        + patient->asString(QStringLiteral("LastName")));
        }
        m_presenter.present(report, ReportUse::Design, this, m_heldTemplate);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
    }
}

void TfrmSumAcc::CmdCloseClick()
{
    close();
}
