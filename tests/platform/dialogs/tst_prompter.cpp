/*
 * Checks what the prompter's message and input boxes show and answer, and which prompter serves a
 * call when several or none are present. The tests of real boxes queue a zero-delay timer call
 * before the blocking prompter call; it runs inside the box's event loop, reads the box, and
 * closes it. What it reads goes into locals captured by reference, which outlive the call and are
 * compared after it returns. The remaining tests open no box: they go through
 * Prompter::instance(), which yields the installed prompter, else the default one, else a fallback
 * that declines.
 */
#include "platform/dialogs/QtPrompter.h"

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
        // Enter presses the default button, while Escape takes the box's way out, so the two keys
        // reach No by different routes.
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void destructiveQuestionDefaultsToNo()
    {
        QFETCH(int, key);
        QtPrompter prompter;
        QString defaultText;
        // This must be queued before the question is asked, because confirmDestructive() does not
        // return until the box is answered.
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
            // Asking for the buttons in this fixed order makes the list independent of how the
            // platform lays them out. button() gives null for one the box lacks, such as Cancel in
            // two of the three rows.
            for (const auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
                if (box->button(button))
                    captions << box->button(button)->text();
            }
            // No is present in all three kinds of box, so clicking it ends any of them; the answer
            // itself is not checked here.
            box->button(QMessageBox::No)->click();
        });
        if (destructive)
            prompter.confirmDestructive(nullptr, QStringLiteral("حذف؟"));
        else
            prompter.question(nullptr, QStringLiteral("متابعة؟"), {}, withCancel);
        // The captions are compared whole, so a leftover ampersand would fail the test as surely
        // as a wrong word.
        QStringList expected{QStringLiteral("نعم"), QStringLiteral("لا")};
        if (withCancel)
            expected << QStringLiteral("إلغاء");
        QCOMPARE(captions, expected);
    }

    // A message box keeps a path or a Latin error text in its own order inside the Arabic line.
    void messagesKeepLatinRunsInTheirOrder()
    {
        QtPrompter prompter;
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        prompter.information(nullptr, QStringLiteral("تم حفظ نسخة احتياطية في المسار /tmp/prog2/Data.bk"));
        // U+2066 opens a left-to-right isolate and U+2069 closes it. Without the pair, the slashes
        // and dots of the path could be reordered by the right-to-left text around it.
        QCOMPARE(shown, QStringLiteral("تم حفظ نسخة احتياطية في المسار \u2066/tmp/prog2/Data.bk\u2069"));
    }

    // A password typed into the password box shows as dots.
    void aPasswordBoxHidesWhatIsTyped()
    {
        QtPrompter prompter;
        // Starts as Normal so that the check below fails if the timer call never reaches the line
        // edit.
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
            // Return in the line edit accepts the dialog, which ends the blocking inputPassword()
            // call.
            QTest::keyClick(line, Qt::Key_Return);
        });
        const Prompter::Input typed = prompter.inputPassword(nullptr, QStringLiteral("مستخدم جديد"), QStringLiteral("كلمة المرور"));
        QCOMPARE(echo, QLineEdit::Password);
        QVERIFY(typed.accepted);
        QCOMPARE(typed.text, QStringLiteral("start 1"));
        // findChildren() promises no visual order, so the captions are sorted; the expected list
        // is in code point order too.
        captions.sort();
        QCOMPARE(captions, (QStringList{QStringLiteral("إلغاء"), QStringLiteral("موافق")}));
    }

    // Without a prompter of the program's or of a test's, nothing is agreed to: the question is
    // logged, and answered as if declined.
    void withoutPrompterNothingIsAgreed_data()
    {
        // The column names the call to make, since the calls differ in arguments and result type.
        QTest::addColumn<QString>("ask");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("question") << "question" << int(Prompter::Answer::No) << QString();
        QTest::newRow("question with cancel") << "questionWithCancel" << int(Prompter::Answer::Cancel) << QString();
        QTest::newRow("destructive question") << "destructive" << int(Prompter::Answer::No) << QString();
        // The answer column is not read for the two input rows, so -1 is a filler. A declined
        // input still hands back the default text it was given.
        QTest::newRow("input box keeps its default") << "input" << -1 << "القيمة";
        QTest::newRow("password box") << "password" << -1 << QString();
    }
    void withoutPrompterNothingIsAgreed()
    {
        QFETCH(QString, ask);
        QFETCH(int, answer);
        QFETCH(QString, text);
        // Must come before the call that logs. The test also fails if no such warning arrives, so
        // this proves that the question was logged. The Arabic question mark is an ordinary
        // character in a regular expression, unlike the Latin one.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not shown: حذف؟")));
        Prompter& prompter = Prompter::instance();
        if (ask == QLatin1String("question"))
            QCOMPARE(int(prompter.question(nullptr, QStringLiteral("حذف؟"))), answer);
        else if (ask == QLatin1String("questionWithCancel"))
            QCOMPARE(int(prompter.question(nullptr, QStringLiteral("حذف؟"), {}, true)), answer);
        else if (ask == QLatin1String("destructive"))
            QCOMPARE(int(prompter.confirmDestructive(nullptr, QStringLiteral("حذف؟"))), answer);
        else {
            const Prompter::Input input = ask == QLatin1String("input")
                ? prompter.inputText(nullptr, {}, QStringLiteral("حذف؟"), QStringLiteral("القيمة"))
                : prompter.inputPassword(nullptr, {}, QStringLiteral("حذف؟"));
            QVERIFY(!input.accepted);
            QCOMPARE(input.text, text);
        }
    }

    // The program's prompter answers while no test has installed one of its own.
    void theProgramsPrompterServesUntilATestInstallsOne()
    {
        ScriptedPrompter program;
        // The constructor has just installed this prompter as the current instance. Clearing that
        // leaves it reachable through setDefault() alone, as the program's own prompter would be.
        Prompter::setInstance(nullptr);
        Prompter::setDefault(&program);
        Prompter::instance().information(nullptr, QStringLiteral("أ"));
        {
            // Installed by its constructor and withdrawn at the end of the block, after which the
            // default answers again.
            ScriptedPrompter test;
            Prompter::instance().information(nullptr, QStringLiteral("ب"));
            QCOMPARE(test.texts(), QStringList{QStringLiteral("ب")});
        }
        Prompter::instance().information(nullptr, QStringLiteral("ج"));
        // The default is held by pointer, so it is cleared before the local prompter is destroyed.
        Prompter::setDefault(nullptr);
        // The middle message went to the test's prompter and must not show up here.
        QCOMPARE(program.texts(), (QStringList{QStringLiteral("أ"), QStringLiteral("ج")}));
    }

    void scriptedPrompterRecordsDestructiveQuestions()
    {
        ScriptedPrompter scripted;
        scripted.queueAnswer(Prompter::Answer::No);
        QCOMPARE(Prompter::instance().confirmDestructive(nullptr, QStringLiteral("حذف؟")), Prompter::Answer::No);
        QCOMPARE(scripted.shown().size(), 1);
        // The kind is recorded apart from the text, so a test can tell a destructive question from
        // a plain one with the same words.
        QVERIFY(scripted.shown().first().kind == ScriptedPrompter::Kind::DestructiveQuestion);
    }
};

QTEST_MAIN(TestPrompter)
#include "tst_prompter.moc"
