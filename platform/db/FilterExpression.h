#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class AbstractDataset;

// A parsed row filter such as "UserID=1 And FormID=1001" or "Name Like 'a%' and not Checked".
//
// Grammar (keywords and field names case-insensitive):
//   expr       := andExpr { OR andExpr }
//   andExpr    := notExpr { AND notExpr }
//   notExpr    := NOT notExpr | predicate
//   predicate  := operand [ compareOp operand | [NOT] LIKE operand | IS [NOT] NULL
//                           | [NOT] IN '(' operand { ',' operand } ')' ]
//   compareOp  := '=' | '<>' | '!=' | '<' | '<=' | '>' | '>='
//   operand    := number | 'text' | "text" | TRUE | FALSE | NULL | field | '(' expr ')'
//                 | ('-' | '+') operand
//   field      := name | '[' any text ']'
// A comparison with a null value is false; a bare operand used as a condition is true when it
// is a non-zero number or true (null is false). Numbers compare numerically (also against
// numeric text; against other text the comparison is false), dates as dates, text exactly;
// Like uses % and _ and ignores case. No arithmetic and no functions.
class FilterExpression
{
public:
    struct Node;

    // Throws DbError when the text cannot be parsed. An empty text matches every row.
    explicit FilterExpression(const QString& text);

    bool isEmpty() const { return !m_root; }
    bool matches(const AbstractDataset& dataset, int storageRow) const;
    // The field names the expression mentions, as written.
    const QStringList& fieldNames() const { return m_fields; }

    // Value comparison shared with locate: -2 when not comparable (a null or mixed kinds).
    static int compareValues(const QVariant& left, const QVariant& right);
    static bool likeMatch(const QString& text, const QString& pattern);
    static bool truthOf(const QVariant& value);
    static QString textOf(const QVariant& value);

private:
    std::shared_ptr<const Node> m_root;
    QStringList m_fields;
};
