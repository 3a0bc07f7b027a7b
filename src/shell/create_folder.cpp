/*
 * Creates a folder path level by level, from the nearest existing ancestor down.
 */
#include "shell/create_folder.h"

#include "core/error_report.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <utility>

namespace kv::shell {

bool CreateFolderAll(const QString &path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(full).isDir())
        return true;
    try {
        // Walk up to the nearest folder that exists, remembering the missing ones.
        QStringList missing;
        QString current = full;
        // With only C:/a present, C:/a/b/c collects C:/a/b and then C:/a/b/c; prepending puts
        // parents first, as mkdir makes one level at a time.
        while (!QFileInfo::exists(current)) {
            missing.prepend(current);
            const QString parent = QFileInfo(current).absolutePath();
            // A root is its own parent, so a missing drive would loop forever without this.
            if (parent == current)
                return false;
            current = parent;
        }
        for (const QString &folder : std::as_const(missing)) {
            if (!QDir().mkdir(folder))
                throw core::RuntimeError(75, QStringLiteral("Nie można utworzyć folderu %1.").arg(folder));
        }
        // Gives false when the path is an existing file, which leaves nothing to create.
        return QFileInfo(full).isDir();
    } catch (const std::exception &) {
        core::ErrorShow(QStringLiteral("CreateFolderAll"));
        return false;
    }
}

}  // namespace kv::shell
