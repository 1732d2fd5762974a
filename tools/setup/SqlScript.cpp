/*
 * Walks the script once, character by character, collecting text until a ';' outside quotes closes
 * a statement.
 */
#include "tools/setup/SqlScript.h"

QStringList SqlScript::statements(const QString& script)
{
    QStringList result;
    QString current;
    QChar quote; // the quote character of the quoted text we are in, or null
    const qsizetype length = script.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = script.at(i);
        if (!quote.isNull()) {
            current += c;
            // In 'it''s' the second quote ends the text and the third opens it again; all are
            // copied, so the statement is unchanged.
            if (c == quote)
                quote = QChar(); // a doubled quote reopens at once on the next character
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char('-') && i + 1 < length && script.at(i + 1) == QLatin1Char('-')) {
            // Stops on the line break, which the loop then steps over; the one added below keeps
            // the words on both sides apart.
            while (i < length && script.at(i) != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
        } else if (c == QLatin1Char(';')) {
            const QString statement = current.trimmed();
            if (!statement.isEmpty())
                result << statement;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last statement may lack its ';'.
    const QString last = current.trimmed();
    if (!last.isEmpty())
        result << last;
    return result;
}
