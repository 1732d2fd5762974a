#pragma once

#include "platform/report/ReportTemplate.h"

#include <QString>

// The edits the designer makes to a template, apart from any widget so they can be tested.
// Bands and objects are addressed by index; invalid indexes are ignored (false returned).
// Objects of an included band are shown but not edited: they belong to the shared file.
class TemplateEditor
{
public:
    explicit TemplateEditor(ReportTemplate* report) : m_report(report) {}

    ReportTemplate& report() { return *m_report; }
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    // Paper and margins; refused when nothing would be left to print on.
    bool setPage(const PageSetup& page);

    // Adds a band of that type after band `after` (-1: where the type usually goes); returns its index.
    int addBand(BandType type, int after = -1);
    bool removeBand(int band);
    // Moves a band one place up (-1) or down (+1) in the order.
    bool moveBand(int band, int step);
    bool setBandHeight(int band, qreal height);
    bool setBandDataset(int band, const QString& dataset);
    bool setBandKeys(int band, const QString& masterField, const QString& detailField);
    bool setBandCondition(int band, const QString& condition);

    // Adds an object to a band at `rect` (mm); returns its index, or -1.
    int addObject(int band, ObjectKind kind, const QRectF& rect);
    bool removeObject(int band, int object);
    // Moves/resizes an object; the rectangle is kept inside the band's width and non-negative.
    bool setObjectRect(int band, int object, const QRectF& rect);
    bool setObjectText(int band, int object, const QString& text);
    bool setObjectName(int band, int object, const QString& name);
    bool setObjectFont(int band, int object, const QFont& font);
    bool setObjectAlignment(int band, int object, Qt::Alignment alignment);
    bool setObjectFrame(int band, int object, const FrameStyle& frame);
    bool setObjectImage(int band, int object, const QImage& image);

    bool isEditable(int band) const;

private:
    ReportObject* object(int band, int index);

    ReportTemplate* m_report;
    bool m_modified = false;
};
