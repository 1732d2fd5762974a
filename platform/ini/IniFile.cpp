/*
 * Edits an INI file line by line through two parallel lists: decoded text for look-ups and
 * original bytes for saving. Look-ups and edits load the file afresh, so the line numbers that
 * findSection(), sectionEnd() and findKey() return hold only until the next load. An edit changes
 * both lists through setLine(), insertLine() or removeLines(), then save() joins the lines into
 * one buffer and replaces the file. A look-up by name sees only the first section bearing that
 * name, while eraseSection() repeats until none is left.
 */
#include "platform/ini/IniFile.h"

#include "platform/files/FilePrivacy.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// "[Name]" (surrounding blanks allowed, text after ']' ignored) -> "Name"; else a null string.
QString sectionNameOf(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return {};
    const int close = trimmed.indexOf(QLatin1Char(']'));
    // An unclosed '[' does not start a section, so it does not end the one above either;
    // keyNameOf() rejects such a line too, even if it holds an '='.
    if (close < 0)
        return {};
    // In "[ Main ] x" the bracket closes at 7, so the six characters after '[' are taken and
    // trimmed to "Main".
    QString name = trimmed.mid(1, close - 1).trimmed();
    if (name.isNull())
        name = QStringLiteral(""); // "[]" is a section with an empty name, not "no section"
    return name;
}

// Expects trimmed text, or an indented comment would go unnoticed. Only whole lines count as
// comments: a ';' after a value belongs to the value.
bool isComment(const QString& trimmed)
{
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// The key of a "key=value" line, or a null string for lines that carry no key.
QString keyNameOf(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || isComment(trimmed) || trimmed.startsWith(QLatin1Char('[')))
        return {};
    const int eq = trimmed.indexOf(QLatin1Char('='));
    // "=5" has its '=' at 0 and so carries no key.
    if (eq <= 0)
        return {};
    return trimmed.left(eq).trimmed();
}

// Splits at the first '=', as keyNameOf() does, so "a=b=c" is key "a" with value "b=c". "a=" gives
// an empty value, which readString() returns instead of the default.
QString valueOf(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1).trimmed();
}

// A line as text: UTF-8 when its bytes are valid UTF-8, else Windows-1256 (the Arabic code page
// of the settings files older editions and Windows editors wrote).
QString decodeLine(const char* bytes, qsizetype size)
{
    const QByteArrayView view(bytes, size);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    // UTF-8 has to be tried first: it rejects most text in other encodings, whereas a single-byte
    // code page accepts nearly any bytes and would garble real UTF-8. Each line is judged by
    // itself, so one file may mix both.
    if (!utf8.hasError())
        return text;
    QStringDecoder windows1256("windows-1256");
    if (!windows1256.isValid())
        return text;
    return windows1256.decode(view);
}

// A null and an empty string compare equal here, so look-ups test isNull() first; otherwise a
// search for section "" would match lines that are no section header.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A value is written on one line: line breaks would start new (forged) keys.
QString oneLine(const QString& value)
{
    QString out = value;
    // The pair goes first so that "a\r\nb" becomes "a b" with one blank; replacing the single
    // characters first would leave two.
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

// Refuses names that would not read back the same: sectionNameOf() stops at the first ']' and
// keyNameOf() at the first '='. A blank section name is allowed, since "[]" is a section; a blank
// key is not.
bool isUsableName(const QString& name, bool isKey)
{
    if (name.trimmed().isEmpty() && isKey)
        return false;
    if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')))
        return false;
    if (isKey && name.contains(QLatin1Char('=')))
        return false;
    if (!isKey && name.contains(QLatin1Char(']')))
        return false;
    return true;
}

} // namespace

IniFile::IniFile(const QString& path)
    : m_path(path)
{
    reload();
}

void IniFile::reload()
{
    load();
}

// Const because the reading methods call it too; the cached lines are mutable for that reason.
// State is reset before the file is opened, so a missing file reads as one without lines.
void IniFile::load() const
{
    m_lines.clear();
    m_raw.clear();
    m_hasBom = false;
    m_crlf = false;
    QFile file(m_path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith(kUtf8Bom)) {
        m_hasBom = true;
        bytes.remove(0, kUtf8Bom.size());
    }
    // One CR LF anywhere is enough to make save() end its changed and added lines with CR LF.
    m_crlf = bytes.contains("\r\n");
    // Lines end at CR LF, LF or CR (bytes that mean the same in UTF-8 and the old code pages).
    // Each keeps its bytes, its line break included, so that a save writes it back untouched.
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes.at(end) != '\n' && bytes.at(end) != '\r')
            ++end;
        qsizetype next = end;
        // Steps over the line break, counting CR LF as one. "a\r\nb" yields texts "a" and "b" with
        // bytes "a\r\n" and "b"; a break at the very end adds no empty last line.
        if (next < bytes.size())
            next += (bytes.at(next) == '\r' && next + 1 < bytes.size() && bytes.at(next + 1) == '\n') ? 2 : 1;
        m_lines << decodeLine(bytes.constData() + start, end - start);
        m_raw << bytes.mid(start, next - start);
        start = next;
    }
}

// Nulling the bytes is what makes save() write the new text; changing only m_lines would be lost
// on disk. Both lists must stay equal in length and order.
void IniFile::setLine(int index, const QString& text)
{
    m_lines[index] = text;
    m_raw[index] = QByteArray();
}

void IniFile::insertLine(int index, const QString& text)
{
    m_lines.insert(index, text);
    m_raw.insert(index, QByteArray());
}

void IniFile::removeLines(int from, int count)
{
    m_lines.remove(from, count);
    m_raw.remove(from, count);
}

// Returns the header's line number, or -1. The wanted name is trimmed because sectionNameOf()
// returns trimmed names.
int IniFile::findSection(const QString& section) const
{
    const QString wanted = section.trimmed();
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString name = sectionNameOf(m_lines.at(i));
        if (!name.isNull() && sameName(name, wanted))
            return i;
    }
    return -1;
}

// Gives the line after the section's last one: the next header, of whatever name, or the end of
// the file.
int IniFile::sectionEnd(int sectionLine) const
{
    int i = sectionLine + 1;
    while (i < m_lines.size() && sectionNameOf(m_lines.at(i)).isNull())
        ++i;
    return i;
}

// Accepts the -1 of a failed findSection() and passes it on, so the two calls can be nested
// without a check between them. The first of several equal keys wins.
int IniFile::findKey(int sectionLine, const QString& key) const
{
    if (sectionLine < 0)
        return -1;
    const QString wanted = key.trimmed();
    const int end = sectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i) {
        const QString name = keyNameOf(m_lines.at(i));
        if (!name.isNull() && sameName(name, wanted))
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    load();
    const int line = findKey(findSection(section), key);
    return line < 0 ? defaultValue : valueOf(m_lines.at(line));
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    // A missing key gives an empty text, which toInt() refuses, so it falls to the default just
    // like "abc", "1.5" or the out-of-range "2147483648".
    const QString text = readString(section, key);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : defaultValue;
}

// Numbers are tried before words: "0" is false, and other integers such as "2" or "-1" are true.
// Text like "yes", an empty value or a missing key gives the default.
bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    const QString text = readString(section, key).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (ok)
        return value != 0;
    if (sameName(text, QStringLiteral("true")))
        return true;
    if (sameName(text, QStringLiteral("false")))
        return false;
    return defaultValue;
}

bool IniFile::hasSection(const QString& section) const
{
    load();
    return findSection(section) >= 0;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    load();
    return findKey(findSection(section), key) >= 0;
}

QStringList IniFile::sections() const
{
    load();
    QStringList result;
    for (const QString& line : m_lines) {
        const QString name = sectionNameOf(line);
        if (name.isNull())
            continue;
        bool seen = false;
        for (const QString& known : result)
            seen = seen || sameName(known, name);
        // Names differing only in case are listed once, in the spelling and position of their
        // first appearance.
        if (!seen)
            result << name;
    }
    return result;
}

QStringList IniFile::keys(const QString& section) const
{
    load();
    QStringList result;
    const int start = findSection(section);
    if (start < 0)
        return result;
    const int end = sectionEnd(start);
    for (int i = start + 1; i < end; ++i) {
        const QString name = keyNameOf(m_lines.at(i));
        if (name.isNull())
            continue;
        bool seen = false;
        for (const QString& known : result)
            seen = seen || sameName(known, name);
        if (!seen)
            result << name;
    }
    return result;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    if (!isUsableName(section, false) || !isUsableName(key, true)) {
        m_lastError = QStringLiteral("Invalid section or key name for \"%1\"").arg(m_path);
        return false;
    }
    // Works on the file as it is now, so that saving does not undo what another object or program
    // wrote since the last load.
    reload();
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    const QString text = oneLine(value);
    int start = findSection(sectionName);
    if (start < 0) {
        // Sets the new section off with one blank line, unless the file is empty or already ends
        // in a blank line.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            insertLine(m_lines.size(), QString());
        insertLine(m_lines.size(), QStringLiteral("[%1]").arg(sectionName));
        insertLine(m_lines.size(), QStringLiteral("%1=%2").arg(keyName, text));
        return save();
    }
    const int line = findKey(start, keyName);
    // The two-argument arg() fills both places in one pass, so a "%1" inside the value stays
    // literal. The line is rebuilt whole: indentation and blanks around '=' are not kept.
    if (line >= 0) {
        // Keep the key as the file spells it.
        setLine(line, QStringLiteral("%1=%2").arg(keyNameOf(m_lines.at(line)), text));
        return save();
    }
    // A new key goes after the section's last non-blank line.
    int insertAt = sectionEnd(start);
    // For "[A]", "x=1", "", "[B]" the section ends at 3 and this steps back to 2, leaving the
    // blank line before "[B]". The lower bound keeps the key below its header when the section has
    // only blank lines.
    while (insertAt > start + 1 && m_lines.at(insertAt - 1).trimmed().isEmpty())
        --insertAt;
    insertLine(insertAt, QStringLiteral("%1=%2").arg(keyName, text));
    return save();
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::deleteKey(const QString& section, const QString& key)
{
    reload();
    const int line = findKey(findSection(section), key);
    // An absent key counts as success and leaves the file unwritten.
    if (line < 0)
        return true;
    removeLines(line, 1);
    return save();
}

bool IniFile::eraseSection(const QString& section)
{
    reload();
    bool changed = false;
    // Searches again after each removal, because line numbers have shifted and the name may occur
    // more than once. Comments and blank lines up to the next header go with the section.
    for (int start = findSection(section); start >= 0; start = findSection(section)) {
        const int end = sectionEnd(start);
        removeLines(start, end - start);
        changed = true;
    }
    return changed ? save() : true;
}

bool IniFile::save()
{
    m_lastError.clear();
    const QFileInfo info(m_path);
    // Checked up front because on Unix-like systems a rename depends on the folder's permissions,
    // not on those of the file it replaces. A path that does not exist yet passes and is created.
    if (info.exists() && (!info.isFile() || !info.isWritable())) {
        m_lastError = QStringLiteral("تعذر حفظ الملف \"%1\": الملف للقراءة فقط أو ليس ملفاً").arg(m_path);
        return false;
    }
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QByteArray bytes;
    if (m_hasBom)
        bytes = kUtf8Bom;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QByteArray& raw = m_raw.at(i);
        // Null reliably marks a changed line: load() stores at least one byte for each line it
        // reads, be it only the line break.
        if (!raw.isNull()) {
            bytes += raw; // untouched: byte for byte, whatever its encoding
            continue;
        }
        if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r'))
            bytes += eol.toUtf8(); // the file's last line had no line break
        bytes += m_lines.at(i).toUtf8();
        bytes += eol.toUtf8();
    }
    // Written beside the file and renamed over it, readable by its owner only (or its group where
    // the program folder is shared): a full disk keeps the previous file and says so.
    QString reason;
    if (!FilePrivacy::writeAtomically(m_path, bytes, &reason)) {
        m_lastError = QStringLiteral("تعذر حفظ الملف \"%1\": %2").arg(m_path, reason);
        return false;
    }
    return true;
}
