#pragma once

#include <QString>

namespace kv::ui {
class DialogService;
}

namespace kv::core {

// Asks for a folder, starting at `startFolder`. The chosen folder is written back into
// `startFolder` and returned; a cancelled choice returns the start folder unchanged.
QString FolderBrowse(ui::DialogService &dialogs, const QString &title, QString &startFolder);

}  // namespace kv::core
