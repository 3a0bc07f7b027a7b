#pragma once

#include <functional>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace kv::mail {

// A message handed to the desktop's mail program, which shows it to the user before sending.
struct Message {
    QString subject;
    QString recipient;  // an address, or empty for the user to fill in
    QString body;       // plain text, or HTML when it holds "<html>"
    QStringList attachments;  // file paths
};

// The body as plain text: the mail program takes no HTML from the command line, so an HTML
// body (one holding "<html>", exactly so) is turned into its text; any other body is kept.
QString plainBody(const QString &body);

// The program that hands a message to the desktop's mail program.
inline constexpr const char16_t *kComposer = u"xdg-email";

// The arguments of the composer for a message: "--utf8", then "--subject", "--body" and one
// "--attach" per file when given, and "--to" with the recipient when there is one. Empty texts
// are left out (the composer refuses them). The body's lines end in LF alone (CR LF and a lone CR
// become LF): the composer writes each line break as CR LF.
QStringList composerArguments(const Message &message);

// What came of starting a program that talks to the desktop.
struct LaunchResult {
    enum class Status {
        Finished,      // it ended; see exitCode
        StillRunning,  // still running after the wait: a mail program has taken the message
        FailedToStart,
    };
    Status status = Status::FailedToStart;
    int exitCode = 0;

    // The desktop took the message: the program ended with 0 or is still busy with it.
    bool answered() const
    {
        return status == Status::StillRunning || (status == Status::Finished && exitCode == 0);
    }
};

// The desktop services the mail routes use; tests put a fake in place of the system's.
class Desktop {
public:
    virtual ~Desktop() = default;
    // How a program still running after the wait ended, once it does.
    using LateEnd = std::function<void(const LaunchResult &ended)>;
    // Opens a link with the program the desktop has for its scheme (the desktop's opener), as
    // launchWatched runs a program: the opener may try every program it knows before it gives up.
    virtual LaunchResult openUrl(const QUrl &url, LateEnd lateEnd) = 0;
    // Runs a program and waits a moment for it to end. A program still running then is left
    // to run on its own.
    virtual LaunchResult launch(const QString &program, const QStringList &arguments) = 0;
    // The same; a program still running after the wait tells `lateEnd` how it ended once it
    // does (an opener that tried every browser may need longer than the wait to fail).
    virtual LaunchResult launchWatched(const QString &program, const QStringList &arguments, LateEnd lateEnd)
    {
        (void)lateEnd;
        return launch(program, arguments);
    }
};

// What a hand-over to the desktop does when nothing took it. It is called once, with how the
// program ended: at once, or, for a program still running after the wait, when it ends; a
// program that took the hand-over calls nothing.
using Refused = std::function<void(const LaunchResult &ended)>;
// Every hand-over goes through these two, so a failure is told the same way whenever it comes.
// Runs the program; false when it was refused at once.
bool handOver(Desktop &desktop, const QString &program, const QStringList &arguments, const Refused &refused);
// Opens the link; false when it was refused at once.
bool handOverUrl(Desktop &desktop, const QUrl &url, const Refused &refused);

// The desktop of the process: the one set by setDesktop, or else the system's.
Desktop &desktop();
// nullptr goes back to the system's desktop. The object must outlive its use.
void setDesktop(Desktop *desktop);

// Sets a desktop for the lifetime of the object and puts the previous one back afterwards.
class DesktopOverride {
public:
    explicit DesktopOverride(Desktop &desktop);
    ~DesktopOverride();
    DesktopOverride(const DesktopOverride &) = delete;
    DesktopOverride &operator=(const DesktopOverride &) = delete;

private:
    Desktop *m_previous;
};

// Hands a message to the desktop's mail program through the composer.
bool composeMessage(Desktop &desktop, const Message &message, const Refused &refused);

}  // namespace kv::mail
