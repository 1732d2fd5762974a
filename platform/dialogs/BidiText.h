#pragma once

#include <QString>

namespace BidiText {
// Wraps every run of Latin letters, digits and their joining marks ("011-2233445", "AB-12",
// "500 mg", "info@example.org") of a text shown right to left in a left-to-right isolate, so it
// keeps its own order, between Arabic words and alone in the line.
QString isolateLatinRuns(const QString& text);
// The text without the isolate marks (what a reader of the page sees).
QString withoutIsolates(const QString& text);
} // namespace BidiText
