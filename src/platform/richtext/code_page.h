#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>

#include <optional>

namespace kv::richtext {

// Code page numbers used by RTF (\ansicpg, \cpg); 65001 stands for UTF-8.
constexpr int kCodePage1250 = 1250;
constexpr int kCodePage1252 = 1252;
constexpr int kCodePageUtf8 = 65001;
constexpr int kCodePageMacRoman = 10000;
constexpr int kCodePageMacCentralEurope = 10029;

// The Macintosh pages are 10000 to 10099.
inline bool isMacCodePage(int codePage) { return codePage >= 10000 && codePage < 10100; }

// The Windows code page of a font character set (\fcharset); nothing for the sets that name no
// code page of their own (1, the default set, and unknown numbers).
std::optional<int> codePageOfCharset(int charset);

// Decodes bytes of a code page. The single-byte pages 1250 and 1252 and the Macintosh Roman and
// Central European pages are built in; other pages go
// through the system's converters, and a page they do not know is read as 1252. Bytes that
// the page does not define become U+FFFD.
QString decodeCodePage(QByteArrayView bytes, int codePage);

// The byte of code page 1250 that stands for `c`, or nothing when the page has none; ASCII
// characters are their own byte.
std::optional<unsigned char> encode1250(QChar c);

}  // namespace kv::richtext
