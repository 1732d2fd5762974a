/*
 * Feeds the reader hand-built or deliberately damaged bytes and checks both its answer and what is
 * left in the drawing. Many cases start from file(), which puts a small XP.j drawing together with
 * the fixture functions; others patch bytes at a computed offset or build records themselves where
 * they need another class or version. Qt Test runs the private slots as tests and feeds
 * layerVisibility() and malformedShapeStopsTheLoad() from the rows of the matching _data slot. A
 * refusal shows as a false result or as a DrawingFileOpenError.
 */
#include "chart/drawingfile/DrawingFile.h"
#include "tests/chart/drawingfile/FixtureBuilder.h"
#include "tests/chart/drawingfile/SampleDrawing.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

// Loading: the edge cases of the format, failures and the state they leave.
class TestLoading : public QObject
{
    Q_OBJECT

private:
    // An "XP.j" file with the given layers and rectangles named after their ids.
    static QByteArray file(const QList<std::pair<QByteArray, qint32>>& layerList, const QList<quint32>& shapeIds,
                           qint32 visibility = 1, const QByteArray& background = {})
    {
        const Gates g("XP.j");
        Bytes b;
        header(b, "XP.j");
        drawingBlock(b, g, background);
        layers(b, layerList, visibility);
        // The layer id written after the table; a file without layers gets 0.
        b.i32(layerList.isEmpty() ? 0 : layerList.first().second);
        b.i32(shapeIds.size());
        for (quint32 id : shapeIds) {
            Base s;
            s.shapeId = id;
            s.name = "R" + QByteArray::number(id);
            b.fixed("TMyRectangle", 16);
            baseRecord(b, g, s);
        }
        return b.data;
    }

    // Returns an empty path if the file can't be opened. f is closed on return, so the bytes are
    // flushed before the caller reads them.
    static QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes)
    {
        const QString path = dir.filePath("Data.idx");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        f.write(bytes);
        return path;
    }

private slots:
    // Cuts the file at each length from 0 to one byte short and loads what remains. Every load
    // must fail with a message, clear the loading flag and leave just the complete shapes that
    // came before the cut.
    void truncatedAtEveryOffset()
    {
        TDrawing original;
        sample::build(original);
        const QByteArray bytes = DrawingFile::SaveToBytes(original);
        QList<QStringList> shapeDumps;
        for (const auto& s : original.Shapes())
            shapeDumps << sample::dump(*s);

        qsizetype lastCount = 0;
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            TDrawing d;
            DrawingLoadReport report;
            if (DrawingFile::LoadFromBytes(d, bytes.left(n), &report))
                QFAIL(qPrintable(QStringLiteral("a file cut at %1 loaded").arg(n)));
            QVERIFY(!report.error.isEmpty());
            QVERIFY(!d.IsLoading);
            QVERIFY(d.Layers.size() <= original.Layers.size());
            // A longer piece must not give fewer shapes than a shorter one.
            QVERIFY(d.ShapeCount() >= lastCount);
            lastCount = d.ShapeCount();
            // What was read so far is kept, and is what was written.
            for (qsizetype i = 0; i < d.ShapeCount(); ++i) {
                if (sample::dump(*d.ShapeAt(i)) != shapeDumps.at(i))
                    QFAIL(qPrintable(QStringLiteral("shape %1 differs after a cut at %2").arg(i).arg(n)));
            }
            for (qsizetype i = 0; i < d.Layers.size(); ++i)
                QCOMPARE(d.Layers.at(i), original.Layers.at(i));
            // A failed load must still set the next id past the shapes it kept, or a shape added
            // later could repeat an id.
            if (d.ShapeCount() > 0)
                QVERIFY(d.NextShapeId > d.ShapeAt(d.ShapeCount() - 1)->ShapeId);
        }
        // The longest piece lacks one byte, which falls in the last shape, so all the others are
        // there.
        QCOMPARE(lastCount, original.ShapeCount() - 1);
        TDrawing whole;
        QVERIFY(DrawingFile::LoadFromBytes(whole, bytes));
    }

    void magicWithNulsIsAccepted()
    {
        QTemporaryDir dir;
        QByteArray bytes = file({{"Dent", 1}}, {5});
        // The magic has 17 characters in a field of 64; the remaining 47 blanks become zeros, as
        // the padding may be either.
        bytes.replace(17, 47, QByteArray(47, '\0'));
        const QString path = writeFile(dir, bytes);
        QVERIFY(DrawingFile::IsCADFile(path));
        TDrawing d;
        QVERIFY(DrawingFile::LoadFromFile(d, path));
        QCOMPARE(d.ShapeCount(), 1);
    }

    void magicInOtherCaseIsRefused()
    {
        QTemporaryDir dir;
        QByteArray bytes = file({{"Dent", 1}}, {5});
        bytes.replace(0, 17, "crystal component");
        const QString path = writeFile(dir, bytes);
        TDrawing d;
        sample::build(d);
        const QStringList before = sample::dump(d);
        // A wrong magic gives false, not an exception, and must be noticed before the drawing
        // changes.
        QVERIFY(!DrawingFile::IsCADFile(path));
        QVERIFY(!DrawingFile::LoadFromFile(d, path));
        QCOMPARE(sample::dump(d), before);
    }

    void unopenableOrShortFileIsAnError()
    {
        QTemporaryDir dir;
        TDrawing d;
        QVERIFY_THROWS_EXCEPTION(DrawingFileOpenError, DrawingFile::LoadFromFile(d, dir.filePath("missing.idx")));
        // These 17 bytes are a correct magic but stop far short of the 218-byte header, which has
        // to throw, where a wrong magic returns false.
        const QString path = writeFile(dir, QByteArray("Crystal Component"));
        QVERIFY_THROWS_EXCEPTION(DrawingFileOpenError, DrawingFile::IsCADFile(path));
        QVERIFY_THROWS_EXCEPTION(DrawingFileOpenError, DrawingFile::LoadFromFile(d, path));
    }

    // Only a stored 1 makes the layer visible; 2 and -1 are here to rule out a plain test for
    // nonzero.
    void layerVisibility_data()
    {
        QTest::addColumn<qint32>("stored");
        QTest::addColumn<bool>("visible");
        QTest::newRow("1") << 1 << true;
        QTest::newRow("0") << 0 << false;
        QTest::newRow("2") << 2 << false;
        QTest::newRow("-1") << -1 << false;
    }

    void layerVisibility()
    {
        QFETCH(qint32, stored);
        QFETCH(bool, visible);
        TDrawing d;
        QVERIFY(DrawingFile::LoadFromBytes(d, file({{"Dent", 1}}, {}, stored)));
        QCOMPARE(d.Layers.first().Visible, visible);
    }

    void emptyPictureEmptiesTheBackground()
    {
        TDrawing d;
        d.BkBitmap = sample::picture(2, 2, Qt::red);
        // file() stores a zero-length background by default, and that must clear the picture set
        // above.
        QVERIFY(DrawingFile::LoadFromBytes(d, file({}, {})));
        QVERIFY(d.BkBitmap.isEmpty());
        QCOMPARE(d.BkBitmapMode, quint8(2)); // the next field followed directly
        QCOMPARE(d.Ratio, 2.5);
    }

    void backgroundBecomes24Bits()
    {
        QImage indexed(4, 4, QImage::Format_Indexed8);
        indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
        indexed.fill(1);
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(indexed.save(&buffer, "BMP"));
        // Makes sure that the input does have a palette, as otherwise the 24 bits below would
        // prove nothing.
        QVERIFY(TPicture::fromBmpBytes(bmp)->bitsPerPixel() <= 8);
        TDrawing d;
        QVERIFY(DrawingFile::LoadFromBytes(d, file({}, {}, 1, bmp)));
        QCOMPARE(d.BkBitmap.bitsPerPixel(), 24);
        QCOMPARE(d.BkBitmap.image().pixelColor(1, 1), QColor(0, 0, 255));
    }

    void emptyDrawingStartsIdsAtOne()
    {
        TDrawing d;
        // Leftovers from earlier use, which must not carry over: with no ids in the file both
        // counters go back to 1.
        d.NextShapeId = 50;
        d.NextLayerId = 50;
        QVERIFY(DrawingFile::LoadFromBytes(d, file({}, {})));
        QCOMPARE(d.NextShapeId, 1u);
        QCOMPARE(d.NextLayerId, 1);
    }

    void loadReplacesShapesAndLayersButNotUserData()
    {
        TDrawing d;
        sample::build(d);
        d.UserData.ClearAll();
        // The file brings two values for dk; the one set here wins over both and the count stays
        // 1.
        d.UserData.AddKeyandValue("dk", "mine");
        d.SelectAllShapesByLayerId(1);
        d.Copy();
        d.Zoom = 3;
        // The highest ids, 4 and 9, are not last in their lists, so the counters checked below
        // show whether the reader takes the maximum plus one.
        QVERIFY(DrawingFile::LoadFromBytes(d, file({{"A", 4}, {"B", 2}}, {3, 9, 1})));
        QCOMPARE(d.Layers.size(), 2);
        QCOMPARE(d.ShapeCount(), 3);
        QCOMPARE(d.UserData.GetValueByKey("dk"), QStringLiteral("mine")); // first value kept
        QCOMPARE(d.UserData.GetCount(), 1);
        QCOMPARE(d.Tag, 77);
        QCOMPARE(d.Zoom, 1.0);
        QCOMPARE(d.GetSelectedShapesCount(), 0);
        QVERIFY(d.MemShapes().empty());
        QCOMPARE(d.NextShapeId, 10u);
        QCOMPARE(d.NextLayerId, 5);
        QCOMPARE(d.GetShapeByName("R9")->ShapeId, 9u);
    }

    void shapeWithoutLayerIsDiscarded()
    {
        TDrawing d;
        DrawingLoadReport report;
        // Shapes need a layer; the load itself succeeds, the two shapes are counted as discarded,
        // the message comes once and their ids 4 and 8 do not move the counter.
        QVERIFY(DrawingFile::LoadFromBytes(d, file({}, {4, 8}), &report));
        QCOMPARE(d.ShapeCount(), 0);
        QCOMPARE(report.discardedShapes, 2);
        QCOMPARE(report.messages, QStringList{"Error!There is no Layer!"});
        QCOMPARE(d.NextShapeId, 1u);
    }

    void negativeLayerCountMeansNoLayers()
    {
        QByteArray bytes = file({}, {});
        // The file ends with layer count, layer id and shape count, four bytes each, so the first
        // of them starts 12 bytes from the end.
        const int layerCountAt = bytes.size() - 12;
        qToLittleEndian<qint32>(-3, bytes.data() + layerCountAt);
        TDrawing d;
        QVERIFY(DrawingFile::LoadFromBytes(d, bytes));
        QVERIFY(d.Layers.isEmpty());
    }

    void brushPictureTakesThePlaceOfColourAndStyle()
    {
        const Gates g("XP.j");
        Bytes b;
        header(b, "XP.j");
        drawingBlock(b, g);
        layers(b, {{"L", 1}});
        b.i32(1).i32(2);
        Base with;
        with.brushPicture = bmp24(2, 2);
        b.fixed("TMyEllipse", 16);
        baseRecord(b, g, with);
        Base without;
        b.fixed("TMyEllipse", 16);
        baseRecord(b, g, without);
        TDrawing d;
        QVERIFY(DrawingFile::LoadFromBytes(d, b.data));
        const TBrushData defaults;
        QVERIFY(!d.ShapeAt(0)->Brush.Bitmap.isEmpty());
        // The record also stores a colour and style here, but next to a picture they are read past
        // and the defaults stay.
        QCOMPARE(d.ShapeAt(0)->Brush.Color, defaults.Color);
        QCOMPARE(d.ShapeAt(0)->Brush.Style, defaults.Style);
        QVERIFY(d.ShapeAt(1)->Brush.Bitmap.isEmpty());
        QCOMPARE(d.ShapeAt(1)->Brush.Color, without.brushColor);
        QCOMPARE(d.ShapeAt(1)->Brush.Style, without.brushStyle);
    }

    void malformedShapeStopsTheLoad_data()
    {
        QTest::addColumn<QByteArray>("className");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("bitmap");
        QTest::newRow("unknown class") << QByteArray("TMyCircle") << QByteArray("Ok") << bmp24(1, 1);
        QTest::newRow("class in other case") << QByteArray("TMYIMAGE") << QByteArray("Ok") << bmp24(1, 1);
        QTest::newRow("name not an identifier") << QByteArray("TMyImage") << QByteArray("1st") << bmp24(1, 1);
        QTest::newRow("name with a blank") << QByteArray("TMyImage") << QByteArray("a b") << bmp24(1, 1);
        // The name is valid, so the picture alone is at fault: it starts with BM, but the 60 bytes
        // after that make no bitmap.
        QTest::newRow("picture that does not decode") << QByteArray("TMyImage") << QByteArray("_ok9")
                                                      << QByteArray("BM").append(60, '\x7f');
    }

    void malformedShapeStopsTheLoad()
    {
        QFETCH(QByteArray, className);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, bitmap);
        const Gates g("XP.j");
        Bytes b;
        header(b, "XP.j");
        drawingBlock(b, g);
        layers(b, {{"L", 1}});
        b.i32(1).i32(3);
        Base first;
        first.shapeId = 30;
        b.fixed("TMyRectangle", 16);
        baseRecord(b, g, first);
        Base second;
        second.name = name;
        b.fixed(className, 16);
        baseRecord(b, g, second);
        b.picture(bitmap).i32(0).i32(0).u8(0).u8(0).u8(0).i32(0).i32(0);
        // A sound third shape after the bad one: the count of 1 below shows that the load stops
        // there and does not skip ahead.
        b.fixed("TMyRectangle", 16);
        baseRecord(b, g, first);
        TDrawing d;
        DrawingLoadReport report;
        QVERIFY(!DrawingFile::LoadFromBytes(d, b.data, &report));
        QVERIFY(!report.error.isEmpty());
        QCOMPARE(d.ShapeCount(), 1);
        QCOMPARE(d.Layers.size(), 1);
        QCOMPARE(d.NextShapeId, 31u);
    }

    // XP.2 stores no coordinates, so the length of the file puts no limit on the point count;
    // without a cap, 2147483647 points of 16 bytes would ask for about 34 GB.
    void pointsWithoutCoordinatesAreCapped()
    {
        const Gates g("XP.2");
        Bytes b;
        header(b, "XP.2");
        drawingBlock(b, g);
        layers(b, {{"L", 1}});
        b.i32(1).i32(1);
        Base s;
        b.fixed("TMyPolygon", 16);
        QByteArray record;
        {
            // Built apart from the rest, so the offset below counts from the start of the record.
            Bytes r;
            baseRecord(r, g, s);
            record = r.data;
        }
        // Name (4 + 6), ids and numbers (16), children (4 + 8), links (4 + 4), then the point count.
        const int pointCountAt = 4 + 6 + 16 + 12 + 8;
        qToLittleEndian<qint32>(std::numeric_limits<qint32>::max(), record.data() + pointCountAt);
        b.raw(record);
        TDrawing d;
        DrawingLoadReport report;
        QVERIFY(!DrawingFile::LoadFromBytes(d, b.data, &report));
        QCOMPARE(report.error, QStringLiteral("too many points"));
        QCOMPARE(d.ShapeCount(), 0);
    }

    void streamIsReadFromPositionZero()
    {
        QByteArray bytes = file({{"Dent", 1}}, {2});
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // The load has to go back to the start by itself, or it would miss the magic.
        buffer.seek(100);
        TDrawing d;
        QVERIFY(DrawingFile::LoadFromStream(d, buffer));
        QCOMPARE(d.ShapeCount(), 1);
    }

    void loadedShapeCaptionIsTheStoredCaption()
    {
        TDrawing d;
        QVERIFY(DrawingFile::LoadFromBytes(d, file({{"Dent", 1}}, {2})));
        // Name and caption differ in the file, so this shows that setting one does not overwrite
        // the other.
        QCOMPARE(d.ShapeAt(0)->Caption, QStringLiteral("Cap"));
        QCOMPARE(d.ShapeAt(0)->Name, QStringLiteral("R2"));
    }
};

QTEST_GUILESS_MAIN(TestLoading)
#include "tst_loading.moc"
