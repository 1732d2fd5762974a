/*
 * Checks the destructive question in both prompters: the real message box must answer No to Enter
 * and Escape, and the scripted prompter must answer from its queue and record what was asked.
 */
#include "platform/dialogs/Prompter.h"

#include <QApplication>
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
        // confirmDestructive() blocks until the box closes, so the key press is queued first and
        // runs inside the box's event loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // Enter presses the default button, so No must be the default.
            QVERIFY(box->defaultButton() == box->button(QMessageBox::No));
            QTest::keyClick(box, Qt::Key(key));
        });
        QCOMPARE(prompter.confirmDestructive(nullptr, QStringLiteral("حذف المريض؟")), Prompter::Answer::No);
    }

    void scriptedPrompterRecordsDestructiveQuestions()
    {
        ScriptedPrompter scripted;
        // Queued before the question, because the answer is taken while confirmDestructive() runs.
        scripted.queueAnswer(Prompter::Answer::No);
        QCOMPARE(Prompter::instance().confirmDestructive(nullptr, QStringLiteral("حذف؟")), Prompter::Answer::No);
        QCOMPARE(scripted.shown().size(), 1);
        QVERIFY(scripted.shown().first().kind == ScriptedPrompter::Kind::DestructiveQuestion);
    }
};

QTEST_MAIN(TestPrompter)
#include "tst_prompter.moc"
