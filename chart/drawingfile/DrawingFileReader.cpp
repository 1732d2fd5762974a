// Reader of drawing files, every version from "XP.2" to "XP.j".
//
// Conventions (kept by the writer, the canvas and the chart template generator alike):
//  - Units: points are drawing units, pixels of the drawing at zoom 1.0, origin top left, y down;
//    TheUNIT is only the unit shown to the user. The stored width and height are the drawing's
//    size at zoom 1.0 (TDrawing::Width/Height), so they are written as held.
//  - Points per class: rectangle family 2 (left-top, right-bottom); line and rule line 2 (start,
//    end); poly line, free line and link line 2 or more in order; polygon 3 or more vertices;
//    elliptic arc 4 (box left-top, box right-bottom, arc start, arc end); poly Bezier 3n + 1;
//    B-line 4 (start, control, control, end). Other counts in a file are kept as read.
//  - ShapeNo is the 0-based position in the shape list; references to shapes use it, -1 is none.
//  - A negative count (points, numbers, pairs, lines) reads as no elements, as a count of layers
//    of 0 or less does.
//  - Every count must fit the bytes that remain; points stored without coordinates ("XP.2" and
//    unknown versions) are capped per load, pictures at ByteReader::kMaxPictureBytes and at the
//    size caps of TPicture, whose bytes are checked before anything decodes them.
//  - Texts are Windows-1256 (AnsiCodePage) both ways; the writer cuts a text to 255 bytes.
//  - A shape read while the drawing has no layer is discarded (its message is reported) and the
//    load goes on.
//  - After a failed load too, NextShapeId and NextLayerId follow the largest ids read, so that
//    new shapes never take the id of one that was kept.
#include "chart/drawingfile/ByteReader.h"
#include "chart/drawingfile/DrawingFile.h"
#include "chart/drawingfile/DrawingFileVersion.h"
#include "platform/drawing/AnsiCodePage.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr qint64 kMagicBytes = 64;
constexpr qint64 kBannerBytes = 64;
constexpr qint64 kVersionBytes = 16;
constexpr qint64 kDateBytes = 10;
constexpr qint64 kSpareBytes = 64;
constexpr qint64 kClassNameBytes = 16;
constexpr qint64 kMinLayerBytes = 12;
constexpr qint64 kMinPairBytes = 8;
constexpr qint64 kMinStringBytes = 4;
constexpr qint32 kMaxPointsWithoutCoordinates = 1 << 20;

bool isIdentifier(const QString& name)
{
    if (name.isEmpty())
        return true;
    const QChar first = name.front();
    if (!(first.isLetter() || first == u'_'))
        return false;
    return std::all_of(name.cbegin(), name.cend(),
                       [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
}

// The text of the bytes read last at one place of the records, decoded again only when the bytes
// differ: shapes mostly repeat what the one before them held there, and the text is then shared.
class SameAsLast
{
public:
    const QString& text(QByteArrayView bytes)
    {
        if (bytes.size() != m_bytes.size()
            || (!bytes.isEmpty() && std::memcmp(bytes.data(), m_bytes.data(), size_t(bytes.size())) != 0)) {
            m_text = AnsiCodePage::decode(bytes.data(), bytes.size());
            m_bytes = bytes;
        }
        return m_text;
    }

private:
    QByteArrayView m_bytes; // in the file's bytes, which outlive the load
    QString m_text;
};

class Loader
{
public:
    Loader(TDrawing& drawing, const QByteArray& bytes, DrawingLoadReport* report)
        : m_drawing(drawing), m_in(bytes), m_report(report), m_version(QString())
    {
    }

    void run()
    {
        readHeader();
        readDrawingBlock();
        readLayers();
        m_drawing.CurrentLayerId = m_in.readInt32();
        readShapes();
    }

    // Ids for new shapes and layers follow the largest ones read, also after a failed load.
    void settleNextIds()
    {
        m_drawing.NextShapeId = static_cast<quint32>(
            std::min<qint64>(m_maxShapeId + 1, std::numeric_limits<quint32>::max()));
        m_drawing.NextLayerId = static_cast<qint32>(
            std::min<qint64>(m_maxLayerId + 1, std::numeric_limits<qint32>::max()));
    }

private:
    void readHeader()
    {
        m_in.skip(kMagicBytes + kBannerBytes);
        m_drawing.DiskFileVersion = m_in.readFixedText(kVersionBytes);
        m_version = DrawingFileVersion(m_drawing.DiskFileVersion);
        m_in.skip(kDateBytes + kSpareBytes);
    }

    void readDrawingBlock()
    {
        m_drawing.ColorOfBackGround = m_in.readInt32();
        m_drawing.Width = m_in.readInt32();
        m_drawing.Height = m_in.readInt32();
        m_drawing.TheUNIT = m_in.readUInt8();
        const TPicture background = m_in.readPicture();
        m_drawing.BkBitmap = background.toBpp24();
        m_drawing.BkBitmapMode = static_cast<quint8>(m_in.readInt32() & 0xFF);
        m_drawing.Ratio = m_in.readFloat64();
        if (m_version.hasDrawingTagAndUserData()) {
            m_drawing.Tag = m_in.readInt32();
            readUserData(m_drawing.UserData);
        }
    }

    void readUserData(TUserData& store)
    {
        const qint32 count = m_in.readCount(kMinPairBytes);
        store.reserve(store.GetCount() + count);
        for (qint32 i = 0; i < count; ++i) {
            QString key = m_keys.text(m_in.readStringBytes()); // shapes repeat their keys
            store.AddKeyandValue(std::move(key), m_in.readString());
        }
    }

    void readLayers()
    {
        const qint32 count = m_in.readCount(kMinLayerBytes);
        for (qint32 i = 0; i < count; ++i) {
            LayerRec layer;
            layer.LayerName = m_in.readString();
            layer.LayerId = m_in.readInt32();
            layer.Visible = m_in.readInt32() == 1;
            m_maxLayerId = std::max<qint64>(m_maxLayerId, layer.LayerId);
            m_drawing.Layers.append(layer);
        }
    }

    void readShapes()
    {
        const qint32 count = m_in.readCount(kClassNameBytes);
        for (qint32 i = 0; i < count; ++i) {
            const QByteArrayView className = m_in.readFixedBytes(kClassNameBytes);
            const std::optional<ShapeClass> cls = ShapeClassFromLatin1(className);
            if (!cls)
                m_in.fail(QStringLiteral("unknown shape class \"%1\"")
                              .arg(AnsiCodePage::decode(className.data(), className.size())));
            std::unique_ptr<TMyShape> shape = m_drawing.CreateShape(*cls);
            readBaseRecord(*shape);
            readTails(*shape);
            shape->UpdateCenterPoint();
            if (m_drawing.Layers.isEmpty()) {
                noteShapeWithoutLayer();
                continue;
            }
            m_maxShapeId = std::max<qint64>(m_maxShapeId, shape->ShapeId);
            m_drawing.PlaceShape(std::move(shape));
        }
    }

    void noteShapeWithoutLayer()
    {
        if (!m_report)
            return;
        ++m_report->discardedShapes;
        if (!m_report->messages.contains(DrawingFile::kNoLayerMessage))
            m_report->messages.append(DrawingFile::kNoLayerMessage);
    }

    void readNumbers(QList<qint32>& numbers)
    {
        const qint32 count = m_in.readCount(4);
        numbers.reserve(count);
        for (qint32 i = 0; i < count; ++i)
            numbers.append(m_in.readInt32());
    }

    void readPoints(QList<QPointF>& points)
    {
        using C = DrawingFileVersion::Coordinates;
        const C coordinates = m_version.pointCoordinates();
        const qint64 bytesEach = coordinates == C::Single ? 8 : coordinates == C::Extended ? 20 : 0;
        const qint32 count = m_in.readCount(bytesEach);
        if (coordinates == C::None) {
            if (count > m_pointsWithoutCoordinatesLeft)
                m_in.fail(QStringLiteral("too many points"));
            m_pointsWithoutCoordinatesLeft -= count;
            points = QList<QPointF>(count, QPointF(0, 0));
            return;
        }
        points.reserve(count);
        for (qint32 i = 0; i < count; ++i) {
            const float x = coordinates == C::Single ? m_in.readFloat32() : m_in.readExt80();
            const float y = coordinates == C::Single ? m_in.readFloat32() : m_in.readExt80();
            points.append(QPointF(x, y));
        }
    }

    void readStrings(QStringList& lines)
    {
        const qint32 count = m_in.readCount(kMinStringBytes);
        lines.reserve(lines.size() + count);
        for (qint32 i = 0; i < count; ++i)
            lines.append(m_in.readString());
    }

    void readBaseRecord(TMyShape& s)
    {
        s.Name = m_in.readString();
        if (!isIdentifier(s.Name))
            m_in.fail(QStringLiteral("shape name \"%1\" is not an identifier").arg(s.Name));
        s.ShapeId = m_in.readUInt32();
        s.ShapeNo = m_in.readUInt32();
        s.LayerID = m_in.readInt32();
        s.ParentShapeNo = m_in.readInt32();
        readNumbers(s.ChildShapesNo);
        readNumbers(s.LinkShapesNo);
        readPoints(s.ThePoints);
        readPoints(s.LinkPoints);
        readTextOutTagAngle(s);

        const bool brushPicture = m_in.readPictureInto(s.Brush.Bitmap);
        const qint32 brushColor = m_in.readInt32();
        const quint8 brushStyle = m_in.readUInt8();
        if (!brushPicture) {
            s.Brush.Color = brushColor;
            s.Brush.Style = brushStyle;
        }

        s.Caption = m_in.readString();
        s.ColorBegin = m_in.readInt32();
        s.ColorEnd = m_in.readInt32();
        readFont(s.Font);
        if (m_version.hasReservedPair())
            m_in.skip(8);
        s.GradientStyle = m_in.readUInt8();
        if (m_version.hasSpareAfterGradient())
            m_in.skip(2);
        s.Info = m_in.readString();
        s.Pen.Color = m_in.readInt32();
        s.Pen.Mode = m_in.readUInt8();
        s.Pen.Style = m_in.readUInt8();
        s.Pen.Width = m_in.readInt32();

        if (m_version.hasShapeUserData())
            readUserData(s.UserData);
        if (m_version.hasFlipsAndVisible()) {
            s.IsFlipHorz = m_in.readBool();
            s.IsFlipVert = m_in.readBool();
            s.Visible = m_in.readBool();
        }
        if (m_version.hasMultiInfo()) {
            readStrings(s.MultiInfo);
            s.MultiInfoAlignment = m_in.readUInt8();
        }
        if (m_version.hasLogAndLocked()) {
            s.LogHeight = m_in.readInt32();
            s.LogUse = m_in.readBool();
            s.LogWidth = m_in.readInt32();
            s.Locked = m_in.readBool();
        }
        if (m_version.hasPenStyleAndHandles()) {
            s.PenStyleEndCapType = m_in.readUInt8();
            s.PenStyleJoinType = m_in.readUInt8();
            s.HotShow = m_in.readBool();
            s.ResizeEnable = m_in.readBool();
            s.RotateEnable = m_in.readBool();
        }
    }

    void readTextOutTagAngle(TMyShape& s)
    {
        using L = DrawingFileVersion::TextOutLayout;
        switch (m_version.textOutLayout()) {
        case L::Single: {
            const float x = m_in.readFloat32();
            const float y = m_in.readFloat32();
            s.TextOutPoint = QPointF(x, y);
            s.Tag = m_in.readInt32();
            s.Angle = m_in.readFloat32();
            break;
        }
        case L::Extended: {
            const float x = m_in.readExt80();
            const float y = m_in.readExt80();
            s.TextOutPoint = QPointF(x, y);
            s.Tag = m_in.readInt32();
            s.Angle = m_in.readExt80();
            break;
        }
        case L::PointExtended: {
            const float x = m_in.readExt80();
            const float y = m_in.readExt80();
            s.TextOutPoint = QPointF(x, y);
            break;
        }
        case L::None:
            break;
        }
    }

    void readFont(TFontData& font)
    {
        // Most shapes share one font name: keep one copy of it.
        font.Name = m_fontNames.text(m_in.readStringBytes());
        font.Charset = m_in.readUInt8();
        font.Color = m_in.readInt32();
        font.Height = m_in.readInt32();
        font.setSize(m_in.readInt32()); // the size decides the height
        font.Pitch = m_in.readUInt8();
        font.PixelsPerInch = m_in.readInt32(); // the height stays as it is
        font.Style = m_in.readUInt8();
    }

    void readTails(TMyShape& s)
    {
        if (auto* line = ShapeCast<TMyLine>(&s)) {
            line->ArrowAngle = m_in.readInt32();
            line->ArrowLength = m_in.readUInt8();
            line->ArrowOffset = m_in.readUInt8();
            line->ArrowStyle = m_in.readUInt8();
        }
        if (auto* link = ShapeCast<TMyLinkLine>(&s)) {
            link->StartSpNo = m_in.readInt32();
            link->StartSpPtId = m_in.readInt32();
            link->EndSpNo = m_in.readInt32();
            link->EndSpPtId = m_in.readInt32();
            if (m_version.hasLinkLineDrawStyle())
                link->LinkLineDrawStyle = m_in.readUInt8();
        }
        if (auto* rule = ShapeCast<TMyRuleLine>(&s)) {
            rule->ShowUserInfo = m_in.readBool();
            rule->TickStyle = m_in.readUInt8();
            rule->UserInfo = m_in.readString();
        }
        if (auto* arc = ShapeCast<TMyElliArc>(&s)) {
            arc->ArcMode = m_in.readUInt8();
            arc->ArcStyle = m_in.readUInt8();
        }
        if (auto* text = ShapeCast<TMyText>(&s)) {
            text->IsBorder = m_in.readBool();
            text->IsSolid = m_in.readBool();
            if (m_version.hasTextLinesAndAlignment()) {
                readStrings(text->Lines);
                text->VAlignment = m_in.readUInt8();
                text->HAlignment = m_in.readUInt8();
                text->WordWrap = m_in.readBool();
            }
        }
        if (auto* image = ShapeCast<TMyImage>(&s)) {
            m_in.readPictureInto(image->Bitmap);
            if (m_version.hasImageAdjustments()) {
                image->Brightness = m_in.readInt32();
                image->Contrast = m_in.readInt32();
                image->Transparent = m_in.readBool();
                image->Border = m_in.readBool();
                image->GrayScale = m_in.readBool();
            }
            if (m_version.hasImageTransparency()) {
                image->TransparentColor = m_in.readInt32();
                image->TransparentMode = static_cast<quint8>(m_in.readInt32() & 0xFF);
            }
        }
        if (auto* linkPoint = ShapeCast<TMyLinkPoint>(&s))
            linkPoint->Size = m_in.readUInt8();
    }

    TDrawing& m_drawing;
    ByteReader m_in;
    DrawingLoadReport* m_report;
    DrawingFileVersion m_version;
    SameAsLast m_fontNames;
    SameAsLast m_keys;
    qint64 m_maxShapeId = 0;
    qint64 m_maxLayerId = 0;
    qint32 m_pointsWithoutCoordinatesLeft = kMaxPointsWithoutCoordinates;
};

// Clears IsLoading however the load ends.
class LoadingFlag
{
public:
    explicit LoadingFlag(TDrawing& drawing) : m_drawing(drawing) { m_drawing.IsLoading = true; }
    ~LoadingFlag() { m_drawing.IsLoading = false; }
    LoadingFlag(const LoadingFlag&) = delete;
    LoadingFlag& operator=(const LoadingFlag&) = delete;

private:
    TDrawing& m_drawing;
};

QByteArray readFilePrefix(const QString& fileName, qint64 n)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw DrawingFileOpenError(QStringLiteral("تعذر فتح الملف \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.read(n);
    if (bytes.size() < n)
        throw DrawingFileOpenError(QStringLiteral("خطأ في قراءة الملف"));
    return bytes;
}

} // namespace

namespace DrawingFile {

bool IsCADFile(const QString& fileName)
{
    const QByteArray magic = readFilePrefix(fileName, kMagicBytes);
    if (magic.size() < kMagicBytes) // missing, unreadable or shorter than the header
        return false;
    return ByteReader(magic).readFixedText(kMagicBytes) == kMagic;
}

bool LoadFromFile(TDrawing& drawing, const QString& fileName, DrawingLoadReport* report)
{
    // One open and one read of the whole file; its first bytes hold the magic text.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw DrawingFileOpenError(QStringLiteral("تعذر فتح الملف \"%1\". %2").arg(fileName, file.errorString()));
    const qint64 size = file.size();
    const QByteArray bytes = file.read(size >= kMagicBytes && size <= kMaxFileBytes ? size : kMagicBytes);
    if (bytes.size() < kMagicBytes)
        throw DrawingFileOpenError(QStringLiteral("خطأ في قراءة الملف"));
    if (ByteReader(bytes).readFixedText(kMagicBytes) != kMagic)
        return false;
    // From here on a failure is a false result.
    drawing.DeleteAllShapes();
    if (bytes.size() == size)
        return LoadFromBytes(drawing, bytes, report);
    return LoadFromStream(drawing, file, report); // larger than a load takes, or read short
}

bool LoadFromStream(TDrawing& drawing, QIODevice& stream, DrawingLoadReport* report)
{
    QByteArray bytes;
    bool readable = stream.isReadable() && stream.seek(0);
    if (readable) {
        const qint64 size = stream.size();
        if (size > kMaxFileBytes) {
            readable = false;
        } else {
            bytes = stream.read(size);
            readable = bytes.size() == size;
        }
    }
    if (!readable) {
        // Nothing was read: the load still empties the drawing, as any load does.
        LoadingFlag loading(drawing);
        drawing.ClearMemShapes();
        drawing.Zoom = 1.0;
        drawing.DeleteAllShapes();
        drawing.RemoveAllLayers();
        if (report)
            report->error = QStringLiteral("the stream cannot be read");
        return false;
    }
    return LoadFromBytes(drawing, bytes, report);
}

bool LoadFromBytes(TDrawing& drawing, const QByteArray& bytes, DrawingLoadReport* report)
{
    LoadingFlag loading(drawing);
    drawing.ClearMemShapes();
    drawing.Zoom = 1.0;
    drawing.DeSelectedAllShapesByCode();
    drawing.DeleteAllShapes();
    drawing.RemoveAllLayers();
    if (report)
        *report = DrawingLoadReport();

    // Pictures keep sharing the file's bytes, so raw data (which the caller may free) is copied.
    QByteArray shared = bytes;
    if (shared.data_ptr().d_ptr() == nullptr && !shared.isEmpty())
        shared = QByteArray(bytes.constData(), bytes.size());
    Loader loader(drawing, shared, report);
    try {
        loader.run();
    } catch (const DrawingFormatError& e) {
        loader.settleNextIds();
        if (report) {
            report->error = QString::fromStdString(e.what());
            report->errorOffset = e.offset();
        }
        return false;
    }
    loader.settleNextIds();
    drawing.Global_Changed = false;
    return true;
}

} // namespace DrawingFile
