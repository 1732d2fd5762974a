#include "app/Screens.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "platform/dialogs/QtPrompter.h"
#include "platform/dialogs/QtTranslations.h"
#include "shell/DatabaseBackupCommands.h"
#include "shell/FloatingPoint.h"
#include "shell/ShellLog.h"
#include "shell/TMainForm.h"
#include "shell/TfrmLogin.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>

int main(int argc, char* argv[])
{
    maskFloatingPointExceptions();
    // Without TZ every local date-time conversion reads the zone file again; name it once.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    try {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Cuspwell"));
        QApplication::setLayoutDirection(Qt::RightToLeft);
        installArabicQtTranslations(app);
        // Every message and question of the program, from the rules below the screens too.
        QtPrompter prompter;
        Prompter::setDefault(&prompter);

        TMainForm mainForm;
        TfrmLogin login(&mainForm);
        QPointer<TfrmGlobals> dataModule = new TfrmGlobals;
        // Every screen's window, from the one table of app/Screens.cpp.
        registerScreens(ScreenRegistry::instance());
        mainForm.setLoginWindow(&login);
        mainForm.setDataModule(dataModule);
        TMainForm::BackupHooks hooks;
        hooks.hourlyTick = [](QWidget* parent) { BackupCommands::HourlyTick(parent); };
        hooks.dailyBackup = [](QWidget* parent, std::function<void()> whenDone) {
            BackupCommands::BackupDaily(parent, [whenDone](const BackupResult&) { whenDone(); });
        };
        hooks.backupToFile = [](QWidget* parent) { BackupCommands::Backup(parent); };
        mainForm.setBackupHooks(hooks);

        // Maximized also where no window manager does it.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            mainForm.setGeometry(screen->availableGeometry());
        mainForm.showMaximized();
        const int code = app.exec();
        BackupCommands::finish(); // a copy still running stops; its previous copy stays
        delete dataModule.data();
        return code;
    } catch (const std::exception& error) {
        // An error outside every handler ends the program without a message.
        qCInfo(lcShell) << "program ended by an error:" << error.what();
        return 1;
    } catch (...) {
        qCInfo(lcShell) << "program ended by an error";
        return 1;
    }
}
