#pragma once

#include <QByteArrayView>
#include <QString>

class QTextDocument;

namespace kv::richtext {

// True when the bytes are an RTF text: "{\rtf" after any leading white space.
bool isRtf(QByteArrayView bytes);

// How bytes above 127 that stand in the RTF source unescaped are read.
enum class RawBytes {
    CodePage,  // as bytes of the current code page, like "\'hh" (RTF files)
    Utf8,      // as UTF-8 (RTF source kept as Unicode text)
};

// Reads an RTF text into `document`, replacing its content, and clears its undo history.
// Returns false, leaving the document untouched, when the bytes are not RTF (see isRtf).
//
// Any byte string is read without a crash and in time and memory proportional to its length:
// groups nested deeper than the reader follows are read flat, numbers are clamped, "\bin" never
// reads past the end, and a truncated text gives everything up to its end. Control words the
// reader does not know are skipped, and so is every group opened with "\*" and a destination it
// does not know. Fields show their result, footnotes their reference number.
bool readRtf(QByteArrayView rtf, QTextDocument &document, RawBytes rawBytes = RawBytes::CodePage);

// The same for RTF kept as text: characters beyond ASCII standing in it are taken as they are.
bool readRtfText(const QString &rtf, QTextDocument &document);

}  // namespace kv::richtext
