/*
 * Checks PasswordHash against two kinds of stored value: Argon2id strings made by hash, and plain
 * text kept from before. The stored value goes first into verify and the typed password second,
 * and isHash tells the two kinds apart. Functions ending in _data supply rows that the test of the
 * same name fetches by column name, running once per row.
 */
#include "platform/credentials/PasswordHash.h"

#include <QtTest/QtTest>

class tst_PasswordHash : public QObject
{
    Q_OBJECT

private slots:
    void hashVerifiesItsPassword_data();
    void hashVerifiesItsPassword();
    void hashIsSaltedAndSelfDescribing();
    void wrongPasswordsFailAgainstAHash_data();
    void wrongPasswordsFailAgainstAHash();
    void legacyPlainTextComparesExactly_data();
    void legacyPlainTextComparesExactly();
    void damagedHashNeverVerifies();
};

// Non-Latin text, a trailing blank and an empty password must all survive the round trip; even the
// empty one gives a non-empty hash.
void tst_PasswordHash::hashVerifiesItsPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("ascii") << QStringLiteral("s3cret!");
    QTest::newRow("arabic") << QStringLiteral("كلمة السر");
    QTest::newRow("trailing blank") << QStringLiteral("pass ");
    QTest::newRow("empty") << QString();
}

void tst_PasswordHash::hashVerifiesItsPassword()
{
    QFETCH(QString, password);
    const QString stored = PasswordHash::hash(password);
    QVERIFY(!stored.isEmpty());
    QVERIFY(PasswordHash::isHash(stored));
    QVERIFY(PasswordHash::verify(stored, password));
}

// Equal passwords must give different strings, yet verify needs nothing besides the stored string,
// because the salt and parameters travel inside it.
void tst_PasswordHash::hashIsSaltedAndSelfDescribing()
{
    const QString first = PasswordHash::hash(QStringLiteral("same"));
    const QString second = PasswordHash::hash(QStringLiteral("same"));
    QVERIFY(first.startsWith(QLatin1String("$argon2id$")));
    QVERIFY(first != second);
    QVERIFY(!first.contains(QLatin1String("same")));
    QVERIFY(PasswordHash::verify(second, QStringLiteral("same")));
    // Fits the TblUsers.PassWord column.
    QVERIFY(first.size() <= 255);
}

// Each row is a near miss of "secret", so trimming blanks, ignoring case or comparing only a
// prefix would let one through.
void tst_PasswordHash::wrongPasswordsFailAgainstAHash_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("other") << QStringLiteral("other");
    QTest::newRow("case") << QStringLiteral("Secret");
    QTest::newRow("trailing blank") << QStringLiteral("secret ");
    QTest::newRow("leading blank") << QStringLiteral(" secret");
    QTest::newRow("prefix") << QStringLiteral("secre");
    QTest::newRow("empty") << QString();
}

void tst_PasswordHash::wrongPasswordsFailAgainstAHash()
{
    QFETCH(QString, typed);
    // Static, so the deliberately slow hash is computed once and shared by all rows.
    static const QString stored = PasswordHash::hash(QStringLiteral("secret"));
    QVERIFY(!PasswordHash::verify(stored, typed));
}

// Blanks count on either side, typed or stored. An empty stored value accepts an empty password.
void tst_PasswordHash::legacyPlainTextComparesExactly_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("same") << QStringLiteral("1234") << QStringLiteral("1234") << true;
    QTest::newRow("case differs") << QStringLiteral("Admin") << QStringLiteral("admin") << false;
    QTest::newRow("trailing blank typed") << QStringLiteral("1234") << QStringLiteral("1234 ")
                                          << false;
    QTest::newRow("trailing blank stored") << QStringLiteral("1234 ") << QStringLiteral("1234")
                                           << false;
    QTest::newRow("both empty") << QString() << QString() << true;
    QTest::newRow("arabic") << QStringLiteral("سر") << QStringLiteral("سر") << true;
}

void tst_PasswordHash::legacyPlainTextComparesExactly()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    // Makes sure the row is really treated as plain text, so that verify isn't tested on a hash by
    // accident.
    QVERIFY(!PasswordHash::isHash(stored));
    QCOMPARE(PasswordHash::verify(stored, typed), accepted);
}

void tst_PasswordHash::damagedHashNeverVerifies()
{
    QString stored = PasswordHash::hash(QStringLiteral("secret"));
    // Cuts the end of the encoded digest but leaves the prefix, so the value still looks like a
    // hash.
    stored.chop(4);
    QVERIFY(!PasswordHash::verify(stored, QStringLiteral("secret")));
    // Stored and typed text are identical here, so a fallback to plain comparison would accept
    // them. A value with the hash prefix must fail when it can't be parsed.
    QVERIFY(!PasswordHash::verify(QStringLiteral("$argon2id$"), QStringLiteral("$argon2id$")));
    QVERIFY(!PasswordHash::verify(QStringLiteral("$argon2id$v=19$garbage"), QString()));
}

// No window is involved, so the guiless macro runs the tests with a QCoreApplication.
QTEST_GUILESS_MAIN(tst_PasswordHash)
#include "tst_passwordhash.moc"
