#pragma once

// Memory made ready ahead of a long run of allocations on the thread that makes them.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kv::report {

// While it lives, the heap of the main arena grows by a margin beyond what is asked of it, and a
// thread of its own backs each margin with memory (in large pages where the system gives them to
// those who ask) as soon as the heap grows, so that the thread filling the heap finds its memory
// ready instead of waiting for the system to supply it page by page: a long report's layout fills
// tens of megabytes of fresh memory, and on a virtual machine each page the system supplies costs
// as much as laying out several items. Does nothing where the heap is not the C library's.
class MemoryAhead {
public:
    MemoryAhead();
    ~MemoryAhead();
    MemoryAhead(const MemoryAhead &) = delete;
    MemoryAhead &operator=(const MemoryAhead &) = delete;

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

// Gives the memory freed back to the system, where the heap is the C library's: after a long
// report its heaps keep what its pages and rows took.
void giveMemoryBack();

}  // namespace kv::report
