/*
 * Moves the clinic header between one database row and a struct, and copies logo files into an
 * archive folder. Loading and saving walk the same list of column names and member pointers, so a
 * field takes part in both or in neither. Both also allow for a table without an ID column and
 * choose their SQL accordingly. The logo code touches no database: it returns the archive path and
 * an error text, and does not put that path into the header itself.
 */
#include "shell/ClinicInformation.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/WriteTransaction.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

#include <utility>

namespace {

const QString kTable = QStringLiteral("TableSchool");
const QString kKey = QStringLiteral("ID");

// Looks the column up in the table's record on each call; indexOf gives -1 for a missing column,
// and also when the table itself is not found.
bool hasKeyColumn(DbConnection& connection)
{
    return connection.database().record(kTable).indexOf(kKey) >= 0;
}

} // namespace

const QList<ClinicHeader::Column>& ClinicHeader::columns()
{
    // The names go unquoted into the SQL of save() and also serve as its placeholder names, so
    // each must be a plain identifier as well as a real column.
    static const QList<Column> list{
        {QStringLiteral("SchoolName"), &ClinicHeader::SchoolName},
        {QStringLiteral("SchoolManager"), &ClinicHeader::SchoolManager},
        {QStringLiteral("Address"), &ClinicHeader::Address},
        {QStringLiteral("City"), &ClinicHeader::City},
        {QStringLiteral("Phone"), &ClinicHeader::Phone},
        {QStringLiteral("Mobile"), &ClinicHeader::Mobile},
        {QStringLiteral("Email"), &ClinicHeader::Email},
        {QStringLiteral("Facebook"), &ClinicHeader::Facebook},
        {QStringLiteral("RaidName"), &ClinicHeader::RaidName},
        {QStringLiteral("SchoolLogo"), &ClinicHeader::SchoolLogo},
    };
    return list;
}

ClinicInformation::ClinicInformation(DbConnection& connection)
    : m_connection(connection)
{
}

ClinicHeader ClinicInformation::load() const
{
    Dataset school(&m_connection, QStringLiteral("FDQuerySchool"));
    // The order makes the first row the one whose key firstRowKey() finds: with IDs 3 and 7,
    // load() reads row 3 and save() updates row 3.
    school.setSql(hasKeyColumn(m_connection) ? QStringLiteral("SELECT * FROM TableSchool ORDER BY ID")
                                             : QStringLiteral("SELECT * FROM TableSchool"));
    school.open();
    ClinicHeader header;
    if (school.isEmpty())
        return header;
    school.first();
    for (const ClinicHeader::Column& column : ClinicHeader::columns())
        header.*column.member = school.asString(column.name);
    return header;
}

bool ClinicInformation::hasRow() const
{
    return m_connection.scalar(QStringLiteral("SELECT COUNT(*) FROM TableSchool")).toInt() > 0;
}

// Needs the ID column, so save() calls it only after hasKeyColumn() has said yes.
QVariant ClinicInformation::firstRowKey() const
{
    return m_connection.scalar(QStringLiteral("SELECT MIN(ID) FROM TableSchool"));
}

void ClinicInformation::save(const ClinicHeader& header)
{
    QVariantMap values;
    QStringList names;
    QStringList placeholders;
    QStringList assignments;
    for (const ClinicHeader::Column& column : ClinicHeader::columns()) {
        values.insert(column.name, header.*column.member);
        names << column.name;
        placeholders << QLatin1Char(':') + column.name;
        // The column City, for example, gives ":City" for the INSERT and "City = :City" for the
        // UPDATE, both bound from the same map entry.
        assignments << column.name + QStringLiteral(" = :") + column.name;
    }

    // Opened before the row is looked for, so that the check, the key lookup and the write belong
    // to one transaction. A DbError on the way skips the commit.
    WriteTransaction transaction(m_connection);
    if (!hasRow()) {
        m_connection.exec(QStringLiteral("INSERT INTO TableSchool (%1) VALUES (%2)")
                              .arg(names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
                          values);
    } else if (hasKeyColumn(m_connection)) {
        // Added after the lists are built, so ID appears only in the WHERE clause and is never
        // assigned.
        values.insert(kKey, firstRowKey());
        m_connection.exec(QStringLiteral("UPDATE TableSchool SET %1 WHERE ID = :ID")
                              .arg(assignments.join(QStringLiteral(", "))),
                          values);
    } else {
        // Without a key the rows cannot be told apart; the program only ever keeps one.
        m_connection.exec(QStringLiteral("UPDATE TableSchool SET %1").arg(assignments.join(QStringLiteral(", "))),
                          values);
    }
    transaction.commit();
}

int ClinicInformation::readShowDent(const IniFile& mainIni)
{
    return mainIni.readInteger(QStringLiteral("Login"), QStringLiteral("ShowDent"), 1);
}

bool ClinicInformation::writeShowDent(IniFile& mainIni, bool on)
{
    return mainIni.writeInteger(QStringLiteral("Login"), QStringLiteral("ShowDent"), on ? 1 : 0);
}

LogoArchive::LogoArchive(QString dataFolder)
    : m_dataFolder(std::move(dataFolder))
{
}

QString LogoArchive::folder() const
{
    return QDir(m_dataFolder).filePath(QStringLiteral("Archive"));
}

QString LogoArchive::archivePathFor(const QString& chosenFile) const
{
    // Both separators count, whatever the platform. In "C:\logos\a.png" the last backslash is at 8
    // and the slash search gives -1, so the name starts at 9: "a.png". With no separator the cut
    // is -1 and the whole text is kept.
    const qsizetype cut = std::max(chosenFile.lastIndexOf(QLatin1Char('\\')), chosenFile.lastIndexOf(QLatin1Char('/')));
    return QDir(folder()).filePath(chosenFile.mid(cut + 1));
}

LogoArchive::Copy LogoArchive::archive(const QString& chosenFile) const
{
    Copy copy;
    copy.path = archivePathFor(chosenFile);
    // Works on the Copy above by reference; its path is already set, so a failed result still
    // names the intended target.
    const auto fail = [&copy](const QString& why) {
        copy.error = QStringLiteral("تعذر نسخ ملف الشعار إلى ") + QDir::toNativeSeparators(copy.path)
                     + QStringLiteral(": ") + why;
        return copy;
    };

    const QFileInfo source(chosenFile);
    if (!source.isFile())
        return fail(QStringLiteral("الملف غير موجود"));
    if (!QDir().mkpath(folder()))
        return fail(QStringLiteral("تعذر إنشاء المجلد ") + QDir::toNativeSeparators(folder()));

    // A logo chosen from the archive itself is already where it belongs: replacing it would
    // delete the only copy.
    const QFileInfo target(copy.path);
    // Canonical paths resolve links, so a link to the archived file also counts as that file. They
    // are empty for missing files, hence the test for existence first.
    if (target.exists() && source.canonicalFilePath() == target.canonicalFilePath())
        return copy;

    // Copy beside the target first, so that a failed copy leaves the archived file as it was.
    const QString partial = copy.path + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a partial file left by an interrupted run would make this
    // copy fail.
    QFile::remove(partial);
    QFile in(chosenFile);
    if (!in.copy(partial)) {
        const QString why = in.errorString();
        QFile::remove(partial);
        return fail(why);
    }
    // QFile::rename does not replace an existing file either, so the old logo has to go first. If
    // it cannot be removed, the new copy is dropped and the old one stays.
    if (target.exists() && !QFile::remove(copy.path)) {
        QFile::remove(partial);
        return fail(QStringLiteral("تعذر استبدال الملف الموجود"));
    }
    QFile done(partial);
    if (!done.rename(copy.path)) {
        const QString why = done.errorString();
        QFile::remove(partial);
        return fail(why);
    }
    return copy;
}
