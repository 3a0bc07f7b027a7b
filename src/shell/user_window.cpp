#include "shell/user_window.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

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

// The program's connection to the X server; none where it is not on X.
xcb_connection_t *xConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Asks the X server for the raw button presses of the screen; returns the extension's opcode that
// marks them, 0 where the program is not on X or the server has no such extension.
quint8 askForRawPresses()
{
    xcb_connection_t *connection = xConnection();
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
            if (focus == nullptr || active == nullptr || active == m_active)
                return;
            m_before = m_active;
            m_active = active;
            m_used = false;
        });
    }
    UserWindow(const UserWindow &) = delete;
    UserWindow &operator=(const UserWindow &) = delete;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->spontaneous() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
            m_used = true;
            ++m_inputs;
        }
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

bool userPressing()
{
    xcb_connection_t *connection = xConnection();
    if (connection == nullptr)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_query_pointer_reply_t *pointer = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
    const quint16 buttons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;
    const bool held = pointer != nullptr && (pointer->mask & buttons) != 0;
    std::free(pointer);
    return held;
}

}  // namespace kv::shell
