#pragma once

// The database files this process has open through the engine. The engine's locks are POSIX
// locks, which belong to the process: closing any descriptor of a locked file releases every
// lock the process holds on it, whichever connection took it. Nothing in the process may
// therefore open such a file, or the files the engine and the program keep beside it, outside
// the engine; what reads, copies or writes a file the user names asks here first.

#include <QString>

namespace kv::db {

// True when `path`, by whatever name it reaches it, is the file of a database open in this
// process, or one of the files beside it ("-journal", "-wal", "-shm", "-lock"), whether that
// exists or not. Looks at no file's content.
bool isOpenDatabaseFile(const QString &path);

// The same of the file open as the descriptor `fd` (one opened with O_PATH too): the very file,
// however it was reached, or, by the name it has, a file beside one.
bool isOpenDatabaseFile(int fd);

// The message that refuses such a file to a command that would read or write it.
QString openDatabaseFileMessage(const QString &path);

namespace detail {

// Marks the file at `path` open while it lives; a name that is no file (a database in memory)
// marks nothing.
class OpenFileMark {
public:
    OpenFileMark() = default;
    explicit OpenFileMark(const QString &path);
    ~OpenFileMark();
    OpenFileMark(OpenFileMark &&other) noexcept;
    OpenFileMark &operator=(OpenFileMark &&other) noexcept;
    OpenFileMark(const OpenFileMark &) = delete;
    OpenFileMark &operator=(const OpenFileMark &) = delete;

private:
    void release();

    bool m_marked = false;
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
};

}  // namespace detail

}  // namespace kv::db
