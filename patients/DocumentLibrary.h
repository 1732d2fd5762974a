#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <stdexcept>

class DbConnection;

// One row of tblDoc: an entry of the clinic's document library.
struct DocEntry
{
    qint64 id = 0;
    qint64 code = 0;        // pr_id
    qint64 parentCode = -1; // pr_parent; -1 at the top level
    QString name;
    QString parentName;
    QString address;
    QString phone;
    QString mobile;
    QString coName;
    QString email;
    QString work;
    QString catogary;
};

// A box's text that is not a whole number (or does not fit the code's 32 bits); what() is the
// conversion error's text, shown as it stands.
class DocConversionError : public std::runtime_error
{
public:
    explicit DocConversionError(const QString& text);
    QString text() const { return QString::fromUtf8(what()); }
};

// A renumbering to the code another entry has: refused, with a message to show as it stands.
class DocCodeTakenError : public std::runtime_error
{
public:
    DocCodeTakenError(qint64 code, const QString& holderName);
    QString text() const { return QString::fromUtf8(what()); }
};

// Where an entry stands in the library's tree.
struct DocPlacement
{
    int parentRow = -1;  // row (in the list given) of the entry it hangs under; -1: top level
    bool orphan = false; // its parent code names no entry (or runs in a circle): shown at the top
};

// The documents library without widgets: the tblDoc statements, code numbering, and the entries'
// folders "Archive/Doc/<parent code>/<code>" under the program folder. Database calls throw DbError.
class DocumentLibrary
{
public:
    DocumentLibrary(DbConnection& connection, const QString& programFolder);

    // Every entry, in stored order.
    QList<DocEntry> entries() const;
    std::optional<DocEntry> entry(qint64 id) const;
    // The largest code of the top-level entries; null when there is none.
    QVariant largestTopLevelCode() const;

    // The first code tried for a child of `parentCode`: the parent's digits followed by "01",
    // made positive (-1 gives 101, 0 gives 1). DocConversionError when it does not fit 32 bits.
    static qint32 firstChildCode(qint64 parentCode);
    // A box's text as a whole number of 32 bits; empty gives `emptyValue`, or the conversion
    // error when there is none.
    static qint32 parseNumber(const QString& text, std::optional<qint32> emptyValue);

    // Inserts `entry` as a new entry under entry.parentCode with the next free code of that
    // parent (taken under the write lock); returns the stored entry (id and code set).
    DocEntry insert(DocEntry entry);

    // Updates the entry entry.id with these values. When its code changed, the entries under the
    // old code follow it (their parent code and parent name), and the folders move with them:
    // the entry's own folder and its children's folders, once the update is committed (a folder
    // that cannot move puts back those moved and the code). DocCodeTakenError, writing nothing,
    // when another entry has the new code; DbError when the entry is no longer stored or a folder
    // cannot move.
    void update(const DocEntry& entry);
    // The first entry other than `exceptId` whose code is `code`.
    std::optional<DocEntry> entryWithCode(qint64 code, qint64 exceptId) const;

    // Deletes the entry; its children and its folder stay. DbError when it is no longer stored.
    void remove(qint64 id);

    QString folderOf(qint64 parentCode, qint64 code) const;
    // The names of the files directly in the entry's folder, sorted.
    QStringList fileNames(qint64 parentCode, qint64 code) const;

    // The file name a chosen path is stored under: the part after its last separator (either
    // slash); empty for names that are no plain file name ("", ".", "..").
    static QString plainFileName(const QString& path);
    // Copies the file into the entry's folder (made when missing) under its plain name. A file
    // of that name is replaced only when mayReplace(name) says so. False when nothing was copied.
    bool attach(qint64 parentCode, qint64 code, const QString& sourcePath,
                const std::function<bool(const QString& name)>& mayReplace) const;

    // The tree's text of an entry: code, a blank, name.
    static QString nodeText(const DocEntry& entry);
    // Where each entry hangs: under the first entry whose code is its parent code; at the top
    // level for parent -1, and (marked orphan) for a parent code no entry has or a circle.
    static QList<DocPlacement> arrange(const QList<DocEntry>& entries);

    // The statements the screen's parent list runs.
    static QString allEntriesSql();
    static QString entriesNamedLikeSql(); // :P = "%" + text + "%"

private:
    DbConnection& m_db;
    QString m_folder;
};
