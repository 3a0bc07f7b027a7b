#pragma once

// What the files of the list model share inside it (list_model.cpp, list_model_pages.cpp,
// list_model_kept.cpp, list_model_background.cpp).

#include "platform/grid/stepped_order.h"
#include "platform/grid/list_model.h"

#include <sqlite3.h>

#include <QByteArray>

#include <atomic>
#include <optional>

namespace kv::grid {

// Resets a statement when it goes: a statement left reset holds no read lock.
struct ResetOnExit {
    sqlite3_stmt *stmt;
    ~ResetOnExit() { sqlite3_reset(stmt); }
};

// While a search goes down a kept order, the connection keeps a larger cache of the file's pages
// than it does otherwise: the search reads the table's pages by its rows' ids, in runs, each page
// once a run, and a page read for one run is then still there for the next (another user's save
// empties the cache all the same). As it was again when the search ends. A walk in the list's own
// order reads each page once and gains nothing by it (the pages new to the cache cost it time).
class WalkCache {
public:
    explicit WalkCache(sqlite3 *handle) : m_handle(handle)
    {
        sqlite3_stmt *stmt = nullptr;
        if (m_handle && sqlite3_prepare_v2(m_handle, "PRAGMA cache_size", -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            m_was = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        if (m_was && *m_was > -kKibibytes && *m_was < kKibibytes / 4)
            set(-kKibibytes);
        else
            m_was.reset();
    }
    ~WalkCache()
    {
        if (m_was)
            set(*m_was);
    }
    WalkCache(const WalkCache &) = delete;
    WalkCache &operator=(const WalkCache &) = delete;

private:
    // 32 MB: the pages of a table of about 200,000 contractors.
    static constexpr int kKibibytes = 32768;

    void set(int size)
    {
        const QByteArray sql = "PRAGMA cache_size = " + QByteArray::number(size);
        sqlite3_exec(m_handle, sql.constData(), nullptr, nullptr, nullptr);
    }

    sqlite3 *m_handle;
    std::optional<int> m_was;
};

// The order read in a thread of its own: the thread fills `order`, then sets `done`.
struct ListModel::KeptRead {
    KeptOrder order;
    std::atomic<bool> done{false};
    KeptProgress progress;
};

}  // namespace kv::grid
