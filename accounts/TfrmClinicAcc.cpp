/*
 * Runs the clinic's cash book window: an editable ledger of the account rows between two dates,
 * with three further tabs for account details, balances and the account list. GridLedger keeps the
 * rows in memory and calls the policy set up here to save, delete, fill in new rows and complete
 * typed text, while the SQL comes from CashBook. A change of day or of the boxes above the grid
 * leads to DoSum, which commits pending edits, reloads the rows and refreshes the balance line.
 * m_building holds back these reloads while boxes are set by code, and m_completing keeps a
 * completion from starting another. Database errors in the loads and lookups are logged, and the
 * window stays usable.
 */
#include "accounts/TfrmClinicAcc.h"

#include "accounts/AccountsLog.h"
#include "accounts/rules/CashBook.h"
#include "data/Money.h"
#include "accounts/PartyScreenParts.h"
#include "data/GridLedger.h"
#include "data/GridLedgerView.h"
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/MemTable.h"
#include "platform/db/QueryRows.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/DateBox.h"
#include "platform/dialogs/LookupDialog.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/DayCellDelegate.h"
#include "platform/grid/GridSearchPanel.h"
#include "platform/grid/LayoutStore.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using Kind = LedgerColumn::Kind;

// The current day at midnight in the database's date form.
QVariant today()
{
    return SqlDates::toDb(QDateTime(QDate::currentDate(), QTime(0, 0)));
}

} // namespace

// The order matters. The ledger and its table must exist before buildUi binds the grid to them,
// and the combo box and datasets must exist before openLists fills them. The first DoSum needs the
// date boxes, and restoreLayouts needs the finished grid and its columns. Without globals there is
// no connection, and the window opens with empty lists.
TfrmClinicAcc::TfrmClinicAcc(QWidget* parent, TfrmGlobals* globals)
    : QWidget(parent)
    , m_globals(globals)
    , m_db(m_globals ? m_globals->FDMyCN : nullptr)
{
    setObjectName(QStringLiteral("frmClinicAcc"));
    setWindowTitle(QStringLiteral("Clinic Account"));
    setLayoutDirection(Qt::RightToLeft);
    // Closing destroys the window, so it has to be created with new and no pointer to it may be
    // used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    m_ledger = std::make_unique<GridLedger>(m_db, QStringLiteral("FDMemTableAcc"));
    m_ledger->setPromptParent(this);
    FDMemTableAcc = &m_ledger->table();
    setupLedger();
    buildUi();
    openLists();
    // From here on, changes in the date and doctor boxes reload the rows; filling the doctor list
    // in openLists must not.
    m_building = false;
    DoSum();
    restoreLayouts();
}

// The view was built on references to the ledger and the grid, so it goes first. The ledger is a
// member, released after this body, and the grid is a child widget, deleted later still by the
// QWidget destructor.
TfrmClinicAcc::~TfrmClinicAcc()
{
    delete m_view;
    m_view = nullptr;
}

// Describes the cash book to the ledger: its columns with their defaults, and the callbacks that
// save, delete and complete rows. It runs before buildUi, so the callbacks reach widgets through
// members when they are called and capture none of them here.
void TfrmClinicAcc::setupLedger()
{
    const QString empty = QLatin1String("");
    LedgerPolicy policy;
    policy.columns = {
        // Editing a row keeps the time of day of its date.
        {QStringLiteral("Date"), Kind::Moment, {}, {}},
        {QStringLiteral("Wit"), Kind::Money, 0.0, {}},
        {QStringLiteral("Dep"), Kind::Money, 0.0, {}},
        {QStringLiteral("Del"), Kind::Money, 0.0, {}},
        {QStringLiteral("PatID"), Kind::Integer, 0, {}},
        {QStringLiteral("AccName"), Kind::Text, empty, {}},
        {QStringLiteral("PatName"), Kind::Text, empty, {}},
        {QStringLiteral("Note"), Kind::Text, empty, {}},
        {QStringLiteral("No"), Kind::Text, empty, {}},
        {QStringLiteral("DrNo"), Kind::Text, empty, {}},
        // Every party's rows are listed here: a row keeps its party, kind and posted flag when
        // its other cells are edited.
        {QStringLiteral("MainID"), Kind::Integer, 0, {}},
        {QStringLiteral("Posted"), Kind::Flag, 0, {}},
    };
    policy.roundMoney = Money::round;
    // A row added here is the clinic's own; a row of another party stays that party's.
    policy.write = [this](qint64 key, const QVariantMap& values) {
        // MainID and PatID are taken from the row itself and passed on as its party, which is why
        // both are ledger columns although the grid does not show them.
        return CashBook::save(PartyScreenParts::connected(m_db), key, values, values.value(QStringLiteral("MainID")),
                              values.value(QStringLiteral("PatID")));
    };
    policy.remove = [this](qint64 key) { CashBook::remove(PartyScreenParts::connected(m_db), key); };
    policy.deletion = LedgerPolicy::Deletion::Database;
    policy.newRowValues = [this] {
        // A new row belongs to the day selected in the calendar, while Date1 records the day it is
        // entered: with 3 May selected on 5 May, Date is 3 May and Date1 is 5 May, both at
        // midnight. The doctor comes from the box above the grid. The null tests cover a call made
        // before buildUi has created the calendar and the box.
        const QDate day = MonthCalendar1 ? MonthCalendar1->selectedDate() : QDate::currentDate();
        return QVariantMap{{QStringLiteral("Date"), SqlDates::toDb(QDateTime(day, QTime(0, 0)))},
                           {QStringLiteral("Date1"), today()},
                           {QStringLiteral("Checked"), false},
                           {QStringLiteral("Posted"), false},
                           {QStringLiteral("DrNo"), CmbPlan ? CmbPlan->currentText() : QString()},
                           {QStringLiteral("ClrIndx"), 50},
                           {QStringLiteral("MainID"), 0}};
    };
    policy.deleteQuestion = QStringLiteral("هل تريد حذف هذا السطر من الصندوق؟");
    // The list and the balance follow a delete at once.
    policy.afterDelete = [this] { DoSum(); };
    // The login's user and clinic are read when the ledger calls this, not when the policy is set,
    // so a row gets the values in force at that moment.
    policy.imposedValues = [] {
        return QVariantMap{{QStringLiteral("Checked"), 0},
                           {QStringLiteral("DrID"), G().GUserID},
                           {QStringLiteral("ClinicID"), G().GClinicID}};
    };
    policy.reportErrors = true;
    // Only the balance is refreshed here. DoSum commits pending edits itself, so calling it after
    // a commit could lead back into it.
    policy.afterCommit = [this] { updateBalance(); };
    // Leaving a typed account name or note completes it from the accounts and earlier notes.
    policy.cellLeft = [this](int row, const QString& field) {
        // Completing a cell writes to the table and may open a dialog, which can itself make a
        // cell lose the focus; m_completing stops that second round. The row is checked against
        // the table because it may no longer be there.
        if (m_completing || row < 0 || row >= FDMemTableAcc->recordCount())
            return;
        const QString text = FDMemTableAcc->value(row, field).toString();
        if (text.isEmpty())
            return;
        m_completing = true;
        if (field == QLatin1String("AccName")) {
            // A name that is among the matches exactly as typed is left alone, even when longer
            // names match too. With accounts "Rent" and "Rent 2" found, "Rent" stays as it is, but
            // "Ren" goes on to completeAccountName. The comparison is case-sensitive.
            const QStringList names = accountMatches(text);
            if (!names.contains(text))
                completeAccountName(row, text);
        } else if (field == QLatin1String("Note")) {
            completeNote(row, text);
        }
        // Reached after a failed lookup too, since the functions called above catch its
        // exceptions. If the flag stayed set, no later cell would be completed.
        m_completing = false;
    };
    m_ledger->setPolicy(policy);
}

void TfrmClinicAcc::buildUi()
{
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    MonthCalendar1 = new ArabicCalendar(this);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->setSelectedDate(QDate::currentDate());
    top->addWidget(MonthCalendar1);
    auto* filters = new QHBoxLayout;
    // Both boxes start on the current day, like the calendar, so the first DoSum loads today's
    // rows.
    auto dateBox = [this](const char* name) {
        auto* box = new QDateEdit(QDate::currentDate(), this);
        box->setObjectName(QString::fromLatin1(name));
        setUpDateBox(box, false);
        return box;
    };
    filters->addWidget(new QLabel(QStringLiteral("من تاريخ"), this));
    CmbFDate = dateBox("CmbFDate");
    filters->addWidget(CmbFDate);
    filters->addWidget(new QLabel(QStringLiteral("الى تاريخ"), this));
    CmbLDate = dateBox("CmbLDate");
    filters->addWidget(CmbLDate);
    filters->addWidget(new QLabel(QStringLiteral("الطبيب"), this));
    CmbPlan = new QComboBox(this);
    CmbPlan->setObjectName(QStringLiteral("CmbPlan"));
    CmbPlan->setEditable(true);
    filters->addWidget(CmbPlan);
    top->addLayout(filters, 1);
    root->addLayout(top);

    tabs = new QTabWidget(this);
    cxGrid1 = new DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // The grid shows the ledger's own table, so whatever DoSum loads or a completion writes
    // appears without copying.
    cxGrid1->setDataset(FDMemTableAcc);
    QList<GridColumn> columns;
    // Right-to-left: the first column is the rightmost on screen, so the date leads and the
    // posted flag ends the row, as the ledger walk expects.
    for (const auto& [field, caption] : QList<std::pair<const char*, QString>>{
             {"Date", QStringLiteral("التاريخ")}, {"Dep", QStringLiteral("المقبوض")},
             {"Wit", QStringLiteral("المدفوع")}, {"AccName", QStringLiteral("اسم الحساب")},
             {"Note", QStringLiteral("الملاحظات")}, {"No", QStringLiteral("رقم الوصل")},
             {"DrNo", QStringLiteral("الطبيب")}, {"Posted", QStringLiteral("مرحل")}}) {
        GridColumn column(QString::fromLatin1(field), caption);
        column.footerSum = column.field == QLatin1String("Dep") || column.field == QLatin1String("Wit");
        column.checkBox = column.field == QLatin1String("Posted");
        columns.append(column);
    }
    cxGrid1->setColumns(columns);
    cxGrid1->setFieldDelegate(QStringLiteral("Date"), new DayCellDelegate(cxGrid1)); // the day without its time
    cxGrid1->setColumnWidthOf(QStringLiteral("AccName"), 150);
    cxGrid1->setColumnWidthOf(QStringLiteral("Note"), 180);
    auto* cashPage = new QWidget(this);
    auto* cashLayout = new QVBoxLayout(cashPage);
    cashSearch = new GridSearchPanel(cxGrid1, QStringLiteral("....  ادخل كلمة للبحث عنها"), cashPage);
    cashSearch->setObjectName(QStringLiteral("cashSearch"));
    cashSearch->setFilterRowVisible(false);
    cashLayout->addWidget(cashSearch);
    cashLayout->addWidget(cxGrid1, 1);
    lblBalance = new QLabel(cashPage);
    lblBalance->setObjectName(QStringLiteral("lblBalance"));
    cashLayout->addWidget(lblBalance);
    tabs->addTab(cashPage, QStringLiteral("صندوق العيادة"));

    FDQuerySumAcc = new Dataset(m_db, QStringLiteral("FDQuerySumAcc"), this);
    FDQueryBalance = new Dataset(m_db, QStringLiteral("FDQueryBalance"), this);
    FDQueryAccounts = new Dataset(m_db, QStringLiteral("FDQueryAccounts"), this);
    // The grid is passed by reference to its member pointer, so each call creates the grid and
    // fills in the member.
    auto addTab = [this](DataGrid*& grid, const char* name, Dataset* dataset, const QList<GridColumn>& shown,
                         const QString& caption) {
        grid = new DataGrid(this);
        grid->setObjectName(QString::fromLatin1(name));
        grid->setDataset(dataset);
        grid->setColumns(shown);
        // The member for this call has just been assigned, so the test is false only in the call
        // that creates cxGrid2. The other grids are put straight on a tab and need no page around
        // them.
        if (grid != cxGrid2) {
            tabs->addTab(grid, caption);
            return;
        }
        // The detail tab: its find panel and filter row above the grid.
        auto* page = new QWidget(this);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        detailSearch = new GridSearchPanel(grid, QStringLiteral("....  ادخل كلمة للبحث عنها"), page);
        detailSearch->setObjectName(QStringLiteral("detailSearch"));
        layout->addWidget(detailSearch);
        layout->addWidget(grid, 1);
        tabs->addTab(page, caption);
    };
    addTab(cxGrid2, "cxGrid2", FDQuerySumAcc,
           {GridColumn(QStringLiteral("Date"), QStringLiteral("التاريخ")),
            GridColumn(QStringLiteral("Dep"), QStringLiteral("المقبوض")),
            GridColumn(QStringLiteral("Wit"), QStringLiteral("المدفوع")),
            GridColumn(QStringLiteral("Del"), QStringLiteral("الحسم")),
            GridColumn(QStringLiteral("AccName"), QStringLiteral("اسم الحساب")),
            GridColumn(QStringLiteral("Note"), QStringLiteral("الملاحظات")),
            GridColumn(QStringLiteral("No"), QStringLiteral("الوصل"))},
           QStringLiteral("تفصيلي الحسابات"));
    cxGrid2->setReadOnly(true);
    // The footer totals use the same rounding as the ledger's money columns.
    cxGrid2->setSumRounding(Money::round);
    cxGrid2->setColumnWidthOf(QStringLiteral("Date"), 130); // the day and the time
    cxGrid2->setColumnWidthOf(QStringLiteral("AccName"), 150);
    cxGrid2->setColumnWidthOf(QStringLiteral("Note"), 180);
    for (const char* sum : {"Dep", "Wit", "Del"})
        cxGrid2->setFooterSum(QString::fromLatin1(sum), true);
    addTab(cxGrid3, "cxGrid3", FDQueryBalance,
           {GridColumn(QStringLiteral("Account_Name"), QStringLiteral("اسم الحساب")),
            GridColumn(QStringLiteral("Deposit"), QStringLiteral("المقبوض")),
            GridColumn(QStringLiteral("Withdraw"), QStringLiteral("المدفوع")),
            GridColumn(QStringLiteral("Del"), QStringLiteral("الخصم")),
            GridColumn(QStringLiteral("Balance"), QStringLiteral("الرصيد"))},
           QStringLiteral("أرصدة الحسابات"));
    cxGrid3->setReadOnly(true);
    addTab(cxGrid4, "cxGrid4", FDQueryAccounts,
           {GridColumn(QStringLiteral("Date"), QStringLiteral("التاريخ")),
            GridColumn(QStringLiteral("AccName"), QStringLiteral("اسم الحساب")),
            GridColumn(QStringLiteral("Checked"), QStringLiteral("اظهار الرصيد")),
            GridColumn(QStringLiteral("flg"), QStringLiteral("استثناء من الاحصائيات"))},
           QStringLiteral("الحسابات"));
    cxGrid4->setCheckBoxColumn(QStringLiteral("flg"), true);
    cxGrid4->setColumnWidthOf(QStringLiteral("flg"), 150);
    cxGrid4->setColumnWidthOf(QStringLiteral("AccName"), 150);
    cxGrid4->setCheckBoxColumn(QStringLiteral("Checked"), true);
    // Unlike the two tabs before it, this grid is not made read-only: its two check boxes can be
    // changed, and Acc is named as the table that takes the changes.
    FDQueryAccounts->setUpdateTable(QStringLiteral("Acc"));
    root->addWidget(tabs, 1);

    auto* buttons = new QHBoxLayout;
    cmdGrdSetup = new QPushButton(QStringLiteral("اعداد"), this);
    cmdGrdSetup->setObjectName(QStringLiteral("cmdGrdSetup"));
    cmdGrdSetup->setToolTip(QStringLiteral("اعداد شكل الجدول"));
    CmdSaveGrd = new QPushButton(QStringLiteral("حفظ"), this);
    CmdSaveGrd->setObjectName(QStringLiteral("CmdSaveGrd"));
    CmdSaveGrd->setToolTip(QStringLiteral("حفظ اعداد الجدول"));
    CmdClose = new QPushButton(QStringLiteral("إغلاق"), this);
    CmdClose->setObjectName(QStringLiteral("CmdClose"));
    buttons->addStretch();
    for (QPushButton* button : {cmdGrdSetup, CmdSaveGrd, CmdClose})
        buttons->addWidget(button);
    root->addLayout(buttons);
    connect(cmdGrdSetup, &QPushButton::clicked, this, [this] { cxGrid1->customizeColumns(); });
    connect(CmdSaveGrd, &QPushButton::clicked, this, &TfrmClinicAcc::CmdSaveGrdClick);
    connect(CmdClose, &QPushButton::clicked, this, &QWidget::close);

    m_view = new GridLedgerView(*m_ledger, *cxGrid1, nullptr);
    // When the view asks for a refresh it gets the full DoSum, so edits are committed before the
    // rows are replaced.
    m_view->setRefresh([this] { DoSum(); });
    m_view->setLedgerWalk(QStringLiteral("Posted"), QStringLiteral("Date"));

    connect(MonthCalendar1, &QCalendarWidget::clicked, this, &TfrmClinicAcc::MonthCalendar1Click);
    // The m_building test lets code set several boxes and then reload once, as MonthCalendar1Click
    // does.
    connect(CmbFDate, &QDateEdit::dateChanged, this, [this] { if (!m_building) DoSum(); });
    connect(CmbLDate, &QDateEdit::dateChanged, this, [this] { if (!m_building) DoSum(); });
    connect(CmbPlan, &QComboBox::editTextChanged, this, [this] { if (!m_building) DoSum(); });
}

// Fills the doctor box and opens the three lists behind the other tabs. They are read once here;
// of the three, only the account list is reopened later, after completeAccountName adds an
// account.
void TfrmClinicAcc::openLists()
{
    if (!m_db)
        return;
    try {
        const QueryRows doctors =
            fetchAllRows(*m_db, QStringLiteral("Select Plan From Edit Group By Plan Order By Plan"), {});
        // Null and empty doctors both turn into empty text and are skipped.
        for (const QVector<QVariant>& row : doctors.rows)
            if (!row.value(0).toString().isEmpty())
                CmbPlan->addItem(row.value(0).toString());
        // Adding the first item selected it; index and text are cleared so that new rows do not
        // get that doctor unasked.
        CmbPlan->setCurrentIndex(-1);
        CmbPlan->setEditText(QString());
    } catch (const std::exception& error) {
        qCInfo(lcAccounts) << "doctor list not read:" << error.what();
    }
    const QList<std::pair<Dataset*, QString>> lists{{FDQueryAccounts, CashBook::accountsSql()},
                                                    {FDQuerySumAcc, CashBook::detailSql()},
                                                    {FDQueryBalance, CashBook::balancesSql()}};
    // Each list has its own try block, so a query that fails leaves the remaining tabs to open
    // normally.
    for (const auto& [dataset, sql] : lists) {
        try {
            dataset->setSql(sql);
            dataset->open();
        } catch (const std::exception& error) {
            // That tab stays empty.
            qCInfo(lcAccounts) << "list not opened:" << error.what();
        }
    }
}

// Narrows the range to the clicked day. Without m_building each box would reload by itself, the
// first time with a mixed range: going from day 1 to day 10, CmbFDate would already be 10 while
// CmbLDate is still 1.
void TfrmClinicAcc::MonthCalendar1Click(const QDate& day)
{
    m_building = true;
    MonthCalendar1->setSelectedDate(day);
    CmbFDate->setDate(day);
    CmbLDate->setDate(day);
    m_building = false;
    DoSum();
}

// Reloads the rows for the chosen dates and then the balance line. The balance is refreshed on
// every path, also without a connection or after an error, so it agrees with the rows that are on
// screen.
void TfrmClinicAcc::DoSum()
{
    if (m_db) {
        try {
            // Edits are written before load replaces the rows, or they would be lost. If the
            // commit throws, the load is skipped and the typed values stay in the grid.
            m_ledger->commitPending();
            const CashBook::Statement day = CashBook::dayRows(CmbFDate->date(), CmbLDate->date());
            m_ledger->load(day.sql, day.params);
        } catch (const std::exception& error) {
            // The list keeps what it had.
            qCInfo(lcAccounts) << "cash book not reloaded:" << error.what();
        }
    }
    updateBalance();
}

// Worked out from the rows in memory, so it covers the loaded dates and not the whole cash book.
QString TfrmClinicAcc::balanceText() const
{
    return CashBook::balanceText(*FDMemTableAcc);
}

void TfrmClinicAcc::updateBalance()
{
    // The ledger's callbacks lead here, and the label does not exist until buildUi has made it.
    if (lblBalance)
        lblBalance->setText(balanceText());
}

// Returns the account names that the lookup finds for the text. No connection, a failed query and
// no match all give an empty list, so the caller cannot tell them apart.
QStringList TfrmClinicAcc::accountMatches(const QString& text) const
{
    QStringList names;
    if (!m_db)
        return names;
    try {
        const CashBook::Statement lookup = CashBook::accountLookup(text);
        const QueryRows rows = fetchAllRows(*m_db, lookup.sql, lookup.params);
        const int column = rows.fields.indexOf(QStringLiteral("AccName"));
        for (const QVector<QVariant>& row : rows.rows)
            names.append(row.value(column).toString());
    } catch (const std::exception& error) {
        // No names: the caller offers to add the account.
        qCInfo(lcAccounts) << "account names not looked up:" << error.what();
    }
    return names;
}

// Replaces a partly typed name by a known account, or offers to add it as a new one. True means
// that a name was taken or an account added; false means that the user cancelled or declined, or
// that an error was logged, and the cell then keeps its text. The cellLeft callback ignores the
// result.
bool TfrmClinicAcc::completeAccountName(int row, const QString& text)
{
    try {
        // The lookup of accountMatches is run again as a Dataset, because the chooser works on one
        // and the answer is read from its current row.
        Dataset matches(m_db, QStringLiteral("fm"));
        const CashBook::Statement lookup = CashBook::accountLookup(text);
        matches.setSql(lookup.sql);
        for (auto it = lookup.params.cbegin(); it != lookup.params.cend(); ++it)
            matches.setParam(it.key(), it.value());
        matches.open();
        if (matches.recordCount() > 0) {
            // Several matches: the user picks one; Cancel keeps what was typed.
            if (matches.recordCount() > 1) {
                LookupRequest request;
                request.caption = QStringLiteral("اسم الحساب");
                request.searchField = QStringLiteral("AccName");
                request.shownFields = {QStringLiteral("AccName")};
                if (!Lookup::instance().choose(this, matches, request))
                    return false;
            } else {
                // A single match is taken without asking: if "Ren" finds only "Rent", the cell
                // becomes "Rent". The row is made current because asString below reads the current
                // row.
                matches.setCurrentRow(0);
            }
            const QString chosen = matches.asString(QStringLiteral("AccName"));
            FDMemTableAcc->setValue(row, QStringLiteral("AccName"), chosen);
            // The row carries the account's name in PatName too, so both change together.
            FDMemTableAcc->setValue(row, QStringLiteral("PatName"), chosen);
            return true;
        }
        // No account matches. One is created only after a clear Yes, so that a misspelt name does
        // not become an account unnoticed.
        if (Prompter::instance().question(this, QStringLiteral("هذا الحساب غير موجود هل تريد أضافة هذه الحساب "),
                                          QStringLiteral("إضافة حساب "))
            != Prompter::Answer::Yes)
            return false;
        CashBook::addAccount(*m_db, text, QDateTime::currentDateTime());
        FDMemTableAcc->setValue(row, QStringLiteral("AccName"), text);
        // Reopening reads the list again, so the accounts tab shows the new account at once.
        FDQueryAccounts->close();
        FDQueryAccounts->open();
        return true;
    } catch (const std::exception& error) {
        qCInfo(lcAccounts) << "account not added:" << error.what();
        return false;
    }
}

// Completes a note from earlier ones in the same way as an account name, except that a note
// without a match is simply kept, with no question. A failed lookup also leaves the text as typed.
void TfrmClinicAcc::completeNote(int row, const QString& text)
{
    if (!m_db)
        return;
    try {
        Dataset matches(m_db, QStringLiteral("fn"));
        const CashBook::Statement lookup = CashBook::noteLookup(text);
        matches.setSql(lookup.sql);
        for (auto it = lookup.params.cbegin(); it != lookup.params.cend(); ++it)
            matches.setParam(it.key(), it.value());
        matches.open();
        // A note not used before is normal and stays as written.
        if (matches.recordCount() == 0)
            return;
        if (matches.recordCount() > 1) {
            // Several earlier notes (repeats included): the user picks one; Cancel keeps the text.
            LookupRequest request;
            request.caption = QStringLiteral("الملاحظات");
            request.searchField = QStringLiteral("Note");
            request.shownFields = {QStringLiteral("Note")};
            if (!Lookup::instance().choose(this, matches, request))
                return;
        } else {
            matches.setCurrentRow(0);
        }
        FDMemTableAcc->setValue(row, QStringLiteral("Note"), matches.asString(QStringLiteral("Note")));
    } catch (const std::exception& error) {
        qCInfo(lcAccounts) << "note not looked up:" << error.what();
    }
}

// GridLedger::mayClose decides, given the ledger and the caption of its tab. A refusal has to
// ignore the event: the window is destroyed on closing, and the ledger with its rows goes with it.
void TfrmClinicAcc::closeEvent(QCloseEvent* event)
{
    if (!GridLedger::mayClose(this, {{QStringLiteral("صندوق العيادة"), m_ledger.get()}})) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TfrmClinicAcc::restoreLayouts()
{
    // The grid's file carries no extension; a missing file changes nothing.
    const LayoutStore store(programFolder());
    QString error;
    // The file is looked for first, so a window whose layout was never saved opens without a
    // message; only a file that exists and cannot be restored is reported.
    if (QFile::exists(store.pathOf(gridLayoutFileName())) && !store.restoreGrid(*cxGrid1, gridLayoutFileName(), &error))
        Prompter::instance().error(this, error);
    // Cleared so that a message about the grid is not shown again for the screen layout.
    error.clear();
    if (QFile::exists(store.pathOf(LayoutStore::screenFileName(FormID)))
        && !store.restoreScreen(this, QString::number(FormID), LayoutStore::screenFileName(FormID), {}, &error))
        Prompter::instance().error(this, error);
}

// Saves the grid's columns and the screen's layout under the names that restoreLayouts reads. If
// the grid cannot be saved, the screen is not tried, so at most one message appears.
void TfrmClinicAcc::CmdSaveGrdClick()
{
    const LayoutStore store(programFolder());
    QString error;
    if (!store.saveGrid(*cxGrid1, gridLayoutFileName(), &error)
        || !store.saveScreen(this, QString::number(FormID), LayoutStore::screenFileName(FormID), {}, &error))
        Prompter::instance().error(this, error);
}

// Saving and restoring both take the name from here. If it changes, grid layouts saved earlier are
// no longer found and the default columns appear.
QString TfrmClinicAcc::gridLayoutFileName()
{
    return QString::number(FormID);
}
