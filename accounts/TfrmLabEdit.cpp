/*
 * Keeps the price list of one laboratory at a time: a read-only catalogue grid above and the
 * laboratory's LabEdit rows below, held in a GridLedger. The constructor sets the ledger's policy,
 * builds the widgets, loads the catalogue and fills the laboratory box. A change of laboratory
 * goes through cmbLabClick, which saves pending rows under m_shownLab before it loads the next
 * ones, so for a moment the box and m_shownLab may differ. m_quiet holds back the box's signal
 * while code refills the box or sets it back. Printing and designing work on a copy of the rows,
 * m_reportPrices.
 */
#include "accounts/TfrmLabEdit.h"

#include "accounts/AccountsLog.h"
#include "accounts/PartyDirectory.h"
#include "accounts/rules/LaboratoryRules.h"
#include "data/Money.h"
#include "accounts/TfrmLabAcc.h"
#include "data/GridLedger.h"
#include "data/GridLedgerView.h"
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/MemTable.h"
#include "platform/dialogs/NamedWidget.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"
#include "platform/grid/LayoutStore.h"
#include "platform/report/ReportEngine.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

using Kind = LedgerColumn::Kind;

// Eighteen of the 21 named parameters are columns of the policy in setupLedger; the other three,
// LabID, Units and Hach, come from its imposedValues. A parameter added here needs a source in one
// of the two, and its twin in kUpdate.
const char* const kInsert =
    "insert into LabEdit( LabID,LabName,days,MnuCode,  No,  Code,  Price,  Units,  Main,  sub1,  sub2,  VerNo,  VerFlg,"
    "  Color,  Clr,  TFclr,  THclr,  Hach,  DrNo,  Posted,  Checked )  values ( :LabID,:LabName,:Days,:MnuCode,  :No,"
    "  :Code,  :Price,  :Units,  :Main,  :sub1,  :sub2,  :VerNo,  :VerFlg,  :Color,  :Clr,  :TFclr,  :THclr,  :Hach,"
    "  :DrNo,  :Posted,  :Checked )";
// Takes the same 21 values as kInsert plus the key ID. LabID is among them, so an update also
// files the row under the laboratory that imposedValues names.
const char* const kUpdate =
    "Update  LabEdit Set  LabID=:LabID,LabName=:LabName,Days=:Days,MnuCode=:MnuCode,  No=:No,  Code=:Code,  Price=:Price,"
    "  Units=:Units,  Main=:Main,  sub1=:sub1,  sub2=:sub2,  VerNo=:VerNo,  VerFlg=:VerFlg,  Color=:Color,  Clr=:Clr,"
    "  TFclr=:TFclr,  THclr=:THclr,  Hach=:Hach,  DrNo=:DrNo,  Posted=:Posted,  Checked=:Checked Where ID=:ID ";

} // namespace

// The order matters: the ledger and m_catalogue exist before buildUi, which hands them to the
// grids, and buildUi runs before reloadLabs, which fills cmbLab. Without globals m_db is null, the
// catalogue is not loaded and cmbLabClick returns at once.
TfrmLabEdit::TfrmLabEdit(QWidget* parent, TfrmGlobals* globals)
    : QWidget(parent)
    , m_globals(globals)
{
    setObjectName(QStringLiteral("frmLabEdit"));
    setWindowTitle(QStringLiteral("تعريفات المعمل"));
    setLayoutDirection(Qt::RightToLeft);
    // An accepted close deletes the screen, so a pointer kept to it elsewhere must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("Tag", FormID);
    m_db = m_globals ? m_globals->FDMyCN : nullptr;
    m_ledger = std::make_unique<GridLedger>(m_db, QStringLiteral("FDMemTableLabEdit"));
    m_ledger->setPromptParent(this);
    m_catalogue = std::make_unique<MemTable>(QStringLiteral("FDMemTableNumbers"));
    FDQueryLabs = new Dataset(m_db, QStringLiteral("FDQueryLabs"), this);
    FDQueryLabs->setSql(QStringLiteral("Select * From Labs "));
    setupLedger();
    buildUi();
    try {
        if (m_db)
            m_catalogue->loadFromQuery(*m_db, QStringLiteral("Select * From MainEdit Where Posted=1 order by MnuCode,VerNo"));
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
    reloadLabs();
}

// The view was built on references to the ledger and the grid and has no parent to delete it. It
// goes here, before the members (the ledger among them) and then the child widgets are destroyed.
TfrmLabEdit::~TfrmLabEdit()
{
    delete m_view;
}

void TfrmLabEdit::buildUi()
{
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    cmbLab = new QComboBox(this);
    cmbLab->setObjectName(QStringLiteral("cmbLab"));
    top->addWidget(new QLabel(QStringLiteral("المخبر"), this));
    top->addWidget(cmbLab);
    CmdNewPriceList = namedWidget<QPushButton>(this, "CmdNewPriceList", QStringLiteral("اضافة معمل"));
    cmdDeltePriceList = namedWidget<QPushButton>(this, "cmdDeltePriceList", QStringLiteral("حذف معمل"));
    cmdPrint = namedWidget<QPushButton>(this, "cmdPrint", QStringLiteral("طباعة"));
    CmdDesign = namedWidget<QPushButton>(this, "CmdDesign", QStringLiteral("تصميم"));
    cmdGrdSetup = namedWidget<QPushButton>(this, "cmdGrdSetup", QStringLiteral("اعداد الجدول"));
    cmdGrdSetup->setToolTip(QStringLiteral("اعداد شكل الجدول"));
    CmdSaveGrd = namedWidget<QPushButton>(this, "CmdSaveGrd", QStringLiteral("حفظ التنسيق"));
    CmdSaveGrd->setToolTip(QStringLiteral("حفظ اعداد الجدول"));
    CmdClose = namedWidget<QPushButton>(this, "CmdClose", QStringLiteral("اغلاق"));
    for (QPushButton* b : {CmdNewPriceList, cmdDeltePriceList, cmdPrint, CmdDesign, cmdGrdSetup, CmdSaveGrd, CmdClose})
        top->addWidget(b);
    root->addLayout(top);

    grdNumbers = new DataGrid(this);
    grdNumbers->setObjectName(QStringLiteral("grdNumbers"));
    // Right-to-left: the first column is the rightmost on screen; both grids read, from left to
    // right, the group, the item, the price ... and the flag.
    QList<GridColumn> catalogue = {GridColumn(QStringLiteral("Posted"), QStringLiteral("معمل"), 50),
                                   GridColumn(QStringLiteral("Code"), QStringLiteral("الرمز"), 70),
                                   GridColumn(QStringLiteral("Price"), QStringLiteral("السعر"), 80),
                                   GridColumn(QStringLiteral("sub1"), QStringLiteral("النوع"), 160),
                                   GridColumn(QStringLiteral("Main"), QStringLiteral("المعالجة"), 160)};
    catalogue.first().checkBox = true;
    // Bound as a dataset, so the grid keeps to the columns above and hides the catalogue's others.
    grdNumbers->setColumns(catalogue);
    grdNumbers->setDataset(m_catalogue.get());
    // The catalogue is only a source on this screen: a double click copies from a row of it into
    // the price list below.
    grdNumbers->setReadOnly(true);
    grdNumbers->setIndicatorVisible(true);
    root->addWidget(grdNumbers, 1);

    cxGrid2 = new DataGrid(this);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    QList<GridColumn> prices = {GridColumn(QStringLiteral("Checked"), QStringLiteral("افتراضي"), 60),
                                GridColumn(QStringLiteral("Days"), QStringLiteral("التسليم بعد كم يوم"), 130),
                                GridColumn(QStringLiteral("Price"), QStringLiteral("سعر المعمل"), 90),
                                GridColumn(QStringLiteral("sub1"), QStringLiteral("النوع"), 160),
                                GridColumn(QStringLiteral("Main"), QStringLiteral("المعالجة"), 160)};
    prices.first().checkBox = true;
    cxGrid2->setColumns(prices);
    navPrices = new GridNavigator(this);
    navPrices->setButtons(GridNavigator::Insert | GridNavigator::Delete | GridNavigator::Post | GridNavigator::Cancel
                          | GridNavigator::Refresh);
    root->addWidget(cxGrid2, 1);
    root->addWidget(navPrices);
    m_view = new GridLedgerView(*m_ledger, *cxGrid2, navPrices);
    // Refresh finds the box still on m_shownLab, so cmbLabClick skips the owner change and simply
    // loads the same laboratory again.
    m_view->setRefresh([this] { cmbLabClick(); });

    // The row of the clicked index goes on unchanged as a row of m_catalogue, so the grid has to
    // show the table's rows in the table's own order.
    connect(grdNumbers, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { addPriceRowFromCatalogue(index.row()); });
    // The signal also fires when code moves the index; m_quiet above 0 marks those moves, which
    // must not load or save anything.
    connect(cmbLab, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_quiet)
            cmbLabClick();
    });
    connect(CmdNewPriceList, &QPushButton::clicked, this, &TfrmLabEdit::CmdNewPriceListClick);
    connect(cmdDeltePriceList, &QPushButton::clicked, this, &TfrmLabEdit::cmdDeltePriceListClick);
    connect(cmdPrint, &QPushButton::clicked, this, &TfrmLabEdit::cmdPrintClick);
    connect(CmdDesign, &QPushButton::clicked, this, &TfrmLabEdit::CmdDesignClick);
    connect(cmdGrdSetup, &QPushButton::clicked, this, [this] { grdNumbers->customizeColumns(); });
    connect(CmdSaveGrd, &QPushButton::clicked, this, &TfrmLabEdit::CmdSaveGrdClick);
    connect(CmdClose, &QPushButton::clicked, this, &QWidget::close);
}

// An ignored event keeps the window open, and with it the rows in the ledger, which a close would
// delete together with the screen.
void TfrmLabEdit::closeEvent(QCloseEvent* event)
{
    if (!GridLedger::mayClose(this, {{QStringLiteral("الاسعار"), m_ledger.get()}})) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// The second file is tried only if the first was written, so the one error text belongs to the
// step that failed.
void TfrmLabEdit::CmdSaveGrdClick()
{
    const LayoutStore store(programFolder());
    QString error;
    if (!store.saveGrid(*grdNumbers, LayoutStore::gridFileName(FormID), &error)
        || !store.saveScreen(this, QString::number(FormID), LayoutStore::screenFileName(FormID), {}, &error))
        Prompter::instance().error(this, error);
}

void TfrmLabEdit::setupLedger()
{
    const QVariant empty = QString(QLatin1String(""));
    LedgerPolicy policy;
    policy.columns = {{QStringLiteral("LabName"), Kind::Text, empty, {}},
                      {QStringLiteral("Days"), Kind::Integer, 3, {}},
                      {QStringLiteral("MnuCode"), Kind::Text, empty, {}},
                      {QStringLiteral("No"), Kind::Integer, 0, {}},
                      {QStringLiteral("Code"), Kind::Text, empty, {}},
                      {QStringLiteral("Price"), Kind::Number, 0.0, {}},
                      {QStringLiteral("Main"), Kind::Text, empty, {}},
                      {QStringLiteral("sub1"), Kind::Text, empty, {}},
                      {QStringLiteral("sub2"), Kind::Text, empty, {}},
                      {QStringLiteral("VerNo"), Kind::Integer, 0, {}},
                      {QStringLiteral("VerFlg"), Kind::Integer, 0, {}},
                      {QStringLiteral("DrNo"), Kind::Text, empty, {}},
                      {QStringLiteral("Posted"), Kind::Flag, 0, {}},
                      {QStringLiteral("Checked"), Kind::Flag, 0, {}}};
    for (const char* colour : {"Color", "Clr", "TFclr", "THclr"})
        policy.columns.append({QString::fromLatin1(colour), Kind::Integer, 255, {}});
    policy.insertSql = QString::fromLatin1(kInsert);
    policy.updateSql = QString::fromLatin1(kUpdate);
    policy.deleteSql = QStringLiteral("Delete From LabEdit Where ID=:ID");
    policy.deletion = LedgerPolicy::Deletion::Database;
    // Runs when a row is made, not here: it reads cmbLab, which buildUi creates only after this
    // method has returned.
    policy.newRowValues = [this] {
        return QVariantMap{{QStringLiteral("Days"), 3},
                           {QStringLiteral("DrNo"), G().GDrNo},
                           {QStringLiteral("Checked"), false},
                           {QStringLiteral("LabName"), cmbLab->currentIndex() >= 0 ? cmbLab->currentText() : QString()},
                           {QStringLiteral("LabID"), labId()},
                           {QStringLiteral("Price"), 0}};
    };
    // A price row belongs to the laboratory the grid shows, whatever the box says by now.
    policy.imposedValues = [this] {
        return QVariantMap{{QStringLiteral("Units"), 0}, {QStringLiteral("Hach"), 0}, {QStringLiteral("LabID"), m_shownLab}};
    };
    policy.commitOnColumnChange = true;
    policy.reportErrors = true;
    m_ledger->setPolicy(policy);
}

// Gives 0 when no laboratory is chosen. It follows the box, while m_shownLab follows the rows in
// the grid.
qint64 TfrmLabEdit::labId() const
{
    return cmbLab->currentIndex() >= 0 ? cmbLab->currentData().toLongLong() : 0;
}

// Moving the index already runs cmbLabClick through the signal; the direct call makes the choice
// of the current laboratory reload as well. True only means that the id is in the box: a row that
// cannot be saved still keeps the former laboratory on screen.
bool TfrmLabEdit::selectLab(qint64 id)
{
    const int at = cmbLab->findData(id);
    if (at < 0)
        return false;
    cmbLab->setCurrentIndex(at);
    cmbLabClick();
    return true;
}

// The chosen id is taken before clear() empties the box and is looked up again afterwards, since
// its index may have moved. If it is gone, findData gives -1 and nothing is selected. m_quiet
// covers the whole refill because a list box selects its first item by itself when filled, which
// would load that laboratory's prices.
void TfrmLabEdit::reloadLabs()
{
    const qint64 chosen = labId();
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
    // The price rows stay empty until a laboratory is chosen.
    cmbLab->setCurrentIndex(cmbLab->findData(chosen));
    --m_quiet;
    if (cmbLab->currentIndex() >= 0)
        cmbLabClick();
}

// Brings the grid in line with the box. If laboratory 5 is shown and the box moves to 7, the
// pending rows are saved while m_shownLab is still 5, so imposedValues writes LabID 5; only then
// does m_shownLab become 7 and the rows of 7 are loaded. If a row fails to save, the box goes back
// to 5.
void TfrmLabEdit::cmbLabClick()
{
    if (!m_db || cmbLab->currentIndex() < 0)
        return;
    // Rows typed for the laboratory shown are saved under it first; a row that cannot be saved
    // keeps that laboratory on screen.
    if (labId() != m_shownLab && !m_ledger->commitBeforeOwnerChange()) {
        ++m_quiet;
        cmbLab->setCurrentIndex(cmbLab->findData(m_shownLab));
        --m_quiet;
        return;
    }
    m_shownLab = labId();
    try {
        m_ledger->load(QStringLiteral("Select * From LabEdit Where LabID=:LabID"), {{QStringLiteral("LabID"), labId()}});
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
}

// Needs a laboratory in the box and a valid catalogue row; an index out of range is ignored
// without a message. Main and sub1 are the only values taken from the catalogue, so its price is
// not carried over as the laboratory's price.
void TfrmLabEdit::addPriceRowFromCatalogue(int catalogueRow)
{
    if (cmbLab->currentIndex() < 0 || cmbLab->currentText().isEmpty()) {
        Prompter::instance().warning(this, QStringLiteral("يجب اختيار مخبر  "));
        return;
    }
    if (catalogueRow < 0 || catalogueRow >= m_catalogue->recordCount())
        return;
    try {
        MemTable& prices = m_ledger->table();
        const int row = m_ledger->appendRow();
        prices.setValue(row, QStringLiteral("Main"), m_catalogue->value(catalogueRow, QStringLiteral("Main")));
        prices.setValue(row, QStringLiteral("sub1"), m_catalogue->value(catalogueRow, QStringLiteral("sub1")));
        prices.setValue(row, QStringLiteral("Days"), 3);
        prices.setValue(row, QStringLiteral("DrNo"), G().GDrNo);
        prices.setValue(row, QStringLiteral("Posted"), false);
        prices.setValue(row, QStringLiteral("Checked"), false);
        prices.setValue(row, QStringLiteral("LabName"), cmbLab->currentText());
        prices.setValue(row, QStringLiteral("LabID"), labId());
        // Committing at once stores the row without waiting for the user to leave it.
        m_ledger->commit(row);
    } catch (const std::exception& e) {
        Prompter::instance().error(this, errorMessage(e));
    }
}

// The list is read again whatever the prompt's outcome; reloadLabs keeps the laboratory that was
// chosen.
void TfrmLabEdit::CmdNewPriceListClick()
{
    PartyDirectory::promptAndAdd(this, m_db, PartyAccount::Kind::Laboratory);
    reloadLabs();
}

// The choice and its key are read before the dialog opens and the deletion goes by that key. The
// text in the dialog only has to be accepted and not empty for the deletion to go ahead. A failure
// is shown and the list is still read again.
void TfrmLabEdit::cmdDeltePriceListClick()
{
    const bool chosen = cmbLab->currentIndex() >= 0;
    const qint64 key = labId();
    const Prompter::Input answer =
        Prompter::instance().inputText(this, QStringLiteral("Delete Labrotary Name "), QStringLiteral(" Delete Labrotary "),
                                       chosen ? cmbLab->currentText() : QString());
    if (chosen && answer.accepted && !answer.text.isEmpty() && m_db) {
        try {
            LaboratoryRules::deleteLaboratory(*m_db, key, LaboratoryRules::Works::Keep);
            Prompter::instance().information(this, QStringLiteral("    - Done -   :"));
        } catch (const std::exception& e) {
            Prompter::instance().error(this, errorMessage(e));
        }
    }
    reloadLabs();
    // After a deletion reloadLabs no longer finds the id, leaves the box without a choice and
    // loads nothing. This query for LabID -1 empties the grid instead, and Discard drops unsaved
    // rows, whose laboratory is no longer chosen.
    if (cmbLab->currentIndex() < 0)
        m_ledger->load(QStringLiteral("Select * From LabEdit Where LabID=:LabID"), {{QStringLiteral("LabID"), -1}},
                       GridLedger::UnsavedRows::Discard);
}

// Builds a copy of the price rows so that Notes can be filled without touching the ledger. The
// copy is a member because the caller's report works on it after this method has returned; each
// call replaces it, so an earlier report must not be used any more.
void TfrmLabEdit::preparePriceListReport(ReportEngine& report)
{
    // The template's detail lines print "Notes" and "verno": each price row is told there in full.
    const MemTable& prices = m_ledger->table();
    m_reportPrices = std::make_unique<MemTable>(QStringLiteral("frxDBDatasetSubEdit"));
    QStringList fields = prices.fieldNames();
    // Added only when the rows lack it, so the field list never holds the name twice.
    if (!prices.hasField(QStringLiteral("Notes")))
        fields << QStringLiteral("Notes");
    m_reportPrices->setFields(fields);
    for (int r = 0; r < prices.recordCount(); ++r) {
        QVariantMap values;
        for (const QString& f : prices.fieldNames())
            values.insert(f, prices.value(r, f));
        // The five-argument arg() replaces all places in one pass, so a "%4" inside a laboratory's
        // or an item's name is printed as it stands and not replaced by the price.
        const auto text = [&](const char* field) { return prices.value(r, QLatin1String(field)).toString(); };
        values.insert(QStringLiteral("Notes"),
                      QStringLiteral("%1: %2 - %3   سعر المعمل %4   التسليم بعد %5 يوم")
                          .arg(text("LabName"), text("Main"), text("sub1"),
                               Money::text(prices.value(r, QStringLiteral("Price")).toDouble()),
                               text("Days")));
        m_reportPrices->appendRow(values);
    }
    // Both tables are registered before the template is loaded, under the names the report knows
    // them by.
    report.registerDataset(QStringLiteral("frxDBDatasetEdit"), m_catalogue.get());
    report.registerDataset(QStringLiteral("frxDBDatasetSubEdit"), m_reportPrices.get());
    report.loadFromFile(TfrmLabAcc::templatePath(QStringLiteral("MainEdit")), this);
}

// Prints the rows as the ledger holds them in memory; nothing is read again from the database
// first.
void TfrmLabEdit::cmdPrintClick()
{
    ReportEngine report;
    preparePriceListReport(report);
    report.showPreview(this);
}

void TfrmLabEdit::CmdDesignClick()
{
    try {
        ReportEngine report;
        preparePriceListReport(report);
        report.design(this, TfrmLabAcc::templatePath(QStringLiteral("MainEdit")));
    } catch (const std::exception& error) {
        qCInfo(lcAccounts) << "designer not opened:" << error.what();
    } catch (...) {
        qCInfo(lcAccounts) << "designer not opened";
    }
}
