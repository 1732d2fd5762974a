#pragma once

#include <QString>
#include <QByteArray>
#include <QList>
#include <QStringList>

// An INI settings file with the semantics the program's settings files have always had:
// [Section] lines, then key=value lines; section and key names compared case-insensitively;
// values literal (no quoting, no escapes, commas kept); a missing key reads as its default;
// every write goes to disk at once and keeps the rest of the file (other sections, other keys,
// comments and unreadable lines) as it was, byte for byte (a line in another encoding included).
// A line is read as UTF-8 when it is valid UTF-8, else as Windows-1256; the lines a write changes
// or adds are written as UTF-8. A written file is readable by its owner only (FilePrivacy).
class IniFile
{
public:
    explicit IniFile(const QString& path);

    const QString& path() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // The value as a decimal integer; defaultValue when the key is missing or not an integer.
    int readInteger(const QString& section, const QString& key, int defaultValue = 0) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue = false) const;

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Writes are saved at once; false (with lastError()) when the file could not be written.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);
    bool deleteKey(const QString& section, const QString& key);
    bool eraseSection(const QString& section);

    // Re-reads the file from disk.
    void reload();
    QString lastError() const { return m_lastError; }

private:
    QString m_path;
    // The file as last read, one entry per line (every call reads it again, as the file may
    // have been changed by another object or program meanwhile).
    mutable QStringList m_lines;
    // Each line's bytes as read, line break included; null for a line changed or added since.
    mutable QList<QByteArray> m_raw;
    mutable bool m_hasBom = false;
    mutable bool m_crlf = false;
    QString m_lastError;
    // implementation helpers are private; see IniFile.cpp
    void load() const;
    int findSection(const QString& section) const;
    int findKey(int sectionLine, const QString& key) const;
    int sectionEnd(int sectionLine) const;
    bool save();
    void setLine(int index, const QString& text);
    void insertLine(int index, const QString& text);
    void removeLines(int from, int count);
};
