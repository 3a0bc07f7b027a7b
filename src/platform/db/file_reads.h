#pragma once

// The one way this process reads a file by a name it was given: a name the user typed or chose,
// or one kept in the settings or the database (a logo, a reminder sound, an import file, an
// attachment, a text to load). Opening such a file, handing its name to a decoder (a picture, a
// sound) and copying it all go through openForReading, which refuses the files of a database
// open in this process by whatever name reaches them (open_files.h): the engine's locks belong
// to the process, and closing a descriptor of the file opened outside the engine drops them all.
//
// A test of the sources keeps other file reads out of the program; a reader that must name a
// file to a library that opens it itself asks readableUrl for the name.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

class QFile;

namespace kv::db {

enum class ReadStatus {
    Read,     // opened (or read) as asked
    Refused,  // a file of an open database: nothing was opened; tell openDatabaseFileMessage
    Failed,   // no such file, no access, an error while reading, or larger than allowed
};

// Opens `file` at `path` for reading, unless `path` names a file of a database open in this
// process. Read leaves `file` open.
ReadStatus openForReading(QFile &file, const QString &path);

// The whole content of the file at `path` read through openForReading; nothing when refused,
// unreadable or larger than `maxSize` bytes (negative: any size). `status`, when given, says why.
std::optional<QByteArray> readFile(const QString &path, ReadStatus *status = nullptr, qint64 maxSize = -1);

// The name of the file at `path` for a library that opens it itself (a sound player), unless
// refused as openForReading would; nothing then.
std::optional<QUrl> readableUrl(const QString &path);

}  // namespace kv::db
