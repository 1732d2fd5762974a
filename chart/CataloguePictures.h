#pragma once

#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>

class TDrawing;

// The pictures the catalogue shows for its template codes and hatch patterns.
namespace CataloguePictures {
// The hatch pattern of a treatment (0 solid ... 7 diagonal cross) as a small swatch.
QIcon hatch(int pattern);
// Each template code's shape on the chart drawing ("<code>u", else "<code>"), drawn to fit an
// icon; codes without a shape get no entry.
QHash<QString, QIcon> templates(const TDrawing& chart, const QStringList& codes);
} // namespace CataloguePictures
