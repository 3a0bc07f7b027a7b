#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace kv::richtext {

// Writes a document as RTF: the header "{\rtf1\ansi\ansicpg1250\deff0" with the font and colour
// tables, then every paragraph with its formatting, lists and tables. Characters beyond ASCII are
// written as "\uN" followed by their code page 1250 byte, or "?" when the page has none. Lines
// break only between paragraphs, so a run of text always stands in one piece in the source.
// Reading the result and writing it again gives the same bytes.
QByteArray writeRtf(const QTextDocument &document);

// The same as text (the result is ASCII).
QString writeRtfText(const QTextDocument &document);

// A plain value as RTF text, to stand in place of a field in an RTF source: "\", "{" and "}"
// escaped, characters beyond ASCII as "\uN" with a fallback, tabs as "\tab" and line breaks
// (CR LF, LF or CR) as "\line".
QString rtfFromPlainText(const QString &value);

}  // namespace kv::richtext
