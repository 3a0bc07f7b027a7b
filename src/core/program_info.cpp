/*
 * Answers where the program's files lie and what its name and version are. Each folder is worked
 * out again at every call, so a changed environment variable takes effect at once.
 */
#include "core/program_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QtGlobal>

namespace kv::core {

namespace {

// An unset, empty or relative value gives an empty string, which callers take as "use the
// default"; a relative path would otherwise depend on the current directory.
QString envFolder(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
}

}  // namespace

QString programTitle() { return QStringLiteral("Korvelin"); }

QString productName() { return programTitle(); }

int versionMajor() { return KORVELIN_VERSION_MAJOR; }
int versionMinor() { return KORVELIN_VERSION_MINOR; }
int versionRevision() { return KORVELIN_VERSION_PATCH; }

QString versionText()
{
    return QStringLiteral("%1.%2.%3").arg(versionMajor()).arg(versionMinor()).arg(versionRevision());
}

QString programFolder()
{
    const QString fromEnv = envFolder("KORVELIN_DATA_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString exeDir = QCoreApplication::applicationDirPath();
    // For an executable in /usr/bin this gives /usr/share/korvelin.
    const QString shared = QDir::cleanPath(exeDir + QStringLiteral("/../share/korvelin"));
    return QDir(shared).exists() ? shared : exeDir;
}

QString programIconPath() { return QDir(programFolder()).filePath(QStringLiteral("korvelin.png")); }

QString stateFolder()
{
    QString base = envFolder("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/korvelin");
}

QString cacheFolder()
{
    // The generic location carries no application name, so the program's own subfolder is added
    // here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/korvelin");
}

QString errorReportAddress() { return QStringLiteral("bledy@korvelin.pl"); }

QString programWebPageAddress() { return QStringLiteral("https://www.korvelin.pl"); }

}  // namespace kv::core
