#include "shell/user_window.h"

#include "shell/window_registry.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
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
#include <cstring>
#include <optional>
#include <vector>

namespace kv::shell {

namespace {

constexpr const char16_t *kName = u"userWindow";

// The X input extension sends a client that asks for them on the root window a "raw" event for
// every press of a mouse button on the screen: on the window manager's frames and title bars,
// which the program's own windows never see, too.
xcb_extension_t inputExtension{"XInputExtension", 0};
constexpr quint8 kSelectEvents = 46;
constexpr quint16 kRawKeyPress = 13;
constexpr quint16 kRawButtonPress = 15;
constexpr quint16 kAllMasterDevices = 1;

// The program's connection to the X server; none where it is not on X.
xcb_connection_t *xConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr && QGuiApplication::platformName() == u"xcb" ? x11->connection() : nullptr;
}

// The root window of the connection's first screen.
xcb_window_t xRoot(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// The X server's number for the name.
xcb_atom_t internAtom(xcb_connection_t *x, const char *name)
{
    auto *reply = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, quint16(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Asks the X server for the raw key and button presses of the screen; returns the extension's
// opcode that marks them, 0 where the program is not on X or the server has no such extension.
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
        request.mask[kRawButtonPress / 8] |= quint8(1u << (kRawButtonPress % 8));
        request.mask[kRawKeyPress / 8] |= quint8(1u << (kRawKeyPress % 8));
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
        m_handOverTicks.setInterval(50);
        connect(&m_handOverTicks, &QTimer::timeout, this, [this] { handOverStep(); });
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            const bool cameBack = state == Qt::ApplicationActive && m_away;
            m_away = state != Qt::ApplicationActive;
            if (cameBack)
                QTimer::singleShot(0, this, [] { raiseWindowsAsTheyStood(); });
        });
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
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType())
            keepHiddenWindowsField(*static_cast<QWidget *>(watched));
        // A window the program opens meanwhile takes the input of its own.
        if (event->type() == QEvent::Show && !event->spontaneous() && !m_handOver.isEmpty() && watched->isWidgetType()) {
            const auto *shown = static_cast<QWidget *>(watched);
            if (shown->isWindow() && (shown->windowType() == Qt::Window || shown->windowType() == Qt::Dialog))
                endHandOver();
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
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC && event->extension == m_rawPresses) {
            if (event->event_type == kRawButtonPress)
                ++m_inputs;
            else if (event->event_type == kRawKeyPress)
                ++m_screenKeys;
        }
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
    // it, which after a restore or Alt+Tab may be the main window or another program's window, or
    // to nothing where the window it was asked for closed first (the export's dialog right after
    // its question), and refuses a program's own request for a window that has an owner once
    // another program's window has had the input: the request is the window manager's user
    // request, as the user's key or click closed the window.
    void handInputOn(QWidget &going)
    {
        if (!going.isWindow() || (going.windowType() != Qt::Window && going.windowType() != Qt::Dialog))
            return;
        QWindow *handle = going.windowHandle();
        if (handle == nullptr || QGuiApplication::focusWindow() != handle || minimised())
            return;
        handOver(inputAfter(going));
    }
    // The window system's word that a window got the input may come after the program hid it (the
    // window manager handling a minimise and the hiding in another order): the toolkit makes the
    // hidden window active and, its field being out of sight, moves the focus on to the next field
    // there. The field the user left takes it back, and has it when the window shows again.
    static void keepHiddenWindowsField(QWidget &window)
    {
        if (!window.isWindow() || window.isVisible() || window.focusWidget() == nullptr)
            return;
        const QPointer<QWidget> field = window.focusWidget();
        QTimer::singleShot(0, field.data(), [field, hidden = QPointer<QWidget>(&window)] {
            if (!field.isNull() && !hidden.isNull() && field->window() == hidden && hidden->focusWidget() != field)
                field->setFocus(Qt::ActiveWindowFocusReason);
        });
    }
    // The user came back to the program from another program's window (Alt+Tab, a click): the
    // window manager raised only the window that got the input, and the main window and the
    // windows that one works for (the letter under a picker, the picker under its editor) stayed
    // behind the other program. The program's windows come up in the order they stood among
    // themselves, the one that got the input on top where it was raised; the reminder, which
    // has no owner, keeps its place among them, and a minimised window stays minimised.
    static void raiseWindowsAsTheyStood()
    {
        xcb_connection_t *x = xConnection();
        if (x == nullptr || minimised())
            return;
        QList<QPointer<QWidget>> stood;
        for (const quint32 id : managerStacking(x)) {
            QWidget *w = QWidget::find(WId(id));
            if (w != nullptr && w->isWindow() && w->isVisible() && !w->isMinimized())
                stood.append(w);
        }
        for (const QPointer<QWidget> &w : std::as_const(stood)) {
            if (!w.isNull() && w->isVisible() && !w->isMinimized())
                w->raise();
        }
    }
    // The windows the window manager manages, from the bottom of its stack to the top.
    static std::vector<quint32> managerStacking(xcb_connection_t *x)
    {
        static const xcb_atom_t stackingAtom = internAtom(x, "_NET_CLIENT_LIST_STACKING");
        auto *reply = xcb_get_property_reply(
            x, xcb_get_property(x, 0, xRoot(x), stackingAtom, XCB_ATOM_WINDOW, 0, 4096), nullptr);
        std::vector<quint32> ids;
        if (reply != nullptr && reply->format == 32) {
            const auto *first = static_cast<const quint32 *>(xcb_get_property_value(reply));
            ids.assign(first, first + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return ids;
    }
    // The window manager gave the input to a window a modal window blocks (a click on the main
    // window behind the print dialog, the focus falling back to it as a question over a dialog
    // closes): the modal window takes it, where the keys would go nowhere.
    void relayToModal()
    {
        QWidget *active = QApplication::activeWindow();
        if (active != nullptr && blockerOf(*active) != nullptr && !minimised())
            handOver({active});
    }
    // The visible modal window that keeps the input from `window`, if any: not one opened over the
    // modal window, which takes input of its own.
    static QWidget *blockerOf(QWidget &window)
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == &window || !modal->isVisible() || modal->isMinimized())
            return nullptr;
        for (QWidget *owner = window.parentWidget(); owner != nullptr; owner = owner->parentWidget()) {
            if (owner->window() == modal)
                return nullptr;
        }
        bool blocked = modal->windowModality() == Qt::ApplicationModal;
        for (QWidget *owner = modal->parentWidget(); !blocked && owner != nullptr; owner = owner->parentWidget())
            blocked = owner->window() == &window;
        return blocked ? modal : nullptr;
    }
    // The windows the program hides as the main window is minimised go with it: nothing is handed
    // over among them.
    static bool minimised()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(), [](const QWidget *w) { return w->isVisible() && w->isMinimized(); });
    }

    // Hands the input to the first of the windows still shown (to the modal window over it, where
    // one blocks it), and asks again until the window manager has given it there: the window
    // manager handles the request after its own choice for the window that went, may have that
    // choice arrive later, and ignores a request for a window the program closes before it is
    // handled (a question's dialog closing at once after its "Tak"), so the windows are looked at
    // afresh each time. Ends when the window has the input, when the user presses a key or a
    // button anywhere, when another window of the program shows, or after a few seconds.
    void handOver(QList<QPointer<QWidget>> to)
    {
        if (xConnection() == nullptr || to.isEmpty())
            return;
        m_handOver = std::move(to);
        m_handOverInputs = m_inputs + m_screenKeys;
        m_handOverClock.start();
        m_asked.clear();
        if (!m_handOverTicks.isActive())
            m_handOverTicks.start();
        QTimer::singleShot(0, this, [this] { handOverStep(); });
    }
    void endHandOver()
    {
        m_handOver.clear();
        m_handOverTicks.stop();
    }
    void handOverStep()
    {
        if (m_handOver.isEmpty())
            return endHandOver();
        if (m_inputs + m_screenKeys != m_handOverInputs || m_handOverClock.elapsed() > 5000 || minimised())
            return endHandOver();
        QWidget *target = nullptr;
        for (const QPointer<QWidget> &w : std::as_const(m_handOver)) {
            if (!w.isNull() && w->isVisible() && !w->isMinimized()) {
                target = w.data();
                break;
            }
        }
        if (target == nullptr)
            return endHandOver();
        if (QWidget *modal = blockerOf(*target))
            target = modal;
        const bool focused = QApplication::activeWindow() == target;
        if (focused && managerActive().value_or(target->winId()) == target->winId())
            return endHandOver();
        // The window manager is given time to answer before it is asked again.
        if (m_asked != target || m_askClock.elapsed() > 300) {
            // The window has the keyboard, and the window manager, which lost track of it while
            // the input moved, still has it nowhere or elsewhere after the request: a request
            // for the window that has the keyboard moves nothing and tells the window manager
            // nothing, so the keyboard goes to the screen for that moment and the request
            // brings it back.
            if (focused && m_asked == target)
                xcb_set_input_focus(xConnection(), XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                                    XCB_CURRENT_TIME);
            ask(*target);
            m_asked = target;
            m_askClock.start();
        }
    }
    // The window the window manager has given the input to, as it tells on the root window;
    // nothing where no window manager tells it.
    static std::optional<WId> managerActive()
    {
        xcb_connection_t *x = xConnection();
        auto *reply = xcb_get_property_reply(
            x, xcb_get_property(x, 0, xRoot(x), activeWindowAtom(x), XCB_ATOM_WINDOW, 0, 1), nullptr);
        std::optional<WId> active;
        if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            active = *static_cast<const quint32 *>(xcb_get_property_value(reply));
        std::free(reply);
        return active;
    }
    void ask(QWidget &next)
    {
        xcb_connection_t *x = xConnection();
        if (x == nullptr || next.windowHandle() == nullptr)
            return;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = xcb_window_t(next.winId());
        message.type = activeWindowAtom(x);
        message.data.data32[0] = 2;  // asked by the user
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(x, 0, xRoot(x), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(x);
    }
    // Asked of the X server once: the hand-over looks at the window manager's answer every tick.
    static xcb_atom_t activeWindowAtom(xcb_connection_t *x)
    {
        static const xcb_atom_t atom = internAtom(x, "_NET_ACTIVE_WINDOW");
        return atom;
    }

    QPointer<QWidget> m_active;
    QPointer<QWidget> m_before;
    // The program has no window with the input: the user is in another program's window.
    bool m_away = true;
    bool m_used = false;
    quint64 m_inputs = 0;
    // Keys pressed anywhere on the screen (Alt+Tab to another program, which the window manager
    // takes and the program's windows never see, too).
    quint64 m_screenKeys = 0;
    quint8 m_rawPresses = 0;
    QList<QPointer<QWidget>> m_handOver;
    quint64 m_handOverInputs = 0;
    QElapsedTimer m_handOverClock;
    QTimer m_handOverTicks;
    QPointer<QWidget> m_asked;
    QElapsedTimer m_askClock;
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
    xcb_query_pointer_reply_t *pointer =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, xRoot(connection)), nullptr);
    const quint16 buttons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;
    const bool held = pointer != nullptr && (pointer->mask & buttons) != 0;
    std::free(pointer);
    return held;
}

}  // namespace kv::shell
