#pragma once

// The files the program writes for itself outside the database: the logo it shows in reports, the
// PDF it mails, the copy of a sound it hands to the sound library, the error log. Each goes into a
// folder that only the user owns and can write, looked at from the root one name at a time without
// following a link that another user could have planted, before anything in it changes; a file is
// made new there, relative to the folder's descriptor, and put in place of its name by a rename,
// never written through whatever holds the name before. A file added to (the error log) is added
// to only when it is the user's own regular file with no other name, opened without following a
// link; anything else of its name is replaced by a new file.
//
// A folder is the user's alone when it belongs to the user and neither the group nor others may
// write into it, and none of the folders on the way can be changed by another user: each belongs
// to the user or to the system, and one that others may write into (as /tmp) keeps them from
// replacing what is not theirs (its sticky bit), and what is on the way there is the user's or the
// system's. A link on the way is followed only where it lies in such a folder, and what it names is
// looked at the same way.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace kv::db {

class OwnFolder {
public:
    // How a folder is opened: as it is, or made when missing (with the folders missing above it)
    // and kept for the user alone, unreadable by others (0700).
    enum class Mode { Existing, Private };

    OwnFolder() = default;
    ~OwnFolder();
    OwnFolder(OwnFolder &&other) noexcept;
    OwnFolder &operator=(OwnFolder &&other) noexcept;
    OwnFolder(const OwnFolder &) = delete;
    OwnFolder &operator=(const OwnFolder &) = delete;

    // The folder at `path` when it is the user's alone; otherwise a folder that is not open, whose
    // refusal() says why, and for a folder under one of the user's base folders (the cache, the
    // state) which environment variable chooses it.
    static OwnFolder open(const QString &path, Mode mode = Mode::Existing);
    // `preferred` (the working folder, "Folder roboczy") when it is the user's alone, else
    // `fallback` opened private. When neither can be, the refusal says why for both and names the
    // setting of the working folder, where the user can choose one that serves.
    static OwnFolder preferring(const QString &preferred, const QString &fallback);

    bool isOpen() const { return m_fd >= 0; }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const;
    // Whether preferring() took the fallback: the preferred folder is not the user's alone (or
    // none was given).
    bool isFallback() const { return m_fallback; }
    // Why the folder is not open, or why the last write failed; plain sentences for the user,
    // ending with what to change.
    QString refusal() const { return m_refusal; }

    // Writes `bytes` as the file `name` of the folder: made new under a name of its own, then put
    // in place of `name` (a file or a link of that name is replaced, never written through). A
    // name of a file of an open database is refused.
    bool write(const QString &name, const QByteArray &bytes);
    // Writes `bytes` into a new file whose name begins with `prefix` and ends with `suffix`; the
    // name it got.
    std::optional<QString> writeNew(const QString &prefix, const QString &suffix, const QByteArray &bytes);
    // What an addition to a file puts there, given what the file holds: bytes appended after it,
    // or, when `whole`, the file's whole new content.
    struct Addition {
        QByteArray bytes;
        bool whole = false;
    };
    // Adds to the file `name` of the folder what `addition` gives for its content (read up to
    // `maxSize` bytes; a larger file is not added to). Only the user's own regular file with no
    // other name is added to, opened without following a link. Anything else of that name (a
    // link, a file with another name elsewhere, another user's file, a pipe) is not taken for the
    // folder's file and is neither read nor written: a new file holding the addition to nothing
    // takes its name. A name of a file of an open database is refused.
    bool append(const QString &name, qint64 maxSize, const std::function<Addition(const QByteArray &held)> &addition);
    // A new file of the folder that no name reaches, open for reading and writing: it goes with its
    // last descriptor, also when the program ends without closing it. -1 when none can be made.
    int unnamedFile();
    // Takes the name `name` out of the folder (a file or a link, never what a link names); true
    // when nothing of that name is left.
    bool remove(const QString &name);

private:
    OwnFolder(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}
    bool fail(const QString &name);

    int m_fd = -1;
    QString m_path;
    QString m_refusal;
    QString m_reason;  // the clause of the refusal that says what is wrong with the folder
    bool m_fallback = false;
};

}  // namespace kv::db
