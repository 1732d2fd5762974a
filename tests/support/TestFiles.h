#pragma once

#include <QByteArray>
#include <QString>

// Files a test lays out for the code under test and reads back after it.

// Writes `content` to `path` (its folders made as needed) and returns the path. A file that cannot
// be written stops the test program: a test must never go on without the file it laid out.
QString writeFile(const QString& path, const QByteArray& content);
// The content of the file at `path`; empty when there is none or it cannot be read.
QByteArray readFile(const QString& path);
// The permission bits of the file or folder at `path` (set-id and sticky bits with them); 0 when
// there is none.
unsigned modeOf(const QString& path);
