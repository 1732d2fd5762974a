/*
 * Turns filter text into a tree of nodes and tests dataset rows against it. Parser reads one token
 * ahead and descends from Or through And, Not and predicate to operand, so the nesting of those
 * methods sets the precedence; it also collects the field names it meets. For a row, evaluate()
 * walks the tree and yields a QVariant per node, and condition() reduces that to true or false
 * through truthOf(). Null and values that cannot be compared end as false at the comparison, not
 * as a third logical state. The static comparison, pattern and text helpers keep no state, so
 * other code can apply the same rules without an expression.
 */
#include "platform/db/FilterExpression.h"

#include "platform/db/SqlValues.h"

#include "platform/db/AbstractDataset.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDates.h"

#include <QVector>

#include <cmath>

// One step of the parsed expression; `kind` decides which of the other fields count. The tree is
// held through pointers to const once built, so copies of a FilterExpression can share it.
struct FilterExpression::Node
{
    enum Kind { Literal, Field, Compare, Like, IsNull, In, And, Or, Not, Negate };
    enum Op { Eq, Ne, Lt, Le, Gt, Ge };

    Kind kind = Literal;
    Op op = Eq;
    // Set for Not Like, Not In and Is Not Null. A leading Not becomes a node of its own, which
    // treats null differently: with Name null, "Name Not Like 'a%'" is false but "Not Name Like
    // 'a%'" is true.
    bool negated = false;
    // Stays a null QVariant for the keyword Null.
    QVariant literal;
    QString field;
    // Operands in reading order. For In, child 0 is the value sought and the list items start at
    // child 1.
    QVector<std::shared_ptr<const Node>> children;
};

namespace {

using NodePtr = std::shared_ptr<const FilterExpression::Node>;
using Node = FilterExpression::Node;

// The parser's single token of lookahead. A default token is End, which is what advance() leaves
// behind when the text runs out.
struct Token
{
    enum Type { End, Name, Number, Text, Symbol };
    Type type = End;
    QString text;
    // Counted from 0; fail() adds 1 for the message.
    int position = 0;
};


bool isDateType(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QDateTime || v.metaType().id() == QMetaType::QDate;
}

// Accepts numbers, booleans (1 or 0) and text that is a number as a whole: " 12.5 " gives 12.5,
// while "12 kg" and empty text are refused. `out` is meaningful only when this returns true.
bool toNumber(const QVariant& v, double& out)
{
    if (SqlValues::isNumeric(v) || v.metaType().id() == QMetaType::Bool) {
        out = v.toDouble();
        return true;
    }
    if (v.metaType().id() == QMetaType::QString || v.metaType().id() == QMetaType::QByteArray) {
        bool ok = false;
        out = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    return false;
}

// Recursive descent over the text. On entry to a parse method m_token is the first token not yet
// used, and on return it is the first one after the construct; each method must keep to this for
// the next to work.
class Parser
{
public:
    Parser(const QString& text, QStringList& fields)
        : m_text(text)
        , m_fields(fields)
    {
        // Loads the first token, so a text that starts with a bad character already throws DbError
        // here, before parse() is called.
        advance();
    }

    NodePtr parse()
    {
        // Blank text gives no root, which matches() takes as "every row".
        if (m_token.type == Token::End)
            return {};
        NodePtr root = parseOr();
        // A complete expression may be followed by leftovers: in "1 < A < 5" the predicate ends
        // after A, and the second "<" is reported here.
        if (m_token.type != Token::End)
            fail(QStringLiteral("unexpected \"%1\"").arg(m_token.text));
        return root;
    }

private:
    // Does not return, so callers need no value or break after it. The position is the start of
    // the current token; for an unterminated text that is its opening quote.
    [[noreturn]] void fail(const QString& what) const
    {
        throw DbError(QStringLiteral("Invalid filter expression \"%1\": %2 at position %3")
                          .arg(m_text, what, QString::number(m_token.position + 1)));
    }

    bool isKeyword(const char* word) const
    {
        // A name written in brackets is not taken as a keyword, so [Like] or [Null] can serve as
        // field names.
        return m_token.type == Token::Name && !m_quotedName
            && m_token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    bool isSymbol(const char* symbol) const
    {
        return m_token.type == Token::Symbol && m_token.text == QLatin1String(symbol);
    }

    void advance()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
        // Reset before scanning, so no type or text of the previous token survives, and positioned
        // at once so that a failure below reports this token.
        m_token = Token();
        m_token.position = m_pos;
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString value;
            int i = m_pos + 1;
            for (;;) {
                if (i >= m_text.size())
                    fail(QStringLiteral("unterminated text"));
                if (m_text.at(i) == c) {
                    // A doubled quote stands for one quote of the same kind: 'it''s' yields it's.
                    // The other kind needs no doubling.
                    if (i + 1 < m_text.size() && m_text.at(i + 1) == c) {
                        value += c;
                        i += 2;
                        continue;
                    }
                    break;
                }
                value += m_text.at(i++);
            }
            m_token.type = Token::Text;
            m_token.text = value;
            m_pos = i + 1;
            return;
        }
        if (c == QLatin1Char('[')) {
            // The first "]" ends the name, so a field name cannot contain one. Blanks just inside
            // the brackets are dropped, inner ones stay: "[ User ID ]" is "User ID".
            const int close = m_text.indexOf(QLatin1Char(']'), m_pos + 1);
            if (close < 0)
                fail(QStringLiteral("missing ]"));
            m_token.type = Token::Name;
            m_token.text = m_text.mid(m_pos + 1, close - m_pos - 1).trimmed();
            m_quotedName = true;
            m_pos = close + 1;
            return;
        }
        // A sign is not part of a number; it arrives as a symbol and parseOperand() applies it. A
        // leading point needs a digit after it, as in ".5".
        if (c.isDigit() || (c == QLatin1Char('.') && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1).isDigit())) {
            int i = m_pos;
            while (i < m_text.size() && m_text.at(i).isDigit())
                ++i;
            if (i < m_text.size() && m_text.at(i) == QLatin1Char('.')) {
                ++i;
                while (i < m_text.size() && m_text.at(i).isDigit())
                    ++i;
            }
            if (i < m_text.size() && (m_text.at(i) == QLatin1Char('e') || m_text.at(i) == QLatin1Char('E'))) {
                int j = i + 1;
                if (j < m_text.size() && (m_text.at(j) == QLatin1Char('+') || m_text.at(j) == QLatin1Char('-')))
                    ++j;
                // The exponent is taken only when a digit follows. In "1e" or "1e+" the number
                // ends at "1", and the letter left over is rejected below.
                if (j < m_text.size() && m_text.at(j).isDigit()) {
                    while (j < m_text.size() && m_text.at(j).isDigit())
                        ++j;
                    i = j;
                }
            }
            m_token.type = Token::Number;
            m_token.text = m_text.mid(m_pos, i - m_pos);
            m_pos = i;
            // Without this check "12abc" would split into the number 12 and the name abc, and the
            // error would name the wrong cause.
            if (m_pos < m_text.size() && (m_text.at(m_pos).isLetter() || m_text.at(m_pos) == QLatin1Char('_')))
                fail(QStringLiteral("invalid number"));
            return;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            int i = m_pos;
            while (i < m_text.size() && (m_text.at(i).isLetterOrNumber() || m_text.at(i) == QLatin1Char('_')))
                ++i;
            m_token.type = Token::Name;
            m_token.text = m_text.mid(m_pos, i - m_pos);
            m_quotedName = false;
            m_pos = i;
            return;
        }
        // Tried before the single characters; otherwise "<=" would be read as "<" followed by "=".
        // "!" is valid only as part of "!=".
        static const char* const twoChar[] = {"<>", "<=", ">=", "!="};
        for (const char* symbol : twoChar) {
            if (m_text.mid(m_pos, 2) == QLatin1String(symbol)) {
                m_token.type = Token::Symbol;
                m_token.text = QLatin1String(symbol);
                m_pos += 2;
                return;
            }
        }
        if (QStringLiteral("=<>(),+-").contains(c)) {
            m_token.type = Token::Symbol;
            m_token.text = c;
            ++m_pos;
            return;
        }
        fail(QStringLiteral("unexpected character \"%1\"").arg(c));
    }

    static NodePtr binary(Node::Kind kind, NodePtr left, NodePtr right)
    {
        auto node = std::make_shared<Node>();
        node->kind = kind;
        node->children = {std::move(left), std::move(right)};
        return node;
    }

    // Loosest level: "A Or B And C" becomes Or(A, And(B, C)). The loop groups a chain from the
    // left, so operands are evaluated in written order.
    NodePtr parseOr()
    {
        NodePtr left = parseAnd();
        while (isKeyword("or")) {
            advance();
            left = binary(Node::Or, left, parseAnd());
        }
        return left;
    }

    NodePtr parseAnd()
    {
        NodePtr left = parseNot();
        while (isKeyword("and")) {
            advance();
            left = binary(Node::And, left, parseNot());
        }
        return left;
    }

    NodePtr parseNot()
    {
        // Not takes the whole predicate after it: "Not A = 1" means Not(A = 1). The recursion
        // allows "Not Not A".
        if (isKeyword("not")) {
            advance();
            auto node = std::make_shared<Node>();
            node->kind = Node::Not;
            node->children = {parseNot()};
            return node;
        }
        return parsePredicate();
    }

    // Reads one operand and at most one test on it. With no test the operand itself is returned
    // and later judged by truthOf(), as in a bare "Checked".
    NodePtr parsePredicate()
    {
        NodePtr left = parseOperand();
        static const struct { const char* symbol; Node::Op op; } ops[] = {
            {"=", Node::Eq}, {"<>", Node::Ne}, {"!=", Node::Ne}, {"<", Node::Lt},
            {"<=", Node::Le}, {">", Node::Gt}, {">=", Node::Ge}};
        for (const auto& entry : ops) {
            if (isSymbol(entry.symbol)) {
                advance();
                auto node = std::make_shared<Node>();
                node->kind = Node::Compare;
                node->op = entry.op;
                node->children = {left, parseOperand()};
                return node;
            }
        }
        bool negated = false;
        // A Not after an operand belongs to Like or In only; one that starts a condition has been
        // consumed by parseNot().
        if (isKeyword("not")) {
            negated = true;
            advance();
            if (!isKeyword("like") && !isKeyword("in"))
                fail(QStringLiteral("Like or In expected after Not"));
        }
        if (isKeyword("like")) {
            advance();
            auto node = std::make_shared<Node>();
            node->kind = Node::Like;
            node->negated = negated;
            node->children = {left, parseOperand()};
            return node;
        }
        if (isKeyword("in")) {
            advance();
            if (!isSymbol("("))
                fail(QStringLiteral("( expected"));
            advance();
            auto node = std::make_shared<Node>();
            node->kind = Node::In;
            node->negated = negated;
            // The first item is read unconditionally, so an empty list "In ()" fails on the ")".
            // Items may be fields or negated values, not just literals.
            node->children = {left, parseOperand()};
            while (isSymbol(",")) {
                advance();
                node->children.append(parseOperand());
            }
            if (!isSymbol(")"))
                fail(QStringLiteral(") expected"));
            advance();
            return node;
        }
        if (isKeyword("is")) {
            advance();
            auto node = std::make_shared<Node>();
            node->kind = Node::IsNull;
            if (isKeyword("not")) {
                node->negated = true;
                advance();
            }
            if (!isKeyword("null"))
                fail(QStringLiteral("Null expected after Is"));
            advance();
            node->children = {left};
            return node;
        }
        return left;
    }

    NodePtr parseOperand()
    {
        auto node = std::make_shared<Node>();
        switch (m_token.type) {
        case Token::End:
            fail(QStringLiteral("value expected"));
        case Token::Number: {
            bool ok = false;
            // Whole numbers stay 64-bit integers so that large keys compare exactly. One too long
            // for that, such as 99999999999999999999, falls through to double.
            if (!m_token.text.contains(QLatin1Char('.')) && !m_token.text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
                const qlonglong whole = m_token.text.toLongLong(&ok);
                if (ok)
                    node->literal = whole;
            }
            if (!ok)
                node->literal = m_token.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("invalid number"));
            node->kind = Node::Literal;
            advance();
            return node;
        }
        case Token::Text:
            node->kind = Node::Literal;
            node->literal = m_token.text;
            advance();
            return node;
        case Token::Name:
            // Brackets skip the keyword checks: [true] is a field, true is the boolean.
            if (!m_quotedName) {
                if (isKeyword("true") || isKeyword("false")) {
                    node->kind = Node::Literal;
                    node->literal = isKeyword("true");
                    advance();
                    return node;
                }
                if (isKeyword("null")) {
                    node->kind = Node::Literal;
                    advance();
                    return node;
                }
                // These words cannot start an operand, so "A = And B" is reported as a missing
                // value instead of being read as a field called And.
                static const char* const reserved[] = {"and", "or", "not", "like", "is", "in"};
                for (const char* word : reserved) {
                    if (isKeyword(word))
                        fail(QStringLiteral("value expected before \"%1\"").arg(m_token.text));
                }
            }
            if (m_token.text.isEmpty())
                fail(QStringLiteral("empty field name"));
            node->kind = Node::Field;
            node->field = m_token.text;
            // Lists a field once, in its first spelling: "UserID=1 Or userid=2" records only
            // UserID. The node keeps its own spelling for the lookup.
            if (!m_fields.contains(node->field, Qt::CaseInsensitive))
                m_fields << node->field;
            advance();
            return node;
        case Token::Symbol:
            if (isSymbol("(")) {
                advance();
                // A full expression is allowed in parentheses, so its boolean result can be an
                // operand too, as in "(A = 1) = True".
                NodePtr inner = parseOr();
                if (!isSymbol(")"))
                    fail(QStringLiteral(") expected"));
                advance();
                return inner;
            }
            if (isSymbol("-") || isSymbol("+")) {
                const bool minus = isSymbol("-");
                advance();
                // The sign applies to the next operand alone, which may be signed again: "- -5"
                // gives 5. A plus adds no node.
                NodePtr operand = parseOperand();
                if (!minus)
                    return operand;
                node->kind = Node::Negate;
                node->children = {operand};
                return node;
            }
            fail(QStringLiteral("unexpected \"%1\"").arg(m_token.text));
        }
        fail(QStringLiteral("value expected"));
    }

    QString m_text;
    // Refers to the list of the FilterExpression under construction, so the parser must not
    // outlive it.
    QStringList& m_fields;
    int m_pos = 0;
    Token m_token;
    // Describes the current token only while that is a Name; the other token types leave the old
    // value standing.
    bool m_quotedName = false;
};

// Declared ahead because condition() and evaluate() call each other.
QVariant evaluate(const Node& node, const AbstractDataset& dataset, int storageRow);

bool condition(const Node& node, const AbstractDataset& dataset, int storageRow)
{
    return FilterExpression::truthOf(evaluate(node, dataset, storageRow));
}

QVariant evaluate(const Node& node, const AbstractDataset& dataset, int storageRow)
{
    switch (node.kind) {
    case Node::Literal:
        return node.literal;
    case Node::Field: {
        // Looked up by name on each evaluation, so the tree is not bound to one column order. A
        // field the dataset lacks reads as null, which makes comparisons with it false instead of
        // raising an error.
        const int index = dataset.fieldIndex(node.field);
        return index < 0 ? QVariant() : dataset.storageValue(storageRow, index);
    }
    case Node::Negate: {
        const QVariant value = evaluate(*node.children.at(0), dataset, storageRow);
        double number = 0;
        if (value.isNull() || !toNumber(value, number))
            return {};
        // Integers are negated as integers, keeping later comparisons exact. Other numbers and
        // numeric text become doubles: the text "5" gives -5.0.
        if (value.metaType().id() == QMetaType::LongLong || value.metaType().id() == QMetaType::Int)
            return -value.toLongLong();
        return -number;
    }
    case Node::Compare: {
        const int order = FilterExpression::compareValues(evaluate(*node.children.at(0), dataset, storageRow),
                                                          evaluate(*node.children.at(1), dataset, storageRow));
        // Must come before the operators: -2 would otherwise satisfy Ne, Lt and Le. With A null
        // both "A = 1" and "A <> 1" are false, yet "Not A = 1" is true.
        if (order == -2)
            return false;
        switch (node.op) {
        case Node::Eq: return order == 0;
        case Node::Ne: return order != 0;
        case Node::Lt: return order < 0;
        case Node::Le: return order <= 0;
        case Node::Gt: return order > 0;
        case Node::Ge: return order >= 0;
        }
        return false;
    }
    case Node::Like: {
        const QVariant text = evaluate(*node.children.at(0), dataset, storageRow);
        const QVariant pattern = evaluate(*node.children.at(1), dataset, storageRow);
        // Null gives false before `negated` is looked at, so a null field passes neither Like nor
        // Not Like.
        if (text.isNull() || pattern.isNull())
            return false;
        const bool match = FilterExpression::likeMatch(FilterExpression::textOf(text), FilterExpression::textOf(pattern));
        return node.negated ? !match : match;
    }
    case Node::In: {
        const QVariant value = evaluate(*node.children.at(0), dataset, storageRow);
        // As with Like, a null value is neither in nor not in the list. A null item just never
        // matches, since compareValues() gives -2 for it: "5 Not In (1, Null)" is true.
        if (value.isNull())
            return false;
        bool found = false;
        for (int i = 1; i < node.children.size() && !found; ++i)
            found = FilterExpression::compareValues(value, evaluate(*node.children.at(i), dataset, storageRow)) == 0;
        return node.negated ? !found : found;
    }
    case Node::IsNull: {
        const bool isNull = evaluate(*node.children.at(0), dataset, storageRow).isNull();
        return node.negated ? !isNull : isNull;
    }
    case Node::And:
        // The right side is not evaluated when the left one decides the result.
        return condition(*node.children.at(0), dataset, storageRow) && condition(*node.children.at(1), dataset, storageRow);
    case Node::Or:
        return condition(*node.children.at(0), dataset, storageRow) || condition(*node.children.at(1), dataset, storageRow);
    case Node::Not:
        return !condition(*node.children.at(0), dataset, storageRow);
    }
    return {};
}

} // namespace

FilterExpression::FilterExpression(const QString& text)
{
    // The parser fills m_fields while it builds the tree. A syntax error leaves the constructor as
    // DbError, so no half-parsed expression exists.
    Parser parser(text, m_fields);
    m_root = parser.parse();
}

bool FilterExpression::matches(const AbstractDataset& dataset, int storageRow) const
{
    return !m_root || condition(*m_root, dataset, storageRow);
}

// Returns -1, 0 or 1 for the order, or -2 when there is none, so callers must test for -2 before
// using "< 0". The kinds are tried in a fixed order, boolean, date, number, then text, and one
// side of a kind is enough to choose it.
int FilterExpression::compareValues(const QVariant& left, const QVariant& right)
{
    if (left.isNull() || right.isNull())
        return -2;
    // Yields just -1, 0 and 1, which keeps -2 free for "not comparable".
    const auto sign = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    // Both sides are reduced to truth values, so True equals 5 as well as the text "true", and
    // False sorts before True.
    if (left.metaType().id() == QMetaType::Bool || right.metaType().id() == QMetaType::Bool)
        return sign(int(truthOf(left)), int(truthOf(right)));
    if (isDateType(left) || isDateType(right)) {
        // By day and time, as stored: no local date-time (which a skipped hour lacks).
        QDate dayA, dayB;
        QTime timeA, timeB;
        if (SqlDates::partsOf(left, dayA, timeA) && SqlDates::partsOf(right, dayB, timeB))
            return dayA != dayB ? sign(dayA, dayB) : sign(timeA, timeB);
        // Two date values of which one cannot be read have no order. If only one side is a date,
        // the text forms are compared instead.
        if (isDateType(left) && isDateType(right))
            return -2;
        return sign(textOf(left), textOf(right));
    }
    if (SqlValues::isNumeric(left) || SqlValues::isNumeric(right)) {
        // Integers are compared as 64-bit values because a double holds whole numbers exactly only
        // up to 2^53; beyond that, neighbouring keys could look equal.
        const bool bothIntegers = !SqlValues::isNumeric(left) || !SqlValues::isNumeric(right) ? false
            : left.metaType().id() != QMetaType::Double && left.metaType().id() != QMetaType::Float
                && right.metaType().id() != QMetaType::Double && right.metaType().id() != QMetaType::Float;
        if (bothIntegers)
            return sign(left.toLongLong(), right.toLongLong());
        double a = 0;
        double b = 0;
        if (toNumber(left, a) && toNumber(right, b))
            return sign(a, b);
        return -2; // a number and a text that is no number
    }
    // QString::compare() promises only the sign of its result, so it is reduced to -1, 0 or 1; a
    // raw -2 would read as "not comparable". Unlike Like, this is case-sensitive.
    return sign(textOf(left).compare(textOf(right)), 0);
}

// The whole text must match, so "contains" needs '%' at both ends. There is no escape character: %
// and _ in a pattern are wildcards.
bool FilterExpression::likeMatch(const QString& textIn, const QString& patternIn)
{
    const QString text = textIn.toCaseFolded();
    const QString pattern = patternIn.toCaseFolded();
    // Iterative wildcard match with back-tracking to the last '%'.
    int t = 0;
    int p = 0;
    int starP = -1;
    int starT = 0;
    while (t < text.size()) {
        // '%' is excluded from the literal match, so it acts as a wildcard even where the text
        // itself has a '%'.
        if (p < pattern.size() && (pattern.at(p) == QLatin1Char('_') || (pattern.at(p) != QLatin1Char('%') && pattern.at(p) == text.at(t)))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern.at(p) == QLatin1Char('%')) {
            // Remembers this '%' and first lets it cover nothing.
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            // Mismatch after a '%': let it cover one more character and retry. For "abcb" against
            // "%b", the b at index 1 matches but text is left over, so the search resumes at index
            // 2 and succeeds with the last b.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // The text is used up; what remains of the pattern may only be '%', which can match nothing.
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

bool FilterExpression::truthOf(const QVariant& value)
{
    if (value.isNull())
        return false;
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    double number = 0;
    // Numeric text counts by its value, so "0" is false and "2" true. Other text is true only when
    // it reads "true", in any case; "yes" is false.
    if (toNumber(value, number))
        return number != 0;
    return value.toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString FilterExpression::textOf(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3", and 2.0 gives
        // "2", so Like patterns see the expected digits.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        // Uses the stored text form, so a date compared as text lines up with text from the
        // database.
        return SqlDates::toDb(value.toDateTime()).toString();
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}
