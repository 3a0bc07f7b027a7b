#include "shell/user_window.h"

#include "shell/window_registry.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <algorithm>
#include <cstdlib>

namespace kv::shell {

namespace {

constexpr const char16_t *kName = u"userWindow";

// The X input extension sends a client that asks for them on the root window a "raw" event for
// every press of a mouse button on the screen: on the window manager's frames and title bars,
// which the program's own windows never see, too.
xcb_extension_t inputExtension{"XInputExtension", 0};
constexpr quint8 kSelectEvents = 46;
constexpr quint16 kRawButtonPress = 15;
constexpr quint16 kAllMasterDevices = 1;

// Asks the X server for the raw button presses of the screen; returns the extension's opcode that
// marks them, 0 where the program is not on X or the server has no such extension.
quint8 askForRawPresses()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (connection == nullptr)
        return 0;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &inputExtension);
    if (extension == nullptr || !extension->present)
        return 0;
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection)); roots.rem > 0; xcb_screen_next(&roots)) {
        struct {
            quint8 major = 0;
            quint8 minor = 0;
            quint16 length = 0;
            quint32 window = 0;
            quint16 masks = 1;
            quint16 unused = 0;
            quint16 device = kAllMasterDevices;
            quint16 maskLength = 1;  // in units of four bytes
            quint8 mask[4] = {};     // a bit for each kind of event, the first in the first byte
        } request;
        request.window = roots.data->root;
        request.mask[kRawButtonPress / 8] = quint8(1u << (kRawButtonPress % 8));
        iovec parts[3];
        parts[2].iov_base = &request;
        parts[2].iov_len = sizeof request;
        const xcb_protocol_request_t kind{1, &inputExtension, kSelectEvents, 1};
        xcb_send_request(connection, 0, parts + 2, &kind);
    }
    xcb_flush(connection);
    return extension->major_opcode;
}

// Rides on the application: the active window, the one before it, whether the user typed or
// clicked since the active one became active, and how often the user acted at all.
class UserWindow final : public QObject, public QAbstractNativeEventFilter {
public:
    UserWindow() : QObject(qApp)
    {
        setObjectName(QString::fromUtf16(kName));
        qApp->installEventFilter(this);
        m_rawPresses = askForRawPresses();
        if (m_rawPresses != 0)
            qApp->installNativeEventFilter(this);
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
            QWidget *active = QApplication::activeWindow();
            if (focus != nullptr && active != nullptr)
                QTimer::singleShot(0, this, [this] { relayToModal(); });
            if (focus == nullptr || active == nullptr || active == m_active)
                return;
            m_before = m_active;
            m_active = active;
            m_used = false;
        });
    }
    UserWindow(const UserWindow &) = delete;
    UserWindow &operator=(const UserWindow &) = delete;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->spontaneous() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
            m_used = true;
            ++m_inputs;
        }
        if (event->type() == QEvent::Hide && !event->spontaneous() && watched->isWidgetType())
            handInputOn(*static_cast<QWidget *>(watched));
        return false;
    }

    // A press of the screen comes before the focus the window manager gives for it. The toolkit
    // sees the event too.
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_ge_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC && event->extension == m_rawPresses
            && event->event_type == kRawButtonPress)
            ++m_inputs;
        return false;
    }

    QWidget *worksIn(const QWidget *going) const
    {
        if (m_active == going && !m_used && !m_before.isNull() && m_before->isVisible())
            return m_before.data();
        return m_active.data();
    }
    quint64 inputs() const { return m_inputs; }

private:
    // A window of the program that had the input and goes (closed, or hidden by the program) gives
    // it to the window it works for. The window manager would give it to the window used before
    // it, which after a restore or Alt+Tab may be the main window or another program's window,
    // and refuses a program's own request for a window that has an owner once another
    // program's window has the input: the request is the window manager's user request, as the
    // user's key or click closed the window.
    void handInputOn(QWidget &going)
    {
        if (!going.isWindow() || (going.windowType() != Qt::Window && going.windowType() != Qt::Dialog))
            return;
        QWindow *handle = going.windowHandle();
        if (handle == nullptr || QGuiApplication::focusWindow() != handle)
            return;
        // The windows the program hides as the main window is minimised go with it.
        const QWidgetList windows = QApplication::topLevelWidgets();
        if (std::any_of(windows.begin(), windows.end(), [](const QWidget *w) { return w->isVisible() && w->isMinimized(); }))
            return;
        if (QWidget *next = inputAfter(going))
            ask(*next);
    }
    // The window manager gave the input to a window a modal window blocks (a click on the main
    // window behind the print dialog, the focus falling back to it as a question over a dialog
    // closes): the modal window takes it, where the keys would go nowhere.
    void relayToModal()
    {
        QWidget *active = QApplication::activeWindow();
        QWidget *modal = QApplication::activeModalWidget();
        if (active == nullptr || modal == nullptr || modal == active || !modal->isVisible() || modal->isMinimized())
            return;
        // A window opened over the modal one takes input of its own.
        for (QWidget *owner = active->parentWidget(); owner != nullptr; owner = owner->parentWidget()) {
            if (owner->window() == modal)
                return;
        }
        bool blocked = modal->windowModality() == Qt::ApplicationModal;
        for (QWidget *owner = modal->parentWidget(); !blocked && owner != nullptr; owner = owner->parentWidget())
            blocked = owner->window() == active;
        if (blocked)
            ask(*modal);
    }
    void ask(QWidget &next)
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *connection = x11 != nullptr && QGuiApplication::platformName() == u"xcb" ? x11->connection() : nullptr;
        if (connection == nullptr || next.windowHandle() == nullptr)
            return;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = xcb_window_t(next.winId());
        message.type = activeWindowAtom(connection);
        message.data.data32[0] = 2;  // asked by the user
        message.data.data32[1] = XCB_CURRENT_TIME;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(connection);
    }
    static xcb_atom_t activeWindowAtom(xcb_connection_t *connection)
    {
        static const char name[] = "_NET_ACTIVE_WINDOW";
        auto *reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    QPointer<QWidget> m_active;
    QPointer<QWidget> m_before;
    bool m_used = false;
    quint64 m_inputs = 0;
    quint8 m_rawPresses = 0;
};

UserWindow *follower()
{
    return qApp ? qApp->findChild<UserWindow *>(QString::fromUtf16(kName), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace

void followUserWindow()
{
    if (qApp != nullptr && follower() == nullptr)
        new UserWindow;
}

QWidget *windowUserWorksIn(const QWidget *going)
{
    const UserWindow *user = follower();
    return user ? user->worksIn(going) : nullptr;
}

quint64 userInputs()
{
    const UserWindow *user = follower();
    return user ? user->inputs() : 0;
}

}  // namespace kv::shell
