#pragma once

#include <QString>
#include <QStringList>

// The data files of a program folder that no other account may read: the settings files, the
// server password file, the database with the engine's journal files, and every backup. The
// setup and the program tighten the ones they find (FilePrivacy) when they start on a folder.
namespace ProgramFolderFiles {

QStringList settingsFileNames();  // Main.ini, FDConnectionDefs.ini, ServerPassword.ini
QStringList backupFolderNames();  // Backup, Backup/Hour, Backup/Month
// A database file and the journal files the engine keeps beside it.
QStringList databaseFiles(const QString& database);

// Every existing data file of `folder` (settings, Data.db and its journals, backups), and of
// `database` when it lies elsewhere.
QStringList existingDataFiles(const QString& folder, const QString& database = {});

// Tightens them all, with the backup folders; returns what could not be tightened (files of
// another account, say), each with its reason.
QStringList tightenAll(const QString& folder, const QString& database = {});

} // namespace ProgramFolderFiles
