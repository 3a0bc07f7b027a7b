#pragma once

// What the files of the list model share inside it (list_model.cpp, list_model_pages.cpp,
// list_model_kept.cpp, list_model_background.cpp).

#include "platform/grid/stepped_order.h"
#include "platform/grid/list_model.h"

#include <sqlite3.h>

#include <atomic>

namespace kv::grid {

// Resets a statement when it goes: a statement left reset holds no read lock.
struct ResetOnExit {
    sqlite3_stmt *stmt;
    ~ResetOnExit() { sqlite3_reset(stmt); }
};

// The order read in a thread of its own: the thread fills `order`, then sets `done`.
struct ListModel::KeptRead {
    KeptOrder order;
    std::atomic<bool> done{false};
    KeptProgress progress;
};

}  // namespace kv::grid
