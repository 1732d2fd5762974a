/*
 * Opens the report designer and the report preview on each of two simulated screens and checks
 * that the window fits there, frame included, without becoming needlessly small. The program has
 * its own main because the screens must be described in a file, and that file named in the
 * environment, before QApplication loads the platform plugin. The data rows then pair each screen
 * with each window, and the test places an owner on the wanted screen to draw the dialog there.
 */
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPreview.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The report windows on the clinics' small screens: two screens, 1366 x 768 and 1280 x 720,
// given to the offscreen platform before the application starts.
class TestWindowFit : public QObject
{
    Q_OBJECT

private slots:
    void reportWindowsFitTheScreen_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("window");
        for (int screen : {0, 1}) {
            for (const char* window : {"designer", "preview"}) {
                // Safe to dereference because main stops the program unless there are exactly two
                // screens.
                const QSize size = QGuiApplication::screens().value(screen)->size();
                QTest::addRow("%s on %dx%d", window, size.width(), size.height()) << screen << QString::fromLatin1(window);
            }
        }
    }

    void reportWindowsFitTheScreen()
    {
        QFETCH(int, screen);
        QFETCH(QString, window);
        QScreen* target = QGuiApplication::screens().value(screen);
        QVERIFY(target);
        QWidget owner;
        // The owner is never shown; its position marks the screen. On the second one, which starts
        // at x = 1366, it becomes 1080 x 520 at 1466,100.
        owner.setGeometry(target->geometry().adjusted(100, 100, -100, -100));

        ReportEngine report;
        // Declared last, so destroyed first. Were the owner to go first, it would delete its child
        // dialog and the pointer would delete it again.
        std::unique_ptr<QDialog> dialog;
        if (window == QLatin1String("designer"))
            dialog = std::make_unique<ReportDesigner>(&report, QStringLiteral("x.fr3"), &owner);
        else
            dialog = std::make_unique<ReportPreview>(report.prepare(), &owner);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QRect area = target->availableGeometry();
        // The window lies on the screen, with room for a window manager's title bar and borders.
        const QString where = QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                  .arg(dialog->x()).arg(dialog->y()).arg(dialog->width())
                                  .arg(dialog->height()).arg(area.width()).arg(area.height());
        QVERIFY2(area.contains(dialog->frameGeometry()), qPrintable(where));
        // For an available height of 720 the window may be at most 680 high, and the check below
        // wants more than 540.
        QVERIFY2(dialog->height() + 32 + 8 <= area.height(), qPrintable(where));
        QVERIFY2(dialog->width() + 16 <= area.width(), qPrintable(where));
        // Still roomy: most of the screen goes to the report.
        QVERIFY(dialog->height() > area.height() * 3 / 4);
        // A window lower than its own minimum hint would squeeze or cut off its contents.
        QVERIFY(dialog->minimumSizeHint().height() <= dialog->height());
    }
};

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("screens.json")));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write(R"({"screens": [
  {"name": "Wide", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96, "logicalBpi": 96, "dpr": 1},
  {"name": "Small", "x": 1366, "y": 0, "width": 1280, "height": 720, "logicalDpi": 96, "logicalBpi": 96, "dpr": 1}]})");
    // Closing flushes the text to disk, where the platform plugin reads it when the application is
    // constructed.
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    QApplication app(argc, argv);
    if (QGuiApplication::screens().size() != 2)
        qFatal("the offscreen platform did not take the two screens");
    TestWindowFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowfit.moc"
