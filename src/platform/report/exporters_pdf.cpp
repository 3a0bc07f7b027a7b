// The PDF export: parts of a long document written at once by threads of their own, then joined.
#include "platform/report/exporters.h"

#include "platform/report/error.h"
#include "platform/report/exporters_parts.h"
#include "platform/report/pdf_join.h"
#include "platform/report/render.h"
#include "platform/report/spool.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QThread>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kv::report {

namespace {

// The largest block the heap serves while a PDF is written; larger ones are mapped.
constexpr int kLargestHeapBlock = 32 * 1024 * 1024;

// The PDF writer compresses every page through buffers of several megabytes, which the C library
// would map afresh and give back for each page (a third of the time of a long report). While a
// PDF is written such blocks come from the heap, and the heap keeps its free top instead of
// returning it after every page: otherwise each page grows the heap again and the system zeroes
// every page of memory the buffers touch (a quarter of the time). After it, blocks above the
// library's starting threshold are mapped again, and so given back as soon as they are freed, and
// the next free at the top returns what the writing left there.
class LargeBlocksFromHeap {
public:
#if defined(__GLIBC__)
    LargeBlocksFromHeap()
    {
        mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    }
    ~LargeBlocksFromHeap()
    {
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    }
#endif
    LargeBlocksFromHeap(const LargeBlocksFromHeap &) = delete;
    LargeBlocksFromHeap &operator=(const LargeBlocksFromHeap &) = delete;
};

}  // namespace

namespace {

// Pages written as a PDF file of their own into `out`, with a painter, a writer and fonts of their
// own: each that next gives, until it gives none.
void pdfPart(QIODevice &out, const Document &doc, const QPageLayout &layout, const std::function<std::optional<int>()> &next,
             const QString &title)
{
    {
        QPdfWriter writer(&out);
        writer.setPageLayout(layout);
        writer.setResolution(600);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Korvelin"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(QStringLiteral("Nie można utworzyć dokumentu PDF"));
        FontCache fonts;
        bool first = true;
        while (const std::optional<int> index = next()) {
            if (!first)
                writer.newPage();
            first = false;
            paintPage(painter, doc.page(*index), doc.pageSize, QRectF(0, 0, writer.width(), writer.height()), fonts);
        }
        painter.end();
    }
}

// A run of pages two threads write from its two ends, the one from its first page on, the other
// from its last page back, each taking the next page left until they meet: both write to the end
// of the run however the system shares its cores between them. The one alone in a run takes
// every page from its first on.
class RunOfPages {
public:
    RunOfPages(qsizetype from, qsizetype to, bool twoEnds)
        : m_first(from), m_last(to - 1), m_front(from + 1), m_back(twoEnds ? to - 2 : to - 1)
    {
    }
    qsizetype first() const { return m_first; }
    qsizetype last() const { return m_last; }
    std::optional<qsizetype> fromFront()
    {
        const std::lock_guard lock(m_mutex);
        if (m_front > m_back)
            return std::nullopt;
        return m_front++;
    }
    std::optional<qsizetype> fromBack()
    {
        const std::lock_guard lock(m_mutex);
        if (m_back < m_front)
            return std::nullopt;
        return m_back--;
    }

private:
    const qsizetype m_first;
    const qsizetype m_last;
    std::mutex m_mutex;
    qsizetype m_front;  // the next page from the front
    qsizetype m_back;   // the next page from the back
};

// Pages a part of a long PDF has at least: each part embeds its own fonts and starts a writer.
constexpr qsizetype kPagesPerPart = 24;
constexpr int kMostParts = 4;

}  // namespace

void writePdf(QIODevice &out, const Document &doc, const QPageLayout &layout, const QList<int> &pages, const QString &title,
              const QString &spoolFolder)
{
    const LargeBlocksFromHeap largeBlocks;
    // Writing the pages is most of the time of a long PDF: parts of it are written at once, each
    // by a thread of its own that shares only the laid-out pages (read, never changed), and the
    // parts are joined in order. The threads go in pairs, each pair writing a run of pages from
    // its two ends, so the second of a pair writes its part last page first.
    const int parts = int(std::min<qsizetype>(std::min(QThread::idealThreadCount(), kMostParts),
                                              pages.size() / kPagesPerPart));
    if (parts <= 1) {
        qsizetype at = 0;
        pdfPart(out, doc, layout, [&]() -> std::optional<int> {
            if (at < pages.size())
                return pages.at(at++);
            return std::nullopt;
        }, title);
        return;
    }
    QGuiApplication::palette();  // made before the threads read it, for the system colours
    std::vector<std::unique_ptr<RunOfPages>> runs;
    for (int part = 0; part < parts; part += 2) {
        // Each run as long as its threads' share of the pages.
        const int end = std::min(part + 2, parts);
        runs.push_back(std::make_unique<RunOfPages>(pages.size() * part / parts, pages.size() * end / parts, end - part == 2));
    }
    // Each part into a file of its own, so that a long PDF is never held whole.
    std::vector<std::unique_ptr<QFile>> written;
    for (int part = 0; part < parts; ++part)
        written.push_back(unnamedFile(spoolFolder));
    std::vector<bool> backwards(static_cast<size_t>(parts));
    for (int part = 1; part < parts; part += 2)
        backwards[size_t(part)] = true;
    std::vector<std::exception_ptr> failures(static_cast<size_t>(parts));
    const auto write = [&](int part) {
        RunOfPages &run = *runs[size_t(part / 2)];
        const bool back = backwards[size_t(part)];
        bool started = false;
        const auto next = [&]() -> std::optional<int> {
            std::optional<qsizetype> at;
            if (!started)
                at = back ? run.last() : run.first();
            else
                at = back ? run.fromBack() : run.fromFront();
            started = true;
            if (at)
                return pages.at(*at);
            return std::nullopt;
        };
        try {
            pdfPart(*written[size_t(part)], doc, layout, next, title);
        } catch (...) {
            failures[size_t(part)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (int part = 1; part < parts; ++part)
        threads.emplace_back(write, part);
    write(0);
    for (std::thread &thread : threads)
        thread.join();
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    std::vector<QIODevice *> files;
    for (const std::unique_ptr<QFile> &file : written) {
        finishWritten(*file, QStringLiteral("Nie można zapisać dokumentu PDF"));
        files.push_back(file.get());
    }
    joinPdf(files, backwards, out);
}

}  // namespace kv::report
