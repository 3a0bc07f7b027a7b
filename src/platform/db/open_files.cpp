#include "platform/db/open_files.h"

#include <QFile>
#include <QFileInfo>

#include <map>
#include <mutex>
#include <utility>

#include <sys/stat.h>

namespace kv::db {

namespace {

using FileId = std::pair<unsigned long long, unsigned long long>;  // device, inode

// The files of the process's open databases, each with the number of its marks. The locks they
// guard are the process's, so is this list.
struct OpenFiles {
    std::mutex mutex;
    std::map<FileId, int> marks;
};

// Made at its first use and never destroyed: a database still open when the program ends (held
// in a static, or by a thread that outlives main) gives its mark back after every other static of
// the program has gone.
OpenFiles &openFiles()
{
    static OpenFiles *const files = new OpenFiles;
    return *files;
}

// The identity of the file at `path` (following links), without opening it.
bool fileId(const QString &path, FileId &id)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    id = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    return true;
}

bool marked(const FileId &id)
{
    OpenFiles &files = openFiles();
    const std::lock_guard lock(files.mutex);
    return files.marks.count(id) > 0;
}

bool marked(const QString &path)
{
    FileId id;
    return fileId(path, id) && marked(id);
}

// Whether `name` is a file beside a database open here, as its name says.
bool besideOpenDatabase(const QString &name)
{
    for (const char *suffix : {"-journal", "-wal", "-shm", "-lock"}) {
        const QString side = QLatin1String(suffix);
        if (name.endsWith(side) && marked(name.chopped(side.size())))
            return true;
    }
    return false;
}

}  // namespace

bool isOpenDatabaseFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (marked(path))
        return true;
    // A file beside the database by its own name, or by a link to it (the name it links to).
    return besideOpenDatabase(path) || besideOpenDatabase(QFileInfo(path).canonicalFilePath());
}

bool isOpenDatabaseFile(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return false;
    if (S_ISREG(st.st_mode) && marked(FileId{st.st_dev, st.st_ino}))
        return true;
    // The name the file has now, as the system keeps it for the descriptor.
    const QString name = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
    return !name.isEmpty() && besideOpenDatabase(name);
}

QString openDatabaseFileMessage(const QString &path)
{
    return QStringLiteral("Plik %1 należy do otwartej bazy danych i nie może być tu użyty. Wskaż inny plik.").arg(path);
}

namespace detail {

OpenFileMark::OpenFileMark(const QString &path)
{
    FileId id;
    if (!fileId(path, id))
        return;
    OpenFiles &files = openFiles();
    const std::lock_guard lock(files.mutex);
    ++files.marks[id];
    m_marked = true;
    m_device = id.first;
    m_inode = id.second;
}

OpenFileMark::~OpenFileMark() { release(); }

OpenFileMark::OpenFileMark(OpenFileMark &&other) noexcept
    : m_marked(std::exchange(other.m_marked, false)), m_device(other.m_device), m_inode(other.m_inode)
{
}

OpenFileMark &OpenFileMark::operator=(OpenFileMark &&other) noexcept
{
    if (this != &other) {
        release();
        m_marked = std::exchange(other.m_marked, false);
        m_device = other.m_device;
        m_inode = other.m_inode;
    }
    return *this;
}

void OpenFileMark::release()
{
    if (!m_marked)
        return;
    m_marked = false;
    OpenFiles &files = openFiles();
    const std::lock_guard lock(files.mutex);
    const auto it = files.marks.find({m_device, m_inode});
    if (it != files.marks.end() && --it->second == 0)
        files.marks.erase(it);
}

}  // namespace detail

}  // namespace kv::db
