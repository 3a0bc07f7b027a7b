// Reads and writes a large RTF text, as a long document content or template would be.
//   bench_rtf [paragraphs]    (default 20000)
// The text: paragraphs with indents, bold and coloured runs and Polish letters as "\'hh", with a
// bulleted list and a table every hundred paragraphs. Prints the seconds of reading it into a
// document, writing that document and reading the written RTF again.
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

namespace {

double seconds(const QElapsedTimer &timer) { return timer.nsecsElapsed() / 1e9; }

QByteArray generated(int paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fcharset238 Arial;}{\\f1\\fcharset238 Times "
                     "New Roman;}}{\\colortbl;\\red200\\green0\\blue0;}\\uc1\n";
    for (int i = 0; i < paragraphs; ++i) {
        if (i % 100 == 50) {
            rtf += "\\pard{\\pntext\\bullet\\tab}{\\*\\pn\\pnlvlblt}\\fi-200\\li200 punkt\\par"
                   "{\\pntext\\bullet\\tab}punkt\\par\n"
                   "\\trowd\\cellx3000\\cellx6000\\pard\\intbl a\\cell b\\cell\\row\n";
        }
        rtf += "\\pard\\li" + QByteArray::number(i % 10 * 100) + "\\f" + QByteArray::number(i % 2)
               + " Akapit " + QByteArray::number(i) + " \\b pogrubiony\\b0 , \\cf1 czerwony\\cf0 , "
               "Za\\'bf\\'f3\\'b3\\'e6 g\\'ea\\'9cl\\'b9 ja\\'9f\\'f1 @KontrahentNazwa\\par\n";
    }
    return rtf + "}";
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int paragraphs = argc > 1 ? std::atoi(argv[1]) : 20000;
    const QByteArray rtf = generated(paragraphs);

    QElapsedTimer timer;
    timer.start();
    QTextDocument document;
    kv::richtext::readRtf(rtf, document);
    const double read = seconds(timer);

    timer.restart();
    const QByteArray written = kv::richtext::writeRtf(document);
    const double write = seconds(timer);

    timer.restart();
    QTextDocument again;
    kv::richtext::readRtf(written, again);
    const double reread = seconds(timer);

    std::printf("RTF of %d paragraphs (%lld bytes, %d blocks)\n", paragraphs, static_cast<long long>(rtf.size()),
                document.blockCount());
    std::printf("  read:            %.3f s\n", read);
    std::printf("  write:           %.3f s (%lld bytes)\n", write, static_cast<long long>(written.size()));
    std::printf("  read written:    %.3f s\n", reread);
    return 0;
}
