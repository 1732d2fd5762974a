// Writes the chart template drawing: cuspwell-charttemplate <output file>
#include "tools/charttemplate/ChartTemplate.h"

#include "chart/drawingfile/DrawingFile.h"
#include "platform/drawing/Drawing.h"

#include <QGuiApplication>

#include <cstdio>

// Exits with 0 when the drawing was written, 1 when writing it failed or threw, and 2 when the
// argument count is wrong.
int main(int argc, char* argv[])
{
    // Created before the drawing is built, because Qt's font and pixmap classes need a living
    // QGuiApplication.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: cuspwell-charttemplate <output file>\n");
        return 2;
    }
    TDrawing drawing;
    ChartTemplate::build(drawing);
    try {
        if (!DrawingFile::SaveToFile(drawing, QString::fromLocal8Bit(argv[1]))) {
            std::fprintf(stderr, "cuspwell-charttemplate: could not write %s\n", argv[1]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cuspwell-charttemplate: %s\n", e.what());
        return 1;
    }
    return 0;
}
