#include "platform/report/memory_ahead.h"

#include <chrono>
#include <cstdint>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define KV_MEMORY_AHEAD 1
#endif

namespace kv::report {

namespace {

#if defined(KV_MEMORY_AHEAD)
// The margin the heap grows by beyond each request: ahead of a layout by a good part of its items.
constexpr int kMargin = 32 * 1024 * 1024;
// The C library's own margin, set again after.
constexpr int kLibraryMargin = 128 * 1024;

char *heapEnd()
{
    return static_cast<char *>(sbrk(0));
}
#endif

}  // namespace

MemoryAhead::MemoryAhead()
{
#if defined(KV_MEMORY_AHEAD)
    mallopt(M_TOP_PAD, kMargin);
    m_thread = std::thread([this] { run(); });
#endif
}

MemoryAhead::~MemoryAhead()
{
#if defined(KV_MEMORY_AHEAD)
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
    mallopt(M_TOP_PAD, kLibraryMargin);
#endif
}

void MemoryAhead::run()
{
#if defined(KV_MEMORY_AHEAD)
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    char *ready = heapEnd();
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (m_wake.wait_for(lock, std::chrono::milliseconds(1), [this] { return m_stop; }))
                return;
        }
        char *end = heapEnd();
        if (end > ready) {
            // From the page the last margin ended in: what the heap gained since. Backing memory
            // already in use is harmless: the system only fills in pages still missing, and never
            // changes what was written.
            char *from = reinterpret_cast<char *>(reinterpret_cast<std::uintptr_t>(ready) & ~(page - 1));
            const std::size_t length = std::size_t(end - from);
            madvise(from, length, MADV_HUGEPAGE);
            madvise(from, length, MADV_POPULATE_WRITE);
        }
        ready = end;  // also when the heap gave memory back meanwhile
    }
#endif
}

void giveMemoryBack()
{
#if defined(KV_MEMORY_AHEAD)
    malloc_trim(0);
#endif
}

}  // namespace kv::report
