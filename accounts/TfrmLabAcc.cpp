#include "accounts/TfrmLabAcc.h"

#include "accounts/LabDirectory.h"
#include "accounts/PartyScreenParts.h"
#include "accounts/rules/AccountRules.h"
#include "accounts/rules/Money.h"
#include "accounts/rules/MoneyWriters.h"
#include "accounts/rules/PartyAccount.h"
#include "data/ReportTemplates.h"
#include "data/GridLedger.h"
#include "data/GridLedgerView.h"
#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlDates.h"
#include "platform/db/WriteTransaction.h"
#include "platform/dialogs/DateBox.h"
#include "platform/dialogs/NamedWidget.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"
#include "platform/report/ReportEngine.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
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

const QString kPostQuestion = QStringLiteral(" هذا الامر سيحول الاعمال الى أعمال قديمة  ...\r\n");

constexpr PartyAccount::Kind kLab = PartyAccount::Kind::Laboratory;

QDateTime today()
{
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

} // namespace

TfrmLabAcc::TfrmLabAcc(QWidget* parent, TfrmGlobals* globals)
    : QWidget(parent)
    , m_globals(globals ? globals : frmGlobals())
{
    setObjectName(QStringLiteral("frmLabAcc"));
    setWindowTitle(QStringLiteral("حساب المخابر"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("Tag", FormID);
    m_db = m_globals ? m_globals->FDMyCN : nullptr;
    m_ledgerAcc = std::make_unique<GridLedger>(m_db, QStringLiteral("FDMemTableAcc"));
    m_ledgerWork = std::make_unique<GridLedger>(m_db, QStringLiteral("FDMemTableWorks"));
    m_ledgerAcc->setPromptParent(this);
    m_ledgerWork->setPromptParent(this);
    FDQueryLabs = new Dataset(m_db, QStringLiteral("FDQueryLabs"), this);
    m_reportWorks = std::make_unique<MemTable>(QStringLiteral("frxDBDatasetEdit"));
    m_reportAcc = std::make_unique<MemTable>(QStringLiteral("frxDBDatasetDep"));
    FDQueryLabs->setSql(QStringLiteral("Select * From Labs "));
    setupLedgers();
    buildUi();

    // The range starts at today, lowered to the earliest money row of any party.
    ++m_quiet;
    try {
        if (m_db) {
            const QVariant first = m_db->scalar(QStringLiteral("Select Min(Date) From Accounts"));
            const QDate day = SqlDates::dayOf(first);
            if (day.isValid() && day < CmbFDate->date())
                CmbFDate->setDate(day);
        }
    } catch (const std::exception&) {
    }
    --m_quiet;
    reloadLabs();
}

TfrmLabAcc::~TfrmLabAcc()
{
    delete m_viewAcc;
    delete m_viewWork;
}

QString TfrmLabAcc::templatePath(const QString& name)
{
    return reportTemplatePath(name + QStringLiteral(".fr3"));
}

qint64 TfrmLabAcc::labId() const
{
    return cmbLab->currentIndex() >= 0 ? cmbLab->currentData().toLongLong() : 0;
}

bool TfrmLabAcc::selectLab(qint64 id)
{
    const int at = cmbLab->findData(id);
    if (at < 0)
        return false;
    if (cmbLab->currentIndex() == at)
        DoSum();
    else
        cmbLab->setCurrentIndex(at); // recomputes, unless a typed row keeps the laboratory shown
    return m_shownLab == id;
}

void TfrmLabAcc::buildUi()
{
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    cmbLab = new QComboBox(this);
    cmbLab->setObjectName(QStringLiteral("cmbLab"));
    CmbFDate = namedDayBox(this, "CmbFDate", today());
    CmbLDate = namedDayBox(this, "CmbLDate", today());
    top->addWidget(new QLabel(QStringLiteral("اسم المخبر"), this));
    top->addWidget(cmbLab);
    top->addWidget(new QLabel(QStringLiteral("من تاريخ"), this));
    top->addWidget(CmbFDate);
    top->addWidget(new QLabel(QStringLiteral("الى"), this));
    top->addWidget(CmbLDate);
    top->addStretch();
    root->addLayout(top);

    auto* options = new QHBoxLayout;
    Opt0 = namedWidget<QRadioButton>(this, "Opt0", QStringLiteral("الاعمال الجديدة"));
    Opt1 = namedWidget<QRadioButton>(this, "Opt1", QStringLiteral("الاعمال القديمة"));
    Opt2 = namedWidget<QRadioButton>(this, "Opt2", QStringLiteral("الاعمال المسلمة"));
    Opt3 = namedWidget<QRadioButton>(this, "Opt3", QStringLiteral("غير المنتهية"));
    RadioButton1 = namedWidget<QRadioButton>(this, "RadioButton1", QStringLiteral("عرض الكل"));
    auto* group = new QButtonGroup(this);
    for (QRadioButton* r : {Opt0, Opt1, Opt2, Opt3, RadioButton1}) {
        group->addButton(r);
        options->addWidget(r);
    }
    Opt0->setChecked(true);
    options->addStretch();
    root->addLayout(options);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* worksBox = new QWidget(splitter);
    auto* worksLayout = new QVBoxLayout(worksBox);
    grdWorks = new DataGrid(worksBox);
    grdWorks->setObjectName(QStringLiteral("grdWorks"));
    navWorks = new GridNavigator(worksBox);
    worksLayout->addWidget(grdWorks, 1);
    worksLayout->addWidget(navWorks);
    auto* accBox = new QWidget(splitter);
    auto* accLayout = new QVBoxLayout(accBox);
    grdAcc = new DataGrid(accBox);
    grdAcc->setObjectName(QStringLiteral("grdAcc"));
    navAcc = new GridNavigator(accBox);
    accLayout->addWidget(grdAcc, 1);
    accLayout->addWidget(navAcc);
    for (GridNavigator* nav : {navWorks, navAcc})
        nav->setButtons(GridNavigator::Moves | GridNavigator::Insert | GridNavigator::Delete | GridNavigator::Post
                        | GridNavigator::Cancel | GridNavigator::Refresh);
    root->addWidget(splitter, 1);

    QList<GridColumn> works = {
        GridColumn(QStringLiteral("Date"), QStringLiteral("تاريخ التسليم"), 90),
        GridColumn(QStringLiteral("GetDate"), QStringLiteral("تاريخ الاستلام"), 90),
        GridColumn(QStringLiteral("Name"), QStringLiteral("اسم المريض"), 120),
        GridColumn(QStringLiteral("WrkText"), QStringLiteral("العمل"), 100),
        GridColumn(QStringLiteral("DentName"), QStringLiteral("رقم السن"), 70),
        GridColumn(QStringLiteral("DentCount"), QStringLiteral("العدد"), 50),
        GridColumn(QStringLiteral("UnitPrice"), QString(), 0, false),
        GridColumn(QStringLiteral("LabPrice"), QStringLiteral("الكلفة"), 80),
        GridColumn(QStringLiteral("DayLater"), QStringLiteral("التأخير"), 50),
        GridColumn(QStringLiteral("Note"), QStringLiteral("ملاحظات"), 120),
        GridColumn(QStringLiteral("Don"), QStringLiteral("سلم"), 45),
        GridColumn(QStringLiteral("Posted"), QStringLiteral("مرصد"), 45),
    };
    for (GridColumn& c : works) {
        if (c.field == QLatin1String("LabPrice") || c.field == QLatin1String("DentCount")
            || c.field == QLatin1String("UnitPrice"))
            c.footerSum = true;
        if (c.field == QLatin1String("Don") || c.field == QLatin1String("Posted"))
            c.checkBox = true;
    }
    grdWorks->setColumns(works);
    QList<GridColumn> acc = {
        GridColumn(QStringLiteral("Date"), QStringLiteral("التاريخ"), 130),
        GridColumn(QStringLiteral("Wit"), QStringLiteral("الدفعة"), 80),
        GridColumn(QStringLiteral("Dep"), QStringLiteral("المقبوض"), 0, false),
        GridColumn(QStringLiteral("Del"), QStringLiteral("الحسم"), 0, false),
        GridColumn(QStringLiteral("Note"), QStringLiteral("ملاحظات"), 120),
        GridColumn(QStringLiteral("No"), QStringLiteral("رقم الوصل"), 70),
        GridColumn(QStringLiteral("Posted"), QStringLiteral("مرحل"), 45),
    };
    acc[1].footerSum = acc[2].footerSum = acc[3].footerSum = true;
    acc.last().checkBox = true;
    grdAcc->setColumns(acc);
    m_viewWork = new GridLedgerView(*m_ledgerWork, *grdWorks, navWorks);
    m_viewWork->setLedgerWalk(QStringLiteral("Posted"), QStringLiteral("Date"));
    m_viewWork->setRefresh([this] { DoSum(); });
    m_viewAcc = new GridLedgerView(*m_ledgerAcc, *grdAcc, navAcc);
    m_viewAcc->setRefresh([this] { DoSum(); });

    auto* totals = new QGridLayout;
    txtTotEditNew = totalBox(this, "txtTotEditNew");
    txtTotEditOld = totalBox(this, "txtTotEditOld");
    txtTotDep = totalBox(this, "txtTotDep");
    txtTotDepOld = totalBox(this, "txtTotDepOld");
    txtTotDel = totalBox(this, "txtTotDel");
    txtTotDelOld = totalBox(this, "txtTotDelOld");
    txtBalance = totalBox(this, "txtBalance");
    txtOldBalance = totalBox(this, "txtOldBalance");
    const std::tuple<QString, QLineEdit*, QLineEdit*> rows[] = {
        {QStringLiteral("الاعمال"), txtTotEditNew, txtTotEditOld},
        {QStringLiteral("الدفعات"), txtTotDep, txtTotDepOld},
        {QStringLiteral("الحسم"), txtTotDel, txtTotDelOld},
        {QStringLiteral("الرصيد"), txtBalance, txtOldBalance}};
    int column = 0;
    for (const auto& [caption, shown, old] : rows) {
        totals->addWidget(new QLabel(caption, this), 0, column);
        totals->addWidget(shown, 1, column);
        totals->addWidget(old, 2, column);
        ++column;
    }
    root->addLayout(totals);

    auto* commands = new QHBoxLayout;
    CmdPost = namedWidget<QPushButton>(this, "CmdPost", QStringLiteral("ترحيل"));
    CmdNew = namedWidget<QPushButton>(this, "CmdNew", QStringLiteral("اضافة مخبر"));
    cmdDelete = namedWidget<QPushButton>(this, "cmdDelete", QStringLiteral("حذف مخبر"));
    CmdLabSetup = namedWidget<QPushButton>(this, "CmdLabSetup", QStringLiteral("إعداد الاسعار"));
    cmdPrint = namedWidget<QPushButton>(this, "cmdPrint", QStringLiteral("طباعة"));
    CmdDesign = namedWidget<QPushButton>(this, "CmdDesign", QStringLiteral("تصميم"));
    CmdClose = namedWidget<QPushButton>(this, "CmdClose", QStringLiteral("إغلاق"));
    for (QPushButton* b : {CmdPost, CmdNew, cmdDelete, CmdLabSetup, cmdPrint, CmdDesign, CmdClose})
        commands->addWidget(b);
    root->addLayout(commands);

    connect(CmdPost, &QPushButton::clicked, this, &TfrmLabAcc::CmdPostClick);
    connect(CmdNew, &QPushButton::clicked, this, &TfrmLabAcc::CmdNewClick);
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmLabAcc::cmdDeleteClick);
    connect(CmdLabSetup, &QPushButton::clicked, this, &TfrmLabAcc::CmdLabSetupClick);
    connect(cmdPrint, &QPushButton::clicked, this, &TfrmLabAcc::cmdPrintClick);
    connect(CmdDesign, &QPushButton::clicked, this, &TfrmLabAcc::CmdDesignClick);
    connect(CmdClose, &QPushButton::clicked, this, &QWidget::close);
    auto recompute = [this] {
        if (!m_quiet)
            DoSum();
    };
    connect(cmbLab, &QComboBox::currentIndexChanged, this, &TfrmLabAcc::onLabChosen);
    connect(CmbFDate, &QDateTimeEdit::dateChanged, this, recompute);
    connect(CmbLDate, &QDateTimeEdit::dateChanged, this, recompute);
    for (QRadioButton* r : {Opt0, Opt1, Opt2, Opt3})
        connect(r, &QRadioButton::clicked, this, recompute);
    connect(RadioButton1, &QRadioButton::clicked, this, &TfrmLabAcc::RadioButton1Click);
}

void TfrmLabAcc::setupLedgers()
{
    const QVariant empty = QString(QLatin1String(""));
    LedgerPolicy acc = PartyScreenParts::paymentsPolicy(
        m_db, kLab, [this] { return PartyScreenParts::ShownParty{m_shownLab, m_shownLabName, m_shownLabFull}; });
    // A deleted row is deleted from the database, as in every ledger (asked first).
    acc.deletion = LedgerPolicy::Deletion::Database;
    // The totals follow every saved or deleted row.
    acc.afterCommit = [this] { showTotals(); };
    acc.afterDelete = [this] { showTotals(); };
    m_ledgerAcc->setPolicy(acc);

    LedgerPolicy work;
    work.columns = {{QStringLiteral("Date"), Kind::Day, {}, {}}, {QStringLiteral("GetDate"), Kind::Day, {}, {}}};
    for (const char* integer : {"PatID", "PatNO", "DentCount", "DayLater", "verflg", "verno", "EditID"})
        work.columns.append({QString::fromLatin1(integer), Kind::Integer, 0, {}});
    for (const char* text : {"LabName", "DrNo", "DentName", "Note", "Name", "WrkText"})
        work.columns.append({QString::fromLatin1(text), Kind::Text, empty, {}});
    work.columns.append({QStringLiteral("UnitPrice"), Kind::Number, 0.0, {}});
    for (const char* money : {"LabPrice", "PatPrice"})
        work.columns.append({QString::fromLatin1(money), Kind::Money, 0.0, {}});
    for (const char* flag : {"Don", "Posted", "Checked"})
        work.columns.append({QString::fromLatin1(flag), Kind::Flag, 0, {}});
    work.roundMoney = Money::round;
    // A work is the shown laboratory's; an update or delete touches only a work of it.
    work.write = [this](qint64 key, const QVariantMap& values) {
        DbConnection& db = PartyScreenParts::connected(m_db);
        if (key < 1)
            return WorksWriter::insert(db, values);
        WorksWriter::update(db, key, values, WorksWriter::Owner{m_shownLab, std::nullopt});
        return key;
    };
    work.remove = [this](qint64 key) {
        WorksWriter::remove(PartyScreenParts::connected(m_db), key, WorksWriter::Owner{m_shownLab, std::nullopt});
    };
    work.deletion = LedgerPolicy::Deletion::Database;
    work.imposedValues = [this] { return QVariantMap{{QStringLiteral("LabID"), m_shownLab}}; };
    work.newRowValues = [this] {
        return QVariantMap{{QStringLiteral("LabID"), m_shownLab}, {QStringLiteral("LabName"), m_shownLabName},
                           {QStringLiteral("Date"), today()},  {QStringLiteral("Don"), false},
                           {QStringLiteral("Checked"), false}, {QStringLiteral("Posted"), false}};
    };
    work.commitOnColumnChange = true;
    // A work the database refuses is shown, as every refused save.
    work.reportErrors = true;
    work.afterCommit = [this] { showTotals(); };
    work.afterDelete = [this] { showTotals(); };
    m_ledgerWork->setPolicy(work);
}

void TfrmLabAcc::reloadLabs()
{
    const qint64 chosen = cmbLab->currentIndex() >= 0 ? labId() : 0;
    // The list may lose the laboratory shown: its typed rows are written under it first.
    m_ledgerAcc->commitBeforeOwnerChange(GridLedger::OwnerChange::Drop);
    m_ledgerWork->commitBeforeOwnerChange(GridLedger::OwnerChange::Drop);
    ++m_quiet;
    cmbLab->clear();
    try {
        FDQueryLabs->open();
        for (int r = 0; r < FDQueryLabs->recordCount(); ++r)
            cmbLab->addItem(FDQueryLabs->value(r, QStringLiteral("LabName")).toString(),
                            FDQueryLabs->value(r, QStringLiteral("ID")));
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
    const int at = cmbLab->findData(chosen);
    cmbLab->setCurrentIndex(at >= 0 ? at : (cmbLab->count() > 0 ? 0 : -1));
    --m_quiet;
    DoSum();
}

bool TfrmLabAcc::statusFlag() const
{
    return Opt1->isChecked() || Opt3->isChecked();
}

void TfrmLabAcc::onLabChosen()
{
    if (m_quiet)
        return;
    // Rows typed for the laboratory shown are saved under it before another is shown; a row that
    // cannot be saved keeps the laboratory on screen.
    if (labId() != m_shownLab
        && (!m_ledgerAcc->commitBeforeOwnerChange() || !m_ledgerWork->commitBeforeOwnerChange())) {
        ++m_quiet;
        cmbLab->setCurrentIndex(cmbLab->findData(m_shownLab));
        --m_quiet;
        return;
    }
    DoSum();
}

PartyAccount::Party TfrmLabAcc::party() const
{
    return {kLab, m_shownLab};
}

void TfrmLabAcc::DoSum()
{
    for (QLineEdit* box : {txtTotEditNew, txtTotEditOld, txtTotDep, txtTotDepOld, txtTotDel, txtTotDelOld, txtBalance,
                           txtOldBalance})
        box->setText(QStringLiteral("0"));
    if (!m_db || cmbLab->currentIndex() < 0)
        return;
    const int labRow = cmbLab->currentIndex();
    if (labId() != m_shownLab) {
        m_ledgerAcc->commitBeforeOwnerChange(GridLedger::OwnerChange::Drop);
        m_ledgerWork->commitBeforeOwnerChange(GridLedger::OwnerChange::Drop);
    }
    m_shownLab = labId();
    m_shownLabName = FDQueryLabs->isOpen() && labRow < FDQueryLabs->recordCount()
                         ? FDQueryLabs->value(labRow, QStringLiteral("LabName")).toString()
                         : cmbLab->currentText();
    m_shownLabFull = FDQueryLabs->isOpen() && labRow < FDQueryLabs->recordCount()
                         ? FDQueryLabs->value(labRow, QStringLiteral("FullName")).toString()
                         : QString();
    try {
        const bool old = statusFlag();
        const PartyAccount::Period period{CmbFDate->date(), CmbLDate->date()};
        const PartyAccount::Statement payments = PartyAccount::moneyRows(party(), period, old);
        m_ledgerAcc->load(payments.sql, payments.params);
        const PartyAccount::Statement works = PartyAccount::itemRows(party(), period, old);
        m_ledgerWork->load(works.sql, works.params);
    } catch (const std::exception&) {
        // The lists stay as far as they were set.
    }
    showTotals();
}

void TfrmLabAcc::showTotals()
{
    for (QLineEdit* box : {txtTotEditNew, txtTotEditOld, txtTotDep, txtTotDepOld, txtTotDel, txtTotDelOld, txtBalance,
                           txtOldBalance})
        box->setText(QStringLiteral("0"));
    if (!m_db || m_shownLab < 1)
        return;
    try {
        const bool old = statusFlag();
        const PartyAccount::Totals t = PartyAccount::totals(*m_db, party(), {CmbFDate->date(), CmbLDate->date()});
        // The first row of boxes shows the rows of the chosen status, the second the old ones.
        const double items = old ? t.itemsOld : t.itemsNew;
        const double paid = old ? t.paidOld : t.paidNew;
        const double discount = old ? t.delOld : t.delNew;
        txtTotEditNew->setText(Money::text(items));
        txtTotDep->setText(Money::text(paid));
        txtTotDel->setText(Money::text(discount));
        txtBalance->setText(Money::text(items - (paid + discount)));
        txtTotEditOld->setText(Money::text(t.itemsOld));
        txtTotDepOld->setText(Money::text(t.paidOld));
        txtTotDelOld->setText(Money::text(t.delOld));
        txtOldBalance->setText(Money::text(t.oldBalance()));
    } catch (const std::exception&) {
        // The figures stay at "0".
    }
}

void TfrmLabAcc::RadioButton1Click()
{
    if (!m_db || cmbLab->currentIndex() < 0)
        return;
    ++m_quiet;
    CmbFDate->setDate(QDate::currentDate());
    CmbLDate->setDate(QDate::currentDate());
    try {
        const PartyAccount::Span span = PartyAccount::span(*m_db, {kLab, labId()});
        if (span.first.isValid() && span.first < CmbFDate->date())
            CmbFDate->setDate(span.first);
        if (span.last.isValid() && span.last > CmbLDate->date())
            CmbLDate->setDate(span.last);
    } catch (const std::exception&) {
    }
    --m_quiet;
    DoSum();
}

QList<std::pair<QString, GridLedger*>> TfrmLabAcc::ledgers() const
{
    return {{QStringLiteral("الاعمال"), m_ledgerWork.get()}, {QStringLiteral("الدفعات"), m_ledgerAcc.get()}};
}

void TfrmLabAcc::closeEvent(QCloseEvent* event)
{
    if (!GridLedger::mayClose(this, ledgers())) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TfrmLabAcc::CmdPostClick()
{
    if (Prompter::instance().question(this, kPostQuestion) != Prompter::Answer::Yes)
        return;
    if (!m_db)
        return;
    // A row whose typed value did not save would be posted with its old value.
    if (!GridLedger::ensureSaved(this, ledgers(),
                                 QStringLiteral("لم يرحل شيء: في الجدول سطور لم تحفظ، صححها ثم رحل من جديد.")))
        return;
    try {
        // All the shown rows or none: a failure undoes the whole posting.
        PartyAccount::post(*m_db, party(), PartyScreenParts::storedKeys(*m_ledgerAcc),
                           PartyScreenParts::storedKeys(*m_ledgerWork));
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
    DoSum();
}

void TfrmLabAcc::CmdNewClick()
{
    LabDirectory::promptAndAdd(this, m_db);
    reloadLabs();
}

void TfrmLabAcc::cmdDeleteClick()
{
    const bool chosen = cmbLab->currentIndex() >= 0;
    const qint64 key = labId();
    const Prompter::Input answer = Prompter::instance().inputText(
        this, QStringLiteral("Labrotary Name "), QStringLiteral(" Delete Labrotary"), chosen ? cmbLab->currentText() : QString());
    if (chosen && answer.accepted && !answer.text.isEmpty() && m_db) {
        try {
            // The works, the price rows and the laboratory go together or not at all.
            WriteTransaction transaction(*m_db);
            const QVariantMap p{{QStringLiteral("ID"), key}};
            m_db->exec(QStringLiteral("Delete From Works Where LabID=:ID"), p);
            m_db->exec(QStringLiteral("Delete From LabEdit Where LabID=:ID"), p);
            m_db->exec(QStringLiteral("Delete From Labs Where ID=:ID"), p);
            transaction.commit();
            Prompter::instance().information(this, QStringLiteral("    - Done -   :"));
        } catch (const std::exception& e) {
            Prompter::instance().error(this, errorMessage(e));
        }
    }
    reloadLabs();
}

void TfrmLabAcc::CmdLabSetupClick()
{
    try {
        ScreenOpener::instance().openWithoutCheck(QStringLiteral("TfrmLabEdit"));
    } catch (...) {
    }
}

void TfrmLabAcc::prepareReport(ReportEngine& report)
{
    // A work's delivery and receipt are days.
    PartyScreenParts::copyForReport(*m_ledgerWork, *m_reportWorks,
                                    {QStringLiteral("LabPrice"), QStringLiteral("PatPrice"), QStringLiteral("UnitPrice")},
                                    {QStringLiteral("Date"), QStringLiteral("GetDate")});
    PartyScreenParts::copyForReport(*m_ledgerAcc, *m_reportAcc,
                                    {QStringLiteral("Wit"), QStringLiteral("Dep"), QStringLiteral("Del")});
    report.registerDataset(QStringLiteral("frxDBDatasetEdit"), m_reportWorks.get());
    report.registerDataset(QStringLiteral("frxDBDatasetDep"), m_reportAcc.get());
    PartyScreenParts::registerClinic(report, m_globals);
    // The shipped laboratory template stands in when the screen's own is missing.
    const QString own = templatePath(QString::number(FormID));
    report.loadFromFile(QFileInfo::exists(own) ? own : templatePath(QStringLiteral("Labs")), this);
    PartyScreenParts::putClinicLogo(report, m_globals);
    // The totals as the screen shows them, fresh from the same figures; the first row is that of
    // the rows listed, counted from them.
    showTotals();
    const PartyAccount::Totals listed = PartyAccount::listedTotals(kLab, *m_reportAcc, *m_reportWorks);
    const bool old = statusFlag();
    const double items = old ? listed.itemsOld : listed.itemsNew;
    const double paid = old ? listed.paidOld : listed.paidNew;
    const double discount = old ? listed.delOld : listed.delNew;
    report.setText(QStringLiteral("MemoLabName"), m_shownLabName);
    report.setText(QStringLiteral("MemoRange"), CmbFDate->date().toString(QStringLiteral("yyyy/MM/dd"))
                                                    + QStringLiteral("  -  ")
                                                    + CmbLDate->date().toString(QStringLiteral("yyyy/MM/dd")));
    report.setText(QStringLiteral("txtTotEditNew"), Money::text(items));
    report.setText(QStringLiteral("txtTotDep"), Money::text(paid));
    report.setText(QStringLiteral("txtTotDel"), Money::text(discount));
    report.setText(QStringLiteral("txtBalance"), Money::text(items - (paid + discount)));
    for (const QLineEdit* box : {txtTotEditOld, txtTotDepOld, txtTotDelOld, txtOldBalance})
        report.setText(box->objectName(), box->text());
}

void TfrmLabAcc::cmdPrintClick()
{
    try {
        if (!GridLedger::ensureSaved(this, ledgers(),
                                     QStringLiteral("لم يطبع شيء: في الجدول سطور لم تحفظ، صححها ثم اطبع من جديد.")))
            return;
        ReportEngine report;
        prepareReport(report);
        if (m_presenter)
            m_presenter(report, ReportUse::Preview);
        else
            report.showPreview(this);
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
}

void TfrmLabAcc::CmdDesignClick()
{
    try {
        ReportEngine report;
        prepareReport(report);
        if (m_presenter)
            m_presenter(report, ReportUse::Design);
        else
            report.design(this, templatePath(QString::number(FormID)));
    } catch (...) {
    }
}
