/*
 * Each function runs its own statement over the connection it is given, and nothing is kept
 * between calls. The reading functions bind their parameters, open a short-lived Dataset and copy
 * its rows into plain structs or strings, so results outlive the query. Columns whose null matters
 * later stay QVariant, while texts are flattened to QString. saveEdits joins the pieces: it
 * rereads the row through treatment, lets ChartRules recompute the total, merges the note through
 * combinedNote and writes everything in one keyed update. Database failures are not caught here
 * and reach the caller.
 */
#include "chart/ChartData.h"

#include "chart/rules/ChartRules.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/KeyedUpdate.h"
#include "platform/db/SqlDates.h"

namespace ChartData {

namespace {
// Used by combinedNote for the date stored inside the note text, so 5 March 2024 becomes
// 05/03/2024 whatever the locale.
const QString kNoteDateFormat = QStringLiteral("dd/MM/yyyy");

QString textOf(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}
} // namespace

// Reads whichever row the dataset currently stands on, so the caller must have positioned it on
// the patient first.
ChartStore::ChartPatient patientOf(const AbstractDataset& patients)
{
    ChartStore::ChartPatient p;
    p.patId = patients.asInt(QStringLiteral("PatID"));
    p.patNo = patients.asInt(QStringLiteral("PatNo"));
    p.firstName = patients.asString(QStringLiteral("FirstName"));
    p.lastName = patients.asString(QStringLiteral("LastName"));
    p.birthDay = patients.asDateTime(QStringLiteral("BirthDay")).date();
    return p;
}

// The blank returned for null is not a list name: menuItems trims it to nothing and so selects the
// base list.
QString priceListOf(const QVariant& sub2)
{
    return sub2.isNull() ? QStringLiteral(" ") : sub2.toString();
}

// The price list decides the statement: "", " " or any other all-blank name takes the base list,
// while any other name is compared with Sub2 exactly as passed, untrimmed.
QList<MenuItem> menuItems(DbConnection& db, const QString& menuCode, const QString& priceList)
{
    Dataset rows(&db, QStringLiteral("FDQueryMainEdit"));
    if (priceList.trimmed().isEmpty()) {
        // The base list: the rows without a price list name.
        rows.setSql(QStringLiteral("Select * From MainEdit Where MnuCode=:P1 And (Sub2 IS NULL Or Sub2='' Or Sub2=' ')"
                                   " Order By VerNo, ID"));
    } else {
        rows.setSql(QStringLiteral("Select * From MainEdit Where MnuCode=:P1 And Sub2=:P2 Order By VerNo, ID"));
        rows.setParam(QStringLiteral("P2"), priceList);
    }
    // Both statements contain :P1, whereas :P2 exists only in the one for a named list, which is
    // why it is bound inside that branch.
    rows.setParam(QStringLiteral("P1"), menuCode);
    rows.open();
    QList<MenuItem> items;
    for (int r = 0; r < rows.recordCount(); ++r) {
        MenuItem item;
        item.id = rows.value(r, QStringLiteral("ID")).toLongLong();
        item.caption = textOf(rows.value(r, QStringLiteral("Sub1")));
        item.code = textOf(rows.value(r, QStringLiteral("Code")));
        // Kept as a QVariant so that an item without a price can still be told from one priced 0.
        item.price = rows.value(r, QStringLiteral("Price"));
        items << item;
    }
    return items;
}

// Looks the item up by its ID alone, in whatever price list it stands. An unknown id gives
// nullopt, not an item with default values.
std::optional<ChartStore::CatalogueItem> catalogueItem(DbConnection& db, qint64 id)
{
    Dataset row(&db, QStringLiteral("FDQueryMainEdit"));
    row.setSql(QStringLiteral("Select * From MainEdit Where ID=:ID"));
    row.setParam(QStringLiteral("ID"), id);
    row.open();
    if (row.isEmpty())
        return std::nullopt;
    ChartStore::CatalogueItem item;
    item.id = row.asInt(QStringLiteral("ID"));
    item.code = row.asString(QStringLiteral("Code"));
    item.price = row.value(QStringLiteral("Price"));
    item.units = row.value(QStringLiteral("Units"));
    item.clr = row.value(QStringLiteral("Clr"));
    item.hach = row.value(QStringLiteral("Hach"));
    item.main = row.asString(QStringLiteral("Main"));
    item.sub1 = row.asString(QStringLiteral("Sub1"));
    item.no = row.value(QStringLiteral("No"));
    item.sentToLaboratory = row.asBool(QStringLiteral("Posted"));
    return item;
}

// The patient is part of the key: a treatment id that exists but belongs to another patient gives
// nullopt, just like an id that does not exist. saveEdits relies on this to refuse such a row.
std::optional<Treatment> treatment(DbConnection& db, qint64 patId, qint64 treatmentId)
{
    Dataset row(&db, QStringLiteral("FDQueryEdit"));
    row.setSql(QStringLiteral("Select * From Edit Where ID=:ID And PatID=:PatID"));
    row.setParam(QStringLiteral("ID"), treatmentId);
    row.setParam(QStringLiteral("PatID"), patId);
    row.open();
    if (row.isEmpty())
        return std::nullopt;
    Treatment t;
    t.id = row.asInt(QStringLiteral("ID"));
    t.code = row.asString(QStringLiteral("Code"));
    t.doctor = row.asString(QStringLiteral("Plan"));
    t.main = row.asString(QStringLiteral("Main"));
    t.sub1 = row.asString(QStringLiteral("Sub1"));
    t.material = row.asString(QStringLiteral("MatColor"));
    t.price = row.asDouble(QStringLiteral("Price"));
    // This and the total's other numbers stay as stored, nulls included, because saveEdits hands
    // them to the pricing rule unchanged.
    t.dentCount = row.value(QStringLiteral("DentCount"));
    t.note = row.asString(QStringLiteral("Note"));
    t.date = row.asDateTime(QStringLiteral("Date"));
    t.del = row.value(QStringLiteral("Del"));
    t.totalPrice = row.value(QStringLiteral("TotalPrice"));
    t.totalUnits = row.value(QStringLiteral("TotalUnits"));
    t.verNo = row.value(QStringLiteral("verNo"));
    t.units = row.value(QStringLiteral("Units"));
    return t;
}

QList<NoteEntry> notesFor(DbConnection& db, const QString& code)
{
    Dataset rows(&db, QStringLiteral("FDQuerySubEdit"));
    rows.setSql(QStringLiteral("Select * From SubEdit Where Code like :Code Order By ID"));
    rows.setParam(QStringLiteral("Code"), code);
    rows.open();
    QList<NoteEntry> notes;
    for (int r = 0; r < rows.recordCount(); ++r) {
        NoteEntry n;
        n.text = textOf(rows.value(r, QStringLiteral("Notes")));
        const QVariant hatch = rows.value(r, QStringLiteral("Hach"));
        const QVariant colour = rows.value(r, QStringLiteral("clr"));
        // The two defaults differ on purpose of meaning: a note without a hatch gets 0, one
        // without a colour gets 255. A colour of 0 would not do, since saveEdits takes 0 in the
        // session's colours as "leave the row's colour alone".
        n.hatch = hatch.isNull() ? 0 : hatch.toInt();
        n.colour = colour.isNull() ? 255 : colour.toInt();
        notes << n;
    }
    return notes;
}

// For example, the old note "Filling", the date 5 March 2024 and the text " check " give "Filling
// 05/03/2024 check". With an empty old note the result is just "05/03/2024 check".
QString combinedNote(const QString& oldNote, const QDate& date, const QString& noteText)
{
    const QString text = noteText.trimmed();
    // Without the second test, saving again with the stored note still in the box would append the
    // whole note to itself. Both sides are compared trimmed, but the old note is returned and
    // extended untrimmed.
    if (text.isEmpty() || text == oldNote.trimmed())
        return oldNote;
    const QString added = date.toString(kNoteDateFormat) + QLatin1Char(' ') + text;
    return oldNote.isEmpty() ? added : oldNote + QLatin1Char(' ') + added;
}

// Builds the Update in steps: fixed columns first, then the optional date, hatch and colour, and
// the Where clause last. Each optional column adds its text and its parameter together, so the two
// always match.
bool saveEdits(DbConnection& db, qint64 patId, qint64 treatmentId, const Edits& edits, const ChartSession& session)
{
    // The stored row is read afresh because the old note and the numbers behind the total come
    // from the database, not from the edit boxes.
    const std::optional<Treatment> row = treatment(db, patId, treatmentId);
    if (!row)
        return false;
    // The values are matched by position, so their order must follow the fields of TreatmentPrice.
    // Only the price comes from the edit boxes.
    ChartRules::TreatmentPrice total{edits.price, row->dentCount, row->del, row->totalPrice,
                                     row->totalUnits, row->verNo, row->units};
    // Must run before the parameters are built, since they take the price and both totals from
    // this struct.
    ChartRules::followTotal(total, ChartRules::PriceField::Price);
    QString sql = QStringLiteral("Update Edit Set Plan=:Plan, Note=:Note, Main=:Main, Sub1=:Sub1, MatColor=:MatColor,"
                                 " Price=:Price, TotalPrice=:TotalPrice, TotalUnits=:TotalUnits");
    QVariantMap params{
        {"Plan", edits.doctor},
        {"Note", combinedNote(row->note, edits.date, edits.noteText)},
        {"Main", edits.main},
        {"Sub1", edits.sub1},
        {"MatColor", edits.material},
        {"Price", total.price},
        {"TotalPrice", total.totalPrice},
        {"TotalUnits", total.totalUnits},
        {"ID", treatmentId},
        {"PatID", patId},
    };
    // Without a change the row's own date stays untouched, although edits.date is still used to
    // stamp an added note.
    if (edits.dateChanged) {
        sql += QStringLiteral(", Date=:Date");
        params.insert(QStringLiteral("Date"), SqlDates::toDb(edits.date));
    }
    // Valid entries are 0 to 20. The default -1 skips the block, and the upper bound keeps at()
    // from throwing on a longer list of notes.
    if (edits.noteEntry >= 0 && edits.noteEntry < ChartSession::kNoteEntries) {
        sql += QStringLiteral(", Hach=:Hach");
        params.insert(QStringLiteral("Hach"), session.NoteHatches.at(size_t(edits.noteEntry)));
        // The hatch is written even when it is 0, but a colour of 0 leaves Clr out of the
        // statement, so the row keeps the colour it had.
        if (const qint32 colour = session.NoteColors.at(size_t(edits.noteEntry)); colour != 0) {
            sql += QStringLiteral(", Clr=:Clr");
            params.insert(QStringLiteral("Clr"), colour);
        }
    }
    sql += QStringLiteral(" Where ID=:ID And PatID=:PatID");
    KeyedUpdate::run(db, sql, params);
    return true;
}

// A patient without a row in PatSumBal gets three empty texts, not zeros and not an error.
Balances balances(DbConnection& db, qint64 patId)
{
    Dataset row(&db, QStringLiteral("FDQueryPatSumBal"));
    row.setSql(QStringLiteral("Select * From PatSumBal Where PatID =:PatID"));
    row.setParam(QStringLiteral("PatID"), patId);
    row.open();
    Balances b;
    if (row.isEmpty())
        return b;
    b.balnew = AbstractDataset::displayText(row.value(QStringLiteral("balnew")));
    b.balold = AbstractDataset::displayText(row.value(QStringLiteral("balold")));
    b.balall = AbstractDataset::displayText(row.value(QStringLiteral("balall")));
    return b;
}

// The dataset belongs to the caller and is left open on the result, unlike the local ones used
// elsewhere here.
void openPatientAccounts(Dataset& accounts, qint64 patId)
{
    // A laboratory's or a distributor's rows may carry the same id in PatID: the kind tells them apart.
    accounts.setSql(QStringLiteral("Select * From Accounts Where PatID=:PatID And (MainID=0 Or MainID Is Null) Order By ID"));
    accounts.setParam(QStringLiteral("PatID"), patId);
    accounts.open();
}

// The statement asks for no order, so the pairs come as the database returns them. Null columns
// become empty texts.
QList<std::pair<QString, QString>> toothCards(DbConnection& db, qint64 patId)
{
    Dataset rows(&db, QStringLiteral("FDQueryToothInfo"));
    rows.setSql(QStringLiteral("Select  * From ToothInfo Where PatID=:PatID"));
    rows.setParam(QStringLiteral("PatID"), patId);
    rows.open();
    QList<std::pair<QString, QString>> cards;
    for (int r = 0; r < rows.recordCount(); ++r)
        cards.append({textOf(rows.value(r, QStringLiteral("ToothNo"))), textOf(rows.value(r, QStringLiteral("CountNote")))});
    return cards;
}

// The parameter names in the map must match the placeholders of the statement passed in.
QStringList pickList(DbConnection& db, const QString& sql, const QVariantMap& params)
{
    Dataset rows(&db, QStringLiteral("pickList"));
    rows.setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        rows.setParam(it.key(), it.value());
    rows.open();
    QStringList values;
    for (int r = 0; r < rows.recordCount(); ++r) {
        // The first column is read by its position, so the statement may name it as it likes. The
        // visible row number is first turned into a storage row, which is what storageValue
        // expects.
        const QVariant v = rows.storageValue(rows.storageRowOf(r), 0);
        const QString text = AbstractDataset::displayText(v);
        // Values are compared by their displayed text, case included, and the first occurrence
        // fixes the place: "A", "", "B", "A" gives "A", "B".
        if (!text.isEmpty() && !values.contains(text))
            values << text;
    }
    return values;
}

} // namespace ChartData
