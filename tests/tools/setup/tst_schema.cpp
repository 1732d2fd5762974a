// The database made from db/ on each engine: tables, column order, keys, defaults, text
// comparison, dates and the shipped reference data. CUSPWELL_BOTH_ENGINES
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest/QtTest>

namespace {

// Builds the 32 names quadrant by quadrant: index 0 is Dent11, index 7 Dent18, index 8 Dent21 and
// index 31 Dent48. The tests treat this order as the column order after ID, so index i belongs to
// column i + 1. The two digits are also read back as a number from the fifth character on, so the
// four-letter prefix matters too.
QStringList toothColumns()
{
    QStringList names;
    for (int quadrant = 1; quadrant <= 4; ++quadrant)
        for (int place = 1; place <= 8; ++place)
            names << QStringLiteral("Dent%1%2").arg(quadrant).arg(place);
    return names;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot with a matching _data slot
// runs once per row of its table. The test bodies set up their own fixture, and several count or
// read rows without a WHERE clause, so they need tables that hold nothing beyond the shipped data
// and what the test itself inserted. A failed check leaves the test function at once, so later
// checks in it do not run.
class tst_Schema : public QObject
{
    Q_OBJECT

private slots:
    void everyTableAndTheViewExist();
    void toothColumnsStandInPlace_data();
    void toothColumnsStandInPlace();
    void keysAreNeverReused();
    void flagsDefaultToFalse();
    void flagsReadAsNumbers();
    void userNamesCompareExactly_data();
    void userNamesCompareExactly();
    void emptyAndBlankPriceListsDiffer();
    void datesCompareByDay_data();
    void datesCompareByDay();
    void arabicTextRoundTrips();
    void rightsTemplatesCoverEveryScreen();
    void ageTemplatesCoverEveryAgeOnce();
    void catalogueCarriesEveryMenu();
    void clinicAndDefaultLaboratoryExist();
    void screenStatementsRun();
};

void tst_Schema::everyTableAndTheViewExist()
{
    CUSPWELL_TEST_FOLDER(fixture);
    const QStringList tables = {
        QStringLiteral("TblUsers"),  QStringLiteral("TblUser"),   QStringLiteral("tblPer"),
        QStringLiteral("TableSchool"), QStringLiteral("Clinic"),  QStringLiteral("Patients"),
        QStringLiteral("Notes"),     QStringLiteral("Helth"),     QStringLiteral("tblDoc"),
        QStringLiteral("Tasks"),     QStringLiteral("TableSentNumbers"),
        QStringLiteral("PatPlans"),  QStringLiteral("Plans"),     QStringLiteral("Edit"),
        QStringLiteral("Works"),     QStringLiteral("Labs"),      QStringLiteral("LabEdit"),
        QStringLiteral("ToothInfo"), QStringLiteral("MainEdit"),  QStringLiteral("SubEdit"),
        QStringLiteral("MedHed"),    QStringLiteral("Med"),       QStringLiteral("MainMed"),
        QStringLiteral("Accounts"),  QStringLiteral("Orders"),    QStringLiteral("Mat"),
        QStringLiteral("Acc"),
    };
    // The list comparison below is case-sensitive, so the spelling of the names counts here as
    // well as in the SELECT.
    const QStringList present = fixture.database().tables(QSql::Tables);
    for (const QString& table : tables) {
        QVERIFY2(present.contains(table), qPrintable(table));
        // Selecting by the exact name works (MariaDB on Linux is case-sensitive about it).
        QSqlQuery query(fixture.database());
        // The condition is false for any row, so the statement succeeds or fails on the table name
        // alone, whatever data the table holds.
        QVERIFY2(query.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)),
                 qPrintable(table + QLatin1String(": ") + query.lastError().text()));
    }
    // Views are asked for separately because QSql::Tables does not list them.
    QVERIFY(fixture.database().tables(QSql::Views).contains(QStringLiteral("PatSumBal")));
    // The column the legacy import re-links health rows by.
    QVERIFY(fixture.database().record(QStringLiteral("Helth")).contains(QStringLiteral("PatNO")));
}

void tst_Schema::toothColumnsStandInPlace_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("PatPlans") << QStringLiteral("PatPlans");
    QTest::newRow("Plans") << QStringLiteral("Plans");
}

void tst_Schema::toothColumnsStandInPlace()
{
    QFETCH(QString, table);
    CUSPWELL_TEST_FOLDER(fixture);
    QSqlQuery query(fixture.database());
    QVERIFY(query.exec(QStringLiteral("SELECT * FROM %1").arg(table)));
    // The record describes the result's columns, so the names can be checked without a row;
    // PatPlans needs no data for this.
    const QSqlRecord record = query.record();
    const QStringList teeth = toothColumns();
    QCOMPARE(record.fieldName(0), QStringLiteral("ID"));
    // Dent11 must be column 1 and Dent48 column 32. The position matters because
    // ageTemplatesCoverEveryAgeOnce reads these columns by number. A table that is too short fails
    // as well, since fieldName gives an empty string past the end.
    for (int i = 0; i < teeth.size(); ++i)
        QCOMPARE(record.fieldName(i + 1), teeth.at(i));
    // Only Plans is pinned to its full width: 1 key + 32 teeth + 2 age limits = 35. PatPlans may
    // carry further columns after the teeth.
    if (table == QLatin1String("Plans")) {
        QCOMPARE(record.count(), 35);
        QCOMPARE(record.fieldName(33), QStringLiteral("FromAge"));
        QCOMPARE(record.fieldName(34), QStringLiteral("ToAge"));
    }
}

// Inserts a row, deletes it and inserts another, so that the highest key ever given is no longer
// in the table. A key chosen as "highest present plus one" would come out the same again: if the
// first row got 1, the second must get 2 or more. Reuse would attach leftover rows that still hold
// the old key to the new record.
void tst_Schema::keysAreNeverReused()
{
    CUSPWELL_TEST_FOLDER(fixture);
    const QSqlDatabase db = fixture.database();
    for (const QString& table : {QStringLiteral("Edit"), QStringLiteral("Patients")}) {
        const qint64 first = insertRow(db, table, {{QStringLiteral("PatNo"), 1}});
        QVERIFY(first > 0);
        // The two tables name their key differently, and the DELETE needs the right one.
        const QString key = table == QLatin1String("Edit") ? QStringLiteral("ID")
                                                           : QStringLiteral("PatID");
        QVERIFY(exec(db, QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(table, key),
                     {{QStringLiteral("id"), first}}));
        const qint64 second = insertRow(db, table, {{QStringLiteral("PatNo"), 2}});
        QVERIFY2(second > first, qPrintable(table));
    }
}

void tst_Schema::flagsDefaultToFalse()
{
    CUSPWELL_TEST_FOLDER(fixture);
    const QSqlDatabase db = fixture.database();
    // Only PatID is given, so the values read below come from the column defaults.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Accounts (PatID) VALUES (7)")));
    QSqlQuery query(db);
    QVERIFY(query.exec(QStringLiteral(
        "SELECT Posted, Checked, Flg, ClrIndx, Dep, Del, Wit, verNo, Date1 FROM Accounts")));
    QVERIFY(query.next());
    // Columns 0 to 6 of the SELECT, Posted to Wit, must default to 0. The null check comes first
    // because toInt() also turns a null into 0 and would hide a missing default.
    for (int i = 0; i < 7; ++i) {
        QVERIFY2(!query.value(i).isNull(), qPrintable(query.record().fieldName(i)));
        QCOMPARE(query.value(i).toInt(), 0);
    }
    // verNo and Date1 are the two columns of the SELECT that must stay null when nothing is given.
    QVERIFY(query.value(7).isNull());
    QVERIFY(query.value(8).isNull());
    // Bare-predicate tests of the screens ("Where Not Flg") see the new row.
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM Accounts WHERE NOT Flg")).toInt(), 1);

    QVERIFY(exec(db, QStringLiteral("INSERT INTO Edit (PatID) VALUES (7)")));
    QCOMPARE(scalar(db, QStringLiteral("SELECT Del FROM Edit")).toInt(), 0);
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Helth (PatID) VALUES (7)")));
    QCOMPARE(scalar(db, QStringLiteral("SELECT h1 + h15 FROM Helth")).toInt(), 0);
    // Rights flags may be null (read as not granted).
    QVERIFY(exec(db, QStringLiteral("INSERT INTO TblUser (UserID, FormID) VALUES (5, 1001)")));
    // The insert names only UserID and FormID, so CanView is left without a value. Code that reads
    // rights has to cope with null as well as 0 and 1.
    QVERIFY(scalar(db, QStringLiteral("SELECT CanView FROM TblUser WHERE UserID = 5")).isNull());
}

// Reads one shipped flag through three conversions. A driver that returned a real boolean would
// still pass toInt() and toBool(), but its text would be "true", so the string check is the one
// that pins the value to a number.
void tst_Schema::flagsReadAsNumbers()
{
    CUSPWELL_TEST_FOLDER(fixture);
    const QVariant view = scalar(fixture.database(),
                                 QStringLiteral("SELECT CanView FROM tblPer WHERE FormID = 1001"));
    QCOMPARE(view.toInt(), 1);
    QVERIFY(view.toBool());
    QCOMPARE(view.toString(), QStringLiteral("1"));
}

// The rows cover the usual ways a text comparison is too lenient. MariaDB's common default
// collations ignore case and trailing blanks, so "Admin" and "admin " would both find the stored
// "admin" there unless the column is declared otherwise.
void tst_Schema::userNamesCompareExactly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("found");
    QTest::newRow("same") << QStringLiteral("admin") << 1;
    QTest::newRow("trailing blank") << QStringLiteral("admin ") << 0;
    QTest::newRow("upper case") << QStringLiteral("Admin") << 0;
    QTest::newRow("leading blank") << QStringLiteral(" admin") << 0;
}

void tst_Schema::userNamesCompareExactly()
{
    QFETCH(QString, typed);
    QFETCH(int, found);
    CUSPWELL_TEST_FOLDER(fixture);
    const QSqlDatabase db = fixture.database();
    // The one stored name that all the typed variants are compared with; the expected count of 1
    // relies on TblUsers being empty before this.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO TblUsers (UserName, PassWord) VALUES ('admin', 'x')")));
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM TblUsers WHERE UserName = :n"),
                    {{QStringLiteral("n"), typed}})
                 .toInt(),
             found);
    // The same with the value written into the statement.
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM TblUsers WHERE UserName = '%1'").arg(typed))
                 .toInt(),
             found);
}

void tst_Schema::emptyAndBlankPriceListsDiffer()
{
    CUSPWELL_TEST_FOLDER(fixture);
    const QSqlDatabase db = fixture.database();
    // The base price list is the one whose sub2 is an empty string. The count must be above 0, or
    // the zero expected for the blank would prove nothing.
    const int base = scalar(db, QStringLiteral("SELECT COUNT(*) FROM MainEdit WHERE sub2 = ''")).toInt();
    QVERIFY(base > 0);
    // With blanks padded in comparison, ' ' would equal '' and this would return the base rows
    // instead of 0.
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM MainEdit WHERE sub2 = :p"),
                    {{QStringLiteral("p"), QStringLiteral(" ")}})
                 .toInt(),
             0);
}

// The range tested is 3 to 6 May 2024, both days included. The rows sit on either side of each
// limit, with times at the start and end of the day, because the time must play no part.
void tst_Schema::datesCompareByDay_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("inRange");
    QTest::newRow("day before, late") << QStringLiteral("2024-05-02 23:59:59") << false;
    QTest::newRow("from day, midnight") << QStringLiteral("2024-05-03 00:00:00") << true;
    QTest::newRow("from day, late") << QStringLiteral("2024-05-03 23:59:00") << true;
    QTest::newRow("to day, midnight") << QStringLiteral("2024-05-06 00:00:00") << true;
    QTest::newRow("to day, late") << QStringLiteral("2024-05-06 23:59:00") << true;
    QTest::newRow("day after") << QStringLiteral("2024-05-07 00:00:00") << false;
    // Must be stored and read back like any other date; it merely lies far below the range.
    QTest::newRow("zero date") << QStringLiteral("1899-12-30 00:00:00") << false;
}

void tst_Schema::datesCompareByDay()
{
    QFETCH(QString, stored);
    QFETCH(bool, inRange);
    CUSPWELL_TEST_FOLDER(fixture);
    const QSqlDatabase db = fixture.database();
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Accounts (Date, PatID) VALUES (:d, 1)"),
                 {{QStringLiteral("d"), stored}}));
    // The outer Date is the SQL function, the inner one the column. Cutting off the time is what
    // keeps the last day whole: "2024-05-06 23:59:00" compared directly with "2024-05-06" is
    // greater and would drop out, while Date() makes the two equal. The count is 0 or 1 because
    // this row is the only one in Accounts.
    QCOMPARE(scalar(db,
                    QStringLiteral("SELECT COUNT(*) FROM Accounts WHERE Date(Date) >= :P3 And "
                                   "Date(Date) <= :P4"),
                    {{QStringLiteral("P3"), QStringLiteral("2024-05-03")},
                     {QStringLiteral("P4"), QStringLiteral("2024-05-06")}})
                 .toInt(),
             inRange ? 1 : 0);
    // Read back in the one stored form.
    const QVariant back = scalar(db, QStringLiteral("SELECT Date FROM Accounts"));
    // The value may arrive as a QDateTime or as text, depending on the driver. Text must match the
    // pattern exactly; otherwise the result is an invalid date, which formats to an empty string
    // and fails the comparison below.
    const QDateTime when = back.typeId() == QMetaType::QDateTime
        ? back.toDateTime()
        : QDateTime::fromString(back.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QCOMPARE(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), stored);
}

void tst_Schema::arabicTextRoundTrips()
{
    CUSPWELL_TEST_FOLDER(fixture);
    // The emoji is there on purpose: it takes four bytes in UTF-8, which MariaDB's three-byte utf8
    // character set cannot hold, whereas the Arabic letters alone would fit.
    const QString name = QStringLiteral("محمد عبد الله 😀");
    QVERIFY(exec(fixture.database(), QStringLiteral("INSERT INTO Patients (FirstName) VALUES (:n)"),
                 {{QStringLiteral("n"), name}}));
    // Has no WHERE clause, so it depends on Patients holding just the row inserted above.
    QCOMPARE(scalar(fixture.database(), QStringLiteral("SELECT FirstName FROM Patients")).toString(),
             name);
}

void tst_Schema::rightsTemplatesCoverEveryScreen()
{
    CUSPWELL_TEST_FOLDER(fixture);
    // Must stay in ascending order, because it is compared as a list with rows sorted by FormID. A
    // missing, extra or doubled template row therefore fails the final comparison; a new screen
    // needs its number here at the sorted place.
    const QList<int> formIds = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 2001, 2002, 2003,
                                2004, 2005, 3001, 4001, 4002, 4003, 5001, 5300, 6001, 6002, 20016};
    QSqlQuery query(fixture.database());
    QVERIFY(query.exec(QStringLiteral(
        "SELECT FormID, FormName, UserID, CanView, CanAdd, CanEdit, CanDelete, CanPrint "
        "FROM tblPer ORDER BY FormID")));
    QList<int> seen;
    while (query.next()) {
        seen << query.value(0).toInt();
        QVERIFY(!query.value(1).toString().trimmed().isEmpty());
        // Template rows belong to no user and carry UserID 0.
        QCOMPARE(query.value(2).toInt(), 0);
        // Columns 3 to 7 are CanView, CanAdd, CanEdit, CanDelete and CanPrint; the templates grant
        // all five.
        for (int flag = 3; flag <= 7; ++flag)
            QCOMPARE(query.value(flag).toInt(), 1);
    }
    QCOMPARE(seen, formIds);
}

// Loads the rows of Plans into memory, then checks them in three passes: which tooth numbers may
// stand in which column, that the age ranges neither overlap nor leave gaps, and what the
// templates for ages 18 and 3 contain.
void tst_Schema::ageTemplatesCoverEveryAgeOnce()
{
    CUSPWELL_TEST_FOLDER(fixture);
    QSqlQuery query(fixture.database());
    QVERIFY(query.exec(QStringLiteral("SELECT * FROM Plans ORDER BY ID")));
    // Both age limits are inclusive, and teeth[i] belongs to toothColumns()[i].
    struct Template { int from, to; QList<int> teeth; };
    QList<Template> templates;
    while (query.next()) {
        Template t{query.value(QStringLiteral("FromAge")).toInt(),
                   query.value(QStringLiteral("ToAge")).toInt(), {}};
        // Reads by position, relying on ID at 0 and the teeth at 1 to 32 as
        // toothColumnsStandInPlace checks.
        for (int column = 1; column <= 32; ++column)
            t.teeth << query.value(column).toInt();
        templates << t;
    }
    QVERIFY(!templates.isEmpty());
    const QStringList names = toothColumns();
    for (const Template& t : templates) {
        for (int i = 0; i < 32; ++i) {
            // Skips "Dent", so "Dent14" gives 14.
            const int position = names.at(i).mid(4).toInt();
            const int value = t.teeth.at(i);
            // Milk teeth exist only at places 1 to 5 of a quadrant, and their numbers are the
            // permanent ones plus 40. Dent14 may therefore hold 0, 14 or 54, while Dent16 may hold
            // only 0 or 16.
            const bool milkPlace = position % 10 <= 5;
            QVERIFY2(value == 0 || value == position || (milkPlace && value == position + 40),
                     qPrintable(QStringLiteral("%1 = %2").arg(names.at(i)).arg(value)));
        }
    }
    // Exactly one template must match a given age. Ranges such as 2-5 and 5-8 would both match age
    // 5 and fail with 2; 2-5 and 7-8 would leave age 6 with 0. Ages below 2 are not checked.
    for (int age = 2; age <= 120; ++age) {
        int matches = 0;
        for (const Template& t : templates)
            matches += t.from <= age && t.to >= age ? 1 : 0;
        QVERIFY2(matches == 1, qPrintable(QStringLiteral("age %1").arg(age)));
    }
    // Adults start with all thirty-two permanent teeth; small children with the twenty milk teeth.
    for (const Template& t : templates) {
        // Picks the template whose range contains 18; there, each column must hold its own
        // permanent number.
        if (t.from <= 18 && t.to >= 18) {
            for (int i = 0; i < 32; ++i)
                QCOMPARE(t.teeth.at(i), names.at(i).mid(4).toInt());
        }
        if (t.from <= 3 && t.to >= 3) {
            int milk = 0;
            // Permanent numbers end at 48 and milk numbers begin at 51, so anything above 48 is a
            // milk tooth.
            for (int value : t.teeth)
                milk += value > 48 ? 1 : 0;
            // Five milk places in four quadrants make 20, so all of them must be filled. The other
            // twelve places are not counted here.
            QCOMPARE(milk, 20);
        }
    }
}

void tst_Schema::catalogueCarriesEveryMenu()
{
    CUSPWELL_TEST_FOLDER(fixture);
    // The menu codes allowed in MnuCode. The loop rejects any other code, and the set comparison
    // after it demands that each of these occurs at least once.
    const QSet<QString> menus = {
        QStringLiteral("a0"), QStringLiteral("b0"), QStringLiteral("c0"), QStringLiteral("d0"),
        QStringLiteral("e0"), QStringLiteral("f0"), QStringLiteral("h0"), QStringLiteral("i0"),
        QStringLiteral("j0"), QStringLiteral("l0"), QStringLiteral("m0"), QStringLiteral("n0"),
        QStringLiteral("p0"), QStringLiteral("r0"), QStringLiteral("s0"), QStringLiteral("v0"),
        QStringLiteral("x0"), QStringLiteral("y0"), QStringLiteral("z0"), QStringLiteral("k0"),
    };
    // The codes allowed in Code outside menu n0. They are not the menu codes: i0, j0 and k0 are
    // menus but absent here, so a row of menu i0 must use another code, such as i1. The lambda is
    // called on the spot so that the set can be const.
    const QSet<QString> templateCodes = [] {
        QSet<QString> codes;
        for (const char* code :
             {"a0", "b0", "b1", "c0", "d0", "d2", "d3", "e0", "e1", "e9", "f0", "f2", "f3", "f4",
              "h0", "h1", "h2", "i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8", "i9", "j1", "j2",
              "j3", "j4", "j5", "l0", "l1", "l2", "l3", "m0", "m1", "m2", "m3", "p0", "p1", "p2",
              "p4", "p3", "r0", "r1", "r2", "r3", "s0", "s1", "s2", "s3", "s4", "s6", "v0", "v1",
              "v2", "v7", "v8", "x0", "x1", "x2", "x3", "x5", "x7", "y0", "z0", "z1"})
            codes.insert(QLatin1String(code));
        return codes;
    }();
    // A set silently drops repeats, so a code typed twice in the list above shows up here as a
    // smaller size. Change the number together with the list.
    QCOMPARE(templateCodes.size(), 68);

    QSqlQuery query(fixture.database());
    QVERIFY(query.exec(QStringLiteral(
        "SELECT MnuCode, Code, sub2, Main, sub1, Price, Clr, Hach, No FROM MainEdit ORDER BY ID")));
    QSet<QString> seenMenus;
    QSet<QString> formulaCodes;
    QSet<int> itemCodes;
    while (query.next()) {
        const QString menu = query.value(0).toString();
        const QString code = query.value(1).toString();
        seenMenus.insert(menu);
        QVERIFY2(menus.contains(menu), qPrintable(menu));
        QCOMPARE(query.value(2).toString(), QString()); // base price list
        // Needed besides the text comparison, since a null also reads as an empty string. A null
        // sub2 would not be found by statements that ask for sub2 = ''.
        QVERIFY(!query.value(2).isNull());
        QVERIFY(!query.value(3).toString().isEmpty());
        QVERIFY(!query.value(4).toString().isEmpty());
        QVERIFY(query.value(5).toDouble() >= 0);
        // The colour must fit in 24 bits, 0 to 0xFFFFFF.
        QVERIFY(query.value(6).toLongLong() >= 0 && query.value(6).toLongLong() <= 0xFFFFFF);
        QVERIFY(query.value(7).toInt() >= 0 && query.value(7).toInt() <= 7);
        // No is unique only within the shipped list; the "new price list" statement in
        // screenStatementsRun copies the numbers into another list.
        QVERIFY2(!itemCodes.contains(query.value(8).toInt()), "item codes are unique");
        itemCodes.insert(query.value(8).toInt());
        // Rows of menu n0 follow other rules: their codes are collected and compared as a whole
        // after the loop, and their price must be 0.
        if (menu == QLatin1String("n0")) {
            formulaCodes.insert(code);
            QCOMPARE(query.value(5).toDouble(), 0.0);
        } else {
            QVERIFY2(templateCodes.contains(code), qPrintable(menu + QLatin1Char(' ') + code));
        }
    }
    QCOMPARE(seenMenus, menus);
    // The extra parentheses around the set keep the preprocessor from splitting the macro argument
    // at the commas inside the braces.
    QCOMPARE(formulaCodes,
             (QSet<QString>{QStringLiteral("n0"), QStringLiteral("n1"), QStringLiteral("n2")}));
    QVERIFY(scalar(fixture.database(), QStringLiteral("SELECT COUNT(*) FROM SubEdit")).toInt() > 0);
    QVERIFY(scalar(fixture.database(), QStringLiteral("SELECT COUNT(*) FROM MainMed")).toInt() > 0);
}

void tst_Schema::clinicAndDefaultLaboratoryExist()
{
    CUSPWELL_TEST_FOLDER(fixture);
    const QSqlDatabase db = fixture.database();
    // The column is used as a bare condition, as the screens do, so it must work as a truth value
    // on both engines.
    QCOMPARE(scalar(db, QStringLiteral("SELECT ID FROM Clinic where ISdefoalt")).toInt(), 1);
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM TableSchool")).toInt(), 1);
    // Key 33 is fixed in the shipped data; the "lab work" statement in screenStatementsRun stores
    // it as LabID.
    QVERIFY(!scalar(db, QStringLiteral("SELECT LabName FROM Labs WHERE ID = 33")).toString().isEmpty());
    // A laboratory added later gets a new key above the shipped one.
    const qint64 id = insertRow(db, QStringLiteral("Labs"), {{QStringLiteral("LabName"), QStringLiteral("x")}});
    QVERIFY(id > 33);
    // No user is shipped, so the first one has to be created after the database is made.
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM TblUsers")).toInt(), 0);
}

void tst_Schema::screenStatementsRun()
{
    // Statements of the screens and the import, with their parameters; each must run on both
    // engines against the schema. One database serves them all (they are run in this order).
    CUSPWELL_TEST_FOLDER(fixture);
    QStringList failures;
    // Prepares, binds and runs one statement, and notes an error under its label instead of
    // stopping, so one run reports all the failures together. Rows returned are not looked at: a
    // statement passes if it runs, even on empty tables. Parameter names are given without the
    // colon, which is added here. If prepare fails, binding and execution are skipped and its
    // error is the one recorded.
    const auto row = [&fixture, &failures](const char* name, const char* sql, QVariantMap params = {}) {
        QSqlQuery query(fixture.database());
        bool ok = query.prepare(QString::fromUtf8(sql));
        for (auto it = params.constBegin(); ok && it != params.constEnd(); ++it)
            query.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (!ok || !query.exec())
            failures << QStringLiteral("%1: %2").arg(QLatin1String(name), query.lastError().text());
    };
    row("clinic resources", "Select * From Clinic where ISdefoalt");
    row("price lists", " Select  Sub2 From MainEdit Group By Sub2 ");
    // QString() is a null string, unlike the empty but non-null QString("") given to the next
    // statement. A LIKE against null matches nothing, which still counts as success.
    row("groups of a list",
        "  Select  Main,MnuCode,Sub2 From MainEdit Group By  Main,MnuCode,Sub2 having Sub2 like :P1",
        {{QStringLiteral("P1"), QString()}});
    row("menu items",
        "Select * From MainEdit Where MnuCode = :MnuCode And Sub2 = :Sub2 Order By VerNo, ID",
        {{QStringLiteral("MnuCode"), QStringLiteral("a0")}, {QStringLiteral("Sub2"), QString("")}});
    // Copies the base list under a new name with scaled prices: at rate 1.1 a price of 100 becomes
    // 110. Columns are matched by position, so the two lists must stay in step, with Price * :Rate
    // in the place of Price and :Name in that of sub2. ID is left out so that the copies get keys
    // of their own.
    row("new price list",
        "Insert Into MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, "
        "Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) Select MnuCode, No, Code, "
        "Price * :Rate, Units, Main, sub1, :Name, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, "
        "DrNo, Posted, Checked From MainEdit Where sub2 Is Null Or sub2 = ''",
        {{QStringLiteral("Rate"), 1.1}, {QStringLiteral("Name"), QStringLiteral("VIP")}});
    row("laboratory items", "Select main,mnuCode,Posted from MainEdit Group By main,mnuCode,Posted Having posted");
    row("lab price row", "Select * From LabEdit Where Main =:P1 And Sub1=:P2 order By Checked desc",
        {{QStringLiteral("P1"), QStringLiteral("x")}, {QStringLiteral("P2"), QStringLiteral("y")}});
    // NOT applies to the whole "Date IS NULL", so this selects the rows that have a date.
    row("chart treatments", "Select * From Edit Where PatID =:PatID And Not Date IS NULL",
        {{QStringLiteral("PatID"), 1}});
    row("doctors", "Select Plan From Edit Group By Plan");
    row("patients", "Select * From Patients Order By Date Desc ");
    row("patient numbers", "Select max(PatNo) as MaxPatNo From Patients");
    row("invoice numbers", "Select verNo,PatID From Edit Where PatID=:PatID Group By verNo,PatID Order By verNo",
        {{QStringLiteral("PatID"), 1}});
    // Both null and 0 count as not yet invoiced; rows that already have another number keep it.
    row("uninvoiced", "Update Edit Set verNo = :V Where PatID = :PatID And (verNo IS NULL or verNo=0)",
        {{QStringLiteral("V"), 1}, {QStringLiteral("PatID"), 1}});
    // "Not Flg" would drop rows whose flag is null, which is why flagsDefaultToFalse insists on a
    // default of 0.
    row("summary payments",
        "Select Sum(Dep) as SumDep, Sum(Wit) as SumWit, Sum(Del) as SumDel From Accounts Where "
        "Posted=:P2 And Date(Date)>=:P3 And Date(Date)<=:P4 And Not Flg",
        {{QStringLiteral("P2"), 0}, {QStringLiteral("P3"), QStringLiteral("2024-01-01")},
         {QStringLiteral("P4"), QStringLiteral("2024-12-31")}});
    // Min keeps the subquery to one value when several patients share a number: with PatID 3 and 8
    // both at PatNO 12, the health row gets 3. Where no patient matches, PatID becomes null. The
    // next two statements work the same way, by name instead of number.
    row("health re-link", "Update Helth Set PatID= (Select Min(PatID) from Patients Where Patients.PatNO=Helth.PatNO )");
    row("works re-link", "Update Works Set LabID = (Select Min(ID) from Labs Where Labs.LabName=Works.LabName )");
    row("material re-link", "Update Mat Set OrdID= (Select Min(ID) from Orders Where Orders.OrderName=Mat.OrderName )");
    // The 18 values are bound by name, so the map's own sorting does not matter. UnitPrice is an
    // empty QVariant and goes in as null, and the colon inside the Wrktext value is harmless
    // because it is bound, not part of the SQL.
    row("lab work",
        "insert into Works( Drno,LabID,PatID,EditID,PatNo,Note,labName,DentName,Wrktext,Labprice,"
        "GetDate,Date,name,UnitPrice,DentCount,Don,Posted,Checked) Values (:Drno,:LabID,:PatID,"
        ":EditID,:PatNo,:Note,:labName,:DentName,:Wrktext,:Labprice,:GetDate,:Date,:name,"
        ":UnitPrice,:DentCount,:Don,:Posted,:Checked)",
        {{QStringLiteral("Drno"), QString("")}, {QStringLiteral("LabID"), 33},
         {QStringLiteral("PatID"), 1}, {QStringLiteral("EditID"), 1}, {QStringLiteral("PatNo"), 0},
         {QStringLiteral("Note"), QString("")}, {QStringLiteral("labName"), QString("")},
         {QStringLiteral("DentName"), QStringLiteral("14-15-")},
         {QStringLiteral("Wrktext"), QStringLiteral("14-15-:تيجان-تاج")},
         {QStringLiteral("Labprice"), 0.0}, {QStringLiteral("GetDate"), QStringLiteral("2024-05-03 00:00:00")},
         {QStringLiteral("Date"), QStringLiteral("2024-05-06 00:00:00")},
         {QStringLiteral("name"), QStringLiteral("سامر خليل")}, {QStringLiteral("UnitPrice"), QVariant()},
         {QStringLiteral("DentCount"), 2}, {QStringLiteral("Don"), 0}, {QStringLiteral("Posted"), 0},
         {QStringLiteral("Checked"), 0}});
    row("tooth state template", "Select * From  Plans ");
    // UserID is copied from the template like the rest, so the new rows carry the templates' 0
    // here.
    row("rights of a new user",
        "Insert Into TblUser (UserID, FormID, FormName, CanView, CanAdd, CanEdit, CanDelete, "
        "CanPrint, CanNotShare) Select UserID, FormID, FormName, CanView, CanAdd, CanEdit, "
        "CanDelete, CanPrint, CanNotShare From tblPer");
    row("balances", "SELECT *   From PatSumBal ");
    row("documents", "Select * From tblDoc Where pr_name Like :P", {{QStringLiteral("P"), QStringLiteral("%a%")}});
    // "+-" is a unary plus before a minus, so the result is the negated sum: withdrawals of 30
    // give -30. Both engines must accept this spelling.
    row("cash book balance", "Select Sum(Dep) as SumDep, +-Sum(Wit) as SumWit From Accounts Where PatID = 0");
    row("appointments", "Select * From Tasks Where PatID=:PatID", {{QStringLiteral("PatID"), 1}});
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

// Creates a QCoreApplication without a GUI, so the tests need no display. The moc include after it
// is required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_Schema)
#include "tst_schema.moc"
