/*
 * Reads and writes the rows of tblDoc and keeps the folders on disk in step with the codes those
 * rows carry. Reads go through one row mapper, and inserts and updates share one parameter map. A
 * renumbering spans database and disk: the folder moves are planned inside the transaction, the
 * rows are committed, then the folders move, and a failed move leads to a second transaction that
 * puts the codes back. Folder paths are built from codes rather than row ids, which is why a
 * change of code or parent has to move files. The tree is worked out in memory from a list of
 * entries, without touching the database.
 */
#include "patients/DocumentLibrary.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryRows.h"
#include "platform/db/WriteTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QVariantMap>

#include <limits>
#include <utility>

namespace {
const char* const selectAllSql = "Select * From tblDoc Order By ID";
const char* const selectOneSql = " Select * From tblDoc Where ID= :ID ";
// Used with parent -1, so it looks at the top-level codes only.
const char* const maxCodeSql = " Select Max(pr_id) From tblDoc Where pr_parent=:P";
// Searches the whole table, not one parent's children, because codes are unique across the
// library.
const char* const codeTakenSql = " Select id From tblDoc Where pr_id=:P1 ";
const char* const insertSql =
    "insert into tblDoc (pr_id, pr_parent, pr_name, FinalAccID, FinalAcc, Address, Phone, Mobile, CoName, "
    "Email, Work, Catogary  ) values(:pr_id, :pr_parent, :pr_name, :FinalAccID, :FinalAcc, :Address, :Phone, "
    ":Mobile, :CoName, :Email, :Work, :Catogary   )";
// Leaves parent_name alone; in a renumbering the re-parenting statement below sets it on the
// children.
const char* const updateSql =
    " Update tblDoc Set pr_id = :pr_id, pr_parent = :pr_parent, pr_name = :pr_name, FinalAccID = :FinalAccID, "
    "FinalAcc = :FinalAcc, Address = :Address, Phone = :Phone, Mobile = :Mobile, CoName = :CoName, Email = "
    ":Email, Work = :Work, Catogary = :Catogary Where ID=:ID";
const char* const reparentSql =
    " Update tblDoc Set pr_parent = :pr_parent,  parent_name = :parent_name  Where pr_parent=:pr_idold";
const char* const deleteSql = " Delete From tblDoc Where ID=:P";

QString conversionText(const QString& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// The values insert and update have in common. DocEntry has no FinalAccID or FinalAcc, so both
// statements write 0 and an empty text there. The parent name is not among the parameters, and
// update adds the ID itself.
QVariantMap entryParams(const DocEntry& e)
{
    const auto s = [](const char* name) { return QString::fromLatin1(name); };
    return {
        {s("pr_id"), e.code},       {s("pr_parent"), e.parentCode}, {s("pr_name"), e.name},
        {s("FinalAccID"), 0},       {s("FinalAcc"), QString()},     {s("Address"), e.address},
        {s("Phone"), e.phone},      {s("Mobile"), e.mobile},        {s("CoName"), e.coName},
        {s("Email"), e.email},      {s("Work"), e.work},            {s("Catogary"), e.catogary},
    };
}

// Columns are found by lower-cased name, so neither their order nor their letter case in the
// result matters. A column the result lacks reads as a null value, which becomes 0 or an empty
// text in the entry.
QList<DocEntry> readEntries(DbConnection& db, const QString& sql, const QVariantMap& params)
{
    const QueryRows rows = fetchAllRows(db, sql, params);
    QHash<QString, int> column;
    for (int i = 0; i < rows.fields.size(); ++i)
        column.insert(rows.fields.at(i).toLower(), i);
    QList<DocEntry> entries;
    for (const QVector<QVariant>& row : rows.rows) {
        const auto at = [&](const char* field) {
            const int i = column.value(QString::fromLatin1(field), -1);
            return i < 0 ? QVariant() : row.at(i);
        };
        DocEntry e;
        e.id = at("id").toLongLong();
        e.code = at("pr_id").toLongLong();
        // A null parent reads as 0, not as the -1 of the top level, so arrange looks for an entry
        // with code 0 and marks the row orphan when there is none.
        e.parentCode = at("pr_parent").isNull() ? 0 : at("pr_parent").toLongLong();
        e.name = at("pr_name").toString();
        e.parentName = at("parent_name").toString();
        e.address = at("address").toString();
        e.phone = at("phone").toString();
        e.mobile = at("mobile").toString();
        e.coName = at("coname").toString();
        e.email = at("email").toString();
        e.work = at("work").toString();
        e.catogary = at("catogary").toString();
        entries.append(e);
    }
    return entries;
}

// The folder renames of a renumbering: planned (and checked) while its transaction is open, done
// after the commit, and put back when one of them fails.
class FolderMoves
{
public:
    // Plans moving `from` into `to`: renamed whole when `to` does not exist, else merged entry by
    // entry. A file that exists on both sides stops the change (nothing is overwritten).
    void plan(const QString& from, const QString& to)
    {
        // A missing source is no error: an entry that never had a file attached has no folder to
        // move. Equal paths also end here, so update can plan a move without first checking
        // whether the path changed.
        const QFileInfo source(from);
        if (!source.exists() || QDir::cleanPath(from) == QDir::cleanPath(to))
            return;
        if (!QFileInfo::exists(to)) {
            m_steps.append({from, to, false});
            return;
        }
        // Only two folders can be merged. Throwing while planning means nothing on disk has moved
        // yet.
        if (!source.isDir() || !QFileInfo(to).isDir())
            throw DbError(QStringLiteral("لا يمكن نقل ملفات المستند: \"%1\" موجود من قبل").arg(to));
        const QDir dir(from);
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            plan(dir.filePath(name), QDir(to).filePath(name));
        // Added after the recursion, so the entries inside come earlier in the list than the
        // removal of their folder.
        m_steps.append({from, to, true}); // the emptied folder goes once its entries moved
    }

    // Does the planned moves; when one fails, puts back those done and throws DbError.
    void apply()
    {
        try {
            for (const Step& step : std::as_const(m_steps)) {
                if (step.removeEmptied) {
                    // rmdir removes only an empty folder. One that cannot be removed does not fail
                    // the change, and since it is not noted as done, undo will not try to make it
                    // again.
                    if (QDir().rmdir(step.from))
                        m_done.append(step);
                    continue;
                }
                if (!QFileInfo::exists(step.from))
                    continue; // it went with a folder moved before it
                // The target's parent folder may not exist yet, as when an entry moves under a
                // parent that has no folder. QFile::rename refuses an existing target, so a file
                // that appeared there after planning stops the move instead of being overwritten.
                if (!QDir().mkpath(QFileInfo(step.to).absolutePath()) || !QFile::rename(step.from, step.to))
                    throw DbError(QStringLiteral("لا يمكن نقل ملفات المستند: \"%1\"").arg(step.from));
                m_done.append(step);
            }
        } catch (...) {
            undo();
            throw;
        }
    }

private:
    // One rename, or with removeEmptied the removal of the folder `from` after a merge; `to` is
    // then not used.
    struct Step
    {
        QString from;
        QString to;
        bool removeEmptied = false;
    };
    void undo()
    {
        // Goes backwards because a merged folder was removed after its entries left it: it must
        // exist again before they can be renamed back into it.
        for (auto it = m_done.crbegin(); it != m_done.crend(); ++it) {
            if (it->removeEmptied)
                QDir().mkpath(it->from);
            else
                QFile::rename(it->to, it->from);
        }
        m_done.clear();
    }

    QList<Step> m_steps;
    // The steps that really took place, in order; undo touches only these, not the whole plan.
    QList<Step> m_done;
};
} // namespace

// The text is kept as UTF-8, which text() in the header decodes again, so Arabic letters survive
// the trip through what().
DocConversionError::DocConversionError(const QString& text)
    : std::runtime_error(text.toStdString())
{
}

DocCodeTakenError::DocCodeTakenError(qint64 code, const QString& holderName)
    : std::runtime_error(QStringLiteral("الرمز %1 هو رمز المستند \"%2\"، ولا يأخذ مستندان رمزاً واحداً. "
                                        "اختر رمزاً آخر؛ لم يحفظ شيء.")
                             .arg(code)
                             .arg(holderName)
                             .toStdString())
{
}

DocumentLibrary::DocumentLibrary(DbConnection& connection, const QString& programFolder)
    : m_db(connection)
    , m_folder(programFolder)
{
}

QString DocumentLibrary::allEntriesSql()
{
    return QStringLiteral("Select * From tblDoc Order By ID");
}

QString DocumentLibrary::entriesNamedLikeSql()
{
    // The tables compare exactly on the server: both sides lowered, Latin letters match in any
    // case on every engine.
    return QStringLiteral("Select * From tblDoc Where Lower(pr_name) Like Lower(:P) Order By ID");
}

QList<DocEntry> DocumentLibrary::entries() const
{
    return readEntries(m_db, QString::fromLatin1(selectAllSql), {});
}

std::optional<DocEntry> DocumentLibrary::entry(qint64 id) const
{
    const QList<DocEntry> rows = readEntries(m_db, QString::fromLatin1(selectOneSql), {{QStringLiteral("ID"), id}});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QVariant DocumentLibrary::largestTopLevelCode() const
{
    return m_db.scalar(QString::fromLatin1(maxCodeSql), {{QStringLiteral("P"), -1}});
}

// Blanks around the number are ignored, so " 12 " gives 12. Text that is only blanks counts as
// empty. "3000000000" throws because it exceeds 32 bits, and the error quotes the text as typed,
// blanks included.
qint32 DocumentLibrary::parseNumber(const QString& text, std::optional<qint32> emptyValue)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() && emptyValue)
        return *emptyValue;
    bool ok = false;
    const qint32 value = trimmed.toInt(&ok);
    if (!ok)
        throw DocConversionError(conversionText(text));
    return value;
}

qint32 DocumentLibrary::firstChildCode(qint64 parentCode)
{
    // Joined as text, not added: parent 12 gives "1201". The largest positive parent that fits is
    // 21474836, giving 2147483601; 21474837 throws.
    const QString digits = QString::number(parentCode) + QStringLiteral("01");
    bool ok = false;
    const qint32 start = digits.toInt(&ok);
    if (!ok)
        throw DocConversionError(conversionText(digits));
    // The negation cannot overflow: the digits end in 01, so the lowest 32-bit value, which has no
    // positive counterpart, cannot occur.
    return start < 0 ? -start : start;
}

DocEntry DocumentLibrary::insert(DocEntry entry)
{
    // Worked out before the transaction begins, so a parent code too long for a child ends the
    // call before any database work.
    qint64 code = firstChildCode(entry.parentCode);
    WriteTransaction transaction(m_db);
    // Counts up from the first child code until no row has the number. With 1201 and 1202 taken,
    // the new entry gets 1203. After 1299 it goes on to 1300 and beyond, so the leading digits do
    // not prove who the parent is; pr_parent does.
    while (!m_db.scalar(QString::fromLatin1(codeTakenSql),
                        {{QStringLiteral("P1"), code}})
                .isNull()) {
        // The code is held in 64 bits, so code + 1 can be formed for the message even at the
        // 32-bit limit.
        if (code >= std::numeric_limits<qint32>::max())
            throw DocConversionError(conversionText(QString::number(code + 1)));
        ++code;
    }
    entry.code = code;
    const ExecResult inserted = m_db.exec(QString::fromLatin1(insertSql), entryParams(entry));
    bool ok = false;
    entry.id = inserted.lastInsertId.toLongLong(&ok);
    // Without a usable id the caller could not address the new row, so this throws before the
    // commit.
    if (!ok || entry.id < 1)
        throw DbError(QStringLiteral("تعذرت قراءة رقم المدخل الجديد بعد حفظه."));
    transaction.commit();
    return entry;
}

// The order matters: read the stored row, check the new code, write the entry, re-parent its
// children, plan the folder moves, commit, and only then move. A refusal in any step up to the
// plan is thrown before the commit. After the commit, a failed move has to be answered with a
// second transaction.
void DocumentLibrary::update(const DocEntry& entry)
{
    FolderMoves moves;
    std::optional<DocEntry> stored;
    QList<DocEntry> children; // as they were, for putting back
    {
        WriteTransaction transaction(m_db);
        stored = this->entry(entry.id);
        if (!stored)
            throw DbError(QStringLiteral("هذا المستند لم يعد موجوداً، لم يحفظ شيء"));
        // False for a stored code of 0: the children's rows and the folder Archive/Doc/0 are then
        // left as they are, while the entry's own folder is still planned below.
        const bool renumbered = stored->code != entry.code && stored->code != 0;
        if (stored->code != entry.code) {
            // Codes are unique by construction: taking another entry's code would merge the two
            // (their children and their folder), which nothing could undo.
            const std::optional<DocEntry> holder = entryWithCode(entry.code, entry.id);
            if (holder)
                throw DocCodeTakenError(entry.code, holder->name);
        }
        if (m_db.exec(QString::fromLatin1(updateSql), [&] {
                QVariantMap params = entryParams(entry);
                params.insert(QStringLiteral("ID"), entry.id);
                return params;
            }()).rowsAffected == 0)
            throw DbError(QStringLiteral("هذا المستند لم يعد موجوداً، لم يحفظ شيء"));
        if (renumbered) {
            // Read before the re-parenting, which overwrites the parent names needed if the change
            // has to be put back.
            children = readEntries(m_db, QStringLiteral("Select * From tblDoc Where pr_parent=:P Order By ID"),
                                   {{QStringLiteral("P"), stored->code}});
            m_db.exec(QString::fromLatin1(reparentSql), {{QStringLiteral("pr_parent"), entry.code},
                                                         {QStringLiteral("parent_name"), entry.name},
                                                         {QStringLiteral("pr_idold"), stored->code}});
            // The children's folders lie under the parent's code.
            moves.plan(QDir(m_folder).filePath(QStringLiteral("Archive/Doc/") + QString::number(stored->code)),
                       QDir(m_folder).filePath(QStringLiteral("Archive/Doc/") + QString::number(entry.code)));
        }
        // Also covers a change of parent alone. Renumbering top-level entry 12 to 15 plans two
        // moves: Archive/Doc/12 to Archive/Doc/15 for the children's folders, then
        // Archive/Doc/-1/12 to Archive/Doc/-1/15 for its own. Planning before the commit lets a
        // name clash refuse the whole change.
        moves.plan(folderOf(stored->parentCode, stored->code), folderOf(entry.parentCode, entry.code));
        transaction.commit();
    }
    // The files follow the stored entry: moved only once the change is committed, so that no
    // failure leaves them under a code the entry does not have.
    try {
        moves.apply();
    } catch (const DbError& moveError) {
        // The folders are back where they were: so goes the entry's code.
        try {
            WriteTransaction transaction(m_db);
            // The condition on the new code leaves the row alone if it was given yet another code
            // after the commit. Only code and parent go back; the other fields keep their updated
            // values.
            m_db.exec(QStringLiteral("Update tblDoc Set pr_id=:Old, pr_parent=:OldParent Where ID=:ID And pr_id=:New"),
                      {{QStringLiteral("Old"), stored->code},
                       {QStringLiteral("OldParent"), stored->parentCode},
                       {QStringLiteral("ID"), entry.id},
                       {QStringLiteral("New"), entry.code}});
            // Put back one by one from the list read earlier, since each child gets its own former
            // parent name. Entries that already stood under the new code are not in the list and
            // stay there.
            for (const DocEntry& child : std::as_const(children))
                m_db.exec(QStringLiteral("Update tblDoc Set pr_parent=:Old, parent_name=:Name Where ID=:ID And pr_parent=:New"),
                          {{QStringLiteral("Old"), stored->code},
                           {QStringLiteral("Name"), child.parentName},
                           {QStringLiteral("ID"), child.id},
                           {QStringLiteral("New"), entry.code}});
            transaction.commit();
        } catch (const DbError& undoError) {
            // Here the database keeps the new code while the files are under the old one, so the
            // message names both codes and both errors.
            throw DbError(moveError.message() + QStringLiteral("\nوحفظ المستند بالرمز %1 وبقيت ملفاته في مجلد الرمز %2: %3")
                                                    .arg(entry.code)
                                                    .arg(stored->code)
                                                    .arg(undoError.message()));
        }
        // Thrown even though the codes were put back, so the caller learns that the renumbering
        // did not happen.
        throw DbError(moveError.message() + QStringLiteral("\nلم يغير رمز المستند، وبقيت ملفاته في مكانها."));
    }
}

// Leaving out exceptId keeps an entry from being reported as the holder of its own code.
std::optional<DocEntry> DocumentLibrary::entryWithCode(qint64 code, qint64 exceptId) const
{
    const QList<DocEntry> rows = readEntries(m_db, QStringLiteral("Select * From tblDoc Where pr_id=:P1 And ID<>:ID Order By ID"),
                                            {{QStringLiteral("P1"), code}, {QStringLiteral("ID"), exceptId}});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

void DocumentLibrary::remove(qint64 id)
{
    if (m_db.exec(QString::fromLatin1(deleteSql), {{QStringLiteral("P"), id}}).rowsAffected == 0)
        throw DbError(QStringLiteral("هذا المستند لم يعد موجوداً"));
}

QString DocumentLibrary::folderOf(qint64 parentCode, qint64 code) const
{
    return QDir(m_folder).filePath(QStringLiteral("Archive/Doc/%1/%2").arg(parentCode).arg(code));
}

QStringList DocumentLibrary::fileNames(qint64 parentCode, qint64 code) const
{
    // Subfolders are left out and hidden files are included. A folder that does not exist gives an
    // empty list.
    return QDir(folderOf(parentCode, code)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QString DocumentLibrary::plainFileName(const QString& path)
{
    // With no separator both searches give -1, so the cut starts at 0 and the whole text is the
    // name. A path ending in a slash leaves an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

bool DocumentLibrary::attach(qint64 parentCode, qint64 code, const QString& sourcePath,
                             const std::function<bool(const QString& name)>& mayReplace) const
{
    const QString name = plainFileName(sourcePath);
    if (name.isEmpty() || !QFileInfo(sourcePath).isFile())
        return false;
    const QString folder = folderOf(parentCode, code);
    if (!QDir().mkpath(folder))
        return false;
    const QString target = QDir(folder).filePath(name);
    // Choosing a file that already lies in the entry's folder copies nothing and does not ask
    // about replacing it.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(sourcePath).absoluteFilePath())
        return false;
    if (QFileInfo::exists(target)) {
        // Without a callback the answer counts as no, so an existing file is kept.
        if (!mayReplace || !mayReplace(name))
            return false;
        // Copied beside it first, so a failed copy leaves the old file in place.
        const QString partial = target + QStringLiteral(".part");
        // QFile::copy does not overwrite, so a partial file left from an earlier attempt would
        // make the copy fail.
        QFile::remove(partial);
        if (!QFile::copy(sourcePath, partial))
            return false;
        if (!QFile::remove(target) || !QFile::rename(partial, target)) {
            QFile::remove(partial);
            return false;
        }
        return true;
    }
    return QFile::copy(sourcePath, target);
}

QString DocumentLibrary::nodeText(const DocEntry& entry)
{
    return QString::number(entry.code) + QLatin1Char(' ') + entry.name;
}

QList<DocPlacement> DocumentLibrary::arrange(const QList<DocEntry>& entries)
{
    QHash<qint64, int> rowOfCode;
    for (int row = 0; row < entries.size(); ++row) {
        // The first row with a code keeps it; a plain insert would let a later duplicate take over
        // the children.
        if (!rowOfCode.contains(entries.at(row).code))
            rowOfCode.insert(entries.at(row).code, row);
    }
    QList<DocPlacement> placements(entries.size());
    for (int row = 0; row < entries.size(); ++row) {
        const DocEntry& e = entries.at(row);
        if (e.parentCode == -1)
            continue;
        const int parent = rowOfCode.value(e.parentCode, -1);
        // An entry that names its own code as parent is treated like one whose parent is missing.
        if (parent < 0 || parent == row)
            placements[row].orphan = true;
        else
            placements[row].parentRow = parent;
    }
    // An entry whose parents lead back to itself would hang nowhere: the first of the circle
    // met goes to the top level.
    for (int row = 0; row < entries.size(); ++row) {
        // Follows the parents up from this row until the top or a row already seen. If row 0 hangs
        // under 1 and 1 under 0, the walk from 0 comes back to 0, which goes to the top with 1
        // still under it. A row that merely leads into a circle keeps its place, because the link
        // cut is that of the first circle member reached. Later walks see the cut, so a circle is
        // opened only once.
        QSet<int> seen{row};
        for (int up = placements.at(row).parentRow; up >= 0; up = placements.at(up).parentRow) {
            if (seen.contains(up)) {
                placements[up].parentRow = -1;
                placements[up].orphan = true;
                break;
            }
            seen.insert(up);
        }
    }
    return placements;
}
