#pragma once

// The zip package of a word-processor document, written into a device as it goes: each file
// stored or deflated, in pieces as they come, its checksum and sizes in a record after its data
// (and in the directory), so that no file of it is ever held whole. The package's first file is
// its "mimetype", stored, as readers of office documents look for it.

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

class QIODevice;

namespace kv::report {

class ZipPackage {
public:
    explicit ZipPackage(QIODevice &out);
    ~ZipPackage();
    ZipPackage(const ZipPackage &) = delete;
    ZipPackage &operator=(const ZipPackage &) = delete;

    // A file of the given bytes, stored as they are (a picture compressed already, the
    // "mimetype").
    void store(const QByteArray &name, const QByteArray &data);
    // A file deflated, written in pieces: begin, write each piece, end.
    void begin(const QByteArray &name);
    void write(QByteArrayView piece);
    void end();
    // The directory of the files, after the last of them. Any failure throws ReportError; a
    // package past the four gigabytes of the zip format is one.
    void finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace kv::report
