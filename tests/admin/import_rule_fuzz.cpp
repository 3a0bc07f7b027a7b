// A libFuzzer target for the contractor import's choice of encoding, run by hand (not in CI):
//
//   CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DKORVELIN_FUZZ=ON -DKORVELIN_SANITIZE=ON
//   cmake --build build-fuzz --target fuzz_import_rule
//   QT_QPA_PLATFORM=offscreen build-fuzz/tests/admin/fuzz_import_rule -max_total_time=600 corpus/
//
// The input is taken as contractor rows (its bytes read as UTF-8, each row's first field a name),
// written in every encoding that writes it: UTF-8, Windows-1250, ISO-8859-2, and UTF-16 of either
// order after its mark. Each file is found and read as the window reads it. A file read without a
// question and without a word of its lines or of its encoding must give every row as written: a
// row stored otherwise is garbled in silence, and the target stops with the text and the bytes.
// The raw input is also read as a file of its own, for the reader's faults.
#include "admin/contractor_import.h"
#include "admin/import_file.h"

#include <QBuffer>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdio>
#include <cstdlib>

using namespace kv;
using admin::ImportEncoding;

namespace {

struct Read {
    admin::ImportEncodingFound found;
    QStringList rows;
    bool told = false;
};

Read readFile(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Read r;
    r.found = admin::findImportEncoding(buffer);
    admin::SimulationHooks hooks;
    hooks.rowAdded = [&r](const admin::ImportRow &row) { r.rows << row.cells.at(0); };
    const admin::SimulationResult result =
        admin::Symulacja(buffer, r.found.encoding, QStringLiteral(";"), hooks, &r.found);
    r.told = r.found.doubtful || !admin::skippedLinesMessage(result, r.found.encoding).isEmpty();
    return r;
}

void stop(const char *encoding, const QString &text, const QByteArray &bytes, const Read &read)
{
    std::fprintf(stderr, "garbled in silence, written in %s, found %s:\n  written: %s\n  read:    %s\n  bytes: %s\n",
                 encoding, qPrintable(admin::importEncodingName(read.found.encoding)), qPrintable(text),
                 qPrintable(read.rows.join(QStringLiteral(" | "))), bytes.toHex(' ').constData());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    readFile(raw);

    // The rows as written: printable text without the characters that end a line or a file.
    QString text = QString::fromUtf8(raw);
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c == QChar::ReplacementCharacter || c.isNonCharacter() || c.isSurrogate()
            || (c.unicode() >= 0x7F && c.unicode() < 0xA0) || c == u'"')
            c = u' ';
    }
    QStringList rows = text.split(u'|');
    QStringList names;
    QString file;
    for (QString &row : rows) {
        const QString name = row.section(u';', 0, 0).trimmed();
        if (name.isEmpty())
            continue;
        names << name;
        file += name + QStringLiteral(";x\r\n");
    }
    if (names.isEmpty())
        return 0;
    const struct {
        const char *name;
        QStringConverter::Encoding encoding;
        const char *codec;
        QByteArray mark;
    } encodings[] = {
        {"UTF-8", QStringConverter::Utf8, nullptr, {}},
        {"windows-1250", QStringConverter::Utf8, "windows-1250", {}},
        {"ISO-8859-2", QStringConverter::Utf8, "ISO-8859-2", {}},
        {"UTF-16LE", QStringConverter::Utf16LE, nullptr, "\xFF\xFE"},
        {"UTF-16BE", QStringConverter::Utf16BE, nullptr, "\xFE\xFF"},
    };
    for (const auto &e : encodings) {
        QStringEncoder encoder = e.codec ? QStringEncoder(e.codec) : QStringEncoder(e.encoding);
        QByteArray bytes = encoder.encode(file);
        if (encoder.hasError())
            continue;  // the encoding does not write the text
        bytes.prepend(e.mark);
        const Read read = readFile(bytes);
        if (!read.told && read.rows != names)
            stop(e.name, names.join(QStringLiteral(" | ")), bytes, read);
    }
    return 0;
}
