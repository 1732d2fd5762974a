/*
 * Describes the two party account screens as data: one PartyScreenKind for laboratories and one
 * for distributors, handed out by partyScreenKind(). Each description carries names, captions and
 * switches, plus pointers to the functions that build its item columns and its ledger policy. The
 * policies are built per screen from a connection, a callback telling which party is shown, and
 * the ledger. Their closures ask that callback when they run, so rows are created, stored and
 * deleted for the party shown at that moment. Works go through WorksWriter, while material rows go
 * through the SQL texts held here. The payments grid has one column list, which differs between
 * the two kinds only in its receipt caption.
 */
#include "accounts/PartyScreenKinds.h"

#include "accounts/rules/LaboratoryRules.h"
#include "accounts/rules/MaterialRules.h"
#include "data/GridLedger.h"
#include "data/Money.h"
#include "data/MoneyWriters.h"
#include "platform/db/DbConnection.h"
#include "platform/db/MemTable.h"

namespace {

using Kind = LedgerColumn::Kind;
using PartyScreenParts::ShownParty;

// Midnight of the current day, so that a new row's date carries no time of day. It is worked out
// at each call, so a screen left open overnight gives the new day to rows added next morning.
QDateTime today()
{
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

GridColumn shown(const char* field, const QString& caption, int width)
{
    return GridColumn(QString::fromLatin1(field), caption, width);
}

// Stays in the column list with width 0 and the visible flag off. The caption is empty unless one
// is passed.
GridColumn hidden(const char* field, const QString& caption = {})
{
    return GridColumn(QString::fromLatin1(field), caption, 0, false);
}

// Matches field names exactly, case included: "totout" finds the column and "totOut" would not. A
// name that matches no column is passed over silently, so a field renamed in the list must be
// renamed in these calls too. Marks are only ever set here, never cleared.
void markColumns(QList<GridColumn>& columns, std::initializer_list<const char*> sums,
                 std::initializer_list<const char*> flags)
{
    for (GridColumn& c : columns) {
        for (const char* sum : sums)
            if (c.field == QLatin1String(sum))
                c.footerSum = true;
        for (const char* flag : flags)
            if (c.field == QLatin1String(flag))
                c.checkBox = true;
    }
}

// Works ------------------------------------------------------------------------------------------

QList<GridColumn> worksColumns()
{
    // The order of this list is the order of the grid's columns. UnitPrice is carried along
    // hidden.
    QList<GridColumn> works = {
        shown("Date", QStringLiteral("تاريخ التسليم"), 90),
        shown("GetDate", QStringLiteral("تاريخ الاستلام"), 90),
        shown("Name", QStringLiteral("اسم المريض"), 120),
        shown("WrkText", QStringLiteral("العمل"), 100),
        shown("DentName", QStringLiteral("رقم السن"), 70),
        shown("DentCount", QStringLiteral("العدد"), 50),
        hidden("UnitPrice"),
        shown("LabPrice", QStringLiteral("الكلفة"), 80),
        shown("DayLater", QStringLiteral("التأخير"), 50),
        shown("Note", QStringLiteral("ملاحظات"), 120),
        shown("Don", QStringLiteral("سلم"), 45),
        shown("Posted", QStringLiteral("مرصد"), 45),
    };
    // UnitPrice gets a footer sum mark although its column is hidden. The two flags are stored as
    // 0 or 1 and are shown as check boxes.
    markColumns(works, {"LabPrice", "DentCount", "UnitPrice"}, {"Don", "Posted"});
    return works;
}

// The signature is the one PartyScreenKind::itemPolicy asks for, which is why the ledger is taken
// but left unnamed: nothing in a work is computed from other cells. The closures keep copies of
// `db` and `party`, so the connection must outlive the policy.
LedgerPolicy worksPolicy(DbConnection* db, std::function<ShownParty()> party, GridLedger&)
{
    const QVariant empty = QString(QLatin1String(""));
    LedgerPolicy work;
    // The two days are given no value of their own, while the numbers and flags below get 0 and
    // the texts an empty text.
    work.columns = {{QStringLiteral("Date"), Kind::Day, {}, {}}, {QStringLiteral("GetDate"), Kind::Day, {}, {}}};
    for (const char* integer : {"PatID", "PatNO", "DentCount", "DayLater", "verflg", "verno", "EditID"})
        work.columns.append({QString::fromLatin1(integer), Kind::Integer, 0, {}});
    for (const char* text : {"LabName", "DrNo", "DentName", "Note", "Name", "WrkText"})
        work.columns.append({QString::fromLatin1(text), Kind::Text, empty, {}});
    // A unit price is a plain number here, whereas LabPrice and PatPrice are money.
    work.columns.append({QStringLiteral("UnitPrice"), Kind::Number, 0.0, {}});
    for (const char* money : {"LabPrice", "PatPrice"})
        work.columns.append({QString::fromLatin1(money), Kind::Money, 0.0, {}});
    for (const char* flag : {"Don", "Posted", "Checked"})
        work.columns.append({QString::fromLatin1(flag), Kind::Flag, 0, {}});
    work.roundMoney = Money::round;
    // A work is the shown laboratory's; an update or delete touches only a work of it.
    work.write = [db, party](qint64 key, const QVariantMap& values) {
        // The connection is tested when a row is stored, not when the policy is built; without
        // one, DbError leaves before anything is written.
        DbConnection& connection = PartyScreenParts::connected(db);
        // Keys start at 1, so a smaller key means the row is not stored yet. Key 0 inserts and
        // returns the key the insert gives; key 57 updates work 57 and returns 57.
        if (key < 1)
            return WorksWriter::insert(connection, values);
        // The owner names only the laboratory; its second member stays unset, so no other owner is
        // asked for. The laboratory is looked up now, not when the policy was made.
        WorksWriter::update(connection, key, values, WorksWriter::Owner{party().id, std::nullopt});
        return key;
    };
    work.remove = [db, party](qint64 key) {
        WorksWriter::remove(PartyScreenParts::connected(db), key, WorksWriter::Owner{party().id, std::nullopt});
    };
    // LabID comes from the laboratory on screen at the time of the call, not from the row's cell.
    work.imposedValues = [party] { return QVariantMap{{QStringLiteral("LabID"), party().id}}; };
    work.newRowValues = [party] {
        // Asked once, so that the id and the name put in the row belong to the same laboratory.
        // GetDate gets no value here, so a new work starts without a receipt day.
        const ShownParty lab = party();
        return QVariantMap{{QStringLiteral("LabID"), lab.id},       {QStringLiteral("LabName"), lab.name},
                           {QStringLiteral("Date"), today()},       {QStringLiteral("Don"), false},
                           {QStringLiteral("Checked"), false},      {QStringLiteral("Posted"), false}};
    };
    return work;
}

// Materials --------------------------------------------------------------------------------------

const char* const kInsertMat =
    "insert into Mat( OrderName,OrdID, MatNo, MatName, totIn, totout, Qnty, unit, UnitPrice, TotPrice, Date, ExpDate,"
    " rem, VerNo, VerFlg, DrNo, Posted, Checked, MainID, PatNo, PatName, Sub2, DispKind, Del)  values( :OrderName,:OrdID,"
    " :MatNo, :MatName, :totIn, :totout, :Qnty, :unit, :UnitPrice, :TotPrice, :Date, :ExpDate, :rem, :VerNo, :VerFlg,"
    " :DrNo, :Posted, :Checked, :MainID, :PatNo, :PatName, :Sub2, :DispKind, :Del) ";
// The row is found by its id and by :OwnerID, the distributor shown. A row of another distributor
// therefore matches nothing and stays unchanged. :OrdID is the value written and :OwnerID the
// value compared; imposedValues supplies both. A column added to this statement also belongs in
// kInsertMat and needs a value from the policy's columns or its imposed values.
const char* const kUpdateMat =
    "Update  Mat Set  OrderName=:OrderName, OrdID=:OrdID,MatNo=:MatNo, MatName=:MatName, totIn=:totIn, totout=:totout,"
    " Qnty=:Qnty, unit=:unit, UnitPrice=:UnitPrice, TotPrice=:TotPrice, Date=:Date, ExpDate=:ExpDate, rem=:rem,"
    " VerNo=:VerNo, VerFlg=:VerFlg, DrNo=:DrNo, Posted=:Posted, Checked=:Checked, MainID=:MainID, PatNo=:PatNo,"
    " PatName=:PatName, Sub2=:Sub2, DispKind=:DispKind, Del=:Del Where id=:id And OrdID=:OwnerID ";

// Column 0 is the rightmost: entry runs from the date leftwards to Posted; the hidden columns come
// last so that the walk never stops on one.
QList<GridColumn> materialColumns()
{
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
    // Unlike in the works grid, the unit price is not summed here; the discount `Del` is.
    markColumns(mat, {"totIn", "totout", "TotPrice", "Del"}, {"Posted"});
    return mat;
}

// Stores rows by two SQL statements instead of a write function, and hooks into the ledger to keep
// the line total current. The hook holds the ledger's address, so the ledger must live at least as
// long as the policy.
LedgerPolicy materialsPolicy(DbConnection* db, std::function<ShownParty()> party, GridLedger& ledger)
{
    const QVariant empty = QString(QLatin1String(""));
    LedgerPolicy mat;
    // The key column is written "id" in lower case, as in the hidden grid column and in the :id
    // parameter of the update.
    mat.keyField = QStringLiteral("id");
    for (const char* text : {"OrderName", "MatNo", "MatName", "unit", "rem"})
        mat.columns.append({QString::fromLatin1(text), Kind::Text, empty, {}});
    for (const char* number : {"totIn", "totout", "Qnty", "UnitPrice"})
        mat.columns.append({QString::fromLatin1(number), Kind::Number, 0.0, {}});
    // The line total and the discount are money; the unit price stays a plain number with the
    // quantities.
    for (const char* money : {"TotPrice", "Del"})
        mat.columns.append({QString::fromLatin1(money), Kind::Money, 0.0, {}});
    mat.roundMoney = Money::round;
    mat.columns.append({QStringLiteral("Date"), Kind::Day, {}, {}});
    mat.columns.append({QStringLiteral("ExpDate"), Kind::Day, {}, {}});
    mat.columns.append({QStringLiteral("Posted"), Kind::Flag, 0, {}});
    mat.columns.append({QStringLiteral("Checked"), Kind::Flag, 0, {}});
    // Both statements take their parameters by column name. The fifteen columns declared above
    // fill fifteen of the insert's 24 parameters, and imposedValues fills the other nine.
    mat.insertSql = QString::fromLatin1(kInsertMat);
    mat.updateSql = QString::fromLatin1(kUpdateMat);
    // A delete touches only a row of the distributor shown.
    mat.remove = [db, party](qint64 key) {
        // The owner condition matches the one in kUpdateMat: with a key that belongs to another
        // distributor, the statement deletes no row.
        PartyScreenParts::connected(db).exec(QStringLiteral("Delete From Mat Where id=:id And OrdID=:OwnerID"),
                                             {{QStringLiteral("id"), key}, {QStringLiteral("OwnerID"), party().id}});
    };
    mat.newRowValues = [party] {
        // One call gives both id and name, so the pair cannot come from two distributors if the
        // selection changes.
        const ShownParty distributor = party();
        return QVariantMap{{QStringLiteral("OrdID"), distributor.id}, {QStringLiteral("OrderName"), distributor.name},
                           {QStringLiteral("Date"), today()},         {QStringLiteral("Checked"), false},
                           {QStringLiteral("Posted"), false}};
    };
    mat.imposedValues = [party] {
        const QVariant none = QString(QLatin1String(""));
        const qint64 id = party().id;
        // `id` appears twice on purpose: OrdID is stored in the row, while OwnerID is used only in
        // the update's condition. The remaining entries are columns of Mat that the policy does
        // not declare above; without them their parameters in the two statements would have no
        // value.
        return QVariantMap{{QStringLiteral("OrdID"), id},    {QStringLiteral("OwnerID"), id},
                           {QStringLiteral("VerNo"), 0},     {QStringLiteral("VerFlg"), 0},
                           {QStringLiteral("DrNo"), none},   {QStringLiteral("MainID"), 0},
                           {QStringLiteral("PatNo"), 0},     {QStringLiteral("PatName"), none},
                           {QStringLiteral("Sub2"), none},   {QStringLiteral("DispKind"), none}};
    };
    // Leaving a quantity, the price or the discount gives the line total before the row is saved.
    mat.cellLeft = [rows = &ledger](int row, const QString& field) {
        // Fields without influence on the total end here, before the table is read.
        if (!MaterialRules::changesLineTotal(field))
            return;
        MemTable& t = rows->table();
        // The total is worked out from totIn, totout, UnitPrice and Del of the same row. The
        // hidden Qnty takes no part in it.
        const QVariant total = MaterialRules::lineTotal(t.value(row, QStringLiteral("totIn")), t.value(row, QStringLiteral("totout")),
                                                        t.value(row, QStringLiteral("UnitPrice")), t.value(row, QStringLiteral("Del")));
        // Written only when it differs, so walking through the cells without changing a figure
        // leaves the row untouched.
        if (t.value(row, QStringLiteral("TotPrice")) != total)
            t.setValue(row, QStringLiteral("TotPrice"), total);
    };
    return mat;
}

// Only reads and words the question; the deletion itself is deleteDistributor's. The payments are
// counted at the time of asking, so the user sees what will remain in the accounts.
QString distributorDeleteQuestion(DbConnection& db, qint64 id, const QString& name)
{
    const MaterialRules::KeptPayments kept = MaterialRules::paymentsOf(db, id);
    QString question = QStringLiteral(" Delete Distributer Card Will Delete All Distributer Works ...\r\n") + name;
    // The placeholders are filled in the literal before it is appended, so a percent sign in the
    // distributor's name is never taken for one. The count fills %1 first; the two texts then fill
    // %2 and %3 in a single step, so neither is searched for placeholders.
    question += kept.count == 0
        ? QStringLiteral("\r\nليس لهذا الموزع دفعات.")
        : QStringLiteral("\r\nتبقى دفعاته في الحسابات ولا تحذف: %1 دفعة مجموعها %2 وحسمها %3.")
              .arg(kept.count)
              .arg(Money::text(kept.paid), Money::text(kept.discount));
    return question;
}

// Gives the rule the two-argument shape that PartyScreenKind::deleteParty points to, and settles
// the choice it leaves open: Works::Delete.
void deleteLaboratory(DbConnection& db, qint64 id)
{
    LaboratoryRules::deleteLaboratory(db, id, LaboratoryRules::Works::Delete);
}

void deleteDistributor(DbConnection& db, qint64 id)
{
    MaterialRules::deleteDistributor(db, id);
}

PartyScreenKind laboratory()
{
    // The empty braces set pointers to null, switches to false and lists to empty. What is not
    // assigned below thus has a defined meaning: a laboratory has no deleteQuestion and no
    // totalRows.
    PartyScreenKind k{};
    k.kind = PartyAccount::Kind::Laboratory;
    k.formId = 4002;
    k.objectName = "frmLabAcc";
    k.title = QStringLiteral("حساب المخابر");
    k.partiesQuery = "FDQueryLabs";
    k.partiesSql = QStringLiteral("Select * From Labs ");
    k.nameColumn = "LabName";
    k.partyBox = "cmbLab";
    k.partyCaption = QStringLiteral("اسم المخبر");
    k.accLedger = "FDMemTableAcc";
    k.itemsLedger = "FDMemTableWorks";
    k.accGrid = "grdAcc";
    k.itemsGrid = "grdWorks";
    k.accNavigator = "navAcc";
    k.itemsNavigator = "navWorks";
    k.accReport = "frxDBDatasetDep";
    k.itemsReport = "frxDBDatasetEdit";
    k.itemsCaption = QStringLiteral("الاعمال");
    k.itemsTotalCaption = QStringLiteral("الاعمال");
    k.receiptCaption = QStringLiteral("رقم الوصل");
    // The last value of each option is `old`: Opt1 and Opt3 show posted rows, Opt0 and Opt2 new
    // ones.
    k.options = {{"Opt0", QStringLiteral("الاعمال الجديدة"), false},
                 {"Opt1", QStringLiteral("الاعمال القديمة"), true},
                 {"Opt2", QStringLiteral("الاعمال المسلمة"), false},
                 {"Opt3", QStringLiteral("غير المنتهية"), true}};
    // From here to paymentsWalk stand the switches for behaviour; each has the opposite or other
    // value in distributor(), so a screen reading them must handle both.
    k.opening = PartyScreenKind::Opening::TodayOrFirstMoney;
    k.rangeReloadsLists = true;
    k.firstRowFollowsView = true;
    k.showAll = PartyScreenKind::ShowAll::WidenRange;
    k.quietErrors = true;
    k.paymentsWalk = false;
    k.addCaption = QStringLiteral("اضافة مخبر");
    k.deleteCaption = QStringLiteral("حذف مخبر");
    k.printButton = "cmdPrint";
    k.deleteTitle = QStringLiteral("Labrotary Name ");
    k.deleteLabel = QStringLiteral(" Delete Labrotary");
    k.deleteOffersId = false;
    k.deleteParty = &deleteLaboratory;
    k.fallbackTemplate = QStringLiteral("Labs");
    k.partyMemo = "MemoLabName";
    // A work's delivery and receipt are days.
    k.itemMoney = {QStringLiteral("LabPrice"), QStringLiteral("PatPrice"), QStringLiteral("UnitPrice")};
    // The same two columns that worksPolicy declares as Kind::Day.
    k.itemDays = {QStringLiteral("Date"), QStringLiteral("GetDate")};
    // Functions are stored rather than their results, because a policy needs the connection, the
    // party callback and the ledger of a particular screen, which do not exist yet when this
    // description is built.
    k.itemColumns = &worksColumns;
    k.itemPolicy = &worksPolicy;
    return k;
}

PartyScreenKind distributor()
{
    PartyScreenKind k{};
    k.kind = PartyAccount::Kind::Distributor;
    k.formId = 4001;
    k.objectName = "frmMatAcc";
    k.title = QStringLiteral("مواد العيادة");
    k.partiesQuery = "FDQueryOrders";
    // Distributors are listed in order of their ID; the laboratories' query leaves the order to
    // the database.
    k.partiesSql = QStringLiteral("Select * From Orders Order By ID");
    k.nameColumn = "OrderName";
    k.partyBox = "cmbOrders";
    k.partyCaption = QStringLiteral("اسم الموزع");
    k.accLedger = "FDMemTableDep";
    k.itemsLedger = "FDMemTableEdit";
    k.accGrid = "cxGrid1";
    k.itemsGrid = "cxGrid2";
    k.accNavigator = "navAcc";
    k.itemsNavigator = "navMat";
    k.accReport = "frxDBDatasetAcc";
    k.itemsReport = "frxDBDatasetMat";
    k.itemsCaption = QStringLiteral("المواد");
    k.itemsTotalCaption = QStringLiteral("المشتريات");
    // Two captions give two rows of total boxes; the laboratory leaves this list empty and has
    // none.
    k.totalRows = {QStringLiteral("جديد"), QStringLiteral("قديم")};
    k.receiptCaption = QStringLiteral("الوصل");
    k.options = {{"Opt0", QStringLiteral("مشتريات جديدة"), false}, {"Opt1", QStringLiteral("مشتريات قديمة"), true}};
    k.opening = PartyScreenKind::Opening::LastThirtyDays;
    k.rangeReloadsLists = false;
    k.firstRowFollowsView = false;
    k.showAll = PartyScreenKind::ShowAll::AllRows;
    k.quietErrors = false;
    k.paymentsWalk = true;
    k.addCaption = QStringLiteral("اضافة موزع");
    k.deleteCaption = QStringLiteral("حذف موزع");
    k.printButton = "CmdPrint";
    k.deleteTitle = QStringLiteral("Ditributer  Name  ");
    k.deleteLabel = QStringLiteral(" Delete Distributer ");
    k.deleteOffersId = true;
    // Set for distributors only. A caller must test this member before calling it, since calling
    // an empty std::function throws.
    k.deleteQuestion = &distributorDeleteQuestion;
    k.deleteParty = &deleteDistributor;
    k.fallbackTemplate = QStringLiteral("mat");
    k.partyMemo = "MemoOrderName";
    // A movement's date and expiry are days.
    k.itemMoney = {QStringLiteral("UnitPrice"), QStringLiteral("TotPrice"), QStringLiteral("Del")};
    k.itemDays = {QStringLiteral("Date"), QStringLiteral("ExpDate")};
    k.itemColumns = &materialColumns;
    k.itemPolicy = &materialsPolicy;
    return k;
}

} // namespace

// The payments grid: the visible columns from the date leftwards to Posted, the hidden ones last.
QList<GridColumn> partyPaymentColumns(const QString& receiptCaption)
{
    // The receipt caption is the one thing that varies between the kinds, and it heads the `No`
    // column.
    QList<GridColumn> acc = {
        shown("Date", QStringLiteral("التاريخ"), 120),
        shown("Wit", QStringLiteral("الدفعة"), 70),
        shown("Note", QStringLiteral("ملاحظات"), 130),
        shown("No", receiptCaption, 65),
        shown("Posted", QStringLiteral("مرحل"), 40),
        hidden("Dep", QStringLiteral("المقبوض")), hidden("ID"), hidden("Del", QStringLiteral("الحسم")),
        hidden("AccName"), hidden("PatNo"), hidden("MainID"), hidden("verflg"), hidden("DrNo"), hidden("Checked"),
        hidden("ClrIndx"), hidden("flg"), hidden("PatID"), hidden("PatName"), hidden("Sub2"), hidden("DispKind"),
        hidden("DATE1"),
    };
    // Dep and Del are marked for a footer sum although both are hidden; of the visible columns
    // only Wit is summed.
    markColumns(acc, {"Dep", "Wit", "Del"}, {"Posted"});
    return acc;
}

// Both descriptions are built on the first call, whichever kind is asked for, and live until the
// program ends, so the reference may be kept. A kind other than Distributor gets the laboratory's
// description.
const PartyScreenKind& partyScreenKind(PartyAccount::Kind kind)
{
    static const PartyScreenKind lab = laboratory();
    static const PartyScreenKind mat = distributor();
    return kind == PartyAccount::Kind::Distributor ? mat : lab;
}
