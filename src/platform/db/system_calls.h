#pragma once

// A system call made again while a signal interrupts it.

#include <cerrno>

namespace kv::db::detail {

inline int retried(const auto &call)
{
    int result = -1;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

}  // namespace kv::db::detail
