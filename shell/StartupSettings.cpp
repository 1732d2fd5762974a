#include "shell/StartupSettings.h"

#include "data/LoginValues.h"
#include "data/SettingsFiles.h"
#include "platform/files/FilePrivacy.h"
#include "platform/files/ProgramFolderFiles.h"
#include "platform/ini/IniFile.h"
#include "shell/PasswordKeeper.h"
#include "shell/ShellLog.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString loginSection = QStringLiteral("Login");

// Cuts the path after its last slash: "C:/Clinic/Data.db" gives the folder "C:/Clinic/", a bare
// name such as "clinic" gives an empty string. Only forward slashes count, so the caller converts
// native separators first.
QString folderPart(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    return withTrailingSeparator(path.left(slash + 1));
}
} // namespace

StartupSettings::StartupSettings(PasswordKeeper& keeper)
    : m_keeper(keeper)
{
}

LoginBoxValues StartupSettings::read()
{
    LoginBoxValues box;
    LoginValues& g = G();
    // Every file written from now on gets the privacy of the program folder.
    FilePrivacy::setSharing(FilePrivacy::sharingOfFolder(programFolder()));
    try {
        const IniFile main(SettingsFiles::mainIni());
        g.GSiteURL = main.readString(QStringLiteral("Web"), QStringLiteral("SiteURL"));
        g.GSkinName = main.readString(QStringLiteral("LookAndFeel"), QStringLiteral("SkinName"));
        g.GViewer = main.readString(QStringLiteral("Viewer"), QStringLiteral("Viewer"));
        g.GLibPath = main.readString(QStringLiteral("Viewer"), QStringLiteral("LibPath"));

        box.userName = main.readString(loginSection, QStringLiteral("UserName"));
        // Main.ini never holds the password: it is asked of the keeper for the remembered user.
        if (!box.userName.isEmpty())
            box.password = m_keeper.read(box.userName);

        // A first start has no clinic yet: that is no error. A value that is not a number is.
        const bool hasClinicKey = main.hasKey(loginSection, QStringLiteral("ClinicID"));
        const QString clinicText = main.readString(loginSection, QStringLiteral("ClinicID"));
        bool clinicOk = true;
        if (hasClinicKey && !clinicText.trimmed().isEmpty()) {
            const int clinicId = clinicText.trimmed().toInt(&clinicOk);
            if (clinicOk) {
                g.GClinicID = clinicId;
                box.clinicId = clinicId;
                box.hasClinic = true;
            } else {
                box.error = QStringLiteral("رقم العيادة المحفوظ '%1' ليس عدداً صحيحاً").arg(clinicText);
            }
        }
        if (clinicOk)
            box.remember = main.readInteger(loginSection, QStringLiteral("ChkSave"), 0) == 1;
    } catch (const std::exception& error) {
        // The values not read yet stay empty.
        qCInfo(lcShell) << "Main.ini not read:" << error.what();
    }
    readConnection();
    return box;
}

void StartupSettings::readConnection()
{
    LoginValues& g = G();
    const QString exePath = withTrailingSeparator(programFolder());
    try {
        IniFile defs(SettingsFiles::connectionDefs());
        const QString section = SettingsFiles::connectionSection();
        g.GDatabase = defs.readString(section, QStringLiteral("Database"));
        g.GDriverID = defs.readString(section, QStringLiteral("DriverID"));
        g.GServer = defs.readString(section, QStringLiteral("Server"));
        const bool sqlite = g.GDriverID == QLatin1String("SQLite") || g.GDriverID.isEmpty();
        if (sqlite && g.GDatabase.isEmpty()) {
            g.GDatabase = QDir(programFolder()).filePath(QStringLiteral("Data.db"));
            g.GDriverID = QStringLiteral("SQLite");
            defs.writeString(section, QStringLiteral("DriverID"), g.GDriverID);
            defs.writeString(section, QStringLiteral("Database"), g.GDatabase);
        } else if (sqlite && QFileInfo(g.GDatabase).isRelative()) {
            // A file named relative to the program folder, never to the working folder.
            g.GDatabase = QDir::cleanPath(QDir(programFolder()).filePath(g.GDatabase));
        }
    } catch (const std::exception& error) {
        qCInfo(lcShell) << "connection settings not read:" << error.what();
    }
    protectDataFiles();
    g.GDataDir = folderPart(QDir::fromNativeSeparators(g.GDatabase));
    // A server database name has no folder: the program folder then holds templates and photos.
    g.GRepPath = g.GDataDir.isEmpty() ? exePath : g.GDataDir;
    g.GExePath = exePath;
    if (g.GLibPath.isEmpty())
        g.GLibPath = g.GRepPath;
}

void StartupSettings::protectDataFiles()
{
    // Files this run writes get the folder's privacy; files an older edition or a copy left
    // readable by every account are tightened now. What cannot be tightened (a file of another
    // account) stays as it is: the program still starts.
    const LoginValues& g = G();
    const bool sqlite = g.GDriverID == QLatin1String("SQLite") || g.GDriverID.isEmpty();
    ProgramFolderFiles::tightenAll(programFolder(), sqlite ? g.GDatabase : QString());
}

void StartupSettings::saveLogin(const QString& userName, const QString& password, bool remember,
                                int clinicId, const QString& clinicName)
{
    IniFile main(SettingsFiles::mainIni());
    // Read before anything is written, because the writes below replace the name under which the
    // old password is kept.
    const QString previousUser = main.readString(loginSection, QStringLiteral("UserName"));
    if (remember) {
        if (!previousUser.isEmpty() && previousUser != userName)
            m_keeper.forget(previousUser);
        // The keeper comes first: if it throws, nothing has been written to Main.ini yet.
        m_keeper.store(userName, password);
        main.writeString(loginSection, QStringLiteral("UserName"), userName);
        main.writeString(loginSection, QStringLiteral("PassWord"), QString());
        main.writeInteger(loginSection, QStringLiteral("ChkSave"), 1);
    } else {
        if (!previousUser.isEmpty())
            m_keeper.forget(previousUser);
        // The user logging in may differ from the remembered one, so both entries are dropped.
        m_keeper.forget(userName);
        main.writeString(loginSection, QStringLiteral("UserName"), QString());
        main.writeString(loginSection, QStringLiteral("PassWord"), QString());
        main.writeInteger(loginSection, QStringLiteral("ChkSave"), 0);
    }
    // The clinic is stored in both cases, so read() can preselect it even when the user is not
    // remembered.
    main.writeString(loginSection, QStringLiteral("ClinicName"), clinicName);
    main.writeInteger(loginSection, QStringLiteral("ClinicID"), clinicId);
}

void StartupSettings::saveSkinName(const QString& skinName)
{
    IniFile main(SettingsFiles::mainIni());
    main.writeString(QStringLiteral("LookAndFeel"), QStringLiteral("SkinName"), skinName);
}

// Lets exceptions through; TMainForm::FormShow() catches them and keeps the GShowDent it had.
int StartupSettings::readShowDent()
{
    const IniFile main(SettingsFiles::mainIni());
    return main.readInteger(loginSection, QStringLiteral("ShowDent"), 0);
}
