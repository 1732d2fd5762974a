#pragma once

#include <QDate>
#include <QString>

class AbstractDataset;

// What the patient file's record tab holds: the boxes' texts as typed, the three dates (invalid
// when empty) and the finished-treatment flag.
struct PatientRecord
{
    QString patId; // empty or below 1 for a patient not yet saved
    QString patNo;
    QString editNo;
    QString firstName;
    QString lastName;
    QString fatherName;
    QString matherName;
    QString grandFather;
    QString mainId;
    QString sex;
    QString phone;
    QString work;
    QString fax;
    QString address;
    QString sub2;
    QString pasNo;
    QString country;
    QString patKind;
    QString trDr;
    QString firstDr;
    QString notes;
    QString picFileName;
    QDate birthDay; // days, never local midnights (see SqlDates)
    QDate firstVisit;
    QDate lastVisit;
    bool endEdit = false;

    // The current row of a patients dataset (an empty record without a current row).
    static PatientRecord fromCurrentRow(const AbstractDataset& patients);
    bool operator==(const PatientRecord&) const = default;

    // First name, a blank and last name, as the questions and the caption show them.
    QString fullName() const { return firstName + QLatin1Char(' ') + lastName; }
};
