/*
 * Copies the current row of a patients dataset into a plain record that no longer depends on the
 * dataset. Columns the dataset lacks leave empty texts, invalid dates or false, so a query that
 * selects fewer columns can be used as well.
 */
#include "patients/PatientRecord.h"

#include "platform/db/AbstractDataset.h"

// Without a current row the default record comes back, equal to PatientRecord() under operator==.
PatientRecord PatientRecord::fromCurrentRow(const AbstractDataset& patients)
{
    PatientRecord r;
    if (patients.currentRow() < 0)
        return r;
    // The column is checked before it is read; a misspelt name here would therefore give an empty
    // text instead of an error.
    const auto text = [&patients](const char* field) {
        const QString name = QString::fromLatin1(field);
        return patients.hasField(name) ? patients.asString(name) : QString();
    };
    const auto date = [&patients](const char* field) {
        const QString name = QString::fromLatin1(field);
        return patients.hasField(name) ? patients.asDate(name) : QDate();
    };
    // Ids are kept as text like the other boxes, so callers must convert them before comparing
    // numbers.
    r.patId = text("PatID");
    r.patNo = text("PatNo");
    r.editNo = text("EditNo");
    r.firstName = text("FirstName");
    r.lastName = text("LastName");
    r.fatherName = text("FatherName");
    r.matherName = text("MatherName");
    r.grandFather = text("GrandFather");
    r.mainId = text("MainID");
    r.sex = text("Sex");
    r.phone = text("Phone");
    r.work = text("Work");
    r.fax = text("Fax");
    r.address = text("Address");
    r.sub2 = text("Sub2");
    r.pasNo = text("PasNo");
    r.country = text("Country");
    r.patKind = text("PatKind");
    r.trDr = text("TrDr");
    r.firstDr = text("FirstDR");
    r.notes = text("Notes");
    r.picFileName = text("PicFileName");
    r.birthDay = date("BirthDay");
    r.firstVisit = date("FirstVisit");
    r.lastVisit = date("LastVisit");
    r.endEdit = patients.hasField(QStringLiteral("EndEdit")) && patients.asBool(QStringLiteral("EndEdit"));
    return r;
}
