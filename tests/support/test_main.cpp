// The main of every test program: a QApplication on the offscreen platform, XDG folders in a
// temporary directory of the run, and no session bus.
#include "test_dirs.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> g_xdg;
}

namespace kv::test {
QString xdgRoot() { return g_xdg ? g_xdg->path() : QString(); }
}  // namespace kv::test

int main(int argc, char **argv)
{
    g_xdg = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/korvelin-xdg-XXXXXX"));
    const QByteArray root = g_xdg->path().toLocal8Bit();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const QByteArray dir = root + '/' + QByteArray(name).toLower();
        QDir().mkpath(QString::fromLocal8Bit(dir));
        setenv(name, dir.constData(), 1);
    }
    setenv("HOME", root.constData(), 1);
    // No session bus: Qt's accessibility and theme ask for one, and without an address libdbus
    // forks from Qt's bus thread to run dbus-launch and keeps the buffer it read the answer into
    // (a leak LeakSanitizer reports, while that thread may still be at it as the program ends).
    // A bus that is not there is given up at once; no program under test needs one.
    const QByteArray bus = "unix:path=" + root + "/no-session-bus";
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.constData(), 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvelin"));
    QApplication::setOrganizationName(QStringLiteral("Korvelin"));
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    g_xdg.reset();
    return rc;
}
