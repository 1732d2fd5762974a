#pragma once

#include <QList>

class GridLedger;
class QLineEdit;
class QWidget;
class ReportEngine;
class TfrmGlobals;

// Pieces the party-account screens (laboratory, materials) share.
namespace PartyScreenParts {

// A read-only total box showing "0", named for its rights and tests; its figure reads left to right.
QLineEdit* totalBox(QWidget* parent, const char* name);

// The keys of a ledger's rows that are stored in the database (what a posting may post).
QList<qint64> storedKeys(const GridLedger& ledger);

// The clinic header row as "frxDBDatasetClinic" (before the template is loaded) ...
void registerClinic(ReportEngine& report, TfrmGlobals* globals);
// ... and, once it is loaded, the clinic logo in "Picture2"; a logo that cannot be read is left out.
void putClinicLogo(ReportEngine& report, TfrmGlobals* globals);

} // namespace PartyScreenParts
