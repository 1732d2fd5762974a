#include "accounts/TfrmMatAcc.h"

#include "accounts/PartyScreenParts.h"
#include "accounts/rules/AccountRules.h"
#include "accounts/rules/MaterialRules.h"
#include "data/Money.h"
#include "data/GridLedger.h"
#include "data/GridLedgerView.h"
#include "data/LedgerValues.h"
#include "data/LoginValues.h"
#include "data/ReportTemplates.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/MemTable.h"
#include "platform/dialogs/DateBox.h"
#include "platform/dialogs/LookupDialog.h"
#include "platform/dialogs/NamedWidget.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"
#include "platform/report/ReportEngine.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <exception>

namespace {

using Kind = LedgerColumn::Kind;
using PartyScreenParts::totalBox;

constexpr PartyAccount::Kind kDistributor = PartyAccount::Kind::Distributor;

const QString kPostQuestion = QStringLiteral(" هذا الامر سيحول الاعمال الى أعمال قديمة  ...\r\n");
const QString kDeleteQuestion = QStringLiteral(" Delete Distributer Card Will Delete All Distributer Works ...\r\n");

const char* const kInsertMat =
    "insert into Mat( OrderName,OrdID, MatNo, MatName, totIn, totout, Qnty, unit, UnitPrice, TotPrice, Date, ExpDate,"
    " rem, VerNo, VerFlg, DrNo, Posted, Checked, MainID, PatNo, PatName, Sub2, DispKind, Del)  values( :OrderName,:OrdID,"
    " :MatNo, :MatName, :totIn, :totout, :Qnty, :unit, :UnitPrice, :TotPrice, :Date, :ExpDate, :rem, :VerNo, :VerFlg,"
    " :DrNo, :Posted, :Checked, :MainID, :PatNo, :PatName, :Sub2, :DispKind, :Del) ";
const char* const kUpdateMat =
    "Update  Mat Set  OrderName=:OrderName, OrdID=:OrdID,MatNo=:MatNo, MatName=:MatName, totIn=:totIn, totout=:totout,"
    " Qnty=:Qnty, unit=:unit, UnitPrice=:UnitPrice, TotPrice=:TotPrice, Date=:Date, ExpDate=:ExpDate, rem=:rem,"
    " VerNo=:VerNo, VerFlg=:VerFlg, DrNo=:DrNo, Posted=:Posted, Checked=:Checked, MainID=:MainID, PatNo=:PatNo,"
    " PatName=:PatName, Sub2=:Sub2, DispKind=:DispKind, Del=:Del Where id=:id And OrdID=:OwnerID ";

QDateTime today()
{
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

GridColumn shown(const char* field, const QString& caption, int width)
{
    return GridColumn(QString::fromLatin1(field), caption, width);
}

GridColumn hidden(const char* field, const QString& caption = {})
{
    return GridColumn(QString::fromLatin1(field), caption, 0, false);
}

bool isLookupField(const QString& field)
{
    return field.compare(QLatin1String("MatNo"), Qt::CaseInsensitive) == 0
           || field.compare(QLatin1String("MatName"), Qt::CaseInsensitive) == 0;
}

} // namespace

TfrmMatAcc::TfrmMatAcc(QWidget* parent, TfrmGlobals* globals)
    : QWidget(parent)
    , m_globals(globals ? globals : frmGlobals())
{
    setObjectName(QStringLiteral("frmMatAcc"));
    setWindowTitle(QStringLiteral("مواد العيادة"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("Tag", FormID);
    m_db = m_globals ? m_globals->FDMyCN : nullptr;
    m_ledgerAcc = std::make_unique<GridLedger>(m_db, QStringLiteral("FDMemTableDep"));
    m_ledgerMat = std::make_unique<GridLedger>(m_db, QStringLiteral("FDMemTableEdit"));
    m_ledgerAcc->setPromptParent(this);
    m_ledgerMat->setPromptParent(this);
    FDQueryOrders = new Dataset(m_db, QStringLiteral("FDQueryOrders"), this);
    FDQueryOrders->setSql(QStringLiteral("Select * From Orders Order By ID"));
    FDQuerytblMat2 = new MemTable(QStringLiteral("FDQuerytblMat2"), this);
    m_reportMat = std::make_unique<MemTable>(QStringLiteral("frxDBDatasetMat"));
    m_reportAcc = std::make_unique<MemTable>(QStringLiteral("frxDBDatasetAcc"));
    setupLedgers();
    buildUi();
    reloadOrders();
}

TfrmMatAcc::~TfrmMatAcc()
{
    delete m_viewAcc;
    delete m_viewMat;
}

QString TfrmMatAcc::templatePath(const QString& name)
{
    return reportTemplatePath(name + QStringLiteral(".fr3"));
}

bool TfrmMatAcc::selectDistributor(qint64 id)
{
    const int at = cmbOrders->findData(id);
    if (at < 0)
        return false;
    if (cmbOrders->currentIndex() == at)
        DoView();
    else
        cmbOrders->setCurrentIndex(at); // reloads, unless a typed row keeps the distributor shown
    return m_shownId == id;
}

void TfrmMatAcc::buildUi()
{
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    cmbOrders = new QComboBox(this);
    cmbOrders->setObjectName(QStringLiteral("cmbOrders"));
    cmbOrders->setMinimumWidth(180);
    const QDateTime now = QDateTime::currentDateTime();
    CmbFDate = namedDayBox(this, "CmbFDate", now.addDays(-30));
    CmbLDate = namedDayBox(this, "CmbLDate", now);
    top->addWidget(new QLabel(QStringLiteral("اسم الموزع"), this));
    top->addWidget(cmbOrders);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("من تاريخ"), this));
    top->addWidget(CmbFDate);
    top->addWidget(new QLabel(QStringLiteral("الى"), this));
    top->addWidget(CmbLDate);
    top->addStretch();
    root->addLayout(top);

    auto* middle = new QHBoxLayout;
    auto* options = new QGroupBox(QStringLiteral("خيارات العرض"), this);
    options->setObjectName(QStringLiteral("GroupBox1"));
    auto* optionsLayout = new QVBoxLayout(options);
    Opt0 = namedWidget<QRadioButton>(options, "Opt0", QStringLiteral("مشتريات جديدة"));
    Opt1 = namedWidget<QRadioButton>(options, "Opt1", QStringLiteral("مشتريات قديمة"));
    RadioButton1 = namedWidget<QRadioButton>(options, "RadioButton1", QStringLiteral("عرض الكل"));
    auto* group = new QButtonGroup(this);
    for (QRadioButton* r : {Opt0, Opt1, RadioButton1}) {
        group->addButton(r);
        optionsLayout->addWidget(r);
    }
    Opt0->setChecked(true);
    middle->addWidget(options);

    auto* totals = new QGridLayout;
    txtTotEditNew = totalBox(this, "txtTotEditNew");
    txtTotEditOld = totalBox(this, "txtTotEditOld");
    txtTotDep = totalBox(this, "txtTotDep");
    txtTotDepOld = totalBox(this, "txtTotDepOld");
    txtTotDel = totalBox(this, "txtTotDel");
    txtTotDelOld = totalBox(this, "txtTotDelOld");
    txtBalance = totalBox(this, "txtBalance");
    txtOldBalance = totalBox(this, "txtOldBalance");
    for (QLineEdit* box : {txtTotEditNew, txtTotEditOld, txtTotDep, txtTotDepOld, txtTotDel, txtTotDelOld, txtBalance,
                           txtOldBalance})
        box->setMaximumWidth(150);
    totals->addWidget(new QLabel(QStringLiteral("جديد"), this), 1, 0);
    totals->addWidget(new QLabel(QStringLiteral("قديم"), this), 2, 0);
    const std::tuple<QString, QLineEdit*, QLineEdit*> rows[] = {
        {QStringLiteral("المشتريات"), txtTotEditNew, txtTotEditOld},
        {QStringLiteral("الدفعات"), txtTotDep, txtTotDepOld},
        {QStringLiteral("الحسم"), txtTotDel, txtTotDelOld},
        {QStringLiteral("الرصيد"), txtBalance, txtOldBalance}};
    int column = 1;
    for (const auto& [caption, fresh, old] : rows) {
        totals->addWidget(new QLabel(caption, this), 0, column, Qt::AlignCenter);
        totals->addWidget(fresh, 1, column);
        totals->addWidget(old, 2, column);
        ++column;
    }
    totals->setColumnStretch(column, 1);
    middle->addLayout(totals, 1);
    root->addLayout(middle);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* matBox = new QWidget(splitter);
    auto* matLayout = new QVBoxLayout(matBox);
    matLayout->setContentsMargins(0, 0, 0, 0);
    cxGrid2 = new DataGrid(matBox);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    navMat = new GridNavigator(matBox);
    navMat->setObjectName(QStringLiteral("navMat"));
    matLayout->addWidget(cxGrid2, 1);
    matLayout->addWidget(navMat);
    auto* accBox = new QWidget(splitter);
    auto* accLayout = new QVBoxLayout(accBox);
    accLayout->setContentsMargins(0, 0, 0, 0);
    cxGrid1 = new DataGrid(accBox);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    navAcc = new GridNavigator(accBox);
    navAcc->setObjectName(QStringLiteral("navAcc"));
    accLayout->addWidget(cxGrid1, 1);
    accLayout->addWidget(navAcc);
    for (GridNavigator* nav : {navMat, navAcc})
        nav->setButtons(GridNavigator::Moves | GridNavigator::Insert | GridNavigator::Delete | GridNavigator::Post
                        | GridNavigator::Cancel | GridNavigator::Refresh);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({900, 440});
    root->addWidget(splitter, 1);

    // Column 0 is the rightmost: entry runs from the date leftwards to Posted; the hidden columns
    // come last so that the walk never stops on one.
    QList<GridColumn> mat = {
        shown("Date", QStringLiteral("التاريخ"), 100),
        shown("MatNo", QStringLiteral("الرمز"), 50),
        shown("MatName", QStringLiteral("اسم المادة"), 120),
        shown("totIn", QStringLiteral("كمية  داخلة"), 80),
        shown("totout", QStringLiteral("كمية صادرة"), 80),
        shown("unit", QStringLiteral("الوحدة"), 55),
        shown("rem", QStringLiteral("ملاحظات"), 80),
        shown("UnitPrice", QStringLiteral("سعر الوحدة"), 80),
        shown("Del", QStringLiteral("الحسم"), 45),
        shown("TotPrice", QStringLiteral("الاجمالي"), 65),
        shown("ExpDate", QStringLiteral("تاريخ انتهاء"), 100),
        shown("Posted", QStringLiteral("مرحل"), 40),
        hidden("id"), hidden("VerNo"), hidden("VerFlg"), hidden("DrNo"), hidden("Checked"), hidden("OrdID"),
        hidden("PatNo"), hidden("PatName"), hidden("Sub2"), hidden("DispKind"), hidden("OrderName"),
        hidden("Qnty", QStringLiteral("الكمية")),
    };
    for (GridColumn& c : mat) {
        for (const char* sum : {"totIn", "totout", "TotPrice", "Del"})
            if (c.field == QLatin1String(sum))
                c.footerSum = true;
        if (c.field == QLatin1String("Posted"))
            c.checkBox = true;
    }
    cxGrid2->setColumns(mat);
    cxGrid2->setIndicatorVisible(true);

    QList<GridColumn> acc = {
        shown("Date", QStringLiteral("التاريخ"), 120),
        shown("Wit", QStringLiteral("الدفعة"), 70),
        shown("Note", QStringLiteral("ملاحظات"), 130),
        shown("No", QStringLiteral("الوصل"), 55),
        shown("Posted", QStringLiteral("مرحل"), 40),
        hidden("Dep", QStringLiteral("المقبوض")), hidden("ID"), hidden("Del", QStringLiteral("الحسم")),
        hidden("AccName"), hidden("PatNo"), hidden("MainID"), hidden("verflg"), hidden("DrNo"), hidden("Checked"),
        hidden("ClrIndx"), hidden("flg"), hidden("PatID"), hidden("PatName"), hidden("Sub2"), hidden("DispKind"),
        hidden("DATE1"),
    };
    for (GridColumn& c : acc) {
        for (const char* sum : {"Dep", "Wit", "Del"})
            if (c.field == QLatin1String(sum))
                c.footerSum = true;
        if (c.field == QLatin1String("Posted"))
            c.checkBox = true;
    }
    cxGrid1->setColumns(acc);

    m_viewMat = new GridLedgerView(*m_ledgerMat, *cxGrid2, navMat);
    m_viewMat->setLedgerWalk(QStringLiteral("Posted"), QStringLiteral("Date"));
    m_viewMat->setBeforeWalk([this](int row, const QString& field) { lookUpMaterial(row, field); });
    m_viewMat->setRefresh([this] { DoView(); });
    m_viewAcc = new GridLedgerView(*m_ledgerAcc, *cxGrid1, navAcc);
    m_viewAcc->setLedgerWalk(QStringLiteral("Posted"), QStringLiteral("Date"));
    m_viewAcc->setRefresh([this] { DoView(); });

    auto* commands = new QHBoxLayout;
    CmdPost = namedWidget<QPushButton>(this, "CmdPost", QStringLiteral("ترحيل"));
    CmdNew = namedWidget<QPushButton>(this, "CmdNew", QStringLiteral("اضافة موزع"));
    cmdDelete = namedWidget<QPushButton>(this, "cmdDelete", QStringLiteral("حذف موزع"));
    CmdPrint = namedWidget<QPushButton>(this, "CmdPrint", QStringLiteral("طباعة"));
    CmdDesign = namedWidget<QPushButton>(this, "CmdDesign", QStringLiteral("تصميم"));
    CmdClose = namedWidget<QPushButton>(this, "CmdClose", QStringLiteral("إغلاق"));
    for (QPushButton* b : {CmdPost, CmdNew, cmdDelete, CmdPrint, CmdDesign, CmdClose})
        commands->addWidget(b);
    commands->addStretch();
    root->addLayout(commands);

    connect(CmdPost, &QPushButton::clicked, this, &TfrmMatAcc::CmdPostClick);
    connect(CmdNew, &QPushButton::clicked, this, &TfrmMatAcc::CmdNewClick);
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmMatAcc::cmdDeleteClick);
    connect(CmdPrint, &QPushButton::clicked, this, &TfrmMatAcc::CmdPrintClick);
    connect(CmdDesign, &QPushButton::clicked, this, &TfrmMatAcc::CmdDesignClick);
    connect(CmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cmbOrders, &QComboBox::currentIndexChanged, this, &TfrmMatAcc::onDistributorChosen);
    auto totalsOnly = [this] {
        if (!m_quiet)
            DoSum();
    };
    connect(CmbFDate, &QDateTimeEdit::dateChanged, this, totalsOnly);
    connect(CmbLDate, &QDateTimeEdit::dateChanged, this, totalsOnly);
    connect(Opt0, &QRadioButton::clicked, this, &TfrmMatAcc::DoView);
    connect(Opt1, &QRadioButton::clicked, this, &TfrmMatAcc::DoView);
    connect(RadioButton1, &QRadioButton::clicked, this, &TfrmMatAcc::RadioButton1Click);
}

void TfrmMatAcc::setupLedgers()
{
    const QVariant empty = QString(QLatin1String(""));

    LedgerPolicy acc = PartyScreenParts::paymentsPolicy(
        m_db, kDistributor, [this] { return PartyScreenParts::ShownParty{m_shownId, m_shownName, m_shownFullName}; });
    acc.deletion = LedgerPolicy::Deletion::Database; // asked first, as every ledger's delete
    acc.afterCommit = [this] { DoSum(); };
    acc.afterDelete = [this] { DoSum(); };
    m_ledgerAcc->setPolicy(acc);

    LedgerPolicy mat;
    mat.keyField = QStringLiteral("id");
    for (const char* text : {"OrderName", "MatNo", "MatName", "unit", "rem"})
        mat.columns.append({QString::fromLatin1(text), Kind::Text, empty, {}});
    for (const char* number : {"totIn", "totout", "Qnty", "UnitPrice"})
        mat.columns.append({QString::fromLatin1(number), Kind::Number, 0.0, {}});
    for (const char* money : {"TotPrice", "Del"})
        mat.columns.append({QString::fromLatin1(money), Kind::Money, 0.0, {}});
    mat.roundMoney = Money::round;
    mat.columns.append({QStringLiteral("Date"), Kind::Day, {}, {}});
    mat.columns.append({QStringLiteral("ExpDate"), Kind::Day, {}, {}});
    mat.columns.append({QStringLiteral("Posted"), Kind::Flag, 0, {}});
    mat.columns.append({QStringLiteral("Checked"), Kind::Flag, 0, {}});
    mat.insertSql = QString::fromLatin1(kInsertMat);
    mat.updateSql = QString::fromLatin1(kUpdateMat);
    // A delete touches only a row of the distributor shown.
    mat.remove = [this](qint64 key) {
        PartyScreenParts::connected(m_db).exec(QStringLiteral("Delete From Mat Where id=:id And OrdID=:OwnerID"),
                                               {{QStringLiteral("id"), key}, {QStringLiteral("OwnerID"), m_shownId}});
    };
    mat.deletion = LedgerPolicy::Deletion::Database;
    mat.newRowValues = [this] {
        return QVariantMap{{QStringLiteral("OrdID"), m_shownId},   {QStringLiteral("OrderName"), m_shownName},
                           {QStringLiteral("Date"), today()},      {QStringLiteral("Checked"), false},
                           {QStringLiteral("Posted"), false}};
    };
    mat.imposedValues = [this] {
        const QVariant none = QString(QLatin1String(""));
        return QVariantMap{{QStringLiteral("OrdID"), m_shownId}, {QStringLiteral("OwnerID"), m_shownId},
                           {QStringLiteral("VerNo"), 0},         {QStringLiteral("VerFlg"), 0},
                           {QStringLiteral("DrNo"), none},       {QStringLiteral("MainID"), 0},
                           {QStringLiteral("PatNo"), 0},         {QStringLiteral("PatName"), none},
                           {QStringLiteral("Sub2"), none},       {QStringLiteral("DispKind"), none}};
    };
    // Leaving a quantity, the price or the discount gives the line total before the row is saved.
    mat.cellLeft = [this](int row, const QString& field) {
        if (!MaterialRules::changesLineTotal(field))
            return;
        MemTable& t = m_ledgerMat->table();
        const QVariant total = MaterialRules::lineTotal(t.value(row, QStringLiteral("totIn")), t.value(row, QStringLiteral("totout")),
                                                        t.value(row, QStringLiteral("UnitPrice")), t.value(row, QStringLiteral("Del")));
        if (t.value(row, QStringLiteral("TotPrice")) != total)
            t.setValue(row, QStringLiteral("TotPrice"), total);
    };
    mat.commitOnColumnChange = true;
    mat.reportErrors = true;
    mat.afterCommit = [this] { DoSum(); };
    mat.afterDelete = [this] { DoSum(); };
    m_ledgerMat->setPolicy(mat);
}

PartyAccount::Party TfrmMatAcc::party() const
{
    return {kDistributor, m_shownId};
}

void TfrmMatAcc::reloadOrders()
{
    const qint64 chosen = cmbOrders->currentIndex() >= 0 ? cmbOrders->currentData().toLongLong() : 0;
    // The list may lose the distributor shown: its typed rows are written under it first.
    m_ledgerAcc->commitBeforeOwnerChange(GridLedger::OwnerChange::Drop);
    m_ledgerMat->commitBeforeOwnerChange(GridLedger::OwnerChange::Drop);
    ++m_quiet;
    cmbOrders->clear();
    try {
        FDQueryOrders->close();
        FDQueryOrders->open();
        for (int r = 0; r < FDQueryOrders->recordCount(); ++r)
            cmbOrders->addItem(FDQueryOrders->value(r, QStringLiteral("OrderName")).toString(),
                               FDQueryOrders->value(r, QStringLiteral("ID")));
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
    const int at = cmbOrders->findData(chosen);
    cmbOrders->setCurrentIndex(at >= 0 ? at : (cmbOrders->count() > 0 ? 0 : -1));
    --m_quiet;
    DoView();
}

void TfrmMatAcc::onDistributorChosen()
{
    if (m_quiet)
        return;
    const qint64 chosen = cmbOrders->currentIndex() >= 0 ? cmbOrders->currentData().toLongLong() : 0;
    // Rows typed for the distributor shown are saved under it before another is shown; a row that
    // cannot be saved keeps the distributor on screen.
    if (chosen != m_shownId
        && (!m_ledgerAcc->commitBeforeOwnerChange() || !m_ledgerMat->commitBeforeOwnerChange())) {
        ++m_quiet;
        cmbOrders->setCurrentIndex(cmbOrders->findData(m_shownId));
        --m_quiet;
        return;
    }
    DoView();
}

void TfrmMatAcc::takeChosenDistributor()
{
    const int at = cmbOrders->currentIndex();
    const qint64 chosen = at >= 0 ? cmbOrders->currentData().toLongLong() : 0;
    if (chosen != m_shownId) {
        m_ledgerAcc->commitBeforeOwnerChange(GridLedger::OwnerChange::Drop);
        m_ledgerMat->commitBeforeOwnerChange(GridLedger::OwnerChange::Drop);
    }
    m_shownId = chosen;
    const bool listed = at >= 0 && FDQueryOrders->isOpen() && at < FDQueryOrders->recordCount();
    m_shownName = listed ? FDQueryOrders->value(at, QStringLiteral("OrderName")).toString() : QString();
    m_shownFullName = listed ? FDQueryOrders->value(at, QStringLiteral("FullName")).toString() : QString();
}

void TfrmMatAcc::DoView()
{
    load(false);
}

void TfrmMatAcc::RadioButton1Click()
{
    load(true);
}

void TfrmMatAcc::load(bool allRows)
{
    for (QLineEdit* box : {txtTotEditNew, txtTotEditOld, txtTotDep, txtTotDepOld, txtTotDel, txtTotDelOld})
        box->setText(QStringLiteral("0"));
    takeChosenDistributor();
    if (!m_db)
        return;
    try {
        const PartyAccount::Period period{CmbFDate->date(), CmbLDate->date()};
        const std::optional<bool> old = allRows ? std::nullopt : std::optional<bool>(Opt1->isChecked());
        // With no distributor the key 0 matches no row: both lists come out empty.
        const PartyAccount::Statement payments = PartyAccount::moneyRows(party(), period, old);
        m_ledgerAcc->load(payments.sql, payments.params);
        const PartyAccount::Statement materials = PartyAccount::itemRows(party(), period, old);
        m_ledgerMat->load(materials.sql, materials.params);
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
    DoSum();
}

void TfrmMatAcc::DoSum()
{
    for (QLineEdit* box : {txtTotEditNew, txtTotEditOld, txtTotDep, txtTotDepOld, txtTotDel, txtTotDelOld, txtBalance,
                           txtOldBalance})
        box->setText(QStringLiteral("0"));
    if (!m_db || m_shownId < 1)
        return;
    try {
        const PartyAccount::Totals t =
            PartyAccount::totals(*m_db, party(), {CmbFDate->date(), CmbLDate->date()});
        txtTotEditNew->setText(Money::text(t.itemsNew));
        txtTotDep->setText(Money::text(t.paidNew));
        txtTotDel->setText(Money::text(t.delNew));
        txtTotEditOld->setText(Money::text(t.itemsOld));
        txtTotDepOld->setText(Money::text(t.paidOld));
        txtTotDelOld->setText(Money::text(t.delOld));
        txtBalance->setText(Money::text(t.balance()));
        txtOldBalance->setText(Money::text(t.oldBalance()));
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
}

void TfrmMatAcc::lookUpMaterial(int row, const QString& field)
{
    MemTable& t = m_ledgerMat->table();
    if (!isLookupField(field) || row < 0 || row >= t.recordCount() || !m_db)
        return;
    // Only a new row takes what is found: one added here that has no price yet (the walk may have
    // stored it already). A saved row keeps its quantities, prices and totals, however its code
    // or name is retyped.
    const QVariant price = t.value(row, QStringLiteral("UnitPrice"));
    const bool priced = LedgerValues::toNumber(price).value_or(0.0) != 0.0;
    if (!m_ledgerMat->isAddedHere(row) || priced)
        return;
    const QString typed = t.value(row, field).toString();
    if (typed.trimmed().isEmpty())
        return;
    if (m_shownId < 1) {
        Prompter::instance().error(this, QStringLiteral("يجب اختيار موزع  "));
        return;
    }
    try {
        const auto which = field.compare(QLatin1String("MatNo"), Qt::CaseInsensitive) == 0
                               ? MaterialRules::LookupField::Code
                               : MaterialRules::LookupField::Name;
        const MaterialRules::Found found = MaterialRules::findMaterial(*m_db, *FDQuerytblMat2, which, typed, m_shownId);
        if (found == MaterialRules::Found::Nothing)
            return;
        if (found == MaterialRules::Found::Choose) {
            LookupRequest request;
            request.caption = QStringLiteral("المواد");
            request.searchField = QStringLiteral("MatName");
            request.shownFields = {QStringLiteral("MatName"), QStringLiteral("MatNo"), QStringLiteral("unit"),
                                   QStringLiteral("UnitPrice"), QStringLiteral("OrderName")};
            // Cancel keeps what was typed.
            if (!Lookup::instance().choose(this, *FDQuerytblMat2, request))
                return;
        }
        const QVariantMap values =
            MaterialRules::fillValues(*FDQuerytblMat2, FDQuerytblMat2->currentRow(), m_shownId, m_shownName);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (t.hasField(it.key()))
                t.setValue(row, it.key(), it.value());
        t.setValue(row, QStringLiteral("TotPrice"),
                   MaterialRules::lineTotal(t.value(row, QStringLiteral("totIn")), t.value(row, QStringLiteral("totout")),
                                            t.value(row, QStringLiteral("UnitPrice")), t.value(row, QStringLiteral("Del"))));
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
}

void TfrmMatAcc::CmdPostClick()
{
    if (Prompter::instance().confirmDestructive(this, kPostQuestion) != Prompter::Answer::Yes || !m_db)
        return;
    // What is typed is stored first; a row that cannot be stored stops the posting.
    if (!GridLedger::ensureSaved(this, ledgers(),
                                 QStringLiteral("لم يرحل شيء: في الجدول سطور لم تحفظ، صححها ثم رحل من جديد.")))
        return;
    try {
        // All the shown rows or none.
        PartyAccount::post(*m_db, party(), PartyScreenParts::storedKeys(*m_ledgerAcc),
                           PartyScreenParts::storedKeys(*m_ledgerMat));
    } catch (const std::exception& e) {
        Prompter::instance().error(this, QStringLiteral("لم يرحل شيء:\n") + errorMessage(e));
    }
    DoView();
}

void TfrmMatAcc::CmdNewClick()
{
    const Prompter::Input answer = Prompter::instance().inputText(
        this, QStringLiteral("Input Distributer Name "), QStringLiteral("اAdd Distributer"), QStringLiteral("Distributer 2"));
    if (!answer.accepted || !m_db)
        return;
    if (answer.text.trimmed().isEmpty()) {
        Prompter::instance().warning(this, QStringLiteral("لم يضف الموزع: اسمه فارغ"));
        return;
    }
    try {
        MaterialRules::addDistributor(*m_db, answer.text);
        Prompter::instance().information(this, QStringLiteral("  Done :"));
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
    reloadOrders();
}

void TfrmMatAcc::cmdDeleteClick()
{
    if (cmbOrders->currentIndex() < 0 || !m_db)
        return;
    const qint64 id = cmbOrders->currentData().toLongLong();
    const QString name = cmbOrders->currentText();
    const Prompter::Input answer = Prompter::instance().inputText(
        this, QStringLiteral("Ditributer  Name  "), QStringLiteral(" Delete Distributer "), QString::number(id));
    if (!answer.accepted || answer.text.isEmpty())
        return;
    try {
        const MaterialRules::KeptPayments kept = MaterialRules::paymentsOf(*m_db, id);
        QString question = kDeleteQuestion + name;
        question += kept.count == 0
            ? QStringLiteral("\r\nليس لهذا الموزع دفعات.")
            : QStringLiteral("\r\nتبقى دفعاته في الحسابات ولا تحذف: %1 دفعة مجموعها %2 وحسمها %3.")
                  .arg(kept.count)
                  .arg(Money::text(kept.paid), Money::text(kept.discount));
        if (Prompter::instance().confirmDestructive(this, question) != Prompter::Answer::Yes)
            return;
        // Rows typed for the distributor go in with it rather than being left behind unsaved.
        m_ledgerAcc->commitBeforeOwnerChange(GridLedger::OwnerChange::Drop);
        m_ledgerMat->commitBeforeOwnerChange(GridLedger::OwnerChange::Drop);
        MaterialRules::deleteDistributor(*m_db, id);
        Prompter::instance().information(this, QStringLiteral("    - Done -   :"));
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
    reloadOrders();
}

QList<std::pair<QString, GridLedger*>> TfrmMatAcc::ledgers() const
{
    return {{QStringLiteral("المواد"), m_ledgerMat.get()}, {QStringLiteral("الدفعات"), m_ledgerAcc.get()}};
}

void TfrmMatAcc::closeEvent(QCloseEvent* event)
{
    if (!GridLedger::mayClose(this, ledgers())) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TfrmMatAcc::prepareReport(ReportEngine& report, const QString& templateName)
{
    cxGrid2->commitEditor();
    cxGrid1->commitEditor();
    // A movement's date and expiry are days.
    PartyScreenParts::copyForReport(*m_ledgerMat, *m_reportMat,
                                    {QStringLiteral("UnitPrice"), QStringLiteral("TotPrice"), QStringLiteral("Del")},
                                    {QStringLiteral("Date"), QStringLiteral("ExpDate")});
    PartyScreenParts::copyForReport(*m_ledgerAcc, *m_reportAcc,
                                    {QStringLiteral("Wit"), QStringLiteral("Dep"), QStringLiteral("Del")});
    report.registerDataset(QStringLiteral("frxDBDatasetMat"), m_reportMat.get());
    report.registerDataset(QStringLiteral("frxDBDatasetAcc"), m_reportAcc.get());
    PartyScreenParts::registerClinic(report, m_globals);
    // The materials list loaded on opening stands in when the screen's own template is missing.
    const QString own = templatePath(templateName);
    report.loadFromFile(QFileInfo::exists(own) ? own : templatePath(QStringLiteral("mat")), this);
    PartyScreenParts::putClinicLogo(report, m_globals);
    // Whose account it is, and the totals of the rows it lists, counted from them (the boxes may
    // follow a date range the lists were not reloaded for).
    report.setText(QStringLiteral("MemoOrderName"), m_shownName);
    report.setText(QStringLiteral("MemoRange"), CmbFDate->date().toString(QStringLiteral("yyyy/MM/dd"))
                                                    + QStringLiteral("  -  ")
                                                    + CmbLDate->date().toString(QStringLiteral("yyyy/MM/dd")));
    const PartyAccount::Totals t = PartyAccount::listedTotals(kDistributor, *m_reportAcc, *m_reportMat);
    const std::pair<const char*, double> figures[] = {
        {"txtTotEditNew", t.itemsNew}, {"txtTotDep", t.paidNew},    {"txtTotDel", t.delNew},
        {"txtBalance", t.balance()},   {"txtTotEditOld", t.itemsOld}, {"txtTotDepOld", t.paidOld},
        {"txtTotDelOld", t.delOld},    {"txtOldBalance", t.oldBalance()}};
    for (const auto& [name, value] : figures)
        report.setText(QString::fromLatin1(name), Money::text(value));
}

void TfrmMatAcc::CmdPrintClick()
{
    try {
        if (!GridLedger::ensureSaved(this, ledgers(),
                                     QStringLiteral("لم يطبع شيء: في الجدول سطور لم تحفظ، صححها ثم اطبع من جديد.")))
            return;
        ReportEngine report;
        prepareReport(report, QString::number(FormID));
        if (m_presenter)
            m_presenter(report, ReportUse::Preview);
        else
            report.showPreview(this);
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
}

void TfrmMatAcc::CmdDesignClick()
{
    try {
        ReportEngine report;
        prepareReport(report, QString::number(FormID));
        if (m_presenter)
            m_presenter(report, ReportUse::Design);
        else
            report.design(this, templatePath(QString::number(FormID)));
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
}
