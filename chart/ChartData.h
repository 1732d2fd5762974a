#pragma once

#include "chart/ChartSession.h"
#include "chart/rules/ChartStore.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class AbstractDataset;
class Dataset;
class DbConnection;

// The reads and writes of the dental chart screen beyond the tooth states and the treatment rows
// themselves: the catalogue menus, the current treatment and its edit boxes, its notes, the
// balances and the tooth cards. Every call names the chart's patient. Failures throw DbError.
namespace ChartData {

// The current row of a patients dataset as the chart takes it when it is shown.
ChartStore::ChartPatient patientOf(const AbstractDataset& patients);
// The price list of a patient's Sub2: a single blank when it is null.
QString priceListOf(const QVariant& sub2);

struct MenuItem
{
    qint64 id = 0;
    QString caption; // Sub1, empty when null
    QString code;    // the hint
    QVariant price;
};
// The catalogue items of a menu in the price list, in menu order (VerNo, then ID). A blank or
// empty price list is the base list (Sub2 null or empty).
QList<MenuItem> menuItems(DbConnection& db, const QString& menuCode, const QString& priceList);
std::optional<ChartStore::CatalogueItem> catalogueItem(DbConnection& db, qint64 id);

// A treatment row as the edit boxes show it.
struct Treatment
{
    qint64 id = 0;
    QString code;
    QString doctor;   // plan
    QString main;
    QString sub1;
    QString material; // MatColor
    double price = 0;
    QVariant dentCount; // as stored: null when not known
    QString note;
    QDateTime date;
    // The other numbers of its total, as stored.
    QVariant del;
    QVariant totalPrice;
    QVariant totalUnits;
    QVariant verNo;
    QVariant units;
};
std::optional<Treatment> treatment(DbConnection& db, qint64 patId, qint64 treatmentId);

struct NoteEntry
{
    QString text;
    qint32 hatch = 0;   // Hach, 0 when null
    qint32 colour = 255; // clr, 255 when null
};
// The notes offered for a treatment code, in table order.
QList<NoteEntry> notesFor(DbConnection& db, const QString& code);

// What the save command writes from the edit boxes.
struct Edits
{
    QString doctor;
    QString main;
    QString sub1;
    QString material;
    double price = 0;
    QDate date;
    bool dateChanged = false;   // the user changed the date box: the row takes that date
    QString noteText;           // the note box
    int noteEntry = -1;         // the listed note chosen, or -1
};
// The note the row keeps: the old one, followed by a blank, the date and the note box text. An
// empty box, or one that still shows the whole stored note, adds nothing; anything else typed is
// added, even the words the note already ends with (the same words on another visit).
QString combinedNote(const QString& oldNote, const QDate& date, const QString& noteText);
// Writes the edit boxes into the patient's treatment row (hatch and colour of a listed note as
// well), its total following the price by the chart's one rule (ChartRules::followTotal); false
// when the row is not the patient's, DbError when it went meanwhile.
bool saveEdits(DbConnection& db, qint64 patId, qint64 treatmentId, const Edits& edits,
               const ChartSession& session);

struct Balances
{
    QString balnew;
    QString balold;
    QString balall;
};
Balances balances(DbConnection& db, qint64 patId);

// Opens a dataset on the patient's own money rows (kind 0 or empty), for the printed chart.
void openPatientAccounts(Dataset& accounts, qint64 patId);

// The patient's tooth cards: (ToothNo, CountNote).
QList<std::pair<QString, QString>> toothCards(DbConnection& db, qint64 patId);

// The values of a pick list: the distinct texts of the first column of a statement, in order.
QStringList pickList(DbConnection& db, const QString& sql, const QVariantMap& params = {});

} // namespace ChartData
