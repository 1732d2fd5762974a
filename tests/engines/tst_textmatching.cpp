// Runs on both engines: CUSPWELL_BOTH_ENGINES
// One table of text comparisons, run through the statements the screens use, with the same
// expected answers on SQLite and on MariaDB: Latin letters without their case, Arabic letters and
// vowel marks exactly, trailing blanks counted, "%" and "_" typed in a search as wildcards.
#include "chart/ChartData.h"
#include "patients/PatientSearch.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QTest>

namespace {

// The key under which the typed text is handed to PatientSearch::run; the hit is then read back
// from the FirstName column.
const QString kName = QStringLiteral("الاسم");

} // namespace

class TestTextMatching : public QObject
{
    Q_OBJECT

private slots:
    void sameAnswerOnBothEngines_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("searchFinds"); // the patient search, first-name row
        QTest::addColumn<bool>("listMatches"); // the chart's menu of a price list (Sub2 = name)

        QTest::newRow("same text") << "Ahmad" << "Ahmad" << true << true;
        QTest::newRow("lower case typed") << "Ahmad" << "ahmad" << true << true;
        QTest::newRow("upper case typed") << "ahmad" << "AHMAD" << true << true;
        QTest::newRow("mixed case part") << "Ahmad" << "HMA" << true << false;
        QTest::newRow("Arabic same") << "سامر" << "سامر" << true << true;
        QTest::newRow("Arabic part") << "سامر خليل" << "خليل" << true << false;
        QTest::newRow("alef with hamza is another letter") << "أحمد" << "احمد" << false << false;
        QTest::newRow("vowel marks count") << "محمد" << "مُحمد" << false << false;
        QTest::newRow("taa marbuta is not haa") << "فاطمة" << "فاطمه" << false << false;
        QTest::newRow("stored trailing blank") << "Ahmad " << "ahmad" << true << false;
        QTest::newRow("typed trailing blank") << "Ahmad" << "ahmad " << false << false;
        QTest::newRow("blank inside") << "Abu Ali" << "abu ali" << true << true;
        QTest::newRow("percent typed, percent stored") << "a%b" << "a%b" << true << true;
        QTest::newRow("percent is any run") << "aXYb" << "a%b" << true << false;
        QTest::newRow("underscore is one character") << "aXb" << "a_b" << true << false;
        QTest::newRow("underscore needs a character") << "ab" << "a_b" << false << false;
        QTest::newRow("quote") << "o'k" << "O'K" << true << true;
        QTest::newRow("backslash is a character") << "a\\b" << "a\\b" << true << true;
        QTest::newRow("backslash is no escape") << "a%b" << "a\\%b" << false << false;
        QTest::newRow("exclamation mark") << "a!b" << "a!b" << true << true;
        QTest::newRow("exclamation mark is no escape") << "a_b" << "a!_b" << false << false;
    }
    void sameAnswerOnBothEngines()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, searchFinds);
        QFETCH(bool, listMatches);
        CUSPWELL_TEST_FOLDER(fixture);
        exec(fixture, QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (?, ?)"), {1, stored});
        exec(fixture, QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (?, ?)"), {2, QStringLiteral("zzz")});
        exec(fixture, QStringLiteral("Insert Into MainEdit (MnuCode, Main, Sub2) Values (?, ?, ?)"),
             {QStringLiteral("T9"), QStringLiteral("item"), stored});
        auto db = fixture.openConnection();

        Dataset patients(db.get(), QStringLiteral("FDQueryPatients"));
        QVERIFY(PatientSearch::run(patients, {{kName, typed}}));
        QCOMPARE(patients.recordCount() == 1, searchFinds);
        if (searchFinds)
            QCOMPARE(patients.asString(QStringLiteral("FirstName")), stored);

        QCOMPARE(ChartData::menuItems(*db, QStringLiteral("T9"), typed).size() == 1, listMatches);
    }

    // GROUP BY and ORDER BY follow the same rule: names that differ only in the case of Latin
    // letters are one name, Arabic names in the order of their letters.
    void groupingAndOrder()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        for (const char* doctor : {"Dr Sami", "dr sami", "DR SAMI", "Dr Sami ", "سامر", "احمد"})
            exec(fixture, QStringLiteral("Insert Into Patients (FirstName, TrDr) Values ('x', ?)"),
                 {QString::fromUtf8(doctor)});
        auto db = fixture.openConnection();
        Dataset doctors(db.get(), QStringLiteral("doctors"));
        doctors.setSql(QStringLiteral("Select Count(*) As N, Min(TrDr) As TrDr From Patients Group By TrDr Order By Min(TrDr)"));
        doctors.open();
        QStringList shown;
        for (int row = 0; row < doctors.recordCount(); ++row)
            shown << doctors.value(row, QStringLiteral("N")).toString() + QLatin1Char(':')
                    + doctors.value(row, QStringLiteral("TrDr")).toString().toLower();
        QCOMPARE(shown, (QStringList{"3:dr sami", "1:dr sami ", QStringLiteral("1:احمد"), QStringLiteral("1:سامر")}));
    }

    // A user name at login compares exactly, case and trailing blanks included.
    void loginNamesStayExact_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("found");
        QTest::newRow("exact") << "Sami" << 1;
        QTest::newRow("other case") << "sami" << 0;
        QTest::newRow("trailing blank") << "Sami " << 0;
    }
    void loginNamesStayExact()
    {
        QFETCH(QString, typed);
        QFETCH(int, found);
        CUSPWELL_TEST_FOLDER(fixture);
        exec(fixture, QStringLiteral("Insert Into TblUsers (UserName) Values (?)"), {QStringLiteral("Sami")});
        auto db = fixture.openConnection();
        QCOMPARE(db->scalar(QStringLiteral("Select Count(*) From TblUsers Where UserName=:P1"), {{"P1", typed}}).toInt(),
                 found);
    }
};

// QTEST_MAIN supplies main. The .moc include below it is needed because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_MAIN(TestTextMatching)
#include "tst_textmatching.moc"
