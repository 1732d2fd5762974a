/*
 * Exercises the lowest layer of the drawing format: ByteReader on bytes laid out by the fixture
 * builder, ByteWriter by reading its output back, and AnsiCodePage in both directions. A slot
 * ending in _data fills a table, and Qt Test runs the slot of the same name once per row, fetching
 * the columns by name. Each run builds its own bytes and reader, so nothing carries over between
 * rows. Rows for malformed input expect DrawingFormatError and return before the checks on result
 * and position, so their remaining columns are only placeholders.
 */
#include "chart/drawingfile/ByteReader.h"
#include "chart/drawingfile/ByteWriter.h"
#include "platform/drawing/AnsiCodePage.h"
#include "tests/chart/drawingfile/FixtureBuilder.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace fixture;

class TestPrimitives : public QObject
{
    Q_OBJECT

private slots:
    void strings_data()
    {
        QTest::addColumn<qint32>("length");
        QTest::addColumn<int>("available");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("textLength");
        QTest::addColumn<qint64>("consumed");
        QTest::newRow("0") << 0 << 10 << true << 0 << qint64(4);
        QTest::newRow("255") << 255 << 255 << true << 255 << qint64(259);
        // Only the low byte of the stored 32-bit length counts: 256 gives 0, 300 gives 300 - 256 =
        // 44, and -1 gives 255. The bytes consumed are the 4 of the length plus the text, so the
        // next row ends at 4 + 44 = 48.
        QTest::newRow("256 reads nothing") << 256 << 10 << true << 0 << qint64(4);
        QTest::newRow("300 reads 44") << 300 << 300 << true << 44 << qint64(48);
        QTest::newRow("-1 reads 255") << -1 << 255 << true << 255 << qint64(259);
        // Both failing rows are one byte short: 20 finds 19 bytes, and 300, reduced to 44, finds
        // 43.
        QTest::newRow("cut short") << 20 << 19 << false << 0 << qint64(0);
        QTest::newRow("300 cut short") << 300 << 43 << false << 0 << qint64(0);
    }

    void strings()
    {
        QFETCH(qint32, length);
        QFETCH(int, available);
        QFETCH(bool, ok);
        QFETCH(int, textLength);
        QFETCH(qint64, consumed);
        Bytes b;
        b.i32(length);
        for (int i = 0; i < available; ++i)
            b.u8(quint8('a' + i % 26));
        ByteReader in(b.data);
        if (!ok) {
            QVERIFY_THROWS_EXCEPTION(DrawingFormatError, in.readString());
            return;
        }
        const QString text = in.readString();
        QCOMPARE(text.size(), textLength);
        QCOMPARE(in.position(), consumed);
        // front() needs a non-empty text. The payload starts with 'a', so this also shows that
        // reading began right after the length.
        if (textLength > 0)
            QCOMPARE(text.front(), QChar('a'));
    }

    void fixedText_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("spaces") << QByteArray("Crystal Component").leftJustified(64, ' ') << "Crystal Component";
        QTest::newRow("NULs") << QByteArray("Crystal Component").leftJustified(64, '\0') << "Crystal Component";
        // Blanks and control characters go from the front as well as the end. The hex escape stops
        // at 01 because X is not a hex digit, so the name after it stays whole.
        QTest::newRow("leading blanks and controls")
            << QByteArray("\t \x01XP.j").leftJustified(64, ' ') << "XP.j";
        QTest::newRow("inner spaces kept") << QByteArray("a  b").leftJustified(64, '\0') << "a  b";
        QTest::newRow("all blank") << QByteArray(64, ' ') << "";
        QTest::newRow("full width") << QByteArray(64, 'x') << QString(64, 'x');
    }

    void fixedText()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, expected);
        ByteReader in(field);
        QCOMPARE(in.readFixedText(64), expected);
        // The position moves by the full field width however much is trimmed; otherwise the field
        // after it would be read from the wrong place.
        QCOMPARE(in.position(), qint64(64));
    }

    void pictures_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("outcome"); // 0 empty, 1 picture, 2 error
        QTest::addColumn<qint64>("consumed");
        const QByteArray bmp = bmp24(4, 3);
        // A size of zero or less means no picture: only the 8 bytes of the size are consumed, and
        // "next" stays unread for whatever follows.
        QTest::newRow("0") << qint64(0) << QByteArray("next") << 0 << qint64(8);
        QTest::newRow("-1") << qint64(-1) << QByteArray("next") << 0 << qint64(8);
        QTest::newRow("min int64") << std::numeric_limits<qint64>::min() << QByteArray() << 0 << qint64(8);
        QTest::newRow("bitmap") << qint64(bmp.size()) << bmp << 1 << qint64(8 + bmp.size());
        QTest::newRow("larger than what remains") << qint64(bmp.size() + 1) << bmp << 2 << qint64(0);
        // Adding this size to the current position would overflow 64 bits, so the limit only holds
        // if the size is compared with the bytes that remain.
        QTest::newRow("huge") << std::numeric_limits<qint64>::max() << bmp << 2 << qint64(0);
        QTest::newRow("not a bitmap") << qint64(60) << QByteArray(60, 'x') << 2 << qint64(0);
        QByteArray cut = bmp;
        // The size field matches the shortened payload here, so the error has to come from
        // comparing the bitmap's own dimensions with its pixel data.
        cut.chop(4);
        QTest::newRow("pixels missing") << qint64(cut.size()) << cut << 2 << qint64(0);
        QByteArray wide = bmp;
        // Byte 18 of a BMP file holds the width: 14 bytes of file header, then 4 into the info
        // header. 1 << 20 claims 1048576 pixels per row with data for only 4.
        qToLittleEndian<qint32>(1 << 20, wide.data() + 18);
        QTest::newRow("claims a huge width") << qint64(wide.size()) << wide << 2 << qint64(0);
        QByteArray deep = bmp;
        // Byte 28 of a BMP file holds the bits per pixel, and 7 is not a depth the format knows.
        qToLittleEndian<quint16>(7, deep.data() + 28);
        QTest::newRow("odd depth") << qint64(deep.size()) << deep << 2 << qint64(0);
    }

    void pictures()
    {
        QFETCH(qint64, size);
        QFETCH(QByteArray, payload);
        QFETCH(int, outcome);
        QFETCH(qint64, consumed);
        Bytes b;
        b.i64(size).raw(payload);
        ByteReader in(b.data);
        if (outcome == 2) {
            QVERIFY_THROWS_EXCEPTION(DrawingFormatError, in.readPicture());
            return;
        }
        const TPicture picture = in.readPicture();
        QCOMPARE(picture.isEmpty(), outcome == 0);
        QCOMPARE(in.position(), consumed);
        if (outcome == 1) {
            QCOMPARE(picture.image().size(), QSize(4, 3));
            // BMP stores blue first. Three different channel values make a swap of red and blue
            // visible, since it would give 10, 20, 30.
            QCOMPARE(picture.image().pixelColor(0, 0), QColor(30, 20, 10));
        }
    }

    void extended_data()
    {
        QTest::addColumn<double>("value");
        // The values from here to 1/1024 are exact in single precision, so narrowing them to float
        // loses nothing. 1e300 fits a double and the 80-bit form but not a float, and must come
        // out as infinity.
        QTest::newRow("0") << 0.0;
        QTest::newRow("1") << 1.0;
        QTest::newRow("-2.5") << -2.5;
        QTest::newRow("1234.0625") << 1234.0625;
        QTest::newRow("small") << 1.0 / 1024;
        QTest::newRow("beyond single") << 1e300;
    }

    void extended()
    {
        QFETCH(double, value);
        Bytes b;
        b.ext80(value);
        ByteReader in(b.data);
        const float read = in.readExt80();
        if (std::fabs(value) > std::numeric_limits<float>::max())
            QVERIFY(std::isinf(read));
        else
            QCOMPARE(read, float(value));
        QCOMPARE(in.position(), qint64(10));
    }

    void counts_data()
    {
        QTest::addColumn<qint32>("count");
        QTest::addColumn<int>("available");
        QTest::addColumn<qint32>("expected"); // -1: error
        // The count is checked against the bytes left at 4 per item: 3 * 4 = 12 fits into 12,
        // while 4 * 4 = 16 does not. A negative count is no error and reads as 0. For the largest
        // qint32 the product no longer fits 32 bits, and it must still be refused.
        QTest::newRow("negative reads as none") << -5 << 0 << 0;
        QTest::newRow("fits") << 3 << 12 << 3;
        QTest::newRow("does not fit") << 4 << 12 << -1;
        QTest::newRow("huge") << std::numeric_limits<qint32>::max() << 100 << -1;
    }

    void counts()
    {
        QFETCH(qint32, count);
        QFETCH(int, available);
        QFETCH(qint32, expected);
        Bytes b;
        b.i32(count).raw(QByteArray(available, '\0'));
        ByteReader in(b.data);
        if (expected < 0)
            QVERIFY_THROWS_EXCEPTION(DrawingFormatError, in.readCount(4));
        else
            QCOMPARE(in.readCount(4), expected);
    }

    void writerStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint32>("storedLength");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("255") << QString(255, 'z') << 255;
        // The writer has to cut the text itself: a stored length of 300 would read back as 44 and
        // leave the rest of the text to be taken for the next field.
        QTest::newRow("300 cut to 255") << QString(300, 'z') << 255;
        // Eleven characters including the blank, one byte each in the code page, so the stored
        // length equals the character count.
        QTest::newRow("arabic") << QStringLiteral("أسنان لبنية") << 11;
    }

    void writerStrings()
    {
        QFETCH(QString, text);
        QFETCH(qint32, storedLength);
        ByteWriter out;
        out.writeString(text);
        QCOMPARE(out.bytes().size(), 4 + storedLength);
        QCOMPARE(qFromLittleEndian<qint32>(out.bytes().constData()), storedLength);
        ByteReader in(out.bytes());
        QCOMPARE(in.readString(), text.left(255));
    }

    void writerFixedText()
    {
        ByteWriter out;
        out.writeFixedText("XP.j", 16);
        // The four letters are filled up with blanks to the width of 16, not with NULs, and no
        // length is stored in front.
        QCOMPARE(out.bytes(), QByteArray("XP.j            "));
    }

    // C++ leaves the conversion of a double beyond float's range undefined, so the stored result
    // is pinned here: infinity with the sign of the value.
    void writerSingleOutOfRange()
    {
        ByteWriter out;
        out.writeFloat32(1e300);
        out.writeFloat32(-1e300);
        ByteReader in(out.bytes());
        QCOMPARE(in.readFloat32(), std::numeric_limits<float>::infinity());
        QCOMPARE(in.readFloat32(), -std::numeric_limits<float>::infinity());
    }

    void codePage()
    {
        const QString text = QStringLiteral("abc \u0627\u0644\u0633\u0646 \u060C\u061F \u00E9");
        const QByteArray bytes = AnsiCodePage::encode(text);
        // Latin letters, Arabic letters and Arabic punctuation share the code page at one byte per
        // character, so both sizes agree.
        QCOMPARE(bytes.size(), text.size());
        QCOMPARE(AnsiCodePage::decode(bytes), text);
        // A character without a place in the code page becomes a question mark; it is neither
        // dropped nor an error.
        QCOMPARE(AnsiCodePage::encode(QStringLiteral("A\u4E2D")), QByteArray("A?"));
        // All 128 bytes from 0x80 up must decode to different characters, or encoding could not
        // bring each one back.
        QByteArray all(128, '\0');
        for (int i = 0; i < 128; ++i)
            all[i] = char(0x80 + i);
        QCOMPARE(AnsiCodePage::encode(AnsiCodePage::decode(all)), all);
    }
};

QTEST_GUILESS_MAIN(TestPrimitives)
#include "tst_primitives.moc"
