// cuspwell-setup: lays out a program folder with a fresh database, refreshes its program files,
// or puts the database onto a MariaDB server.
#include "tools/setup/DatabaseScripts.h"
#include "tools/setup/PasswordGenerator.h"
#include "tools/setup/ProgramFolderSetup.h"
#include "tools/setup/SecretInput.h"
#include "tools/setup/ServerDatabaseSetup.h"
#include "tools/setup/ServerFolderSettings.h"

#include "platform/credentials/SecretStore.h"
#include "platform/credentials/ServerPasswordStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

// Errors go to stderr under the program's name, so output redirected from stdout, such as a
// printed schema, stays free of them.
void printError(const QString& text)
{
    std::fprintf(stderr, "cuspwell-setup: %s\n", text.toLocal8Bit().constData());
}

void printOut(const QString& text)
{
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    // Flushed line by line, so the text appears at once even when stdout is a pipe and keeps its
    // order relative to messages on stderr.
    std::fflush(stdout);
}

// A password given as an argument (`inline`) or read from a file or standard input (`file`).
struct Secret
{
    // Separate from the value, because an empty password that was given is refused, while one that
    // was not given is replaced by a generated one.
    bool given = false;
    QString value;
};

// Reads the secret of an option pair; false (and a message printed) when both are given or the
// file cannot be read.
bool readSecret(const QCommandLineParser& parser, const QCommandLineOption& inlineOption,
                const QCommandLineOption& fileOption, Secret* secret)
{
    // Refused rather than ranked, so that the user never has to guess which of the two passwords
    // took effect.
    if (parser.isSet(inlineOption) && parser.isSet(fileOption)) {
        printError(QStringLiteral("give --%1 or --%2, not both")
                       .arg(inlineOption.names().first(), fileOption.names().first()));
        return false;
    }
    if (parser.isSet(inlineOption)) {
        secret->given = true;
        secret->value = parser.value(inlineOption);
        return true;
    }
    if (parser.isSet(fileOption)) {
        QString error;
        if (!SecretInput::read(parser.value(fileOption), &secret->value, &error)) {
            printError(error);
            return false;
        }
        secret->given = true;
    }
    // Giving neither option is no error here: the secret stays not given, and the caller decides
    // what that means.
    return true;
}

// The password given, or a generated one (shown once, after the setup succeeded; the
// database keeps only its hash).
QString adminPassword(const Secret& given)
{
    if (given.given)
        return given.value;
    return PasswordGenerator::generate();
}

void showGeneratedPassword(const Secret& given, const QString& password)
{
    // A password the caller supplied is not repeated on the screen, where it could end up in a
    // log.
    if (given.given)
        return;
    printOut(QStringLiteral("The password of the user admin is: %1").arg(password));
    printOut(QStringLiteral("It is shown only this once; keep it."));
}

// The result is the exit code of the process: 0 when printed, 1 when the schema cannot be had, 2
// for an unknown engine name. The names are compared exactly, so "SQLite" is refused.
int printSchema(const QString& engineName)
{
    SqlEngine engine;
    if (engineName == QLatin1String("sqlite"))
        engine = SqlEngine::SQLite;
    else if (engineName == QLatin1String("mysql"))
        engine = SqlEngine::MySql;
    else {
        printError(QStringLiteral("--print-schema takes \"sqlite\" or \"mysql\""));
        return 2;
    }
    QString error;
    const QStringList statements = DatabaseScripts::schemaStatements(engine, &error);
    // An empty list is the sign of failure, with the reason in error.
    if (statements.isEmpty()) {
        printError(error);
        return 1;
    }
    // The statements come without their semicolon, so it is put back. With the line break added
    // here and the one from printOut(), a blank line follows each statement.
    for (const QString& statement : statements)
        printOut(statement + QStringLiteral(";\n"));
    return 0;
}

} // namespace

// Picks one job, in this order: print the schema, set up a server database, refresh a folder,
// create a folder. The exit code is 2 when the command line or a password is not usable, 1 when
// the work itself failed and 0 on success.
int main(int argc, char* argv[])
{
    // Needed before any Qt SQL driver is loaded, since the application object supplies the plugin
    // paths, and before arguments() is asked below.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cuspwell-setup"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lays out a Cuspwell program folder with a fresh database (--folder), refreshes the "
        "program files of an existing one (--folder --update-files), or puts the database onto "
        "a MariaDB server (--mysql; with --folder, the folder is pointed at it). The folder and "
        "its data files are readable by their owner only, or with --group by that group too."));
    parser.addHelpOption();
    const QCommandLineOption folderOption(QStringLiteral("folder"),
                                          QStringLiteral("The program folder."),
                                          QStringLiteral("DIR"));
    const QCommandLineOption adminOption(
        QStringLiteral("admin-password"),
        QStringLiteral("Password of the first user admin; generated and shown once when not given. "
                       "Other local users can read it here: prefer --admin-password-file."),
        QStringLiteral("P"));
    const QCommandLineOption adminFileOption(
        QStringLiteral("admin-password-file"),
        QStringLiteral("Read the password of admin from the first line of FILE (\"-\": standard input), "
                       "so that it does not stand on the command line."),
        QStringLiteral("FILE"));
    const QCommandLineOption updateOption(
        QStringLiteral("update-files"),
        QStringLiteral("Only refresh the program files of an existing folder; Data.db is kept."));
    const QCommandLineOption mysqlOption(QStringLiteral("mysql"),
                                         QStringLiteral("Set up a database on a MariaDB server."));
    const QCommandLineOption serverOption(QStringLiteral("server"),
                                          QStringLiteral("MariaDB server, host or host:port."),
                                          QStringLiteral("HOST[:PORT]"));
    const QCommandLineOption userOption(QStringLiteral("user"),
                                        QStringLiteral("MariaDB user."), QStringLiteral("U"));
    const QCommandLineOption passwordOption(QStringLiteral("password"),
                                            QStringLiteral("MariaDB user's password (readable by other local users: prefer --password-file)."),
                                            QStringLiteral("P"));
    const QCommandLineOption passwordFileOption(
        QStringLiteral("password-file"),
        QStringLiteral("Read the MariaDB user's password from the first line of FILE (\"-\": standard input)."),
        QStringLiteral("FILE"));
    const QCommandLineOption databaseOption(QStringLiteral("database"),
                                            QStringLiteral("MariaDB database name."),
                                            QStringLiteral("NAME"));
    const QCommandLineOption groupOption(
        QStringLiteral("group"),
        QStringLiteral("Share the program folder and its data files with this group (the staff's "
                       "accounts), instead of keeping them to their owner."),
        QStringLiteral("GROUP"));
    const QCommandLineOption printOption(
        QStringLiteral("print-schema"),
        QStringLiteral("Print the schema as one engine runs it (sqlite or mysql) and stop."),
        QStringLiteral("ENGINE"));
    // The option objects are used again below to look up their values, so each name is spelled in
    // one place. An option missing from this list would be rejected as unknown.
    parser.addOptions({folderOption, adminOption, adminFileOption, updateOption, mysqlOption, serverOption,
                       userOption, passwordOption, passwordFileOption, databaseOption, groupOption, printOption});
    // parse() only reports errors, whereas process() would end the program itself with its own
    // exit code. The price is that help has to be handled by hand.
    if (!parser.parse(QCoreApplication::arguments())) {
        printError(parser.errorText());
        return 2;
    }
    // showHelp() ends the process and does not return.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    // Catches a value whose option was forgotten, or a path with an unquoted blank: --folder My
    // Clinic leaves "Clinic" over.
    if (!parser.positionalArguments().isEmpty()) {
        printError(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));
        return 2;
    }
    // Comes before any password is read, so printing the schema never prompts for one.
    if (parser.isSet(printOption))
        return printSchema(parser.value(printOption));

    // Both reads would take from the same stream, and each wants its first line. "-" for one
    // password and a file for the other is accepted.
    if (parser.isSet(adminFileOption) && parser.isSet(passwordFileOption)
        && parser.value(adminFileOption) == SecretInput::standardInputName()
        && parser.value(passwordFileOption) == SecretInput::standardInputName()) {
        printError(QStringLiteral("only one password can come from standard input"));
        return 2;
    }
    Secret admin;
    if (!readSecret(parser, adminOption, adminFileOption, &admin))
        return 2;

    if (parser.isSet(mysqlOption)) {
        // The server password is not demanded, because an account may have none; it then stays
        // empty in the login.
        if (!parser.isSet(serverOption) || !parser.isSet(userOption)
            || !parser.isSet(databaseOption)) {
            printError(QStringLiteral("--mysql needs --server, --user and --database"));
            return 2;
        }
        Secret serverPassword;
        if (!readSecret(parser, passwordOption, passwordFileOption, &serverPassword))
            return 2;
        ServerLogin login{parser.value(serverOption), parser.value(userOption), serverPassword.value};
        ServerDatabaseSetup setup(login, parser.value(databaseOption));
        // Checked before apply() runs, so a bad name counts as a usage error with exit code 2 and
        // leaves the server alone.
        if (!MySqlServer::isValidDatabaseName(parser.value(databaseOption))) {
            printError(QStringLiteral("\"%1\" is not a usable database name (letters, digits, _)")
                           .arg(parser.value(databaseOption)));
            return 2;
        }
        const QString password = adminPassword(admin);
        // This check must stay: apply() takes an empty password to mean that no user is to be
        // created, so an empty one would give a database without an admin.
        if (password.isEmpty()) {
            printError(QStringLiteral("the administrator's password is empty"));
            return 2;
        }
        // The database comes before the folder, so a folder is never pointed at a database that
        // could not be set up.
        if (!setup.apply(password)) {
            printError(setup.errorText());
            return 1;
        }
        // The folder is optional here, and an empty value counts as not given.
        if (parser.isSet(folderOption) && !parser.value(folderOption).isEmpty()) {
            // The folder's settings name the server database; its password stays out of them.
            ProgramFolderSetup folder(parser.value(folderOption));
            // Without --group the value is empty, which means the folder is its owner's only. It
            // has to be set before protect() is called.
            folder.setSharedGroup(parser.value(groupOption));
            // Protected before the settings go in, so they are not written into a folder open to
            // others. When mkpath() fails, protect() has not run and errorText() is empty, hence
            // the message made here.
            if (!QDir().mkpath(folder.folder()) || !folder.protect()) {
                printError(folder.errorText().isEmpty() ? QStringLiteral("cannot create the folder %1").arg(folder.folder())
                                                        : folder.errorText());
                return 1;
            }
            // Declared before the settings object, which keeps only a reference to it.
            KeyringSecretStore keyring(ServerPasswordStore::keyringService());
            // Takes the absolute path from folder(), not the text as typed, so the settings and
            // the password store work on the folder that was just protected.
            ServerFolderSettings settings(folder.folder(), keyring);
            // The second protect() covers data files that did not exist during the first.
            if (!settings.write(login, parser.value(databaseOption)) || !folder.protect()) {
                // write() clears its error when it starts, so an empty text here means that
                // protect() was the step that failed.
                printError(settings.errorText().isEmpty() ? folder.errorText() : settings.errorText());
                return 1;
            }
            if (!settings.note().isEmpty())
                printOut(settings.note());
            printOut(QStringLiteral("The program folder %1 uses that database.").arg(folder.folder()));
        }
        showGeneratedPassword(admin, password);
        printOut(QStringLiteral("Database %1 is ready on %2.")
                     .arg(parser.value(databaseOption), parser.value(serverOption)));
        return 0;
    }

    // From here on only the folder jobs remain, and both need a path. An empty one is refused,
    // since QDir would take it for the current directory.
    if (!parser.isSet(folderOption) || parser.value(folderOption).isEmpty()) {
        printError(QStringLiteral("give --folder DIR (or --mysql ...); see --help"));
        return 2;
    }
    ProgramFolderSetup setup(parser.value(folderOption));
    // Set before the branch, because updateFiles() and create() both apply the group through
    // protect().
    setup.setSharedGroup(parser.value(groupOption));
    // Leaves before a password is generated, as a refresh creates no user.
    if (parser.isSet(updateOption)) {
        if (!setup.updateFiles()) {
            printError(setup.errorText());
            return 1;
        }
        printOut(QStringLiteral("Program files of %1 refreshed.").arg(setup.folder()));
        return 0;
    }
    // create() refuses an empty password as well, but that would end with exit code 1; here it is
    // reported as a usage error.
    if (admin.given && admin.value.isEmpty()) {
        printError(QStringLiteral("the administrator's password is empty"));
        return 2;
    }
    const QString password = adminPassword(admin);
    // Also fails when the folder already holds Data.db, so running the same command twice does not
    // replace a database.
    if (!setup.create(password)) {
        printError(setup.errorText());
        return 1;
    }
    showGeneratedPassword(admin, password);
    printOut(QStringLiteral("Program folder %1 is ready.").arg(setup.folder()));
    return 0;
}
