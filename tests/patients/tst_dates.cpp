// Runs on both engines: CUSPWELL_BOTH_ENGINES
// Days whose local midnight the clocks skip, in the time zones of the clinics: the patient file
// and the notes keep them, show them and read them back.
#include "data/LoginValues.h"
#include "patients/PatientRecord.h"
#include "patients/PatientStore.h"
#include "patients/TfrmAddNote.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/Prompter.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/ZoneScope.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

namespace {
// Each row's column names and types must match the QFETCH calls in the tests, which look them up
// by name at run time. Both _data slots call this, so a row added here runs in both tests.
void zones()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("day");
    QTest::newRow("Beirut") << QByteArray("Asia/Beirut") << QDate(2024, 3, 31);
    QTest::newRow("Cairo") << QByteArray("Africa/Cairo") << QDate(2024, 4, 26);
    QTest::newRow("Amman") << QByteArray("Asia/Amman") << QDate(2022, 2, 25);
    QTest::newRow("Tehran") << QByteArray("Asia/Tehran") << QDate(2021, 3, 22);
    QTest::newRow("Damascus") << QByteArray("Asia/Damascus") << QDate(2022, 3, 25);
}

// Formats the QDate itself, so no local midnight is involved: the Beirut row gives "2024/03/31".
QString shown(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy/MM/dd"));
}

} // namespace

class TestDates : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every data row, so login values set during one row don't carry
    // over to the next.
    void init() { resetLoginValues(); }

    void patientFileKeepsTheDays_data() { zones(); }
    void patientFileKeepsTheDays()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        ZoneScope scope(zone);
        // The gap depends on the zone rules Qt finds on the machine. Without one the checks below
        // would pass and prove nothing, so the row fails here instead.
        QVERIFY2(!QDateTime(day, QTime(0, 0)).isValid(), "the day's midnight exists here: no gap to test");
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();

        PatientRecord record;
        record.firstName = QStringLiteral("سامر");
        record.patNo = QStringLiteral("1");
        record.birthDay = day;
        record.firstVisit = day;
        // One day later than the first visit, so mixing up the two columns would show: 2024-03-31
        // against 2024-04-01 for Beirut.
        record.lastVisit = day.addDays(1);
        const PatientStore::SaveResult saved = PatientStore(*db).save(record);
        QVERIFY(saved.saved);
        // Counted in SQL, so a day lost while saving shows up apart from any error in reading it
        // back.
        QCOMPARE(db->scalar(QStringLiteral("Select Count(*) From Patients Where BirthDay Is Null")).toInt(), 0);

        Dataset patients(db.get(), QStringLiteral("FDQueryPatients"));
        patients.setSql(QStringLiteral("Select * From Patients"));
        patients.open();
        const PatientRecord read = PatientRecord::fromCurrentRow(patients);
        QCOMPARE(read.birthDay, day);
        QCOMPARE(read.firstVisit, day);
        QCOMPARE(read.lastVisit, day.addDays(1));
        const int column = patients.fieldIndex(QStringLiteral("BirthDay"));
        QCOMPARE(patients.data(patients.index(0, column)).toString(), shown(day));
        // Only the date part is compared, because 00:00 does not exist on this day in the zone.
        QCOMPARE(patients.asDateTime(QStringLiteral("BirthDay")).date(), day);

        // Saved again unchanged, it stays the same day.
        PatientRecord again = read;
        // The id returned by the first save ties this save to the same patient; the counts of 1
        // below would catch a second row with the same day.
        again.patId = QString::number(saved.patId);
        QVERIFY(PatientStore(*db).save(again).saved);
        patients.refresh();
        QCOMPARE(patients.asDate(QStringLiteral("BirthDay")), day);

        // Day ranges and filters find it.
        QCOMPARE(db->scalar(QStringLiteral("Select Count(*) From Patients Where Date(BirthDay)=:P1"), {{"P1", day}}).toInt(), 1);
        // The SQL count above matches the day in the database, while this matches it through the
        // dataset's own filter, so both comparisons are covered.
        patients.setFilter({{QStringLiteral("BirthDay"), day}});
        patients.setFiltered(true);
        QCOMPARE(patients.recordCount(), 1);
    }

    void noteKeepsItsDay_data() { zones(); }
    void noteKeepsItsDay()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        ZoneScope scope(zone);
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        ScriptedPrompter prompter;
        {
            // The inner block destroys this dialog before the checks, so the day read below comes
            // from the table and not from its widgets.
            TfrmAddNote dialog(*db, {7, 107, QStringLiteral("ليلى"), QStringLiteral("خوري"), true, true});
            dialog.FormShow(true);
            // Set after FormShow, so nothing it puts in the fields can replace the day under test.
            dialog.cmbDate->setDate(day);
            dialog.txtNote->setText(QStringLiteral("n"));
            dialog.CmdSaveClick();
        }
        QVERIFY(prompter.shown().isEmpty());
        Dataset notes(db.get(), QStringLiteral("notes"));
        notes.setSql(QStringLiteral("Select * From Notes"));
        notes.open();
        QCOMPARE(notes.asDate(QStringLiteral("Date")), day);
        // The database text still names the skipped midnight, for example "2024-03-31 00:00:00",
        // rather than moving to 01:00 or to the day before.
        QCOMPARE(SqlDates::toDb(day).toString(), day.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"));

        // Takes the same arguments as the first dialog. The rows all hold past days, so a date
        // editor left at today would fail the comparison.
        TfrmAddNote reopened(*db, {7, 107, QStringLiteral("ليلى"), QStringLiteral("خوري"), true, true});
        reopened.FormShow(false);
        QCOMPARE(reopened.cmbDate->date(), day);
    }
};

QTEST_MAIN(TestDates)
#include "tst_dates.moc"
