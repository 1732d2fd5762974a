#include "platform/report/PdfTextMap.h"

#include <QList>
#include <QString>

#include <algorithm>

namespace {

bool isPresentationForm(uint code)
{
    return (code >= 0xFB50 && code <= 0xFDFF) || (code >= 0xFE70 && code <= 0xFEFF);
}

// A destination code (hex, UTF-16) with presentation forms replaced by their letters.
QByteArray plainDestination(const QByteArray& hex)
{
    if (hex.size() != 4)
        return hex;
    bool ok = false;
    const uint code = hex.toUInt(&ok, 16);
    if (!ok || !isPresentationForm(code))
        return hex;
    const QString letters = QString(QChar(char16_t(code))).normalized(QString::NormalizationForm_KC);
    if (letters.isEmpty() || letters.size() > 4)
        return hex;
    // Text extractors reverse right-to-left runs glyph by glyph; a ligature's letters are given
    // reversed so that they come out in reading order after that.
    QString ordered = letters;
    if (letters.size() > 1 && letters.front().direction() == QChar::DirAL)
        std::reverse(ordered.begin(), ordered.end());
    QByteArray out;
    for (QChar ch : ordered)
        out += QByteArray::number(ch.unicode(), 16).rightJustified(4, '0').toUpper();
    return out;
}

// The <hex> tokens of a line, and whatever else stands between them.
struct Token
{
    bool hex = false;
    QByteArray text;  // without the angle brackets for hex tokens
};

QList<Token> tokenize(const QByteArray& line)
{
    QList<Token> tokens;
    int i = 0;
    while (i < line.size()) {
        if (line[i] == '<') {
            const int end = line.indexOf('>', i);
            if (end < 0)
                break;
            tokens.append({true, line.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else if (line[i] == ' ') {
            ++i;  // separators are dropped and written back only where needed
        } else {
            tokens.append({false, QByteArray(1, line[i])});
            ++i;
        }
    }
    return tokens;
}

// Rewrites one line of a bfrange or bfchar block; `sources` is how many leading codes are glyphs.
QByteArray rewriteLine(const QByteArray& line, int sources, bool* changed)
{
    const QList<Token> tokens = tokenize(line);
    int hexSeen = 0;
    int hexCount = 0;
    for (const Token& token : tokens)
        hexCount += token.hex ? 1 : 0;
    // A range mapped to one incrementing destination cannot take a replacement.
    const bool incrementing = sources == 2 && hexCount == 3 && !line.contains('[');
    QByteArray out;
    for (const Token& token : tokens) {
        // One blank after each source code; destinations are written without separators.
        if (hexSeen > 0 && hexSeen <= sources && !out.endsWith(' ') && !out.endsWith('['))
            out += ' ';
        if (!token.hex) {
            out += token.text;
            continue;
        }
        QByteArray text = token.text;
        const bool destination = hexSeen >= sources;
        if (destination && !(incrementing && tokens[0].text != tokens[1].text)) {
            const QByteArray plain = plainDestination(text);
            *changed |= plain != text;
            text = plain;
        }
        out += '<' + text + '>';
        ++hexSeen;
    }
    return out;
}

QByteArray rewriteBlock(const QByteArray& block, int sources, bool* changed)
{
    QByteArray out;
    const QList<QByteArray> lines = block.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += '\n';
        out += lines[i].contains('<') ? rewriteLine(lines[i], sources, changed) : lines[i];
    }
    return out;
}

}  // namespace

QByteArray PdfTextMap::normalizeArabic(const QByteArray& pdf)
{
    QByteArray result = pdf;
    const struct
    {
        const char* begin;
        const char* end;
        int sources;
    } kinds[] = {{"beginbfrange", "endbfrange", 2}, {"beginbfchar", "endbfchar", 1}};
    for (const auto& kind : kinds) {
        const QByteArray begin(kind.begin);
        const QByteArray end(kind.end);
        qsizetype from = 0;
        while ((from = result.indexOf(begin, from)) >= 0) {
            const qsizetype start = from + begin.size();
            const qsizetype stop = result.indexOf(end, start);
            if (stop < 0)
                break;
            const QByteArray block = result.mid(start, stop - start);
            bool changed = false;
            QByteArray rewritten = rewriteBlock(block, kind.sources, &changed);
            if (changed && rewritten.size() <= block.size()) {
                // Same length: blanks before the block's end keep every later offset.
                rewritten.append(QByteArray(block.size() - rewritten.size(), ' '));
                result.replace(start, block.size(), rewritten);
            }
            from = stop + end.size();
        }
    }
    return result;
}
