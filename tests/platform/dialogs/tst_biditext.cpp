/*
 * Checks that isolateLatinRuns wraps each Latin or numeric run in Arabic text in a pair of
 * invisible direction marks, and that withoutIsolates takes them out again.
 */
#include "platform/dialogs/BidiText.h"

#include <QtTest>

class TestBidiText : public QObject
{
    Q_OBJECT
private slots:
    void isolatesLatinRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // '<' and '>' stand for the isolate marks
        QTest::newRow("latin alone") << QStringLiteral("500 mg") << QStringLiteral("<500 mg>");
        QTest::newRow("phone in arabic") << QStringLiteral("هاتف: 011-2233445")
                                         << QStringLiteral("هاتف: <011-2233445>");
        QTest::newRow("dose with unit") << QStringLiteral("حبة 500 mg يوميا")
                                        << QStringLiteral("حبة <500 mg> يوميا");
        QTest::newRow("two runs") << QStringLiteral("كود AB-12 و 7")
                                  << QStringLiteral("كود <AB-12> و <7>");
        QTest::newRow("e-mail") << QStringLiteral("بريد info@example.org")
                                << QStringLiteral("بريد <info@example.org>");
        QTest::newRow("arabic only") << QStringLiteral("عيادة النور") << QStringLiteral("عيادة النور");
        // The opening slash belongs to the run. Left outside, it would take its direction from the
        // Arabic around it and could be shown at the wrong end of the path.
        QTest::newRow("a path from the root") << QStringLiteral("تم الحفظ في المسار /tmp/prog2/Data.bk")
                                              << QStringLiteral("تم الحفظ في المسار </tmp/prog2/Data.bk>");
        QTest::newRow("a Windows path") << QStringLiteral("المسار C:\\Clinic\\Data.bk غير موجود")
                                        << QStringLiteral("المسار <C:\\Clinic\\Data.bk> غير موجود");
        // The full stop follows an Arabic word, so it is not drawn into the run that starts later
        // at "AB".
        QTest::newRow("a sentence's full stop stays out") << QStringLiteral("انتهى. ثم AB")
                                                          << QStringLiteral("انتهى. ثم <AB>");
    }
    void isolatesLatinRuns()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QString shown = BidiText::isolateLatinRuns(text);
        // Removing the marks must give back exactly the text that went in, so a shown message can
        // be copied without hidden characters.
        QCOMPARE(BidiText::withoutIsolates(shown), text);
        // The marks are U+2066, which opens a left-to-right isolate, and U+2069, which closes it.
        // They are swapped for visible signs so that a failure can be read.
        shown.replace(QChar(0x2066), QLatin1Char('<')).replace(QChar(0x2069), QLatin1Char('>'));
        QCOMPARE(shown, expected);
    }
};

QTEST_MAIN(TestBidiText)
#include "tst_biditext.moc"
