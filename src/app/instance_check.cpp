/*
 * Tells a second start from a first by connecting to a local socket whose name the copies of one
 * user share. InstanceCheck either lets the start go on, with the guard listening where the name
 * is free, or has the running copy raised and ends this start. A connection that writes "raise"
 * makes the listening copy emit raiseRequested; one that just probes writes nothing.
 */
#include "app/instance_check.h"

#include "core/error_report.h"
#include "core/program_info.h"
#include "core/sys_reg.h"
#include "platform/ui/dialogs.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace kv::app {

namespace {

constexpr int kWaitMs = 1000;
const QByteArray kRaise = QByteArrayLiteral("raise\n");

}  // namespace

QString InstanceGuard::defaultName(const QString &title)
{
    // For title "Korvelin" and user "user1" the name is "korvelin-instance-user1"; LOGNAME stands
    // in when USER is unset or empty.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    return title.toLower() + QStringLiteral("-instance-") + user;
}

InstanceGuard::InstanceGuard(QString name, QObject *parent) : QObject(parent), m_name(std::move(name)) {}

InstanceGuard::~InstanceGuard() = default;

bool InstanceGuard::findRunning() const
{
    // A listening guard would reach its own server and take itself for another copy.
    if (m_server && m_server->isListening())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_name);
    const bool found = socket.waitForConnected(kWaitMs);
    socket.abort();
    return found;
}

bool InstanceGuard::raiseRunning() const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kWaitMs))
        return false;
    socket.write(kRaise);
    const bool written = socket.waitForBytesWritten(kWaitMs);
    socket.disconnectFromServer();
    return written;
}

bool InstanceGuard::listen()
{
    if (listening())
        return true;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            // One signal may find several connections waiting, so the queue is emptied.
            while (QLocalSocket *client = m_server->nextPendingConnection()) {
                connect(client, &QLocalSocket::readyRead, this, [this, client] {
                    if (client->readAll().contains("raise"))
                        Q_EMIT raiseRequested();
                });
                connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            }
        });
    }
    if (m_server->listen(m_name))
        return true;
    // A name in use counts as a leftover when nobody answers under it within kWaitMs; it is then
    // removed and listening is tried once more.
    if (m_server->serverError() != QAbstractSocket::AddressInUseError || findRunning())
        return false;
    // A socket file of a copy that ended without closing it.
    QLocalServer::removeServer(m_name);
    return m_server->listen(m_name);
}

bool InstanceGuard::listening() const { return m_server && m_server->isListening(); }

bool InstanceCheck(InstanceGuard &guard, ui::DialogService &dialogs)
{
    try {
        const QString title = core::programTitle();
        if (core::RegValueRead(core::ProgKey(), QStringLiteral("Instancje"), QStringLiteral("1")) == u"1") {
            // The result is ignored: another copy may hold the name already, and this one starts
            // all the same.
            guard.listen();
            return false;
        }
        if (!guard.findRunning()) {
            guard.listen();
            return false;
        }
        const ui::Button answer = dialogs.message(
            QStringLiteral("Aplikacja o nazwie ") + title +
                QStringLiteral(" została już uruchomiona. Uruchomić drugą kopię aplikacji?"),
            QStringLiteral("Program ") + title, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No);
        if (answer == ui::Button::No) {
            guard.raiseRunning();
            return true;
        }
        // The second copy does not take the name: a later start still finds the first one.
        return false;
    } catch (const std::exception &) {
        // A failed check does not stop the start: false lets this copy go on.
        core::ErrorSkipped(QStringLiteral("InstanceCheck"));
        return false;
    }
}

}  // namespace kv::app
