/*
 * Shows one patient's account: treatments and payments in two editable grids, each backed by a
 * GridLedger, with totals below and printed statements and invoices. The patient is the current
 * row of the shared patient dataset; when it moves, onPatientMoved leads to loadPatient, which
 * saves old rows, switches m_patId and ends in DoView. DoView turns the filter widgets into
 * queries through currentFilter, and DoSum reads the totals from the database, so only saved rows
 * count. m_quiet is a counter that mutes the widgets' signals while code changes them. Posting,
 * numbering and printing first try to save pending edits.
 */
#include "accounts/TfrmPatAcc.h"

#include "accounts/AccountsLog.h"
#include "accounts/PartyScreenParts.h"
#include "data/Money.h"
#include "data/MoneyWriters.h"
#include "accounts/rules/PartyAccount.h"
#include "data/ReportTemplates.h"
#include "data/GridLedger.h"
#include "data/GridLedgerView.h"
#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/SettingsFiles.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/DateBox.h"
#include "platform/dialogs/NamedWidget.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/DayCellDelegate.h"
#include "platform/grid/GridNavigator.h"
#include "platform/ini/IniFile.h"
#include "platform/report/ReportEngine.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

using Kind = LedgerColumn::Kind;

// The section of the main settings file in which readSettings and writeSettings keep the tax and
// the exchange factor.
const QString kSettingsSection = QStringLiteral("PatAcc");
const QString kPostQuestion = QStringLiteral(" هذا الامر سيحول الاعمال الى أعمال قديمة  ...\r\n");
const QString kInvoiceQuestion = QStringLiteral("  هل تريد اضافة رقم الفاتورة للمريض وحساب الضريبة   ...\r\n");

const QString kDeleteQuestion = QStringLiteral("هل تريد حذف هذا السطر من الحساب؟");

QLineEdit* totalBox(QWidget* parent, const char* name)
{
    QLineEdit* box = PartyScreenParts::totalBox(parent, name);
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumWidth(90);
    return box;
}

// The current day at midnight, the starting date of new rows, whose Date column is of the kind Day
// and has no use for a time.
QDateTime today()
{
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

// A cell offering a list (which may depend on the row), free text allowed unless `fixed`.
class ListDelegate : public QStyledItemDelegate
{
public:
    using Items = std::function<QStringList(const QModelIndex&)>;
    // The list is a function and not a fixed set, and it is called each time an editor opens. That
    // is why the delegates can be made before loadCatalogue has filled the lists.
    ListDelegate(Items items, bool fixed, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_items(std::move(items))
        , m_fixed(fixed)
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* box = new QComboBox(parent);
        box->setEditable(!m_fixed);
        box->addItems(m_items(index));
        return box;
    }
    // A value that is not in the list is put in as free text if the box is editable. A fixed box
    // cannot show it and stays on its first item.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        const QString current = index.data(Qt::DisplayRole).toString();
        const int at = box->findText(current);
        if (at >= 0)
            box->setCurrentIndex(at);
        else if (box->isEditable())
            box->setEditText(current);
    }
    // A fixed list stores numbers: the choice "3" goes into the cell as the integer 3. Text that
    // is no number leaves the cell as it was. An editable list stores the text itself, whether it
    // was picked or typed.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const auto* box = static_cast<QComboBox*>(editor);
        const QString text = box->currentText();
        if (m_fixed) {
            bool ok = false;
            const int number = text.toInt(&ok);
            if (ok)
                model->setData(index, number, Qt::EditRole);
            return;
        }
        model->setData(index, text, Qt::EditRole);
    }

private:
    Items m_items;
    bool m_fixed;
};

// Both ends of the rows' dates, widened to take in every row's date.
void widenRange(const MemTable& table, QDateTime& from, QDateTime& to)
{
    // Looks only at the first and the last row, so the table must be sorted by Date. With both
    // ends at 10 May and rows from 3 January to 8 May, the start moves to 3 January and the end
    // stays at 10 May: the range is only ever widened, never narrowed. An invalid date is passed
    // over.
    if (table.isEmpty() || !table.hasField(QStringLiteral("Date")))
        return;
    const QDateTime first = table.value(0, QStringLiteral("Date")).toDateTime();
    const QDateTime last = table.value(table.recordCount() - 1, QStringLiteral("Date")).toDateTime();
    if (first.isValid() && first < from)
        from = first;
    if (last.isValid() && last > to)
        to = last;
}

} // namespace

// ------------------------------------------------------------------------------------------------

TfrmPatAcc::TfrmPatAcc(QWidget* parent, TfrmGlobals* globals)
    : QWidget(parent)
    , m_globals(globals)
{
    setObjectName(QStringLiteral("frmPatAcc"));
    setWindowTitle(QStringLiteral("حساب المريض"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("Tag", FormID);
    // Stays null without globals; the methods that query the database test for that before they
    // use it.
    m_db = m_globals ? m_globals->FDMyCN : nullptr;
    m_ledgerAcc = std::make_unique<GridLedger>(m_db, QStringLiteral("FDMemTableAcc"));
    m_ledgerEdit = std::make_unique<GridLedger>(m_db, QStringLiteral("FDMemTableEdit"));
    m_ledgerAcc->setPromptParent(this);
    m_ledgerEdit->setPromptParent(this);
    // These point into tables the ledgers own, so they are valid exactly as long as the ledgers
    // are.
    FDMemTableAcc = &m_ledgerAcc->table();
    FDMemTableEdit = &m_ledgerEdit->table();
    m_reportAcc = std::make_unique<MemTable>(QStringLiteral("frxDBDatasetDep"));
    m_reportEdit = std::make_unique<MemTable>(QStringLiteral("frxDBDatasetEdit"));
    // The policies come before the widgets, as buildUi gives the ledgers to the grid views. The
    // functions in the policies therefore test CmbPlan before reading it.
    setupLedgers();
    buildUi();
    // Connected only after buildUi, so the ticks and options set while building do not start a
    // view before a patient is loaded.
    wireFilters();

    // The opening: settings, catalogue lookups, then the current patient.
    readSettings();
    loadCatalogue();
    loadPatient();
    if (m_globals && m_globals->FDQueryPatients) {
        // Connected after the first load. A moved row and a reopened query both end in
        // onPatientMoved, which does nothing if the patient is still the same one.
        connect(m_globals->FDQueryPatients, &AbstractDataset::currentRowChanged, this, &TfrmPatAcc::onPatientMoved);
        connect(m_globals->FDQueryPatients, &Dataset::opened, this, &TfrmPatAcc::onPatientMoved);
    }
}

TfrmPatAcc::~TfrmPatAcc()
{
    // The views refer to the ledgers and the grids; they go first.
    delete m_viewAcc;
    delete m_viewEdit;
    m_viewAcc = nullptr;
    m_viewEdit = nullptr;
}

QString TfrmPatAcc::statementTemplatePath()
{
    return reportTemplatePath(QString::number(FormID) + QStringLiteral(".fr3"));
}

// The invoice's file is the statement's name with a 1 added before the extension: for a FormID of
// 12 the two would be 12.fr3 and 121.fr3.
QString TfrmPatAcc::invoiceTemplatePath()
{
    return reportTemplatePath(QString::number(FormID) + QStringLiteral("1.fr3"));
}

// Building -----------------------------------------------------------------------------------------

void TfrmPatAcc::buildUi()
{
    auto* root = new QVBoxLayout(this);

    // Filters
    auto* filters = new QHBoxLayout;
    auto* planLabel = new QLabel(QStringLiteral("الطبيب"), this);
    CmbPlan = new QComboBox(this);
    CmbPlan->setObjectName(QStringLiteral("CmbPlan"));
    // Editable without insertion: a typed doctor acts as a filter but is not added to the list.
    // CmbListNo and CmbTax work the same way.
    CmbPlan->setEditable(true);
    CmbPlan->setInsertPolicy(QComboBox::NoInsert);
    CmbPlan->setMinimumWidth(120);
    planLabel->setBuddy(CmbPlan);
    auto* fromLabel = new QLabel(QStringLiteral("من"), this);
    CmbFDate = namedDayBox(this, "CmbFDate", QDateTime::currentDateTime());
    auto* toLabel = new QLabel(QStringLiteral("الى"), this);
    CmbLDate = namedDayBox(this, "CmbLDate", QDateTime::currentDateTime());
    chkCash = new QCheckBox(QStringLiteral("كاش"), this);
    chkCash->setObjectName(QStringLiteral("chkCash"));
    chkCash->setChecked(true);
    ChkInsu = new QCheckBox(QStringLiteral("تأمين"), this);
    ChkInsu->setObjectName(QStringLiteral("ChkInsu"));
    ChkInsu->setChecked(true);
    auto* listLabel = new QLabel(QStringLiteral("فاتورة"), this);
    CmbListNo = new QComboBox(this);
    CmbListNo->setObjectName(QStringLiteral("CmbListNo"));
    CmbListNo->setEditable(true); // empty text = no invoice chosen
    CmbListNo->setInsertPolicy(QComboBox::NoInsert);
    CmbListNo->setMinimumWidth(70);
    auto* taxLabel = new QLabel(QStringLiteral("القيمة المضافة"), this);
    CmbTax = new QComboBox(this);
    CmbTax->setObjectName(QStringLiteral("CmbTax"));
    CmbTax->setEditable(true);
    CmbTax->setInsertPolicy(QComboBox::NoInsert);
    CmbTax->addItems({QStringLiteral("0"), QStringLiteral("5")});
    auto* exchangeLabel = new QLabel(QStringLiteral("*"), this);
    txtExcange = new QLineEdit(QStringLiteral("1"), this);
    txtExcange->setObjectName(QStringLiteral("txtExcange"));
    txtExcange->setMaximumWidth(60);
    for (QWidget* w : std::initializer_list<QWidget*>{planLabel, CmbPlan, fromLabel, CmbFDate, toLabel, CmbLDate, chkCash,
                                                      ChkInsu, listLabel, CmbListNo, taxLabel, CmbTax, exchangeLabel,
                                                      txtExcange})
        filters->addWidget(w);
    filters->addStretch();
    root->addLayout(filters);

    // Status options, in their order on screen
    auto* options = new QHBoxLayout;
    Opt0 = namedWidget<QRadioButton>(this, "Opt0", QStringLiteral("عملي"));
    Opt1 = namedWidget<QRadioButton>(this, "Opt1", QStringLiteral("غيري"));
    Opt3 = namedWidget<QRadioButton>(this, "Opt3", QStringLiteral("قديمة"));
    Opt2 = namedWidget<QRadioButton>(this, "Opt2", QStringLiteral("مستقيلا 1"));
    Opt4 = namedWidget<QRadioButton>(this, "Opt4", QStringLiteral("مستقبلا 2"));
    Opt5 = namedWidget<QRadioButton>(this, "Opt5", QStringLiteral("مستقبلا 3"));
    OptAll = namedWidget<QRadioButton>(this, "OptAll", QStringLiteral("عرض الكل"));
    m_statusGroup = new QButtonGroup(this);
    // The group makes the seven options exclude each other and gives wireFilters one signal for
    // all. The loop also sets the order on screen, where Opt3 stands before Opt2; the numbers
    // matter only in currentFilter.
    for (QRadioButton* r : {Opt0, Opt1, Opt3, Opt2, Opt4, Opt5, OptAll}) {
        m_statusGroup->addButton(r);
        options->addWidget(r);
    }
    OptAll->setChecked(true);
    options->addStretch();
    root->addLayout(options);

    // Grids side by side: treatments first (rightmost), payments beside them
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splGrids"));
    buildGrids(splitter);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    root->addWidget(splitter, 1);

    // Totals: new, old beside it
    auto* totals = new QGroupBox(this);
    totals->setObjectName(QStringLiteral("grpTotals"));
    auto* grid = new QGridLayout(totals);
    txtTotEditNew = totalBox(totals, "txtTotEditNew");
    txtTotDep = totalBox(totals, "txtTotDep");
    txtTotDel = totalBox(totals, "txtTotDel");
    txtBalance = totalBox(totals, "txtBalance");
    txtTotEditOld = totalBox(totals, "txtTotEditOld");
    txtTotDepOld = totalBox(totals, "txtTotDepOld");
    txtTotDelOld = totalBox(totals, "txtTotDelOld");
    txtOldBalance = totalBox(totals, "txtOldBalance");
    txtTotEditTax = totalBox(totals, "txtTotEditTax");
    txtBalanceTax = totalBox(totals, "txtBalanceTax");
    const std::pair<QString, QLineEdit*> newBoxes[] = {{QStringLiteral("المعالجات"), txtTotEditNew},
                                                       {QStringLiteral("الدفعات"), txtTotDep},
                                                       {QStringLiteral("الحسم"), txtTotDel},
                                                       {QStringLiteral("الرصيد"), txtBalance}};
    QLineEdit* oldBoxes[] = {txtTotEditOld, txtTotDepOld, txtTotDelOld, txtOldBalance};
    // Each pair takes every second grid column, 0, 2, 4 and 6: the caption in row 0, the new total
    // in row 1 and the old one in row 2. The two arrays must keep the same order, or an old total
    // would stand under the wrong caption.
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(newBoxes[i].first, totals), 0, i * 2);
        grid->addWidget(newBoxes[i].second, 1, i * 2);
        grid->addWidget(oldBoxes[i], 2, i * 2);
    }
    grid->addWidget(new QLabel(QStringLiteral("الرصيد القديم"), totals), 2, 8);
    grid->addWidget(new QLabel(QStringLiteral("معالجات+قيمة"), totals), 0, 10);
    grid->addWidget(txtTotEditTax, 1, 10);
    grid->addWidget(new QLabel(QStringLiteral("رصيد+قيمة"), totals), 0, 11);
    grid->addWidget(txtBalanceTax, 1, 11);
    root->addWidget(totals);

    // Commands
    auto* commands = new QHBoxLayout;
    CmdPost = namedWidget<QPushButton>(this, "CmdPost", QStringLiteral("ترحيل"));
    CmdAddPayments = namedWidget<QPushButton>(this, "CmdAddPayments", QStringLiteral(" دفعة"));
    CmdTreatment = namedWidget<QPushButton>(this, "CmdTreatment", QStringLiteral("المعالجة"));
    cmdPrint = namedWidget<QPushButton>(this, "cmdPrint", QStringLiteral("طباعة كشف حساب"));
    CmdDesign = namedWidget<QPushButton>(this, "CmdDesign", QStringLiteral("تصميم كشف حساب"));
    CmdPrintList = namedWidget<QPushButton>(this, "CmdPrintList", QStringLiteral("طباعة فاتورة"));
    cxButton1 = namedWidget<QPushButton>(this, "cxButton1", QStringLiteral("تصميم فاتورة"));
    CmdClose = namedWidget<QPushButton>(this, "CmdClose", QStringLiteral("اغلاق"));
    for (QPushButton* b : {CmdPost, CmdAddPayments, CmdTreatment, cmdPrint, CmdDesign, CmdPrintList, cxButton1})
        commands->addWidget(b);
    commands->addStretch();
    commands->addWidget(CmdClose);
    root->addLayout(commands);

    connect(CmdPost, &QPushButton::clicked, this, &TfrmPatAcc::CmdPostClick);
    connect(CmdAddPayments, &QPushButton::clicked, this, &TfrmPatAcc::CmdAddPaymentsClick);
    connect(CmdTreatment, &QPushButton::clicked, this, &TfrmPatAcc::CmdTreatmentClick);
    connect(cmdPrint, &QPushButton::clicked, this, &TfrmPatAcc::cmdPrintClick);
    connect(CmdDesign, &QPushButton::clicked, this, &TfrmPatAcc::CmdDesignClick);
    connect(CmdPrintList, &QPushButton::clicked, this, &TfrmPatAcc::CmdPrintListClick);
    connect(cxButton1, &QPushButton::clicked, this, &TfrmPatAcc::cxButton1Click);
    connect(CmdClose, &QPushButton::clicked, this, &TfrmPatAcc::CmdCloseClick);
}

void TfrmPatAcc::buildGrids(QWidget* host)
{
    // A widget created with a splitter as its parent becomes its next pane. The treatments are
    // therefore pane 0 and the payments pane 1, the indexes to which buildUi gives the stretch
    // factors 3 and 2; swapping the two blocks would swap the widths.
    auto* editBox = new QWidget(host);
    auto* editLayout = new QVBoxLayout(editBox);
    editLayout->setContentsMargins(0, 0, 0, 0);
    grdEdit = new DataGrid(editBox);
    grdEdit->setObjectName(QStringLiteral("grdEdit"));
    navEdit = new GridNavigator(editBox);
    navEdit->setObjectName(QStringLiteral("navEdit"));
    navEdit->setButtons(GridNavigator::Moves | GridNavigator::Insert | GridNavigator::Delete | GridNavigator::Post
                        | GridNavigator::Cancel | GridNavigator::Refresh);
    editLayout->addWidget(grdEdit, 1);
    editLayout->addWidget(navEdit);

    auto* accBox = new QWidget(host);
    auto* accLayout = new QVBoxLayout(accBox);
    accLayout->setContentsMargins(0, 0, 0, 0);
    grdAcc = new DataGrid(accBox);
    grdAcc->setObjectName(QStringLiteral("grdAcc"));
    navAcc = new GridNavigator(accBox);
    navAcc->setObjectName(QStringLiteral("navAcc"));
    navAcc->setButtons(GridNavigator::Moves | GridNavigator::Insert | GridNavigator::Delete | GridNavigator::Post
                       | GridNavigator::Cancel | GridNavigator::Refresh);
    accLayout->addWidget(grdAcc, 1);
    accLayout->addWidget(navAcc);

    // Right-to-left: the first column is the rightmost one on screen.
    QList<GridColumn> accColumns = {
        GridColumn(QStringLiteral("Date"), QStringLiteral("التاريخ"), 90),
        GridColumn(QStringLiteral("Dep"), QStringLiteral("المقبوض"), 80),
        GridColumn(QStringLiteral("Del"), QStringLiteral("الحسم"), 70),
        GridColumn(QStringLiteral("Note"), QStringLiteral("ملاحظات"), 140),
        GridColumn(QStringLiteral("No"), QStringLiteral("رقم الوصل"), 70),
        GridColumn(QStringLiteral("verNo"), QStringLiteral("ر.فاتورة"), 60),
        GridColumn(QStringLiteral("Posted"), QStringLiteral("قديمة"), 50),
    };
    // Positions 1 and 2 are Dep and Del, and the last column is Posted. A column inserted before
    // them has to move these indexes too.
    accColumns[1].footerSum = true;
    accColumns[2].footerSum = true;
    accColumns.last().checkBox = true;
    grdAcc->setColumns(accColumns);
    grdAcc->setIndicatorVisible(false);

    QList<GridColumn> editColumns = {
        GridColumn(QStringLiteral("Date"), QStringLiteral("التاريخ"), 90),
        GridColumn(QStringLiteral("Main"), QStringLiteral("المعالجة"), 100),
        GridColumn(QStringLiteral("Sub1"), QStringLiteral("المادة"), 100),
        GridColumn(QStringLiteral("Note"), QStringLiteral("الملاحظات"), 100),
        GridColumn(QStringLiteral("DentName"), QStringLiteral("رقم السن"), 70),
        GridColumn(QStringLiteral("clrndx"), QStringLiteral("عمل"), 45),
        GridColumn(QStringLiteral("Price"), QStringLiteral("سعر المعالجة"), 80),
        GridColumn(QStringLiteral("DentCount"), QStringLiteral("العدد"), 50),
        GridColumn(QStringLiteral("Del"), QStringLiteral("الحسم"), 60),
        GridColumn(QStringLiteral("TotalPrice"), QStringLiteral("الاجمالي"), 80),
        GridColumn(QStringLiteral("verNo"), QStringLiteral("ر.فاتورة"), 60),
        GridColumn(QStringLiteral("TotalUnits"), QStringLiteral("مع القيمة"), 80),
        GridColumn(QStringLiteral("Checked"), QStringLiteral("كاش"), 45),
    };
    // Found by field name, so these footer sums survive a change in the order of the columns.
    for (const char* summed : {"Price", "Del", "TotalPrice", "TotalUnits"})
        for (GridColumn& c : editColumns)
            if (c.field == QLatin1String(summed))
                c.footerSum = true;
    editColumns.last().checkBox = true;
    grdEdit->setColumns(editColumns);
    grdEdit->setIndicatorVisible(true);

    auto* dayAcc = new DayCellDelegate(grdAcc);
    grdAcc->setFieldDelegate(QStringLiteral("Date"), dayAcc);
    auto* dayEdit = new DayCellDelegate(grdEdit);
    grdEdit->setFieldDelegate(QStringLiteral("Date"), dayEdit);
    // The only fixed list: nothing but 0 to 5 can be chosen, and the cell receives an integer.
    grdEdit->setFieldDelegate(QStringLiteral("clrndx"),
                              new ListDelegate([](const QModelIndex&) {
                                  return QStringList{"0", "1", "2", "3", "4", "5"};
                              }, true, grdEdit));
    // Reads m_groups when the editor opens, since loadCatalogue fills it only after the grids are
    // built.
    grdEdit->setFieldDelegate(QStringLiteral("Main"),
                              new ListDelegate([this](const QModelIndex&) { return m_groups; }, false, grdEdit));
    // The items offered depend on the group in the same row: its Main text gives a code through
    // m_groupCodes, and the code gives the items. If the row says "Crown" and that group has the
    // code "7", the cell offers the items stored under "7". Other text can still be typed.
    grdEdit->setFieldDelegate(QStringLiteral("Sub1"), new ListDelegate([this](const QModelIndex& index) {
        const QString group = FDMemTableEdit->value(index.row(), QStringLiteral("Main")).toString();
        return m_itemsByCode.value(m_groupCodes.value(group));
    }, false, grdEdit));

    m_viewAcc = new GridLedgerView(*m_ledgerAcc, *grdAcc, navAcc);
    // Refresh in either grid reloads both lists, so treatments, payments and totals stay on the
    // same filter.
    m_viewAcc->setRefresh([this] { DoView(); });
    m_viewAcc->setLedgerWalk(QStringLiteral("Posted"), QStringLiteral("Date"));
    m_viewEdit = new GridLedgerView(*m_ledgerEdit, *grdEdit, navEdit);
    m_viewEdit->setRefresh([this] { DoView(); });
    m_viewEdit->setLedgerWalk(QStringLiteral("Posted"), QStringLiteral("Date"));
}

// Describes to each ledger how its rows are made, completed, written and deleted. Most of the
// functions capture this and read m_patId, m_patName and the doctor box when they run, not now. A
// pending row is thus written for whichever patient is current at that moment, which is why
// loadPatient has to save before it changes m_patId.
void TfrmPatAcc::setupLedgers()
{
    const QString empty = QLatin1String("");

    LedgerPolicy acc;
    acc.columns = {
        {QStringLiteral("Date"), Kind::Day, {}, {}},
        {QStringLiteral("Dep"), Kind::Money, 0.0, {}},
        {QStringLiteral("Del"), Kind::Money, 0.0, {}},
        {QStringLiteral("Note"), Kind::Text, empty, {}},
        {QStringLiteral("No"), Kind::Text, empty, {}},
        {QStringLiteral("DrNo"), Kind::Text, empty, {}},
        {QStringLiteral("Posted"), Kind::Flag, 0, {}},
        {QStringLiteral("verNo"), Kind::Integer, 0, {}},
    };
    acc.roundMoney = Money::round;
    // The payment is the patient's shown (kind 0 and his id), whatever the row holds.
    acc.write = [this](qint64 key, const QVariantMap& values) {
        const PartyAccount::Party patient{PartyAccount::Kind::Patient, m_patId};
        // A key below 1 marks a row the database does not have yet: it is inserted and the new key
        // is returned. An existing row is updated and keeps its key. storedKeys draws the same
        // line.
        if (key < 1)
            return AccountsWriter::insert(PartyScreenParts::connected(m_db), patient, values);
        AccountsWriter::update(PartyScreenParts::connected(m_db), patient, key, values);
        return key;
    };
    acc.remove = [this](qint64 key) {
        AccountsWriter::remove(PartyScreenParts::connected(m_db), {PartyAccount::Kind::Patient, m_patId}, key);
    };
    acc.deletion = LedgerPolicy::Deletion::Database;
    // The starting values of a payment typed into the grid. DrNo takes the text of the doctor box,
    // so the new row carries the doctor the view is filtered by.
    acc.newRowValues = [this] {
        return QVariantMap{{QStringLiteral("PatID"), m_patId},
                           {QStringLiteral("Date"), today()},
                           {QStringLiteral("Date1"), today()},
                           {QStringLiteral("Checked"), false},
                           {QStringLiteral("Posted"), false},
                           {QStringLiteral("AccName"), m_patName},
                           {QStringLiteral("PatName"), m_patName},
                           {QStringLiteral("DrNo"), CmbPlan ? CmbPlan->currentText() : QString()},
                           {QStringLiteral("ClrIndx"), 0},
                           {QStringLiteral("Dep"), 0},
                           {QStringLiteral("Wit"), 0},
                           {QStringLiteral("Del"), 0}};
    };
    // The names, the user and the clinic are the screen's, whatever the row holds.
    acc.imposedValues = [this] {
        return QVariantMap{{QStringLiteral("Wit"), 0},
                           {QStringLiteral("AccName"), m_patName},
                           {QStringLiteral("PatName"), m_patName},
                           {QStringLiteral("Checked"), 0},
                           {QStringLiteral("DrID"), G().GUserID},
                           {QStringLiteral("ClinicID"), G().GClinicID}};
    };
    acc.deleteQuestion = kDeleteQuestion;
    acc.commitOnColumnChange = true;
    acc.reportErrors = true;
    // DoSum reads from the database, so it has to wait until the row has been written.
    acc.afterCommit = [this] { DoSum(); };
    m_ledgerAcc->setPolicy(acc);

    LedgerPolicy edit;
    edit.columns = {
        {QStringLiteral("PatNo"), Kind::Integer, 0, {}},
        {QStringLiteral("Code"), Kind::Text, empty, {}},
        {QStringLiteral("PatName"), Kind::Text, empty, {}},
        {QStringLiteral("Date"), Kind::Day, {}, {}},
    };
    for (const char* text : {"Main", "Sub1", "Plan", "MatColor", "FirstDentName", "LastDentName", "Sub2", "DentName", "Note",
                             "ObjectName"})
        edit.columns.append({QString::fromLatin1(text), Kind::Text, empty, {}});
    for (const char* integer : {"MainID", "DentCount", "QurtOfCircle", "ClrNDX", "TfClrNDX", "TrClrNDX", "verNo"})
        edit.columns.append({QString::fromLatin1(integer), Kind::Integer, 0, {}});
    // The unit price and the exchange factor are rates; the totals and the discount are money.
    for (const char* number : {"Price", "Units"})
        edit.columns.append({QString::fromLatin1(number), Kind::Number, 0.0, {}});
    for (const char* money : {"Del", "TotalPrice", "TotalUnits"})
        edit.columns.append({QString::fromLatin1(money), Kind::Money, 0.0, {}});
    for (const char* colour : {"MasterClr", "Clr", "Hclr", "TFClr", "TRClr"})
        edit.columns.append({QString::fromLatin1(colour), Kind::Integer, 255, {}});
    edit.columns.append({QStringLiteral("Hach"), Kind::Integer, 1, {}});
    edit.columns.append({QStringLiteral("Posted"), Kind::Flag, 0, {}});
    edit.columns.append({QStringLiteral("Checked"), Kind::Flag, 0, {}});
    edit.roundMoney = Money::round;
    // A treatment row is the patient's shown, whatever its PatID cell holds.
    edit.write = [this](qint64 key, const QVariantMap& values) {
        // The same split as for payments, at key 1, with m_patId as the owner of the row.
        if (key < 1)
            return EditWriter::insert(PartyScreenParts::connected(m_db), m_patId, values);
        EditWriter::update(PartyScreenParts::connected(m_db), m_patId, key, values);
        return key;
    };
    edit.remove = [this](qint64 key) { EditWriter::remove(PartyScreenParts::connected(m_db), m_patId, key); };
    edit.deletion = LedgerPolicy::Deletion::Database;
    edit.newRowValues = [this] {
        // Plan comes from the doctor box, and DentCount starts at 1 and not at 0. The loops below
        // add only keys that this map does not set, so their order against it makes no difference.
        QVariantMap v{{QStringLiteral("PatID"), m_patId},
                      {QStringLiteral("PatNo"), m_patNo},
                      {QStringLiteral("Date"), today()},
                      {QStringLiteral("clrndx"), 0},
                      {QStringLiteral("Checked"), 0},
                      {QStringLiteral("Posted"), 0},
                      {QStringLiteral("PatName"), m_patName},
                      {QStringLiteral("Plan"), CmbPlan ? CmbPlan->currentText() : QString()},
                      {QStringLiteral("QurtOfCircle"), QVariant()},
                      {QStringLiteral("DentCount"), 1},
                      {QStringLiteral("Hach"), 1}};
        for (const char* text : {"Code", "Main", "MatColor", "FirstDentName", "LastDentName", "Sub2", "DentName", "Note",
                                 "ObjectName"})
            v.insert(QString::fromLatin1(text), QString(QLatin1String("")));
        for (const char* zero : {"MainID", "Price", "Units", "Del", "TotalPrice", "TotalUnits", "TfClrNDX", "TrClrNDX", "verNo"})
            v.insert(QString::fromLatin1(zero), 0);
        for (const char* colour : {"Clr", "MasterClr", "Hclr", "TFClr", "TRClr"})
            v.insert(QString::fromLatin1(colour), 255);
        return v;
    };
    edit.imposedValues = [] { return QVariantMap{{QStringLiteral("DrNo"), QString(QLatin1String(""))}}; };
    edit.deleteQuestion = kDeleteQuestion;
    edit.commitOnColumnChange = true;
    edit.reportErrors = true;
    edit.afterCommit = [this] { DoSum(); };
    // Leaving a price cell recomputes its neighbours in the same row.
    edit.cellLeft = [this](int row, const QString& field) { onEditCellLeft(row, field); };
    m_ledgerEdit->setPolicy(edit);

    // A delete changes the totals at once.
    for (MemTable* table : {FDMemTableAcc, FDMemTableEdit})
        connect(table, &QAbstractItemModel::rowsRemoved, this, [this] {
            // Loads replace rows too, but they run under m_quiet and the totals follow once at
            // their end; only a removal outside them sums here.
            if (!m_quiet)
                DoSum();
        });
}

void TfrmPatAcc::wireFilters()
{
    // Shared by the filters that change which rows are listed. The test on m_quiet keeps a refill
    // of the boxes from reloading the grids halfway through.
    auto view = [this] {
        if (!m_quiet)
            DoView();
    };
    // One change of option sends this signal twice, off for the old button and on for the new one;
    // only the second counts, so the view is loaded once. OptAll goes to ViewAll, which loads
    // without the filters, and the others go to DoView.
    connect(m_statusGroup, &QButtonGroup::buttonToggled, this, [this](QAbstractButton* b, bool on) {
        if (!on || m_quiet)
            return;
        if (b == OptAll)
            ViewAll();
        else
            DoView();
    });
    // clicked comes only from the user, unlike toggled, so setting a tick in code does not reload
    // the view.
    connect(chkCash, &QCheckBox::clicked, this, view);
    connect(ChkInsu, &QCheckBox::clicked, this, view);
    // The box is editable, so this fires at each typed character and not only when a list entry is
    // picked.
    connect(CmbPlan, &QComboBox::currentTextChanged, this, view);
    connect(CmbTax, &QComboBox::currentTextChanged, this, view);
    connect(CmbListNo, &QComboBox::currentTextChanged, this, view);
    auto sum = [this] {
        if (!m_quiet)
            DoSum();
    };
    // A new date only recomputes the totals; the lists stay as they are until the next view.
    connect(CmbFDate, &QDateTimeEdit::dateTimeChanged, this, sum);
    connect(CmbLDate, &QDateTimeEdit::dateTimeChanged, this, sum);
}

// Settings and lookups ---------------------------------------------------------------------------

void TfrmPatAcc::readSettings()
{
    const IniFile ini(SettingsFiles::mainIni());
    // Setting the tax text would otherwise run DoView before the first patient is loaded. The
    // exchange factor has no such connection and takes effect only when an invoice is numbered.
    ++m_quiet;
    CmbTax->setEditText(ini.readString(kSettingsSection, QStringLiteral("Tax"), QStringLiteral("0")));
    txtExcange->setText(ini.readString(kSettingsSection, QStringLiteral("Ext"), QStringLiteral("1")));
    --m_quiet;
}

// Called by the close button alone. The second value is written only if the first one was, and a
// failure is shown with the file's own message.
void TfrmPatAcc::writeSettings()
{
    IniFile ini(SettingsFiles::mainIni());
    if (!ini.writeString(kSettingsSection, QStringLiteral("Tax"), CmbTax->currentText())
        || !ini.writeString(kSettingsSection, QStringLiteral("Ext"), txtExcange->text()))
        Prompter::instance().error(this, ini.lastError());
}

// Fills three members the list cells use: m_groups for the names in their order, m_groupCodes from
// name to code, and m_itemsByCode from code to items.
void TfrmPatAcc::loadCatalogue()
{
    if (!m_db)
        return;
    try {
        Dataset groups(m_db, QStringLiteral("FDQueryMain"));
        groups.setSql(QStringLiteral("Select main,mnuCode,Posted from MainEdit Group By main,mnuCode,Posted "));
        groups.open();
        for (int r = 0; r < groups.recordCount(); ++r) {
            const QString main = groups.value(r, QStringLiteral("main")).toString();
            // Posted is part of the grouping, so a group with both posted and unposted items comes
            // back twice, say (Crown, 7, 0) and (Crown, 7, 1). The first one is kept and the rest
            // are skipped, which leaves each name in the list once.
            if (main.isEmpty() || m_groupCodes.contains(main))
                continue;
            m_groups << main;
            m_groupCodes.insert(main, groups.value(r, QStringLiteral("mnuCode")).toString());
        }
        Dataset items(m_db, QStringLiteral("FDQuerySub"));
        items.setSql(QStringLiteral("Select * From MainEdit Where Posted order by mnucode"));
        items.open();
        for (int r = 0; r < items.recordCount(); ++r) {
            // Items without a sub1 text are left out. The rest are gathered under their mnuCode,
            // the key that the Sub1 cell reaches through the group's code.
            const QString sub = items.value(r, QStringLiteral("sub1")).toString();
            if (!sub.isEmpty())
                m_itemsByCode[items.value(r, QStringLiteral("mnuCode")).toString()] << sub;
        }
    } catch (const std::exception& error) {
        // The lists only help typing: the cells accept free text without them.
        qCInfo(lcAccounts) << "catalogue lists not read:" << error.what();
    }
}

// Patient load -----------------------------------------------------------------------------------

void TfrmPatAcc::onPatientMoved()
{
    // Compares the id under the cursor, or 0 without a current row, with the patient shown. If
    // they are equal nothing is reloaded, so reopening the patient query leaves typed rows and
    // filters alone. m_patientLoaded lets the first load through even when the id is 0, the value
    // m_patId takes without a patient.
    if (!m_globals || !m_globals->FDQueryPatients)
        return;
    const Dataset* patients = m_globals->FDQueryPatients;
    const qint64 id = patients->currentRow() < 0 ? 0 : patients->asInt(QStringLiteral("PatID"));
    if (m_patientLoaded && id == m_patId)
        return;
    loadPatient();
}

// Moves the whole screen to the current patient. The old rows are committed first, then the id,
// number and name change, then the invoice numbers, the date range, the doctors and the rows are
// read, in that order. Without a current row m_patId is 0 and the screen shows no patient's rows.
void TfrmPatAcc::loadPatient()
{
    // Rows edited for the previous patient are written while they still carry his owner values;
    // a row that cannot be saved is dropped with a warning, never shown under the next patient.
    m_ledgerAcc->commitBeforeOwnerChange(GridLedger::OwnerChange::Drop);
    m_ledgerEdit->commitBeforeOwnerChange(GridLedger::OwnerChange::Drop);
    // Kept so that a real change of patient can be told from a reload of the same one.
    const qint64 previous = m_patId;
    m_patId = 0;
    m_patNo = 0;
    QString first;
    QString last;
    if (m_globals && m_globals->FDQueryPatients && m_globals->FDQueryPatients->currentRow() >= 0) {
        const Dataset* patients = m_globals->FDQueryPatients;
        m_patId = patients->asInt(QStringLiteral("PatID"));
        m_patNo = patients->asInt(QStringLiteral("PatNo"));
        first = patients->asString(QStringLiteral("FirstName"));
        last = patients->asString(QStringLiteral("LastName"));
    }
    m_patName = first + QLatin1Char(' ') + last;
    m_patientLoaded = true;
    // Stays true until the end of this method. Meanwhile load() discards rows left in the ledgers
    // and loadInvoiceList drops the chosen number; for the same patient both are kept.
    m_patientChanging = previous != m_patId;
    setWindowTitle(QStringLiteral("حساب المريض:") + first + QLatin1Char(' ') + last);

    ++m_quiet;
    loadInvoiceList();
    --m_quiet;
    // Sets the date range and the doctor list without loading rows, as DoView is about to load
    // them. It must come first, because DoView reads the date boxes through currentFilter.
    viewAll(false);
    // Every patient opens on Opt0. Checking it runs DoView through the group's signal, but an
    // option already checked sends none, so the other branch calls DoView itself. Either way the
    // view is loaded once, provided m_quiet is back at 0 here.
    if (!Opt0->isChecked()) {
        Opt0->setChecked(true); // runs DoView
    } else {
        DoView();
    }
    m_patientChanging = false;
}

// Refills the chooser under m_quiet, since clearing it and setting its text would each start a
// view. The counter nests, so loadPatient may hold it as well.
void TfrmPatAcc::loadInvoiceList()
{
    ++m_quiet;
    const QString chosen = CmbListNo->currentText();
    CmbListNo->clear();
    if (m_db && m_patId > 0) {
        try {
            for (qint64 number : AccountRules::invoiceNumbers(*m_db, m_patId))
                CmbListNo->addItem(QString::number(number));
        } catch (const std::exception& error) {
            // An empty chooser: every invoice is still reachable through the rows themselves.
            qCInfo(lcAccounts) << "invoice numbers not read:" << error.what();
        }
    }
    // Filling the box may have selected an entry; with no index set, the text below alone decides
    // the invoice filter.
    CmbListNo->setCurrentIndex(-1);
    // The same patient keeps the chosen number; another patient starts without one.
    CmbListNo->setEditText(m_patientChanging ? QString() : chosen);
    --m_quiet;
}

// Only the list is replaced: the text in the box, which is the filter, is put back, even if the
// doctor is not in the new list.
void TfrmPatAcc::fillDoctorList(const QStringList& doctors)
{
    ++m_quiet;
    const QString text = CmbPlan->currentText();
    CmbPlan->clear();
    CmbPlan->addItems(doctors);
    CmbPlan->setCurrentIndex(-1);
    CmbPlan->setEditText(text);
    --m_quiet;
}

void TfrmPatAcc::load(GridLedger& ledger, const QString& sql, const QVariantMap& params)
{
    // Rows with changes are written before the view is replaced, so nothing typed is lost; a row
    // left of another patient never stays in this one's grid.
    ledger.commitPending();
    // Within a change of patient the remaining rows belong to the previous one and are discarded.
    // Otherwise a row that could not be saved is kept for the user to correct.
    ledger.load(sql, params, m_patientChanging ? GridLedger::UnsavedRows::Discard : GridLedger::UnsavedRows::Keep);
}

void TfrmPatAcc::ViewAll()
{
    viewAll(true);
}

// With rows it loads the patient's whole account regardless of the filters and shows the history
// totals. Without rows it only asks the database for the first and last dates. Both ways set the
// date boxes and refresh the doctor list. Each query has its own handler, so one that fails is
// logged and the others still run.
void TfrmPatAcc::viewAll(bool withRows)
{
    ++m_quiet;
    // Both ends start at the present moment, so the range always includes now, even for a patient
    // without rows.
    QDateTime from = QDateTime::currentDateTime();
    QDateTime to = from;
    const QVariantMap params{{QStringLiteral("P1"), m_patId}};
    if (m_db && !withRows) {
        try {
            // The range the rows would give: their first and last dates.
            const PartyAccount::Span span = PartyAccount::span(*m_db, {PartyAccount::Kind::Patient, m_patId});
            if (span.first.isValid() && QDateTime(span.first, QTime(0, 0)) < from)
                from = QDateTime(span.first, QTime(0, 0));
            // The end of the day is used so that the whole last day is covered. At 14:00 on 10
            // May, a last row of 10 May moves the end to 23:59:59, while one of 8 May leaves it at
            // 14:00.
            if (span.last.isValid() && QDateTime(span.last, QTime(23, 59, 59)) > to)
                to = QDateTime(span.last, QTime(23, 59, 59));
        } catch (const std::exception& error) {
            qCInfo(lcAccounts) << "date range not read:" << error.what();
        }
    }
    if (m_db && withRows) {
        try {
            const PartyAccount::Statement all =
                PartyAccount::moneyRows({PartyAccount::Kind::Patient, m_patId}, std::nullopt, std::nullopt);
            load(*m_ledgerAcc, all.sql, all.params);
            widenRange(*FDMemTableAcc, from, to);
        } catch (const std::exception& error) {
            qCInfo(lcAccounts) << "payments not loaded:" << error.what();
        }
        try {
            load(*m_ledgerEdit, QStringLiteral(" Select * From Edit Where PatID=:P1  Order By Date "), params);
            widenRange(*FDMemTableEdit, from, to);
        } catch (const std::exception& error) {
            qCInfo(lcAccounts) << "treatments not loaded:" << error.what();
        }
    }
    if (m_db) {
        try {
            Dataset doctors(m_db, QStringLiteral("FDQueryPlan"));
            doctors.setSql(QStringLiteral("Select Plan From Edit Where PatID=:P1 Group By Plan"));
            doctors.setParam(QStringLiteral("P1"), m_patId);
            doctors.open();
            QStringList names;
            for (int r = 0; r < doctors.recordCount(); ++r)
                if (!doctors.value(r, QStringLiteral("Plan")).isNull())
                    names << doctors.value(r, QStringLiteral("Plan")).toString();
            fillDoctorList(names);
        } catch (const std::exception& error) {
            qCInfo(lcAccounts) << "doctor list not read:" << error.what();
        }
    }
    // Still under m_quiet: each of these two would otherwise run DoSum, the first with only one
    // end of the new range in place.
    CmbFDate->setDateTime(from);
    CmbLDate->setDateTime(to);
    resetTotals();
    // The history totals replace the zeros just set, and the false keeps the two tax boxes at 0.
    // If the query fails, all the boxes stay at 0.
    if (m_db && withRows) {
        try {
            showTotals(AccountRules::historyTotals(*m_db, m_patId), false);
        } catch (const std::exception& error) {
            qCInfo(lcAccounts) << "history totals not read:" << error.what();
        }
    }
    --m_quiet;
}

// The one place where the widgets become a filter. DoView, DoSum and the invoice print all use it,
// so lists, totals and reprints read the same choices.
AccountRules::Filter TfrmPatAcc::currentFilter() const
{
    AccountRules::Filter f;
    f.patId = m_patId;
    f.from = CmbFDate->date();
    f.to = CmbLDate->date();
    f.doctor = CmbPlan->currentText();
    f.cash = chkCash->isChecked();
    f.insurance = ChkInsu->isChecked();
    // Status is the number of the checked option from Opt1 to Opt5, and 0 when none of them is
    // checked. Opt3 also turns on showPosted, so it sets two fields of the filter.
    f.status = Opt5->isChecked() ? 5 : Opt4->isChecked() ? 4 : Opt3->isChecked() ? 3 : Opt2->isChecked() ? 2
               : Opt1->isChecked() ? 1 : 0;
    f.showPosted = Opt3->isChecked();
    bool ok = false;
    // Only a whole number sets the invoice: " 12 " gives 12, while an empty box or "12a" leaves it
    // unset. CmdPrintListClick relies on this, as a set invoice means a reprint there.
    const qint64 invoice = CmbListNo->currentText().trimmed().toLongLong(&ok);
    if (ok)
        f.invoice = invoice;
    return f;
}

// Reloads both lists for the current filter, then the totals. Pending rows are committed inside
// load() before their grid is replaced. A failure is shown, and the code after the handler still
// releases m_quiet and refreshes the totals.
void TfrmPatAcc::DoView()
{
    if (!m_db)
        return;
    // Replacing the rows may signal removals; muted, they do not each run DoSum, which follows
    // once at the end.
    ++m_quiet;
    try {
        FDMemTableAcc->setFiltered(false);
        FDMemTableEdit->setFiltered(false);
        const AccountRules::Filter filter = currentFilter();
        const AccountRules::Query payments = AccountRules::paymentsView(filter);
        load(*m_ledgerAcc, payments.sql, payments.params);
        if (const auto treatments = AccountRules::treatmentsView(filter)) {
            load(*m_ledgerEdit, treatments->sql, treatments->params);
        } else {
            // Neither cash nor insurance: no treatment is shown.
            load(*m_ledgerEdit, QStringLiteral(" Select * From Edit Where PatID=:P1 And 1=0"), {{QStringLiteral("P1"), m_patId}});
        }
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
    --m_quiet;
    DoSum();
}

void TfrmPatAcc::resetTotals()
{
    for (QLineEdit* box : {txtTotEditNew, txtTotDep, txtTotDel, txtTotEditOld, txtTotDepOld, txtTotDelOld, txtTotEditTax,
                           txtBalanceTax, txtBalance, txtOldBalance})
        box->setText(QStringLiteral("0"));
}

// Fills all ten boxes. Without tax the two tax boxes show 0 whatever the totals hold, which is how
// viewAll shows the history.
void TfrmPatAcc::showTotals(const PartyAccount::Totals& t, bool withTax)
{
    const auto formatNumber = [](double value) { return Money::text(value); };
    txtTotEditNew->setText(formatNumber(t.itemsNew));
    txtTotDep->setText(formatNumber(t.paidNew));
    txtTotDel->setText(formatNumber(t.delNew));
    txtTotEditOld->setText(formatNumber(t.itemsOld));
    txtTotDepOld->setText(formatNumber(t.paidOld));
    txtTotDelOld->setText(formatNumber(t.delOld));
    txtBalance->setText(formatNumber(t.balance()));
    txtOldBalance->setText(formatNumber(t.oldBalance()));
    txtTotEditTax->setText(withTax ? formatNumber(t.itemsTax) : QStringLiteral("0"));
    txtBalanceTax->setText(withTax ? formatNumber(t.balanceTax()) : QStringLiteral("0"));
}

void TfrmPatAcc::DoSum()
{
    // Clearing first means that a failed query leaves zeros and not the figures of the previous
    // patient or filter.
    resetTotals();
    if (!m_db)
        return;
    try {
        showTotals(AccountRules::periodTotals(*m_db, currentFilter()), true);
    } catch (const std::exception& error) {
        // The boxes stay at "0".
        qCInfo(lcAccounts) << "totals not read:" << error.what();
    }
}

// Editing ----------------------------------------------------------------------------------------

void TfrmPatAcc::onEditCellLeft(int row, const QString& field)
{
    // Fields that play no part in the price calculation give no value and end here, as does a row
    // that is no longer in the table.
    const std::optional<AccountRules::PriceCell> cell = TreatmentTotal::fieldOf(field);
    if (!cell || row < 0 || row >= FDMemTableEdit->recordCount())
        return;
    try {
        AccountRules::PriceRow prices;
        prices.price = FDMemTableEdit->value(row, QStringLiteral("Price"));
        prices.dentCount = FDMemTableEdit->value(row, QStringLiteral("DentCount"));
        prices.del = FDMemTableEdit->value(row, QStringLiteral("Del"));
        prices.totalPrice = FDMemTableEdit->value(row, QStringLiteral("TotalPrice"));
        prices.totalUnits = FDMemTableEdit->value(row, QStringLiteral("TotalUnits"));
        prices.verNo = FDMemTableEdit->value(row, QStringLiteral("verNo"));
        prices.units = FDMemTableEdit->value(row, QStringLiteral("Units"));
        // A tax text that is no number counts as 0 here, so editing goes on; AddVerNo refuses the
        // same text.
        prices.invoiceTax = AccountRules::taxRate(CmbTax->currentText()).value_or(0.0);
        // Works in place on the copies gathered above; the cell just left tells it which value the
        // user changed.
        AccountRules::leaveCell(prices, *cell);
        const std::pair<const char*, QVariant*> results[] = {{"Price", &prices.price},
                                                             {"DentCount", &prices.dentCount},
                                                             {"Del", &prices.del},
                                                             {"TotalPrice", &prices.totalPrice},
                                                             {"TotalUnits", &prices.totalUnits}};
        // Writes back only results that differ from the cell, so a value that came out the same is
        // not set again. verNo and Units go into the calculation but are not among the results.
        for (const auto& [name, value] : results) {
            const QString f = QString::fromLatin1(name);
            if (FDMemTableEdit->value(row, f) != *value)
                FDMemTableEdit->setValue(row, f, *value);
        }
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
}

// The keys of the rows in the grid that the database already has; new rows have a key below 1 and
// are skipped. Posting and numbering receive these lists, so they act on the rows listed and not
// on the patient's whole account.
QList<qint64> TfrmPatAcc::storedKeys(const GridLedger& ledger) const
{
    QList<qint64> keys;
    for (int r = 0; r < ledger.table().recordCount(); ++r)
        if (const qint64 key = ledger.keyOf(r); key >= 1)
            keys << key;
    return keys;
}

// Both ledgers with the names by which the save and close checks can tell the user which grid is
// meant.
QList<std::pair<QString, GridLedger*>> TfrmPatAcc::ledgers() const
{
    return {{QStringLiteral("الدفعات"), m_ledgerAcc.get()}, {QStringLiteral("المعالجات"), m_ledgerEdit.get()}};
}

// Asks first, then makes sure that every row is saved, then posts the listed rows in one call.
// Each step can end the method with nothing posted.
void TfrmPatAcc::CmdPostClick()
{
    if (Prompter::instance().question(this, kPostQuestion) != Prompter::Answer::Yes)
        return;
    if (!m_db)
        return;
    // Posting stores what the database holds: a row whose typed value did not save would be posted
    // with its old value, and un-posted by its next save.
    if (!GridLedger::ensureSaved(this, ledgers(),
                                 QStringLiteral("لم يرحل شيء: في الجدول سطور لم تحفظ، صححها ثم رحل من جديد.")))
        return;
    try {
        AccountRules::post(*m_db, m_patId, storedKeys(*m_ledgerAcc), storedKeys(*m_ledgerEdit));
    } catch (const std::exception& e) {
        // Nothing was posted (one transaction); the user is told, as the rows did not move.
        Prompter::instance().error(this, errorMessage(e));
    }
    // Runs after a failure too, so the grids show what the database holds.
    DoView();
}

// Opens the payment dialog for a new record, with this screen as its parent, and reloads the view
// however the dialog ended.
void TfrmPatAcc::CmdAddPaymentsClick()
{
    try {
        OpenOptions options;
        options.newRecord = true;
        options.parent = this;
        ScreenOpener::instance().open(QStringLiteral("TfrmAddPayment"), options);
    } catch (const std::exception& error) {
        qCInfo(lcAccounts) << "payment dialog not opened:" << error.what();
    } catch (...) {
        // Opening the dialog stays silent on an unexpected error, as the account refreshes anyway.
        qCInfo(lcAccounts) << "payment dialog not opened";
    }
    DoView();
}

// A chart that cannot be opened is only logged; the account stays as it is.
void TfrmPatAcc::CmdTreatmentClick()
{
    try {
        ScreenOpener::instance().open(QStringLiteral("TfrmDent"));
    } catch (const std::exception& error) {
        qCInfo(lcAccounts) << "chart not opened:" << error.what();
    } catch (...) {
        qCInfo(lcAccounts) << "chart not opened";
    }
}

// The shared flag is cleared each time the screen is shown, not only the first time.
void TfrmPatAcc::showEvent(QShowEvent* event)
{
    G().GCreatingPatientCard = false;
    QWidget::showEvent(event);
}

// The settings are written before close() asks about unsaved rows, so they are stored even if the
// window then stays open. Closing the window in another way does not write them.
void TfrmPatAcc::CmdCloseClick()
{
    writeSettings();
    close();
}

// Refusing the event also prevents the deletion that WA_DeleteOnClose ties to an accepted close,
// so the unsaved rows stay in their grids.
void TfrmPatAcc::closeEvent(QCloseEvent* event)
{
    if (!GridLedger::mayClose(this, ledgers())) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Reports ----------------------------------------------------------------------------------------

namespace {
// The number fields handed to copyForReport for payments; the next list does the same for
// treatments.
const QStringList kPaymentFigures{QStringLiteral("Dep"), QStringLiteral("Del"), QStringLiteral("Wit")};
const QStringList kTreatmentFigures{QStringLiteral("Price"), QStringLiteral("Del"), QStringLiteral("TotalPrice"),
                                    QStringLiteral("TotalUnits")};
const QStringList kDay{QStringLiteral("Date")}; // the account shows its rows by the day
const QString kNotPrinted = QStringLiteral("لم يطبع شيء: في الجدول سطور لم تحفظ، صححها ثم اطبع من جديد.");
} // namespace

// Shared by the statement and the invoice. The rows are copied into m_reportAcc and m_reportEdit,
// which are members and so outlive the caller's local report. The datasets are registered before
// the template is loaded, and the logo is put in afterwards, when the template's objects exist.
void TfrmPatAcc::prepareReport(ReportEngine& report, const QString& templatePath)
{
    PartyScreenParts::copyForReport(*m_ledgerAcc, *m_reportAcc, kPaymentFigures, kDay);
    PartyScreenParts::copyForReport(*m_ledgerEdit, *m_reportEdit, kTreatmentFigures, kDay);
    report.registerDataset(QStringLiteral("frxDBDatasetDep"), m_reportAcc.get());
    report.registerDataset(QStringLiteral("frxDBDatasetEdit"), m_reportEdit.get());
    // The patient dataset is registered with its current row, so that the header can name this
    // patient; with no current row, -1 becomes 0.
    if (m_globals && m_globals->FDQueryPatients)
        report.registerDataset(QStringLiteral("frxDBDatasetPatients"), m_globals->FDQueryPatients,
                               qMax(0, m_globals->FDQueryPatients->currentRow()));
    PartyScreenParts::registerClinic(report, m_globals);
    report.loadFromFile(templatePath, this);
    PartyScreenParts::putClinicLogo(report, m_globals);
}

// Reads the two report tables, so prepareReport must have filled them first; its template must be
// loaded as well, since the texts go into the report's named objects.
void TfrmPatAcc::fillTotalsTexts(ReportEngine& report)
{
    // The totals of the rows the statement lists (each as the screen counts it: treatments of
    // status 0 and 3, every payment), whatever the view and the date boxes say by now.
    const PartyAccount::Totals t =
        PartyAccount::listedTotals(PartyAccount::Kind::Patient, *m_reportAcc, *m_reportEdit);
    // New and old amounts are added and rounded before the balance is taken, so the printed
    // figures agree with each other. Treatments of 500, payments of 300 and a discount of 50 leave
    // 500 - (300 + 50) = 150.
    const double treatments = Money::round(t.itemsNew + t.itemsOld);
    const double received = Money::round(t.paidNew + t.paidOld);
    const double discount = Money::round(t.delNew + t.delOld);
    report.setText(QStringLiteral("MemoTotEdit"), Money::text(treatments));
    report.setText(QStringLiteral("MemoTotDep"), Money::text(received));
    report.setText(QStringLiteral("MemoTotDel"), Money::text(discount));
    report.setText(QStringLiteral("MemoBalance"), Money::text(treatments - (received + discount)));
}

// Prints only when every row is saved; otherwise the user gets the message in kNotPrinted and no
// report is made.
void TfrmPatAcc::cmdPrintClick()
{
    try {
        if (!GridLedger::ensureSaved(this, ledgers(), kNotPrinted))
            return;
        ReportEngine report;
        const QString path = statementTemplatePath();
        prepareReport(report, path);
        fillTotalsTexts(report);
        m_presenter.present(report, ReportUse::Preview, this, path);
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
}

// Takes the same steps as printing but without the check for unsaved rows: the rows serve as
// sample data for the template, and the report opens for design.
void TfrmPatAcc::CmdDesignClick()
{
    try {
        ReportEngine report;
        const QString path = statementTemplatePath();
        prepareReport(report, path);
        fillTotalsTexts(report);
        m_presenter.present(report, ReportUse::Design, this, path);
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
}

// Opens the invoice template with the rows on screen. Only the four texts of the statement are
// filled here; the invoice's number and tax are set in CmdPrintListClick.
void TfrmPatAcc::cxButton1Click()
{
    try {
        ReportEngine report;
        const QString path = invoiceTemplatePath();
        prepareReport(report, path);
        fillTotalsTexts(report);
        m_presenter.present(report, ReportUse::Design, this, path);
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
}

// Numbers the listed rows as one invoice. No value means that it failed and, if there is a
// database, that the user has been told. A result whose number is 0 means that there was nothing
// to number, which the caller reports.
std::optional<AccountRules::InvoiceResult> TfrmPatAcc::AddVerNo()
{
    if (!m_db)
        return std::nullopt;
    // The tax and the exchange factor are both checked before anything is written, because they
    // take part in the numbering. The texts themselves are passed on below, not the parsed values.
    if (!AccountRules::taxRate(CmbTax->currentText())) {
        Prompter::instance().error(this, QStringLiteral("لم ترقم الفاتورة: نسبة الضريبة \"%1\" ليست رقماً.")
                                             .arg(CmbTax->currentText()));
        return std::nullopt;
    }
    if (!AccountRules::exchangeFactor(txtExcange->text())) {
        Prompter::instance().error(this, QStringLiteral("لم ترقم الفاتورة: معامل التحويل \"%1\" ليس رقماً.")
                                             .arg(txtExcange->text()));
        return std::nullopt;
    }
    // Numbering works on the database by key, so values still being typed have to be written
    // first.
    m_ledgerAcc->commitPending();
    m_ledgerEdit->commitPending();
    try {
        return AccountRules::numberInvoice(*m_db, m_patId, storedKeys(*m_ledgerAcc), storedKeys(*m_ledgerEdit),
                                           {CmbTax->currentText(), txtExcange->text()});
    } catch (const std::exception& e) {
        // Nothing numbered: the transaction was undone; the user is told why.
        Prompter::instance().error(this, QStringLiteral("لم ترقم الفاتورة:\n") + errorMessage(e));
    }
    return std::nullopt;
}

// Takes one of three ways. A number in the chooser reprints that invoice; without one, Yes numbers
// the listed rows and prints them as a new invoice; any other answer prints the listed rows with
// the number 0. The first two print the stored rows of the number, the third the rows on screen.
void TfrmPatAcc::CmdPrintListClick()
{
    try {
        if (!GridLedger::ensureSaved(this, ledgers(), kNotPrinted))
            return;
        qint64 number = 0;
        const AccountRules::Filter filter = currentFilter();
        if (filter.invoice) {
            number = *filter.invoice; // a reprint: no question, no numbering
        } else if (Prompter::instance().question(this, kInvoiceQuestion) == Prompter::Answer::Yes) {
            const std::optional<AccountRules::InvoiceResult> numbered = AddVerNo();
            if (!numbered)
                return; // the failure has been shown; no invoice is printed without its number
            if (numbered->number == 0) {
                Prompter::instance().information(
                    this, QStringLiteral("لم ترقم فاتورة: لا سطر معروض إلا وله رقم فاتورة من قبل."));
                return;
            }
            // The new number is kept in a local variable, because the chooser is only offered it
            // as an entry and its text is not changed. The reload then brings the numbered rows
            // into the grids.
            number = numbered->number;
            loadInvoiceList();
            DoView();
        }
        ReportEngine report;
        const QString path = invoiceTemplatePath();
        // Fills the report tables from the grids and registers them. For a numbered invoice the
        // same two tables are filled again below, so the report needs no second registration.
        prepareReport(report, path);
        QString taxText = CmbTax->currentText();
        if (number > 0 && m_db) {
            // An invoice lists every row of its number, whichever rows the view shows, with the
            // tax its rows were numbered with.
            MemTable stored(QStringLiteral("invoice"));
            // Read by patient and number together, so the invoice does not depend on the dates,
            // doctor or status chosen on screen.
            const AccountRules::Query payments = AccountRules::invoicePayments(m_patId, number);
            stored.loadFromQuery(*m_db, payments.sql, payments.params);
            PartyScreenParts::copyForReport(stored, *m_reportAcc, kPaymentFigures, kDay);
            const AccountRules::Query treatments = AccountRules::invoiceTreatments(m_patId, number);
            // The same table is used again and from here on holds treatments only. The tax rate is
            // read from it two lines down, so the payments have to be copied out before this.
            stored.loadFromQuery(*m_db, treatments.sql, treatments.params);
            PartyScreenParts::copyForReport(stored, *m_reportEdit, kTreatmentFigures, kDay);
            // The rate comes from the stored rows and not from the tax box: an invoice numbered at
            // 5 is reprinted with 5 even if the box now says 0. If no rate can be found, 0 is
            // printed.
            taxText = Money::text(AccountRules::invoicedTaxRate(stored).value_or(0.0));
        }
        // Its totals are those of the rows it lists, not of the screen's new boxes.
        const PartyAccount::Totals listed = AccountRules::listedTotals(*m_reportAcc, *m_reportEdit);
        // These texts are set after the tables have their final rows, so the totals match the
        // lines printed above them in all three cases.
        report.setText(QStringLiteral("MemoTotEdit"), Money::text(listed.itemsNew));
        report.setText(QStringLiteral("MemoTotDep"), Money::text(listed.paidNew));
        report.setText(QStringLiteral("MemoTotDel"), Money::text(listed.delNew));
        report.setText(QStringLiteral("MemoBalance"), Money::text(listed.balance()));
        report.setText(QStringLiteral("MemListNo"), QString::number(number));
        report.setText(QStringLiteral("MemTax"), taxText);
        report.setText(QStringLiteral("MemoTotEditTax"), Money::text(listed.itemsTax));
        report.setText(QStringLiteral("MemoBalanceTax"), Money::text(listed.balanceTax()));
        m_presenter.present(report, ReportUse::Preview, this, path);
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
}
