#pragma once

#include "data/TreatmentTotal.h"

#include <QDate>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

class TDrawing;
class TMyShape;

// The dental chart's rules that need no window: tooth states, template names, ranges, the placement
// geometry of treatment copies, and the texts stored with a treatment.
namespace ChartRules {

// ---- Tooth states ---------------------------------------------------------------------------
// The 32 tooth columns of a chart row, in their stored order: Dent11..Dent18, Dent21..Dent28,
// Dent31..Dent38, Dent41..Dent48.
const QStringList& toothColumns();
// The chart age: year of today minus year of birth; 1 or less counts as 18.
int chartAge(const QDate& birthDay, const QDate& today);

struct AgeTemplate
{
    int fromAge = 0;
    int toAge = 0;
    QList<int> values; // 32 values in column order, null read as 0
};
// The first template whose range (both ends included) holds the age; 32 zeros when none does.
QList<int> templateValues(const QList<AgeTemplate>& templates, int age);

// Draws stored tooth states on the chart drawing: a value above 48 is a milk tooth (its permanent
// tooth dimmed without caption, the milk tooth shown), 11..48 a permanent tooth at normal
// brightness, 0 a missing tooth (dimmed); the milk shape of a tooth whose position is 1 to 5 is
// hidden unless it is shown. `values` are the 32 column values in column order.
void applyToothStates(TDrawing& drawing, const QList<int>& values);

enum class ToothCommand { Permanent, Milk, Missing };
struct ColumnWrite
{
    QString column;
    int value;
    bool operator==(const ColumnWrite&) const = default;
};
// Applies a tooth-state command to the selected shapes, in selection order, and gives the column
// values to store. Only tooth shapes ("D" + a permanent tooth number) are touched; "milk" only
// where a milk tooth exists (positions 1 to 5 of a quadrant). The drawing then shows the state
// stored: a tooth made permanent loses the milk tooth over it and shows its number.
QList<ColumnWrite> applyToothCommand(TDrawing& drawing, const QList<TMyShape*>& selection, ToothCommand command);

// Whether a shape is a permanent tooth picture: named "D" + 11..48 with that number as tag.
bool isPermanentToothShape(const TMyShape& shape);

// ---- Treatments -----------------------------------------------------------------------------
// The pen colour of a status 0..5 (0x00BBGGRR); red for anything else.
qint32 statusColour(int status);
// An item's template code as the chart uses it: lower case, "f1" counting as "f0".
QString normalizedCode(const QString& code);
// The template shape for a code on a (permanent) tooth: "f0" + tooth + "1" + side for root
// canals, "a" + surface mask for fillings, code + side otherwise; side "u" for teeth up to 28.
QString templateName(const QString& code, int tooth, int surfaceMask);
// The filling surfaces switched on in the drawing's selectors: 1 am, 2 au, 4 ad, 8 ar, 16 al.
int surfaceMask(const TDrawing& drawing);

const QList<int>& upperArch();
const QList<int>& lowerArch();
// The teeth from `lastDent` to `firstDent` along their arch, both included, in arch order; none
// when the two do not stand in the same arch (then the selected teeth are used as they are).
std::optional<QList<int>> expandRange(int firstDent, int lastDent);

// Moves and reshapes a pasted template copy onto its tooth (a milk tooth: on its own shape, with the
// side of its permanent tooth). Placing and redrawing use this one rule, so a treatment is drawn
// the same way when it is placed and every time the chart is drawn again.
void placeCopy(TDrawing& drawing, TMyShape& tooth, TMyShape& copy, const QString& code);

// A handle position as stored with a resized treatment: "X,Y," with a decimal point.
QString handleText(QPointF point);
std::optional<QPointF> parseHandleText(const QString& text);
// Reshapes a redrawn copy from its stored handle texts (LeftTop, RightTop, RightBottom, LeftBottom):
// its four corners come back where they were stored.
void reshapeFromHandles(TDrawing& drawing, TMyShape& copy, const QStringList& handleTexts);

// The tooth numbers of a tooth text such as "14-15-16-" (at most 33; empty parts dropped;
// parts that are not numbers dropped).
QList<int> splitDentName(const QString& dentName);
QString joinDentName(const QList<int>& teeth);

// ---- A treatment's total ------------------------------------------------------------------
// The chart follows the one rule for a treatment's total (data/TreatmentTotal.h), wherever one of
// its numbers is edited (the chart's grid and edit boxes, a placement).
using TreatmentPrice = TreatmentTotal::Row;
using PriceField = TreatmentTotal::Field;
// The price field a column of Edit is (case ignored), or none.
std::optional<PriceField> priceFieldOf(const QString& column);
void followTotal(TreatmentPrice& row, PriceField edited);

QString placementCaption(const QDate& date, const QString& sub1);
QString redrawCaption(const QDate& date, const QString& sub1, const QString& note);
QString objectName(const QString& code, const QDate& date, const QString& sub1);

} // namespace ChartRules
