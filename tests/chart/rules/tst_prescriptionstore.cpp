// CUSPWELL_BOTH_ENGINES
#include "chart/rules/PrescriptionStore.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// The number and names equal those that addPatient stores; only the id is chosen by the caller.
PrescriptionPatient rana(qint64 id)
{
    return {id, 12, QStringLiteral("Rana"), QStringLiteral("Haddad")};
}

// Patients added here share number and name, so the returned key is the only thing that tells two
// of them apart. That makes a lookup by anything else show up in the tests.
qint64 addPatient(DbConnection& db)
{
    return db.exec(QStringLiteral("Insert Into Patients (PatNo, FirstName, LastName) Values (12, 'Rana', 'Haddad')"))
        .lastInsertId.toLongLong();
}

qint64 addDrug(DbConnection& db)
{
    return db
        .exec(QStringLiteral("Insert Into MainMed (MedNo, MedName, MedCom, MedNotes, MedDesc, DispKind) Values "
                             "('A1', 'Amoxil', '500mg', 'three a day', 'after food', 'caps')"))
        .lastInsertId.toLongLong();
}

const QDateTime kLineDate(QDate(2026, 2, 3), QTime(0, 0));

} // namespace

// Covers the numbering of prescriptions for each patient, the joint storing of a prescription with
// its first line, and both of these under two writers at once.
class TestPrescriptionStore : public QObject
{
    Q_OBJECT

private slots:
    void numbersGoAboveThePatientsLargest()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        const qint64 patId = addPatient(*db);
        const qint64 other = addPatient(*db);
        PrescriptionStore store(*db, rana(patId));
        // A patient without prescriptions starts at 1.
        QCOMPARE(store.nextNumber(), 1);
        const qint64 first = store.newPrescription(QStringLiteral("n1"));
        store.newPrescription(QString());
        PrescriptionStore(*db, rana(other)).newPrescription(QString()); // another patient's count apart
        QCOMPARE(store.nextNumber(), 3);
        // Numbers 1 and 2 exist and 1 is deleted. Counting the rows and adding one would give 2
        // again, while the largest plus one gives 3.
        db->exec(QStringLiteral("Delete From MedHed Where ID=:I"), {{QStringLiteral("I"), first}});
        // Numbers 2 left: the next is 3, never a second 2.
        QCOMPARE(store.nextNumber(), 3);
        const qint64 third = store.newPrescription(QString());
        // newPrescription returns the key of the MedHed row, not the patient's number. That number
        // is in MedHed.ListID.
        QCOMPARE(db->scalar(QStringLiteral("Select ListID From MedHed Where ID=:I"), {{QStringLiteral("I"), third}}).toInt(), 3);
        QCOMPARE(PrescriptionStore(*db, rana(other)).nextNumber(), 2);
    }

    // In these calls the second argument 0 asks for a new prescription, and the last one is the
    // right to add it. A result of 0 means that nothing was written; otherwise it is the key of
    // the prescription.
    void aNewPrescriptionAndItsFirstLineAreOneChange()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        const qint64 patId = addPatient(*db);
        const qint64 drug = addDrug(*db);
        PrescriptionStore store(*db, rana(patId));

        // No right to add one: nothing at all.
        QCOMPARE(store.copyDrug(drug, 0, kLineDate, QStringLiteral("7"), false), 0);
        // A drug that is gone: no empty prescription is left behind.
        QCOMPARE(store.copyDrug(drug + 100, 0, kLineDate, QStringLiteral("7"), true), 0);
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From MedHed")), 0);

        const qint64 made = store.copyDrug(drug, 0, kLineDate, QStringLiteral("7"), true);
        QVERIFY(made > 0);
        // ListID means two things: in Med it holds the key of the MedHed row, in MedHed the
        // patient's own number, checked below as 1.
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From Med Where ListID=:I"), {{QStringLiteral("I"), made}}), 1);
        QCOMPARE(db->scalar(QStringLiteral("Select DrNo From Med Where ListID=:I"), {{QStringLiteral("I"), made}}).toString(),
                 QStringLiteral("7"));
        QCOMPARE(db->scalar(QStringLiteral("Select ListID From MedHed Where ID=:I"), {{QStringLiteral("I"), made}}).toInt(), 1);

        // The line cannot be written (its table is gone): the error says so and the new
        // prescription made for it is undone too.
        db->exec(QStringLiteral("Drop Table Med"));
        QVERIFY_THROWS_EXCEPTION(DbError, store.copyDrug(drug, 0, kLineDate, QStringLiteral("7"), true));
        // The one row left is the prescription made earlier. A count of 2 would mean that the
        // failed copy had left its header behind.
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From MedHed")), 1);
        // A transaction left open would take in whatever is written next on this connection.
        QVERIFY(!db->inTransaction());
    }

    // Two workstations writing prescriptions for one patient at the same time.
    void twoWorkstationsNeverShareANumber()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        const qint64 patId = addPatient(*db);
        const qint64 drug = addDrug(*db);
        constexpr int kEach = 40;
        std::atomic<int> failures{0};
        QStringList errors;
        std::mutex errorsLock;
        std::mutex openLock;
        // Runs in each thread and opens the connection there, because a Qt SQL connection may be
        // used only by the thread that created it. Errors are collected under a lock and judged
        // after the threads have ended.
        auto workstation = [&] {
            // Declared outside the block so that the connection outlives the lock, which covers
            // the opening alone; otherwise the two threads would not write at the same time.
            std::unique_ptr<DbConnection> own;
            {
                const std::lock_guard<std::mutex> hold(openLock); // the fixture's naming is not thread-safe
                own = folder.openConnection();
            }
            PrescriptionStore store(*own, rana(patId));
            for (int i = 0; i < kEach; ++i) {
                try {
                    // Half the prescriptions come from a drug copy, half from the new command.
                    if (i % 2)
                        store.copyDrug(drug, 0, kLineDate, QStringLiteral("1"), true);
                    else
                        store.newPrescription(QString());
                } catch (const DbError& error) {
                    ++failures;
                    const std::lock_guard<std::mutex> hold(errorsLock);
                    errors << error.message();
                }
            }
        };
        std::thread a(workstation);
        std::thread b(workstation);
        // Both threads use locals of this function by reference, so they must end before any
        // check, since a failing check returns at once.
        a.join();
        b.join();
        QVERIFY2(failures.load() == 0, qPrintable(errors.join(QLatin1Char('\n'))));
        const QVariantMap p{{QStringLiteral("P"), patId}};
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From MedHed Where PatID=:P"), p), 2 * kEach);
        // 80 rows, 80 different numbers and a largest number of 80 together prove 1 to 80 without
        // a gap or a repeat.
        QCOMPARE(count(*db, QStringLiteral("Select Count(Distinct ListID) From MedHed Where PatID=:P"), p), 2 * kEach);
        QCOMPARE(count(*db, QStringLiteral("Select Max(ListID) From MedHed Where PatID=:P"), p), 2 * kEach);
        // Each thread copies a drug on its odd rounds, 20 of 40, so the two write 40 lines, which
        // equals kEach.
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From Med Where PatID=:P"), p), kEach);
    }
};

QTEST_GUILESS_MAIN(TestPrescriptionStore)
#include "tst_prescriptionstore.moc"
