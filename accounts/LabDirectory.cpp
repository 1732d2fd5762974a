/*
 * Asks for a laboratory name, passes it to the laboratory rules to be added, and shows either a
 * done message or the error.
 */
#include "accounts/LabDirectory.h"

#include "accounts/rules/LaboratoryRules.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Prompter.h"

namespace LabDirectory {

bool promptAndAdd(QWidget* parent, DbConnection* db)
{
    const Prompter::Input answer = Prompter::instance().inputText(
        parent, QStringLiteral("Add New Labrotary "), QStringLiteral("Add Labrotary"), QStringLiteral("Labrotary2"));
    if (!answer.accepted || answer.text.trimmed().isEmpty() || !db)
        return false;
    try {
        // The trim above only tests for a blank name; the text goes on as typed, outer spaces
        // included.
        LaboratoryRules::addLaboratory(*db, answer.text);
        Prompter::instance().information(parent, QStringLiteral("  Done    :"));
        return true;
    } catch (const std::exception& e) {
        Prompter::instance().error(parent, errorMessage(e));
        return false;
    }
}

} // namespace LabDirectory
