/*
 * Manages the treatment catalogue as three dependent levels: a price list, its groups, and the
 * items and detail lines of the focused group. open loads the list names and takes the first;
 * takePriceList loads that list's groups and then calls reloadGroupRows, which also runs whenever
 * the focus moves to another group. Edits to items and details are written by two GridLedger
 * objects, driven by the policies built here. The button methods prompt, run one statement and
 * then reload from the top, so the grids show what is stored. m_priceList and the focused group
 * are the shared state that the queries and the defaults of new rows depend on.
 */
#include "chart/MainEditCatalogue.h"

#include "data/LedgerValues.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DisplayFormats.h"
#include "platform/db/MemTable.h"
#include "platform/dialogs/Prompter.h"

#include <exception>

namespace {

using Kind = LedgerColumn::Kind;

// The base list is stored as an empty or a null sub2: both read as "". List names are grouped and
// compared on the column itself, so its collation (Latin letters without their case) holds on both
// engines; an expression such as Coalesce(sub2,'') would compare exactly on SQLite.
const char* const kPriceLists = "Select Min(sub2) As Sub2 From MainEdit Group By sub2 Order By sub2";
// The parentheses are needed because kItemsOfGroup adds "And MnuCode=:P2" behind it; And binds
// tighter than Or, so without them null rows of every menu code would come along.
const char* const kBaseListCondition = "(sub2 Is Null Or sub2 = '')";
// Brings the placeholder :P1 with it, so a caller must bind P1 for a named list and leave it out
// for the base list.
const char* const kNamedListCondition = "sub2=:P1";
// Gives one row per pair of Main and MnuCode. As sub2 is not grouped it needs an aggregate, and
// Coalesce turns a group holding only nulls into the empty name.
const char* const kGroupsOfList =
    "Select Main, MnuCode, Coalesce(Max(sub2),'') As Sub2 From MainEdit Where %1 "
    "Group By Main, MnuCode Order By MnuCode, Main";
// Selects by menu code, not by Main, so two groups of one list that share a code show the same
// items.
const char* const kItemsOfGroup = "Select * From MainEdit Where %1 And MnuCode=:P2 Order By ID";
// Has no price list condition: the detail lines hang on the menu code and are shared by every
// price list using it.
const char* const kDetailsOfGroup = "Select * From SubEdit Where code=:P1 Order By ID";

// The placeholders here and in kUpdateItem are the column names listed in itemPolicy. A new column
// has to be added in all three places, and in kInsertPriceList if copied lists are to carry it.
const char* const kInsertItem =
    "insert into MainEdit( MnuCode,  No,  Code,  Price,  Units,  Main,  sub1,  sub2,  VerNo,  VerFlg,  "
    "Color,  Clr,  TFclr,  THclr,  Hach,  DrNo,  Posted,  Checked )  values ( :MnuCode,  :No,  :Code,  "
    ":Price,  :Units,  :Main,  :sub1,  :sub2,  :VerNo,  :VerFlg,  :Color,  :Clr,  :TFclr,  :THclr,  "
    ":Hach,  :DrNo,  :Posted,  :Checked )";
const char* const kUpdateItem =
    "Update  MainEdit Set  MnuCode=:MnuCode,  No=:No,  Code=:Code,  Price=:Price,  Units=:Units,  "
    "Main=:Main,  sub1=:sub1,  sub2=:sub2,  VerNo=:VerNo,  VerFlg=:VerFlg,  Color=:Color,  Clr=:Clr,  "
    "TFclr=:TFclr,  THclr=:THclr,  Hach=:Hach,  DrNo=:DrNo,  Posted=:Posted,  Checked=:Checked Where "
    "ID=:ID ";
const char* const kDeleteItem = "Delete From MainEdit Where ID=:ID";

// Code, MainEditName, SubEditName and DrNo are not in detailPolicy's column list; their values
// come from its imposedValues.
const char* const kInsertDetail =
    "insert into SubEdit( code,  MainEditName,  SubEditName,  Notes,  verno,  verflg,  clr,  hach,  "
    "DrNo,  Posted,  Checked )  values ( :Code,  :MainEditName,  :SubEditName,  :Notes,  :VerNo,  "
    ":VerFlg,  :Clr,  :Hach,  :DrNo,  :Posted,  :Checked )";
const char* const kUpdateDetail =
    "Update  SubEdit Set   code=:Code, MainEditName=:MainEditName,  SubEditName=:SubEditName,  "
    "Notes=:Notes,  verno=:VerNo,  verflg=:VerFlg, clr=:Clr,  hach=:Hach,  DrNo=:DrNo,  "
    "Posted=:Posted,  Checked=:Checked Where ID=:ID ";

// A copy of every base-list row into a new list, its price multiplied by the rate.
const char* const kInsertPriceList =
    "Insert Into MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, "
    "TFclr, THclr, Hach, DrNo, Posted, Checked) Select MnuCode, No, Code, Price * :P1, Units, Main, "
    "sub1, :P2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked From MainEdit "
    "Where sub2 Is Null Or sub2 = '' Order By ID";
// An empty P1 would match base-list rows stored with an empty sub2, so deletePriceList refuses an
// empty name before it gets here.
const char* const kDeletePriceList = "Delete From MainEdit Where sub2=:P1";
// Matches on the name alone, so groups of that name are renamed in every price list and under
// every menu code.
const char* const kRenameGroup = "Update MainEdit Set Main=:P1 Where Main=:P2";

QString sql(const char* text)
{
    return QString::fromUtf8(text);
}

// The statement with the condition that selects one price list's rows.
QString ofList(const char* text, const QString& list)
{
    // For the empty list, kItemsOfGroup becomes "... Where (sub2 Is Null Or sub2 = '') And
    // MnuCode=:P2 ..."; for the list "3" it becomes "... Where sub2=:P1 And MnuCode=:P2 ...", with
    // "3" bound separately and never pasted into the text.
    return sql(text).arg(sql(list.isEmpty() ? kBaseListCondition : kNamedListCondition));
}

// Turns a null connection into a DbError, so it takes the same path as a failed statement and the
// button methods show it as a message.
DbConnection& require(DbConnection* connection)
{
    if (!connection)
        throw DbError(QStringLiteral("لا يوجد اتصال بقاعدة البيانات"));
    return *connection;
}


} // namespace

// Groups are a plain memory table, since they are a grouped view with no row of their own to save;
// items and details are ledgers that write back. All three are children of this object.
MainEditCatalogue::MainEditCatalogue(DbConnection* connection, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_groups(new MemTable(QStringLiteral("FDMemTableMainEdit"), this))
    , m_items(new GridLedger(connection, QStringLiteral("FDMemTableEdit"), this))
    , m_details(new GridLedger(connection, QStringLiteral("FDMemTableSubEdit"), this))
{
    m_items->setPolicy(itemPolicy());
    m_details->setPolicy(detailPolicy());
    // Connected once for the object's lifetime. Loading the groups can move the current row too,
    // which is why onGroupMoved checks m_loadingGroups.
    connect(m_groups, &AbstractDataset::currentRowChanged, this, [this] { onGroupMoved(); });
}

MainEditCatalogue::~MainEditCatalogue() = default;

// Passed on to both ledgers so that their own questions and errors open over the same window as
// the catalogue's.
void MainEditCatalogue::setPromptParent(QWidget* parent)
{
    m_promptParent = parent;
    m_items->setPromptParent(parent);
    m_details->setPromptParent(parent);
}

const QStringList& MainEditCatalogue::templateCodes()
{
    // Split on the first call and kept for the rest of the process, which makes the returned
    // reference valid for good.
    static const QStringList codes = QStringLiteral(
        "a0 b0 b1 c0 d0 d2 d3 e0 e1 e9 f0 f2 f3 f4 h0 h1 h2 i1 i2 i3 i4 i5 i6 i7 i8 i9 j1 j2 j3 j4 j5 "
        "l0 l1 l2 l3 m0 m1 m2 m3 p0 p1 p2 p4 p3 r0 r1 r2 r3 s0 s1 s2 s3 s4 s6 v0 v1 v2 v7 v8 x0 x1 x2 "
        "x3 x5 x7 y0 z0 z1").split(QLatin1Char(' '));
    return codes;
}

// Policies ------------------------------------------------------------------------------------

LedgerPolicy MainEditCatalogue::itemPolicy()
{
    LedgerPolicy p;
    const QString empty;
    // Each entry gives the column, its kind and the value used when it is empty. The names must
    // match the placeholders of kInsertItem and kUpdateItem.
    p.columns = {
        {QStringLiteral("MnuCode"), Kind::Text, empty, {}},
        // An INTEGER column: an empty code is stored as null, which both engines accept.
        {QStringLiteral("No"), Kind::Integer, QVariant(), {}},
        {QStringLiteral("Code"), Kind::Text, empty, {}},
        {QStringLiteral("Price"), Kind::Number, 0.0, {}},
        {QStringLiteral("Units"), Kind::Number, 0.0, {}},
        {QStringLiteral("Main"), Kind::Text, empty, {}},
        {QStringLiteral("sub1"), Kind::Text, empty, {}},
        {QStringLiteral("sub2"), Kind::Text, empty, {}},
        {QStringLiteral("VerNo"), Kind::Integer, 0, {}},
        {QStringLiteral("VerFlg"), Kind::Integer, 0, {}},
        {QStringLiteral("Color"), Kind::Integer, 255, {}},
        {QStringLiteral("Clr"), Kind::Integer, 255, {}},
        {QStringLiteral("TFclr"), Kind::Integer, 255, {}},
        {QStringLiteral("THclr"), Kind::Integer, 255, {}},
        {QStringLiteral("Hach"), Kind::Integer, 255, {}},
        {QStringLiteral("DrNo"), Kind::Text, empty, {}},
        {QStringLiteral("Posted"), Kind::Flag, 0, {}},
        {QStringLiteral("Checked"), Kind::Flag, 0, {}},
    };
    p.insertSql = sql(kInsertItem);
    p.updateSql = sql(kUpdateItem);
    p.deleteSql = sql(kDeleteItem);
    p.deletion = LedgerPolicy::Deletion::Database;
    p.deleteQuestion = QStringLiteral("هل تريد حذف السجل؟");
    // The function reads the focused group and the price list when it is called, not when the
    // policy is built, so a new item lands in what is shown then. Its Code starts as the group's
    // menu code.
    p.newRowValues = [this] {
        const QString code = groupMenuCode();
        return QVariantMap{{QStringLiteral("Main"), groupName()},
                           {QStringLiteral("MnuCode"), code},
                           {QStringLiteral("sub2"), m_priceList},
                           {QStringLiteral("Code"), code},
                           {QStringLiteral("DrNo"), m_drNo}};
    };
    // A failed save is shown: swallowing it would leave the user believing the row was stored.
    p.reportErrors = true;
    return p;
}

LedgerPolicy MainEditCatalogue::detailPolicy()
{
    LedgerPolicy p;
    const QString empty;
    // The fourth value gives the placeholder's name where its spelling differs from the column's:
    // verno is bound as :VerNo. The owner columns are left out because imposedValues supplies
    // them.
    p.columns = {
        {QStringLiteral("Notes"), Kind::Text, empty, {}},
        {QStringLiteral("verno"), Kind::Integer, 0, QStringLiteral("VerNo")},
        {QStringLiteral("verflg"), Kind::Integer, 0, QStringLiteral("VerFlg")},
        {QStringLiteral("clr"), Kind::Integer, 255, QStringLiteral("Clr")},
        {QStringLiteral("hach"), Kind::Integer, 255, QStringLiteral("Hach")},
        {QStringLiteral("Posted"), Kind::Flag, 0, {}},
        {QStringLiteral("Checked"), Kind::Flag, 0, {}},
    };
    // The owner columns follow the focused group at every save.
    p.imposedValues = [this] {
        return QVariantMap{{QStringLiteral("Code"), groupMenuCode()},
                           {QStringLiteral("MainEditName"), groupName()},
                           {QStringLiteral("SubEditName"), QString()},
                           {QStringLiteral("DrNo"), m_drNo}};
    };
    p.insertSql = sql(kInsertDetail);
    p.updateSql = sql(kUpdateDetail);
    // A deleted detail line leaves the grid only; it returns at the next reload.
    p.deletion = LedgerPolicy::Deletion::MemoryOnly;
    // A new line starts with hatch 0, not the 255 given for the column above; 0 is also what
    // notesFor reads from a null hatch.
    p.newRowValues = [this] {
        return QVariantMap{{QStringLiteral("code"), groupMenuCode()},
                           {QStringLiteral("MainEditName"), groupName()},
                           {QStringLiteral("DrNo"), m_drNo},
                           {QStringLiteral("hach"), 0},
                           {QStringLiteral("clr"), 255}};
    };
    // Detail lines are saved as soon as a value changes. Items do not ask for this, hence the
    // commitPending call in reloadGroupRows.
    p.commitOnValueChange = true;
    p.reportErrors = true;
    return p;
}

// Loading -------------------------------------------------------------------------------------

void MainEditCatalogue::open()
{
    // The names must be loaded first, since the list to take is picked from them. With no rows at
    // all, value(0) gives an empty name, which is the base list.
    reloadPriceLists();
    takePriceList(m_priceLists.value(0));
}

void MainEditCatalogue::reloadPriceLists()
{
    MemTable lists;
    lists.loadFromQuery(require(m_connection), sql(kPriceLists));
    QStringList names;
    for (int row = 0; row < lists.recordCount(); ++row) {
        // The null and the empty name are one list, the base list.
        const QString name = lists.value(row, QStringLiteral("Sub2")).toString();
        // Grouping keeps null and '' apart, so the query can return both. An empty QString equals
        // a null one, so rows null, '' and "3" give the two names "" and "3".
        if (!(name.isEmpty() && names.contains(QString())))
            names << name;
    }
    // Assigned only after the query has succeeded; a failure leaves the previous names in place
    // and sends no signal.
    m_priceLists = names;
    emit priceListsChanged();
}

void MainEditCatalogue::takePriceList(const QString& name)
{
    // Set before anything is loaded because reloadGroupRows chooses its condition by it.
    m_priceList = name;
    // Holds back onGroupMoved while the groups are being replaced. Otherwise items and details
    // could be loaded for passing rows, and their errors would be shown there instead of reaching
    // this method's caller.
    m_loadingGroups = true;
    try {
        m_groups->loadFromQuery(require(m_connection), ofList(kGroupsOfList, name),
                                name.isEmpty() ? QVariantMap{} : QVariantMap{{QStringLiteral("P1"), name}});
        // The group rows are summaries of many items, so they cannot be edited in place; a name is
        // changed through renameGroup.
        m_groups->setReadOnlyFields(m_groups->fieldNames());
        if (!m_groups->isEmpty())
            m_groups->first();
    } catch (...) {
        // Without this reset, one failed load would leave every later group move ignored.
        m_loadingGroups = false;
        throw;
    }
    m_loadingGroups = false;
    // Does once what the held-back signals would have done. It also runs when the list has no
    // groups, so the rows of the previous list do not stay on show.
    reloadGroupRows();
    emit priceListTaken(name);
}

QString MainEditCatalogue::groupName() const
{
    // With no focused group, this and groupMenuCode give empty texts, so reloadGroupRows can run
    // without a check of its own.
    return m_groups->currentRow() < 0 ? QString() : m_groups->asString(QStringLiteral("Main"));
}

QString MainEditCatalogue::groupMenuCode() const
{
    return m_groups->currentRow() < 0 ? QString() : m_groups->asString(QStringLiteral("MnuCode"));
}

void MainEditCatalogue::reloadGroupRows()
{
    // An item typed but not yet committed carries its own group: store it before the reload.
    m_items->commitPending();
    const QString code = groupMenuCode();
    QVariantMap params{{QStringLiteral("P2"), code}};
    // The base-list statement contains no :P1, so it is bound just for a named list. P2 is the
    // menu code in both cases.
    if (!m_priceList.isEmpty())
        params.insert(QStringLiteral("P1"), m_priceList);
    m_items->load(ofList(kItemsOfGroup, m_priceList), params);
    // Takes the menu code alone, so changing the price list within the same code brings back the
    // same detail lines.
    m_details->load(sql(kDetailsOfGroup), {{QStringLiteral("P1"), code}});
}

void MainEditCatalogue::onGroupMoved()
{
    if (m_loadingGroups)
        return;
    // This runs from a signal, and an exception must not travel through Qt's signal delivery, so
    // the error is shown here. open and takePriceList let theirs through to the caller.
    try {
        reloadGroupRows();
    } catch (const std::exception& e) {
        showError(errorMessage(e));
    }
}

// Statements ----------------------------------------------------------------------------------

int MainEditCatalogue::insertPriceList(double rate, const QString& name)
{
    // The rate is a factor, not a percentage to add: 1.1 turns a price of 200 into 220, 1 copies
    // it unchanged and 10 makes it 2000. The base list itself is not altered.
    return require(m_connection).exec(sql(kInsertPriceList), {{QStringLiteral("P1"), rate}, {QStringLiteral("P2"), name}})
        .rowsAffected;
}

int MainEditCatalogue::deletePriceListRows(const QString& name)
{
    // Like the other two statement methods, it neither prompts nor reloads and throws on failure;
    // the button methods add those parts.
    return require(m_connection).exec(sql(kDeletePriceList), {{QStringLiteral("P1"), name}}).rowsAffected;
}

int MainEditCatalogue::renameGroupRows(const QString& from, const QString& to)
{
    // The order is crossed: P1 is the new name and P2 the one searched for, while the arguments
    // come as from, to.
    return require(m_connection).exec(sql(kRenameGroup), {{QStringLiteral("P1"), to}, {QStringLiteral("P2"), from}})
        .rowsAffected;
}

// Buttons -------------------------------------------------------------------------------------

bool MainEditCatalogue::newPriceList()
{
    Prompter& prompter = Prompter::instance();
    const QString rateDefault = QStringLiteral("1");
    const QString nameDefault = QStringLiteral("3");
    const Prompter::Input rateIn =
        prompter.inputText(m_promptParent, QStringLiteral("Input Price Add Rate"), QStringLiteral("%"), rateDefault);
    const Prompter::Input nameIn = prompter.inputText(m_promptParent, QStringLiteral("listprice number "),
                                                      QStringLiteral(" listprice"), nameDefault);
    const QString rateText = rateIn.accepted ? rateIn.text : rateDefault;
    const QString name = nameIn.accepted ? nameIn.text : nameDefault;

    // Rate and name are both checked before anything is written, so a refused entry leaves the
    // catalogue as it was.
    const std::optional<double> rate = DisplayFormats::parseNumber(rateText);
    if (!rate) {
        showError(QStringLiteral("نسبة الزيادة \"%1\" ليست رقماً").arg(rateText));
        return false;
    }
    // An empty name would put the copies into the base list itself, doubling its rows.
    if (name.isEmpty()) {
        showError(QStringLiteral("اكتب اسم لائحة الاسعار"));
        return false;
    }
    try {
        insertPriceList(*rate, name);
    } catch (const std::exception& e) {
        showError(errorMessage(e));
        return false;
    }
    prompter.information(m_promptParent, QStringLiteral("    - Done - :") + name);
    // A separate try, because the new list is already stored: a failed reload is shown, but the
    // result stays true. The first list is opened afterwards, not necessarily the new one.
    try {
        reloadPriceLists();
        takePriceList(m_priceLists.value(0));
    } catch (const std::exception& e) {
        showError(errorMessage(e));
    }
    return true;
}

bool MainEditCatalogue::deletePriceList()
{
    Prompter& prompter = Prompter::instance();
    const Prompter::Input in = prompter.inputText(m_promptParent, QStringLiteral("listprice number "),
                                                  QStringLiteral(" listprice"), QStringLiteral("3"));
    bool deleted = false;
    // The check for an empty name matters here, since the base list may be stored under exactly
    // that name.
    if (in.accepted && !in.text.isEmpty()) {
        try {
            deletePriceListRows(in.text);
            deleted = true;
            prompter.information(m_promptParent, QStringLiteral("    - Done :") + in.text);
        } catch (const std::exception& e) {
            showError(errorMessage(e));
        }
    }
    // Runs after a cancel or a failure as well. After a deletion the list on show may be gone, so
    // the first of the freshly read names is taken.
    try {
        reloadPriceLists();
        takePriceList(m_priceLists.value(0));
    } catch (const std::exception& e) {
        showError(errorMessage(e));
    }
    return deleted;
}

bool MainEditCatalogue::renameGroup()
{
    if (m_groups->currentRow() < 0)
        return false;
    Prompter& prompter = Prompter::instance();
    // Name and code are copied now because the reload below moves the focus, after which groupName
    // would describe another group.
    const QString oldName = groupName();
    const QString code = groupMenuCode();
    const Prompter::Input in = prompter.inputText(m_promptParent, QStringLiteral("Rename Treatmet  "),
                                                  QStringLiteral(" Rename "), oldName);
    if (!in.accepted || in.text.isEmpty())
        return false;
    if (prompter.question(m_promptParent, QStringLiteral("Rename treatment to ") + in.text) != Prompter::Answer::Yes)
        return false;
    try {
        renameGroupRows(oldName, in.text);
    } catch (const std::exception& e) {
        showError(errorMessage(e));
        return false;
    }
    try {
        // Reloads the same price list, which puts the focus on its first group; the loop then
        // looks for the renamed one.
        takePriceList(m_priceList);
        // Keep the renamed group focused.
        for (int row = 0; row < m_groups->recordCount(); ++row) {
            // The name alone is not enough, since groups with different menu codes may carry the
            // same name.
            if (m_groups->value(row, QStringLiteral("Main")).toString() == in.text
                && m_groups->value(row, QStringLiteral("MnuCode")).toString() == code) {
                // The loading flag is already cleared, so this move reaches onGroupMoved and loads
                // the group's items and details.
                m_groups->setCurrentRow(row);
                break;
            }
        }
    } catch (const std::exception& e) {
        showError(errorMessage(e));
    }
    // The rename is stored by now, so the result is true even when the reload failed and its error
    // was shown.
    return true;
}

void MainEditCatalogue::showError(const QString& text) const
{
    Prompter::instance().error(m_promptParent, text);
}
