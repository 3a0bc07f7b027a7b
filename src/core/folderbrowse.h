#pragma once

#include <QString>

namespace kv::core {

// Asks for a folder, starting at `startFolder`. The chosen folder is written back into
// `startFolder` and returned; a cancelled choice returns the start folder unchanged.
QString FolderBrowse(const QString &title, QString &startFolder);

}  // namespace kv::core
