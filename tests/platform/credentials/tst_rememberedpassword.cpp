/*
 * Checks that RememberedPassword fails cleanly and within a bounded time when no keyring can be
 * reached. The bus address is pointed at a path under /nonexistent before the first test runs, and
 * each test then builds its own object with its own timeout. Storing has to report failure and
 * leave an error text, while reading has to give an empty string.
 */
#include "platform/credentials/RememberedPassword.h"

#include <QElapsedTimer>
#include <QtTest>

// Runs where no keyring answers (no Secret Service on the bus, or no bus at all).
class TestRememberedPassword : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Make sure no session keyring of the person running the tests is reached.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/cuspwell-test-bus");
    }

    void storeFailsWithoutKeyring()
    {
        RememberedPassword remembered(QStringLiteral("CuspwellTest"), 3000);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!remembered.store(QStringLiteral("admin"), QStringLiteral("s3cret-value")));
        QVERIFY(!remembered.lastError().isEmpty());
        QVERIFY2(!remembered.lastError().contains(QStringLiteral("s3cret-value")), "the error must not carry the password");
        // Leaves two seconds on top of the 3000 timeout, so a slow machine passes but a call that
        // ignores the timeout does not.
        QVERIFY(clock.elapsed() < 5000);
    }

    void readGivesEmptyWithoutKeyring()
    {
        RememberedPassword remembered(QStringLiteral("CuspwellTest"), 3000);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(remembered.read(QStringLiteral("admin")), QString());
        QVERIFY(clock.elapsed() < 5000);
    }

    void forgetDoesNotCrashWithoutKeyring()
    {
        RememberedPassword remembered(QStringLiteral("CuspwellTest"), 3000);
        remembered.forget(QStringLiteral("admin"));
        QCOMPARE(remembered.read(QStringLiteral("admin")), QString());
    }

    void shortTimeoutReturnsQuickly()
    {
        RememberedPassword remembered(QStringLiteral("CuspwellTest"), 50);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!remembered.store(QStringLiteral("u"), QStringLiteral("p")));
        QCOMPARE(remembered.read(QStringLiteral("u")), QString());
        // Store and read share this limit: two waits of 50 come to about 100, which leaves ample
        // room for start-up costs.
        QVERIFY(clock.elapsed() < 2000);
    }
};

QTEST_GUILESS_MAIN(TestRememberedPassword)
#include "tst_rememberedpassword.moc"
