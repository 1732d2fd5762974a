#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The photographs an import copies, kept out of the photo library until the import's transaction
// has committed, so that a rolled-back or killed run leaves no picture where a later patient's id
// would find it.
//
// Pictures are staged in a hidden folder of the library ("Lib/.import-<time>/<PatID>/", named
// "<PatID>_<n>.<suffix>" in the order they were staged). After
// the commit, `place()` first moves the folders of the patients that the import replaced into a
// dated folder beside the import's backup ("<aside>/BeforeImport-<time>-Lib/<PatID>/"), then moves
// each staged folder to "Lib/<PatID>/"; where that folder exists already, the pictures join it
// numbered after the files there, never over one. `discard()` removes what was staged.
class PhotoStaging
{
public:
    // `libPath`: the photo library root (GLibPath, with its trailing separator); `asideRoot`: the
    // folder of the import's backup; `started`: the time that names the staging and aside folders.
    PhotoStaging(const QString& libPath, const QString& asideRoot, const QDateTime& started);
    ~PhotoStaging();
    PhotoStaging(const PhotoStaging&) = delete;
    PhotoStaging& operator=(const PhotoStaging&) = delete;

    // Copies `sourceFile` for patient `patId`; false with `error` set when it cannot.
    bool stage(qint64 patId, const QString& sourceFile, QString* error);
    bool hasStaged() const { return !m_staged.isEmpty(); }
    // Removes every staged picture.
    void discard();
    // Sets the replaced patients' folders aside and puts the staged pictures in place; returns the
    // texts of what could not be moved (nothing is deleted then: it stays where it was).
    QStringList place(const QList<qint64>& replacedPatients);

    QString stagingFolder() const { return m_staging; }
    QString asideFolder() const { return m_aside; }

private:
    QString libraryFolder(qint64 patId) const;

    QString m_lib;     // <libPath>Lib
    QString m_staging; // <libPath>Lib/.import-<time>
    QString m_aside;   // <asideRoot>/BeforeImport-<time>-Lib
    QList<qint64> m_staged;              // patients with a staging folder, in staging order
    QHash<qint64, QStringList> m_names;  // their pictures' names in staging, in order
};
