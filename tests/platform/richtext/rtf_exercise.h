#pragma once

// One pass over an input of the RTF reader, shared by the corpus test and the fuzzing entry
// point: read it (also with an RTF header put before it, so that any bytes reach the parser),
// write the document, and check that the written RTF reads back to the same text and writes
// the same bytes again. Returns a description of the first difference, or an empty text.

#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

#include <QByteArray>
#include <string>
#include <QTextDocument>

namespace kv::richtext::test {

inline std::string exerciseRtfInput(const QByteArray &input)
{
    const QByteArray withHeader = QByteArray("{\\rtf1 ") + input;
    for (const QByteArray &rtf : {input, withHeader}) {
        QTextDocument document;
        if (!readRtf(rtf, document))
            continue;
        const QByteArray written = writeRtf(document);
        QTextDocument back;
        if (!readRtf(written, back))
            return "the written RTF is not read as RTF";
        if (back.toRawText() != document.toRawText())
            return "the written RTF reads back to another text";
        if (writeRtf(back) != written)
            return "writing the read-back document gives other bytes";
    }
    return {};
}

}  // namespace kv::richtext::test
