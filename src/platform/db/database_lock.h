#pragma once

#include <QString>

namespace kv::db {

enum class LockMode {
    Shared,     // working with the database: any number of holders at once
    Exclusive,  // rewriting it as a whole (structure update, compacting, repair, restore, rename)
};

// The advisory lock every process takes on a company database while it has the database open:
// a lock on a small file beside the database ("<file>-lock"), never on the database file
// itself, whose locks belong to the engine. Shared holders work side by side; an exclusive
// holder is alone. The lock is released when the holder releases it, is destroyed or its
// process ends. Not inherited by programs started meanwhile.
class DatabaseLock {
public:
    DatabaseLock() = default;
    ~DatabaseLock();
    DatabaseLock(DatabaseLock &&other) noexcept;
    DatabaseLock &operator=(DatabaseLock &&other) noexcept;
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

    // Takes the lock on the database at databasePath without waiting, releasing one held
    // before. False when another holder's lock stands in the way. A shared lock in a folder
    // where the lock file can be neither created nor read (a read-only medium) is given
    // without a file and is true; an exclusive one there fails with Error (Io).
    bool tryAcquire(const QString &databasePath, LockMode mode);
    void release();

    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The lock file of a database.
QString lockFilePath(const QString &databasePath);

}  // namespace kv::db
