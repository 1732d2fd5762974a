/*
 * Opens screens by class name: the screen table describes a screen, and the registry supplies the
 * factory that builds its window. openScreen takes an opening through the busy check, lookup,
 * building, stamping, rights and showing, and reports the end as an OpenOutcome. create stops
 * after stamping and leaves rights and showing to its caller. Rights are read from the shared
 * logged-in rights dataset for the user in G(). GOpeningForm and GNewRecord are global flags that
 * last for one opening, so a window can read them while it is built and shown.
 */
#include "data/ScreenOpener.h"

#include "data/DataLog.h"
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "platform/db/AbstractDataset.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Prompter.h"

#include <QDialog>
#include <QWidget>

ScreenRegistry& ScreenRegistry::instance()
{
    static ScreenRegistry registry;
    return registry;
}

void ScreenRegistry::add(const QString& className, ScreenFactory factory)
{
    m_factories.insert(className, std::move(factory));
}

void ScreenRegistry::remove(const QString& className)
{
    m_factories.remove(className);
}

ScreenOpener& ScreenOpener::instance()
{
    static ScreenOpener opener;
    return opener;
}

QString ScreenOpener::refusalMessage()
{
    return QStringLiteral("No Permission To view This Form ");
}

QString ScreenOpener::administratorRefusalMessage()
{
    return QStringLiteral("هذه الشاشة تستبدل بيانات البرنامج (جداول المرضى وحساباتهم)، فلا يفتحها إلا مدير البرنامج: "
                          "المستخدم الذي يملك صلاحية عرض شاشة السماحيات. صلاحية مواعيد المريض وحدها لا تكفي.");
}

QString ScreenOpener::unavailableMessage(const QString& className)
{
    return QStringLiteral("لا يمكن فتح هذه الشاشة: نافذتها (%1) غير موجودة في هذه النسخة من البرنامج. "
                          "أبلغ مسؤول البرنامج.")
        .arg(className);
}

bool ScreenOpener::isAdministrator() const
{
    // No separate administrator role is consulted: the view right on the one administration form
    // decides.
    return rightsFor(kAdministrationFormId).canView;
}

void ScreenOpener::setRightsDataset(AbstractDataset* rights)
{
    setLoggedInRights(rights);
}

AbstractDataset* ScreenOpener::rightsDataset() const
{
    return loggedInRights();
}

TfrmGlobals* ScreenOpener::dataModule() const
{
    return TfrmGlobals::instance();
}

ScreenContext ScreenOpener::context(const OpenOptions& options) const
{
    ScreenContext context =
        ScreenContext::ofDataModule(dataModule(), options.parent ? options.parent : m_defaultParent.data());
    if (options.patient)
        context.patient = *options.patient;
    return context;
}

namespace {
// What the opener stamps on every window it makes.
void stamp(QWidget* window, const ScreenDescription& screen)
{
    // The form id from the screen table replaces a FormID that the window's own constructor has
    // set, as RecordDialog's does.
    window->setProperty("FormID", screen.formId);
    if (window->objectName().isEmpty())
        window->setObjectName(screen.className.mid(1)); // TfrmDent -> frmDent
}
} // namespace

QWidget* ScreenOpener::create(const QString& className, const ScreenContext& context) const
{
    const ScreenDescription* screen = ScreenTable::find(className);
    const ScreenFactory factory = ScreenRegistry::instance().factory(className);
    if (!screen || !factory) {
        reportUnavailable(className, context.parent ? context.parent : m_defaultParent.data());
        return nullptr;
    }
    // A null window, which makeRecordDialog gives without a connection, is returned without a
    // message; exceptions pass on to the caller.
    QWidget* window = factory(context);
    if (window)
        stamp(window, *screen);
    return window;
}

void ScreenOpener::reportUnavailable(const QString& className, QWidget* parent) const
{
    qCWarning(lcData, "No window is registered for the screen %s", qPrintable(className));
    Prompter::instance().error(parent, unavailableMessage(className));
}

OpenResult ScreenOpener::open(const QString& className, const OpenOptions& options)
{
    return openScreen(className, options, true);
}

OpenResult ScreenOpener::openWithoutCheck(const QString& className, const OpenOptions& options)
{
    return openScreen(className, options, false);
}

ScreenRights ScreenOpener::rightsFor(int formId) const
{
    AbstractDataset* rights = loggedInRights();
    if (!rights)
        return {};
    return readScreenRights(*rights, G().GUserID, formId);
}

void ScreenOpener::applyButtonRights(QWidget* window, const QString& className) const
{
    const ScreenDescription* screen = ScreenTable::find(className);
    if (!window || !screen)
        return;
    applyButtonRights(window, *screen, rightsFor(screen->formId));
}

void ScreenOpener::applyButtonRights(QWidget* window, const ScreenDescription& screen, const ScreenRights& rights)
{
    if (!window)
        return;
    // Buttons are found by object name at any depth, provided they exist by now. The state is set
    // both ways, so a granted right also enables a button. If a pair names "CmdSave" and its right
    // is not granted, a RecordDialog's save is disabled, and its closing question then offers no
    // saving.
    for (const auto& [right, buttonName] : screen.buttonRights) {
        const QList<QWidget*> buttons = window->findChildren<QWidget*>(buttonName);
        for (QWidget* button : buttons)
            button->setEnabled(rights.granted(right));
    }
}

namespace {
// Clears the opener's flags however the opening ends.
class OpeningFlags
{
public:
    OpeningFlags(bool guard, bool newRecord)
        : m_guard(guard)
    {
        if (m_guard)
            G().GOpeningForm = true;
        if (newRecord)
            G().GNewRecord = true;
    }
    ~OpeningFlags()
    {
        // GNewRecord is cleared at the end of each opening, but GOpeningForm just by a guarded
        // one: an unguarded opening inside a guarded one must not end the outer guard.
        G().GNewRecord = false;
        if (m_guard)
            G().GOpeningForm = false;
    }
    OpeningFlags(const OpeningFlags&) = delete;
    OpeningFlags& operator=(const OpeningFlags&) = delete;

private:
    bool m_guard;
};
} // namespace

OpenResult ScreenOpener::openScreen(const QString& className, const OpenOptions& options, bool check)
{
    OpenResult result;
    // A guarded opening requested during another guarded one ends here without a message, before
    // any window is built.
    if (options.guard && G().GOpeningForm) {
        result.outcome = OpenOutcome::Busy;
        return result;
    }
    const ScreenDescription* screen = ScreenTable::find(className);
    const ScreenFactory factory = ScreenRegistry::instance().factory(className);
    if (!screen || !factory) {
        result.outcome = OpenOutcome::Unavailable;
        reportUnavailable(className, options.parent ? options.parent : m_defaultParent.data());
        return result;
    }

    // Has to live until the function returns: RecordDialog reads GNewRecord in its first
    // showEvent, which happens inside show(). For a modal dialog the flags last until exec()
    // returns.
    OpeningFlags flags(options.guard, options.newRecord);
    // A QPointer, because a window can be destroyed while it is shown; the deletes in the handlers
    // then act on null and do nothing.
    QPointer<QWidget> window;
    try {
        ScreenContext made = context(options);
        if (screen->kind == ScreenKind::Tab && m_tabHost)
            made.parent = nullptr; // the tab host takes it
        window = factory(made);
        // Thrown so that a null window ends in the same handler as a database error.
        if (!window)
            throw DbError(QStringLiteral("The window %1 could not be created").arg(className));
        stamp(window, *screen);

        bool mayView = true;
        bool administrator = true;
        if (check) {
            const ScreenRights rights = rightsFor(screen->formId);
            applyButtonRights(window, *screen, rights);
            mayView = rights.canView;
            administrator = !screen->administratorOnly || isAdministrator();
        }
        // The window is already built, though unseen, when the rights refuse it, so it is deleted
        // here. A user who lacks the view right gets the general message; one who has it but lacks
        // the administration right gets the administrator message.
        if (!mayView || !administrator) {
            delete window.data();
            result.outcome = OpenOutcome::Refused;
            Prompter::instance().warning(options.parent ? options.parent : m_defaultParent.data(),
                                         mayView ? administratorRefusalMessage() : refusalMessage());
            return result;
        }
        show(window, *screen, result);
    } catch (const DbError& error) {
        delete window.data();
        // show() sets the outcome to Shown before it shows anything, so the result is reset to
        // drop that along with any stored window.
        result = {};
        result.outcome = OpenOutcome::Failed;
        if (options.showErrors)
            Prompter::instance().error(m_defaultParent, error.message());
        else
            qCInfo(lcData) << "screen not opened:" << error.what();
    } catch (const std::exception& error) {
        delete window.data();
        result = {};
        result.outcome = OpenOutcome::Failed;
        if (options.showErrors)
            Prompter::instance().error(m_defaultParent, QString::fromUtf8(error.what()));
        else
            qCInfo(lcData) << "screen not opened:" << error.what();
    }
    return result;
}

// A Tab screen without a tab host becomes a window of its own. A Modal screen that is a QDialog
// blocks here until it closes; any other widget is shown application-modal and the call returns
// while it is still open.
void ScreenOpener::show(QWidget* window, const ScreenDescription& screen, OpenResult& result)
{
    result.outcome = OpenOutcome::Shown;
    switch (screen.kind) {
    case ScreenKind::Tab:
        if (m_tabHost) {
            m_tabHost->addScreenTab(window);
            result.window = window;
            return;
        }
        // A widget with a parent would otherwise appear inside that parent; the flag makes it a
        // window of its own and has to be set before show().
        window->setWindowFlag(Qt::Window, true);
        window->show();
        result.window = window;
        return;
    case ScreenKind::Window:
        window->setWindowFlag(Qt::Window, true);
        window->show();
        result.window = window;
        return;
    case ScreenKind::StayOnTopWindow:
        window->setWindowFlag(Qt::Window, true);
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        window->show();
        result.window = window;
        return;
    case ScreenKind::Modal:
        if (auto* dialog = qobject_cast<QDialog*>(window)) {
            QPointer<QDialog> guardDialog(dialog);
            dialog->exec();
            // The caller may still read the dialog's state until control returns to the event loop.
            if (guardDialog)
                guardDialog->deleteLater();
            // Null when the dialog was destroyed while exec() ran.
            result.window = guardDialog.data();
            return;
        }
        window->setWindowFlag(Qt::Window, true);
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
        result.window = window;
        return;
    }
}
