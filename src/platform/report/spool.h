#pragma once

// Bytes written once and read back as often as asked, kept out of memory once they grow: a long
// report's laid-out pages and records, the parts of its PDF. The first few megabytes stay in
// memory; past them everything goes into a file of a folder of the user's alone that no name
// reaches, gone with the spool (and with the program, however it ends).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class QFile;

namespace kv::report {

// The folder of the spools when none is given: the application's cache folder.
QString defaultSpoolFolder();

// A new file of `folder` (made for the user alone when missing) that no name reaches, open for
// reading and writing; throws ReportError when none can be made.
std::unique_ptr<QFile> unnamedFile(const QString &folder);

class Spool {
public:
    // Bytes kept in memory before the spool goes to a file.
    static constexpr qint64 kInMemory = 4 * 1024 * 1024;

    explicit Spool(QString folder = defaultSpoolFolder(), qint64 inMemory = kInMemory);
    ~Spool();
    Spool(const Spool &) = delete;
    Spool &operator=(const Spool &) = delete;

    struct Piece {
        qint64 at = 0;
        qint64 size = 0;
    };
    // Throws ReportError when the file cannot be made or written.
    Piece append(QByteArrayView bytes);
    // The bytes of a piece appended before. Reads may run in several threads at once while
    // nothing is appended.
    QByteArray read(const Piece &piece) const;
    qint64 size() const { return m_size; }
    bool inFile() const { return m_file != nullptr; }

private:
    QString m_folder;
    qint64 m_inMemory;
    QByteArray m_memory;
    std::unique_ptr<QFile> m_file;
    qint64 m_size = 0;
};

}  // namespace kv::report
