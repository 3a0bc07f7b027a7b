#pragma once

// The one way this process reads a file by a name it was given: a name the user typed or chose,
// or one kept in the settings or the database (a logo, a reminder sound, an import file, an
// attachment, a text to load). Opening such a file, handing its name to a decoder (a picture, a
// sound) and copying it all go through openForReading, which refuses the files of a database
// open in this process by whatever name reaches them (open_files.h): the engine's locks belong
// to the process, and closing a descriptor of the file opened outside the engine drops them all.
//
// Only a regular file is read: a folder, a named pipe or a device (one that never ends, one that
// waits for a writer) is refused without waiting on it. Every read says how much it takes at
// most; a larger file is refused before it is read.
//
// The name is resolved once: the file looked at is the very file then read, however the name is
// turned meanwhile (to the database, to a pipe). It is read through the process's own entry for
// that descriptor under /proc; where /proc is not mounted no file is read, and the user is told
// so, never that the file is missing. A library that would open a file by its name itself (a
// sound player) is handed what was read here instead, never the name. A test of the sources keeps
// other file reads out of the program.

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

namespace kv::db {

enum class ReadStatus {
    Read,      // opened (or read) as asked
    Refused,   // a file of an open database: nothing was opened; tell openDatabaseFileMessage
    NotAFile,  // a folder, a named pipe or a device: nothing was read
    TooLarge,  // larger than the read allows: nothing was read
    Failed,    // no such file, no access, or an error while reading
    NoProc,    // the /proc file system is not mounted: no file can be read
};

// The most read of a file of each kind: a picture (a logo, a scan), a sound, a text (a document
// to load, an import, settings).
inline constexpr qint64 kPictureLimit = qint64(32) << 20;
inline constexpr qint64 kSoundLimit = qint64(32) << 20;
inline constexpr qint64 kTextLimit = qint64(64) << 20;
// A scanned page as the scanner wrote it, uncompressed.
inline constexpr qint64 kScanLimit = qint64(256) << 20;
// For a copy made in pieces (an attachment), which holds no more than a piece in memory.
inline constexpr qint64 kAnySize = -1;

// Opens `file` at `path` for reading, unless `path` names a file of a database open in this
// process, is no regular file, or holds more than `maxSize` bytes (kAnySize: any size). Read
// leaves `file` open.
ReadStatus openForReading(QFile &file, const QString &path, qint64 maxSize);

// The whole content of the file at `path` read through openForReading; nothing when refused,
// unreadable or larger than `maxSize` bytes. `status`, when given, says why.
std::optional<QByteArray> readFile(const QString &path, qint64 maxSize, ReadStatus *status = nullptr);

// What the user is told of a file not read for `status` (of a read allowing `maxSize`); empty
// for Read.
QString readFailureMessage(const QString &path, ReadStatus status, qint64 maxSize);

namespace detail {

// Points the gate at another folder of the process's descriptors than "/proc/self/fd" while it
// lives: a missing folder shows the gate as on a system where /proc is not mounted.
class DescriptorFolderOverride {
public:
    explicit DescriptorFolderOverride(const QByteArray &folder);
    ~DescriptorFolderOverride();
    DescriptorFolderOverride(const DescriptorFolderOverride &) = delete;
    DescriptorFolderOverride &operator=(const DescriptorFolderOverride &) = delete;

private:
    QByteArray m_previous;
};

}  // namespace detail

}  // namespace kv::db
