#include "platform/dialogs/Prompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestPrompter : public QObject
{
    Q_OBJECT
private slots:
    // Enter and Escape on a destructive question both answer No.
    void destructiveQuestionDefaultsToNo_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void destructiveQuestionDefaultsToNo()
    {
        QFETCH(int, key);
        QtPrompter prompter;
        QString defaultText;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QVERIFY(box->defaultButton() == box->button(QMessageBox::No));
            QTest::keyClick(box, Qt::Key(key));
        });
        QCOMPARE(prompter.confirmDestructive(nullptr, QStringLiteral("حذف المريض؟")), Prompter::Answer::No);
    }

    // The buttons read the program's Arabic words, without a shortcut underline cutting them.
    void buttonsReadArabicWithoutUnderline_data()
    {
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<bool>("withCancel");
        QTest::newRow("question") << false << false;
        QTest::newRow("question with cancel") << false << true;
        QTest::newRow("destructive question") << true << false;
    }
    void buttonsReadArabicWithoutUnderline()
    {
        QFETCH(bool, destructive);
        QFETCH(bool, withCancel);
        QtPrompter prompter;
        QStringList captions;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (const auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
                if (box->button(button))
                    captions << box->button(button)->text();
            }
            box->button(QMessageBox::No)->click();
        });
        if (destructive)
            prompter.confirmDestructive(nullptr, QStringLiteral("حذف؟"));
        else
            prompter.question(nullptr, QStringLiteral("متابعة؟"), {}, withCancel);
        QStringList expected{QStringLiteral("نعم"), QStringLiteral("لا")};
        if (withCancel)
            expected << QStringLiteral("إلغاء");
        QCOMPARE(captions, expected);
    }

    // A password typed into the password box shows as dots.
    void aPasswordBoxHidesWhatIsTyped()
    {
        QtPrompter prompter;
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        QStringList captions;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* line = dialog->findChild<QLineEdit*>();
            QVERIFY(line);
            echo = line->echoMode();
            for (auto* button : dialog->findChildren<QPushButton*>())
                captions << button->text();
            QTest::keyClicks(line, QStringLiteral("start 1"));
            QTest::keyClick(line, Qt::Key_Return);
        });
        const Prompter::Input typed = prompter.inputPassword(nullptr, QStringLiteral("مستخدم جديد"), QStringLiteral("كلمة المرور"));
        QCOMPARE(echo, QLineEdit::Password);
        QVERIFY(typed.accepted);
        QCOMPARE(typed.text, QStringLiteral("start 1"));
        captions.sort();
        QCOMPARE(captions, (QStringList{QStringLiteral("إلغاء"), QStringLiteral("موافق")}));
    }

    void scriptedPrompterRecordsDestructiveQuestions()
    {
        ScriptedPrompter scripted;
        scripted.queueAnswer(Prompter::Answer::No);
        QCOMPARE(Prompter::instance().confirmDestructive(nullptr, QStringLiteral("حذف؟")), Prompter::Answer::No);
        QCOMPARE(scripted.shown().size(), 1);
        QVERIFY(scripted.shown().first().kind == ScriptedPrompter::Kind::DestructiveQuestion);
    }
};

QTEST_MAIN(TestPrompter)
#include "tst_prompter.moc"
