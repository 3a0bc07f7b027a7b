#include "platform/mail/desktop_mail.h"

#include <QEventLoop>
#include <QProcess>
#include <QTextDocumentFragment>
#include <QTimer>

namespace kv::mail {

namespace {

// How long a composer may take before it counts as busy with the message.
constexpr int kComposerWaitMs = 5000;

class SystemDesktop final : public Desktop {
public:
    // The desktop's opener, run as any other program: its answer tells whether a program took
    // the link (an open left to run on its own reports success as soon as the opener starts).
    LaunchResult openUrl(const QUrl &url, LateEnd lateEnd) override
    {
        return launchWatched(QStringLiteral("xdg-open"), {QString::fromLatin1(url.toEncoded())}, std::move(lateEnd));
    }

    LaunchResult launch(const QString &program, const QStringList &arguments) override
    {
        return launchWatched(program, arguments, {});
    }

    LaunchResult launchWatched(const QString &program, const QStringList &arguments, LateEnd lateEnd) override
    {
        auto *process = new QProcess;
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(program, arguments);
        if (!process->waitForStarted()) {
            delete process;
            return {LaunchResult::Status::FailedToStart, 0};
        }
        // Wait without freezing the windows' drawing; user input waits meanwhile.
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
        timer.start(kComposerWaitMs);
        if (process->state() != QProcess::NotRunning)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (process->state() != QProcess::NotRunning) {
            // The mail program holds the composer; let it go on and clean up after it.
            QObject::connect(process, &QProcess::finished, process, [process, lateEnd] {
                if (lateEnd)
                    lateEnd({LaunchResult::Status::Finished,
                             process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1});
                process->deleteLater();
            });
            return {LaunchResult::Status::StillRunning, 0};
        }
        const LaunchResult result{LaunchResult::Status::Finished,
                                  process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1};
        delete process;
        return result;
    }
};

Desktop *g_desktop = nullptr;

}  // namespace

QString plainBody(const QString &body)
{
    if (!body.contains(QLatin1String("<html>")))
        return body;
    return QTextDocumentFragment::fromHtml(body).toPlainText();
}

QStringList composerArguments(const Message &message)
{
    QStringList args{QStringLiteral("--utf8")};
    if (!message.subject.isEmpty())
        args << QStringLiteral("--subject") << message.subject;
    // The composer ends every line it hands on with CR LF itself: a CR of ours would be doubled.
    QString body = plainBody(message.body);
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!body.isEmpty())
        args << QStringLiteral("--body") << body;
    for (const QString &file : message.attachments) {
        if (!file.isEmpty())
            args << QStringLiteral("--attach") << file;
    }
    // The address goes behind "--to", so a text beginning with "-" is never read as an option.
    const QString to = message.recipient.trimmed();
    if (!to.isEmpty())
        args << QStringLiteral("--to") << to;
    return args;
}

Desktop &desktop()
{
    static SystemDesktop system;
    return g_desktop ? *g_desktop : system;
}

void setDesktop(Desktop *desktop) { g_desktop = desktop; }

DesktopOverride::DesktopOverride(Desktop &desktop) : m_previous(g_desktop) { g_desktop = &desktop; }

DesktopOverride::~DesktopOverride() { g_desktop = m_previous; }

namespace {

// A program still running after the wait is heard when it ends; one that took the hand-over by
// then says nothing.
Desktop::LateEnd lateRefusal(const Refused &refused)
{
    return [refused](const LaunchResult &ended) {
        if (!ended.answered())
            refused(ended);
    };
}

bool settle(const LaunchResult &atWait, const Refused &refused)
{
    if (atWait.answered())
        return true;
    refused(atWait);
    return false;
}

}  // namespace

bool handOver(Desktop &desktop, const QString &program, const QStringList &arguments, const Refused &refused)
{
    return settle(desktop.launchWatched(program, arguments, lateRefusal(refused)), refused);
}

bool handOverUrl(Desktop &desktop, const QUrl &url, const Refused &refused)
{
    return settle(desktop.openUrl(url, lateRefusal(refused)), refused);
}

bool composeMessage(Desktop &desktop, const Message &message, const Refused &refused)
{
    return handOver(desktop, QString::fromUtf16(kComposer), composerArguments(message), refused);
}

}  // namespace kv::mail
