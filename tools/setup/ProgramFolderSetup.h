#pragma once

#include <QString>
#include <QStringList>

// Where the setup takes the program's files from. Each is copied only when it exists.
struct ProgramFiles
{
    QString executable;     // the program, copied as "cuspwell"
    QString reportsFolder;  // its *.fr3 report templates go into Rep/
    QString chartTemplate;  // the chart template drawing, copied as "Data.idx"

    // The build's own files (paths fixed when the setup was compiled).
    static ProgramFiles fromBuild();
};

// Lays out a program folder: Data.db made from db/ with a first user "admin", the folders
// Backup/Hour, Backup/Month, Archive, Archive/Doc, Lib and Rep, and the program's files.
// The folder and its data files are its owner's only (rwx------ and rw-------), or, for a clinic
// whose staff accounts share one group, that group's as well (rwxrws--- and rw-rw----).
class ProgramFolderSetup
{
public:
    explicit ProgramFolderSetup(const QString& folder, ProgramFiles files = ProgramFiles::fromBuild());

    // The group that shares the folder with its owner (empty: none, the default).
    void setSharedGroup(const QString& group) { m_group = group; }

    // A new installation. Creates the folder when it does not exist; refuses a folder that
    // already holds Data.db (nothing is overwritten). `adminPassword` must not be empty.
    bool create(const QString& adminPassword);

    // Refreshes the program's files (and makes missing subfolders) in an existing folder;
    // never changes Data.db's content. The data files an older setup left readable by every
    // account are tightened.
    bool updateFiles();

    // Makes the folder, its subfolders and its data files private (or the group's), as create()
    // and updateFiles() leave them. Also for a folder that only names a server database.
    bool protect();

    QString folder() const { return m_folder; }
    QString databasePath() const;
    QStringList copiedFiles() const { return m_copied; }
    QString errorText() const { return m_error; }

    static constexpr const char* databaseFileName = "Data.db";

private:
    bool makeFolders();
    bool shareWithGroup(const QString& path);
    bool createDatabase(const QString& path, const QString& adminPassword);
    bool copyProgramFiles();
    bool copyFile(const QString& from, const QString& to);

    QString m_folder;
    ProgramFiles m_files;
    QStringList m_copied;
    QString m_group;
    QString m_error;
};
