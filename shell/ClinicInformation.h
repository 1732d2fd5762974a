#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class DbConnection;
class IniFile;

// The clinic's header data: the first row of TableSchool, which report templates print.
struct ClinicHeader
{
    QString SchoolName;    // clinic name
    QString SchoolManager; // the doctor's name
    QString Address;
    QString City;
    QString Phone;
    QString Mobile;
    QString Email;
    QString Facebook;
    QString RaidName;   // the currency's six words joined by "-"
    QString SchoolLogo; // full path of the logo image

    bool operator==(const ClinicHeader&) const = default;

    // The columns of TableSchool that the header holds, with the member of each.
    struct Column
    {
        QString name;
        QString ClinicHeader::*member;
    };
    static const QList<Column>& columns();
};

// Reads and writes the clinic header. The program uses the first row of TableSchool only; saving
// into an empty table creates that row. Database failures raise DbError.
class ClinicInformation
{
public:
    explicit ClinicInformation(DbConnection& connection);

    // The first row (empty texts for nulls); an empty header when the table has no row.
    ClinicHeader load() const;
    bool hasRow() const;
    void save(const ClinicHeader& header);

    // [Login] ShowDent of Main.ini: open the dental chart instead of the patient file on a
    // double-click. Read with the default 1.
    static int readShowDent(const IniFile& mainIni);
    static bool writeShowDent(IniFile& mainIni, bool on);

private:
    QVariant firstRowKey() const; // null when the table has no row

    DbConnection& m_connection;
};

// The clinic logo archive: the folder "Archive" under the data folder.
class LogoArchive
{
public:
    struct Copy
    {
        QString path;  // where the logo lies in the archive (also when the copy failed)
        QString error; // empty when the logo is in the archive
        bool ok() const { return error.isEmpty(); }
    };

    explicit LogoArchive(QString dataFolder);

    QString folder() const;
    // The archive path of a chosen file: its own file name (the part after the last separator).
    QString archivePathFor(const QString& chosenFile) const;
    // Copies `chosenFile` into the archive, replacing a file of that name. A file chosen from the
    // archive itself is left as it is.
    Copy archive(const QString& chosenFile) const;

private:
    QString m_dataFolder;
};
