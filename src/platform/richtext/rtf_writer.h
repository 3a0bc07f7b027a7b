#pragma once

#include <QByteArray>
#include <QFont>
#include <QSize>
#include <QString>

#include <memory>

class QIODevice;
class QTextDocument;

namespace kv::richtext {

// Writes a document as RTF: the header "{\rtf1\ansi\ansicpg1250\deff0" with the font and colour
// tables, then every paragraph with its formatting, lists and tables. Characters beyond ASCII are
// written as "\uN" followed by their code page 1250 byte, or "?" when the page has none. Lines
// break only between paragraphs, so a run of text always stands in one piece in the source.
// Reading the result and writing it again gives the same bytes.
QByteArray writeRtf(const QTextDocument &document);

// Plain paragraphs in the font given written as RTF into `out` as they come, each as soon as it
// is given: the bytes writeRtf gives for a document of those paragraphs (its header with that
// font alone and no colours, a paragraph's text escaped as it escapes it). A long text is never
// held whole.
class RtfParagraphWriter {
public:
    RtfParagraphWriter(QIODevice &out, const QFont &font);
    ~RtfParagraphWriter();
    RtfParagraphWriter(const RtfParagraphWriter &) = delete;
    RtfParagraphWriter &operator=(const RtfParagraphWriter &) = delete;

    // A paragraph of text, aligned as given; with `newPage` on a new page ("\page" before it).
    void text(QStringView text, Qt::Alignment alignment, bool newPage);
    // A paragraph of one picture: a group of pngGroup.
    void picture(const QByteArray &group, Qt::Alignment alignment, bool newPage);
    // The end of the document, after its last paragraph.
    void finish();

    // A PNG picture as an RTF group: "\pict\pngblip" with its size in pixels and the size it is
    // shown at in twips, its bytes in hexadecimal, 128 digits a line.
    static QByteArray pngGroup(const QByteArray &png, QSize pixels, QSize twips);

private:
    void start(Qt::Alignment alignment, bool newPage);
    struct State;
    std::unique_ptr<State> m_state;
};

// The same as text (the result is ASCII).
QString writeRtfText(const QTextDocument &document);

// A plain value as RTF text, to stand in place of a field in an RTF source: "\", "{" and "}"
// escaped, characters beyond ASCII as "\uN" with a fallback, tabs as "\tab" and line breaks
// (CR LF, LF or CR) as "\line".
QString rtfFromPlainText(const QString &value);

}  // namespace kv::richtext
