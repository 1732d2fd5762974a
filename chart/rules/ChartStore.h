#pragma once

#include "chart/rules/ChartRules.h"
#include "chart/rules/TreatmentDrawing.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class DbConnection;

// The chart's rows in the database: the tooth states of a patient (PatPlans), the treatment rows
// (Edit) and the laboratory works raised from them (Works). Every call names the patient it works
// for; nothing here follows whichever patient is current elsewhere. Failures throw DbError.
namespace ChartStore {

// The patient a chart shows, as read when the chart opened.
struct ChartPatient
{
    qint64 patId = 0;
    qint64 patNo = 0;
    QString firstName;
    QString lastName;
    QDate birthDay;     // invalid when not known
    QString name() const { return firstName + QLatin1Char(' ') + lastName; }
};

// Whether the patient's row still exists (it can be deleted in the patient file, here or on another
// workstation, while a chart is open on him).
bool patientExists(DbConnection& connection, qint64 patId);

class ToothPlans
{
public:
    explicit ToothPlans(DbConnection& connection) : m_db(connection) {}

    // The 32 tooth values of the patient's row (null read as 0), by column name; none without a row.
    std::optional<QList<int>> load(qint64 patId);
    // Makes the patient's row from the age template when there is none; true when it made one.
    // A patient without a birthday is charted as an adult.
    bool ensure(const ChartPatient& patient, const QDate& today, const QDateTime& now);
    // Stores the values a tooth-state command gave, every tooth or none (DbError when the
    // patient's row is gone).
    void write(qint64 patId, const QList<ChartRules::ColumnWrite>& writes);

private:
    QList<ChartRules::AgeTemplate> ageTemplates();
    DbConnection& m_db;
};

// A catalogue row as the chart places it.
struct CatalogueItem
{
    qint64 id = 0;
    QString code;
    QVariant price;
    QVariant units;
    QVariant clr;
    QVariant hach;
    QString main;
    QString sub1;
    QVariant no;
    bool sentToLaboratory = false; // MainEdit.Posted
};

struct NewTreatment
{
    ChartPatient patient;
    CatalogueItem item;
    QString code;       // the normalized template code
    QString dentName;
    int dentCount = 0;
    int surfaceMask = 0;
    qint32 penColour = 255;
    int status = 0;
    QDate date;
    QString doctor;     // plan
    QString material;   // MatColor
};

class Treatments
{
public:
    explicit Treatments(DbConnection& connection) : m_db(connection) {}

    // Inserts the row a placement made and gives its id (from the insert itself).
    qint64 insert(const NewTreatment& treatment);
    // Stores a placement: its row and, for an item that goes to a laboratory, the laboratory work
    // received on `receiptDay`, both or neither. Gives the row's id.
    qint64 place(const NewTreatment& treatment, const QDate& receiptDay);
    // Deletes the row and its laboratory works together.
    void remove(qint64 treatmentId);
    // The drawn treatments of the patient (rows with a date), optionally of one status, by id.
    QList<TreatmentDrawing::Row> drawnRows(qint64 patId, std::optional<int> status = std::nullopt);
    // Stores the handle positions of a resized treatment when it is a single-tooth "m0" of the
    // patient; false when the row is not one.
    bool storeHandles(qint64 patId, qint64 treatmentId, const QStringList& handleTexts);

private:
    DbConnection& m_db;
};

// The laboratory work raised for a treatment whose item goes to a laboratory.
class LabWorks
{
public:
    explicit LabWorks(DbConnection& connection) : m_db(connection) {}

    static constexpr int kDefaultLabId = 33;
    static constexpr int kDefaultDays = 3;

    // Inserts the work of the patient's treatment `treatmentId`, received on `receiptDay`;
    // false when the treatment is not the patient's.
    bool raise(const ChartPatient& patient, qint64 treatmentId, const QDate& receiptDay);
    // The first laboratory work of the treatment, or 0.
    qint64 workOf(qint64 treatmentId);

private:
    DbConnection& m_db;
};

} // namespace ChartStore
