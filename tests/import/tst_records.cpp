// CUSPWELL_BOTH_ENGINES
// The import's later steps: payments with their party kinds, patient records, the catalogue,
// works with their laboratories, materials with their distributors.

#include "import/LegacyImport.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "tests/import/ImportFixture.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace ImportFixture;

namespace {

// Ticks all ten steps set below, whatever tables the source file holds. The tests that use it
// write only some of the tables and still expect the others to come in, so a ticked step whose
// table is absent must not end the run.
ImportChoice everything(const QString& path)
{
    ImportChoice choice;
    choice.sourcePath = path;
    choice.patients = choice.treatments = choice.payments = choice.health = choice.notes = choice.prescriptions =
        choice.toothCards = choice.catalogue = choice.works = choice.materials = true;
    return choice;
}

// Compares beginnings only, because a summary goes on after its fixed part with the reason a row
// was refused, and that wording depends on the database engine. With nothing shown the answer is
// false.
bool shownStartsWith(const RecordingFeedback& feedback, const QString& text)
{
    for (const QString& shown : feedback.shown)
        if (shown.startsWith(text))
            return true;
    return false;
}

} // namespace

// The slots share nothing: each makes its own folder, database and source file, runs LegacyImport
// once with a RecordingFeedback, and then reads the tables back with SQL. Expected numbers
// therefore depend on the rows of the ImportFixture plans, and a row added to a plan there changes
// counts here.
class tst_Records : public QObject
{
    Q_OBJECT

private slots:
    // A payment names its party by text alone, so the run must already have patients, laboratories
    // and distributors in place when it links them. The kind goes to MainID: 0 for a patient or
    // nobody, 10 for a laboratory, 20 for a distributor.
    void paymentsGetTheirPartyAndKind()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        QTemporaryDir dir;
        const QString path = writeFile(dir, {patients(), payments(), works(), materials()});
        RecordingFeedback feedback;
        LegacyImport import(*db, feedback);
        import.run(everything(path));

        // One source row is refused and six arrive, which are the six names of the list below.
        QCOMPARE(count(*db, "Select Count(*) From Accounts"), 6);
        const qint64 patient13 = scalar(*db, "Select PatID From Patients Where PatNo=13").toLongLong();
        const qint64 lab = scalar(*db, "Select ID From Labs Where LabName=:N", {{"N", "مخبر النور"}}).toLongLong();
        // This name belongs both to patient 12 and to a laboratory, so it shows which of the two
        // wins.
        const qint64 labSamer = scalar(*db, "Select ID From Labs Where LabName=:N", {{"N", "سامر حداد"}}).toLongLong();
        const qint64 distributor = scalar(*db, "Select ID From Orders Where OrderName=:N", {{"N", "الموزع الأول"}}).toLongLong();
        struct Expected
        {
            const char* name;
            qint64 patId;
            int kind;
        };
        // PatID holds a patient's, a laboratory's or a distributor's id depending on the kind
        // beside it, and 0 when the name matches nobody. For example, the laboratory's payment
        // must have kind 10 with the id read from Labs.
        for (const Expected& e : {Expected{"سامر حداد", labSamer, 10}, Expected{"رنا عيسى", patient13, 0},
                                  Expected{"مخبر النور", lab, 10}, Expected{"الموزع الأول", distributor, 20},
                                  Expected{"أحد ما", 0, 0},
                                  // Not the nameless laboratory's or distributor's: the cash book's.
                                  Expected{"", 0, 0}}) {
            const QVariantMap name{{"N", QString::fromUtf8(e.name)}};
            QCOMPARE(scalar(*db, "Select PatID From Accounts Where AccName=:N", name).toLongLong(), e.patId);
            QCOMPARE(scalar(*db, "Select MainID From Accounts Where AccName=:N", name).toInt(), e.kind);
            // PatName receives the account's name for every kind of party, even where no patient
            // is involved.
            QCOMPARE(scalar(*db, "Select PatName From Accounts Where AccName=:N", name).toString(), QString::fromUtf8(e.name));
        }
        QCOMPARE(scalar(*db, "Select Posted From Accounts Where AccName=:N", {{"N", "مخبر النور"}}).toInt(), 1);
        QCOMPARE(scalar(*db, "Select Posted From Accounts Where AccName=:N", {{"N", "رنا عيسى"}}).toInt(), 0);
        // The failing row was shown on its own, and named in the step's message.
        const QString failed = QStringLiteral("الصف 6 من Accounts: ");
        // The filter keeps each message that contains this word of the refused row, so 2 means the
        // row's own message and the step's summary.
        QCOMPARE(feedback.shown.filter(QStringLiteral("غداً")).size(), 2);
        QVERIFY(shownStartsWith(feedback, failed));
        // The summary is built as the number of rows that arrived, the number refused, then the
        // first refusal. The two sixes are unrelated: the first counts arrivals, the second,
        // inside the refusal's text, is the row's position in the source table.
        QVERIFY(shownStartsWith(feedback, LegacyImport::paymentsMessage() + QStringLiteral("6\nلم يستورد منها: 1\n") + failed));

        // Each party's screen sees its own totals: a party is its kind and its id.
        const auto sum = [&](const char* column, int kind, qint64 id) {
            return scalar(*db, QStringLiteral("Select Sum(%1) From Accounts Where MainID=:K And PatID=:P").arg(column),
                          {{"K", kind}, {"P", id}})
                .toDouble();
        };
        QCOMPARE(sum("Dep", 0, patient13), 40.0);
        QCOMPARE(sum("Wit", 10, lab), 70.0);
        QCOMPARE(sum("Dep", 10, labSamer), 100.0);
        QCOMPARE(sum("Wit", 20, distributor), 25.0);
        const qint64 patient12 = scalar(*db, "Select PatID From Patients Where PatNo=12").toLongLong();
        QCOMPARE(sum("Dep", 0, patient12), 0.0); // the shared name went to the laboratory
        // Patients and laboratories are numbered separately, so patient 13's id may happen to
        // equal a laboratory's. Her payment is left out by name for that reason; any other payment
        // of kind 0 with a laboratory's id would be one that got its link but not its kind.
        QCOMPARE(count(*db, "Select Count(*) From Accounts Where MainID=0 And PatID In (Select ID From Labs)"
                            " And PatID<>0 And AccName<>'رنا عيسى'"),
                 0);
        // The final message must still come last: a refused row is reported and the run goes on to
        // its end.
        QCOMPARE(feedback.shown.last(), LegacyImport::doneMessage());
    }

    // Without the steps for works and materials there are no laboratories or distributors to
    // match, so no payment may get a kind other than 0.
    void paymentsAloneLinkToPatientsOnly()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        QTemporaryDir dir;
        const QString path = writeFile(dir, {patients(), payments()});
        RecordingFeedback feedback;
        LegacyImport import(*db, feedback);
        ImportChoice choice;
        choice.sourcePath = path;
        choice.patients = choice.payments = true;
        import.run(choice);
        const qint64 patient12 = scalar(*db, "Select PatID From Patients Where PatNo=12").toLongLong();
        // With no laboratory to claim it, the shared name now falls to patient 12, whereas the
        // full run above gives it to the laboratory.
        QCOMPARE(scalar(*db, "Select PatID From Accounts Where AccName=:N", {{"N", "سامر حداد"}}).toLongLong(), patient12);
        // A name that matches no patient leaves PatID at 0, not null.
        QCOMPARE(scalar(*db, "Select PatID From Accounts Where AccName=:N", {{"N", "مخبر النور"}}).toLongLong(), 0);
        QCOMPARE(count(*db, "Select Count(*) From Accounts Where MainID<>0"), 0);
    }

    void worksAreLinkedToLaboratoriesAndPatients()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        // This laboratory stands in the table before the run and appears in no source row. The
        // works bring three names (two laboratories and the empty one), so the total of 3 below
        // also proves that the old row was removed; 4 would mean it was kept.
        db->exec(QStringLiteral("Insert Into Labs (LabName) Values ('قديم')"));
        QTemporaryDir dir;
        const QString path = writeFile(dir, {patients(), works()});
        RecordingFeedback feedback;
        LegacyImport import(*db, feedback);
        ImportChoice choice;
        choice.sourcePath = path;
        choice.patients = choice.works = true;
        import.run(choice);

        // Five works arrive although two of them have no laboratory name; a missing name is no
        // reason to refuse a work.
        QCOMPARE(count(*db, "Select Count(*) From Works"), 5);
        // One laboratory per name; a null and an empty name are the same (empty) name.
        QCOMPARE(count(*db, "Select Count(*) From Labs"), 3);
        QCOMPARE(count(*db, "Select Count(*) From Labs Where LabName=''"), 1);
        // Both nameless works must point at the one laboratory whose name is empty, rather than
        // have no laboratory.
        QCOMPARE(count(*db, "Select Count(*) From Works Where LabName='' And LabID=(Select ID From Labs Where LabName='')"), 2);
        // This has to be checked apart from the next line: a null LabID makes the comparison there
        // null, and SQL does not count such a row as a mismatch.
        QCOMPARE(count(*db, "Select Count(*) From Works Where LabID Is Null"), 0);
        QCOMPARE(count(*db, "Select Count(*) From Works Where LabID<>(Select ID From Labs Where Labs.LabName=Works.LabName)"), 0);
        // The works carry the patient's number, PatNO, from the source; PatID is the key given by
        // the new database and has to be looked up through that number.
        QCOMPARE(count(*db, "Select Count(*) From Works Where PatID<>(Select PatID From Patients Where Patients.PatNo=Works.PatNO)"), 0);
        QCOMPARE(count(*db, "Select Count(*) From Works Where EditID=0 And Don=1 And DayLater=3"), 5);
        // Tested with isNull because a conversion to a number would turn both null and 0 into 0,
        // and the two must stay distinct here.
        QVERIFY(scalar(*db, "Select UnitPrice From Works").isNull());
        // The failing row was skipped without a message of its own but is counted and named.
        QVERIFY2(shownStartsWith(feedback, LegacyImport::worksMessage() + QStringLiteral("5\nلم يستورد منها: 1\nالصف 6 من Works: ")),
                 qPrintable(feedback.shown.join('|')));
        QCOMPARE(feedback.shown.filter(QStringLiteral("أمس")).size(), 1);
    }

    // Names that differ only in the case of Latin letters are one laboratory, as the tables
    // compare names on both engines; an Arabic name with another letter is another.
    void laboratoryNamesCompareWithoutLatinCase()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        SourceTablePlan plan = works();
        // Three copies of one row, so that the laboratory's name is the only thing that can tell
        // the works apart.
        plan.rows = {plan.rows.at(0), plan.rows.at(0), plan.rows.at(0)};
        plan.rows[0][QStringLiteral("LabName")] = QStringLiteral("Gold Lab");
        plan.rows[1][QStringLiteral("LabName")] = QStringLiteral("GOLD lab");
        plan.rows[2][QStringLiteral("LabName")] = QStringLiteral("مخبر الذهب");
        QTemporaryDir dir;
        const QString path = writeFile(dir, {patients(), plan});
        RecordingFeedback feedback;
        LegacyImport import(*db, feedback);
        ImportChoice choice;
        choice.sourcePath = path;
        choice.patients = choice.works = true;
        import.run(choice);
        // "Gold Lab" and "GOLD lab" fold into one laboratory and the Arabic name makes the second.
        // A count of 3 would mean the import compares names more strictly than the tables do.
        QCOMPARE(count(*db, "Select Count(*) From Labs"), 2);
        QCOMPARE(count(*db, "Select Count(Distinct LabID) From Works"), 2);
        // Count(Distinct ...) passes over nulls, so a work without a link would not show in the
        // line above and is looked for here.
        QCOMPARE(count(*db, "Select Count(*) From Works Where LabID Is Null"), 0);
    }

    // Materials run alone here, so the distributors must come from the materials' own rows: three
    // materials under two names give two rows in Orders.
    void materialsAreLinkedToDistributors()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        QTemporaryDir dir;
        const QString path = writeFile(dir, {materials()});
        RecordingFeedback feedback;
        LegacyImport import(*db, feedback);
        ImportChoice choice;
        choice.sourcePath = path;
        choice.materials = true;
        import.run(choice);
        QCOMPARE(count(*db, "Select Count(*) From Mat"), 3);
        QCOMPARE(count(*db, "Select Count(*) From Orders"), 2);
        // Matches are counted instead of mismatches, so a null OrdID lowers the result below 3 and
        // fails the test.
        QCOMPARE(count(*db, "Select Count(*) From Mat Where OrdID=(Select ID From Orders Where Orders.OrderName=Mat.OrderName)"), 3);
        QCOMPARE(count(*db, "Select Count(*) From Mat Where MainID=0 And PatNo=0"), 3);
        // The total is taken through the link, not through the name kept in the material's row, so
        // it is right only if the rows hang on the right distributor.
        QCOMPARE(scalar(*db, "Select Sum(TotPrice) From Mat Where OrdID=(Select ID From Orders Where OrderName=:N)",
                        {{"N", "الموزع الأول"}})
                     .toDouble(),
                 50.0);
        // Lines about refused rows name their table, and at least one message has to name this
        // one. On failure all messages are printed, joined by a bar.
        QVERIFY2(!feedback.shown.filter(QStringLiteral("Mat")).isEmpty(), qPrintable(feedback.shown.join('|')));
    }

    // The same test runs once with both source tables and once with EditSub alone, which shows
    // that MainEdit takes precedence but is not required.
    void catalogueHoldsTheSecondSourceWhenBothExist_data()
    {
        QTest::addColumn<bool>("withMainEdit");
        QTest::newRow("EditSub and MainEdit") << true;
        QTest::newRow("EditSub only") << false;
    }

    void catalogueHoldsTheSecondSourceWhenBothExist()
    {
        QFETCH(bool, withMainEdit);
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        QTemporaryDir dir;
        // The prefixes OLD and NEW mark which source a row came from, since both sources end in
        // the same table, MainEdit.
        QList<SourceTablePlan> tables = {catalogue(QStringLiteral("EditSub"), QStringLiteral("OLD"))};
        if (withMainEdit)
            tables.append(catalogue(QStringLiteral("MainEdit"), QStringLiteral("NEW")));
        const QString path = writeFile(dir, tables);
        RecordingFeedback feedback;
        LegacyImport import(*db, feedback);
        ImportChoice choice;
        choice.sourcePath = path;
        choice.catalogue = true;
        import.run(choice);
        const QString kept = withMainEdit ? QStringLiteral("NEW") : QStringLiteral("OLD");
        // Each source holds two rows. Two in all, not four, means the second source replaced the
        // first instead of being added to it.
        QCOMPARE(count(*db, "Select Count(*) From MainEdit"), 2);
        // Together with the total above, two rows with the kept prefix leave no room for a row of
        // the other source.
        QCOMPARE(count(*db, "Select Count(*) From MainEdit Where MnuCode Like :P", {{"P", kept + "%"}}), 2);
        QCOMPARE(count(*db, "Select Count(*) From MainEdit Where Color=255 And Clr=255 And TFclr=255 And THclr=255 And Hach=255"), 1);
        QCOMPARE(scalar(*db, "Select sub1 From MainEdit Where No=1").toString(), QStringLiteral("5"));
        QCOMPARE(scalar(*db, "Select Color From MainEdit Where No=2").toInt(), 16711680);
    }

    void patientRecordsAreLinked()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        QTemporaryDir dir;
        const QString path = writeFile(dir, {patients(), health(), notes(), toothCards(), prescriptionLines(), medicines()});
        // The order of the tables in the file carries no meaning for this test; what counts is
        // that patients are in place before the other steps look up their links.
        RecordingFeedback feedback;
        LegacyImport import(*db, feedback);
        import.run(everything(path));

        const qint64 p12 = scalar(*db, "Select PatID From Patients Where PatNo=12").toLongLong();
        const qint64 p13 = scalar(*db, "Select PatID From Patients Where PatNo=13").toLongLong();
        // Health records carry their patient number and are linked by it; a row with a date that
        // cannot be read is still inserted, and the error shown.
        QCOMPARE(count(*db, "Select Count(*) From Helth"), 2);
        QCOMPARE(scalar(*db, "Select PatID From Helth Where PatNO=13").toLongLong(), p13);
        QCOMPARE(scalar(*db, "Select PatID From Helth Where PatNO=12").toLongLong(), p12);
        QCOMPARE(scalar(*db, "Select h3 From Helth Where PatNO=13").toInt(), 1);
        QCOMPARE(scalar(*db, "Select h3 From Helth Where PatNO=12").toInt(), 0); // read after the error
        QCOMPARE(feedback.shown.filter(QStringLiteral("ليس تاريخاً")).size(), 1);
        // Notes: linked by number; no such patient gives null.
        QCOMPARE(scalar(*db, "Select PatID From Notes Where PatNo=12").toLongLong(), p12);
        // An unknown patient gives null here, while a payment without a patient gets 0. The two
        // tables follow different rules and the checks must not be made alike.
        QVERIFY(scalar(*db, "Select PatID From Notes Where PatNo=77").isNull());
        // A null string and an empty one compare equal in Qt, so this holds for either.
        QCOMPARE(scalar(*db, "Select DrNo From Notes Where PatNo=12").toString(), QString());
        // Tooth cards: by name without a number; a null canal stays empty beside a set one.
        // Tooth cards: by the patient's name, never by a number, which they do not keep.
        QCOMPARE(scalar(*db, "Select PatID From ToothInfo Where ToothNo='16'").toLongLong(), p13);
        QCOMPARE(count(*db, "Select Count(*) From ToothInfo Where PatNo<>0"), 0);
        // Tooth 21 arrives although its patient is not found: the missing link leaves PatID null
        // and does not refuse the row.
        QVERIFY(scalar(*db, "Select PatID From ToothInfo Where ToothNo='21'").isNull()); // nobody of that name
        QCOMPARE(scalar(*db, "Select Canal2 From ToothInfo Where ToothNo='16'").toString(), QString());
        QCOMPARE(scalar(*db, "Select Canal3 From ToothInfo Where ToothNo='16'").toString(), QStringLiteral("21.5"));
        // Prescription lines: by number, by name where the line has none.
        QCOMPARE(scalar(*db, "Select PatID From Med Where ListID=4").toLongLong(), p12);
        QCOMPARE(scalar(*db, "Select PatID From Med Where ListID=5").toLongLong(), p13);
        // The medicine list tolerates its missing columns.
        QCOMPARE(count(*db, "Select Count(*) From MainMed Where MedName='Amoxil' And MedNo='9' And PatNo=0"), 1);
        QVERIFY(shownStartsWith(feedback, LegacyImport::medicinesMessage() + QStringLiteral("1")));
        // Both health rows count as arrived, including the one whose date could not be read.
        QVERIFY(shownStartsWith(feedback, LegacyImport::healthMessage() + QStringLiteral("2")));
        QVERIFY(shownStartsWith(feedback, LegacyImport::notesMessage() + QStringLiteral("2")));
        QVERIFY(shownStartsWith(feedback, LegacyImport::toothCardsMessage() + QStringLiteral("2")));
        QVERIFY(shownStartsWith(feedback, LegacyImport::prescriptionsMessage() + QStringLiteral("2")));
    }

    // Values as wide as the older edition's columns hold (255 characters of text, memos far
    // beyond 64 KB) arrive whole on both engines, with the links that depend on them: a server in
    // strict mode refuses a row wider than its column.
    void wideValuesArriveWhole()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        QTemporaryDir dir;
        // Arabic letters take two bytes each in UTF-8, so a column measured in bytes would
        // overflow where one measured in characters would not. First and last name are later
        // joined by a blank, 255 + 1 + 255 = 511 characters, which PatName must hold.
        const QString first(255, QChar(0x0633));
        const QString last(255, QChar(0x0645));
        const QString memo(40000, QChar(0x0646)); // 80 KB once stored
        // The laboratory's and the distributor's names are 200 characters long and differ only in
        // the last one. If names were cut before being compared, the payment could go to either
        // party; it must find the laboratory.
        const QString lab = QString(199, QChar(0x0644)) + QStringLiteral("1");
        const QString distributor = QString(199, QChar(0x0644)) + QStringLiteral("2");
        const QString wide(255, QLatin1Char('7'));
        SourceTablePlan people = patients();
        // Each table is reduced to a single row, which is why the queries below can read it
        // without a Where clause.
        people.rows = {patient(1, 12, first, last)};
        people.rows[0][QStringLiteral("Notes")] = memo;
        SourceTablePlan money = payments();
        // The payment bears the laboratory's long name, so its link depends on that name arriving
        // uncut in both tables.
        money.rows = {{{"Date", "2020-01-02"}, {"Dep", 10}, {"AccName", lab}, {"No", wide}}};
        SourceTablePlan work = works();
        work.rows = {{{"LabName", lab}, {"PatNo", 12}, {"Date", "2020-01-03"}, {"LabPrice", 50}, {"WrkText", memo}}};
        SourceTablePlan material = materials();
        material.rows = {{{"OrderName", distributor}, {"MatName", wide}, {"unit", wide}, {"TotPrice", "5"}}};
        SourceTablePlan menu = catalogue(QStringLiteral("MainEdit"), wide);
        // The last catalogue row is dropped to leave only one.
        menu.rows.removeLast();
        SourceTablePlan cards = toothCards();
        cards.rows = {{{"PatName", first}, {"ToothNo", wide}, {"CountNote", wide}}};
        QVariantMap treated = treatment(12, QStringLiteral("11"), QStringLiteral("11"), QStringLiteral("11"));
        // Plain Latin letters take one byte each, so 70000 of them are needed to pass the 65535
        // bytes that a 64 KB text column can hold.
        treated[QStringLiteral("Note")] = QString(70000, QLatin1Char('n'));
        SourceTablePlan edits{QStringLiteral("Edit"), editColumns(), {treated}};
        const QString path = writeFile(dir, {people, money, work, material, menu, cards, edits});
        RecordingFeedback feedback;
        LegacyImport import(*db, feedback);
        import.run(everything(path));

        // No message may speak of rows that were not imported. The output on failure is cut to
        // 2000 characters, since the messages could repeat the very long values.
        QVERIFY2(feedback.shown.filter(QStringLiteral("لم يستورد")).isEmpty(), qPrintable(feedback.shown.join('|').left(2000)));
        const qint64 patient = scalar(*db, "Select PatID From Patients").toLongLong();
        QCOMPARE(scalar(*db, "Select PatName From Patients").toString(), first + QLatin1Char(' ') + last);
        QCOMPARE(scalar(*db, "Select Notes From Patients").toString(), memo);
        // Only the length is compared, which is enough to show a cut and keeps 70000 letters out
        // of a failure's output.
        QCOMPARE(scalar(*db, "Select Note From Edit").toString().size(), 70000);
        QCOMPARE(scalar(*db, "Select PatID From Edit").toLongLong(), patient);
        const qint64 labId = scalar(*db, "Select ID From Labs").toLongLong();
        QCOMPARE(scalar(*db, "Select LabName From Labs").toString(), lab);
        QCOMPARE(scalar(*db, "Select LabID From Works").toLongLong(), labId);
        QCOMPARE(scalar(*db, "Select PatID From Works").toLongLong(), patient);
        QCOMPARE(scalar(*db, "Select WrkText From Works").toString(), memo);
        QCOMPARE(scalar(*db, "Select No From Accounts").toString(), wide);
        // The payment is found by kind 10, so this fails both when the link is wrong and when the
        // kind was never set.
        QCOMPARE(scalar(*db, "Select PatID From Accounts Where MainID=10").toLongLong(), labId);
        QCOMPARE(scalar(*db, "Select OrderName From Orders").toString(), distributor);
        QCOMPARE(scalar(*db, "Select unit From Mat").toString(), wide);
        QCOMPARE(scalar(*db, "Select OrdID From Mat").toLongLong(), scalar(*db, "Select ID From Orders").toLongLong());
        QCOMPARE(scalar(*db, "Select MnuCode From MainEdit").toString(), wide);
        QCOMPARE(scalar(*db, "Select ToothNo From ToothInfo").toString(), wide);
        QCOMPARE(scalar(*db, "Select CountNote From ToothInfo").toString(), wide);
    }

    // Decimal columns are read from their bytes: money kept as decimals comes in, and a decimal
    // column the import never reads does not refuse its table.
    void decimalColumnsAreRead()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        QTemporaryDir dir;
        SourceTablePlan money = payments();
        // The ordinary payments plan is altered so that Dep is declared as a decimal of 18 digits,
        // 2 of them after the point.
        for (W::Column& column : money.columns)
            if (column.name == QLatin1String("Dep")) {
                column.type = W::Numeric;
                column.precision = 18;
                column.scale = 2;
            }
        // An extra column that the import does not use, of 28 digits with 4 decimals. The row
        // value -0.0001 is the smallest step below zero that this scale can express.
        money.columns.append({QStringLiteral("Discount"), W::Numeric, 255, 28, 4});
        money.rows = {{{"Date", "2020-01-02"}, {"Dep", "125.75"}, {"Discount", "-0.0001"}, {"AccName", "أحد ما"}},
                      {{"Date", "2020-01-03"}, {"Dep", QVariant()}, {"Discount", "3"}, {"AccName", "أحد ما"}}};
        const QString path = writeFile(dir, {money});
        RecordingFeedback feedback;
        ImportChoice choice;
        choice.sourcePath = path;
        // Only payments are ticked, so the rows have no patients to link to and the test depends
        // on nothing but the amounts.
        choice.payments = true;
        LegacyImport(*db, feedback).run(choice);
        QCOMPARE(count(*db, "Select Count(*) From Accounts"), 2);
        // Both rows bear the same name, so the date tells them apart: the first lies before 3
        // January, the second on it.
        QCOMPARE(scalar(*db, "Select Dep From Accounts Where Date<:D", {{"D", QDate(2020, 1, 3)}}).toDouble(), 125.75);
        // The second row's amount is null in the source and reads as 0 here.
        QCOMPARE(scalar(*db, "Select Dep From Accounts Where Date>=:D", {{"D", QDate(2020, 1, 3)}}).toDouble(), 0.0);
    }

    // Amounts come in as the money writers store every amount: rounded to four decimals, where an
    // older file's floating-point column carries binary residue; a rate (the exchange factor) stays
    // whole, and a payment belongs to nobody until the links give it its party.
    void amountsComeInRoundedAsMoney()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        QTemporaryDir dir;
        SourceTablePlan money = payments();
        for (W::Column& column : money.columns)
            if (column.name == QLatin1String("Dep"))
                column.type = W::Double;
        // In binary floating point 0.1 + 0.2 gives 0.30000000000000004. The row also brings a
        // PatID of 12, which must not be taken over: the name matches nobody, so PatID has to end
        // as 0.
        money.rows = {{{"Date", "2020-01-02"}, {"Dep", 0.1 + 0.2}, {"AccName", "أحد ما"}, {"PatID", 12}}};
        QVariantMap row = treatment(12, QStringLiteral("11-"), QStringLiteral("11"), QStringLiteral("11"));
        // 100 / 3 is 33.333333..., an amount, and has to be stored as 33.3333.
        row.insert(QStringLiteral("TotalUnits"), 100.0 / 3);
        // 2 / 3 is a rate. Rounded like an amount it would become 0.6667 and change every sum
        // computed from it.
        row.insert(QStringLiteral("Units"), 2.0 / 3);
        const QString path = writeFile(dir, {patients(), money, {QStringLiteral("Edit"), editColumns(), {row}}});
        RecordingFeedback feedback;
        ImportChoice choice;
        choice.sourcePath = path;
        choice.patients = choice.payments = choice.treatments = true;
        LegacyImport(*db, feedback).run(choice);
        // The comparison is made in SQL because it is exact there. QCOMPARE allows doubles a small
        // tolerance and would accept the unrounded 0.30000000000000004 as 0.3.
        QCOMPARE(count(*db, "Select Count(*) From Accounts Where Dep=0.3 And PatID=0 And MainID=0"), 1);
        QCOMPARE(count(*db, "Select Count(*) From Edit Where TotalUnits=33.3333"), 1);
        QCOMPARE(scalar(*db, "Select Units From Edit").toDouble(), 2.0 / 3);
    }

    // When one row of a group is refused, the others of the group must still arrive, and the
    // refused one must be named by its own position.
    void onlyTheFailingRowOfAGroupIsSkipped()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        if (!fixture.isMySql())
            QSKIP("rows go in groups on a server; SQLite does not limit the text's length");
        auto db = fixture.openConnection();
        QTemporaryDir dir;
        SourceTablePlan notes{QStringLiteral("Notes"),
                              columns({{"PatNo", W::Long}, {"PatName", W::Text}, {"Date", W::DateTime}, {"Notes", W::Memo}}),
                              {}};
        // Row numbers in messages count from 1 while PatNo counts from 0, so the row with PatNo 42
        // is reported as row 43. Its name of 300 characters is longer than the column takes.
        for (int i = 0; i < 250; ++i)
            notes.rows.append({{"PatNo", i}, {"PatName", i == 42 ? QString(300, QLatin1Char('x')) : QStringLiteral("n")}});
        const QString path = writeFile(dir, {notes});
        RecordingFeedback feedback;
        LegacyImport import(*db, feedback);
        ImportChoice choice;
        choice.sourcePath = path;
        choice.notes = true;
        import.run(choice);
        // 250 rows less the one refused.
        QCOMPARE(count(*db, "Select Count(*) From Notes"), 249);
        QCOMPARE(count(*db, "Select Count(*) From Notes Where PatNo=42"), 0);
        // The last row of the source proves that the rows after the refused one were written too.
        QCOMPARE(count(*db, "Select Count(*) From Notes Where PatNo=249"), 1);
        // Counted and named: the row and the server's reason.
        QVERIFY(shownStartsWith(feedback, LegacyImport::notesMessage() + QStringLiteral("249\nلم يستورد منها: 1\nالصف 43 من Notes: ")));
    }

    // The three tables share one test body; the value is both the row's title and the table's name
    // used in the SQL.
    void requiredColumnMissingLeavesEachTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("Accounts") << "Accounts";
        QTest::newRow("Works") << "Works";
        QTest::newRow("Mat") << "Mat";
    }

    void requiredColumnMissingLeavesEachTable()
    {
        QFETCH(QString, table);
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        // Every table gets a standing row first. A table lacking a required column must be left as
        // it was, so that row must survive, which it can do only if the columns are checked before
        // the table is emptied.
        db->exec(QStringLiteral("Insert Into Accounts (AccName, Dep) Values ('قائم', 1)"));
        db->exec(QStringLiteral("Insert Into Works (LabName) Values ('قائم')"));
        db->exec(QStringLiteral("Insert Into Mat (OrderName) Values ('قائم')"));
        QTemporaryDir dir;
        SourceTablePlan plan = table == QLatin1String("Accounts") ? payments() : table == QLatin1String("Works") ? works() : materials();
        // Takes away the second column of the plan. The test depends on that column being a
        // required one in all three plans, so reordering the columns in the fixture changes what
        // is tested here.
        plan.columns.removeAt(1);
        const QString path = writeFile(dir, {plan});
        RecordingFeedback feedback;
        LegacyImport import(*db, feedback);
        import.run(everything(path));
        // Exactly 1 covers both halves of the rule: 0 would mean the standing row was removed,
        // more than 1 that source rows came in.
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From %1").arg(table)), 1);
    }
};

// The tests show no windows, so they run on a plain core application without a display. The
// include that follows is needed because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_GUILESS_MAIN(tst_Records)
#include "tst_records.moc"
