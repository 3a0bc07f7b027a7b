#pragma once

// The program on an X server of its own with openbox (with_window_manager.sh starts both), looked
// at through a connection of the test's own, as the window manager leaves the windows.
#include "admin/dlgimport.h"
#include "contractors/contractor_windows.h"
#include "contractors/record_list.h"
#include "contractors/dokswkon.h"
#include "core/dlgbazahaslo.h"
#include "core/dlguserhaslo.h"
#include "core/dlguserlista.h"
#include "core/login_dialogs.h"
#include "core/progress_window.h"
#include "dictionaries/dictionary_window.h"
#include "platform/controls/drvclick.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvnumber.h"
#include "platform/ui/qt_dialogs.h"
#include "registers/correspondence/dokkvkor.h"
#include "registers/other/dokkvupo.h"
#include "registers/purchase/dokzadok.h"
#include "registers/purchase/dokzazap.h"
#include "reports/rapexport.h"
#include "reports/rapprint.h"
#include "reports/rapview.h"
#include "scheduler/calendar/kartetr.h"
#include "scheduler/notes/dlgprzypo.h"
#include "scheduler/notes/dokkvter.h"
#include "shell/dlgparpakiet.h"
#include "shell/pickers.h"

#include "program_fixture.h"
#include "support/text.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QGuiApplication>
#include <QListWidget>
#include <QScopeGuard>
#include <QShortcut>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace kv::app {

using namespace test;

// The X server as the window manager keeps it, asked through a connection apart from Qt's.
class X11 {
public:
    X11() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // A window never shown, whose frame the window manager is asked about to learn that it
        // has handled every request sent before.
        m_probe = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_probe, m_root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_flush(m_connection);
    }
    ~X11() { xcb_disconnect(m_connection); }
    X11(const X11 &) = delete;
    X11 &operator=(const X11 &) = delete;

    bool connected() const { return !xcb_connection_has_error(m_connection); }
    // A window manager manages the screen.
    bool managed() { return !property(m_root, atom("_NET_SUPPORTING_WM_CHECK")).empty(); }

    // Returns once the window manager has handled what was sent to it before the call, by the
    // program too.
    bool sync()
    {
        if (auto *program = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            xcb_flush(program->connection());
        const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
        xcb_delete_property(m_connection, m_probe, extents);
        send(m_probe, atom("_NET_REQUEST_FRAME_EXTENTS"), {});
        return waitFor([this, extents] { return !property(m_probe, extents).empty(); });
    }
    // As sync(), the program held meanwhile: none of its events is taken in (for a step taken in
    // the middle of one of its own).
    bool syncHeld()
    {
        const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
        xcb_delete_property(m_connection, m_probe, extents);
        send(m_probe, atom("_NET_REQUEST_FRAME_EXTENTS"), {});
        QElapsedTimer clock;
        clock.start();
        while (property(m_probe, extents).empty()) {
            if (clock.elapsed() > 30000)
                return false;
            QThread::usleep(500);
        }
        return true;
    }

    // As sync(), and the program has taken in what came of it: every event that the server sent
    // it before has been handled.
    bool settle()
    {
        if (!sync())
            return false;
        if (auto *program = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            xcb_connection_t *own = program->connection();
            std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
        }
        // Twice: what the first pass takes in from the server (a close asked by the window
        // manager, an activation) is queued as the window system's event and handed to its window
        // in the next pass. Left queued, a close asked of a window a modal one blocks would reach
        // it once the modal one is gone, and close it.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return true;
    }

    // The window is minimised (the iconic state of the window manager's protocol).
    bool iconic(const QWidget &window)
    {
        const std::vector<quint32> state = property(window.winId(), atom("WM_STATE"));
        return !state.empty() && state.front() == 3;
    }
    // The window is on the screen.
    bool viewable(const QWidget &window) { return mapped(xcb_window_t(window.winId())); }
    // The size of the window on the server.
    QSize size(const QWidget &window)
    {
        auto *reply =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, xcb_window_t(window.winId())), nullptr);
        const QSize found = reply ? QSize(reply->width, reply->height) : QSize();
        std::free(reply);
        return found;
    }
    // The window manager offers the action on the window ("_NET_WM_ACTION_MAXIMIZE_VERT").
    bool allows(const QWidget &window, const char *action)
    {
        const std::vector<quint32> actions = property(window.winId(), atom("_NET_WM_ALLOWED_ACTIONS"));
        return std::find(actions.begin(), actions.end(), quint32(atom(action))) != actions.end();
    }
    // The windows the window manager manages, from the bottom of its stack to the top.
    std::vector<quint32> stacking() { return property(m_root, atom("_NET_CLIENT_LIST_STACKING")); }
    // Asks the window manager to minimise the window, as its title bar's button does, and to
    // bring it back, as its task list does.
    void minimise(const QWidget &window) { send(window.winId(), atom("WM_CHANGE_STATE"), {3}); }
    // A point of the window's title bar near its left end, where the title stands, as the window
    // manager draws it.
    QPoint titleBar(const QWidget &window)
    {
        const std::vector<quint32> extents = property(window.winId(), atom("_NET_FRAME_EXTENTS"));
        const int top = extents.size() == 4 ? int(extents[2]) : 0;
        return frameOf(window).topLeft() + QPoint(60, top / 2);
    }
    // The window manager's frame around the window, on the screen.
    QRect frameOf(const QWidget &window) { return geometry(frameWindow(window)); }
    // The centre of a button of the window's title bar, counted from its right end: openbox
    // draws them as small square windows of the title bar (its layout ends with minimise,
    // maximise and close), 0 is the rightmost.
    std::optional<QPoint> titleButton(const QWidget &window, int fromRight)
    {
        const QRect frame = frameOf(window);
        std::vector<QRect> buttons;
        for (const xcb_window_t part : children(frameWindow(window))) {
            const QRect title = geometry(part);
            if (!mapped(part) || title.width() < frame.width() / 2 || title.height() > 40)
                continue;
            for (const xcb_window_t button : children(part)) {
                const QRect square = geometry(button);
                if (mapped(button) && square.width() == square.height() && square.height() < title.height()
                    && square.width() > 4)
                    buttons.push_back(square.translated(title.topLeft() + frame.topLeft()));
            }
        }
        std::sort(buttons.begin(), buttons.end(), [](const QRect &a, const QRect &b) { return a.x() > b.x(); });
        if (fromRight >= int(buttons.size()))
            return std::nullopt;
        return buttons[std::size_t(fromRight)].center();
    }
    std::optional<QPoint> minimiseButton(const QWidget &window) { return titleButton(window, 2); }
    void activate(const QWidget &window) { send(window.winId(), atom("_NET_ACTIVE_WINDOW"), {2, XCB_CURRENT_TIME, 0}); }
    void activate(quint32 window) { send(window, atom("_NET_ACTIVE_WINDOW"), {2, XCB_CURRENT_TIME, 0}); }
    // The window the window manager gives the input to.
    quint32 focused()
    {
        const std::vector<quint32> active = property(m_root, atom("_NET_ACTIVE_WINDOW"));
        return active.empty() ? 0 : active.front();
    }
    // The window the X server gives the keyboard to, whatever the window manager tells.
    quint32 keyboard()
    {
        auto *reply = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const quint32 found = reply ? reply->focus : 0;
        std::free(reply);
        return found;
    }
    // A window of another program, shown on the screen: one the user goes to and comes back from.
    quint32 otherProgram()
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 40, 40, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const char title[] = "Inny program";
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof title - 1, title);
        xcb_map_window(m_connection, window);
        xcb_flush(m_connection);
        return window;
    }
    // Alt with a key as the user presses them (Alt+Tab: the window manager's switch to the
    // window used before; Alt+F4: its close of the active window). The key and Alt are let go
    // once the window manager took the keyboard at the press.
    void withAlt(xcb_keysym_t key)
    {
        const xcb_keycode_t alt = keycode(0xffe9);  // Alt_L
        const xcb_keycode_t pressed = keycode(key);
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, alt, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, pressed, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, pressed, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, alt, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection);
    }
    void altTab() { withAlt(0xff09); }
    // A key pressed and let go as the user types it, to whichever window has the keyboard.
    void key(xcb_keysym_t symbol)
    {
        const xcb_keycode_t pressed = keycode(symbol);
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, pressed, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, pressed, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection);
    }
    void altF4() { withAlt(0xffc1); }
    // The window system's word that the window got the input or lost it, as the X server sends it:
    // one that comes late reaches a window the program has hidden since.
    void focusIn(const QWidget &window) { focusEvent(window, XCB_FOCUS_IN); }
    void focusOut(const QWidget &window) { focusEvent(window, XCB_FOCUS_OUT); }
    // A key pressed and let go on the keyboard: it goes to the window that has the input on the
    // server, whichever window the program takes for its active one.
    void press(xcb_keysym_t key)
    {
        const xcb_keycode_t pressed = keycode(key);
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, pressed, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, pressed, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection);
    }
    void escape() { press(0xff1b); }
    // Asks the window manager to close the window, as its title bar's close button does.
    void close(const QWidget &window) { send(window.winId(), atom("_NET_CLOSE_WINDOW"), {XCB_CURRENT_TIME, 2}); }
    // A click of the mouse's left button at a point of the screen, as the user's mouse gives it:
    // the window manager sees it first.
    void click(const QPoint &global)
    {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, qint16(global.x()),
                            qint16(global.y()), 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection);
    }
    // The same click with the button held as a hand holds it: the window manager and the program
    // have answered the press when it is let go.
    void slowClick(const QPoint &global)
    {
        pressButton(global);
        settle();
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 120)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        releaseButton();
    }
    // The left button pressed at a point of the screen and held; let go by releaseButton().
    void pressButton(const QPoint &global)
    {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, qint16(global.x()),
                            qint16(global.y()), 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection);
    }
    void releaseButton()
    {
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection);
    }

private:
    // The window manager's window that holds the window and its decorations.
    xcb_window_t frameWindow(const QWidget &window)
    {
        xcb_window_t frame = xcb_window_t(window.winId());
        for (;;) {
            auto *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, frame), nullptr);
            const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_NONE);
            std::free(tree);
            if (parent == XCB_NONE || parent == m_root)
                return frame;
            frame = parent;
        }
    }
    std::vector<xcb_window_t> children(xcb_window_t window)
    {
        auto *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        std::vector<xcb_window_t> found;
        if (tree != nullptr) {
            const xcb_window_t *first = xcb_query_tree_children(tree);
            found.assign(first, first + xcb_query_tree_children_length(tree));
        }
        std::free(tree);
        return found;
    }
    // The window's place in its parent and its size, border included.
    QRect geometry(xcb_window_t window)
    {
        auto *reply = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        const QRect found = reply ? QRect(reply->x, reply->y, reply->width + 2 * reply->border_width,
                                          reply->height + 2 * reply->border_width)
                                  : QRect();
        std::free(reply);
        return found;
    }
    bool mapped(xcb_window_t window)
    {
        auto *reply = xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return shown;
    }
    xcb_keycode_t keycode(xcb_keysym_t symbol)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto *reply = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, quint8(count)), nullptr);
        xcb_keycode_t found = 0;
        if (reply != nullptr) {
            const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(reply);
            for (int i = 0; found == 0 && i < count * reply->keysyms_per_keycode; ++i) {
                if (symbols[i] == symbol)
                    found = xcb_keycode_t(setup->min_keycode + i / reply->keysyms_per_keycode);
            }
        }
        std::free(reply);
        return found;
    }
    void focusEvent(const QWidget &window, quint8 type)
    {
        xcb_focus_in_event_t event{};
        event.response_type = type;
        event.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
        event.event = xcb_window_t(window.winId());
        event.mode = XCB_NOTIFY_MODE_NORMAL;
        xcb_send_event(m_connection, 0, event.event, XCB_EVENT_MASK_FOCUS_CHANGE,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
    }
    xcb_atom_t atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }
    std::vector<quint32> property(WId window, xcb_atom_t name)
    {
        auto *reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, xcb_window_t(window), name, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
        std::vector<quint32> values;
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }
    void send(WId window, xcb_atom_t type, std::vector<quint32> data)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = xcb_window_t(window);
        message.type = type;
        data.resize(5);
        std::copy(data.begin(), data.end(), message.data.data32);
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(m_connection);
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    xcb_window_t m_probe = 0;
};

class WindowManagerTest : public ProgramTest {
protected:
    WindowManagerTest()
    {
        EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through with_window_manager.sh";
        EXPECT_TRUE(x.connected() && waitFor([this] { return x.managed(); })) << "no window manager";
    }

    // The program started on its database, its main window shown by the window manager.
    void startShown()
    {
        start();
        ASSERT_TRUE(waitFor([this] { return shownByManager(window()); }));
    }
    bool shownByManager(QWidget &w)
    {
        return w.windowHandle() && w.windowHandle()->isExposed() && x.viewable(w) && !x.iconic(w);
    }
    // The registers of the documents, made before the program starts.
    void createDocumentRegisters()
    {
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        test::createDocumentRegisters(d, dialogs);
    }
    void openLetters() { ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+L")))); }
    void openCalendar() { ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+T")))); }
    // A new letter's editor, opened from the correspondence list and shown by the window manager;
    // null when it did not show.
    registers::dokKVKOR *newLetter()
    {
        openLetters();
        pressKey(window().windows().find(QStringLiteral("karKVKOR")), Qt::Key_Insert);
        auto *letter = window().windows().findAs<registers::dokKVKOR>(QStringLiteral("dokKVKOR"));
        return letter != nullptr && waitFor([this, letter] { return shownByManager(*letter); }) ? letter : nullptr;
    }

    // The print dialog of the contractors' list, opened by its keys; null when it did not show.
    reports::rapPrint *contractorsPrint()
    {
        if (!pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+K")))
            || !pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+P"))))
            return nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *found = dynamic_cast<reports::rapPrint *>(w); found && w->isVisible())
                return found;
        }
        return nullptr;
    }

    // The item of "Okno" that ends with the caption, as the menu lists it when it opens.
    QAction *windowMenuItem(const QString &caption)
    {
        QMenu *menu = window().menu(QStringLiteral("mnuOkno"));
        Q_EMIT menu->aboutToShow();
        for (QAction *item : menu->actions()) {
            if (!item->isSeparator() && item->text().endsWith(u' ' + caption))
                return item;
        }
        return nullptr;
    }

    // The window is above the other in the window manager's stack.
    bool above(const QWidget &upper, const QWidget &lower)
    {
        const std::vector<quint32> stack = x.stacking();
        const auto at = [&stack](const QWidget &w) {
            return std::find(stack.begin(), stack.end(), quint32(w.winId())) - stack.begin();
        };
        return at(upper) > at(lower) && at(upper) < qsizetype(stack.size());
    }
    // A point of the window behind that the window over it leaves free: near one of its corners,
    // or on the main window's status bar, where a click runs nothing.
    std::optional<QPoint> freePoint(const QWidget &behind, const QWidget &over)
    {
        const QRect covered = over.frameGeometry();
        const QRect frame = behind.geometry();
        std::vector<QPoint> points{frame.topLeft() + QPoint(8, 8), frame.bottomLeft() + QPoint(8, -8),
                                   frame.topRight() + QPoint(-8, 8), frame.bottomRight() + QPoint(-8, -8)};
        if (&behind == &window()) {
            const QStatusBar *bar = window().statusBar();
            points.clear();
            for (const int x : {20, bar->width() / 2, bar->width() - 40})
                points.push_back(bar->mapToGlobal(QPoint(x, bar->height() / 2)));
        }
        for (const QPoint &p : points) {
            if (!covered.contains(p))
                return p;
        }
        return std::nullopt;
    }
    // The window becomes the active one once the window manager has answered, however busy the
    // machine.
    static bool activeSoon(const QWidget *window)
    {
        return waitFor([window] { return QApplication::activeWindow() == window; });
    }

    // The window stands where it stood, its frame and all, once the window manager placed it.
    ::testing::AssertionResult backWhereItStood(QWidget &w, const QRect &frame)
    {
        if (waitFor([&w, &frame] { return w.frameGeometry() == frame; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << w.windowTitle().toStdString() << " at " << w.frameGeometry().x() << ","
                                             << w.frameGeometry().y() << " instead of " << frame.x() << "," << frame.y();
    }

    // What the user sees of the program: its windows on the screen from the bottom of the window
    // manager's stack to the top, the active one, the field with the focus, its text, its
    // selection and the cursor.
    std::string seen()
    {
        std::string shown = "windows:";
        for (const quint32 id : x.stacking()) {
            const QWidget *w = QWidget::find(WId(id));
            if (w != nullptr && x.viewable(*w) && !x.iconic(*w))
                shown += " [" + str(w->windowTitle()) + "]";
        }
        const QWidget *active = QApplication::activeWindow();
        shown += "; active: " + (active ? str(active->windowTitle()) : std::string("none"));
        QWidget *field = QApplication::focusWidget();
        shown += "; field: " + (field ? str(field->objectName()) + " " + field->metaObject()->className() : std::string("none"));
        if (auto *line = qobject_cast<QLineEdit *>(field)) {
            shown += " \"" + str(line->text()) + "\" selected \"" + str(line->selectedText()) + "\" from "
                + std::to_string(line->selectionStart()) + ", cursor " + std::to_string(line->cursorPosition());
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(field)) {
            const QTextCursor cursor = text->textCursor();
            shown += " \"" + str(text->toPlainText()) + "\" selected \"" + str(cursor.selectedText()) + "\", cursor "
                + std::to_string(cursor.position());
        }
        return shown;
    }

    X11 x;
};

}  // namespace kv::app
