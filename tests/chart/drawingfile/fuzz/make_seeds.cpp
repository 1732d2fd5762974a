// Writes a few small valid drawing files into the folder given, as seeds for the fuzzer.
#include "chart/drawingfile/DrawingFile.h"
#include "tests/chart/drawingfile/FixtureBuilder.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>

namespace {

// True only if the file opened and took all the bytes; a short write counts as a failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Two shapes in the given version: a link line and an image.
QByteArray oldVersionFile(const QString& version)
{
    using namespace fixture;
    const Gates g(version);
    Bytes b;
    header(b, version);
    drawingBlock(b, g);
    layers(b, {{"Dent", 1}});
    // The layer id, then the number of shapes that follow.
    b.i32(1).i32(2);
    Base link;
    b.fixed("TMyLinkLine", 16);
    baseRecord(b, g, link);
    b.i32(45).u8(12).u8(3).u8(2).i32(0).i32(1).i32(1).i32(2);
    // Of the versions written in main(), XP.2 and XP.4 go without this byte.
    if (g.linkStyle())
        b.u8(1);
    Base image;
    image.name = "D11";
    b.fixed("TMyImage", 16);
    baseRecord(b, g, image);
    b.picture(bmp24(2, 2));
    // Open for XP.9, XP.h and XP.j among the seeds; the next gate only for XP.j.
    if (g.imageAdjust())
        b.i32(200).i32(7).u8(1).u8(1).u8(1);
    if (g.imageTransparency())
        b.i32(0x00FF00FF).i32(1);
    return b.data;
}

// Goes through the program's own writer, unlike oldVersionFile(), and gives images and texts some
// content so that their class fields are not empty.
QByteArray everyClassFile()
{
    TDrawing d;
    d.AddLayer("Dent");
    d.CurrentLayerId = d.AddLayer("Treat");
    d.AddLayer("Edit", false);
    d.UserData.AddKeyandValue("k", "v");
    QImage small(3, 2, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    for (int c = 0; c < kShapeClassCount; ++c) {
        std::unique_ptr<TMyShape> s = d.CreateShape(static_cast<ShapeClass>(c));
        s->Name = QStringLiteral("S%1").arg(c);
        s->ThePoints = {QPointF(c, 1), QPointF(c + 5, 9)};
        s->UserData.AddKeyandValue("a", "b");
        s->MultiInfo = {"m"};
        if (auto* image = dynamic_cast<TMyImage*>(s.get()))
            image->Bitmap = TPicture::fromImage(small);
        if (auto* text = dynamic_cast<TMyText*>(s.get()))
            text->Lines = {"x"};
        d.AddNewShape(std::move(s));
    }
    return DrawingFile::SaveToBytes(d);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    bool ok = writeFile(dir.filePath("every-class.idx"), everyClassFile());
    TDrawing empty;
    // ok stands last so that an earlier failure does not stop this file from being written.
    ok = writeFile(dir.filePath("empty.idx"), DrawingFile::SaveToBytes(empty)) && ok;
    // Each version opens or shuts other gates: XP.2 has points without coordinates, XP.4 extended
    // numbers, XP.7 no reserved numbers, XP.9 flips, XP.h the drawing tag, XP.j the pen caps.
    for (const char* version : {"XP.2", "XP.4", "XP.7", "XP.9", "XP.h", "XP.j"})
        ok = writeFile(dir.filePath(QStringLiteral("two-shapes-%1.idx").arg(version)), oldVersionFile(version)) && ok;
    return ok ? 0 : 1;
}
