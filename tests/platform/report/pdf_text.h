#pragma once

#include <QString>
#include <QStringList>

namespace kv::test {

// The text each page of a PDF file shows, page by page in the reading order of the page tree:
// the characters of the shown glyphs through their fonts' character maps, joined without
// separators. Covers the files the program writes (fonts with a ToUnicode map, one glyph code of
// four hex digits per string, content streams plain or deflated); empty when the file is missing.
QStringList pdfPageTexts(const QString &path);

// What keeps a PDF file from being read by its cross-reference table: offsets that miss their
// objects, objects the table leaves out, references to missing objects, a trailer, catalogue or
// page tree that does not hold together. Empty for a sound file.
QStringList pdfStructureFaults(const QString &path);

}  // namespace kv::test
