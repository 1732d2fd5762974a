/*
 * Shows the practice's money in six read-only grids, grouped by whole period, year or month, above
 * a row of new and old totals with their balances, and feeds two of the grids' datasets to a
 * report. SumAccStatements builds the SQL, parameters, columns and totals; TfrmSumAcc builds one
 * Dataset and DataGrid per aggregate and holds them in parallel lists. DoSum runs on the first
 * show and on each filter change, pointing the datasets at the chosen grouping and refilling the
 * total boxes. The date range and the doctor reach only the totals, since the grid statements
 * carry neither. The print and design buttons share one held template path.
 */
#include "accounts/TfrmSumAcc.h"

#include "accounts/PartyScreenParts.h"
#include "accounts/rules/PartyAccount.h"

#include "accounts/rules/AccountRules.h"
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

using Aggregate = SumAccStatements::Aggregate;
using Grouping = SumAccStatements::Grouping;

// One aggregate: its sums, its tables (with the filter) and the date it is grouped by.
struct AggregateParts
{
    const char* sums;
    // Ends with the Where clause, if there is one, so aggregateSql can append Group By directly
    // after it.
    const char* from;
    const char* dateColumn;
};

// The literals live for the whole program, so returning bare pointers is sound. The aliases after
// AS are the field names that sumColumns hands to the grids, so a renamed alias has to change
// there too, in the same odd spelling. The two money statements hold a :PK placeholder, which
// aggregateParams fills.
AggregateParts partsOf(Aggregate aggregate)
{
    switch (aggregate) {
    case Aggregate::Payments:
        return {"Sum(Accounts.Dep) AS Deposit, Sum(Accounts.Wit) AS Withdraw, Sum(Accounts.Del) AS Descount",
                "From Accounts Where Not Flg", "Accounts.Date"};
    case Aggregate::Treatments:
        // Keeps just the statuses that totals counts as new (0) and old (3), so treatments with
        // another status stay out of both the grid and the total boxes.
        return {"Sum(Edit.TotalPrice) AS Treatments", "From Edit Where (Edit.ClrNDX=0 Or Edit.ClrNDX=3)",
                "Edit.Date"};
    case Aggregate::LabWorks:
        return {"Sum(Works.LabPrice) AS Labrotary_Works", "From Works", "Works.Date"};
    case Aggregate::LabMoney:
        // The :PK test sits in the join condition, not in a Where, so a laboratory without
        // matching money stays in the join with nulls, which Sum skips.
        return {"Sum(Accounts.Dep) AS Labrotary_Deposit, Sum(Accounts.Wit) AS Labrotary_Withdraw",
                // a laboratory's money rows only: a patient with the laboratory's id is another party
                "From Labs Left Join Accounts On Labs.ID = Accounts.PatID And Accounts.MainID=:PK", "Accounts.Date"};
    case Aggregate::Materials:
        return {"Sum(Mat.TotPrice) AS Mat_Sales", "From Mat", "Mat.Date"};
    case Aggregate::DistributorMoney:
        return {"Sum(Accounts.Dep) AS Detributor_Deposit, Sum(Accounts.Wit) AS Detributor_Withdraw",
                "From Orders Left Join Accounts On Orders.ID = Accounts.PatID And Accounts.MainID=:PK", "Accounts.Date"};
    }
    return {"", "", ""};
}

// Gives the dataset its name, from which buildUi also derives the grid's object name by cutting
// the first seven characters. A new name therefore needs the same seven-character prefix.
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

// Statements ----------------------------------------------------------------------------------------

QList<SumAccStatements::Aggregate> SumAccStatements::aggregates()
{
    // This order fixes the positions in m_datasets and m_grids. aggregateDataset and aggregateGrid
    // index those lists by the enumerator's integer value, so the order here has to match the
    // enumerator values; otherwise a lookup returns another aggregate's dataset or grid.
    return {Aggregate::Payments, Aggregate::Treatments, Aggregate::LabWorks,
            Aggregate::LabMoney, Aggregate::Materials, Aggregate::DistributorMoney};
}

// Builds the grid statement by wrapping the pieces from partsOf. Materials by year gives "SELECT
// Sum(Mat.TotPrice) AS Mat_Sales, Year(Mat.Date) AS Year From Mat GROUP BY Year(Mat.Date) ORDER BY
// Year(Mat.Date)". The whole period has no grouping and so yields a single row.
QString SumAccStatements::aggregateSql(Aggregate aggregate, Grouping grouping)
{
    const AggregateParts parts = partsOf(aggregate);
    const QString sums = QString::fromLatin1(parts.sums);
    const QString from = QString::fromLatin1(parts.from);
    const QString date = QString::fromLatin1(parts.dateColumn);
    const QString year = QStringLiteral("Year(%1)").arg(date);
    const QString month = QStringLiteral("Month(%1)").arg(date);
    switch (grouping) {
    case Grouping::WholePeriod:
        return QStringLiteral("SELECT %1 %2").arg(sums, from);
    case Grouping::Yearly:
        // The multi-argument arg() fills all places in one pass, and a repeated %2 receives the
        // same text each time, which keeps the selected, grouped and sorted expressions identical.
        return QStringLiteral("SELECT %1, %2 AS Year %3 GROUP BY %2 ORDER BY %2").arg(sums, year, from);
    case Grouping::Monthly:
        // Year is grouped along with month, so March of two different years makes two rows, sorted
        // by time.
        return QStringLiteral("SELECT %1, %2 AS Year, %3 AS Month %4 GROUP BY %2, %3 ORDER BY %2, %3")
            .arg(sums, year, month, from);
    }
    return {};
}

// Only the two statements with a :PK placeholder get parameters; the party kind picks which money
// rows belong to laboratories and which to distributors. The other aggregates get an empty map, so
// DoSum binds nothing for them.
QVariantMap SumAccStatements::aggregateParams(Aggregate aggregate)
{
    if (aggregate == Aggregate::LabMoney)
        return PartyAccount::kindParams(PartyAccount::Kind::Laboratory);
    if (aggregate == Aggregate::DistributorMoney)
        return PartyAccount::kindParams(PartyAccount::Kind::Distributor);
    return {};
}

// Pairs each result field with its grid caption. The first text has to equal the alias in partsOf,
// while the second is display text and can change freely. DoSum puts the Year and Month columns in
// front of these.
QList<std::pair<QString, QString>> SumAccStatements::sumColumns(Aggregate aggregate)
{
    switch (aggregate) {
    case Aggregate::Payments:
        return {{QStringLiteral("Deposit"), QStringLiteral("المقبوض")},
                {QStringLiteral("Withdraw"), QStringLiteral("المدفوع")},
                {QStringLiteral("Descount"), QStringLiteral("الخصم")}};
    case Aggregate::Treatments:
        return {{QStringLiteral("Treatments"), QStringLiteral("المعالجات")}};
    case Aggregate::LabWorks:
        return {{QStringLiteral("Labrotary_Works"), QStringLiteral("اعمال المخبر")}};
    case Aggregate::LabMoney:
        return {{QStringLiteral("Labrotary_Deposit"), QStringLiteral("مقبوض من المخبر")},
                {QStringLiteral("Labrotary_Withdraw"), QStringLiteral("مدفوع للمخبر")}};
    case Aggregate::Materials:
        return {{QStringLiteral("Mat_Sales"), QStringLiteral("المشتريات")}};
    case Aggregate::DistributorMoney:
        return {{QStringLiteral("Detributor_Deposit"), QStringLiteral("مقبوض الموزعين")},
                {QStringLiteral("Detributor_Withdraw"), QStringLiteral("مدفوع الموزعين")}};
    }
    return {};
}

// Runs four queries: payments unposted and posted, then treatments of status 0 and of status 3. A
// Sum over no rows comes back as null and is passed on as such, so the caller has to handle null
// values.
SumAccStatements::Totals SumAccStatements::totals(DbConnection& connection, Grouping grouping, const QDate& from,
                                                  const QDate& to, const QString& doctor)
{
    // The totals are the patients' balance: treatments against the money of patients (and of
    // the cash book, which writes the same kind), new and old apart in every grouping. New
    // treatments are those of status 0 and old ones those of status 3, as posting marks them;
    // Edit.Posted is left as it was by posting and tells nothing.
    Q_UNUSED(grouping);
    const bool newFlag = false;
    // An empty doctor gives "%%", which matches any name that is not null. Typed text matches
    // anywhere in the name, and a % or _ in it acts as a wildcard.
    const QString pattern = QStringLiteral("%") + doctor + QStringLiteral("%");
    // Date(Date) drops the time of day, so both ends of the range count as whole days: the same
    // day in both boxes still finds a payment made that afternoon.
    const QString paymentsSql = QStringLiteral(
        "Select Sum(Dep) As SumDep, Sum(Wit) As SumWit, Sum(Del) As SumDel From Accounts "
        "Where %1 And Posted=:P2 And Date(Date)>=:P3 And Date(Date)<=:P4 And DrNo Like :P5")
        .arg(PartyAccount::kindCondition(PartyAccount::Kind::Patient));
    const QString treatmentsSql = QStringLiteral(
        "Select Sum(TotalPrice) As SumTotalPrice, Sum(Del) As SumDel From Edit "
        "Where Date(Date)>=:P3 And Date(Date)<=:P4 And Plan Like :P5 And ClrNDX=:P6");
    // Builds a fresh map per call, so adding P6 for one treatments query cannot leak into another.
    // Only P2 differs between the new and the old side; range and doctor are the same for both.
    auto params = [&](bool posted) {
        QVariantMap map;
        map.insert(QStringLiteral("P2"), posted ? 1 : 0);
        map.insert(QStringLiteral("P3"), SqlDates::dayParam(from));
        map.insert(QStringLiteral("P4"), SqlDates::dayParam(to));
        map.insert(QStringLiteral("P5"), pattern);
        return map;
    };

    Totals result;
    const QueryRows paidNew = fetchAllRows(connection, paymentsSql, params(newFlag));
    result.depNew = firstValue(paidNew, QStringLiteral("SumDep"));
    result.delNew = firstValue(paidNew, QStringLiteral("SumDel"));
    const QueryRows paidOld = fetchAllRows(connection, paymentsSql, params(true));
    result.depOld = firstValue(paidOld, QStringLiteral("SumDep"));
    result.delOld = firstValue(paidOld, QStringLiteral("SumDel"));

    QVariantMap editNew = params(newFlag);
    // For treatments the status in P6 separates new from old: 0 here, 3 for the old sum below.
    editNew.insert(QStringLiteral("P6"), 0);
    result.editNew = firstValue(fetchAllRows(connection, treatmentsSql, editNew), QStringLiteral("SumTotalPrice"));
    QVariantMap editOld = params(true);
    editOld.insert(QStringLiteral("P6"), 3);
    result.editOld = firstValue(fetchAllRows(connection, treatmentsSql, editOld), QStringLiteral("SumTotalPrice"));
    return result;
}

// Screen ------------------------------------------------------------------------------------------

TfrmSumAcc::TfrmSumAcc(QWidget* parent, TfrmGlobals* globals)
    : QWidget(parent)
    , m_globals(globals ? globals : frmGlobals())
{
    setObjectName(QStringLiteral("frmSumAcc"));
    setWindowTitle(QStringLiteral("Summary Account"));
    setLayoutDirection(Qt::RightToLeft);
    // Closing the screen also destroys it, so it has to be created with new and pointers to it
    // must not be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    // Has to come before fillDoctors, which fills the combo box created here.
    buildUi();
    fillDoctors();
    // The screen's report starts on the patient-account template.
    m_heldTemplate = patAccTemplatePath();
    // Until this point the filter handlers connected in buildUi do nothing, so filling the doctor
    // list does not start a DoSum for its own changes.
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

// Whole period is the fallback: it is returned for Opt0 and also if none of the buttons is
// checked.
SumAccStatements::Grouping TfrmSumAcc::grouping() const
{
    if (Opt2->isChecked())
        return Grouping::Monthly;
    if (Opt1->isChecked())
        return Grouping::Yearly;
    return Grouping::WholePeriod;
}

Dataset* TfrmSumAcc::aggregateDataset(SumAccStatements::Aggregate aggregate) const
{
    // value() returns a null pointer for a position outside the list, where at() would assert or
    // read out of bounds.
    return m_datasets.value(static_cast<int>(aggregate));
}

DataGrid* TfrmSumAcc::aggregateGrid(SumAccStatements::Aggregate aggregate) const
{
    return m_grids.value(static_cast<int>(aggregate));
}

// Creates the widgets, the six datasets with their grids and the signal connections, but opens no
// dataset; the first DoSum does that. Widgets and datasets are owned by the screen through Qt
// parenting.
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
        // Listens to clicked rather than toggled: setChecked does not emit clicked, so
        // preselecting Opt0 below triggers nothing, and switching options reacts once instead of
        // once for each of the two buttons that change.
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
    // May be null; the grids are still built then, and DoSum returns before it opens a dataset.
    DbConnection* connection = m_globals ? m_globals->FDMyCN : nullptr;
    int index = 0;
    for (Aggregate aggregate : SumAccStatements::aggregates()) {
        auto* dataset = new Dataset(connection, QString::fromLatin1(datasetNameOf(aggregate)), this);
        auto* grid = new DataGrid(this);
        // Skips the seven characters of "FDQuery", so "FDQueryDep" gives "grdDep".
        grid->setObjectName(QStringLiteral("grd") + QString::fromLatin1(datasetNameOf(aggregate)).mid(7));
        grid->setReadOnly(true);
        grid->setDataset(dataset);
        // Both lists grow together in the order of aggregates(), so one index means the same
        // aggregate in each; DoSum relies on it.
        m_datasets.append(dataset);
        m_grids.append(grid);
        // Three grids per row: index 4, the materials, lands in row 1, column 1.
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
    // Each entry becomes one column of the totals: caption on top, the new amount below it and the
    // old amount last.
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
    // editTextChanged covers typing as well as picking from the list, so the sums are queried
    // again at each keystroke.
    connect(CmbPlan, &QComboBox::editTextChanged, this, [this] { if (!m_building) DoSum(); });
}

// Offers the distinct doctor names found on treatments. A failed query is swallowed, leaving the
// names added so far, and the screen remains usable.
void TfrmSumAcc::fillDoctors()
{
    // The blank first entry stands for all doctors, because totals turns an empty name into a
    // pattern that matches any. It is added before the connection check, so it is there without a
    // database too.
    CmbPlan->addItem(QString());
    if (!m_globals || !m_globals->FDMyCN)
        return;
    try {
        const QueryRows rows = fetchAllRows(*m_globals->FDMyCN,
                                            QStringLiteral("Select Plan From Edit Group By Plan Order By Plan"), {});
        for (const QVector<QVariant>& row : rows.rows) {
            const QString name = row.value(0).toString();
            // Null and empty names both read as an empty string and are skipped, since the blank
            // entry is already in the list.
            if (!name.isEmpty())
                CmbPlan->addItem(name);
        }
    } catch (const std::exception&) {
        // The list is a convenience: the box still takes any typed name.
    }
    CmbPlan->setCurrentIndex(0);
}

void TfrmSumAcc::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show loads the figures. Hiding and showing the screen again keeps what it
    // holds, so changes made elsewhere appear with the next filter change.
    if (!m_shownOnce) {
        m_shownOnce = true;
        DoSum();
    }
}

// Refills the grids first and the totals after them, all inside one try block. An error in any
// query stops the rest: grids already handled keep their new rows, later ones are left as they
// were, and the message is shown.
void TfrmSumAcc::DoSum()
{
    // Zeroing first means that a missing connection, a failed query or a null sum leaves "0" in a
    // box rather than a figure from the previous filter.
    for (QLineEdit* total : {txtTotEditNew, txtTotEditOld, txtTotDep, txtTotDepOld, txtTotDel, txtTotDelOld,
                             txtBalance, txtOldBalance})
        total->setText(QStringLiteral("0"));
    if (!m_globals || !m_globals->FDMyCN)
        return;
    try {
        const Grouping how = grouping();
        int index = 0;
        for (Aggregate aggregate : SumAccStatements::aggregates()) {
            Dataset* dataset = m_datasets.at(index);
            // The dataset is closed before its statement is replaced, and the parameters are set
            // between setSql and open, because the money statements cannot run without :PK.
            dataset->close();
            dataset->setSql(SumAccStatements::aggregateSql(aggregate, how));
            const QVariantMap params = SumAccStatements::aggregateParams(aggregate);
            for (auto it = params.cbegin(); it != params.cend(); ++it)
                dataset->setParam(it.key(), it.value());
            dataset->open();
            QList<GridColumn> columns;
            // The columns are rebuilt on each run because the Year and Month fields exist only in
            // the grouped results.
            if (how != Grouping::WholePeriod)
                columns.append(GridColumn(QStringLiteral("Year"), QStringLiteral("سنة")));
            if (how == Grouping::Monthly)
                columns.append(GridColumn(QStringLiteral("Month"), QStringLiteral("شهر")));
            for (const auto& [field, caption] : SumAccStatements::sumColumns(aggregate))
                columns.append(GridColumn(field, caption));
            m_grids.at(index)->setColumns(columns);
            ++index;
        }

        const SumAccStatements::Totals sums = SumAccStatements::totals(
            *m_globals->FDMyCN, how, CmbFDate->date(), CmbLDate->date(), CmbPlan->currentText());
        // Skips both an invalid value, meaning nothing was found, and an SQL null, meaning a Sum
        // over no rows, so the "0" written at the start stays.
        auto put = [](QLineEdit* box, const QVariant& value) {
            if (value.isValid() && !value.isNull())
                box->setText(AccountRules::formatNumber(value.toDouble()));
        };
        put(txtTotDep, sums.depNew);
        put(txtTotDel, sums.delNew);
        put(txtTotDepOld, sums.depOld);
        put(txtTotDelOld, sums.delOld);
        put(txtTotEditNew, sums.editNew);
        put(txtTotEditOld, sums.editOld);

        // Reads the amounts back from the boxes, so the balances have to be computed after all the
        // put calls. A text that does not parse counts as 0.
        auto number = [](const QLineEdit* box) { return AccountRules::parseNumber(box->text()).value_or(0.0); };
        // Treatments less payments and discounts: 1000 treated, 700 paid and 50 discounted leave
        // 250 open. A negative result means more was paid and discounted than treated.
        txtBalance->setText(
            AccountRules::formatNumber(number(txtTotEditNew) - (number(txtTotDep) + number(txtTotDel))));
        txtOldBalance->setText(
            AccountRules::formatNumber(number(txtTotEditOld) - (number(txtTotDepOld) + number(txtTotDelOld))));
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
    }
}

// Reports ----------------------------------------------------------------------------------------

void TfrmSumAcc::prepareReport(ReportEngine& report)
{
    report.registerDataset(QStringLiteral("frxDBDatasetDep"), aggregateDataset(Aggregate::Payments));
    report.registerDataset(QStringLiteral("frxDBDatasetEdit"), aggregateDataset(Aggregate::Treatments));
    if (m_globals && m_globals->FDQuerySchool)
        report.registerDataset(QStringLiteral("frxDBDatasetClinic"), m_globals->FDQuerySchool, 0);
}

// The single way out for a prepared report: a presenter, when set, replaces both the preview and
// the designer. The callers keep the report as a local variable, so a presenter must not hold on
// to the reference after it returns.
void TfrmSumAcc::present(ReportEngine& report, ReportUse use, const QString& templatePath)
{
    if (m_presenter) {
        m_presenter(report, use, templatePath);
        return;
    }
    if (use == ReportUse::Preview)
        report.showPreview(this);
    else
        report.design(this, templatePath);
}

void TfrmSumAcc::cmdPrintClick()
{
    try {
        ReportEngine report;
        prepareReport(report);
        const QString path = archiveTemplatePath();
        // A missing template leaves the report the screen held before.
        report.loadFromFile(QFile::exists(path) ? path : m_heldTemplate, this);
        // The held path changes only after the load has succeeded, since an exception skips this
        // line. From then on the design button opens the archive template instead of the
        // patient-account one the screen started with.
        if (QFile::exists(path))
            m_heldTemplate = path;
        present(report, ReportUse::Preview, m_heldTemplate);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
    }
}

// Opens the designer on whichever template is held: the patient-account one at first, the archive
// one after a print that found its file.
void TfrmSumAcc::CmdDesignClick()
{
    try {
        ReportEngine report;
        prepareReport(report);
        report.loadFromFile(m_heldTemplate, this);
        // The name is filled in only if the template has a Memo0 and a patient row is loaded. The
        // order of the tests matters: each pointer is checked before it is used, and isOpen comes
        // before isEmpty.
        if (report.hasObject(QStringLiteral("Memo0")) && m_globals && m_globals->FDQueryPatients
            && m_globals->FDQueryPatients->isOpen() && !m_globals->FDQueryPatients->isEmpty()) {
            const Dataset* patient = m_globals->FDQueryPatients;
            report.setText(QStringLiteral("Memo0"), patient->asString(QStringLiteral("FirstName")) + QLatin1Char(' ')
                                                        + patient->asString(QStringLiteral("LastName")));
        }
        present(report, ReportUse::Design, m_heldTemplate);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
    }
}

void TfrmSumAcc::CmdCloseClick()
{
    // Because of WA_DeleteOnClose an accepted close also schedules the deletion of this object, so
    // nothing should be added that relies on the screen living on.
    close();
}
