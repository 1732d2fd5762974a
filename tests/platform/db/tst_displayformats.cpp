/*
 * Checks that DisplayFormats writes a double the same way under every locale tried, and that its
 * parser takes both Latin digits and the user's own. Each data function fills a table of rows, and
 * the test of the same name runs once per row. The default QLocale is process-wide state, so the
 * tests change it only through LocaleScope. The last test feeds number() into parseNumber() to tie
 * the two directions together.
 */
#include "platform/db/DisplayFormats.h"

#include <QLocale>
#include <QtTest>

// Numbers as grids, boxes, reports and stored texts show them, and numbers as users type them,
// whatever the user's locale.
class TestDisplayFormats : public QObject
{
    Q_OBJECT

private:
    // Sets the user's locale for one test row, and puts the previous one back.
    class LocaleScope
    {
    public:
        // m_saved is built before this body runs, and a default-constructed QLocale takes the
        // current default, so it holds the locale in force before the change.
        explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
        ~LocaleScope() { QLocale::setDefault(m_saved); }
        LocaleScope(const LocaleScope&) = delete;
        LocaleScope& operator=(const LocaleScope&) = delete;

    private:
        QLocale m_saved;
    };

private slots:
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << 100.0 << QStringLiteral("100");
        QTest::newRow("fraction") << 1234567.891 << QStringLiteral("1234567.891");
        // The sum is 0.30000000000000004 as a double; at fifteen significant digits the tail
        // rounds away and "0.3" is left.
        QTest::newRow("rounding noise") << 0.1 + 0.2 << QStringLiteral("0.3");
        QTest::newRow("negative") << -12.5 << QStringLiteral("-12.5");
        // The sign of a negative zero must not reach the text as "-0".
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
        QTest::newRow("fifteen digits") << 123456789012345.0 << QStringLiteral("123456789012345");
        QTest::newRow("a third") << 1.0 / 3.0 << QStringLiteral("0.333333333333333");
        QTest::newRow("large") << 1.5e20 << QStringLiteral("1.5e+20");
        QTest::newRow("small") << 2.5e-7 << QStringLiteral("2.5e-07");
    }

    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        // Latin digits and a point whatever the locale.
        for (const QLocale& locale : {QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::German),
                                      QLocale(QLocale::Persian, QLocale::Iran)}) {
            LocaleScope scope(locale);
            QCOMPARE(DisplayFormats::number(value), text);
        }
    }

    void typedNumbers_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        const QLocale c = QLocale::c();
        const QLocale german(QLocale::German);
        const QLocale arabic(QLocale::Arabic, QLocale::Lebanon);
        QTest::newRow("plain") << c << "12" << true << 12.0;
        QTest::newRow("point, blanks around") << c << " 1.25 " << true << 1.25;
        QTest::newRow("negative") << c << "-3.5" << true << -3.5;
        // The digits are read though the C locale in force does not use them: parsing is not tied
        // to the user's locale.
        QTest::newRow("arabic-indic with the arabic separator") << c << QStringLiteral("٣٫٥") << true << 3.5;
        QTest::newRow("extended arabic-indic") << c << QStringLiteral("۱۲") << true << 12.0;
        QTest::newRow("the user's comma") << german << "1,25" << true << 1.25;
        // German uses the point to group thousands, yet here it must count as the decimal mark and
        // give 1.25, not 125.
        QTest::newRow("a point where the user writes a comma") << german << "1.25" << true << 1.25;
        QTest::newRow("arabic locale, arabic digits") << arabic << QStringLiteral("١٢٫٥") << true << 12.5;
        QTest::newRow("arabic locale, latin digits") << arabic << "12.5" << true << 12.5;
        QTest::newRow("no group separators") << c << "1,000" << false << 0.0;
        QTest::newRow("letters") << c << "1a" << false << 0.0;
        QTest::newRow("letter O for zero") << c << "6OO" << false << 0.0;
        QTest::newRow("empty") << c << "" << false << 0.0;
        QTest::newRow("blanks") << c << "   " << false << 0.0;
        // The text is well formed but overflows a double, so the result must be empty and not
        // infinity.
        QTest::newRow("infinite") << c << "1e999" << false << 0.0;
    }

    void typedNumbers()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        LocaleScope scope(locale);
        const std::optional<double> parsed = DisplayFormats::parseNumber(text);
        QCOMPARE(parsed.has_value(), ok);
        // Rows that must be refused carry 0.0 only to fill the column; there is no parsed value to
        // compare.
        if (ok)
            QCOMPARE(*parsed, value);
    }

    // What is shown reads back as the same number, in a locale whose own digits differ.
    void shownNumbersReadBack()
    {
        LocaleScope scope(QLocale(QLocale::Arabic, QLocale::Egypt));
        // None of these values needs more than fifteen significant digits, so formatting loses
        // nothing. Comparing whole optionals makes a refused text fail too.
        for (const double value : {0.0, 12.5, -0.0001, 123456789.125, 1.5e20})
            QCOMPARE(DisplayFormats::parseNumber(DisplayFormats::number(value)), std::optional<double>(value));
    }
};

QTEST_GUILESS_MAIN(TestDisplayFormats)
#include "tst_displayformats.moc"
