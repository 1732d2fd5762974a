// libFuzzer target for the drawing-file reader. Besides "no crash, no leak, no undefined
// behaviour", it checks two promises of the reader on every input that loads:
//  - the pictures it accepted decode to the size their header gave;
//  - saving the loaded drawing, loading that and saving again gives identical bytes.
#include "chart/drawingfile/DrawingFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

void checkPicture(const TPicture& picture)
{
    if (picture.isEmpty())
        return;
    const QImage image = picture.image();
    check(!image.isNull(), "an accepted picture decodes");
    check(image.width() == picture.width() && image.height() == picture.height(),
          "an accepted picture has the size of its header");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TDrawing drawing;
    DrawingLoadReport report;
    const bool loaded = DrawingFile::LoadFromBytes(drawing, bytes, &report);
    check(!drawing.IsLoading, "the loading flag is cleared");
    for (const auto& shape : drawing.Shapes()) {
        check(drawing.NextShapeId > shape->ShapeId || shape->ShapeId == 0xFFFFFFFFu, "new ids follow the loaded ones");
        (void)shape->BoundingRect();
        (void)drawing.GetShapeByName(shape->Name);
    }
    if (!loaded)
        return 0;

    checkPicture(drawing.BkBitmap);
    for (const auto& shape : drawing.Shapes()) {
        checkPicture(shape->Brush.Bitmap);
        if (const auto* image = dynamic_cast<const TMyImage*>(shape.get()))
            checkPicture(image->Bitmap);
    }

    const QByteArray first = DrawingFile::SaveToBytes(drawing);
    TDrawing again;
    check(DrawingFile::LoadFromBytes(again, first), "a saved drawing loads");
    check(DrawingFile::SaveToBytes(again) == first, "save, load, save gives identical bytes");
    return 0;
}
