/*
 * Checks that Qt's own button and menu captions appear in Arabic once the translations are
 * installed, and that Arabic captions lose their shortcut ampersand while Latin ones keep it. Two
 * tests install the translations on the running application and then look at real captions; the
 * third feeds strings straight to the function that strips the ampersand.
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
        // Comes before the box is built, because the buttons take their captions when they are
        // created. The next test installs again on the same application, so a repeated call must
        // succeed too.
        QVERIFY(installArabicQtTranslations(*QCoreApplication::instance()));
        QMessageBox box(QMessageBox::Information, QString(), QStringLiteral("نص"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')), QStringLiteral("موافق"));
    }

    // Qt's Arabic captions come without the shortcut underline, which would cut their letters.
    void arabicCaptionsHaveNoUnderline()
    {
        QVERIFY(installArabicQtTranslations(*QCoreApplication::instance()));
        QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("نص"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll | QMessageBox::NoToAll);
        for (QAbstractButton* button : box.buttons())
            QVERIFY2(!button->text().contains(QLatin1Char('&')), qPrintable(button->text()));
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("نعم"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("لا"));
        // translate() returns the source text when it finds no translation. That text contains an
        // ampersand, so the check below fails for a missing translation as well.
        const QString undo = QCoreApplication::translate("QLineEdit", "&Undo"); // the text boxes' menu
        QVERIFY(!undo.isEmpty() && !undo.contains(QLatin1Char('&')));
    }

    void withoutArabicMnemonic_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Arabic") << QStringLiteral("&نعم") << QStringLiteral("نعم");
        QTest::newRow("inside a word") << QStringLiteral("ن&عم للكلّ") << QStringLiteral("نعم للكلّ");
        // A doubled ampersand stands for a literal one, so it shrinks to one instead of vanishing.
        QTest::newRow("an ampersand") << QStringLiteral("حفظ && طباعة") << QStringLiteral("حفظ & طباعة");
        QTest::newRow("Latin keeps its shortcut") << QStringLiteral("&Yes") << QStringLiteral("&Yes");
    }
    void withoutArabicMnemonic()
    {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        // The leading :: is needed: inside the class the plain name means this test slot, which
        // hides the free function.
        QCOMPARE(::withoutArabicMnemonic(caption), shown);
    }
};

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
