#pragma once

#include <QString>

class DbConnection;

// The laboratories (`Labs`) without a window: adding one, and deleting one with its rows.
//
//     const qint64 id = LaboratoryRules::addLaboratory(db, "Lab C");
//     LaboratoryRules::deleteLaboratory(db, id, LaboratoryRules::Works::Delete);
namespace LaboratoryRules {

// Adds a laboratory; returns its new id (from the insert). Throws DbError.
qint64 addLaboratory(DbConnection& db, const QString& name);

// Whether the laboratory's works go with it: the laboratory account deletes them, the price
// lists keep them (they still show its name).
enum class Works { Delete, Keep };
// Deletes the laboratory and its price rows (`LabEdit`), and its works when asked, in one write
// transaction; its money rows in `Accounts` stay. Returns the number of works deleted. Throws
// DbError (and deletes nothing) when the database refuses or the laboratory is no longer there.
int deleteLaboratory(DbConnection& db, qint64 labId, Works works);

} // namespace LaboratoryRules
