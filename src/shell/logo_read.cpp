#include "shell/logo_read.h"

#include "core/error_report.h"
#include "core/program_info.h"
#include "core/sys_reg.h"
#include "platform/db/database.h"

#include <QDir>
#include <QFile>

namespace kv::shell {

namespace {

constexpr qsizetype kPiece = 16384;

// The working folder, unless none is set or others may write into it.
QString workingFolder(const QString &configured)
{
    return configured.isEmpty() || core::folderOpenToOthers(configured) ? core::cacheFolder() : configured;
}

}  // namespace

void LogoRead(db::Database &database, const QString &configuredFolder, QString &path)
{
    try {
        db::Recordset rs = database.openRecordset(QStringLiteral("SELECT Logo FROM dbfir"));
        if (rs.isEmpty())
            return;
        const db::Field logo = rs[QStringLiteral("Logo")];
        const QByteArray bytes = logo.toBytes();
        if (bytes.isEmpty())
            return;
        const QString folder = workingFolder(configuredFolder);
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(QStringLiteral("~logo.tmp"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw core::RuntimeError(75, QStringLiteral("Nie można zapisać pliku %1.").arg(file));
        // The remainder first, then whole pieces.
        qsizetype offset = bytes.size() % kPiece;
        bool written = offset == 0 || out.write(bytes.constData(), offset) == offset;
        for (; written && offset < bytes.size(); offset += kPiece)
            written = out.write(bytes.constData() + offset, kPiece) == kPiece;
        if (!written || !out.flush())
            throw core::RuntimeError(75, QStringLiteral("Nie można zapisać pliku %1.").arg(file));
        path = file;
    } catch (const std::exception &) {
        path.clear();
        core::ErrorShow(QStringLiteral("LogoRead"));
    }
}

}  // namespace kv::shell
