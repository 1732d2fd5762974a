/*
 * Checks that text colours stay readable on light and dark backgrounds. ReadableColour::on() is
 * tried over a grid of colour pairs against a contrast of 4.5, and keepText() is tried on a label
 * whose palette changes afterwards.
 */
#include "platform/dialogs/ReadableColour.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

class TestReadableColour : public QObject
{
    Q_OBJECT
private slots:
    // The chart's status colours on the darkest and lightest skin backgrounds.
    void statusColoursReachContrast_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("background");
        const QList<QColor> statuses{QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 128, 0),
                                     QColor(128, 0, 0), QColor(0, 255, 0), QColor(0, 128, 128)};
        const QList<QColor> backgrounds{QColor(0x1e1e1e), QColor(0x262626), QColor(0x464646),
                                        QColor(0xf0f0f0), QColor(Qt::white)};
        // Six colours on five backgrounds give 30 rows, each named after its pair, such as
        // "#ff0000 on #1e1e1e".
        for (const QColor& s : statuses)
            for (const QColor& b : backgrounds)
                QTest::addRow("%s on %s", qPrintable(s.name()), qPrintable(b.name())) << s << b;
    }
    void statusColoursReachContrast()
    {
        QFETCH(QColor, colour);
        QFETCH(QColor, background);
        const QColor shown = ReadableColour::on(colour, background);
        QVERIFY2(ReadableColour::contrast(shown, background) >= 4.5, qPrintable(shown.name()));
        if (ReadableColour::contrast(colour, background) >= 4.5)
            QCOMPARE(shown, colour); // readable colours are kept as they are
    }

    void widgetFollowsSkinChange()
    {
        QLabel label(QStringLiteral("منجز"));
        // Called once, while the label still has its first palette.
        ReadableColour::keepText(&label, QColor(0, 0, 255));
        QPalette dark = label.palette();
        dark.setColor(QPalette::Window, QColor(0x262626));
        // Nothing calls keepText() again: the new palette alone must bring the text colour back to
        // a readable one against the dark window colour.
        label.setPalette(dark);
        QVERIFY(ReadableColour::contrast(label.palette().color(QPalette::WindowText),
                                         label.palette().color(QPalette::Window)) >= 4.5);
    }
};

QTEST_MAIN(TestReadableColour)
#include "tst_readablecolour.moc"
