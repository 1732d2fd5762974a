/*
 * Adds a laboratory or a distributor through one shared dialogue. The kind picks a set of texts
 * together with the rule function that does the adding, so promptAndAdd() itself has no branch for
 * the kind.
 */
#include "accounts/PartyDirectory.h"

#include "accounts/rules/LaboratoryRules.h"
#include "accounts/rules/MaterialRules.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Prompter.h"

namespace PartyDirectory {

namespace {

// All that differs between the kinds; a new kind needs its own entry and a case in promptOf().
struct AddPrompt
{
    QString title;
    QString label;
    QString defaultName;
    QString emptyName; // the word for an empty name
    QString done;
    // A plain function pointer, so it takes a free or static function with this signature, not a
    // capturing lambda.
    qint64 (*add)(DbConnection& db, const QString& name);
};

const AddPrompt& promptOf(PartyAccount::Kind kind)
{
    static const AddPrompt laboratory{QStringLiteral("Add New Labrotary "), QStringLiteral("Add Labrotary"),
                                      QStringLiteral("Labrotary2"), QStringLiteral("لم يضف المخبر: اسمه فارغ"),
                                      QStringLiteral("  Done    :"), &LaboratoryRules::addLaboratory};
    static const AddPrompt distributor{QStringLiteral("Input Distributer Name "), QStringLiteral("اAdd Distributer"),
                                       QStringLiteral("Distributer 2"), QStringLiteral("لم يضف الموزع: اسمه فارغ"),
                                       QStringLiteral("  Done :"), &MaterialRules::addDistributor};
    // Any kind other than Distributor gets the laboratory's prompt.
    return kind == PartyAccount::Kind::Distributor ? distributor : laboratory;
}

} // namespace

bool promptAndAdd(QWidget* parent, DbConnection* db, PartyAccount::Kind kind)
{
    const AddPrompt& prompt = promptOf(kind);
    const Prompter::Input answer = Prompter::instance().inputText(parent, prompt.title, prompt.label, prompt.defaultName);
    if (!answer.accepted || !db)
        return false;
    // A blank name gets a warning, while a cancelled prompt ends silently above.
    if (answer.text.trimmed().isEmpty()) {
        Prompter::instance().warning(parent, prompt.emptyName);
        return false;
    }
    try {
        // Success is reported only if this does not throw; the name is passed untrimmed.
        prompt.add(*db, answer.text);
        Prompter::instance().information(parent, prompt.done);
        return true;
    } catch (const std::exception& e) {
        Prompter::instance().error(parent, errorMessage(e));
        return false;
    }
}

} // namespace PartyDirectory
