#pragma once

#include <QByteArray>
#include <QString>

namespace kv::test {

// The contents of one entry of a zip file (stored or deflated); empty when it is missing.
QByteArray zipEntry(const QString &zipPath, const QString &entryName);

}  // namespace kv::test
