/*
 * Takes the logo's bytes from the database and puts them into a file whose path the caller
 * receives. The path is set only after a successful write and emptied on a failure, so it does not
 * go on naming an earlier file once a new write has failed.
 */
#include "shell/logo_read.h"

#include "core/error_report.h"
#include "core/program_info.h"
#include "platform/db/database.h"
#include "platform/db/own_files.h"
#include "platform/ui/dialogs.h"

namespace kv::shell {

void LogoRead(db::Database &database, const QString &configuredFolder, QString &path, ui::DialogService *dialogs)
{
    try {
        db::Recordset rs = database.openRecordset(QStringLiteral("SELECT Logo FROM dbfir"));
        if (rs.isEmpty())
            return;
        const db::Field logo = rs[QStringLiteral("Logo")];
        const QByteArray bytes = logo.toBytes();
        if (bytes.isEmpty())
            return;
        const QString name = QStringLiteral("~logo.tmp");
        db::OwnFolder folder = db::OwnFolder::preferring(configuredFolder, core::cacheFolder());
        // The write is tried only in an open folder; in both cases the folder object holds the
        // reason, which refusal() gives below.
        if (!folder.isOpen() || !folder.write(name, bytes)) {
            path.clear();
            // A folder refused, or a file that could not be written there, is told as it is.
            if (dialogs)
                dialogs->message(folder.refusal(), QString(), ui::Buttons::Ok, ui::Icon::Warning);
            else
                throw core::RuntimeError(75, folder.refusal());
            return;
        }
        path = folder.filePath(name);
    } catch (const std::exception &) {
        // Reached by a failure at whatever step, the database read included.
        path.clear();
        core::ErrorShow(QStringLiteral("LogoRead"));
    }
}

}  // namespace kv::shell
