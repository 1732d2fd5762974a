/*
 * Saves drawings through DrawingFile, loads them again and compares the two sides in two ways.
 * Text dumps show which property was lost or changed, while byte comparisons catch a value that
 * loading alters or the writer puts in the wrong place. The expected bytes come either from an
 * earlier save or from a file laid out with the fixture builder, so that reader and writer cannot
 * agree on a shared mistake. Other tests cover fixed header offsets, the file and stream entry
 * points, and a drawing edited before saving.
 */
#include "chart/drawingfile/DrawingFile.h"
#include "tests/chart/drawingfile/FixtureBuilder.h"
#include "tests/chart/drawingfile/SampleDrawing.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

// Saving in "XP.j" and loading back: every class's tail, the header, identical bytes.
class TestRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void everyClassKeepsItsProperties()
    {
        TDrawing original;
        sample::build(original);
        const QByteArray bytes = DrawingFile::SaveToBytes(original);
        TDrawing loaded;
        DrawingLoadReport report;
        QVERIFY2(DrawingFile::LoadFromBytes(loaded, bytes, &report), qPrintable(report.error));
        QCOMPARE(loaded.ShapeCount(), kShapeClassCount);
        const QStringList expected = sample::dump(original);
        const QStringList actual = sample::dump(loaded);
        // Equal sizes make at(i) valid for both lists below. Comparing line by line then names the
        // one property that differs instead of two whole lists.
        QCOMPARE(actual.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(actual.at(i), expected.at(i));
        QCOMPARE(loaded.DiskFileVersion, QStringLiteral("XP.j"));
        // The file holds no next ids, so a load derives them as one past the highest id found.
        QCOMPARE(loaded.NextShapeId, quint32(kShapeClassCount + 1));
        QCOMPARE(loaded.NextLayerId, 4);
        for (const auto& s : loaded.Shapes())
            QCOMPARE(s->CenterPoint, s->BoundingRect().center());
    }

    void saveLoadSaveGivesIdenticalBytes()
    {
        TDrawing original;
        sample::build(original);
        const QByteArray first = DrawingFile::SaveToBytes(original);
        TDrawing loaded;
        QVERIFY(DrawingFile::LoadFromBytes(loaded, first));
        const QByteArray second = DrawingFile::SaveToBytes(loaded);
        QCOMPARE(second.size(), first.size());
        // Loading must not adjust any stored value, or the second save would differ even where the
        // dumps agree.
        QVERIFY(second == first);
    }

    // A file laid out by hand from the field tables, in a form that a load keeps as it is, comes
    // back byte for byte from the writer.
    void writerFollowsTheFieldTables()
    {
        using namespace fixture;
        const Gates g("XP.j");
        Bytes b;
        header(b, "XP.j", "Crystal Component", "Cuspwell drawing file");
        drawingBlock(b, g, bmp24(3, 3), {{"dk", "dv"}, {"k2", ""}}, 2);
        layers(b, {{"Dent", 1}, {"Treat", 2}});
        // Current layer id 2, then a count of 3 shapes. Each shape is a class name of 16 bytes,
        // the base record and the tail of its class.
        b.i32(2).i32(3);
        Base base;
        // A load recomputes the height from the size, 15 * 96 / 72 = 20 with a minus sign, so any
        // other value here would not come back from the writer.
        base.fontHeight = -20; // what size 15 gives at 96 pixels per inch
        base.userData = {{"k", "v"}, {"k2", "v2"}};
        b.fixed("TMyRuleLine", 16);
        baseRecord(b, g, base);
        // The first four values are the line tail, which the link line below has as well; the two
        // bytes and the string belong to this class alone.
        b.i32(45).u8(12).u8(3).u8(2).u8(1).u8(1).str("ui");
        // The same base serves all three shapes. Only the id and the number change, so the font
        // height and user data set above are repeated in each record.
        base.shapeId = 8;
        base.shapeNo = 1;
        b.fixed("TMyLinkLine", 16);
        baseRecord(b, g, base);
        b.i32(45).u8(12).u8(3).u8(2).i32(0).i32(1).i32(1).i32(2).u8(1);
        base.shapeId = 9;
        base.shapeNo = 2;
        b.fixed("TMyImage", 16);
        baseRecord(b, g, base);
        // The transparent mode takes 32 bits in the file but a load keeps it in a quint8, so only
        // a value that fits one byte, like this 1, can come back unchanged.
        b.picture(bmp24(2, 5)).i32(200).i32(7).u8(1).u8(0).u8(1).i32(0x00FF00FF).i32(1);

        TDrawing d;
        DrawingLoadReport report;
        QVERIFY2(DrawingFile::LoadFromBytes(d, b.data, &report), qPrintable(report.error));
        const QByteArray written = DrawingFile::SaveToBytes(d);
        QCOMPARE(written.size(), b.data.size());
        // Searching by hand gives the offset of the first difference, which can be matched with
        // the layout above to find the field at fault.
        for (qsizetype i = 0; i < written.size(); ++i) {
            if (written.at(i) != b.data.at(i))
                QFAIL(qPrintable(QStringLiteral("first difference at byte %1").arg(i)));
        }
    }

    void headerLayout()
    {
        TDrawing empty;
        const QByteArray bytes = DrawingFile::SaveToBytes(empty);
        // The header fields start at 0, 64, 128, 144 and 154 and are 64, 64, 16, 10 and 64 bytes
        // wide, so the drawing's own data begins at 218.
        QCOMPARE(bytes.left(64), QByteArray("Crystal Component") + QByteArray(47, ' '));
        QCOMPARE(bytes.mid(128, 16), QByteArray("XP.j") + QByteArray(12, ' '));
        QCOMPARE(bytes.mid(144, 10), QByteArray("20091209  "));
        QCOMPARE(bytes.mid(154, 64), QByteArray(63, ' ') + QByteArray(1, '\0'));
        QVERIFY(!bytes.mid(64, 64).contains('\n'));
        // Background colour, then the size, unit, an empty picture (8 bytes of 0), mode as 32 bits.
        QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 218), TColors::clWhite);
        // The picture size comes after the colour, the size and the unit: 4 + 8 + 1 = 13 bytes
        // past the header.
        QCOMPARE(bytes.mid(218 + 13, 8), QByteArray(8, '\0'));
        // Header, colour, size, unit, picture, mode, ratio, tag, user data, layers, current, shapes.
        QCOMPARE(bytes.size(), 218 + 4 + 8 + 1 + 8 + 4 + 8 + 4 + 4 + 4 + 4 + 4);
    }

    void longTextsAreCutTo255()
    {
        TDrawing d;
        d.AddLayer(QString(300, 'L'));
        TDrawing loaded;
        QVERIFY(DrawingFile::LoadFromBytes(loaded, DrawingFile::SaveToBytes(d)));
        QCOMPARE(loaded.Layers.first().LayerName, QString(255, 'L'));
    }

    void streamAndFiles()
    {
        TDrawing original;
        sample::build(original);
        QTemporaryDir dir;
        const QString path = dir.filePath("Data.idx");
        // The two save calls differ in their effect on this flag: SaveToFileold leaves it set,
        // while SaveToFile clears it after a successful save.
        original.Global_Changed = true;
        QVERIFY(DrawingFile::SaveToFileold(original, path));
        QVERIFY(original.Global_Changed);
        QVERIFY(DrawingFile::SaveToFile(original, path));
        QVERIFY(!original.Global_Changed);
        QVERIFY(DrawingFile::IsCADFile(path));

        TDrawing loaded;
        QVERIFY(DrawingFile::LoadFromFile(loaded, path));
        QCOMPARE(sample::dump(loaded), sample::dump(original));
        QVERIFY(!loaded.IsLoading);

        // The stream form writes at the current position.
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        buffer.write("prefix");
        QVERIFY(DrawingFile::SaveToStream(original, buffer));
        // Skips the 6 bytes of "prefix", which must still stand in front of the drawing.
        QCOMPARE(buffer.data().mid(6), DrawingFile::SaveToBytes(original));

        QBuffer readOnly;
        readOnly.open(QIODevice::ReadOnly);
        // A stream that cannot be written is reported by returning false, whereas a file that
        // cannot be opened raises DrawingFileOpenError, as the last check shows.
        QVERIFY(!DrawingFile::SaveToStream(original, readOnly));

        QVERIFY_THROWS_EXCEPTION(DrawingFileOpenError,
                                 DrawingFile::SaveToFile(original, dir.filePath("no/such/folder/x.idx")));
    }

    void pastedAndEditedDrawingRoundTrips()
    {
        TDrawing d;
        sample::build(d);
        d.SelectAllShapesByLayerId(2);
        d.Copy();
        d.Paste();
        // Deleting shape 0 moves those behind it to lower indexes, so saving is tested on a list
        // that has changed since it was built.
        d.DeleteShape(d.ShapeAt(0));
        const QByteArray first = DrawingFile::SaveToBytes(d);
        TDrawing loaded;
        QVERIFY(DrawingFile::LoadFromBytes(loaded, first));
        QCOMPARE(sample::dump(loaded), sample::dump(d));
        QCOMPARE(DrawingFile::SaveToBytes(loaded), first);
    }
};

QTEST_GUILESS_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
