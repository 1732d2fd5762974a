// An error the database layer passes over without a message (a failing before-connect handler:
// the opening goes on) is logged under "cuspwell.platform.db" at info level: seen when
// QT_LOGGING_RULES asks for it, never printed in a normal run.
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const char* const kChildVariable = "CUSPWELL_ERRORLOG_CHILD";
const QString kFailure = QStringLiteral("تعذرت قراءة إعدادات الاتصال");

// Opens an empty SQLite file through a before-connect handler that fails; true when it opened.
bool openPastAFailingHandler()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Data.db")));
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    DbConnection connection(QStringLiteral("errorlog"));
    connection.setSettings({QStringLiteral("SQLite"), file.fileName(), {}, {}, {}});
    QObject::connect(&connection, &DbConnection::beforeConnect, [] { throw DbError(kFailure); });
    connection.open();
    return connection.isOpen();
}

struct Logged
{
    QString category;
    QtMsgType type;
    QString message;
};
QList<Logged> logged;

void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    logged.append({QString::fromUtf8(context.category), type, message});
}
} // namespace

class TestErrorLog : public QObject
{
    Q_OBJECT

private slots:
    // main() set QT_LOGGING_RULES to the category's info messages, as a user switches them on.
    void loggedUnderItsCategory()
    {
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(record);
        const bool opened = openPastAFailingHandler();
        qInstallMessageHandler(previous);
        QVERIFY(opened);
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged.first().category, QStringLiteral("cuspwell.platform.db"));
        QCOMPARE(logged.first().type, QtInfoMsg);
        QVERIFY2(logged.first().message.contains(kFailure), qPrintable(logged.first().message));
    }

    // The same opening run as a program of its own under the rules of each row.
    void printedOnlyWhenTheRulesAskForIt_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("printed");
        QTest::newRow("a normal run") << QString() << false;
        QTest::newRow("another subsystem's info") << QStringLiteral("cuspwell.data.info=true") << false;
        QTest::newRow("the category's debug only") << QStringLiteral("cuspwell.platform.db.debug=true") << false;
        QTest::newRow("the category's info") << QStringLiteral("cuspwell.platform.db.info=true") << true;
        QTest::newRow("every category of the program") << QStringLiteral("cuspwell.*.info=true") << true;
    }

    void printedOnlyWhenTheRulesAskForIt()
    {
        QFETCH(QString, rules);
        QFETCH(bool, printed);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        env.remove(QStringLiteral("QT_LOGGING_CONF"));
        if (!rules.isEmpty())
            env.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
        env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{category}|%{type}|%{message}"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0); // opened all the same
        const QString errors = QString::fromUtf8(child.readAllStandardError());
        QCOMPARE(errors.contains(QStringLiteral("cuspwell.platform.db|info|")), printed);
        QCOMPARE(errors.contains(kFailure), printed);
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        QCoreApplication app(argc, argv);
        return openPastAFailingHandler() ? 0 : 1;
    }
    // Before the application exists, which is when the rules are read.
    qputenv("QT_LOGGING_RULES", "cuspwell.platform.db.info=true");
    QCoreApplication app(argc, argv);
    TestErrorLog test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorlog.moc"
