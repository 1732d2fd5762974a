#pragma once

#include "data/ScreenContext.h"
#include "data/ScreenRights.h"
#include "data/ScreenTable.h"
#include "platform/db/AbstractDataset.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AbstractDataset;
class TfrmGlobals;

// Where tab screens go: the main window implements it. Adding a tab frees the other tabs' windows
// (except the patients' balance summary) once the handler that added it has returned.
class TabHost
{
public:
    virtual ~TabHost() = default;
    // Takes ownership of `window` and shows it as a tab.
    virtual void addScreenTab(QWidget* window) = 0;
};

// Makes a screen's window (hidden) from its context: the connection, the data module, the patient
// it is opened for and the parent the opener chose. Nullptr when the window cannot be made.
using ScreenFactory = std::function<QWidget*(const ScreenContext& context)>;

// The window class of every screen, by class name. The program registers them all in one place
// (registerScreens); FormID, kind and button rights come from ScreenTable.
class ScreenRegistry
{
public:
    static ScreenRegistry& instance();

    void add(const QString& className, ScreenFactory factory);
    void remove(const QString& className);
    bool contains(const QString& className) const { return m_factories.contains(className); }
    ScreenFactory factory(const QString& className) const { return m_factories.value(className); }

private:
    QHash<QString, ScreenFactory> m_factories;
};

// How a command opens a screen.
struct OpenOptions
{
    bool guard = false;      // a main-toolbar command: does nothing while GOpeningForm is set
    bool newRecord = false;  // a record dialog opener: GNewRecord is set while it opens
    bool showErrors = false; // an error while opening is shown with its text (else swallowed)
    QWidget* parent = nullptr; // owner of separate windows and dialogs (default: the main window)
    // The patient the screen is opened for: the opening screen's own patient. Without one, the
    // data module's current patient.
    std::optional<RecordPatient> patient;
};

enum class OpenOutcome {
    Shown,       // the window is shown (a modal dialog: was shown and has closed)
    Refused,     // no CanView: the window was freed unseen and the refusal shown
    Busy,        // the guard was set by another command that is still opening
    Unavailable, // no window is registered for the screen: logged and shown, nothing opens
    Failed       // an error while opening freed the window
};

struct OpenResult
{
    OpenOutcome outcome = OpenOutcome::Unavailable;
    QPointer<QWidget> window; // the shown window (null for modal dialogs, which are freed after closing)
};

// The one opener of every screen: creates the window hidden, applies the logged-in user's rights
// for the screen's FormID to its buttons, and shows it only when CanView is granted.
class ScreenOpener
{
public:
    static ScreenOpener& instance();

    static QString refusalMessage(); // "No Permission To view This Form "
    // A command reached a screen that has no window: a fault of the program, said so.
    static QString unavailableMessage(const QString& className);
    // The refusal of a screen kept to administrators, saying why.
    static QString administratorRefusalMessage();

    // The screen whose viewers are the program's administrators: whoever may open users and
    // rights can grant himself every right.
    static constexpr int kAdministrationFormId = 1006;
    // The logged-in user may open users and rights (CanView of FormID 1006).
    bool isAdministrator() const;

    // The rights rows (TblUser of the logged-in user) the check reads (loggedInRights); the data
    // module sets its own.
    void setRightsDataset(AbstractDataset* rights);
    AbstractDataset* rightsDataset() const;
    // The data module whose connection and current patient screens are made with: the one made
    // last and not yet freed (TfrmGlobals::instance).
    TfrmGlobals* dataModule() const;
    void setTabHost(TabHost* host) { m_tabHost = host; }
    TabHost* tabHost() const { return m_tabHost; }
    void setDefaultParent(QWidget* parent) { m_defaultParent = parent; }
    // The owner of windows that stand on their own (the main window), or nullptr.
    QWidget* defaultParent() const { return m_defaultParent; }

    // Opens with the rights check.
    OpenResult open(const QString& className, const OpenOptions& options = {});
    // Opens without the check (screens the table marks "none", or callers that skip it).
    OpenResult openWithoutCheck(const QString& className, const OpenOptions& options = {});

    // The context a screen opened with these options is made with: the data module, its
    // connection, the options' patient (else the current patient) and the options' parent (else
    // the default parent).
    ScreenContext context(const OpenOptions& options = {}) const;
    // Makes a screen's window hidden, without the check and without showing it, for a screen that
    // shows it itself; nullptr when none could be made. A screen without a registered window is
    // logged and shown, as by open().
    QWidget* create(const QString& className, const ScreenContext& context) const;

    // The logged-in user's rights for a FormID (nothing granted without a rights dataset).
    ScreenRights rightsFor(int formId) const;
    // Enables the buttons of `window` that the screen's table row lists, from the user's rights
    // for its FormID (used for a window created without the check, such as the patient file).
    void applyButtonRights(QWidget* window, const QString& className) const;
    static void applyButtonRights(QWidget* window, const ScreenDescription& screen, const ScreenRights& rights);

private:
    OpenResult openScreen(const QString& className, const OpenOptions& options, bool check);
    void show(QWidget* window, const ScreenDescription& screen, OpenResult& result);
    // Logs and shows that no window is registered for the class.
    void reportUnavailable(const QString& className, QWidget* parent) const;

    TabHost* m_tabHost = nullptr;
    QPointer<QWidget> m_defaultParent;
};
