#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// What an expression can ask of the report being built.
class ExpressionContext
{
public:
    enum class Aggregate { Sum, Count, Avg, Min, Max };

    virtual ~ExpressionContext() = default;
    // The field's value in the dataset's row at hand; invalid when unknown.
    virtual QVariant fieldValue(const QString& dataset, const QString& field) const = 0;
    // The aggregate over the rows of `dataset` printed in the band's scope (a group footer: the
    // group's rows; a page footer: the page's; otherwise all rows printed so far).
    virtual QVariant aggregate(Aggregate kind, const QString& dataset, const QString& field) const = 0;
    virtual int pageNumber() const = 0;
    // The row number (1-based) in the data band being printed, 0 outside one.
    virtual int lineNumber() const = 0;
};

// A text object's text, parsed once: fixed text and [expressions]. Recognised inside brackets
// (names case-insensitive, blanks around them allowed):
//   dataset."Field"  or  <dataset."Field">     a field
//   SUM(<dataset."Field">) COUNT(..) AVG(..) MIN(..) MAX(..)   an aggregate (a second argument,
//                                              such as a band name, is accepted and ignored)
//   Page#  TotalPages#  Line#  Date  Time
// Anything else in brackets is printed as it stands, brackets included.
class CompiledText
{
public:
    explicit CompiledText(const QString& text = {});

    // The text with its expressions replaced; TotalPages# becomes totalPagesMarker().
    QString evaluate(const ExpressionContext& context) const;
    bool isConstant() const { return m_constant; }
    // When the text is one field or one aggregate and nothing else: true, and its value.
    bool singleValue(const ExpressionContext& context, QVariant* value) const;
    bool usesTotalPages() const { return m_usesTotalPages; }

    // Stands for the page count until all pages are known.
    static QChar totalPagesMarker() { return QChar(0xE000); }
    // Values print in the general format: up to 15 significant digits, Latin digits, dates as
    // yyyy/MM/dd (with " HH:mm" when the time is not midnight), as the grids show them.
    static QString formatValue(const QVariant& value);

private:
    enum class Kind { Literal, Field, Aggregate, Page, TotalPages, Line, Date, Time };
    struct Segment
    {
        Kind kind = Kind::Literal;
        QString text;  // literal text, or the dataset name
        QString field;
        ExpressionContext::Aggregate aggregate = ExpressionContext::Aggregate::Sum;
    };

    static bool parseExpression(const QString& expression, Segment* segment);
    static bool parseField(QString text, Segment* segment);

    QList<Segment> m_segments;
    bool m_constant = true;
    bool m_usesTotalPages = false;
};
