/*
 * Turns the filter boxes into two lists, a row of totals and a printed account. The radio buttons,
 * check boxes, dates, doctor text and calendar all lead to load(), which reopens both datasets and
 * ends in DoSum() for the totals. report() follows a separate path: it reads the money rows
 * afresh, copies the treatments already listed, and hands both to a report engine. The SQL and the
 * arithmetic come from DailyAccount, so the code here only gathers the filter, runs the statements
 * and places the results. m_building keeps the date and doctor signals from loading while the form
 * itself sets those boxes.
 */
#include "accounts/TfrmDayAcc.h"

#include "accounts/AccountsLog.h"
#include "accounts/PartyScreenParts.h"
#include "accounts/rules/DailyAccount.h"
#include "data/Money.h"
#include "data/ReportTemplates.h"
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/MemTable.h"
#include "platform/db/QueryRows.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/DateBox.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridSearchPanel.h"
#include "platform/report/ReportEngine.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Order matters here: buildUi() creates the widgets and datasets that load() dereferences without
// checking, and m_building drops only once they exist. The closing DoView() then makes the first
// load, for today. Because of WA_DeleteOnClose, close() also destroys the form, so a pointer kept
// elsewhere must not be used afterwards.
TfrmDayAcc::TfrmDayAcc(QWidget* parent, TfrmGlobals* globals)
    : QWidget(parent)
    , m_globals(globals)
{
    setObjectName(QStringLiteral("frmDayAcc"));
    setWindowTitle(QStringLiteral("Daily Account"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);
    // These two tables live as long as the form and are refilled on each report run. Their names
    // are the same ones report() registers with the engine.
    m_reportDep = std::make_unique<MemTable>(QStringLiteral("frxDBDatasetDep"));
    m_reportEdit = std::make_unique<MemTable>(QStringLiteral("frxDBDatasetEdit"));
    buildUi();
    m_building = false;
    DoView();
}

// Defined here and not in the header because the header only forward-declares MemTable, and
// unique_ptr needs the complete type to delete it.
TfrmDayAcc::~TfrmDayAcc() = default;

QString TfrmDayAcc::templatePath()
{
    return reportTemplatePath(QStringLiteral("6001.fr3"));
}

// Creates every widget with the form as parent, so Qt deletes them with it and the public pointers
// own nothing. The signal connections come last, which means the initial values set on the way
// trigger no load.
void TfrmDayAcc::buildUi()
{
    auto* root = new QVBoxLayout(this);
    auto* filters = new QHBoxLayout;
    const QDate today = QDate::currentDate();
    MonthCalendar1 = new ArabicCalendar(this);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->setSelectedDate(today);
    filters->addWidget(MonthCalendar1);

    auto* right = new QVBoxLayout;
    auto* dates = new QHBoxLayout;
    auto dateBox = [this](const char* name) {
        auto* box = new QDateEdit(QDate::currentDate(), this);
        box->setObjectName(QString::fromLatin1(name));
        setUpDateBox(box, false);
        return box;
    };
    dates->addWidget(new QLabel(QStringLiteral("من تاريخ"), this));
    CmbFDate = dateBox("CmbFDate");
    dates->addWidget(CmbFDate);
    dates->addWidget(new QLabel(QStringLiteral("الى"), this));
    CmbLDate = dateBox("CmbLDate");
    dates->addWidget(CmbLDate);
    dates->addWidget(new QLabel(QStringLiteral("الطبيب"), this));
    CmbPlan = new QComboBox(this);
    CmbPlan->setObjectName(QStringLiteral("CmbPlan"));
    CmbPlan->setEditable(true);
    dates->addWidget(CmbPlan);
    right->addLayout(dates);

    auto* options = new QHBoxLayout;
    // A QButtonGroup is exclusive by default, so checking one of the seven buttons unchecks the
    // rest. OptAll belongs to the group too, and while it is checked none of Opt0 to Opt5 is.
    auto* group = new QButtonGroup(this);
    auto option = [&](const char* name, const QString& caption) {
        auto* button = new QRadioButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        group->addButton(button);
        options->addWidget(button);
        return button;
    };
    Opt0 = option("Opt0", QStringLiteral("عملي"));
    Opt1 = option("Opt1", QStringLiteral("غيري"));
    Opt2 = option("Opt2", QStringLiteral("مستقبلا 1"));
    Opt3 = option("Opt3", QStringLiteral("قديمة"));
    Opt4 = option("Opt4", QStringLiteral("مستقبلا 2"));
    Opt5 = option("Opt5", QStringLiteral("مستقبلا 3"));
    OptAll = option("OptAll", QStringLiteral("عرض الكل"));
    Opt0->setChecked(true);
    chkCash = new QCheckBox(QStringLiteral("كاش"), this);
    chkCash->setObjectName(QStringLiteral("chkCash"));
    chkCash->setChecked(true);
    ChkInsu = new QCheckBox(QStringLiteral("تأمين"), this);
    ChkInsu->setObjectName(QStringLiteral("ChkInsu"));
    ChkInsu->setChecked(true);
    options->addWidget(chkCash);
    options->addWidget(ChkInsu);
    right->addLayout(options);

    auto* totals = new QHBoxLayout;
    auto total = [&](const char* name, const QString& caption) {
        totals->addWidget(new QLabel(caption, this));
        QLineEdit* box = PartyScreenParts::totalBox(this, name);
        totals->addWidget(box);
        return box;
    };
    txtTotDep = total("txtTotDep", QStringLiteral("المقبوض"));
    txtTotWit = total("txtTotWit", QStringLiteral("المدفوع"));
    txtTotDel = total("txtTotDel", QStringLiteral("الخصم"));
    txtBalance = total("txtBalance", QStringLiteral("الصندوق"));
    txtTotEditNew = total("txtTotEditNew", QStringLiteral("المعالجات"));
    right->addLayout(totals);
    filters->addLayout(right, 1);
    root->addLayout(filters);

    // Without globals or a connection the datasets are still created, so the grids have something
    // to bind to; load() then returns before opening them.
    DbConnection* connection = m_globals ? m_globals->FDMyCN : nullptr;
    FDQueryEdit = new Dataset(connection, QStringLiteral("FDQueryEdit"), this);
    FDQueryDep = new Dataset(connection, QStringLiteral("FDQueryDep"), this);

    cxGrid2 = new DataGrid(this);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    // The grid is bound once. Later loads change the SQL of this same Dataset object and reopen
    // it, so no rebinding is needed.
    cxGrid2->setDataset(FDQueryEdit);
    cxGrid2->setReadOnly(true);
    QList<GridColumn> editColumns;
    // Right-to-left: the first column is the rightmost on screen, so each grid starts with its
    // date and ends with its flags.
    for (const auto& [field, caption] : QList<std::pair<const char*, QString>>{
             {"Date", QStringLiteral("التاريخ")}, {"Main", QStringLiteral("المعالجة")},
             {"Sub1", QStringLiteral("النوع")}, {"PatName", QStringLiteral("اسم المريض")},
             {"note", QStringLiteral("ملاحظات")}, {"DentName", QStringLiteral("رقم السن")},
             {"clrndx", QStringLiteral("التنفيذ")}, {"Price", QStringLiteral("سعر افرادي")},
             {"DentCount", QStringLiteral("العدد")}, {"Del", QStringLiteral("الخصم")},
             {"TotalPrice", QStringLiteral("القيمة")}, {"Posted", QStringLiteral("مرصد")},
             {"Checked", QStringLiteral("كاش")}}) {
        GridColumn column(QString::fromLatin1(field), caption);
        const QString name = column.field;
        // Columns are picked by exact, case-sensitive field name. Renaming a field in the list
        // above without changing it here silently drops its footer sum or check box.
        column.footerSum = name == QLatin1String("Price") || name == QLatin1String("Del")
                           || name == QLatin1String("TotalPrice");
        column.checkBox = name == QLatin1String("Checked") || name == QLatin1String("Posted");
        editColumns.append(column);
    }
    cxGrid2->setColumns(editColumns);
    cxGrid2->setSumRounding(Money::round);
    cxGrid2->setColumnWidthOf(QStringLiteral("Date"), 130); // the day and the time

    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataset(FDQueryDep);
    cxGrid1->setReadOnly(true);
    QList<GridColumn> accColumns;
    for (const auto& [field, caption] : QList<std::pair<const char*, QString>>{
             {"Date", QStringLiteral("التاريخ")}, {"AccName", QStringLiteral("الاسم")},
             {"Dep", QStringLiteral("مقبوض")}, {"Wit", QStringLiteral("مدفوع")},
             {"Del", QStringLiteral("الخصم")}, {"Note", QStringLiteral("ملاحظات")},
             {"No", QStringLiteral("رقم الوصل")}, {"Posted", QStringLiteral("مرصد")}}) {
        GridColumn column(QString::fromLatin1(field), caption);
        const QString name = column.field;
        column.footerSum = name == QLatin1String("Dep") || name == QLatin1String("Wit") || name == QLatin1String("Del");
        column.checkBox = name == QLatin1String("Posted");
        accColumns.append(column);
    }
    cxGrid1->setColumns(accColumns);
    cxGrid1->setSumRounding(Money::round);
    cxGrid1->setColumnWidthOf(QStringLiteral("Date"), 130);
    // Each grid has its find panel above it.
    auto* grids = new QHBoxLayout;
    // The panel is taken by reference to the member pointer, so the call itself fills editSearch
    // or accSearch. Both columns get stretch 1 and share the width equally.
    const auto searched = [this, grids](DataGrid* grid, GridSearchPanel*& panel, const char* name) {
        auto* column = new QVBoxLayout;
        panel = new GridSearchPanel(grid, QStringLiteral("....  ادخل كلمة للبحث عنها"), this);
        panel->setObjectName(QString::fromLatin1(name));
        panel->setFilterRowVisible(false);
        column->addWidget(panel);
        column->addWidget(grid, 1);
        grids->addLayout(column, 1);
    };
    searched(cxGrid2, editSearch, "editSearch");
    searched(cxGrid1, accSearch, "accSearch");
    root->addLayout(grids, 1);

    auto* buttons = new QHBoxLayout;
    CmdView = new QPushButton(QStringLiteral("عرض"), this);
    CmdView->setObjectName(QStringLiteral("CmdView"));
    cmdPrint = new QPushButton(QStringLiteral("طباعة"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    CmdDesign = new QPushButton(QStringLiteral("تصميم"), this);
    CmdDesign->setObjectName(QStringLiteral("CmdDesign"));
    CmdClose = new QPushButton(QStringLiteral("إغلاق"), this);
    CmdClose->setObjectName(QStringLiteral("CmdClose"));
    buttons->addStretch();
    for (QPushButton* button : {CmdView, cmdPrint, CmdDesign, CmdClose})
        buttons->addWidget(button);
    root->addLayout(buttons);

    // clicked comes from the user or from click(), not from setChecked(), so code that checks a
    // button must call DoView() itself to refresh the lists.
    for (QRadioButton* button : {Opt0, Opt1, Opt2, Opt3, Opt4, Opt5})
        connect(button, &QRadioButton::clicked, this, &TfrmDayAcc::DoView);
    // OptAll needs its own slot because status() has no value for it; the wish for all statuses
    // travels as the argument of load().
    connect(OptAll, &QRadioButton::clicked, this, &TfrmDayAcc::OptAllClick);
    connect(chkCash, &QCheckBox::clicked, this, &TfrmDayAcc::DoView);
    connect(ChkInsu, &QCheckBox::clicked, this, &TfrmDayAcc::DoView);
    connect(CmdView, &QPushButton::clicked, this, &TfrmDayAcc::DoView);
    connect(cmdPrint, &QPushButton::clicked, this, &TfrmDayAcc::cmdPrintClick);
    connect(CmdDesign, &QPushButton::clicked, this, &TfrmDayAcc::CmdDesignClick);
    connect(CmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(MonthCalendar1, &QCalendarWidget::clicked, this, &TfrmDayAcc::MonthCalendar1Click);
    // dateChanged also fires when code sets the date, unlike clicked above, hence the m_building
    // test in these handlers. The doctor box reports each change of its text, so typing a name
    // reloads at every keystroke.
    connect(CmbFDate, &QDateEdit::dateChanged, this, [this] { if (!m_building) DoView(); });
    connect(CmbLDate, &QDateEdit::dateChanged, this, [this] { if (!m_building) DoView(); });
    connect(CmbPlan, &QComboBox::editTextChanged, this, [this] { if (!m_building) DoView(); });
}

// Tests Opt5 down to Opt1 and falls back to 0, so 0 stands for Opt0 and also for OptAll, which is
// not in the list. With Opt3 checked, indexes 5 and 4 fail and 3 is returned.
int TfrmDayAcc::status() const
{
    const QList<QRadioButton*> buttons{Opt0, Opt1, Opt2, Opt3, Opt4, Opt5};
    for (int index = 5; index > 0; --index)
        if (buttons.at(index)->isChecked())
            return index;
    return 0;
}

// Holds back the date handlers so that both ends of the range move before one single load. With
// the boxes on the 1st and a click on the 9th, the first setDate() would otherwise load a range
// from the 9th back to the 1st. The explicit DoView() also reloads when the clicked day is already
// set, a case in which dateChanged stays silent.
void TfrmDayAcc::MonthCalendar1Click(const QDate& day)
{
    m_building = true;
    CmbFDate->setDate(day);
    CmbLDate->setDate(day);
    m_building = false;
    DoView();
}

void TfrmDayAcc::DoView()
{
    load(false);
}

// The flag is not stored: it holds for this load alone, and a later DoView() passes false again.
void TfrmDayAcc::OptAllClick()
{
    load(true);
}

// Reads the widgets at the moment of the call, so two calls can differ if a box changed in
// between. The doctor is whatever text stands in the box, chosen or typed, and may be empty.
DailyAccount::Filter TfrmDayAcc::filter(bool allStatuses) const
{
    DailyAccount::Filter f;
    f.from = CmbFDate->date();
    f.to = CmbLDate->date();
    f.doctor = CmbPlan->currentText();
    f.status = status();
    f.allStatuses = allStatuses;
    f.cash = chkCash->isChecked();
    f.insurance = ChkInsu->isChecked();
    return f;
}

namespace {
// Clears the old parameters before setting the new statement, so none from an earlier filter is
// left behind when the parameter sets differ. A failure is not handled here but thrown on to
// load().
void openWith(Dataset& dataset, const DailyAccount::Statement& statement)
{
    dataset.close();
    dataset.clearParams();
    dataset.setSql(statement.sql);
    for (auto it = statement.params.cbegin(); it != statement.params.cend(); ++it)
        dataset.setParam(it.key(), it.value());
    dataset.open();
}
} // namespace

// Closes both datasets first, so a query that fails leaves an empty list and not the rows of the
// previous filter. Each query has its own try block, so one failing does not stop the other.
void TfrmDayAcc::load(bool allStatuses)
{
    FDQueryDep->close();
    FDQueryEdit->close();
    for (QLineEdit* box : {txtTotEditNew, txtTotDep, txtTotDel})
        box->setText(QStringLiteral("0"));
    if (!m_globals || !m_globals->FDMyCN)
        return;
    const DailyAccount::Filter f = filter(allStatuses);
    try {
        openWith(*FDQueryDep, DailyAccount::moneyRows(f));
    } catch (const std::exception& error) {
        // The money list stays empty.
        qCInfo(lcAccounts) << "money rows not read:" << error.what();
    }
    // The statement is optional. When the filter yields none, FDQueryEdit stays closed, and
    // DoSum() leaves the treatments total at 0.
    if (const auto treatments = DailyAccount::treatmentRows(f)) {
        try {
            openWith(*FDQueryEdit, *treatments);
        } catch (const std::exception& error) {
            // The treatments list stays empty.
            qCInfo(lcAccounts) << "treatment rows not read:" << error.what();
        }
    }
    // Must come after the treatments query, since DoSum() adds up the rows of the open
    // FDQueryEdit.
    DoSum();
}

// Fills the boxes from two sources: the money figures from DailyAccount::totals(), run on the
// connection with the current filter, and the treatments figure from the rows already loaded. A
// failure in the first does not prevent the second. All boxes are reset beforehand so no figure of
// an earlier range survives.
void TfrmDayAcc::DoSum()
{
    for (QLineEdit* box : {txtTotEditNew, txtTotDep, txtTotDel, txtTotWit})
        box->setText(QStringLiteral("0"));
    txtBalance->clear();
    if (!m_globals || !m_globals->FDMyCN)
        return;
    try {
        const DailyAccount::Totals day = DailyAccount::totals(*m_globals->FDMyCN, filter(false));
        txtTotDep->setText(Money::text(day.received));
        txtTotWit->setText(Money::text(day.paidOut));
        txtTotDel->setText(Money::text(day.discount));
        // An empty cash box means there were no money rows, while a shown zero means that money
        // came in and went out equally. With 500 received and 120 paid out it shows 380; the
        // discount has its own box.
        if (day.hasMoney)
            txtBalance->setText(Money::text(day.cashBox()));
    } catch (const std::exception& error) {
        // The boxes keep "0".
        qCInfo(lcAccounts) << "totals not read:" << error.what();
    }
    // The treatments total is that of the treatments listed.
    if (FDQueryEdit->isOpen())
        txtTotEditNew->setText(Money::text(DailyAccount::treatmentsTotal(*FDQueryEdit)));
}

// Prepares the same report for preview and design; only the final present() depends on `use`. The
// money rows follow the boxes as they stand now, while the treatments are those of the last load.
// Apart from the logo, any standard exception on the way ends the run with an error message.
void TfrmDayAcc::report(ReportUse use)
{
    try {
        // The account prints every money row of the days and the doctor, posted or not (the rows
        // its figures count, as the screen's boxes do), and the treatments listed; its totals are
        // counted from the rows it prints.
        m_reportDep->clear();
        if (m_globals && m_globals->FDMyCN) {
            const DailyAccount::Statement money = DailyAccount::dayMoneyRows(filter(false));
            MemTable day(QStringLiteral("day"));
            day.loadFromQuery(*m_globals->FDMyCN, money.sql, money.params);
            PartyScreenParts::copyForReport(day, *m_reportDep, {QStringLiteral("Dep"), QStringLiteral("Wit"),
                                                                  QStringLiteral("Del")});
        }
        PartyScreenParts::copyForReport(*FDQueryEdit, *m_reportEdit,
                                        {QStringLiteral("Price"), QStringLiteral("Del"), QStringLiteral("TotalPrice"),
                                         QStringLiteral("TotalUnits")});
        // The engine is local to this call and receives plain pointers to the two member tables,
        // which the form keeps owning. The names given here are those by which a template refers
        // to the data.
        ReportEngine engine;
        engine.registerDataset(QStringLiteral("frxDBDatasetEdit"), m_reportEdit.get());
        engine.registerDataset(QStringLiteral("frxDBDatasetDep"), m_reportDep.get());
        PartyScreenParts::registerClinic(engine, m_globals);
        const QString path = templatePath();
        engine.loadFromFile(path, this);
        // The logo has its own try block because an exception reaching the outer one would abandon
        // the whole report before present().
        try {
            if (m_globals && m_globals->FDQuerySchool && m_globals->FDQuerySchool->isOpen()
                && !m_globals->FDQuerySchool->isEmpty()) {
                const QString logo = m_globals->FDQuerySchool->asString(QStringLiteral("SchoolLogo"));
                if (!logo.isEmpty())
                    engine.setPicture(QStringLiteral("Picture1"), logo);
            }
        } catch (const std::exception& error) {
            // The report prints without the logo.
            qCInfo(lcAccounts) << "logo not loaded:" << error.what();
        }
        const DailyAccount::Totals printed = DailyAccount::listedTotals(*m_reportDep);
        engine.setText(QStringLiteral("MemoSumEdit"), Money::text(DailyAccount::treatmentsTotal(*m_reportEdit)));
        engine.setText(QStringLiteral("MemoSumDep"), Money::text(printed.received));
        engine.setText(QStringLiteral("MemoSumWit"), Money::text(printed.paidOut));
        engine.setText(QStringLiteral("MemoSumDel"), Money::text(printed.discount));
        // Follows the same rule as txtBalance on screen: blank, not zero, when no money row is
        // printed.
        engine.setText(QStringLiteral("MemoSumBox"), printed.hasMoney ? Money::text(printed.cashBox()) : QString());
        m_presenter.present(engine, use, this, path);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
    }
}

void TfrmDayAcc::cmdPrintClick()
{
    report(ReportUse::Preview);
}

void TfrmDayAcc::CmdDesignClick()
{
    report(ReportUse::Design);
}
