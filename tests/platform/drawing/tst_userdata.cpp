/*
 * Checks a small list of key and value records that keeps its order. Lookup, change and delete
 * work on the first record whose key matches exactly. Adding refuses a key already present, but
 * renaming a key or setting the whole list can leave the same key twice, and the tests fix what
 * happens then.
 */
#include "platform/drawing/UserData.h"

#include <QtTest>

class TestUserData : public QObject
{
    Q_OBJECT

private:
    static QStringList keys(const TUserData& d)
    {
        // Joins each record as "key=value", so that one comparison covers keys, values and order.
        QStringList out;
        for (const TUserDataRec& r : d.UserDataRecord())
            out << r.Key + '=' + r.Value;
        return out;
    }

private slots:
    void addKeepsTheFirstValue()
    {
        TUserData d;
        QCOMPARE(d.GetCount(), 0);
        QVERIFY(d.AddKeyandValue("Tooth", "11"));
        QVERIFY(!d.AddKeyandValue("Tooth", "12"));
        QCOMPARE(d.GetValueByKey("Tooth"), QStringLiteral("11"));
        QVERIFY(d.AddKeyandValue("tooth", "13")); // keys are case-sensitive
        QCOMPARE(d.GetCount(), 2);
        // Empty text is a key like any other and is also accepted only once.
        QVERIFY(d.AddKeyandValue("", "empty key"));
        QVERIFY(!d.AddKeyandValue("", "again"));
        QCOMPARE(keys(d), (QStringList{"Tooth=11", "tooth=13", "=empty key"}));
    }

    void changeValue()
    {
        TUserData d;
        d.AddKeyandValue("a", "1");
        QVERIFY(d.ChangeValueByKey("a", "2"));
        // A key that is not found is reported with false, and nothing is added.
        QVERIFY(!d.ChangeValueByKey("A", "3"));
        QCOMPARE(keys(d), QStringList{"a=2"});
    }

    void renameToAnExistingKeyLeavesTwo()
    {
        TUserData d;
        d.AddKeyandValue("a", "1");
        d.AddKeyandValue("b", "2");
        // Renaming does not look for an existing "a". The lookup then sees the first one, "1", and
        // deleting "a" removes just that one, which brings "2" to light.
        QVERIFY(d.ReNameKey("b", "a"));
        QCOMPARE(keys(d), (QStringList{"a=1", "a=2"}));
        QCOMPARE(d.GetValueByKey("a"), QStringLiteral("1"));
        // No key "b" is left after the rename.
        QVERIFY(!d.ReNameKey("b", "c"));
        QVERIFY(d.DeleteRecordByKey("a"));
        QCOMPARE(d.GetValueByKey("a"), QStringLiteral("2"));
    }

    void deleteFirstOfThreeKeepsOrder()
    {
        TUserData d;
        d.AddKeyandValue("a", "1");
        d.AddKeyandValue("b", "2");
        d.AddKeyandValue("c", "3");
        QVERIFY(d.DeleteRecordByKey("a"));
        QCOMPARE(keys(d), (QStringList{"b=2", "c=3"}));
        QVERIFY(!d.DeleteRecordByKey("a"));
        // The numbers close up after a deletion: "b" moves from 1 to 0.
        QCOMPARE(d.GetKeyByNo(0), QStringLiteral("b"));
    }

    void getKeyByNo_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        // A number outside 0..count-1 gives empty text, on either side of the range.
        QTest::newRow("-1") << -1 << "";
        QTest::newRow("0") << 0 << "x";
        QTest::newRow("1") << 1 << "y";
        QTest::newRow("count") << 2 << "";
        QTest::newRow("far") << 1000 << "";
    }

    void getKeyByNo()
    {
        QFETCH(int, index);
        QFETCH(QString, key);
        TUserData d;
        d.AddKeyandValue("x", "1");
        d.AddKeyandValue("y", "2");
        QCOMPARE(d.GetKeyByNo(index), key);
    }

    void missingKeyGivesEmptyText()
    {
        TUserData d;
        QVERIFY(d.GetValueByKey("none").isEmpty());
        d.AddKeyandValue("k", "v");
        // Blanks are not trimmed: "k " is not "k".
        QVERIFY(d.GetValueByKey("k ").isEmpty());
    }

    void clearAssignAndRecords()
    {
        TUserData a;
        a.AddKeyandValue("a", "1");
        a.AddKeyandValue("b", "2");
        TUserData b;
        b.AddKeyandValue("z", "9");
        // Replaces the old content, so "z" is gone.
        b.Assign(a);
        QCOMPARE(keys(b), keys(a));
        a.ChangeValueByKey("a", "changed");
        QCOMPARE(b.GetValueByKey("a"), QStringLiteral("1")); // copies, not shared
        // Takes the records as given, with both "p" entries.
        b.setUserDataRecord({{"p", "q"}, {"p", "r"}});
        QCOMPARE(keys(b), (QStringList{"p=q", "p=r"}));
        b.ClearAll();
        QCOMPARE(b.GetCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestUserData)
#include "tst_userdata.moc"
