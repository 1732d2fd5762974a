/*
 * Checks that installing the Arabic Qt translations changes the text of a message box's standard
 * buttons.
 */
#include "platform/dialogs/QtTranslations.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

class TestQtTranslations : public QObject
{
    Q_OBJECT
private slots:
    void standardButtonsReadArabic()
    {
        QVERIFY(installArabicQtTranslations(*QCoreApplication::instance()));
        QMessageBox box(QMessageBox::Information, QString(), QStringLiteral("نص"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        // The text may hold an & marking the shortcut letter, so it is dropped before comparing.
        QCOMPARE(box.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')), QStringLiteral("موافق"));
    }
};

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
