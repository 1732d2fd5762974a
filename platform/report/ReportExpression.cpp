/*
 * Splits a template text once into literal and expression segments, then evaluates those segments
 * as often as needed against an ExpressionContext. The constructor finds the brackets,
 * parseExpression() decides what each one holds, and parseField() separates dataset from field.
 * Brackets that hold no known expression stay in the text as written. evaluate() joins everything
 * into one formatted string, while singleValue() hands out the raw value.
 */
#include "platform/report/ReportExpression.h"
#include "platform/db/AbstractDataset.h"
#include "platform/db/DisplayFormats.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

CompiledText::CompiledText(const QString& text)
{
    int pos = 0;
    QString literal;
    while (pos < text.size()) {
        const int open = text.indexOf(u'[', pos);
        if (open < 0) {
            literal += text.mid(pos);
            break;
        }
        // The closing bracket, skipping quoted field names that might hold one.
        int close = -1;
        // In [Orders."a]b"] the first closing bracket lies between quotes and is passed over. A
        // quote that is never closed hides every later bracket, so the rest of the text becomes
        // literal.
        bool quoted = false;
        for (int i = open + 1; i < text.size(); ++i) {
            if (text[i] == u'"')
                quoted = !quoted;
            else if (!quoted && text[i] == u']') {
                close = i;
                break;
            }
        }
        if (close < 0) {
            literal += text.mid(pos);
            break;
        }
        Segment segment;
        // Literal text gathers until an expression is recognised. For "Total: [x] [Date]", [x] is
        // refused and joins the literal, giving one literal segment "Total: [x] " followed by a
        // Date segment.
        if (parseExpression(text.mid(open + 1, close - open - 1), &segment)) {
            literal += text.mid(pos, open - pos);
            if (!literal.isEmpty()) {
                m_segments.append({Kind::Literal, literal, {}, {}});
                literal.clear();
            }
            m_segments.append(segment);
            m_constant = false;
            m_usesTotalPages |= segment.kind == Kind::TotalPages;
        } else {
            literal += text.mid(pos, close + 1 - pos);
        }
        pos = close + 1;
    }
    if (!literal.isEmpty())
        m_segments.append({Kind::Literal, literal, {}, {}});
}

// Splits <Orders."Total"> into Orders and Total: the angle brackets go, the separator is found at
// 6, and the field is the 14 - 6 - 3 = 5 characters from 8. On failure the segment may be partly
// filled, so callers must discard it.
bool CompiledText::parseField(QString text, Segment* segment)
{
    text = text.trimmed();
    if (text.startsWith(u'<') && text.endsWith(u'>'))
        text = text.mid(1, text.size() - 2).trimmed();
    // dataset."Field"
    const int dot = text.indexOf(QLatin1String(".\""));
    // The size check keeps the opening quote from also counting as the closing one: a." has 3
    // characters where at least 4 are needed.
    if (dot <= 0 || !text.endsWith(u'"') || text.size() < dot + 3)
        return false;
    segment->text = text.left(dot).trimmed();
    segment->field = text.mid(dot + 2, text.size() - dot - 3);
    return !segment->text.isEmpty() && !segment->field.isEmpty();
}

bool CompiledText::parseExpression(const QString& expression, Segment* segment)
{
    const QString e = expression.trimmed();
    // Keywords and function names are matched in lower case, while dataset and field names are cut
    // from the expression in their original case.
    const QString lower = e.toLower();
    if (lower == QLatin1String("page#")) {
        segment->kind = Kind::Page;
        return true;
    }
    if (lower == QLatin1String("totalpages#")) {
        segment->kind = Kind::TotalPages;
        return true;
    }
    if (lower == QLatin1String("line#")) {
        segment->kind = Kind::Line;
        return true;
    }
    if (lower == QLatin1String("date")) {
        segment->kind = Kind::Date;
        return true;
    }
    if (lower == QLatin1String("time")) {
        segment->kind = Kind::Time;
        return true;
    }
    const int paren = e.indexOf(u'(');
    // A field such as Orders."Net (old)" ends in a quote, not a parenthesis, so it skips this
    // branch and is read as a field below.
    if (paren > 0 && e.endsWith(u')')) {
        static const struct
        {
            const char* name;
            ExpressionContext::Aggregate kind;
        } functions[] = {{"sum", ExpressionContext::Aggregate::Sum},
                         {"count", ExpressionContext::Aggregate::Count},
                         {"avg", ExpressionContext::Aggregate::Avg},
                         {"min", ExpressionContext::Aggregate::Min},
                         {"max", ExpressionContext::Aggregate::Max}};
        const QString function = lower.left(paren).trimmed();
        for (const auto& f : functions) {
            if (function != QLatin1String(f.name))
                continue;
            QString argument = e.mid(paren + 1, e.size() - paren - 2);
            // A second argument (the band) follows the first's closing '>'.
            const int end = argument.indexOf(u'>');
            // Searching from the '>' keeps commas inside the field name: SUM(<Orders."Net,
            // paid">,Band1) yields <Orders."Net, paid">. Without angle brackets the first comma
            // ends the argument.
            const int comma = argument.indexOf(u',', end < 0 ? 0 : end);
            if (comma >= 0)
                argument = argument.left(comma);
            // An aggregate needs a dataset and a field, so COUNT(Band1) is refused and prints as
            // written.
            if (!parseField(argument, segment))
                return false;
            segment->kind = Kind::Aggregate;
            segment->aggregate = f.kind;
            return true;
        }
        return false;
    }
    if (parseField(e, segment)) {
        segment->kind = Kind::Field;
        return true;
    }
    return false;
}

QString CompiledText::evaluate(const ExpressionContext& context) const
{
    QString result;
    for (const Segment& segment : m_segments) {
        switch (segment.kind) {
        case Kind::Literal: result += segment.text; break;
        case Kind::Field: result += formatValue(context.fieldValue(segment.text, segment.field)); break;
        case Kind::Aggregate:
            result += formatValue(context.aggregate(segment.aggregate, segment.text, segment.field));
            break;
        case Kind::Page: result += QString::number(context.pageNumber()); break;
        // Writes a marker instead of a number; the context is not asked for the total here.
        case Kind::TotalPages: result += totalPagesMarker(); break;
        case Kind::Line: result += QString::number(context.lineNumber()); break;
        // Date and time are read from the clock at each evaluation, not when the text is compiled.
        case Kind::Date: result += QDate::currentDate().toString(DisplayFormats::day); break;
        case Kind::Time: result += QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); break;
        }
    }
    return result;
}

// Gives the unformatted value when the whole text is one field or aggregate. Even a space beside
// the brackets adds a literal segment and makes this return false, with *value left untouched.
bool CompiledText::singleValue(const ExpressionContext& context, QVariant* value) const
{
    if (m_segments.size() != 1)
        return false;
    const Segment& segment = m_segments.first();
    if (segment.kind == Kind::Field)
        *value = context.fieldValue(segment.text, segment.field);
    else if (segment.kind == Kind::Aggregate)
        *value = context.aggregate(segment.aggregate, segment.text, segment.field);
    else
        return false;
    return true;
}

QString CompiledText::formatValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (std::isnan(d))
            return QStringLiteral("NAN");
        if (std::isinf(d))
            return d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
        // Negative zero also compares equal to 0, so it prints without a sign.
        if (d == 0)
            return QStringLiteral("0");
        // 'g' switches to an exponent where the general format does; write it as 1.5E20.
        QString text = DisplayFormats::number(d);
        const int e = text.indexOf(u'e');
        if (e >= 0) {
            QString exponent = text.mid(e + 1);
            const bool negative = exponent.startsWith(u'-');
            // Drops the exponent's sign, then its leading zeros, keeping at least one digit:
            // 1.5e+20 becomes 1.5E20 and 1e-07 becomes 1E-7.
            exponent.remove(0, 1);
            while (exponent.size() > 1 && exponent.startsWith(u'0'))
                exponent.remove(0, 1);
            text = text.left(e) + QStringLiteral("E") + (negative ? QStringLiteral("-") : QString())
                   + exponent;
        }
        return text;
    }
    case QMetaType::QDate:
        return value.toDate().toString(DisplayFormats::day);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight is taken as a plain day and prints without hours.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(DisplayFormats::day);
        return dt.toString(DisplayFormats::dayTime);
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QString:
        // SQLite hands dates over as their stored text: they print as the grids show them.
        return AbstractDataset::displayText(value);
    default:
        return value.toString();
    }
}
