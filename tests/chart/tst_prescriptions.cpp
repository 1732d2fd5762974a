// CUSPWELL_BOTH_ENGINES
#include "chart/PrescriptionScreens.h"

#include "chart/TfrmMed.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/dialogs/Prompter.h"

#include "data/LoginValues.h"
#include "platform/db/DbConnection.h"
#include "platform/db/SqlDates.h"
#include "tests/support/TestProgramFolder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {
// The number 12 and the names repeat the row that addPatient inserts, so only the id varies. Pass
// the id that addPatient returned, otherwise the book works for a PatID with no row behind it.
PrescriptionPatient rana(qint64 id)
{
    return {id, 12, QStringLiteral("Rana"), QStringLiteral("Haddad")};
}

// The fixed date of 2 January 2026 matters: a test can tell from it whether a later action has
// moved the patient's Date to today.
qint64 addPatient(DbConnection& db)
{
    return db
        .exec(QStringLiteral("Insert Into Patients (PatNo, FirstName, LastName, Date) Values (12, 'Rana', 'Haddad', :D)"),
              {{"D", SqlDates::toDb(QDateTime(QDate(2026, 1, 2), QTime(9, 0)))}})
        .lastInsertId.toLongLong();
}

// Every text column gets a different value, so a mix-up while copying shows at once. The tests
// expect MedCom ('500mg') to arrive in Med.Code and MedNotes ('three a day') in Med.Notes.
qint64 addDrug(DbConnection& db)
{
    return db
        .exec(QStringLiteral("Insert Into MainMed (MedNo, MedName, MedCom, MedNotes, MedDesc, DispKind) Values "
                             "('A1', 'Amoxil', '500mg', 'three a day', 'after food', 'caps')"))
        .lastInsertId.toLongLong();
}

// The program's data module on the fixture; returns the patient made current.
qint64 useFixtureWithPatient(const TestProgramFolder& fixture, DbConnection& db)
{
    // The reset comes first because it would otherwise wipe the G() values filled in below. A
    // result of 0 means the connection definitions could not be written, so callers check for a
    // value above 0.
    resetLoginValues();
    if (!fixture.writeConnectionDefs())
        return 0;
    setProgramFolder(fixture.folder());
    // These values have to be in place before a TfrmGlobals connects, so callers run this helper
    // before they construct one.
    G().GDatabase = fixture.databaseName();
    G().GDriverID = fixture.driverId();
    G().GServer = fixture.server();
    G().GExePath = fixture.folder() + QLatin1Char('/');
    return addPatient(db);
}

int count(DbConnection& db, const QString& sql, const QVariantMap& params = {})
{
    return db.scalar(sql, params).toInt();
}
} // namespace

// The first two tests drive PrescriptionBook directly and read the tables back with SQL. The last
// one goes through the TfrmMed screen and a data module, where the patient comes from the globals
// instead of from rana().
class TestPrescriptions : public QObject
{
    Q_OBJECT

private slots:
    // G() is shared by the whole process, so each test starts by clearing what the one before it
    // left there.
    void init() { resetLoginValues(); }

    void numbersFollowTheCountAndDeleteRemovesLines()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        const qint64 patId = addPatient(*db);
        PrescriptionBook book(*db, rana(patId));
        // With no prescriptions stored the numbering starts at 1. After the two additions below it
        // stands at 3.
        QCOMPARE(book.nextNumber(), 1);
        const qint64 first = book.addPrescription(QStringLiteral("n1"));
        const qint64 second = book.addPrescription(QString());
        QVERIFY(first > 0 && second > first);
        QCOMPARE(book.nextNumber(), 3);
        QCOMPARE(book.lastPrescription(), second);
        QCOMPARE(db->scalar(QStringLiteral("Select PatName From MedHed Where ID=:I"), {{"I", first}}).toString(),
                 QStringLiteral("Rana Haddad"));
        QCOMPARE(db->scalar(QStringLiteral("Select Notes From MedHed Where ID=:I"), {{"I", first}}).toString(),
                 QStringLiteral("n1"));
        // The fixture row was dated 2 January 2026, so finding today here proves that
        // addPrescription stamps the patient as well as writing the header.
        const QDateTime patientDate = db->scalar(QStringLiteral("Select Date From Patients Where PatID=:I"), {{"I", patId}}).toDateTime();
        QCOMPARE(patientDate.date(), QDate::currentDate());

        const qint64 drug = addDrug(*db);
        // With an existing prescription given, copyDrug returns that same id. The line it adds is
        // what gives the deletion below something to remove from Med.
        QCOMPARE(book.copyDrug(drug, first, QDateTime(QDate(2026, 2, 3), QTime(0, 0)), true), first);
        book.deletePrescription(first);
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From Med Where ListID=:I"), {{"I", first}}), 0);
        // Only the first header goes. The second one, number 2, stays, which is why the next
        // number is still 3.
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From MedHed Where PatID=:P"), {{"P", patId}}), 1);
        QCOMPARE(book.nextNumber(), 3); // one above the largest left: never the number of the remaining one
    }

    void copyingADrugWithoutPrescriptionMakesTheFirst()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        const qint64 patId = addPatient(*db);
        const qint64 drug = addDrug(*db);
        PrescriptionBook book(*db, rana(patId));
        // With prescription 0 and the last argument false, copyDrug may not create a header: it
        // returns 0 and leaves MedHed empty.
        QCOMPARE(book.copyDrug(drug, 0, QDateTime(QDate(2026, 2, 3), QTime(0, 0)), false), 0);
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From MedHed")), 0);

        // The same call with true creates the header first, then puts the drug line under it and
        // returns the new header's id.
        const qint64 made = book.copyDrug(drug, 0, QDateTime(QDate(2026, 2, 3), QTime(0, 0)), true);
        QVERIFY(made > 0);
        // ListID means two things: in MedHed it is the prescription's number, here 1, while in Med
        // it holds the ID of the header the line belongs to.
        QCOMPARE(db->scalar(QStringLiteral("Select ListID From MedHed Where ID=:I"), {{"I", made}}).toInt(), 1);
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From Med Where ListID=:I"), {{"I", made}}), 1);
        // A line carries the first name only, whereas the header's PatName holds first and last
        // name together.
        QCOMPARE(db->scalar(QStringLiteral("Select PatName From Med Where ListID=:I"), {{"I", made}}).toString(),
                 QStringLiteral("Rana"));
        QCOMPARE(db->scalar(QStringLiteral("Select Code From Med Where ListID=:I"), {{"I", made}}).toString(),
                 QStringLiteral("500mg"));
        QCOMPARE(db->scalar(QStringLiteral("Select Notes From Med Where ListID=:I"), {{"I", made}}).toString(),
                 QStringLiteral("three a day"));
        // The line takes the date passed in, 3 February 2026. The header made in the same call
        // takes today's date, as the next check shows.
        QCOMPARE(db->scalar(QStringLiteral("Select Date From Med Where ListID=:I"), {{"I", made}}).toDateTime().date(),
                 QDate(2026, 2, 3));
        QCOMPARE(db->scalar(QStringLiteral("Select Date From MedHed Where ID=:I"), {{"I", made}}).toDateTime().date(),
                 QDate::currentDate());
        // A drug that is not there adds nothing.
        QCOMPARE(book.copyDrug(drug + 100, made, QDateTime(QDate(2026, 2, 3), QTime(0, 0)), true), 0);
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From Med")), 1);
    }

    void theScreenCopiesDrugsShowsTheChosenPrescriptionAndDeletesIt()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        const qint64 patId = useFixtureWithPatient(folder, *db);
        QVERIFY(patId > 0);
        const qint64 drug = addDrug(*db);
        // Stands in for the user in the message boxes. Answers are queued before the click that
        // asks, because the click does not return until the question is answered.
        ScriptedPrompter prompter;
        TfrmGlobals globals;
        globals.ensureConnected();
        QCOMPARE(globals.currentPatientId(), patId);
        registerPrescriptionScreens();
        const ScreenFactory factory = ScreenRegistry::instance().factory(QStringLiteral("TfrmMed"));
        QVERIFY(factory);
        std::unique_ptr<QWidget> window(factory(nullptr));
        QVERIFY(qobject_cast<TfrmMed*>(window.get()));
        // The factory's window only proves the registration. The steps below drive this second
        // screen, which is given the globals explicitly.
        TfrmMed screen(nullptr, &globals);
        QCOMPARE(screen.cmbList->count(), 0);
        // Moves the drug list's current row to the new drug; copyDrugRow is handed that row below.
        QVERIFY(screen.drugs()->locate(QStringLiteral("ID"), drug));

        screen.CmbDate->setDate(QDate(2026, 2, 3));
        // No prescription exists yet, so copying the drug also creates number 1 and chooses it in
        // the list.
        screen.copyDrugRow(screen.drugs()->currentRow());
        QCOMPARE(screen.cmbList->count(), 1);
        QCOMPARE(screen.cmbList->currentText(), QStringLiteral("1"));
        QVERIFY(screen.chosenPrescription() > 0);
        QCOMPARE(screen.lines()->recordCount(), 1);
        QCOMPARE(screen.lines()->asString(QStringLiteral("MedName")), QStringLiteral("Amoxil"));
        // Choosing the prescription shows its own date, today.
        QCOMPARE(screen.CmbDate->date(), QDate::currentDate());

        screen.txtNotes->setText(QStringLiteral("second"));
        screen.CmdNewClick();
        QCOMPARE(screen.cmbList->count(), 2);
        QCOMPARE(screen.cmbList->currentText(), QStringLiteral("2"));
        // The new prescription becomes the chosen one, so the lines shown are its own, still none,
        // and not the drug of number 1.
        QCOMPARE(screen.lines()->recordCount(), 0);

        prompter.queueAnswer(Prompter::Answer::No);
        screen.CmdDeleteClick();
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From MedHed")), 2);
        // The smallest ID is the first prescription, the one holding the drug line, so deleting it
        // has to clear Med as well.
        screen.choosePrescription(db->scalar(QStringLiteral("Select Min(ID) From MedHed")).toLongLong());
        prompter.queueAnswer(Prompter::Answer::Yes);
        screen.CmdDeleteClick();
        QCOMPARE(prompter.lastText(), QStringLiteral("    - تم حذف الوصفة   :"));
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From MedHed")), 1);
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From Med")), 0);
        QCOMPARE(screen.cmbList->count(), 1);
        // The remaining prescription keeps number 2; deleting an earlier one does not renumber the
        // list.
        QCOMPARE(screen.cmbList->currentText(), QStringLiteral("2"));
    }
};

QTEST_MAIN(TestPrescriptions)
#include "tst_prescriptions.moc"
