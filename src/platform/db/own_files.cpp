/*
 * Opens a folder by walking its path from the root one name at a time, checking owners and write
 * access on the way, and then works on files relative to the descriptor it ends with, so that a
 * folder renamed later on the path can't redirect a write. Walk holds the descriptors passed and
 * the reason for a refusal; OwnFolder keeps the final descriptor, or -1 with a message for the
 * user. A successful open or preferring must come first, since the writing methods fail at once on
 * -1. Whole files are written under a temporary name and renamed into place, while append can add
 * to a file where it lies.
 */
#include "platform/db/own_files.h"

#include "platform/db/open_files.h"
#include "platform/db/system_calls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::db {

namespace {

using detail::retried;

// As many links as the system follows in one path.
constexpr int kMostLinks = 40;

// Goes by the mode bits alone: 0775 and 0757 count as open to others, 0755 does not.
bool openToOthers(const struct stat &st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

bool userOrSystem(const struct stat &st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

// Writes every byte to the descriptor where it stands; false when the system takes fewer.
bool writeWhole(int fd, const QByteArray &bytes)
{
    // One call may take only part of the bytes, so each round goes on from what is done. Empty
    // bytes make no call and succeed.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QString ownOnly()
{
    return QStringLiteral(" Swoje pliki program zapisuje tylko w folderze, który należy do użytkownika i do którego "
                          "nikt inny nie może zapisywać.");
}

// The program's own folders lie under the user's base folders, each chosen by an environment
// variable: told with a refusal, so that the user knows what to change.
QString baseFolderAdvice(const QString &path)
{
    const QString home = QDir::homePath();
    const struct {
        const char *variable;
        QString unset;
    } bases[] = {
        {"XDG_CACHE_HOME", home + QStringLiteral("/.cache")},
        {"XDG_STATE_HOME", home + QStringLiteral("/.local/state")},
        {"XDG_DATA_HOME", home + QStringLiteral("/.local/share")},
        {"XDG_CONFIG_HOME", home + QStringLiteral("/.config")},
    };
    for (const auto &base : bases) {
        const QString set = qEnvironmentVariable(base.variable);
        // A variable that is unset, empty or relative gives way to the default. cleanPath drops a
        // trailing slash, which would spoil the comparison below.
        const QString folder = QDir::isAbsolutePath(set) ? QDir::cleanPath(set) : base.unset;
        // The added slash keeps a mere common beginning from matching: /home/u/.cache2 does not
        // lie under /home/u/.cache.
        if (path == folder || path.startsWith(folder + u'/'))
            return QStringLiteral(" Ten folder wskazuje zmienna środowiskowa %1 (gdy nie jest ustawiona: %2): ustaw w "
                                  "niej inny folder albo popraw właściciela i prawa dostępu folderów na tej ścieżce.")
                .arg(QString::fromLatin1(base.variable), base.unset);
    }
    return QString();
}

// Where the user chooses the working folder, which takes the program's files when it is the
// user's alone.
QString workingFolderAdvice()
{
    return QStringLiteral(" Wskaż taki folder roboczy: Menu Narzędzia, Parametry programu, zakładka Foldery.");
}

// The folders from the root down to the one reached, each opened without reading it (O_PATH) and
// looked at before the next name in it is.
class Walk {
public:
    // The descriptor that finish returns is a separate one, so it stays valid when these are
    // closed.
    ~Walk()
    {
        for (const Step &step : m_steps)
            ::close(step.fd);
    }

    bool start()
    {
        return enter(retried([] { return ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC); }), QStringLiteral("/"));
    }

    // Goes to `name` in the folder reached; `make` makes a missing folder.
    bool step(const QString &name, bool make, QStringList &pending)
    {
        if (name == u".")
            return true;
        // Goes back by the stack of folders passed. As links are replaced by their targets before
        // anything is entered, the step below is the real parent. At the root it stays put, as the
        // system does.
        if (name == u"..") {
            if (m_steps.size() > 1) {
                ::close(m_steps.back().fd);
                m_steps.pop_back();
            }
            return true;
        }
        // Only a folder that no one but the user or the system can change is looked into.
        const Step &folder = m_steps.back();
        // A sticky folder such as /tmp (mode 1777) passes: there an entry can be renamed or
        // removed only by its owner, the folder's owner or root. Whose the entry is gets checked
        // below.
        if (openToOthers(folder.st) && !(folder.st.st_mode & S_ISVTX))
            return refuse(QStringLiteral("do folderu %1 mogą zapisywać także inni użytkownicy").arg(folder.shown));
        const QByteArray encoded = QFile::encodeName(name);
        const QString shown = QDir(folder.shown).filePath(name);
        struct stat st {};
        // Looks at the entry itself and not at what a link points to, so that links are followed
        // by this walk, with its checks, and not by the system.
        if (::fstatat(here(), encoded.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !make)
                return refuse(QStringLiteral("brak folderu %1").arg(shown));
            // EEXIST means that someone else made the entry since the look above. The next fstatat
            // then takes whatever is there through the same checks as an old one.
            if (::mkdirat(here(), encoded.constData(), 0700) != 0 && errno != EEXIST)
                return refuse(QStringLiteral("nie można utworzyć folderu %1").arg(shown));
            if (::fstatat(here(), encoded.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                return refuse(QStringLiteral("nie można utworzyć folderu %1").arg(shown));
        }
        // In a folder others may write into, only what is the user's or the system's stays put.
        if (openToOthers(folder.st) && !userOrSystem(st))
            return refuse(QStringLiteral("%1 należy do innego użytkownika").arg(shown));
        if (S_ISLNK(st.st_mode)) {
            // Counted over the whole walk, so links that lead back to themselves end in a refusal
            // instead of an endless loop.
            if (++m_links > kMostLinks)
                return refuse(QStringLiteral("zbyt wiele dowiązań w ścieżce %1").arg(shown));
            QByteArray target(PATH_MAX, '\0');
            const ssize_t size = ::readlinkat(here(), encoded.constData(), target.data(), target.size());
            // readlinkat cuts a longer target without an error, so a full buffer may hold only
            // part of it and is refused.
            if (size <= 0 || size >= target.size())
                return refuse(QStringLiteral("nie można odczytać dowiązania %1").arg(shown));
            target.truncate(size);
            const QString to = QFile::decodeName(target);
            // An absolute target starts again from the root. A relative one goes on from the
            // folder that holds the link, which is still the last step.
            if (to.startsWith(u'/')) {
                while (m_steps.size() > 1) {
                    ::close(m_steps.back().fd);
                    m_steps.pop_back();
                }
            }
            // The target's names go before those still to come: a link to "../x" with "a", "b"
            // left gives "..", "x", "a", "b", and each is checked like any other name.
            pending = to.split(u'/', Qt::SkipEmptyParts) + pending;
            return true;
        }
        if (!S_ISDIR(st.st_mode))
            return refuse(QStringLiteral("%1 nie jest folderem").arg(shown));
        // The name may have come to mean something else since fstatat. O_NOFOLLOW refuses a link
        // put there, and enter compares device and inode with `st`.
        return enter(retried([&] {
                         return ::openat(here(), encoded.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                     }),
                     shown, &st);
    }

    // The folder reached, for the user alone: opened so that it can be written.
    int finish(bool makePrivate)
    {
        const struct stat &st = m_steps.back().st;
        const QString &shown = m_steps.back().shown;
        // Folders of root's are accepted on the way, but the last one must be the user's own.
        if (st.st_uid != ::geteuid()) {
            refuse(QStringLiteral("folder %1 należy do innego użytkownika").arg(shown));
            return -1;
        }
        if (openToOthers(st) && !makePrivate) {
            refuse(QStringLiteral("do folderu %1 mogą zapisywać także inni użytkownicy").arg(shown));
            return -1;
        }
        // Opening "." from the descriptor reaches the very folder that was checked, without going
        // through its name again.
        const int fd = retried([this] { return ::openat(here(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
        if (fd < 0) {
            refuse(QStringLiteral("brak dostępu do folderu %1").arg(shown));
            return -1;
        }
        // Brings any other mode, 0755 as well as 0775, to 0700. This needs the descriptor just
        // opened, as fchmod does not accept one opened with O_PATH.
        if (makePrivate && (st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
            ::close(fd);
            refuse(QStringLiteral("nie można zastrzec folderu %1 dla użytkownika").arg(shown));
            return -1;
        }
        return fd;
    }

    QString refusal() const { return m_refusal; }

private:
    struct Step {
        int fd;
        QString shown;
        // Taken from the open descriptor on entry; step and finish judge the folder by this copy.
        struct stat st;
    };

    int here() const { return m_steps.back().fd; }

    // Enters the folder opened as `fd`, which must be what was looked at (`seen`) and belong to
    // the user or the system.
    bool enter(int fd, const QString &shown, const struct stat *seen = nullptr)
    {
        if (fd < 0)
            return refuse(QStringLiteral("brak dostępu do folderu %1").arg(shown));
        Step step{fd, shown, {}};
        // `seen` is null for the root, which has no earlier look to compare with.
        if (::fstat(fd, &step.st) != 0 || !S_ISDIR(step.st.st_mode)
            || (seen && (seen->st_dev != step.st.st_dev || seen->st_ino != step.st.st_ino))) {
            ::close(fd);
            return refuse(QStringLiteral("folder %1 zmienił się w trakcie sprawdzania").arg(shown));
        }
        // Kept before the owner is checked, so that the destructor closes the descriptor after a
        // refusal too.
        m_steps.push_back(step);
        if (!userOrSystem(step.st))
            return refuse(QStringLiteral("folder %1 należy do innego użytkownika").arg(shown));
        return true;
    }

    bool refuse(const QString &why)
    {
        m_refusal = why;
        return false;
    }

    // One open descriptor for each folder from the root to the one reached. The root is never
    // taken off, so back() is valid once start has succeeded.
    std::vector<Step> m_steps;
    int m_links = 0;
    QString m_refusal;
};

QString uniqueName(const QString &prefix, const QString &suffix)
{
    // At most 13 digits and small letters. The name is not checked here: callers create the file
    // with O_EXCL and draw again when it is taken.
    return prefix + QString::number(QRandomGenerator::global()->generate64(), 36) + suffix;
}

}  // namespace

OwnFolder::~OwnFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The other folder is left with -1, so that the descriptor has one owner and is closed once.
OwnFolder::OwnFolder(OwnFolder &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)), m_refusal(std::move(other.m_refusal)),
      m_reason(std::move(other.m_reason)), m_fallback(other.m_fallback)
{
}

OwnFolder &OwnFolder::operator=(OwnFolder &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_refusal = std::move(other.m_refusal);
        m_reason = std::move(other.m_reason);
        m_fallback = other.m_fallback;
    }
    return *this;
}

OwnFolder OwnFolder::open(const QString &path, Mode mode)
{
    // An empty path is kept empty, since made absolute it would stand for the current folder.
    const QString absolute = path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    OwnFolder folder;
    folder.m_path = absolute;
    const auto refuse = [&folder](const QString &why) {
        // The bare reason is kept apart from the full message because preferring joins the reasons
        // for two folders in one sentence.
        folder.m_reason = why;
        folder.m_refusal = QStringLiteral("Program nie zapisze pliku w folderze %1: %2.").arg(folder.m_path, why)
                           + ownOnly() + baseFolderAdvice(folder.m_path);
        return std::move(folder);
    };
    if (absolute.isEmpty())
        return refuse(QStringLiteral("folder nie został podany"));
    // Private mode both makes missing folders on the way and restricts the last one to the user.
    const bool make = mode == Mode::Private;
    Walk walk;
    QStringList pending = absolute.split(u'/', Qt::SkipEmptyParts);
    bool walked = walk.start();
    // A link puts more names into `pending`, so the loop runs until none is left. For "/" there
    // are none and the root itself goes to finish.
    while (walked && !pending.isEmpty())
        walked = walk.step(pending.takeFirst(), make, pending);
    const int fd = walked ? walk.finish(make) : -1;
    if (fd < 0)
        return refuse(walk.refusal());
    folder.m_fd = fd;
    return folder;
}

OwnFolder OwnFolder::preferring(const QString &preferred, const QString &fallback)
{
    OwnFolder working;
    if (!preferred.isEmpty()) {
        working = open(preferred);
        if (working.isOpen())
            return working;
    }
    OwnFolder own = open(fallback, Mode::Private);
    // Set even when the opening failed: it tells which folder was tried last, not that it can be
    // used.
    own.m_fallback = true;
    if (own.isOpen())
        return own;
    // Neither serves: a working folder of the user's alone would.
    own.m_refusal = preferred.isEmpty()
                        ? QStringLiteral("Program nie zapisze pliku w folderze %1: %2.").arg(own.m_path, own.m_reason)
                        : QStringLiteral("Program nie zapisze pliku ani w folderze roboczym %1 (%2), ani w folderze %3 (%4).")
                              .arg(working.m_path, working.m_reason, own.m_path, own.m_reason);
    own.m_refusal += ownOnly() + workingFolderAdvice();
    return own;
}

QString OwnFolder::filePath(const QString &name) const { return QDir(m_path).filePath(name); }

// Returns false so that a caller can record the message and give up in one statement.
bool OwnFolder::fail(const QString &name)
{
    m_refusal = QStringLiteral("Nie można zapisać pliku %1.").arg(filePath(name));
    return false;
}

std::optional<QString> OwnFolder::writeNew(const QString &prefix, const QString &suffix, const QByteArray &bytes)
{
    if (m_fd < 0)
        return std::nullopt;
    QString name;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        name = uniqueName(prefix, suffix);
        const QByteArray encoded = QFile::encodeName(name);
        // O_EXCL fails on any existing entry, a link included, so nothing already there is written
        // to. Mode 0600 keeps the file to the user from its first moment.
        fd = retried([&] {
            return ::openat(m_fd, encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        });
        // Only a taken name is worth another draw; a full disk or missing rights would fail for
        // each name alike.
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        fail(prefix + suffix);
        return std::nullopt;
    }
    const bool written = writeWhole(fd, bytes);
    const bool closed = ::close(fd) == 0;
    // Some file systems report a failed write only at close, so both results count, and the
    // partial file is taken away.
    if (!written || !closed) {
        remove(name);
        fail(name);
        return std::nullopt;
    }
    return name;
}

int OwnFolder::unnamedFile()
{
    if (m_fd < 0)
        return -1;
    // Such a file has no name in the folder, and its space is freed when the last descriptor
    // closes, even if the program crashes.
    int fd = retried([this] { return ::openat(m_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
    if (fd >= 0)
        return fd;
    // A file system without such files: a name of its own, taken away at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray encoded = QFile::encodeName(uniqueName(QStringLiteral("tmp"), QString()));
        fd = retried([&] { return ::openat(m_fd, encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600); });
        if (fd >= 0) {
            // With its name gone the file lasts only as long as it is open, like one made with
            // O_TMPFILE.
            if (::unlinkat(m_fd, encoded.constData(), 0) == 0)
                return fd;
            ::close(fd);
            return -1;
        }
        if (errno != EEXIST)
            break;
    }
    return -1;
}

bool OwnFolder::write(const QString &name, const QByteArray &bytes)
{
    if (m_fd < 0)
        return false;
    // A rename over an open database or its journal would leave the engine working on a file that
    // no longer has the name.
    if (isOpenDatabaseFile(filePath(name))) {
        m_refusal = openDatabaseFileMessage(filePath(name));
        return false;
    }
    // Made in the same folder because a rename can't cross file systems. "list.txt" is first
    // written as ".list.txt-", random characters and ".tmp".
    const std::optional<QString> made = writeNew(QStringLiteral(".") + name + u'-', QStringLiteral(".tmp"), bytes);
    if (!made)
        return false;
    // The name changes over in one step, so a reader finds the old content or the new, not a part.
    // A link under the name is replaced, not followed.
    if (::renameat(m_fd, QFile::encodeName(*made).constData(), m_fd, QFile::encodeName(name).constData()) != 0) {
        remove(*made);
        return fail(name);
    }
    return true;
}

// `addition` is called at most once, with the file's content, or with nothing when the file is
// missing or gives way to a new one. Its bytes go to the end, or replace the file when `whole` is
// set.
bool OwnFolder::append(const QString &name, qint64 maxSize,
                       const std::function<Addition(const QByteArray &held)> &addition)
{
    if (m_fd < 0)
        return false;
    const QString path = filePath(name);
    if (isOpenDatabaseFile(path)) {
        m_refusal = openDatabaseFileMessage(path);
        return false;
    }
    const QByteArray encoded = QFile::encodeName(name);
    struct stat seen {};
    if (::fstatat(m_fd, encoded.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? write(name, addition({}).bytes) : fail(name);
    // Not the folder's own file: whatever holds the name gives way to a new file.
    if (!S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid() || seen.st_nlink != 1)
        return write(name, addition({}).bytes);
    // O_NONBLOCK and O_NOCTTY matter if the name has become a pipe or a terminal since the look
    // above: the open then neither hangs nor takes the terminal over. O_APPEND puts each write at
    // the end of the file as it is then.
    const int fd = retried([&] {
        return ::openat(m_fd, encoded.constData(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    });
    struct stat st {};
    // Makes sure that this is the file seen above and still has no second name. A negative maxSize
    // means no limit; with 1000, a file of 1000 bytes passes and one of 1001 fails. The bytes to
    // be added do not count.
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_dev != seen.st_dev || st.st_ino != seen.st_ino || st.st_nlink != 1
        || (maxSize >= 0 && st.st_size > maxSize)) {
        if (fd >= 0)
            ::close(fd);
        return fail(name);
    }
    QByteArray held(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < held.size()) {
        const ssize_t n = ::pread(fd, held.data() + done, size_t(held.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    // The file became shorter or could not be read. `addition` must not decide from part of the
    // content, so nothing is written.
    if (done < held.size()) {
        ::close(fd);
        return fail(name);
    }
    const Addition added = addition(held);
    // Replacing goes through write, which makes another file, so this descriptor is no longer
    // needed.
    if (added.whole) {
        ::close(fd);
        return write(name, added.bytes);
    }
    const bool synced = writeWhole(fd, added.bytes) && ::fsync(fd) == 0;
    // close stands first so that it runs after a failed write too. Success needs the bytes
    // written, synced and the file closed without an error.
    return ::close(fd) == 0 && synced ? true : fail(name);
}

bool OwnFolder::remove(const QString &name)
{
    if (m_fd < 0)
        return false;
    // A file that is already missing counts as removed.
    return ::unlinkat(m_fd, QFile::encodeName(name).constData(), 0) == 0 || errno == ENOENT;
}

}  // namespace kv::db
