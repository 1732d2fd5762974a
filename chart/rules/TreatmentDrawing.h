#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class TDrawing;
class TMyShape;

// Drawing treatments on the chart drawing: copies of the template shapes of the hidden "Edit"
// layer, pasted onto the current layer ("Treat") and placed on their teeth.
namespace TreatmentDrawing {

// What a placement drew.
struct Placement
{
    QList<TMyShape*> copies;        // in the order of the teeth
    QString dentName;               // "14-15-16-"
    int dentCount = 0;
    QStringList missingTemplates;   // template names that the drawing lacks, one per tooth
};

// The teeth a placement works on: the selected shapes in selection order (at most 33), or, for a
// bridge or with the range box ticked and one shape selected, the teeth from `lastDent` to
// `firstDent` along their arch when both lie in the same arch.
QList<TMyShape*> toothList(TDrawing& drawing, const QList<TMyShape*>& selection, const QString& code,
                           bool rangeTicked, int firstDent, int lastDent);

// Places the item on each tooth of the list: a copy of its template coloured with the status
// colour and the item colour (red when null), dimming the tooth for extractions, captioned with the
// date and item, locked. A milk tooth gets the template of its permanent tooth on its own shape and
// is named by its own number in the tooth text; shapes that are no tooth are skipped.
Placement place(TDrawing& drawing, const QList<TMyShape*>& teeth, const QString& code, const QVariant& itemColour,
                int status, const QDate& date, const QString& sub1);

// Removes what a placement drew (its row could not be saved).
void removeCopies(TDrawing& drawing, const Placement& placement);
// Names the copies of a saved placement after their row: "treat" + id, tagged with the id.
void nameAfterRow(Placement& placement, qint64 rowId);

// One treatment row as the redraw reads it.
struct Row
{
    qint64 id = 0;
    QString code;
    QString dentName;
    int surfaceMask = 0;     // QurtOfCircle
    QVariant penColour;      // tfclr
    QVariant fillColour;     // clr, red when null
    QDate date;
    QString sub1;
    QString note;
    QStringList handles;     // LeftTop, RightTop, RightBottom, LeftBottom as stored
};

// Removes every shape of the "Treat" layer and draws the rows again. Gives the template names
// that were missing (one per tooth that could not be drawn).
QStringList redraw(TDrawing& drawing, const QList<Row>& rows);

// Writes tooth-card notes: each (shape name, note) gets the note as caption and a red ColorEnd.
void showToothCards(TDrawing& drawing, const QList<std::pair<QString, QString>>& cards);

} // namespace TreatmentDrawing
