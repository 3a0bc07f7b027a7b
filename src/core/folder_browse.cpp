/*
 * Runs the folder dialog and writes to the caller's folder only after a choice, so cancelling
 * leaves it untouched.
 */
#include "core/folder_browse.h"

#include "platform/ui/dialogs.h"

namespace kv::core {

QString FolderBrowse(ui::DialogService &dialogs, const QString &title, QString &startFolder)
{
    const std::optional<QString> chosen = dialogs.folder(title, startFolder);
    if (!chosen)
        return startFolder;
    startFolder = *chosen;
    return startFolder;
}

}  // namespace kv::core
