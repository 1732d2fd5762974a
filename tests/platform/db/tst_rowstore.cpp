/*
 * Checks that a RowStore gives back what was put into it, whether a row is built cell by cell and
 * closed with endRow, appended whole, or changed later with setValue. Values are compared through
 * verifySame, which is stricter than QVariant's own ==. Some tests use thousands of rows so that
 * text spreads over several chunks, and then overwrite, destroy or move the store to show that
 * other cells and texts already read are untouched. The last tests feed raw UTF-8, valid and
 * broken, and hold the result against Qt's decoder or against written-out replacement characters.
 */
#include "platform/db/RowStore.h"

#include <QDateTime>
#include <QStringDecoder>
#include <QTimeZone>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(QVariant)

// A value read back from the store: the same type and the same value as the one put in.
static void verifySame(const QVariant& read, const QVariant& given)
{
    // A failed QCOMPARE returns from this helper only. The test is marked as failed, but its
    // caller goes on with the next value.
    QCOMPARE(read.isValid(), given.isValid());
    QCOMPARE(read.metaType(), given.metaType());
    QCOMPARE(read.isNull(), given.isNull());
    // QDateTime's == compares moments, so 10:30 at +03:00 would equal 07:30 in UTC. Comparing the
    // day, clock time, kind of time and offset keeps the two apart.
    if (given.metaType().id() == QMetaType::QDateTime) {
        const QDateTime a = read.toDateTime();
        const QDateTime b = given.toDateTime();
        QCOMPARE(a.isValid(), b.isValid());
        QCOMPARE(a.date(), b.date());
        QCOMPARE(a.time(), b.time());
        QCOMPARE(a.timeSpec(), b.timeSpec());
        // An invalid date-time has no meaningful offset, so there is nothing to compare.
        if (b.isValid())
            QCOMPARE(a.offsetFromUtc(), b.offsetFromUtc());
        return;
    }
    QCOMPARE(read, given);
    // A null QString and an empty one are equal under ==, so a store that confused them would pass
    // the line above.
    if (given.metaType().id() == QMetaType::QString)
        QCOMPARE(read.toString().isNull(), given.toString().isNull());
}

class TestRowStore : public QObject
{
    Q_OBJECT

private slots:
    void valuesComeBackAsTheyWereGiven_data()
    {
        QTest::addColumn<QVariant>("value");
        // Five characters more than kMaxChunk, so this text cannot fit into a chunk of that size.
        const QString longText(int(RowStore::kMaxChunk) + 5, QLatin1Char('x'));
        QTest::newRow("invalid") << QVariant();
        QTest::newRow("null text") << QVariant(QMetaType::fromType<QString>());
        QTest::newRow("null date-time") << QVariant(QMetaType::fromType<QDateTime>());
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("text") << QVariant(QStringLiteral("Ahmad"));
        QTest::newRow("arabic text") << QVariant(QString::fromUtf8("\xd8\xb3\xd8\xa7\xd8\xb1\xd8\xa9"));
        QTest::newRow("text longer than a chunk") << QVariant(longText);
        // The size is 2^53 + 1, which a double cannot hold, so a store that kept numbers as
        // doubles would change it.
        QTest::newRow("qlonglong") << QVariant(qlonglong(-9007199254740993LL));
        QTest::newRow("int") << QVariant(int(-7));
        // Above the largest int, 2147483647; read back through an int it would turn negative.
        QTest::newRow("uint") << QVariant(uint(4000000000U));
        QTest::newRow("double") << QVariant(0.1);
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("bytes") << QVariant(QByteArray("\0\1\2", 3));
        QTest::newRow("day") << QVariant(QDate(2024, 3, 31));
        // The variant itself is not null here, it holds a QDate that is not valid. That must stay
        // different from a null and from an invalid variant.
        QTest::newRow("invalid day") << QVariant(QDate());
        QTest::newRow("time") << QVariant(QTime(10, 45, 12));
        // In UTC this is 21:30 on the day before, so a store that kept just the moment would lose
        // the day and the offset.
        QTest::newRow("date-time at an offset")
            << QVariant(QDateTime(QDate(2024, 3, 31), QTime(0, 30), Qt::OffsetFromUTC, 3 * 3600));
        // This lies 995 milliseconds before the start of 1970, so it checks that a negative count
        // with a part of a second survives.
        QTest::newRow("date-time in UTC") << QVariant(QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 5), Qt::UTC));
        QTest::newRow("local date-time") << QVariant(QDateTime(QDate(2024, 5, 3), QTime(10, 30)));
        QTest::newRow("date-time in a zone")
            << QVariant(QDateTime(QDate(2024, 5, 3), QTime(10, 30), QTimeZone("Asia/Beirut")));
    }

    void valuesComeBackAsTheyWereGiven()
    {
        QFETCH(QVariant, value);
        // Added while building a row, appended as a row, and written over another value.
        RowStore store(3);
        // The same value takes three ways into the store: row 0 cell by cell, row 1 through
        // appendRow, row 2 through setValue. The "after" cell beside it shows a write that spills
        // over or shifts the columns.
        store.addInt(1);
        store.addVariant(value);
        store.addUtf8("after", 5);
        store.endRow();
        store.appendRow({QVariant(2), value, QVariant(QStringLiteral("after"))});
        // The cell first holds a date-time, so setValue has to replace a value that may be kept
        // quite differently from the new one.
        store.appendRow({QVariant(3), QVariant(QDateTime(QDate(2020, 1, 1), QTime(1, 0))), QVariant(QStringLiteral("after"))});
        store.setValue(2, 1, value);
        for (int row = 0; row < 3; ++row) {
            verifySame(store.value(row, 1), value);
            QCOMPARE(store.value(row, 2).toString(), QStringLiteral("after"));
            QCOMPARE(store.rowValues(row).size(), 3);
        }
        // isText is true for a QString that is not null; empty text counts as text, a null text
        // does not.
        QCOMPARE(store.isText(0, 1), value.metaType().id() == QMetaType::QString && !value.isNull());
    }

    void overwritingKeepsEveryOtherValue()
    {
        RowStore store(2);
        for (int i = 0; i < 3000; ++i) // text across several chunks
            store.appendRow({QVariant(i), QVariant(QStringLiteral("name %1").arg(i))});
        // Values of every kind written over one another in one cell.
        const QVariantList sequence{QVariant(QStringLiteral("a")), QVariant(QDateTime(QDate(2024, 1, 1), QTime(9, 0))),
                                    QVariant(5), QVariant(QByteArray("b")), QVariant(), QVariant(QStringLiteral("c"))};
        // Neighbours in the sequence differ in kind, so anything left in the cell from the value
        // before would show in the next read.
        for (const QVariant& value : sequence) {
            store.setValue(1500, 1, value);
            verifySame(store.value(1500, 1), value);
        }
        // The steps land on 0, 499, 998, 1497, 1996, 2495 and 2994, which covers both sides of the
        // overwritten row 1500.
        for (int i = 0; i < 3000; i += 499) {
            QCOMPARE(store.value(i, 0).toInt(), i);
            if (i != 1500)
                QCOMPARE(store.value(i, 1).toString(), QStringLiteral("name %1").arg(i));
        }
    }

    void rowsAreRenumberedAfterARemove()
    {
        RowStore store(1);
        for (int i = 0; i < 4; ++i)
            store.appendRow({QVariant(i)});
        // Of 0, 1, 2, 3 the second goes and the rest close up, so row 1 now reads 2 and row 2
        // reads 3.
        store.removeRow(1);
        store.removeRow(7); // out of range: nothing
        QCOMPARE(store.rowCount(), 3);
        QCOMPARE(store.value(0, 0).toInt(), 0);
        QCOMPARE(store.value(1, 0).toInt(), 2);
        QCOMPARE(store.value(2, 0).toInt(), 3);
        // appendRow returns the index of the new row, which here equals the row count before the
        // call.
        QCOMPARE(store.appendRow({QVariant(9)}), 3);
        QCOMPARE(store.value(3, 0).toInt(), 9);
        // Reading past the last row or the last column gives an invalid variant, so a caller needs
        // no range check of its own.
        QVERIFY(!store.value(4, 0).isValid());
        QVERIFY(!store.value(0, 1).isValid());
    }

    void shortAndLongRowsTakeTheColumns()
    {
        RowStore store(3);
        // A row with fewer values than columns is filled up with invalid ones, while a value past
        // the last column is dropped and does not begin the next row.
        store.appendRow({QVariant(1)});
        store.addInt(1);
        store.addInt(2);
        store.addInt(3);
        store.addInt(4); // past the columns
        store.endRow();
        QCOMPARE(store.rowCount(), 2);
        QVERIFY(!store.value(0, 2).isValid());
        QCOMPARE(store.value(1, 2).toInt(), 3);
    }

    // Texts read share the store's character chunks: they must outlive the store, stay as read
    // whatever the store does next, and never see their chunk handed to another store.
    void textsReadOutliveTheStoreAndItsReuse()
    {
        constexpr int kRows = 40000; // well past the first chunks and cell blocks
        auto first = std::make_unique<RowStore>(2);
        for (int i = 0; i < kRows; ++i) {
            const QByteArray name = "name " + QByteArray::number(i);
            first->addInt(i);
            first->addUtf8(name.constData(), name.size());
            first->endRow();
        }
        // These two texts are still held when the store is destroyed below: one stays as it was
        // read, the other has been changed.
        QString kept = first->value(kRows - 1, 1).toString();
        QString changed = first->value(7, 1).toString();
        // Appending must move the text to memory of its own. Written on in the shared chunk, "
        // changed" could run into the text of another row, which the next two checks would show.
        changed.append(QStringLiteral(" changed"));
        QCOMPARE(first->value(7, 1).toString(), QStringLiteral("name 7"));
        QCOMPARE(first->value(8, 1).toString(), QStringLiteral("name 8"));
        first.reset();

        // The next store takes the spare memory of the first and writes over all of it that no
        // text read still holds.
        RowStore second(3);
        for (int i = 0; i < kRows; ++i) {
            // Odd rows are short and even rows are full, so cells left unset in reused memory must
            // read as invalid and not as what the first store kept there.
            if (i % 2)
                second.appendRow({QVariant(i)}); // a short row
            else
                second.appendRow({QVariant(-i), QVariant(QStringLiteral("other %1").arg(i)), QVariant(i)});
        }
        QCOMPARE(kept, QStringLiteral("name %1").arg(kRows - 1));
        QCOMPARE(changed, QStringLiteral("name 7 changed"));
        for (int i = kRows - 100; i < kRows; ++i) {
            QCOMPARE(second.value(i, 0).toInt(), i % 2 ? i : -i);
            QCOMPARE(second.value(i, 1).isValid(), i % 2 == 0);
            QCOMPARE(second.value(i, 2).isValid(), i % 2 == 0);
        }

        // A text read ends where a QString ends, and can be changed where it stands once it is the
        // last holder of its chunk.
        QCOMPARE(kept.utf16()[kept.size()], u'\0');
        kept.append(QStringLiteral("!"));
        QCOMPARE(kept, QStringLiteral("name %1!").arg(kRows - 1));
        // Row 39998 is even and so has a text; it must not have changed when "!" was appended to a
        // text from the first store.
        QCOMPARE(second.value(kRows - 2, 1).toString(), QStringLiteral("other %1").arg(kRows - 2));
    }

    void aMovedStoreLeavesAnEmptyOne()
    {
        RowStore from(1);
        from.appendRow({QVariant(QStringLiteral("a"))});
        RowStore to(std::move(from));
        QCOMPARE(to.value(0, 0).toString(), QStringLiteral("a"));
        // The store that was moved from stays usable: it has no rows, keeps its column and takes
        // new rows without touching those it gave away.
        QCOMPARE(from.rowCount(), 0);
        from.appendRow({QVariant(QStringLiteral("b"))});
        QCOMPARE(from.value(0, 0).toString(), QStringLiteral("b"));
        QCOMPARE(to.value(0, 0).toString(), QStringLiteral("a"));
        // Assigning over a filled store replaces its rows and does not add to them, so one row
        // remains.
        to = std::move(from);
        QCOMPARE(to.value(0, 0).toString(), QStringLiteral("b"));
        QCOMPARE(to.rowCount(), 1);
    }

    // Stored text is decoded as Qt's UTF-8 decoder decodes a whole value, however its sequences
    // are mixed.
    void textDecodesAsQtDecodesIt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii past a word") << QByteArray("Patient number 1234567");
        QTest::newRow("arabic") << QByteArray("\xd8\xb3\xd8\xa7\xd8\xb1\xd8\xa9 \xd8\xa7\xd9\x84\xd8\xad\xd8\xb3\xd9\x86");
        QTest::newRow("three bytes") << QByteArray("1 \xe2\x82\xac, 2 \xe2\x80\xa6");
        QTest::newRow("four bytes") << QByteArray("ok \xf0\x9f\x98\x80 \xd8\xb3 after");
        // The literals here and below are split because a hex escape takes in each hex digit that
        // follows, and "b" is one.
        QTest::newRow("overlong two") << QByteArray("a\xc0\xaf" "b\xc1\xbf");
        QTest::newRow("overlong three") << QByteArray("a\xe0\x80\xaf" "b");
        // These three bytes would spell U+D800, half of a surrogate pair, which UTF-8 does not
        // allow.
        QTest::newRow("surrogate") << QByteArray("a\xed\xa0\x80" "b");
        // Decoders may treat a byte order mark at the start of a text differently from one further
        // on, so it is tried in both places.
        QTest::newRow("opening mark") << QByteArray("\xef\xbb\xbfname");
        QTest::newRow("inner mark") << QByteArray("name\xef\xbb\xbfname");
        QTest::newRow("mark after arabic") << QByteArray("\xd8\xb3\xef\xbb\xbf");
        QTest::newRow("cut two") << QByteArray("abc\xd8");
        QTest::newRow("cut three") << QByteArray("abc\xe2\x82");
        QTest::newRow("lone continuation") << QByteArray("\x80\xbf" "abcdefgh\xd8\xb3");
        QTest::newRow("zero byte") << QByteArray("a\0b", 3);
    }

    void textDecodesAsQtDecodesIt()
    {
        QFETCH(QByteArray, bytes);
        // Stateless makes the decoder finish with this one call. Otherwise it would hold back a
        // sequence cut at the end and wait for more bytes, and the "cut" rows would expect too
        // little.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString expected = decoder.decode(bytes);
        RowStore store(1);
        store.addUtf8(bytes.constData(), bytes.size());
        store.endRow();
        QCOMPARE(store.value(0, 0).toString(), expected);
    }

    void invalidUtf8IsReadAsReplacementCharacters()
    {
        RowStore store(1);
        // The byte 0xff cannot occur in UTF-8. One replacement character takes its place and the
        // letters around it stay.
        store.addUtf8("a\xff" "b", 3);
        store.endRow();
        store.addUtf8("\xd8", 1); // a cut sequence does not spill into the next value
        store.endRow();
        store.addUtf8("ok", 2);
        store.endRow();
        store.addUtf8("12345678\xd8\xb3x", 11); // a long sequence after a run of ASCII
        store.endRow();
        QCOMPARE(store.value(0, 0).toString(), QString::fromUtf16(u"a\ufffdb"));
        QCOMPARE(store.value(1, 0).toString(), QString(QChar(0xfffd)));
        QCOMPARE(store.value(2, 0).toString(), QStringLiteral("ok"));
        QCOMPARE(store.value(3, 0).toString(), QString::fromUtf16(u"12345678\u0633x"));
    }
};

// The store needs neither an application object nor an event loop, so none is made.
QTEST_APPLESS_MAIN(TestRowStore)
#include "tst_rowstore.moc"
