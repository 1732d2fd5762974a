#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class DbConnection;

// Files the photographs of one patient into his folder (PatientPhotos::folderOf) under the names
// "<PatID>_<n>.jpg". A new photograph never replaces a file: its number is the count of files + 1
// when that name is free, else the next free one above it; several files added together take
// consecutive free numbers. A patient that is not stored yet (PatID below 1) has no folder and
// gets no files. Failures are told in Arabic, with the file's name.
//     PhotoFolder photos(G().GLibPath, patId);
//     const PhotoFolder::Outcome added = photos.addCopies(chosenFiles);
class PhotoFolder
{
public:
    struct Outcome
    {
        QStringList added;  // the new file names, in the order of the sources
        QStringList failed; // the sources that could not be filed
        QString error;      // what to tell the user; empty when everything was filed
        bool ok() const { return error.isEmpty(); }
    };

    PhotoFolder(const QString& libPath, qint64 patId);

    bool hasFolder() const { return m_patId >= 1; }
    qint64 patId() const { return m_patId; }
    QString path() const { return m_folder; }
    QString filePath(const QString& name) const;
    QString fileNameFor(int number) const;
    QStringList fileNames() const;
    // The number the next photograph takes, at `from` or above (0: the count + 1).
    int nextFreeNumber(int from = 0) const;
    // Makes the folder with its missing parents; false with `error` when it cannot.
    bool ensureFolder(QString* error = nullptr) const;

    // Byte-for-byte copies of the files, whatever their kind.
    Outcome addCopies(const QStringList& sources) const;
    // A picture, kept in its own format (a JPEG stays JPEG data); refused when it cannot be read
    // as a picture.
    Outcome addPicture(const QString& source) const;
    // A camera frame, written as a bitmap.
    Outcome addFrame(const QImage& frame) const;
    // Deletes one photograph named as the list shows it; false with `error` when the name is not a
    // plain file name of this folder or the file cannot be deleted.
    bool remove(const QString& name, QString* error = nullptr) const;

    // A name without a folder part: no separator, not "." or "..".
    static bool isPlainName(const QString& name);
    // The message for a patient that is not stored yet.
    static QString notSavedMessage();

private:
    Outcome refusedWithoutFolder() const;

    qint64 m_patId = 0;
    QString m_folder;
};

namespace PatientPhotos {
// "update Patients Set PicFileName=:PicFileName Where PatID=:PatID"; false when no row changed
// (the patient is no longer there). Throws DbError.
bool storePicturePath(DbConnection& db, qint64 patId, const QString& path);
} // namespace PatientPhotos
