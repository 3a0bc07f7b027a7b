#pragma once

#include <QString>

namespace kv::shell {

// Makes a folder with every missing folder above it. True when the folder exists at the end;
// a folder that cannot be made is reported under "CreateFolderAll".
bool CreateFolderAll(const QString &path);

}  // namespace kv::shell
