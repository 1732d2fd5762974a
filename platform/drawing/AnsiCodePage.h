#pragma once

#include <QByteArray>
#include <QString>

// The 8-bit code page that stands for the system's ANSI code page in drawing files: Windows-1256
// (Arabic), the code page of the clinics' Windows installations. ASCII maps to itself; a character
// the code page cannot hold is written as '?'.
namespace AnsiCodePage {
QString decode(const char* bytes, qsizetype length);
inline QString decode(const QByteArray& bytes) { return decode(bytes.constData(), bytes.size()); }
QByteArray encode(const QString& text);
} // namespace AnsiCodePage
