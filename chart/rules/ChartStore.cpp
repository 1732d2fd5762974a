/*
 * Loads and stores a patient's tooth plan, treatments and laboratory works as rows of PatPlans,
 * Edit and Works, and hands them on as the plain values that ChartRules and TreatmentDrawing use.
 * A tooth plan has to be created by ToothPlans::ensure before write can change it, since write
 * only updates. Treatments::place inserts the Edit row first and then has LabWorks::raise read
 * that row back and add the Works row, on the same connection and inside one transaction. Rows not
 * found are reported by an empty result, false or 0, while a treatment that cannot be stored whole
 * throws DbError.
 */
#include "chart/rules/ChartStore.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/KeyedUpdate.h"
#include "platform/db/SqlDates.h"
#include "platform/db/WriteTransaction.h"

namespace ChartStore {

namespace {
int intOf(const QVariant& v)
{
    return v.isNull() ? 0 : v.toInt();
}
double doubleOf(const QVariant& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}
} // namespace

bool patientExists(DbConnection& connection, qint64 patId)
{
    return patId > 0
           && connection.scalar(QStringLiteral("Select Count(*) From Patients Where PatID=:PatID"), {{"PatID", patId}})
                      .toLongLong()
                  > 0;
}

std::optional<QList<int>> ToothPlans::load(qint64 patId)
{
    Dataset plans(&m_db, QStringLiteral("FDQueryPatPlans"));
    plans.setSql(QStringLiteral("Select * From PatPlans Where PatID=:PatID"));
    plans.setParam(QStringLiteral("PatID"), patId);
    plans.open();
    // No row is kept apart from a row of 32 zeros, which is a mouth with every tooth missing;
    // ensure creates a plan only for the first.
    if (plans.isEmpty())
        return std::nullopt;
    QList<int> values;
    for (const QString& column : ChartRules::toothColumns())
        values << int(plans.asInt(column));
    return values;
}

QList<ChartRules::AgeTemplate> ToothPlans::ageTemplates()
{
    Dataset plans(&m_db, QStringLiteral("FDQueryPlan"));
    // templateValues takes the first range that fits, so this order decides between overlapping
    // templates: the lowest ID wins.
    plans.setSql(QStringLiteral("Select * From Plans Order By ID"));
    plans.open();
    QList<ChartRules::AgeTemplate> templates;
    for (int row = 0; row < plans.recordCount(); ++row) {
        ChartRules::AgeTemplate t;
        t.fromAge = intOf(plans.value(row, QStringLiteral("FromAge")));
        t.toAge = intOf(plans.value(row, QStringLiteral("ToAge")));
        for (const QString& column : ChartRules::toothColumns())
            t.values << intOf(plans.value(row, column));
        templates << t;
    }
    return templates;
}

bool ToothPlans::ensure(const ChartPatient& patient, const QDate& today, const QDateTime& now)
{
    // An existing plan is left as it is, so tooth states already stored are not overwritten by a
    // template; true means that a row was added.
    if (load(patient.patId))
        return false;
    const int age = patient.birthDay.isValid() ? ChartRules::chartAge(patient.birthDay, today) : 18;
    const QList<int> values = ChartRules::templateValues(ageTemplates(), age);
    QString columns;
    QString placeholders;
    QVariantMap params;
    const QStringList& toothColumns = ChartRules::toothColumns();
    for (qsizetype i = 0; i < toothColumns.size(); ++i) {
        // One name serves as column, placeholder and parameter key, which keeps the three in step.
        // Each piece ends in a comma, so the fixed columns must follow in the statement below.
        columns += toothColumns.at(i) + QStringLiteral(", ");
        placeholders += QLatin1Char(':') + toothColumns.at(i) + QStringLiteral(", ");
        params.insert(toothColumns.at(i), values.at(i));
    }
    params.insert(QStringLiteral("PatNo"), patient.patNo);
    params.insert(QStringLiteral("PatID"), patient.patId);
    params.insert(QStringLiteral("PlanName"), QString());
    params.insert(QStringLiteral("Date"), SqlDates::toDb(now));
    params.insert(QStringLiteral("Posted"), 0);
    params.insert(QStringLiteral("Checked"), 0);
    m_db.exec(QStringLiteral("INSERT INTO PatPlans (") + columns + QStringLiteral("PatNo, PatID, PlanName, Date, Posted, Checked) Values (")
                  + placeholders + QStringLiteral(":PatNo, :PatID, :PlanName, :Date, :Posted, :Checked)"),
              params);
    return true;
}

// An unknown column throws before the statement is run, so none of the command's teeth are changed
// then.
void ToothPlans::write(qint64 patId, const QList<ChartRules::ColumnWrite>& writes)
{
    if (writes.isEmpty())
        return;
    // One statement for all the teeth: a command on several teeth is stored whole or not at all.
    QStringList assignments;
    QVariantMap params{{QStringLiteral("PatID"), patId}};
    QStringList written;
    for (qsizetype i = writes.size() - 1; i >= 0; --i) { // a tooth named twice keeps its last value
        const ChartRules::ColumnWrite& w = writes.at(i);
        // The column name comes from the fixed list of tooth columns, never from elsewhere.
        if (!ChartRules::toothColumns().contains(w.column))
            throw DbError(QStringLiteral("الحقل '%1' غير موجود").arg(w.column));
        if (written.contains(w.column))
            continue;
        written << w.column;
        const QString holder = QStringLiteral("V%1").arg(i);
        // Prepending undoes the backward walk. Two writes give "Dent14=:V0, Dent15=:V1", the index
        // keeping the parameter names apart.
        assignments.prepend(w.column + QStringLiteral("=:") + holder);
        params.insert(holder, w.value);
    }
    KeyedUpdate::run(m_db, QStringLiteral("Update PatPlans Set ") + assignments.join(QStringLiteral(", "))
                               + QStringLiteral(" Where PatID=:PatID"),
                     params);
}

qint64 Treatments::insert(const NewTreatment& t)
{
    const int count = t.dentCount;
    const double price = doubleOf(t.item.price);
    // 255 is red in the chart's colours, the same fallback as in statusColour; the one value fills
    // MasterClr, Clr and Hclr.
    const QVariant clr = t.item.clr.isNull() ? QVariant(255) : t.item.clr;
    // Each name in the statement below needs its entry here, so a new column goes into the column
    // list, the value list and this map. A null price counts as 0; three teeth at 50 give a
    // TotalPrice of 150.
    const QVariantMap params{
        {"PatNo", t.patient.patNo},
        {"PatID", t.patient.patId},
        {"Drno", QString()},
        {"Code", t.code},
        {"Date", SqlDates::toDb(t.date)},
        {"Main", t.item.main},
        {"MainID", t.item.id},
        {"Plan", t.doctor},
        {"patname", t.patient.name()},
        {"Sub1", t.item.sub1},
        {"Price", price},
        {"Units", doubleOf(t.item.units)},
        {"MatColor", t.material},
        {"FirstDentName", QString()},
        {"LastDentName", QString()},
        {"DentCount", count},
        {"Sub2", t.item.no.isNull() ? QString() : t.item.no.toString()},
        {"QurtOfCircle", t.surfaceMask},
        {"TotalPrice", count * price},
        {"TotalUnits", count * price},
        {"DentName", t.dentName},
        {"MasterClr", clr},
        {"Clr", clr},
        {"Hclr", clr},
        {"TFClr", t.penColour},
        {"TRClr", t.penColour},
        {"ClrNDX", t.status},
        {"TfClrNDX", t.status},
        {"TrClrNDX", t.status},
        {"Hach", t.item.hach.isNull() ? QVariant(1) : t.item.hach},
        {"Note", QString()},
        {"ObjectName", ChartRules::objectName(t.code, t.date, t.item.sub1)},
        {"Posted", 0},
        {"Checked", 0},
    };
    const ExecResult result = m_db.exec(QStringLiteral(
        "insert into Edit(PatNo,PatID,Drno,Code,Date,Main,MainID,Plan,patname,Sub1,Price,Units,MatColor,"
        "FirstDentName,LastDentName,DentCount,Sub2,QurtOfCircle,TotalPrice,TotalUnits,DentName,MasterClr,Clr,"
        "Hclr,TFClr,TRClr,ClrNDX,TfClrNDX,TrClrNDX,Hach,Note,ObjectName,Posted,Checked)  values(:PatNo,:PatID,"
        " :Drno,:Code,  :Date, :Main,:MainID, :Plan, :patname, :Sub1, :Price, :Units, :MatColor, :FirstDentName,"
        " :LastDentName, :DentCount, :Sub2, :QurtOfCircle, :TotalPrice, :TotalUnits, :DentName, :MasterClr,:Clr,"
        " :Hclr, :TFClr, :TRClr, :ClrNDX, :TfClrNDX, :TrClrNDX, :Hach, :Note, :ObjectName,:Posted,:Checked) "),
        params);
    bool ok = false;
    const qint64 id = result.lastInsertId.toLongLong(&ok);
    // Without a usable ID the laboratory work could not be tied to the treatment, so this counts
    // as a failure; thrown inside place, it keeps the commit from being reached.
    if (!ok || id <= 0)
        throw DbError(QStringLiteral("لم تحفظ المعالجة"));
    return id;
}

qint64 Treatments::place(const NewTreatment& treatment, const QDate& receiptDay)
{
    WriteTransaction transaction(m_db);
    const qint64 id = insert(treatment);
    // raise runs only for laboratory items, as the left side is tested first; it finds the new row
    // before the commit because it uses the same connection.
    if (treatment.item.sentToLaboratory && !LabWorks(m_db).raise(treatment.patient, id, receiptDay))
        throw DbError(QStringLiteral("لم يحفظ عمل المخبر للمعالجة"));
    transaction.commit();
    return id;
}

void Treatments::remove(qint64 treatmentId)
{
    WriteTransaction transaction(m_db);
    // The works point to the treatment through EditID, so they go first; with both deletes in one
    // transaction no work is left behind for a treatment that is gone.
    m_db.exec(QStringLiteral("Delete from Works Where EditID =:P1  "), {{"P1", treatmentId}});
    m_db.exec(QStringLiteral("Delete From Edit Where ID=:ID"), {{"ID", treatmentId}});
    transaction.commit();
}

QList<TreatmentDrawing::Row> Treatments::drawnRows(qint64 patId, std::optional<int> status)
{
    Dataset edit(&m_db, QStringLiteral("FDQueryEdit"));
    // Undated rows are left out and the rest come in ID order, which keeps the order of the result
    // the same from one drawing to the next.
    edit.setSql(QStringLiteral("Select * From Edit Where PatID =:PatID And Not Date IS NULL Order By ID"));
    edit.setParam(QStringLiteral("PatID"), patId);
    edit.open();
    QList<TreatmentDrawing::Row> rows;
    // The order matches the handle numbers 0 to 3 that reshapeFromHandles reads by position; the
    // middle handles saved by storeHandles are not needed for it.
    static const QStringList handleColumns{"LeftTop", "RightTop", "RightBottom", "LeftBottom"};
    for (int r = 0; r < edit.recordCount(); ++r) {
        edit.setCurrentRow(r);
        if (status && edit.asInt(QStringLiteral("clrndx")) != *status)
            continue;
        TreatmentDrawing::Row row;
        row.id = edit.asInt(QStringLiteral("ID"));
        row.code = edit.asString(QStringLiteral("Code"));
        row.dentName = edit.asString(QStringLiteral("DentName"));
        row.surfaceMask = int(edit.asInt(QStringLiteral("QurtOfCircle")));
        // Kept as QVariant so that an empty colour stays distinct from 0, which is black.
        row.penColour = edit.value(QStringLiteral("tfclr"));
        row.fillColour = edit.value(QStringLiteral("clr"));
        row.date = edit.asDateTime(QStringLiteral("Date")).date();
        row.sub1 = edit.asString(QStringLiteral("Sub1"));
        row.note = edit.asString(QStringLiteral("note"));
        for (const QString& column : handleColumns)
            row.handles << edit.asString(column);
        rows << row;
    }
    return rows;
}

bool Treatments::storeHandles(qint64 patId, qint64 treatmentId, const QStringList& handleTexts)
{
    Dataset edit(&m_db, QStringLiteral("Edit"));
    edit.setSql(QStringLiteral("Select ID, DentCount, Code From Edit Where ID=:ID And PatID=:PatID"));
    edit.setParam(QStringLiteral("ID"), treatmentId);
    edit.setParam(QStringLiteral("PatID"), patId);
    edit.open();
    // Only a single-tooth m0 treatment of this very patient with all eight texts goes on; in other
    // cases nothing is written and the caller gets false.
    if (edit.isEmpty() || edit.asInt(QStringLiteral("DentCount")) != 1
        || edit.asString(QStringLiteral("Code")) != QLatin1String("m0") || handleTexts.size() < 8)
        return false;
    // The index is the handle number: corners 0 to 3, then the middles 4 to 7. Changing the order
    // would store a corner under another's name.
    static const QStringList columns{"LeftTop", "RightTop", "RightBottom", "LeftBottom",
                                     "MedTop", "RightMed", "MedBottom", "LeftMed"};
    QVariantMap params{{"ID", treatmentId}};
    for (int k = 0; k < 8; ++k)
        params.insert(columns.at(k), handleTexts.at(k));
    m_db.exec(QStringLiteral("Update Edit Set LeftTop=:LeftTop, RightTop=:RightTop, RightBottom=:RightBottom,"
                             " LeftBottom=:LeftBottom, MedTop=:MedTop, RightMed=:RightMed, MedBottom=:MedBottom,"
                             " LeftMed=:LeftMed Where ID=:ID"),
              params);
    return true;
}

bool LabWorks::raise(const ChartPatient& patient, qint64 treatmentId, const QDate& receiptDay)
{
    Dataset edit(&m_db, QStringLiteral("FDQueryEdit"));
    // The texts and the tooth count are read from the stored row, not passed in, so the work
    // matches what was saved; a treatment of another patient finds no row and gives false.
    edit.setSql(QStringLiteral("Select * From Edit Where ID=:ID And PatID=:PatID"));
    edit.setParam(QStringLiteral("ID"), treatmentId);
    edit.setParam(QStringLiteral("PatID"), patient.patId);
    edit.open();
    if (edit.isEmpty())
        return false;
    const QString main = edit.asString(QStringLiteral("Main"));
    const QString sub1 = edit.asString(QStringLiteral("Sub1"));
    const int count = int(edit.asInt(QStringLiteral("DentCount")));
    const QString dentName = edit.asString(QStringLiteral("DentName"));

    Dataset prices(&m_db, QStringLiteral("FDQueryLabEdit"));
    // Only the first row is used, and the descending order puts rows with the highest Checked
    // value in front.
    prices.setSql(QStringLiteral("Select * From LabEdit Where Main =:P1 And Sub1=:P2 order By Checked desc"));
    prices.setParam(QStringLiteral("P1"), main);
    prices.setParam(QStringLiteral("P2"), sub1);
    prices.open();

    // These stay in force when no price row matches, and the laboratory and the days also when the
    // row has them empty.
    QVariant labId = kDefaultLabId;
    QString labName;
    double labPrice = 0;
    QVariant unitPrice; // no price list row: left empty (null, so that numeric columns accept it)
    int days = kDefaultDays;
    if (!prices.isEmpty()) {
        if (!prices.isNull(QStringLiteral("LabID")))
            labId = prices.value(QStringLiteral("LabID"));
        labName = prices.asString(QStringLiteral("labName"));
        // The price list holds the price for one tooth: 40 for 3 teeth gives a Labprice of 120
        // beside a UnitPrice of 40.
        labPrice = prices.asDouble(QStringLiteral("Price")) * count;
        unitPrice = prices.asDouble(QStringLiteral("Price"));
        if (!prices.isNull(QStringLiteral("Days")))
            days = int(prices.asInt(QStringLiteral("Days")));
    }
    m_db.exec(QStringLiteral("insert into Works( Drno,LabID,PatID,EditID,PatNo,Note,labName,DentName,Wrktext,Labprice,"
                             "GetDate,Date,name,UnitPrice,DentCount,Don,Posted,Checked) Values (:Drno,:LabID,:PatID,"
                             ":EditID,:PatNo,:Note,:labName,:DentName,:Wrktext,:Labprice,:GetDate,:Date,:name,"
                             ":UnitPrice,:DentCount,:Don,:Posted,:Checked)"),
              {{"Drno", QString()},
               {"LabID", labId},
               {"PatID", patient.patId},
               {"EditID", treatmentId},
               {"PatNo", 0},
               {"Note", QString()},
               {"labName", labName},
               {"DentName", dentName},
               {"Wrktext", dentName + QLatin1Char(':') + main + QLatin1Char('-') + sub1},
               {"Labprice", labPrice},
               {"GetDate", SqlDates::toDb(receiptDay)},
               {"Date", SqlDates::toDb(receiptDay.addDays(days))},
               {"name", patient.name()},
               {"UnitPrice", unitPrice},
               {"DentCount", count},
               {"Don", 0},
               {"Posted", 0},
               {"Checked", 0}});
    return true;
}

qint64 LabWorks::workOf(qint64 treatmentId)
{
    // Should a treatment have several works, the lowest ID is taken; 0 means it has none.
    const QVariant id = m_db.scalar(QStringLiteral("Select ID From Works Where EditID =:EditID Order By ID"),
                                    {{"EditID", treatmentId}});
    return id.isNull() ? 0 : id.toLongLong();
}

} // namespace ChartStore
