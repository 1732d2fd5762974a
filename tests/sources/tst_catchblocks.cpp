// No catch block of the program's sources is empty: an error caught is shown, passed on, or at
// least logged. A body of comments, blanks, braces and semicolons only counts as empty. The tests
// themselves are not checked.
#include "tests/support/ProgramSources.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {
// Also decides where a number or a literal's prefix ends, so the underscore has to count like a
// letter.
bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Whether the quote at `i` separates the digits of a number (1'000, 0xFF'FF) rather than opening
// a character literal (L'x' included).
bool inNumber(const QString& text, qsizetype i)
{
    // Walks back to the start of the word before the quote. For 0xFF'FF that is the 0, a digit, so
    // the quote separates digits; for L'x' it is the L, so a literal opens. With nothing before
    // the quote, start equals i and the answer is false.
    qsizetype start = i;
    while (start > 0 && isIdentifierChar(text.at(start - 1)))
        --start;
    return start < i && text.at(start).isDigit();
}

// The text with every comment and every string or character literal blanked out (line breaks
// kept), so that what is left is code only and lines still count as before.
QString codeOnly(const QString& text)
{
    // The characters are blanked in a copy of equal length while the scan reads the untouched
    // `text`, so a position means the same in both.
    QString code = text;
    const auto blank = [&code](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < code.size(); ++k)
            if (code.at(k) != QLatin1Char('\n'))
                code[k] = QLatin1Char(' ');
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            // Ends before the line break, or at the end of the text when the last line has none.
            qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
            blank(i, end);
            i = end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (c == QLatin1Char('R') && next == QLatin1Char('"')
                   && (i == 0 || !isIdentifierChar(text.at(i - 1)) || text.mid(i - 2, 2) == QLatin1String("u8")
                       || text.at(i - 1) == QLatin1Char('u') || text.at(i - 1) == QLatin1Char('U')
                       || text.at(i - 1) == QLatin1Char('L'))) {
            // A raw string: R"delimiter( ... )delimiter"
            const qsizetype open = text.indexOf(QLatin1Char('('), i + 2);
            // Without a bracket this is no complete raw string; the scan stops and leaves the rest
            // of the text as it is.
            if (open < 0) {
                i = n;
                break;
            }
            // Only the bracket with the same delimiter and a quote ends it. For R"x(a)" b)x" the
            // closing is )x", so the )" in the middle does not end the string.
            const QString closing = QLatin1Char(')') + text.mid(i + 2, open - i - 2) + QLatin1Char('"');
            qsizetype end = text.indexOf(closing, open + 1);
            end = end < 0 ? n : end + closing.size();
            blank(i + 1, end);
            i = end;
        } else if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && !inNumber(text, i))) {
            // A string or character literal.
            qsizetype j = i + 1;
            // A backslash takes the next character with it, so \" does not end the literal. A line
            // break does, which limits a stray quote to its own line. The step of 2 may pass the
            // end of the text; blank() stops there itself.
            while (j < n && text.at(j) != c && text.at(j) != QLatin1Char('\n'))
                j += text.at(j) == QLatin1Char('\\') ? 2 : 1;
            blank(i + 1, j);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return code;
}

// The position just after the bracket that closes the one at `open`, or -1.
qsizetype afterClosing(const QString& code, qsizetype open, QChar opening, QChar closing)
{
    // `open` must be the place of an opening bracket: it raises the depth to 1, and the bracket
    // that brings it back to 0 is the match. Text with unbalanced brackets gives -1.
    int depth = 0;
    for (qsizetype k = open; k < code.size(); ++k) {
        if (code.at(k) == opening)
            ++depth;
        else if (code.at(k) == closing && --depth == 0)
            return k + 1;
    }
    return -1;
}

// The lines (from 1) of the catch blocks of a source text whose body holds no statement.
QList<int> emptyCatchLines(const QString& text)
{
    // Comments are blanks from here on, so a body with nothing but a comment looks empty, and
    // brackets in literals cannot upset the matching.
    const QString code = codeOnly(text);
    static const QRegularExpression catchKeyword(QStringLiteral("\\bcatch\\s*\\("));
    // Braces and semicolons are allowed, so { { } ; } still counts as empty.
    static const QRegularExpression noStatement(QStringLiteral("^[\\s{};]*$"));
    QList<int> lines;
    for (auto it = catchKeyword.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The match ends with the opening bracket, hence the -1; the result is the position behind
        // the caught declaration.
        qsizetype k = afterClosing(code, match.capturedEnd() - 1, QLatin1Char('('), QLatin1Char(')'));
        while (k >= 0 && k < code.size() && code.at(k).isSpace())
            ++k;
        if (k < 0 || k >= code.size() || code.at(k) != QLatin1Char('{'))
            continue;
        const qsizetype end = afterClosing(code, k, QLatin1Char('{'), QLatin1Char('}'));
        if (end < 0)
            continue;
        if (noStatement.match(code.mid(k + 1, end - k - 2)).hasMatch())
            lines.append(int(code.left(match.capturedStart()).count(QLatin1Char('\n'))) + 1);
    }
    return lines;
}
} // namespace

// Tries the scanner on small samples with known results first, then runs it over the program's
// sources. The samples matter because the second test passes when nothing is found, which a broken
// scanner would achieve as well.
class TestCatchBlocks : public QObject
{
    Q_OBJECT

private slots:
    void emptyCatchesAreFound_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QList<int>>("lines");
        const QList<int> none;
        QTest::newRow("braces together") << "try { f(); } catch (...) {}" << QList<int>{1};
        QTest::newRow("a blank between") << "try { f(); } catch (...) { }" << QList<int>{1};
        QTest::newRow("named error, lines apart")
            << "try {\n    f();\n} catch (const std::exception& error) {\n\n}\n" << QList<int>{3};
        QTest::newRow("a comment only") << "try { f(); }\ncatch (const DbError&) {\n    // nothing to do\n}" << QList<int>{2};
        QTest::newRow("a block comment only") << "try { f(); } catch (...) { /* ignored */ }" << QList<int>{1};
        QTest::newRow("an empty block and a semicolon") << "try { f(); } catch (...) { { } ; }" << QList<int>{1};
        QTest::newRow("two, one of them empty")
            << "try { f(); } catch (const DbError& e) {\n    show(e);\n} catch (...) {\n}" << QList<int>{3};
        QTest::newRow("a statement") << "try { f(); } catch (...) { return false; }" << none;
        QTest::newRow("a log line after a comment")
            << "try { f(); } catch (const std::exception& error) {\n    // why\n    qCInfo(lcShell) << error.what();\n}"
            << none;
        QTest::newRow("a rethrow") << "try { f(); } catch (...) { undo(); throw; }" << none;
        QTest::newRow("nested, the inner one empty")
            << "try { f(); } catch (...) {\n    try { g(); } catch (...) {}\n    h();\n}" << QList<int>{2};
        QTest::newRow("in a string") << "const char* s = \"catch (...) {}\";" << none;
        // The sample contains )" inside the string, which would end it too early if the delimiter
        // x were ignored.
        QTest::newRow("in a raw string") << "auto s = R\"x(catch (...) {} )\" )x\";" << none;
        QTest::newRow("in a comment") << "// catch (...) {}\n/* catch (...) { } */" << none;
        QTest::newRow("a brace in a literal of the body") << "try { f(); } catch (...) { g('}'); }" << none;
        QTest::newRow("a name that only starts so") << "void catchAll(int) {}" << none;
        // Were a digit separator taken for an opening quote, the rest of its line would be
        // blanked.
        QTest::newRow("digit separators before it")
            << "int n = 1'000, m = 0xFF'FF;\ntry { f(); } catch (...) {}" << QList<int>{2};
        // The literal holds a double quote; if the prefixed literal were not recognised, that
        // quote would open a string and hide the catch after it.
        QTest::newRow("a prefixed character literal") << "wchar_t q = L'\"'; try { f(); } catch (...) {}" << QList<int>{1};
    }

    void emptyCatchesAreFound()
    {
        QFETCH(QString, source);
        QFETCH(QList<int>, lines);
        QCOMPARE(emptyCatchLines(source), lines);
    }

    void noEmptyCatchInTheSources()
    {
        QStringList found;
        // Collects all places before judging, so one run lists every empty block as file:line.
        const int files = forEachProgramSource([&found](const QString& relative, const QString& text) {
            for (int line : emptyCatchLines(text))
                found << QStringLiteral("%1:%2").arg(relative).arg(line);
        });
        // If the source folder were not found, the list would be empty and the test would pass
        // without having checked anything.
        QVERIFY2(files > 100, "the program's sources were not found");
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("empty catch blocks (log, show or pass the error on):\n")
                                             + found.join(QLatin1Char('\n'))));
    }
};

// The test handles text only, so it runs without a GUI application.
QTEST_GUILESS_MAIN(TestCatchBlocks)
#include "tst_catchblocks.moc"
