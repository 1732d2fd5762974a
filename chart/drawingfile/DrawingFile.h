#pragma once

#include "platform/drawing/Drawing.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A drawing file that cannot be opened or created (or is too short to be looked at): an error for
// the caller, not a false result.
class DrawingFileOpenError : public std::runtime_error
{
public:
    explicit DrawingFileOpenError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// What a load came across besides its result.
struct DrawingLoadReport
{
    QString error;           // why a load gave false; empty after a good load
    qint64 errorOffset = -1; // where in the file it stopped
    QStringList messages;    // messages for the user (a shape read while there was no layer)
    int discardedShapes = 0;
};

// Reading and writing drawing files (see DrawingFileReader.cpp for the conventions).
namespace DrawingFile {

inline const QString kMagic = QStringLiteral("Crystal Component");
inline const QString kNoLayerMessage = QStringLiteral("Error!There is no Layer!");
constexpr qint64 kHeaderSize = 218;
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

// True when the file's first 64 bytes, trimmed, are the magic text exactly.
// Throws DrawingFileOpenError when the file cannot be opened or is shorter than 64 bytes.
bool IsCADFile(const QString& fileName);

// Replaces the drawing's shapes and layers by the file's. False (the drawing untouched) when the
// magic text differs; false (the drawing keeping what was read) when the rest is cut short or
// malformed. Throws DrawingFileOpenError as IsCADFile does.
bool LoadFromFile(TDrawing& drawing, const QString& fileName, DrawingLoadReport* report = nullptr);
// The same from a readable, seekable stream, from position 0, without looking at the magic.
bool LoadFromStream(TDrawing& drawing, QIODevice& stream, DrawingLoadReport* report = nullptr);
bool LoadFromBytes(TDrawing& drawing, const QByteArray& bytes, DrawingLoadReport* report = nullptr);

// The whole drawing in version "XP.j".
QByteArray SaveToBytes(const TDrawing& drawing);
// Writes at the stream's current position; false when a write fails.
bool SaveToStream(const TDrawing& drawing, QIODevice& stream);
// Creates or truncates the file and writes it; clears Global_Changed whatever the result.
// Throws DrawingFileOpenError when the file cannot be created.
bool SaveToFile(TDrawing& drawing, const QString& fileName);
// The same, leaving Global_Changed alone.
bool SaveToFileold(const TDrawing& drawing, const QString& fileName);

} // namespace DrawingFile
