// Reads and writes RTF texts as long document contents or templates would hold them.
//   bench_rtf [paragraphs] [runs] [text|picture]    (default 20000 paragraphs, 15 runs, both texts)
// The texts:
//   text     paragraphs with indents, bold and coloured runs and Polish letters as "\'hh", with a
//            bulleted list and a table every hundred paragraphs;
//   picture  a letter of a few paragraphs around a 227 KB picture (its bytes in hex, in lines of
//            128 characters, as word processors write them), with a picture's object beside it.
// Prints the processor time of one read of each (median of interleaved runs), then the seconds of
// writing the text's document and reading the written RTF again. With a text named, reads that
// one alone (for a profiler) and writes nothing.
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

double seconds(const QElapsedTimer &timer) { return timer.nsecsElapsed() / 1e9; }

double processorMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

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

// Hex lines of `bytes` pseudo-random bytes.
QByteArray hexLines(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (char &c : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    QByteArray hex = data.toHex();
    QByteArray lines;
    lines.reserve(hex.size() + hex.size() / 64);
    for (qsizetype i = 0; i < hex.size(); i += 128)
        lines += hex.mid(i, 128) + '\n';
    return lines;
}

QByteArray withPicture()
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fcharset238 Arial;}}\n"
                     "\\pard Szanowni Pa\\'f1stwo,\\par W za\\'b3\\'b9czeniu przesy\\'b3amy zdj\\'eacie:\\par\n"
                     "{\\*\\shppict{\\pict\\picw2000\\pich1500\\picwgoal2000\\pichgoal1500\\pngblip\n";
    rtf += hexLines(113000);
    rtf += "}}{\\nonshppict{\\pict\\wmetafile8\\picw2000\\pich1500\n" + hexLines(500) + "}}\\par\n";
    rtf += "{\\object\\objemb{\\*\\objclass Paint.Picture}{\\*\\objdata\n" + hexLines(1000)
           + "}{\\result obraz}}\\par Z powa\\'bfaniem\\par}";
    return rtf;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int paragraphs = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    const QByteArray only = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    struct Case {
        const char *name;
        QByteArray rtf;
        std::vector<double> ms;
        int blocks = 0;
    };
    std::vector<Case> cases;
    if (only.isEmpty() || only == "text")
        cases.push_back({"text", generated(paragraphs), {}});
    if (only.isEmpty() || only == "picture")
        cases.push_back({"picture", withPicture(), {}});

    for (int run = 0; run < runs; ++run) {
        for (Case &c : cases) {
            QTextDocument document;
            const double start = processorMs();
            kv::richtext::readRtf(c.rtf, document);
            c.ms.push_back(processorMs() - start);
            c.blocks = document.blockCount();
        }
    }
    std::printf("RTF read, processor time, median of %d interleaved runs\n", runs);
    for (Case &c : cases) {
        std::sort(c.ms.begin(), c.ms.end());
        std::printf("  %-8s %9lld bytes, %6d blocks: %9.3f ms (fastest %.3f ms)\n", c.name,
                    static_cast<long long>(c.rtf.size()), c.blocks, c.ms[c.ms.size() / 2], c.ms.front());
    }

    if (!only.isEmpty())
        return 0;
    QTextDocument document;
    kv::richtext::readRtf(cases[0].rtf, document);
    QElapsedTimer timer;
    timer.start();
    const QByteArray written = kv::richtext::writeRtf(document);
    const double write = seconds(timer);
    timer.restart();
    QTextDocument again;
    kv::richtext::readRtf(written, again);
    const double reread = seconds(timer);
    std::printf("text of %d paragraphs\n", paragraphs);
    std::printf("  write:           %.3f s (%lld bytes)\n", write, static_cast<long long>(written.size()));
    std::printf("  read written:    %.3f s\n", reread);
    return 0;
}
