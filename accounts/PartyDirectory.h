#pragma once

#include "accounts/rules/PartyAccount.h"

class DbConnection;
class QWidget;

// The laboratories and distributors the screens add to: the laboratory account and the price
// lists add laboratories, the materials screen distributors.
namespace PartyDirectory {
// Asks for the new party's name and adds it; a cancelled answer adds nothing, an empty one is
// refused with a word. Messages are shown over `parent`. True when a party was added.
bool promptAndAdd(QWidget* parent, DbConnection* db, PartyAccount::Kind kind);
} // namespace PartyDirectory
