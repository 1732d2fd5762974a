/*
 * Checks the rules that turn stored tooth values, treatment codes and prices into what the chart
 * shows and writes back. Slots that need a drawing build their own, mostly through addTeeth, whose
 * fixed geometry gives the coordinates expected later. They then call a rule and compare shape
 * state, rectangles or returned column writes. The other slots test plain functions on texts,
 * dates and numbers, with Qt Test running a slot once per row of its _data partner. No drawing is
 * shared between slots, but the default locale is process-wide and is set back by the slot that
 * changes it.
 */
#include "chart/rules/ChartRules.h"

#include "platform/drawing/Drawing.h"

#include <QTest>

using namespace ChartRules;

namespace {
// Tooth pictures D11..D48 and milk teeth D51..D85 (hidden), each a 50 x 100 box.
void addTeeth(TDrawing& d)
{
    // The layer is made current before any shape is created.
    d.CurrentLayerId = d.AddLayer(QStringLiteral("Dent"));
    QList<int> teeth;
    for (int q = 1; q <= 4; ++q)
        for (int p = 1; p <= 8; ++p)
            teeth << q * 10 + p;
    // Milk quadrants 5 to 8 have only five teeth, so positions 6 to 8 have no milk partner.
    for (int q = 5; q <= 8; ++q)
        for (int p = 1; p <= 5; ++p)
            teeth << q * 10 + p;
    for (int t : teeth) {
        auto shape = d.CreateShape(ShapeClass::Image);
        // A milk tooth takes the box of the permanent tooth 40 below it: 54 lies on 14, and 85 on
        // 45.
        const int base = t > 48 ? t - 40 : t;
        // Even quadrants stand 500 units to the right. Tooth 14 gets x = 4 * 60 = 240, and tooth
        // 46 gets 6 * 60 + 500 = 860.
        const qreal x = (base % 10) * 60 + (base / 10 % 2 == 0 ? 500 : 0);
        // Quadrants 1 and 2 form the upper row at y 0, quadrants 3 and 4 the lower row at y 200.
        const qreal y = base <= 28 ? 0 : 200;
        shape->ThePoints = {QPointF(x, y), QPointF(x + 50, y + 100)};
        shape->Tag = t;
        shape->Visible = t <= 48;
        TMyShape* placed = d.AddNewShape(std::move(shape));
        // The rules and the tests find a tooth picture by this name, D14 for tooth 14.
        placed->Name = QStringLiteral("D%1").arg(t);
    }
}

// The tooth must have been placed by addTeeth, which makes it an Image shape; neither the lookup
// nor the cast is checked here.
int brightness(TDrawing& d, int tooth)
{
    return static_cast<TMyImage*>(d.GetShapeByName(QStringLiteral("D%1").arg(tooth)))->Brightness;
}

// Reads the tooth number from the end of each column name, Dent14 giving 14. The result is a full
// permanent set in stored order, where index 3 is tooth 14 and index 11 is tooth 24.
QList<int> permanentValues()
{
    QList<int> values;
    for (const QString& column : toothColumns())
        values << column.right(2).toInt();
    return values;
}
} // namespace

class TestChartRules : public QObject
{
    Q_OBJECT

private slots:
    void toothColumnsInStoredOrder()
    {
        // Four quadrants of eight columns. Index 8 being Dent21 shows that a quadrant is complete
        // before the next begins, which the column indexes in storedToothStates rely on.
        QCOMPARE(toothColumns().size(), 32);
        QCOMPARE(toothColumns().first(), QStringLiteral("Dent11"));
        QCOMPARE(toothColumns().at(8), QStringLiteral("Dent21"));
        QCOMPARE(toothColumns().last(), QStringLiteral("Dent48"));
    }

    // The ages count from the fixed day in the test, 2026-12-21. A difference in years of 0 or 1
    // gives 18 instead of the difference itself.
    void ageAndTemplate_data()
    {
        QTest::addColumn<QDate>("birthDay");
        QTest::addColumn<int>("age");
        QTest::addColumn<int>("firstValue"); // Dent11 of the chosen template
        QTest::newRow("born this year") << QDate(2026, 3, 1) << 18 << 11;
        QTest::newRow("born last year") << QDate(2025, 12, 31) << 18 << 11;
        QTest::newRow("at FromAge of the child template") << QDate(2021, 1, 1) << 5 << 51;
        // The birthday is still ten days off, yet the age is 2026 - 2018 = 8: only the years
        // count. Age 8 also shows that the upper bound of a template belongs to it.
        QTest::newRow("at ToAge of the child template") << QDate(2018, 12, 31) << 8 << 51;
        // 126 lies above both ranges, so the first value is 0.
        QTest::newRow("no template") << QDate(1900, 1, 1) << 126 << 0;
    }
    void ageAndTemplate()
    {
        QFETCH(QDate, birthDay);
        QFETCH(int, age);
        QFETCH(int, firstValue);
        // A fixed day keeps the expected ages independent of when the test runs.
        const QDate today(2026, 12, 21);
        QCOMPARE(chartAge(birthDay, today), age);
        // Passing age on to templateValues below is sound only because it has just been compared
        // with the computed one.
        QList<int> child(32, 0);
        child[0] = 51;
        // Each template is the lowest age, the highest age and 32 column values; ages 2 to 8 get
        // the child set and 9 to 99 the permanent one.
        const QList<AgeTemplate> templates{{2, 8, child}, {9, 99, permanentValues()}};
        QCOMPARE(templateValues(templates, age).first(), firstValue);
        // The list has 32 entries even when no template matches, so a caller can index it by
        // column in every case.
        QCOMPARE(templateValues(templates, age).size(), 32);
    }

    void storedToothStates_data()
    {
        QTest::addColumn<int>("column"); // index into the 32 columns
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("tooth");        // the permanent tooth at that position
        QTest::addColumn<int>("brightness");   // of that tooth afterwards
        QTest::addColumn<bool>("captionShown");
        QTest::addColumn<int>("milk");         // milk shape to look at, 0 for none
        QTest::addColumn<bool>("milkVisible");
        // A milk number in a permanent column dims the permanent picture to 200, hides its number
        // and shows the milk picture.
        QTest::newRow("54 in Dent14") << 3 << 54 << 14 << 200 << false << 54 << true;
        QTest::newRow("14 in Dent14") << 3 << 14 << 14 << 0 << true << 54 << false;
        // 0 dims the picture to 200 as well but leaves its number shown, which is what separates a
        // missing tooth from one replaced by its milk tooth.
        QTest::newRow("0 in Dent16") << 5 << 0 << 16 << 200 << true << 0 << false;
        QTest::newRow("0 in Dent24 hides the milk 64") << 11 << 0 << 24 << 200 << true << 64 << false;
    }
    void storedToothStates()
    {
        QFETCH(int, column);
        QFETCH(int, value);
        QFETCH(int, tooth);
        QFETCH(int, brightness);
        QFETCH(bool, captionShown);
        QFETCH(int, milk);
        QFETCH(bool, milkVisible);
        TDrawing d;
        addTeeth(d);
        // Without this, a row expecting a hidden milk tooth would pass untouched, because addTeeth
        // already hides it. With milk at 0 there is no shape to look up.
        if (milk)
            d.GetShapeByName(QStringLiteral("D%1").arg(milk))->Visible = !milkVisible; // the opposite first
        // The other 31 columns hold their own permanent number, so only the column under test
        // departs from a full set.
        QList<int> values = permanentValues();
        values[column] = value;
        applyToothStates(d, values);
        // The leading :: is needed because the fetched local of the same name hides the helper
        // function.
        QCOMPARE(::brightness(d, tooth), brightness);
        QCOMPARE(d.GetShapeByName(QStringLiteral("D%1").arg(tooth))->CaptionShow, captionShown);
        if (milk)
            QCOMPARE(d.GetShapeByName(QStringLiteral("D%1").arg(milk))->Visible, milkVisible);
    }

    // The steps build on one another in a single drawing: each command starts from the state the
    // previous one left, so their order matters.
    void toothCommandsActOnlyOnToothShapes()
    {
        TDrawing d;
        addTeeth(d);
        // A treatment shape whose tag happens to be a tooth number.
        auto treatment = d.CreateShape(ShapeClass::Rectangle);
        treatment->ThePoints = {QPointF(0, 0), QPointF(10, 10)};
        treatment->Tag = 14;
        TMyShape* treat = d.AddNewShape(std::move(treatment));
        treat->Name = QStringLiteral("treat14");
        TMyShape* d14 = d.GetShapeByName("D14");
        TMyShape* d16 = d.GetShapeByName("D16");
        TMyShape* d54 = d.GetShapeByName("D54");

        // The selection holds two shapes tagged 14 but yields one write, so a tag alone does not
        // make a shape a tooth. The returned writes pair a column with its new value.
        QCOMPARE(applyToothCommand(d, {treat, d14}, ToothCommand::Milk), (QList<ColumnWrite>{{"Dent14", 54}}));
        QCOMPARE(::brightness(d, 14), 200);
        QVERIFY(d54->Visible);
        QVERIFY(!d14->CaptionShow);

        // tooth 16 has no milk tooth: nothing happens to it
        QVERIFY(applyToothCommand(d, {d16}, ToothCommand::Milk).isEmpty());
        QCOMPARE(::brightness(d, 16), 0);
        // a milk tooth shape has no column of its own
        QVERIFY(applyToothCommand(d, {d54}, ToothCommand::Missing).isEmpty());

        // Two teeth give two writes, in the order of the selection. Tooth 14 comes from the milk
        // state, so its milk picture must disappear too.
        QCOMPARE(applyToothCommand(d, {d14, d16}, ToothCommand::Missing),
                 (QList<ColumnWrite>{{"Dent14", 0}, {"Dent16", 0}}));
        QVERIFY(!d54->Visible);
        QCOMPARE(::brightness(d, 16), 200);

        // Permanent writes the tooth's own number and brings the brightness back from 200 to 0.
        QCOMPARE(applyToothCommand(d, {d16}, ToothCommand::Permanent), (QList<ColumnWrite>{{"Dent16", 16}}));
        QCOMPARE(::brightness(d, 16), 0);

        // A milk tooth made permanent: the milk picture over it goes and its number shows again.
        QCOMPARE(applyToothCommand(d, {d14}, ToothCommand::Milk), (QList<ColumnWrite>{{"Dent14", 54}}));
        QVERIFY(d54->Visible);
        QCOMPARE(applyToothCommand(d, {d14}, ToothCommand::Permanent), (QList<ColumnWrite>{{"Dent14", 14}}));
        QCOMPARE(::brightness(d, 14), 0);
        QVERIFY(!d54->Visible);
        QVERIFY(d14->CaptionShow);
    }

    // The name is built from the code, the tooth and the surface mask. The f0 names also carry the
    // tooth number, c0 and x1 take only u for upper or d for lower, and a0 takes the mask in place
    // of its digit.
    void templateNames_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("tooth");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QString>("name");
        // Normalising lowers the case and turns f1 into f0; the name then joins f0, 16, 1 and u.
        QTest::newRow("f1 is f0, upper") << "F1" << 16 << 0 << "f0161u";
        QTest::newRow("f0 lower") << "f0" << 36 << 0 << "f0361d";
        // 28 and 31 are the two sides of the border between upper and lower teeth.
        QTest::newRow("28 is upper") << "c0" << 28 << 0 << "c0u";
        QTest::newRow("31 is lower") << "c0" << 31 << 0 << "c0d";
        QTest::newRow("extraction on 46") << "x1" << 46 << 0 << "x1d";
        QTest::newRow("mask 0") << "a0" << 15 << 0 << "a0";
        // The mask replaces the 0 of the code, giving a5 and not a05 or a05.
        QTest::newRow("mask 5") << "a0" << 15 << 5 << "a5";
        QTest::newRow("mask 31") << "a0" << 45 << 31 << "a31";
    }
    void templateNames()
    {
        // The raw hint goes through normalizedCode first, so a row tests both functions together.
        QFETCH(QString, hint);
        QFETCH(int, tooth);
        QFETCH(int, mask);
        QFETCH(QString, name);
        QCOMPARE(templateName(normalizedCode(hint), tooth, mask), name);
    }

    void surfaceMaskFromSelectors()
    {
        TDrawing d;
        d.CurrentLayerId = d.AddLayer(QStringLiteral("Dent"));
        for (const char* n : {"am", "au", "ad", "ar", "al"}) {
            auto s = d.CreateShape(ShapeClass::Rectangle);
            TMyShape* placed = d.AddNewShape(std::move(s));
            placed->Name = QString::fromLatin1(n);
        }
        // Selectors that exist but have not been tagged add nothing.
        QCOMPARE(surfaceMask(d), 0);
        d.GetShapeByName("am")->Tag = 1;
        d.GetShapeByName("ad")->Tag = 1;
        // am and ad together give 5, that is 1 + 4. Tagging the other three adds the remaining 26,
        // so all five fill the low five bits, 31.
        QCOMPARE(surfaceMask(d), 5);
        for (const char* n : {"au", "ar", "al"})
            d.GetShapeByName(QString::fromLatin1(n))->Tag = 1;
        QCOMPARE(surfaceMask(d), 31);
    }

    // The result runs along the arch from the quadrant 1 or 4 side, whichever end was clicked
    // first: 14 and 22 give the same list in both orders. Within quadrants 1 and 4 the numbers
    // fall towards the middle, then rise again on the other side.
    void rangeExpansion_data()
    {
        QTest::addColumn<int>("firstDent");
        QTest::addColumn<int>("lastDent");
        QTest::addColumn<QList<int>>("teeth"); // empty: no expansion
        QTest::newRow("14 to 22") << 22 << 14 << QList<int>{14, 13, 12, 11, 21, 22};
        QTest::newRow("22 back to 14") << 14 << 22 << QList<int>{14, 13, 12, 11, 21, 22};
        QTest::newRow("18 as an end") << 16 << 18 << QList<int>{18, 17, 16};
        QTest::newRow("lower arch") << 33 << 43 << QList<int>{43, 42, 41, 31, 32, 33};
        // 36 is a lower and 22 an upper tooth, so there is no run between them and no range is
        // returned.
        QTest::newRow("across arches") << 36 << 22 << QList<int>{};
        // 0 as the other end stands for no earlier click.
        QTest::newRow("no earlier click") << 14 << 0 << QList<int>{};
    }
    void rangeExpansion()
    {
        QFETCH(int, firstDent);
        QFETCH(int, lastDent);
        QFETCH(QList<int>, teeth);
        const auto range = expandRange(firstDent, lastDent);
        // An empty expected list means that the optional itself must be empty, not that it holds
        // an empty list.
        QCOMPARE(range.has_value(), !teeth.isEmpty());
        if (range)
            QCOMPARE(*range, teeth);
    }

    void copyTakesTheToothsWidthAndKeepsItsHeight()
    {
        TDrawing d;
        addTeeth(d);
        TMyShape* tooth = d.GetShapeByName("D54"); // a milk tooth draws with its permanent side
        auto c = d.CreateShape(ShapeClass::Rectangle);
        c->ThePoints = {QPointF(700, 60), QPointF(720, 90)};
        TMyShape* copy = d.AddNewShape(std::move(c));
        // D54 shares the box of tooth 14, x 240 to 290. The copy moves from x 700 to 720 onto that
        // width, while its y range 60 to 90 stays.
        placeCopy(d, *tooth, *copy, QStringLiteral("c0"));
        QCOMPARE(copy->BoundingRect(), QRectF(QPointF(240, 60), QPointF(290, 90)));
    }

    void fillingsGoUnderUpperTeethAndKeepTheirHeightOnLowerTeeth()
    {
        TDrawing d;
        addTeeth(d);
        // Each call adds a fresh polygon, 50 wide and from y 150 to 170, so both placements start
        // from the same position.
        auto make = [&] {
            auto c = d.CreateShape(ShapeClass::Polygon);
            c->ThePoints = {QPointF(700, 150), QPointF(750, 150), QPointF(750, 170), QPointF(700, 170)};
            return d.AddNewShape(std::move(c));
        };
        TMyShape* upper = make();
        placeCopy(d, *d.GetShapeByName("D16"), *upper, QStringLiteral("a0"));
        // Tooth 16 covers x 360 to 410 and y 0 to 100, so the filling's top edge lands on the
        // lower edge of the tooth.
        QCOMPARE(upper->BoundingRect().topLeft(), QPointF(360, 100));
        TMyShape* lower = make();
        placeCopy(d, *d.GetShapeByName("D46"), *lower, QStringLiteral("a0"));
        QCOMPARE(lower->BoundingRect().topLeft(), QPointF(860, 150)); // quadrant 4 stands 500 units right in this fixture
    }

    void bridgeStandsOnItsToothPlacedAndRedrawn()
    {
        TDrawing d;
        addTeeth(d);
        auto make = [&] {
            auto c = d.CreateShape(ShapeClass::Rectangle);
            c->ThePoints = {QPointF(700, 40), QPointF(720, 60)};
            return d.AddNewShape(std::move(c));
        };
        // Tooth 14 spans x 240 to 290; the bridge reaches 5 units past it on both sides, 235 to
        // 295, and keeps its y range 40 to 60.
        TMyShape* placed = make();
        placeCopy(d, *d.GetShapeByName("D14"), *placed, QStringLiteral("b0"));
        QCOMPARE(placed->BoundingRect(), QRectF(QPointF(235, 40), QPointF(295, 60)));
        // A second copy from the same start must land on the same rectangle, so that a bridge does
        // not shift when the chart is drawn again.
        TMyShape* redrawn = make();
        placeCopy(d, *d.GetShapeByName("D14"), *redrawn, QStringLiteral("b0"));
        QCOMPARE(redrawn->BoundingRect(), placed->BoundingRect());
    }

    void handleText_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QString>("text");
        // Every number is followed by a comma, the last one too, and a whole number has no decimal
        // part.
        QTest::newRow("fraction") << QPointF(120.5, 44) << "120.5,44,";
        QTest::newRow("negative") << QPointF(-3.25, 0) << "-3.25,0,";
    }
    void handleText()
    {
        QFETCH(QPointF, point);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(QLocale::German)); // a comma as decimal separator must not leak in
        // Qualified because the slot of the same name hides the function. The next line reads the
        // text back, so writing and parsing must agree under the German locale.
        QCOMPARE(ChartRules::handleText(point), text);
        QCOMPARE(parseHandleText(text), std::optional<QPointF>(point));
        // The default locale belongs to the whole process, so it is set to C for the slots that
        // follow.
        QLocale::setDefault(QLocale::c());
    }

    // An empty text, a wrong separator and parts that are not numbers each give an empty optional,
    // not a point at 0,0.
    void unreadableHandleText()
    {
        QVERIFY(!parseHandleText(QString()));
        QVERIFY(!parseHandleText(QStringLiteral("12;5")));
        QVERIFY(!parseHandleText(QStringLiteral("a,b,")));
    }

    void dentNames()
    {
        QCOMPARE(splitDentName("14-15-16-"), (QList<int>{14, 15, 16}));
        QCOMPARE(splitDentName("54-"), (QList<int>{54}));
        QCOMPARE(splitDentName(""), QList<int>{});
        // Empty parts and parts that are not numbers are skipped, and the teeth after them are
        // still read.
        QCOMPARE(splitDentName("14--x-15"), (QList<int>{14, 15}));
        QString many;
        for (int i = 0; i < 40; ++i)
            many += "11-";
        // 40 entries come back as 33, so the list is capped; the repeated 11 shows that duplicates
        // are kept.
        QCOMPARE(splitDentName(many).size(), 33);
        // Joining ends every tooth with a hyphen, the last one included, which is the form split
        // above.
        QCOMPARE(joinDentName({14, 13, 12, 11, 21, 22}), QStringLiteral("14-13-12-11-21-22-"));
    }

    void theTotalFollowsItsNumbers_data()
    {
        QTest::addColumn<QVariantList>("row"); // price, count, discount, total, taxed total, invoice, exchange
        QTest::addColumn<int>("edited");
        QTest::addColumn<QVariantList>("expected"); // price, count, discount, total, taxed total
        const QVariant none;
        const int price = int(PriceField::Price);
        const int count = int(PriceField::DentCount);
        const int del = int(PriceField::Del);
        const int total = int(PriceField::TotalPrice);
        // 150 * 2 = 300. The empty discount comes back as 0, and without an invoice the taxed
        // total equals the total.
        QTest::newRow("price of two teeth") << QVariantList{150, 2, none, 200, 200, none, none} << price
                                            << QVariantList{150, 2, 0, 300, 300};
        // Invoice 0 counts as not invoiced, just like an empty one.
        QTest::newRow("count") << QVariantList{100, 3, 0, 200, 200, 0, none} << count << QVariantList{100, 3, 0, 300, 300};
        // The discount is an amount taken off once, not per tooth: 100 * 2 - 30 = 170.
        QTest::newRow("discount") << QVariantList{100, 2, 30, 200, 200, none, none} << del
                                  << QVariantList{100, 2, 30, 170, 170};
        // Cells may arrive as typed text; a blank discount counts as 0, and empty invoice and
        // exchange texts count as none.
        QTest::newRow("typed texts") << QVariantList{QStringLiteral("150"), QStringLiteral("2"), QStringLiteral(" "), 0, 0,
                                                     QString(), QString()}
                                     << price << QVariantList{150, 2, 0, 300, 300};
        QTest::newRow("Arabic-Indic digits") << QVariantList{QStringLiteral("١٥٠"), QStringLiteral("٢"), none, 0, 0, none, none}
                                             << price << QVariantList{150, 2, 0, 300, 300};
        QTest::newRow("empty count is one") << QVariantList{100, none, none, 0, 0, none, none} << price
                                            << QVariantList{100, 1, 0, 100, 100};
        // Editing the total works backwards: (300 + 20) / 2 = 160 becomes the price, and the
        // discount stays.
        QTest::newRow("total gives the price") << QVariantList{100, 2, 20, 300, 300, none, none} << total
                                               << QVariantList{160, 2, 20, 300, 300};
        // A count of 0 becomes 1 before the division, so the price is 250 / 1.
        QTest::newRow("total over no tooth") << QVariantList{100, 0, 0, 250, 0, none, none} << total
                                             << QVariantList{250, 1, 0, 250, 250};
        // Invoiced (tax 10 %, exchange 1.5): the new total keeps the invoice's tax and exchange.
        QTest::newRow("invoiced") << QVariantList{150, 2, 0, 200, 330, 7, 1.5} << price
                                  << QVariantList{150, 2, 0, 300, 495};
        // An edit that leaves the total at 200 must leave the taxed total at 330 too.
        QTest::newRow("invoiced, unchanged") << QVariantList{100, 2, 0, 200, 330, 7, 1.5} << price
                                             << QVariantList{100, 2, 0, 200, 330};
        // An old total of 0 gives no ratio to carry over, so only the exchange is applied: 200 *
        // 1.5 = 300.
        QTest::newRow("invoiced at 0") << QVariantList{100, 2, 0, 0, 0, 7, 1.5} << price
                                       << QVariantList{100, 2, 0, 200, 300};
    }
    void theTotalFollowsItsNumbers()
    {
        QFETCH(QVariantList, row);
        QFETCH(int, edited);
        QFETCH(QVariantList, expected);
        TreatmentPrice p{row.at(0), row.at(1), row.at(2), row.at(3), row.at(4), row.at(5), row.at(6)};
        followTotal(p, PriceField(edited));
        const QVariantList got{p.price, p.dentCount, p.del, p.totalPrice, p.totalUnits};
        for (qsizetype i = 0; i < got.size(); ++i) {
            // Results must be doubles even where the input was a text, an integer or empty.
            QCOMPARE(got.at(i).metaType().id(), QMetaType::Double);
            QCOMPARE(got.at(i).toDouble(), expected.at(i).toDouble());
        }
    }

    // A total is money: rounded to four decimals, so that a price derived from a total and walked
    // through again gives the total back exactly, and tenths add up.
    void theTotalIsRoundedAsMoney()
    {
        // 100 over 3 teeth gives a price of 33.33 and so on. Cut to four decimals, that price
        // would lead back to 99.9999, so the rounding belongs to the total and not to the price.
        TreatmentPrice p{0, 3, 0, 100, 100, QVariant(), QVariant()};
        followTotal(p, PriceField::TotalPrice);
        followTotal(p, PriceField::Price);
        // Compared with == because QCOMPARE on doubles allows a small difference; the 17 digits in
        // the message make such a difference visible.
        QVERIFY2(p.totalPrice.toDouble() == 100.0, qPrintable(QString::number(p.totalPrice.toDouble(), 'g', 17)));
        QVERIFY(p.totalUnits.toDouble() == 100.0);
        // 0.1 * 3 is slightly more than 0.3 in binary floating point; only the rounding makes it
        // equal.
        TreatmentPrice tenths{0.1, 3, 0, 0, 0, QVariant(), QVariant()};
        followTotal(tenths, PriceField::DentCount);
        QVERIFY2(tenths.totalPrice.toDouble() == 0.3, qPrintable(QString::number(tenths.totalPrice.toDouble(), 'g', 17)));
    }

    void priceFieldsByColumnName()
    {
        QCOMPARE(priceFieldOf(QStringLiteral("price")), PriceField::Price);
        // Column names match without regard to case.
        QCOMPARE(priceFieldOf(QStringLiteral("DENTCOUNT")), PriceField::DentCount);
        QCOMPARE(priceFieldOf(QStringLiteral("Del")), PriceField::Del);
        QCOMPARE(priceFieldOf(QStringLiteral("TotalPrice")), PriceField::TotalPrice);
        // The taxed total is derived from the other fields, so it is not a field whose edit can
        // drive followTotal.
        QVERIFY(!priceFieldOf(QStringLiteral("TotalUnits")));
        QVERIFY(!priceFieldOf(QStringLiteral("Note")));
    }

    void storedTexts()
    {
        const QDate day(2026, 3, 1);
        // The stored name has a two-digit year and ends in a space, while the captions below use
        // four digits. Day comes before month in all three.
        QCOMPARE(ChartRules::objectName("c0", day, "Zirconia"), QStringLiteral("c0_01/03/26_Zirconia "));
        QCOMPARE(placementCaption(day, "Zirconia"), QStringLiteral("01/03/2026-Zirconia"));
        QCOMPARE(redrawCaption(day, "Zirconia", "ok"), QStringLiteral("01/03/2026-Zirconia ok"));
        QCOMPARE(statusColour(4), 65280);
        QCOMPARE(statusColour(0), 255);
    }
};

// The class is declared in a .cpp file, so its generated meta-object code has to be included after
// it.
QTEST_MAIN(TestChartRules)
#include "tst_chartrules.moc"
