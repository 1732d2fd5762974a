#pragma once

#include <QStringList>

class TDrawing;

// Builds the chart template drawing that the dental chart loads ("Data.idx"): the layers "Dent"
// (tooth pictures, tooth cards and surface selectors), "Treat" (empty, current) and "Edit" (hidden
// treatment templates), each template placed so that the chart's placement rules put its copy where
// it belongs on the tooth.
namespace ChartTemplate {
void build(TDrawing& drawing);

// The template codes of the treatment catalogue's item grid (plus h3, which the chart also places).
QStringList templateCodes();
// Every template name the chart can ask for: code + "u"/"d", "a0".."a31", "f0" + tooth + "1" + side.
QStringList templateNames();
} // namespace ChartTemplate
