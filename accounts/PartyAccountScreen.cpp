/*
 * Shows one party's item rows and money rows side by side, with new and old totals, for a date
 * range and a status chosen by radio buttons. Choosing a party or status leads to load(), which
 * settles the shown party, fills both ledgers and then refreshes the total boxes. The ledgers'
 * policies read the shown party, m_shown, so rows typed for it must be written or dropped before
 * it changes. A counter, m_quiet, is raised while code moves the party or date boxes, so that
 * their signals start no reload. Posting and printing go ahead only once both ledgers are saved.
 */
#include "accounts/PartyAccountScreen.h"

#include "accounts/AccountsLog.h"
#include "accounts/PartyDirectory.h"
#include "accounts/PartyScreenKinds.h"
#include "data/GridLedger.h"
#include "data/GridLedgerView.h"
#include "data/Money.h"
#include "data/ReportTemplates.h"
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

using PartyScreenParts::totalBox;

// Warns that the command turns the works into old ones.
const QString kPostQuestion = QStringLiteral(" هذا الامر سيحول الاعمال الى أعمال قديمة  ...\r\n");

QDateTime today()
{
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

} // namespace

// The order of the calls matters: the ledgers must exist before they get their policies and before
// buildUi() puts views on them, the date boxes must exist before the opening range is set, and
// reloadParties() comes last because it makes the first load. m_kind is a reference, so the kind's
// description must outlive the screen.
PartyAccountScreen::PartyAccountScreen(PartyAccount::Kind kind, QWidget* parent, TfrmGlobals* globals)
    : QWidget(parent)
    , m_kind(partyScreenKind(kind))
    , m_globals(globals)
{
    setObjectName(QString::fromLatin1(m_kind.objectName));
    setWindowTitle(m_kind.title);
    setLayoutDirection(Qt::RightToLeft);
    // Closing destroys the screen together with its ledgers, so closeEvent() is the last point at
    // which unsaved rows can hold it back.
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("Tag", m_kind.formId);
    // Without globals the connection is null; load(), showTotals() and the post and delete
    // commands test for that before they touch the database.
    m_db = m_globals ? m_globals->FDMyCN : nullptr;
    m_ledgerAcc = std::make_unique<GridLedger>(m_db, QString::fromLatin1(m_kind.accLedger));
    m_ledgerItems = std::make_unique<GridLedger>(m_db, QString::fromLatin1(m_kind.itemsLedger));
    m_ledgerAcc->setPromptParent(this);
    m_ledgerItems->setPromptParent(this);
    FDQueryParties = new Dataset(m_db, QString::fromLatin1(m_kind.partiesQuery), this);
    FDQueryParties->setSql(m_kind.partiesSql);
    m_reportItems = std::make_unique<MemTable>(QString::fromLatin1(m_kind.itemsReport));
    m_reportAcc = std::make_unique<MemTable>(QString::fromLatin1(m_kind.accReport));
    setupLedgers();
    buildUi();
    setOpeningRange();
    reloadParties();
}

// The views hold references to the ledgers and grids, so they go first: the ledgers are members,
// destroyed after this body, and the grids are child widgets, destroyed later still by the base
// class.
PartyAccountScreen::~PartyAccountScreen()
{
    delete m_viewAcc;
    delete m_viewItems;
}

QString PartyAccountScreen::templatePath(const QString& name)
{
    return reportTemplatePath(name + QStringLiteral(".fr3"));
}

bool PartyAccountScreen::selectParty(qint64 id)
{
    const int at = cmbParty->findData(id);
    if (at < 0)
        return false;
    // Setting the index a combo box already has emits no signal, so the party already current is
    // reloaded by hand.
    if (cmbParty->currentIndex() == at)
        reload();
    else
        cmbParty->setCurrentIndex(at); // reloads, unless a typed row keeps the party shown
    // The shown party is tested, not the box's index, because onPartyChosen() can refuse the
    // change. With party 7 shown and a row that cannot be saved, selectParty(9) puts the box back
    // on 7 and returns false.
    return m_shown.id == id;
}

void PartyAccountScreen::buildUi()
{
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    cmbParty = new QComboBox(this);
    cmbParty->setObjectName(QString::fromLatin1(m_kind.partyBox));
    cmbParty->setMinimumWidth(180);
    CmbFDate = namedDayBox(this, "CmbFDate", today());
    CmbLDate = namedDayBox(this, "CmbLDate", today());
    top->addWidget(new QLabel(m_kind.partyCaption, this));
    top->addWidget(cmbParty);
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
    auto* group = new QButtonGroup(this);
    for (const PartyScreenKind::StatusOption& option : m_kind.options)
        m_options << namedWidget<QRadioButton>(options, option.name, option.caption);
    // Kept out of m_options on purpose of the index match with m_kind.options; viewOld() therefore
    // does not see this button and answers false while it is the one checked.
    RadioButton1 = namedWidget<QRadioButton>(options, "RadioButton1", QStringLiteral("عرض الكل"));
    for (QRadioButton* r : m_options + QList<QRadioButton*>{RadioButton1}) {
        group->addButton(r);
        optionsLayout->addWidget(r);
    }
    // value() gives null for an option the kind does not have. Opt0 is used at once, so a kind
    // needs at least one status option, while Opt1 may stay null.
    Opt0 = m_options.value(0);
    Opt1 = m_options.value(1);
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
    for (qsizetype r = 0; r < m_kind.totalRows.size(); ++r)
        totals->addWidget(new QLabel(m_kind.totalRows.at(r), this), int(r) + 1, 0);
    // Each entry is one column of the totals grid: caption in row 0, the first box in row 1, the
    // old one in row 2. Column 0 holds the row captions, so the payments, second in the list, land
    // in column 2.
    const std::tuple<QString, QLineEdit*, QLineEdit*> rows[] = {
        {m_kind.itemsTotalCaption, txtTotEditNew, txtTotEditOld},
        {QStringLiteral("الدفعات"), txtTotDep, txtTotDepOld},
        {QStringLiteral("الحسم"), txtTotDel, txtTotDelOld},
        {QStringLiteral("الرصيد"), txtBalance, txtOldBalance}};
    int column = 1;
    for (const auto& [caption, first, old] : rows) {
        totals->addWidget(new QLabel(caption, this), 0, column, Qt::AlignCenter);
        totals->addWidget(first, 1, column);
        totals->addWidget(old, 2, column);
        ++column;
    }
    totals->setColumnStretch(column, 1);
    totals->setRowStretch(3, 1); // the boxes keep to the top of a taller options group
    middle->addLayout(totals, 1);
    root->addLayout(middle);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    // The grid and navigator come in as references to pointers, so each call fills in the screen's
    // own members.
    const auto ledgerBox = [&](DataGrid*& grid, GridNavigator*& navigator, const char* gridName, const char* navName) {
        auto* box = new QWidget(splitter);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        grid = new DataGrid(box);
        grid->setObjectName(QString::fromLatin1(gridName));
        navigator = new GridNavigator(box);
        navigator->setObjectName(QString::fromLatin1(navName));
        navigator->setButtons(GridNavigator::Moves | GridNavigator::Insert | GridNavigator::Delete | GridNavigator::Post
                              | GridNavigator::Cancel | GridNavigator::Refresh);
        layout->addWidget(grid, 1);
        layout->addWidget(navigator);
    };
    // The order of these two calls is the order of the panes, and the stretch factors and sizes
    // below count on it: index 0 is the items, index 1 the payments.
    ledgerBox(grdItems, navItems, m_kind.itemsGrid, m_kind.itemsNavigator);
    ledgerBox(grdAcc, navAcc, m_kind.accGrid, m_kind.accNavigator);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({900, 440});
    root->addWidget(splitter, 1);

    grdItems->setColumns(m_kind.itemColumns());
    grdItems->setIndicatorVisible(true);
    grdAcc->setColumns(partyPaymentColumns(m_kind.receiptCaption));
    m_viewItems = new GridLedgerView(*m_ledgerItems, *grdItems, navItems);
    m_viewItems->setLedgerWalk(QStringLiteral("Posted"), QStringLiteral("Date"));
    m_viewItems->setBeforeWalk([this](int row, const QString& field) { itemCellEntered(row, field); });
    m_viewItems->setRefresh([this] { reload(); });
    m_viewAcc = new GridLedgerView(*m_ledgerAcc, *grdAcc, navAcc);
    if (m_kind.paymentsWalk)
        m_viewAcc->setLedgerWalk(QStringLiteral("Posted"), QStringLiteral("Date"));
    m_viewAcc->setRefresh([this] { reload(); });

    m_commands = new QHBoxLayout;
    CmdPost = namedWidget<QPushButton>(this, "CmdPost", QStringLiteral("ترحيل"));
    CmdNew = namedWidget<QPushButton>(this, "CmdNew", m_kind.addCaption);
    cmdDelete = namedWidget<QPushButton>(this, "cmdDelete", m_kind.deleteCaption);
    cmdPrint = namedWidget<QPushButton>(this, m_kind.printButton, QStringLiteral("طباعة"));
    CmdDesign = namedWidget<QPushButton>(this, "CmdDesign", QStringLiteral("تصميم"));
    CmdClose = namedWidget<QPushButton>(this, "CmdClose", QStringLiteral("إغلاق"));
    for (QPushButton* b : {CmdPost, CmdNew, cmdDelete, cmdPrint, CmdDesign, CmdClose})
        m_commands->addWidget(b);
    m_commands->addStretch();
    root->addLayout(m_commands);

    // Signals are connected only after the boxes have their first values, so building the screen
    // loads nothing.
    connect(CmdPost, &QPushButton::clicked, this, &PartyAccountScreen::CmdPostClick);
    connect(CmdNew, &QPushButton::clicked, this, &PartyAccountScreen::CmdNewClick);
    connect(cmdDelete, &QPushButton::clicked, this, &PartyAccountScreen::cmdDeleteClick);
    connect(cmdPrint, &QPushButton::clicked, this, &PartyAccountScreen::printClick);
    connect(CmdDesign, &QPushButton::clicked, this, &PartyAccountScreen::CmdDesignClick);
    connect(CmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cmbParty, &QComboBox::currentIndexChanged, this, &PartyAccountScreen::onPartyChosen);
    // A date changed: the lists follow it, or only the boxes until the next reload.
    const auto rangeChanged = [this] {
        // Code that sets both dates raises m_quiet and reloads once itself, instead of once for
        // each box.
        if (m_quiet)
            return;
        if (m_kind.rangeReloadsLists)
            reload();
        else
            showTotals();
    };
    connect(CmbFDate, &QDateTimeEdit::dateChanged, this, rangeChanged);
    connect(CmbLDate, &QDateTimeEdit::dateChanged, this, rangeChanged);
    // clicked is used rather than toggled: checking an option from code does not reload, while a
    // click on the option already checked reads the lists again.
    for (QRadioButton* r : std::as_const(m_options))
        connect(r, &QRadioButton::clicked, this, &PartyAccountScreen::reload);
    connect(RadioButton1, &QRadioButton::clicked, this, &PartyAccountScreen::RadioButton1Click);
}

void PartyAccountScreen::addCommand(QPushButton* button)
{
    // The print button's position is looked up at each call, so added commands stand before it in
    // the order they were added.
    m_commands->insertWidget(m_commands->indexOf(cmdPrint), button);
}

void PartyAccountScreen::setupLedgers()
{
    // Reads m_shown when called, not when the policy is made, so policies set once follow every
    // later change of party.
    const auto party = [this] { return m_shown; };
    LedgerPolicy acc = PartyScreenParts::paymentsPolicy(m_db, m_kind.kind, party);
    // A deleted row is deleted from the database, as in every ledger (asked first).
    acc.deletion = LedgerPolicy::Deletion::Database;
    // The totals follow every saved or deleted row.
    acc.afterCommit = [this] { showTotals(); };
    acc.afterDelete = [this] { showTotals(); };
    m_ledgerAcc->setPolicy(acc);

    LedgerPolicy items = m_kind.itemPolicy(m_db, party, *m_ledgerItems);
    items.deletion = LedgerPolicy::Deletion::Database;
    items.commitOnColumnChange = true;
    // A row the database refuses is shown, as every refused save.
    items.reportErrors = true;
    // Only the boxes are refreshed after a save or a delete; a full reload here would rebuild the
    // list under the user while rows are being typed.
    items.afterCommit = [this] { showTotals(); };
    items.afterDelete = [this] { showTotals(); };
    m_ledgerItems->setPolicy(items);
}

// Sets only the first date; the last stays on today from buildUi(). With the thirty-day opening, a
// screen opened on the 31st starts from the 1st of the same month.
void PartyAccountScreen::setOpeningRange()
{
    ++m_quiet;
    if (m_kind.opening == PartyScreenKind::Opening::LastThirtyDays) {
        CmbFDate->setDate(QDate::currentDate().addDays(-30));
    } else {
        // From today, lowered to the earliest money row of any party.
        try {
            if (m_db) {
                // Min gives null when the table has no rows; the isValid() test then leaves today
                // in place. A day later than today does not move the box either.
                const QDate day = SqlDates::dayOf(m_db->scalar(QStringLiteral("Select Min(Date) From Accounts")));
                if (day.isValid() && day < CmbFDate->date())
                    CmbFDate->setDate(day);
            }
        } catch (const std::exception& e) {
            reportQuietly(e);
        }
    }
    // Placed after the catch, so a failed query cannot leave the signals muted for good.
    --m_quiet;
}

void PartyAccountScreen::reloadParties()
{
    // The party is remembered by ID, since its index may differ once the list has been read again.
    const qint64 chosen = cmbParty->currentIndex() >= 0 ? cmbParty->currentData().toLongLong() : 0;
    // The list may lose the party shown: its typed rows are written under it first.
    m_ledgerAcc->commitBeforeOwnerChange(GridLedger::OwnerChange::Drop);
    m_ledgerItems->commitBeforeOwnerChange(GridLedger::OwnerChange::Drop);
    // Clearing and refilling the box moves its current index several times; without this each move
    // would run onPartyChosen() on a half-filled list.
    ++m_quiet;
    cmbParty->clear();
    try {
        FDQueryParties->open();
        for (int r = 0; r < FDQueryParties->recordCount(); ++r)
            cmbParty->addItem(FDQueryParties->value(r, QString::fromLatin1(m_kind.nameColumn)).toString(),
                              FDQueryParties->value(r, QStringLiteral("ID")));
    } catch (const std::exception& e) {
        showError(errorMessage(e));
    }
    // Falls back to the first party, or to no selection when the list is empty. With 5, 7 and 9
    // listed and 7 just deleted, 7 is not found, two entries remain and index 0 selects party 5.
    const int at = cmbParty->findData(chosen);
    cmbParty->setCurrentIndex(at >= 0 ? at : (cmbParty->count() > 0 ? 0 : -1));
    --m_quiet;
    // Called even when the same party stays chosen, because the signals were muted and its names
    // may have changed in the list.
    reload();
}

void PartyAccountScreen::onPartyChosen()
{
    if (m_quiet)
        return;
    const qint64 chosen = cmbParty->currentIndex() >= 0 ? cmbParty->currentData().toLongLong() : 0;
    // Rows typed for the party shown are saved under it before another is shown; a row that cannot
    // be saved keeps the party on screen.
    if (chosen != m_shown.id && (!m_ledgerAcc->commitBeforeOwnerChange() || !m_ledgerItems->commitBeforeOwnerChange())) {
        ++m_quiet;
        // Puts the box back on the party whose rows are still in the grids. m_quiet is raised
        // around it, since the move would otherwise call this slot again.
        cmbParty->setCurrentIndex(cmbParty->findData(m_shown.id));
        --m_quiet;
        return;
    }
    reload();
}

// This is the one place that changes m_shown. Pending rows are dealt with first, while the
// policies still see the old party; otherwise they could be written under the new one.
void PartyAccountScreen::takeChosenParty()
{
    const int at = cmbParty->currentIndex();
    const qint64 chosen = at >= 0 ? cmbParty->currentData().toLongLong() : 0;
    if (chosen != m_shown.id) {
        m_ledgerAcc->commitBeforeOwnerChange(GridLedger::OwnerChange::Drop);
        m_ledgerItems->commitBeforeOwnerChange(GridLedger::OwnerChange::Drop);
    }
    // Row `at` of the query is taken as entry `at` of the box, which holds because reloadParties()
    // fills the box in query order. Sorting or inserting in the box alone would pair an ID with
    // another party's names.
    const bool listed = at >= 0 && FDQueryParties->isOpen() && at < FDQueryParties->recordCount();
    m_shown.id = chosen;
    m_shown.name = listed ? FDQueryParties->value(at, QString::fromLatin1(m_kind.nameColumn)).toString() : QString();
    m_shown.fullName = listed ? FDQueryParties->value(at, QStringLiteral("FullName")).toString() : QString();
}

// m_options was built from m_kind.options in the same order, so one index serves both. With no old
// option checked the answer is false, meaning new rows.
bool PartyAccountScreen::viewOld() const
{
    for (qsizetype i = 0; i < m_options.size(); ++i)
        if (m_kind.options.at(i).old && m_options.at(i)->isChecked())
            return true;
    return false;
}

void PartyAccountScreen::reload()
{
    load(viewOld());
}

void PartyAccountScreen::RadioButton1Click()
{
    if (m_kind.showAll == PartyScreenKind::ShowAll::AllRows) {
        // No status means no filter by status: load() then keeps an empty m_listed, which
        // prepareReport() reads as all rows.
        load(std::nullopt);
        return;
    }
    // The range widens to the party's first and last rows; the new ones are listed.
    if (!m_db || cmbParty->currentIndex() < 0)
        return;
    ++m_quiet;
    // Both ends start from today and only move outwards. For rows from 40 to 10 days ago, the
    // first date goes back 40 days and the last stays on today, so today is always within the
    // range.
    CmbFDate->setDate(QDate::currentDate());
    CmbLDate->setDate(QDate::currentDate());
    try {
        const PartyAccount::Span span =
            PartyAccount::span(*m_db, {m_kind.kind, cmbParty->currentData().toLongLong()});
        if (span.first.isValid() && span.first < CmbFDate->date())
            CmbFDate->setDate(span.first);
        if (span.last.isValid() && span.last > CmbLDate->date())
            CmbLDate->setDate(span.last);
    } catch (const std::exception& e) {
        reportQuietly(e);
    }
    --m_quiet;
    reload();
}

// The party is settled before the queries are built, because they and the totals use m_shown.
// m_listed is set only after both lists have loaded, and the totals are refreshed even when a load
// fails.
void PartyAccountScreen::load(std::optional<bool> posted)
{
    takeChosenParty();
    if (m_db) {
        try {
            const PartyAccount::Party party{m_kind.kind, m_shown.id};
            const PartyAccount::Period period{CmbFDate->date(), CmbLDate->date()};
            // With no party the key 0 matches no row: both lists come out empty.
            const PartyAccount::Statement payments = PartyAccount::moneyRows(party, period, posted);
            m_ledgerAcc->load(payments.sql, payments.params);
            const PartyAccount::Statement items = PartyAccount::itemRows(party, period, posted);
            m_ledgerItems->load(items.sql, items.params);
            m_listed = posted;
        } catch (const std::exception& e) {
            // The lists stay as far as they were set.
            reportQuietly(e);
        }
    }
    showTotals();
}

// The boxes are cleared first, so that no party, no connection or a failed query cannot leave
// another party's figures on screen.
void PartyAccountScreen::showTotals()
{
    for (QLineEdit* box : {txtTotEditNew, txtTotEditOld, txtTotDep, txtTotDepOld, txtTotDel, txtTotDelOld, txtBalance,
                           txtOldBalance})
        box->setText(QStringLiteral("0"));
    if (!m_db || m_shown.id < 1)
        return;
    try {
        const PartyAccount::Totals t =
            PartyAccount::totals(*m_db, {m_kind.kind, m_shown.id}, {CmbFDate->date(), CmbLDate->date()});
        // The first row of boxes shows the new rows, or those of the status listed; the second the
        // old ones.
        const bool old = m_kind.firstRowFollowsView && viewOld();
        const double items = old ? t.itemsOld : t.itemsNew;
        const double paid = old ? t.paidOld : t.paidNew;
        const double discount = old ? t.delOld : t.delNew;
        txtTotEditNew->setText(Money::text(items));
        txtTotDep->setText(Money::text(paid));
        txtTotDel->setText(Money::text(discount));
        // A discount lowers the balance just as a payment does: items of 500 with 300 paid and 50
        // discounted leave 150.
        txtBalance->setText(Money::text(items - (paid + discount)));
        txtTotEditOld->setText(Money::text(t.itemsOld));
        txtTotDepOld->setText(Money::text(t.paidOld));
        txtTotDelOld->setText(Money::text(t.delOld));
        txtOldBalance->setText(Money::text(t.oldBalance()));
    } catch (const std::exception& e) {
        // The figures stay at "0".
        reportQuietly(e);
    }
}

// Does nothing here; a derived screen overrides it to act on a cell before the walk moves on.
// buildUi() connects it to the items view only.
void PartyAccountScreen::itemCellEntered(int, const QString&)
{
}

// The pointers stay owned by the screen; each caption names its ledger for the checks made before
// closing, posting and printing.
QList<std::pair<QString, GridLedger*>> PartyAccountScreen::ledgers() const
{
    return {{m_kind.itemsCaption, m_ledgerItems.get()}, {QStringLiteral("الدفعات"), m_ledgerAcc.get()}};
}

void PartyAccountScreen::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open, and so also keeps it from being deleted. The close
    // button comes through here too, since it calls close().
    if (!GridLedger::mayClose(this, ledgers())) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void PartyAccountScreen::showError(const QString& text)
{
    Prompter::instance().error(this, text);
}

void PartyAccountScreen::reportQuietly(const std::exception& error)
{
    // Quiet kinds log at info level, which lcAccounts does not print by default, so such an error
    // is normally seen neither on screen nor in the log.
    if (m_kind.quietErrors)
        qCInfo(lcAccounts) << objectName() << "passed over:" << error.what();
    else
        showError(errorMessage(error));
}

void PartyAccountScreen::CmdPostClick()
{
    if (Prompter::instance().confirmDestructive(this, kPostQuestion) != Prompter::Answer::Yes || !m_db)
        return;
    // A row whose typed value did not save would be posted with its old value.
    if (!GridLedger::ensureSaved(this, ledgers(),
                                 QStringLiteral("لم يرحل شيء: في الجدول سطور لم تحفظ، صححها ثم رحل من جديد.")))
        return;
    // The keys come from the two ledgers as loaded, so what is posted depends on the range and
    // status the lists were last read for, not on a new query.
    try {
        // All the shown rows or none: a failure undoes the whole posting.
        PartyAccount::post(*m_db, {m_kind.kind, m_shown.id}, PartyScreenParts::storedKeys(*m_ledgerAcc),
                           PartyScreenParts::storedKeys(*m_ledgerItems));
    } catch (const std::exception& e) {
        showError(QStringLiteral("لم يرحل شيء:\n") + errorMessage(e));
    }
    // Runs after a failure as well, so the lists go back to what the database holds.
    reload();
}

void PartyAccountScreen::CmdNewClick()
{
    PartyDirectory::promptAndAdd(this, m_db, m_kind.kind);
    // The list is read again whatever the answer was. A party chosen before stays chosen, so a new
    // one appears in the list without being selected.
    reloadParties();
}

void PartyAccountScreen::cmdDeleteClick()
{
    if (cmbParty->currentIndex() < 0 || !m_db)
        return;
    // The answer is only a confirmation: the party deleted is the list's.
    const qint64 id = cmbParty->currentData().toLongLong();
    const QString name = cmbParty->currentText();
    const Prompter::Input answer = Prompter::instance().inputText(this, m_kind.deleteTitle, m_kind.deleteLabel,
                                                                  m_kind.deleteOffersId ? QString::number(id) : name);
    if (answer.accepted && !answer.text.isEmpty()) {
        try {
            // A kind without a deleteQuestion goes straight on after the first prompt. The
            // question is built from the database inside the try, so an error there is shown and
            // nothing is deleted.
            if (!m_kind.deleteQuestion
                || Prompter::instance().confirmDestructive(this, m_kind.deleteQuestion(*m_db, id, name))
                       == Prompter::Answer::Yes) {
                // Rows typed for the party go with it rather than being saved after it is gone.
                m_ledgerAcc->commitBeforeOwnerChange(GridLedger::OwnerChange::Drop);
                m_ledgerItems->commitBeforeOwnerChange(GridLedger::OwnerChange::Drop);
                m_kind.deleteParty(*m_db, id);
                Prompter::instance().information(this, QStringLiteral("    - Done -   :"));
            }
        } catch (const std::exception& e) {
            showError(errorMessage(e));
        }
    }
    reloadParties();
}

void PartyAccountScreen::prepareReport(ReportEngine& report)
{
    // Closes the open cell editors first, so that a value still being typed is in the rows copied
    // below.
    grdItems->commitEditor();
    grdAcc->commitEditor();
    PartyScreenParts::copyForReport(*m_ledgerItems, *m_reportItems, m_kind.itemMoney, m_kind.itemDays);
    PartyScreenParts::copyForReport(*m_ledgerAcc, *m_reportAcc,
                                    {QStringLiteral("Wit"), QStringLiteral("Dep"), QStringLiteral("Del")});
    // The engine gets plain pointers to these tables. They are members of the screen, so they
    // outlive the local engine that printClick() and CmdDesignClick() create.
    report.registerDataset(QString::fromLatin1(m_kind.itemsReport), m_reportItems.get());
    report.registerDataset(QString::fromLatin1(m_kind.accReport), m_reportAcc.get());
    PartyScreenParts::registerClinic(report, m_globals);
    // The template loaded on opening stands in when the screen's own is missing.
    const QString own = templatePath(QString::number(m_kind.formId));
    // A formId of 12 looks for the template named 12 first and takes the kind's fallback only if
    // that file does not exist.
    report.loadFromFile(QFileInfo::exists(own) ? own : templatePath(m_kind.fallbackTemplate), this);
    PartyScreenParts::putClinicLogo(report, m_globals);
    // Texts are set after loading because the memos they fill belong to the template.
    report.setText(QString::fromLatin1(m_kind.partyMemo), m_shown.name);
    report.setText(QStringLiteral("MemoRange"), CmbFDate->date().toString(QStringLiteral("yyyy/MM/dd"))
                                                    + QStringLiteral("  -  ")
                                                    + CmbLDate->date().toString(QStringLiteral("yyyy/MM/dd")));
    // The totals of a status the lists hold are counted from the rows printed (the boxes may follow
    // a range the lists were not reloaded for); those of a status they do not hold are the boxes'.
    showTotals();
    // Counted from the report copies, whose figures are already rounded, so the printed totals
    // agree with the printed rows.
    const PartyAccount::Totals listed = PartyAccount::listedTotals(m_kind.kind, *m_reportAcc, *m_reportItems);
    // With m_listed false, only new rows are in the lists: holds(false) is true and those totals
    // are counted, while holds(true) is false and the old totals are taken from the boxes. An
    // empty m_listed holds both.
    const auto holds = [this](bool old) { return !m_listed || *m_listed == old; };
    // Must stay the same test as in showTotals(), or a box and its counted figure would stand for
    // different statuses.
    const bool firstOld = m_kind.firstRowFollowsView && viewOld();
    const std::tuple<QLineEdit*, double, bool> figures[] = {
        {txtTotEditNew, firstOld ? listed.itemsOld : listed.itemsNew, firstOld},
        {txtTotDep, firstOld ? listed.paidOld : listed.paidNew, firstOld},
        {txtTotDel, firstOld ? listed.delOld : listed.delNew, firstOld},
        {txtBalance, firstOld ? listed.oldBalance() : listed.balance(), firstOld},
        {txtTotEditOld, listed.itemsOld, true},
        {txtTotDepOld, listed.paidOld, true},
        {txtTotDelOld, listed.delOld, true},
        {txtOldBalance, listed.oldBalance(), true}};
    // The box's object name is also the name of the memo in the template, so renaming a box breaks
    // the link with existing templates.
    for (const auto& [box, figure, old] : figures)
        report.setText(box->objectName(), holds(old) ? Money::text(figure) : box->text());
}

void PartyAccountScreen::printClick()
{
    try {
        if (!GridLedger::ensureSaved(this, ledgers(),
                                     QStringLiteral("لم يطبع شيء: في الجدول سطور لم تحفظ، صححها ثم اطبع من جديد.")))
            return;
        ReportEngine report;
        prepareReport(report);
        // The path handed over is the screen's own template, even when prepareReport() loaded the
        // fallback.
        m_presenter.present(report, ReportUse::Preview, this, templatePath(QString::number(m_kind.formId)));
    } catch (const std::exception& e) {
        showError(errorMessage(e));
    }
}

// Unlike printing, this does not require saved rows first, and an error follows the kind's quiet
// rule instead of always being shown.
void PartyAccountScreen::CmdDesignClick()
{
    try {
        ReportEngine report;
        prepareReport(report);
        m_presenter.present(report, ReportUse::Design, this, templatePath(QString::number(m_kind.formId)));
    } catch (const std::exception& e) {
        reportQuietly(e);
    }
}
