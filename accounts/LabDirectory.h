#pragma once

class DbConnection;
class QWidget;

// The laboratories both laboratory screens add to.
namespace LabDirectory {
// Asks for the new laboratory's name and adds it; a cancelled or empty answer adds nothing.
// Messages are shown over `parent`. True when a laboratory was added.
bool promptAndAdd(QWidget* parent, DbConnection* db);
} // namespace LabDirectory
