// Writer of drawing files: always version "XP.j", every field present (see DrawingFileReader.cpp
// for the conventions).
#include "chart/drawingfile/ByteWriter.h"
#include "chart/drawingfile/DrawingFile.h"
#include "chart/drawingfile/DrawingFileVersion.h"

#include <QFile>

namespace {

constexpr const char* kBanner = "Cuspwell drawing file";
constexpr const char* kDate = "20091209";

// The count goes out ahead of the pairs, so GetCount() has to equal the number of records the loop
// yields; otherwise the fields after the block would be read from the wrong place.
void writeUserData(ByteWriter& out, const TUserData& store)
{
    out.writeInt32(store.GetCount());
    for (const TUserDataRec& rec : store.UserDataRecord()) {
        out.writeString(rec.Key);
        out.writeString(rec.Value);
    }
}

void writeNumbers(ByteWriter& out, const QList<qint32>& numbers)
{
    out.writeInt32(static_cast<qint32>(numbers.size()));
    for (qint32 n : numbers)
        out.writeInt32(n);
}

void writePoints(ByteWriter& out, const QList<QPointF>& points)
{
    out.writeInt32(static_cast<qint32>(points.size()));
    for (const QPointF& p : points) {
        out.writeFloat32(p.x());
        out.writeFloat32(p.y());
    }
}

void writeStrings(ByteWriter& out, const QStringList& lines)
{
    out.writeInt32(static_cast<qint32>(lines.size()));
    for (const QString& line : lines)
        out.writeString(line);
}

// The order of these calls is the file layout: no names or tags are written between the fields, so
// adding, dropping or swapping one shifts everything behind it. Nothing is conditional here,
// because "XP.j" is the highest rank and carries each optional field of the base record.
void writeBaseRecord(ByteWriter& out, const TMyShape& s)
{
    out.writeString(s.Name);
    out.writeUInt32(s.ShapeId);
    out.writeUInt32(s.ShapeNo);
    out.writeInt32(s.LayerID);
    out.writeInt32(s.ParentShapeNo);
    writeNumbers(out, s.ChildShapesNo);
    writeNumbers(out, s.LinkShapesNo);
    writePoints(out, s.ThePoints);
    writePoints(out, s.LinkPoints);
    out.writeFloat32(s.TextOutPoint.x());
    out.writeFloat32(s.TextOutPoint.y());
    out.writeInt32(s.Tag);
    out.writeFloat32(s.Angle);
    out.writePicture(s.Brush.Bitmap);
    out.writeInt32(s.Brush.Color);
    out.writeUInt8(s.Brush.Style);
    out.writeString(s.Caption);
    out.writeInt32(s.ColorBegin);
    out.writeInt32(s.ColorEnd);
    out.writeString(s.Font.Name);
    out.writeUInt8(s.Font.Charset);
    out.writeInt32(s.Font.Color);
    out.writeInt32(s.Font.Height);
    out.writeInt32(s.Font.Size);
    out.writeUInt8(s.Font.Pitch);
    out.writeInt32(s.Font.PixelsPerInch);
    out.writeUInt8(s.Font.Style);
    // hasReservedPair() is true for "XP.j", so both zeros must be present even though they carry
    // no shape data.
    out.writeInt32(0); // reserved pair
    out.writeInt32(0);
    // No spare field follows the gradient style: hasSpareAfterGradient() covers ranks 0 to 3, and
    // "XP.j" has rank 12.
    out.writeUInt8(s.GradientStyle);
    out.writeString(s.Info);
    out.writeInt32(s.Pen.Color);
    out.writeUInt8(s.Pen.Mode);
    out.writeUInt8(s.Pen.Style);
    out.writeInt32(s.Pen.Width);
    writeUserData(out, s.UserData);
    out.writeBool(s.IsFlipHorz);
    out.writeBool(s.IsFlipVert);
    out.writeBool(s.Visible);
    writeStrings(out, s.MultiInfo);
    out.writeUInt8(s.MultiInfoAlignment);
    out.writeInt32(s.LogHeight);
    out.writeBool(s.LogUse);
    out.writeInt32(s.LogWidth);
    out.writeBool(s.Locked);
    out.writeUInt8(s.PenStyleEndCapType);
    out.writeUInt8(s.PenStyleJoinType);
    out.writeBool(s.HotShow);
    out.writeBool(s.ResizeEnable);
    out.writeBool(s.RotateEnable);
}

// Appends the fields that depend on the shape's class, right after its base record. The tests are
// separate ifs rather than an else chain, so a shape for which several casts succeed gets several
// tails, in this order. A shape for which none succeeds adds nothing.
void writeTails(ByteWriter& out, const TMyShape& s)
{
    if (const auto* line = ShapeCast<TMyLine>(&s)) {
        out.writeInt32(line->ArrowAngle);
        out.writeUInt8(line->ArrowLength);
        out.writeUInt8(line->ArrowOffset);
        out.writeUInt8(line->ArrowStyle);
    }
    if (const auto* link = ShapeCast<TMyLinkLine>(&s)) {
        out.writeInt32(link->StartSpNo);
        out.writeInt32(link->StartSpPtId);
        out.writeInt32(link->EndSpNo);
        out.writeInt32(link->EndSpPtId);
        out.writeUInt8(link->LinkLineDrawStyle);
    }
    if (const auto* rule = ShapeCast<TMyRuleLine>(&s)) {
        out.writeBool(rule->ShowUserInfo);
        out.writeUInt8(rule->TickStyle);
        out.writeString(rule->UserInfo);
    }
    if (const auto* arc = ShapeCast<TMyElliArc>(&s)) {
        out.writeUInt8(arc->ArcMode);
        out.writeUInt8(arc->ArcStyle);
    }
    if (const auto* text = ShapeCast<TMyText>(&s)) {
        out.writeBool(text->IsBorder);
        out.writeBool(text->IsSolid);
        writeStrings(out, text->Lines);
        out.writeUInt8(text->VAlignment);
        out.writeUInt8(text->HAlignment);
        out.writeBool(text->WordWrap);
    }
    if (const auto* image = ShapeCast<TMyImage>(&s)) {
        out.writePicture(image->Bitmap);
        out.writeInt32(image->Brightness);
        out.writeInt32(image->Contrast);
        out.writeBool(image->Transparent);
        out.writeBool(image->Border);
        out.writeBool(image->GrayScale);
        out.writeInt32(image->TransparentColor);
        out.writeInt32(image->TransparentMode);
    }
    if (const auto* linkPoint = ShapeCast<TMyLinkPoint>(&s))
        out.writeUInt8(linkPoint->Size);
}

// Adds up the picture bytes of the background, of each shape's brush and of image shapes.
// SaveToBytes uses the sum to size its buffer in advance; it doesn't affect what is written.
qint64 picturesSize(const TDrawing& drawing)
{
    qint64 total = drawing.BkBitmap.bmpBytes().size();
    for (const auto& s : drawing.Shapes()) {
        total += s->Brush.Bitmap.bmpBytes().size();
        if (const auto* image = ShapeCast<TMyImage>(s.get()))
            total += image->Bitmap.bmpBytes().size();
    }
    return total;
}

// Opening truncates, so the earlier content of an existing file is gone before the first byte is
// written. A failed open throws DrawingFileOpenError, while later write failures are reported
// through the bool of the save functions.
QFile& createFile(QFile& file)
{
    // Unbuffered makes QFile pass writes straight on, so a full disk shows up in the count
    // returned by write() instead of at a later flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw DrawingFileOpenError(
            QStringLiteral("تعذر إنشاء الملف \"%1\". %2").arg(file.fileName(), file.errorString()));
    return file;
}

// Emits the whole file in one forward pass: fixed-width header, drawing properties, layers, then
// shapes. Both SaveToBytes and SaveToStream go through here, so their output has the same layout.
void writeDrawing(ByteWriter& out, const TDrawing& drawing)
{
    // The header widths add up to 64 + 64 + 16 + 10 + 63 + 1 = 218. They are fixed, so a longer or
    // shorter text must not change where the drawing properties start.
    out.writeFixedText(DrawingFile::kMagic, 64);
    out.writeFixedText(QString::fromLatin1(kBanner), 64);
    out.writeFixedText(QString::fromLatin1(DrawingFileVersion::kWritten), 16);
    out.writeFixedText(QString::fromLatin1(kDate), 10);
    out.writeFixedText(QString(), 63);
    out.writeUInt8(0);

    out.writeInt32(drawing.ColorOfBackGround);
    out.writeInt32(drawing.Width);
    out.writeInt32(drawing.Height);
    out.writeUInt8(drawing.TheUNIT);
    out.writePicture(drawing.BkBitmap);
    out.writeInt32(drawing.BkBitmapMode);
    out.writeFloat64(drawing.Ratio);
    out.writeInt32(drawing.Tag);
    writeUserData(out, drawing.UserData);

    out.writeInt32(static_cast<qint32>(drawing.Layers.size()));
    for (const LayerRec& layer : drawing.Layers) {
        out.writeString(layer.LayerName);
        out.writeInt32(layer.LayerId);
        // A layer's visibility takes a full 32-bit integer, unlike the flags of shapes, which go
        // through writeBool.
        out.writeInt32(layer.Visible ? 1 : 0);
    }
    out.writeInt32(drawing.CurrentLayerId);

    // The count must match the number of shapes the loop visits, as no end mark follows the last
    // record.
    out.writeInt32(static_cast<qint32>(drawing.ShapeCount()));
    for (const auto& shape : drawing.Shapes()) {
        // The class name comes before the record because the tails at its end depend on the class;
        // without it they could not be told apart.
        out.writeFixedText(shape->ClassName(), 16);
        writeBaseRecord(out, *shape);
        writeTails(out, *shape);
    }
}

} // namespace

namespace DrawingFile {

QByteArray SaveToBytes(const TDrawing& drawing)
{
    ByteWriter out;
    // An estimate that saves regrowing the buffer: 512 bytes for each shape plus one extra share.
    // Ten shapes without pictures reserve the header size plus 512 * 11 = 5632 bytes.
    out.reserve(DrawingFile::kHeaderSize + picturesSize(drawing) + 512 * (drawing.ShapeCount() + 1));
    writeDrawing(out, drawing);
    return out.bytes();
}

// Returns false without writing anything if the stream isn't open for writing. Otherwise the
// result comes from finish(), so it must be called after the last field and its value must not be
// dropped.
bool SaveToStream(const TDrawing& drawing, QIODevice& stream)
{
    if (!stream.isWritable())
        return false;
    // A short write counts as a failure, not just an error return: the callback reports success if
    // the stream took exactly the bytes it was given. It holds the stream by reference, which is
    // fine as the writer ends with this function.
    ByteWriter out([&stream](QByteArrayView bytes) { return stream.write(bytes.data(), bytes.size()) == bytes.size(); });
    writeDrawing(out, drawing);
    return out.finish();
}

bool SaveToFile(TDrawing& drawing, const QString& fileName)
{
    QFile file(fileName);
    createFile(file);
    const bool written = SaveToStream(drawing, file);
    file.close();
    drawing.Global_Changed = false;
    return written;
}

// Takes the drawing as const and so leaves Global_Changed as it was, which suits saving a copy
// without touching the state of the open drawing.
bool SaveToFileold(const TDrawing& drawing, const QString& fileName)
{
    QFile file(fileName);
    createFile(file);
    const bool written = SaveToStream(drawing, file);
    file.close();
    return written;
}

} // namespace DrawingFile
