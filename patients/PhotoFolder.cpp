/*
 * Names, copies, writes and deletes the photograph files of one patient inside a folder worked out
 * once in the constructor. Each way of adding first makes sure of the folder, then looks for a
 * free number, and finishes with a copy or rename that refuses an existing target. The object
 * keeps no list of files: it asks the disk again each time, so changes made elsewhere are seen.
 * Problems are returned as texts in an Outcome or through an optional error pointer.
 */
#include "patients/PhotoFolder.h"

#include "patients/PatientFacts.h"
#include "platform/db/DbConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSet>

// Ids below 1 are all kept as 0, so hasFolder() is a single comparison.
PhotoFolder::PhotoFolder(const QString& libPath, qint64 patId)
    : m_patId(patId < 1 ? 0 : patId)
    , m_folder(PatientPhotos::folderOf(libPath, patId))
{
}

QString PhotoFolder::filePath(const QString& name) const
{
    // Joins without checking the name, so a name from outside has to pass isPlainName() first, as
    // in remove().
    return QDir(m_folder).filePath(name);
}

QString PhotoFolder::fileNameFor(int number) const
{
    // Patient 12 and number 3 give "12_3.jpg".
    return QString::number(m_patId) + QLatin1Char('_') + QString::number(number) + QStringLiteral(".jpg");
}

QStringList PhotoFolder::fileNames() const
{
    return hasFolder() ? PatientPhotos::fileNames(m_folder) : QStringList();
}

int PhotoFolder::nextFreeNumber(int from) const
{
    const QStringList names = fileNames();
    const QSet<QString> taken(names.cbegin(), names.cend());
    // With 12_1.jpg and 12_3.jpg the count is 2, so the search starts at 3, finds it taken and
    // returns 4; the gap at 2 stays.
    int number = from > 0 ? from : int(names.size()) + 1;
    while (taken.contains(fileNameFor(number)) || QFileInfo::exists(filePath(fileNameFor(number))))
        ++number;
    return number;
}

bool PhotoFolder::ensureFolder(QString* error) const
{
    if (!hasFolder()) {
        if (error)
            *error = notSavedMessage();
        return false;
    }
    // mkpath() also succeeds when the folder already exists, so repeated calls do no harm.
    if (QDir().mkpath(m_folder))
        return true;
    if (error)
        *error = QStringLiteral("تعذر إنشاء مجلد الصور: ") + QDir::toNativeSeparators(m_folder);
    return false;
}

PhotoFolder::Outcome PhotoFolder::refusedWithoutFolder() const
{
    Outcome outcome;
    // Called only when hasFolder() is false, so this merely fills in the message and creates
    // nothing.
    ensureFolder(&outcome.error);
    return outcome;
}

PhotoFolder::Outcome PhotoFolder::addCopies(const QStringList& sources) const
{
    Outcome outcome;
    if (!ensureFolder(&outcome.error))
        return outcome;
    int number = nextFreeNumber();
    for (const QString& source : sources) {
        // Checked again for each source, because another program may have taken the number since
        // the last copy.
        number = nextFreeNumber(number);
        const QString name = fileNameFor(number);
        // QFile::copy never replaces an existing file, so a name taken meanwhile is not lost.
        if (QFileInfo(source).isFile() && QFile::copy(source, filePath(name))) {
            outcome.added << name;
            ++number;
        } else {
            // The number is not advanced here, so a failed source leaves no gap in the numbering.
            outcome.failed << source;
        }
    }
    // Copies that succeeded stay in place, so ok() can be false while added is not empty.
    if (!outcome.failed.isEmpty()) {
        QStringList names;
        for (const QString& failed : std::as_const(outcome.failed))
            names << QFileInfo(failed).fileName();
        outcome.error = QStringLiteral("تعذر نسخ الملف: ") + names.join(QStringLiteral("، "));
    }
    return outcome;
}

PhotoFolder::Outcome PhotoFolder::addPicture(const QString& source) const
{
    if (!hasFolder())
        return refusedWithoutFolder();
    QImageReader reader(source);
    // The picture is decoded only to prove that it can be read; the decoded image is then dropped.
    if (reader.read().isNull()) {
        Outcome outcome;
        outcome.failed << source;
        outcome.error = QStringLiteral("تعذر قراءة الصورة: ") + QFileInfo(source).fileName();
        return outcome;
    }
    // The file's own bytes: its format stays as it is.
    return addCopies({source});
}

PhotoFolder::Outcome PhotoFolder::addFrame(const QImage& frame) const
{
    Outcome outcome;
    if (frame.isNull()) {
        outcome.error = QStringLiteral("لا توجد صورة من الكاميرا");
        return outcome;
    }
    if (!ensureFolder(&outcome.error))
        return outcome;
    const QString name = fileNameFor(nextFreeNumber());
    // Written beside its place and then renamed, which refuses a name taken meanwhile.
    const QString partial = filePath(name + QStringLiteral(".part"));
    QFile::remove(partial);
    // The format is named because the ".part" ending tells the writer nothing.
    QImageWriter writer(partial, "bmp");
    // The rename is tried only after a complete write, and either failure removes the partial
    // file.
    if (!writer.write(frame) || !QFile::rename(partial, filePath(name))) {
        QFile::remove(partial);
        outcome.error = QStringLiteral("تعذر حفظ الصورة: ") + name;
        return outcome;
    }
    outcome.added << name;
    return outcome;
}

bool PhotoFolder::remove(const QString& name, QString* error) const
{
    // A name with a folder part could lead filePath() out of the patient's folder, so it is
    // refused before the disk is touched.
    if (!hasFolder() || !isPlainName(name)) {
        if (error)
            *error = hasFolder() ? QStringLiteral("اسم ملف غير صالح: ") + name : notSavedMessage();
        return false;
    }
    QFile file(filePath(name));
    if (file.remove())
        return true;
    if (error)
        *error = QStringLiteral("تعذر حذف الملف: ") + name;
    return false;
}

bool PhotoFolder::isPlainName(const QString& name)
{
    // Both kinds of slash are refused on every platform, as is an embedded null character.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString PhotoFolder::notSavedMessage()
{
    return QStringLiteral("يجب حفظ المريض أولاً قبل إضافة الصور");
}

namespace PatientPhotos {
bool storePicturePath(DbConnection& db, qint64 patId, const QString& path)
{
    return db.exec(QStringLiteral("update Patients Set PicFileName=:PicFileName Where PatID=:PatID"),
                   {{QStringLiteral("PicFileName"), path}, {QStringLiteral("PatID"), patId}})
               .rowsAffected
        > 0;
}
} // namespace PatientPhotos
