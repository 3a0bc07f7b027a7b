// The main window and the windows over it under a real window manager: the program on an X
// server of its own with openbox (with_window_manager.sh starts both), looked at through a
// connection of the test's own, as the window manager leaves the windows.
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
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvnumber.h"
#include "platform/ui/qt_dialogs.h"
#include "registers/correspondence/dokkvkor.h"
#include "registers/other/dokkvupo.h"
#include "registers/purchase/dokzadok.h"
#include "registers/purchase/dokzazap.h"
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
#include <QTest>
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
namespace {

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
    bool viewable(const QWidget &window)
    {
        auto *reply = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, xcb_window_t(window.winId())), nullptr);
        const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return shown;
    }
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
    void activate(const QWidget &window) { send(window.winId(), atom("_NET_ACTIVE_WINDOW"), {2, XCB_CURRENT_TIME, 0}); }
    void activate(quint32 window) { send(window, atom("_NET_ACTIVE_WINDOW"), {2, XCB_CURRENT_TIME, 0}); }
    // The window the window manager gives the input to.
    quint32 focused()
    {
        const std::vector<quint32> active = property(m_root, atom("_NET_ACTIVE_WINDOW"));
        return active.empty() ? 0 : active.front();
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
    void altF4() { withAlt(0xffc1); }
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

private:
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
    // The window becomes the active one soon: the window manager answers at once.
    static bool activeSoon(const QWidget *window)
    {
        QElapsedTimer clock;
        clock.start();
        while (QApplication::activeWindow() != window && clock.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return QApplication::activeWindow() == window;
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

    // How the user leaves the program and comes back to it.
    struct Way {
        const char *name;
        std::function<void()> leave;
        std::function<bool()> left;
        std::function<void(QWidget &waiting)> comeBack;
    };
    std::vector<Way> ways()
    {
        return {
            {"the main window minimised and brought back by the window manager",
             [this] { x.minimise(window()); }, [this] { return x.iconic(window()) && !x.viewable(window()); },
             [this](QWidget &) { x.activate(window()); }},
            {"the main window minimised by the program and brought back by the window manager",
             [this] { window().showMinimized(); }, [this] { return x.iconic(window()) && !x.viewable(window()); },
             [this](QWidget &) { x.activate(window()); }},
            // A window manager's answers to a restore come in any order, some of them late: here
            // the input goes to the window the user was in, then to the main window again.
            {"the main window brought back with the input given late to it",
             [this] { x.minimise(window()); }, [this] { return x.iconic(window()) && !x.viewable(window()); },
             [this](QWidget &waiting) {
                 x.activate(window());
                 waitFor([&] { return !window().isMinimized() && QApplication::activeWindow() == &waiting; });
                 x.activate(window());
             }},
            {"another program made active, then Alt+Tab",
             [this] { x.activate(m_other); }, [this] { return x.focused() == m_other && QApplication::activeWindow() == nullptr; },
             [this](QWidget &) { x.altTab(); }},
        };
    }

    // Takes the user away from the program by `way` and back while `window` waits with what was
    // typed in it, then checks that the program is seen as it was, and runs `finish` (which
    // closes the window). Each step runs from the event loop, as the user's actions do; a window
    // that goes meanwhile ends the steps, and awayAndBackDone() stays false.
    void awayAndBack(QWidget &window, const Way &way, std::function<void()> finish)
    {
        m_awayDone = false;
        const QPointer<QWidget> kept(&window);
        const auto before = std::make_shared<std::string>();
        const auto step = [kept](std::function<void()> action) {
            QTimer::singleShot(0, [kept, action = std::move(action)] {
                if (!kept.isNull())
                    action();
            });
        };
        step([this, kept, before, &way, step, finish = std::move(finish)] {
            ASSERT_TRUE(x.settle());
            *before = seen();
            way.leave();
            ASSERT_TRUE(waitFor(way.left)) << "not left: " << seen();
            ASSERT_TRUE(x.settle());
            step([this, kept, before, &way, step, finish] {
                way.comeBack(*kept);
                waitFor([this, kept] { return !kept.isNull() && shownByManager(*kept) && QApplication::activeWindow() != nullptr; });
                ASSERT_FALSE(kept.isNull());
                ASSERT_TRUE(x.settle());
                step([this, kept, before, finish] {
                    // The window manager's and the program's answers may take a moment.
                    QElapsedTimer clock;
                    clock.start();
                    while (!(x.settle() && seen() == *before) && clock.elapsed() < 3000)
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                    EXPECT_EQ(seen(), *before);
                    finish();
                    m_awayDone = true;
                });
            });
        });
    }
    bool awayAndBackDone() const { return m_awayDone; }

    X11 x;
    quint32 m_other = 0;
    bool m_awayDone = false;
};

// With an editor open over the main window, a list or the calendar opened from the main window
// makes the editor step aside; the window manager does not take its owner, the main window,
// along (a minimised owned window minimises its owner with it). "Okno" brings the editor back
// where it stood.
TEST_F(WindowManagerTest, AnEditorStepsAsideForAListAndTheMainWindowStays)
{
    createDocumentRegisters();
    startShown();
    createRegister(QStringLiteral("mnuNarzKreTermin"), QStringLiteral("Spotkania"));
    struct Case {
        const char *editorName;
        std::function<void()> openEditor;
        const char *keys;
    };
    const Case cases[] = {
        {"dokKVKOR",
         [this] {
             openLetters();
             pressKey(window().windows().find(QStringLiteral("karKVKOR")), Qt::Key_Insert);
         },
         "Ctrl+L"},
        {"dokKVTER",
         [this] {
             openCalendar();
             window().windows().findAs<scheduler::karTETER>(QStringLiteral("karTETER"))->cmdNowy->click();
         },
         "Ctrl+T"},
        {"dokZADOK",
         [this] {
             ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
             pressKey(window().windows().find(QStringLiteral("karZADOK")), Qt::Key_Insert);
         },
         "Ctrl+L"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.editorName);
        c.openEditor();
        QWidget *editor = window().windows().find(QString::fromLatin1(c.editorName));
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(waitFor([this, editor] { return shownByManager(*editor); }));
        ASSERT_TRUE(x.settle());
        const QRect frame = editor->frameGeometry();

        ASSERT_TRUE(pressShortcut(window(), QKeySequence(QString::fromLatin1(c.keys))));
        ASSERT_TRUE(x.sync());
        EXPECT_FALSE(x.iconic(window()));
        EXPECT_TRUE(x.viewable(window()));
        EXPECT_FALSE(x.viewable(*editor));

        QAction *item = windowMenuItem(editor->windowTitle());
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_TRUE(waitFor([this, editor] { return shownByManager(*editor); }));
        ASSERT_TRUE(x.sync());
        EXPECT_TRUE(shownByManager(window()));
        EXPECT_TRUE(backWhereItStood(*editor, frame));
        EXPECT_EQ(windowMenuItem(editor->windowTitle()), nullptr) << "listed once it is back";
        editor->close();
    }
}

// A picker or a dictionary brought back alone through "Okno" brings back the window it works
// for, which stepped aside with it: the editor that receives the picker's choice, the editor the
// dictionary stands over. Each comes back where it stood, the one chosen in front.
TEST_F(WindowManagerTest, AWindowComesBackWithTheWindowItWorksFor)
{
    createDocumentRegisters();
    startShown();

    // The contractor picker of a letter's editor.
    registers::dokKVKOR *letter = newLetter();
    ASSERT_NE(letter, nullptr);
    letter->cmdWpiszKon->click();
    QWidget *picker = window().windows().find(QStringLiteral("dajSWKON"));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(waitFor([this, picker] { return shownByManager(*picker); }));
    ASSERT_TRUE(x.settle());
    const QRect letterFrame = letter->frameGeometry();
    const QRect pickerFrame = picker->frameGeometry();
    openLetters();
    ASSERT_TRUE(x.sync());
    ASSERT_FALSE(x.viewable(*letter) || x.viewable(*picker));
    QAction *item = windowMenuItem(picker->windowTitle());
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(waitFor([this, letter, picker] { return shownByManager(*picker) && shownByManager(*letter); }))
        << "the letter's editor stays hidden";
    EXPECT_TRUE(backWhereItStood(*picker, pickerFrame));
    EXPECT_TRUE(backWhereItStood(*letter, letterFrame));
    EXPECT_TRUE(waitFor([picker] { return QApplication::activeWindow() == picker; }));
    picker->close();
    letter->close();

    // A dictionary opened from a purchase document's editor, waiting over it. Stepping aside
    // hides it, which ends its modal run: it stays open all the same, to be brought back.
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
    pressKey(window().windows().find(QStringLiteral("karZADOK")), Qt::Key_Insert);
    auto *document = window().windows().findAs<registers::dokZADOK>(QStringLiteral("dokZADOK"));
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(waitFor([this, document] { return shownByManager(*document); }));
    QPointer<dictionaries::DictionaryWindow> dictionary;
    QRect documentFrame;
    QRect dictionaryFrame;
    bool looked = false;
    // Brought back once its run ended (below), then closed: chosen in "Okno" itself, and, once it
    // stepped aside again, with the editor it stands over.
    const auto bringBack = [&] {
        const auto done = qScopeGuard([&looked] { looked = true; });
        for (QWidget *chosen : {static_cast<QWidget *>(dictionary.data()), static_cast<QWidget *>(document)}) {
            ASSERT_FALSE(dictionary.isNull()) << "the dictionary went when it stepped aside";
            SCOPED_TRACE(chosen->windowTitle().toStdString());
            QAction *back = windowMenuItem(chosen->windowTitle());
            ASSERT_NE(back, nullptr);
            back->trigger();
            EXPECT_TRUE(waitFor([&] { return shownByManager(*dictionary) && shownByManager(*document); }))
                << "one of the two stays hidden";
            EXPECT_TRUE(backWhereItStood(*dictionary, dictionaryFrame));
            EXPECT_TRUE(backWhereItStood(*document, documentFrame));
            openLetters();
            ASSERT_TRUE(x.sync());
        }
        ASSERT_FALSE(dictionary.isNull());
        BringBack(*dictionary);
        dictionary->button(QStringLiteral("cmdZamknij"))->click();
    };
    whenModal<dictionaries::DictionaryWindow>([&](dictionaries::DictionaryWindow &shown) {
        dictionary = &shown;
        ASSERT_TRUE(waitFor([&] { return shownByManager(shown); }));
        ASSERT_TRUE(x.settle());
        documentFrame = document->frameGeometry();
        dictionaryFrame = shown.frameGeometry();
        openLetters();
        ASSERT_TRUE(x.sync());
        EXPECT_FALSE(x.viewable(*document) || x.viewable(shown));
        // Its run ends once this returns: the run's loop sees the hiding and ends, and the
        // dictionary, still open, is waited for in a run of its own. The first wait for events
        // after this one is that run's (the waits above look for events without waiting).
        QObject::connect(
            QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &shown,
            [&bringBack] { QTimer::singleShot(0, bringBack); }, Qt::SingleShotConnection);
    });
    // Insert in the payment form's box opens its dictionary; the call returns once it is closed.
    auto *insert = document->paymentFormBox()->findChild<QShortcut *>();
    ASSERT_NE(insert, nullptr);
    Q_EMIT insert->activated();
    EXPECT_TRUE(waitFor([&looked] { return looked; }));
    EXPECT_TRUE(dictionary.isNull());
    document->close();
}

// A dictionary opened modally from a window stands over that window: a click on the window behind
// leaves the dictionary in front with the input, and a click on its "Zamknij" closes it. So for
// Insert on "Przekazano do" of the other documents' editor (which stays in front of the main
// window itself) and for "Definiuj dokumenty..." of the register wizards.
TEST_F(WindowManagerTest, ADictionaryStaysInFrontOfTheWindowThatOpenedIt)
{
    createDocumentRegisters();
    startShown();
    struct Case {
        const char *name;
        std::function<QWidget *()> open;          // the window the dictionary is opened from
        std::function<void(QWidget &)> dictionary;  // opens it
    };
    const auto wizard = [this](const char *command, const char *name) {
        return [this, command, name]() -> QWidget * {
            window().runCommand(QString::fromLatin1(command));
            for (QWidget *shown : QApplication::topLevelWidgets()) {
                if (shown->isVisible() && shown->objectName() == QLatin1String(name))
                    return shown;
            }
            return nullptr;
        };
    };
    const auto defineDocuments = [](QWidget &opened) {
        auto *button = opened.findChild<QPushButton *>(QStringLiteral("cmdDokumenty"));
        ASSERT_NE(button, nullptr);
        button->click();
    };
    const Case cases[] = {
        {"Insert on \"Przekazano do\" of the other documents' editor",
         [this]() -> QWidget * {
             EXPECT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+I"))));
             pressKey(window().windows().find(QStringLiteral("karKVUPO")), Qt::Key_Insert);
             return window().windows().find(QStringLiteral("dokKVUPO"));
         },
         [](QWidget &editor) { QTest::keyClick(static_cast<registers::dokKVUPO &>(editor).cmbIndkom, Qt::Key_Insert); }},
        {"\"Definiuj dokumenty...\" of the purchase register wizard", wizard("mnuNarzKreDokzak", "kreRejzak"),
         defineDocuments},
        {"\"Definiuj dokumenty...\" of the other documents' register wizard", wizard("mnuNarzKreUpowaz", "kreRejupo"),
         defineDocuments},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *owner = c.open();
        ASSERT_NE(owner, nullptr);
        ASSERT_TRUE(waitFor([this, owner] { return shownByManager(*owner); }));
        // The main window, clicked, stays behind the window that it opened.
        ASSERT_TRUE(x.settle());
        x.click(window().mapToGlobal(QPoint(window().width() - 20, window().height() / 2)));
        ASSERT_TRUE(x.settle());
        EXPECT_TRUE(above(*owner, window())) << "behind the main window";
        x.activate(*owner);
        ASSERT_TRUE(activeSoon(owner));

        bool looked = false;
        whenModal<dictionaries::DictionaryWindow>([&](dictionaries::DictionaryWindow &dictionary) {
            const QPointer<QWidget> open(&dictionary);
            const auto done = qScopeGuard([&] {
                looked = true;
                if (!open.isNull() && open->isVisible())
                    open->close();
            });
            ASSERT_TRUE(waitFor([&] { return shownByManager(dictionary); }));
            ASSERT_TRUE(x.settle());
            const std::optional<QPoint> free = freePoint(*owner, dictionary);
            ASSERT_TRUE(free.has_value()) << "the dictionary covers the whole window";
            x.click(*free);
            ASSERT_TRUE(x.settle());
            EXPECT_TRUE(above(dictionary, *owner)) << "the dictionary went behind";
            EXPECT_TRUE(activeSoon(&dictionary))
                << "the dictionary lost the input to "
                << (QApplication::activeWindow() ? str(QApplication::activeWindow()->windowTitle()) : std::string("none"));
            QPushButton *close = dictionary.button(QStringLiteral("cmdZamknij"));
            const QPointer<QWidget> shown(&dictionary);
            x.click(close->mapToGlobal(close->rect().center()));
            EXPECT_TRUE(waitFor([&] { return shown.isNull() || !shown->isVisible(); })) << "\"Zamknij\" does nothing";
        });
        c.dictionary(*owner);
        EXPECT_TRUE(waitFor([&looked] { return looked; }));
        ASSERT_TRUE(x.settle());
        EXPECT_TRUE(activeSoon(owner)) << "the window does not take input again";
        owner->close();
    }
}

// A window opened over another stays in front of the window that opened it, and of the main
// window: a click on either leaves it shown above them, and a modal one keeps the input. So for a
// dictionary of the main menu, the pickers of the editors (a picker kept between requests follows
// the window that asks it) and the report preview, which keeps its maximise button.
TEST_F(WindowManagerTest, AWindowStaysInFrontOfTheWindowThatOpenedIt)
{
    createDocumentRegisters();
    startShown();
    createRegister(QStringLiteral("mnuNarzKreTermin"), QStringLiteral("Spotkania"));
    // Clicks the opener, then the main window, beside the window; it stays in front of both.
    const auto staysInFront = [this](QWidget &opener, QWidget &over, bool modal) {
        ASSERT_TRUE(waitFor([&] { return shownByManager(over); }));
        for (QWidget *behind : {&opener, static_cast<QWidget *>(&window())}) {
            ASSERT_TRUE(x.settle());
            const std::optional<QPoint> free = freePoint(*behind, over);
            ASSERT_TRUE(free.has_value()) << "the window covers the one behind";
            x.click(*free);
            ASSERT_TRUE(x.settle());
            EXPECT_TRUE(above(over, *behind)) << "behind " << str(behind->windowTitle());
            EXPECT_TRUE(shownByManager(over));
            if (modal) {
                EXPECT_TRUE(activeSoon(&over)) << "the input went to "
                    << (QApplication::activeWindow() ? str(QApplication::activeWindow()->windowTitle()) : std::string("none"));
            }
        }
    };
    // The picker asked by the window; with `outlived`, the asking window closes first and the
    // picker stays in front of the main window.
    const auto picker = [this, staysInFront](QWidget &asking, const QString &name, const std::function<void()> &ask,
                                             bool outlived = false) {
        ask();
        QWidget *shown = window().windows().find(name);
        ASSERT_NE(shown, nullptr);
        staysInFront(asking, *shown, false);
        if (outlived) {
            const QPointer<QWidget> gone(&asking);
            asking.close();
            ASSERT_TRUE(waitFor([&gone] { return gone.isNull(); }));
            staysInFront(window(), *shown, false);
        }
        shown->close();
    };
    struct Case {
        const char *name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a dictionary of the main menu",
         [&] {
             window().runCommand(QStringLiteral("mnuSloGrupyKon"));
             QWidget *dictionary = window().windows().find(QStringLiteral("sloSWGKO"));
             ASSERT_NE(dictionary, nullptr);
             staysInFront(window(), *dictionary, false);
             dictionary->close();
         }},
        {"the contractor picker of a letter's editor, asked again by a second editor that then closes",
         [&] {
             registers::dokKVKOR *letter = newLetter();
             ASSERT_NE(letter, nullptr);
             picker(*letter, QStringLiteral("dajSWKON"), [letter] { letter->cmdWpiszKon->click(); });
             ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
             pressKey(window().windows().find(QStringLiteral("karZADOK")), Qt::Key_Insert);
             auto *document = window().windows().findAs<registers::dokZADOK>(QStringLiteral("dokZADOK"));
             ASSERT_NE(document, nullptr);
             ASSERT_TRUE(waitFor([this, document] { return shownByManager(*document); }));
             picker(*document, QStringLiteral("dajSWKON"), [document] {
                 for (QPushButton *button : document->findChildren<QPushButton *>()) {
                     if (button->toolTip() == QStringLiteral("Wybierz kontrahenta"))
                         button->click();
                 }
             }, true);
             letter->close();
         }},
        {"the representative picker of a note's editor",
         [&] {
             openCalendar();
             window().windows().findAs<scheduler::karTETER>(QStringLiteral("karTETER"))->cmdNowy->click();
             auto *note = window().windows().findAs<scheduler::dokKVTER>(QStringLiteral("dokKVTER"));
             ASSERT_NE(note, nullptr);
             ASSERT_TRUE(waitFor([this, note] { return shownByManager(*note); }));
             picker(*note, QStringLiteral("dajSWPKO"), [note] { note->cmdWpiszPrzed->click(); });
             note->close();
         }},
        {"the purchase document picker asked by a letter's editor",
         [&] {
             registers::dokKVKOR *letter = newLetter();
             ASSERT_NE(letter, nullptr);
             picker(*letter, QStringLiteral("dajZADOK"), [this, letter] {
                 QWidget *shown = window().windows().findOrCreate(QStringLiteral("dajZADOK"), letter);
                 ASSERT_NE(dynamic_cast<shell::Picker *>(shown), nullptr);
                 dynamic_cast<shell::Picker *>(shown)->setParentWindow(letter);
                 shown->showNormal();
             });
             letter->close();
         }},
        {"the report preview of the print dialog of the contractors",
         [&] {
             database().execute(QStringLiteral("INSERT INTO swkon (Indgko, nazwa, Indoso, Datazap) SELECT MIN(Indgko), "
                                               "'Hurtownia Papieru', 'AD', CURRENT_TIMESTAMP FROM swgko"));
             reports::rapPrint *print = contractorsPrint();
             ASSERT_NE(print, nullptr) << dialogs.messages().join(u'|').toStdString();
             bool looked = false;
             whenModal<reports::rapView>([&](reports::rapView &preview) {
                 const auto done = qScopeGuard([&] {
                     looked = true;
                     preview.reject();
                 });
                 // Made smaller, as a user makes it, to leave the windows behind to click on.
                 ASSERT_TRUE(waitFor([&] { return shownByManager(preview); }));
                 preview.setGeometry(QRect(QPoint(0, 0), QSize(360, 280)));
                 staysInFront(*print, preview, true);
                 EXPECT_TRUE(x.allows(preview, "_NET_WM_ACTION_MAXIMIZE_VERT")) << "the preview lost its maximise button";
             });
             ASSERT_GT(print->lstSzablon->ListCount(), 0);
             print->lstSzablon->setListIndex(0);
             print->cmdPodglad->click();
             EXPECT_TRUE(waitFor([&looked] { return looked; })) << dialogs.messages().join(u'|').toStdString();
             print->close();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

// After the login that follows a restore, and after "Zmień użytkownika" to a user without a
// password, the main window is active, as after the start's login: its keys work at once, Ctrl+K
// opening the contractors. The login list is the program's own, clicked as a user clicks.
TEST_F(WindowManagerTest, TheMainWindowIsActiveAfterALogin)
{
    startShown();
    database().execute(QStringLiteral("INSERT INTO dboso (Indoso, Imie, Nazwisko, Admin, Aktywny) "
                                      "VALUES ('JK', 'Jan', 'Kowalski', 0, -1)"));
    database().execute(QStringLiteral("INSERT INTO dbupr (Indoso, Indprg, Poziom) VALUES ('JK', 'KV', 'E+W')"));
    const QString copies = dir.file(QStringLiteral("kopie"));
    QDir().mkpath(copies);
    const QString copy = QDir(copies).filePath(QStringLiteral("Kopia firma.kvb"));
    db::copyDatabase(path, copy);
    core::RegValueSave(core::DatabasesKey() + QStringLiteral("\\firma"), QStringLiteral("Kopia folder"), copies);
    core::DialogLoginPrompter prompter(session);
    session.prompter = &prompter;
    core::ProgressWindow progress(session);
    session.progress = &progress;
    const auto atExit = qScopeGuard([this] {
        session.prompter = &login;
        session.progress = nullptr;
    });
    // The user chosen in the login list, each "OK" clicked; the administrator of the restored copy,
    // who has no password there, sets a new one.
    const auto clickWhenShown = [this](QWidget &dialog, QPushButton *button) {
        ASSERT_TRUE(waitFor([&] { return shownByManager(dialog); }));
        ASSERT_TRUE(x.settle());
        x.click(button->mapToGlobal(button->rect().center()));
    };
    const auto logIn = [this, clickWhenShown](const QString &symbol) {
        whenModal<core::dlgUserLista>([this, symbol, clickWhenShown](core::dlgUserLista &list) {
            ASSERT_TRUE(waitFor([&] { return shownByManager(list); }));
            for (int row = 0; row < list.lstUzyt->count(); ++row) {
                if (list.lstUzyt->item(row)->data(Qt::UserRole).toString() == symbol)
                    list.lstUzyt->setCurrentRow(row);
            }
            whenModal<core::dlgUserHaslo>([symbol, clickWhenShown](core::dlgUserHaslo &password) {
                if (symbol == u"AD") {
                    whenModal<core::dlgBazaHaslo>([clickWhenShown](core::dlgBazaHaslo &newPassword) {
                        newPassword.txtOpis->setText(QStringLiteral("Hasło-2"));
                        newPassword.txtHaslo->setText(QStringLiteral("Hasło-2"));
                        clickWhenShown(newPassword, newPassword.cmdOk);
                    });
                }
                password.txtHaslo->setText(symbol == u"AD" ? QStringLiteral("Hasło-1") : QString());
                clickWhenShown(password, password.cmdOk);
            });
            ASSERT_TRUE(x.settle());
            x.click(list.cmdOk->mapToGlobal(list.cmdOk->rect().center()));
        });
    };
    struct Case {
        const char *name;
        const char *user;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"the restore", "AD",
         [this, &copy] {
             window().closeAllWindows();
             dialogs.queueText(copy);
             dialogs.queue(ui::Button::Yes);  // replace?
             window().runCommand(QStringLiteral("mnuNarzOdtworz"));
         }},
        {"\"Zmień użytkownika\"", "JK", [this] { window().runCommand(QStringLiteral("mnuNarzZmienUzyt")); }},
    };
    for (const Case &c : cases) {
        // A race lost now and then: each is done a few times.
        for (int attempt = 1; attempt <= 3; ++attempt) {
            SCOPED_TRACE(std::string(c.name) + ", attempt " + std::to_string(attempt));
            logIn(QString::fromUtf8(c.user));
            c.run();
            ASSERT_EQ(session.user.Indoso, QString::fromUtf8(c.user));
            ASSERT_TRUE(x.settle());
            EXPECT_TRUE(activeSoon(&window()))
                << "active: "
                << (QApplication::activeWindow() ? str(QApplication::activeWindow()->windowTitle()) : std::string("none"));
            QTest::keyClick(&window(), Qt::Key_K, Qt::ControlModifier);
            QWidget *contractors = window().windows().find(QStringLiteral("karSWKON"));
            EXPECT_NE(contractors, nullptr) << "Ctrl+K did nothing";
            if (contractors != nullptr)
                contractors->close();
        }
    }
}

// OK in "Parametry programu" leaves the maximised window as the window manager keeps it: the
// window lays itself out in the size it has on the screen, and its status bar stays in sight.
TEST_F(WindowManagerTest, TheStatusBarStaysAfterTheProgramParameters)
{
    startShown();
    ASSERT_TRUE(x.settle());
    ASSERT_TRUE(window().isMaximized());
    ASSERT_EQ(window().size(), x.size(window()));
    whenModal<shell::dlgParPakiet>([](shell::dlgParPakiet &parameters) { parameters.cmdOk->click(); });
    window().runCommand(QStringLiteral("mnuParPakiet"));
    ASSERT_TRUE(x.settle());
    EXPECT_EQ(window().size(), x.size(window()))
        << window().height() << " high in the program, " << x.size(window()).height() << " on the screen";
    const QStatusBar *bar = window().statusBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_LE(bar->mapTo(&window(), QPoint(0, bar->height())).y(), x.size(window()).height());
}

// The calendar behind a list while the main window was minimised fills its area when it comes to
// the front after the window came back, through the window manager or the reminder's
// "« Program".
TEST_F(WindowManagerTest, TheCalendarGridFillsItsAreaAfterTheWindowComesBack)
{
    startShown();
    createRegister(QStringLiteral("mnuNarzKreKoresp"), QStringLiteral("Przychodząca"));
    createRegister(QStringLiteral("mnuNarzKreTermin"), QStringLiteral("Spotkania"));
    const auto fills = [](const QTableWidget &grid) {
        int width = 0;
        for (int c = 0; c < grid.columnCount(); ++c)
            width += grid.columnWidth(c);
        int height = 0;
        for (int r = 0; r < grid.rowCount(); ++r)
            height += grid.rowHeight(r);
        const QSize area = grid.viewport()->size();
        return width >= area.width() * 9 / 10 && height >= area.height() * 9 / 10;
    };
    const std::pair<const char *, std::function<void()>> restores[] = {
        {"the window manager", [this] { x.activate(window()); }},
        {"« Program", [this] { window().mnuTrayRestore_Click(); }},
    };
    for (const auto &[how, restore] : restores) {
        SCOPED_TRACE(how);
        openCalendar();
        auto *calendar = window().windows().findAs<scheduler::karTETER>(QStringLiteral("karTETER"));
        ASSERT_NE(calendar, nullptr);
        ASSERT_TRUE(waitFor([&fills, calendar] { return fills(*calendar->gridTERMI); }));
        openLetters();

        x.minimise(window());
        ASSERT_TRUE(waitFor([this] { return x.iconic(window()) && window().isMinimized(); }));
        restore();
        ASSERT_TRUE(waitFor([this] { return shownByManager(window()) && !window().isMinimized(); }));
        openCalendar();
        EXPECT_TRUE(waitFor([&fills, calendar] { return fills(*calendar->gridTERMI); }))
            << "the grid's area is " << calendar->gridTERMI->viewport()->width() << " by "
            << calendar->gridTERMI->viewport()->height();
    }
}

// The calendar keeps the focus where the user left it, in the notes grid beside an overdue list
// holding a note, through the automatic refresh's ticks and the reminder's "« Program", with
// the main window on the screen or minimised: "Nowy" then proposes the day of the chosen cell.
TEST_F(WindowManagerTest, TheCalendarKeepsItsFocusThroughTheRefreshAndTheReminder)
{
    {
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        const QString status = d.scalar(QStringLiteral("SELECT MIN(Indstt) FROM swstt")).toString();
        core::RegValueSave(core::ProgKey() + QStringLiteral("\\Kolory Terminarz"), QStringLiteral("Zalegle - status"),
                           status + u';');
    }
    startShown();
    session.program.settings.AutoRefresh = QStringLiteral("1");
    createRegister(QStringLiteral("mnuNarzKreTermin"), QStringLiteral("Spotkania"));
    // An overdue note of yesterday and a note of today whose time has come.
    const QDateTime now = QDateTime::currentDateTime();
    for (const auto &[numer, day] : {std::pair{"1", now.date().addDays(-1)}, std::pair{"2", now.date()}}) {
        database().execute(
            QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Godz, Rok, Miesiac, Datazap, Tresc, Indstt, Indoso) "
                           "VALUES ((SELECT MAX(Indrte) FROM swrte), ?, ?, '00:00:00', ?, ?, ?, 'Spotkanie', "
                           "(SELECT MIN(Indstt) FROM swstt), 'AD')"),
            {QString::fromLatin1(numer), day, day.year(), day.month(), now});
    }
    openCalendar();
    auto *calendar = window().windows().findAs<scheduler::karTETER>(QStringLiteral("karTETER"));
    ASSERT_NE(calendar, nullptr);
    ASSERT_FALSE(calendar->overdue().rows.isEmpty());
    const QDate chosen = calendar->aktDatapocz().addDays(2);

    for (const bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "minimised" : "on the screen");
        calendar->gridTERMI->setFocus();
        calendar->gridTERMI->setCurrentCell(3, 3);
        ASSERT_TRUE(x.settle());
        ASSERT_EQ(QApplication::focusWidget(), calendar->gridTERMI);
        // The refresh comes every other tick of a one-minute setting.
        for (int tick = 0; tick < 2; ++tick)
            window().AutoRefreshTick();
        EXPECT_EQ(QApplication::focusWidget(), calendar->gridTERMI) << "after the refresh";

        if (minimised) {
            x.minimise(window());
            ASSERT_TRUE(waitFor([this] { return x.iconic(window()) && window().isMinimized(); }));
        }
        window().minuteTick();
        auto *reminder = window().windows().findAs<scheduler::dlgPrzypo>(QStringLiteral("dlgPrzypo"));
        ASSERT_NE(reminder, nullptr);
        ASSERT_TRUE(waitFor([this, reminder] { return shownByManager(*reminder); }));
        x.activate(*reminder);
        ASSERT_TRUE(waitFor([reminder] { return QApplication::activeWindow() == reminder; }));
        QTest::mouseClick(reminder->cmdProgram, Qt::LeftButton);
        ASSERT_TRUE(waitFor([this] { return QApplication::activeWindow() == &window(); }));
        ASSERT_TRUE(x.settle());
        EXPECT_EQ(calendar->focusWidget(), calendar->gridTERMI);
        EXPECT_EQ(QApplication::focusWidget(), calendar->gridTERMI);

        QTest::mouseClick(calendar->cmdNowy, Qt::LeftButton);
        auto *editor = window().windows().findAs<scheduler::dokKVTER>(QStringLiteral("dokKVTER"));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->txtData->date(), chosen);
        editor->close();
        ASSERT_TRUE(x.settle());
    }
}

// A picker's editor and the questions it asks stay in front of the window the picker works for:
// in "Wpisz kontrahenta" of a letter, a contractor corrected, another row of the picker clicked,
// "Tak" to saving the changes and then the question about another user's save of the contractor.
// Each question stands over the contractor's editor, and the window manager keeps the picker and
// its editor above the letter's editor, where they dropped behind it, out of sight.
TEST_F(WindowManagerTest, APickersEditorStaysInFrontThroughItsQuestions)
{
    createDocumentRegisters();
    {
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        for (const auto &[id, name] : {std::pair{7, "Hurtownia"}, std::pair{8, "Drukarnia"}})
            d.execute(QStringLiteral("INSERT INTO swkon (indkon, Nazwa, Indoso, Datazap, Indgko) "
                                     "VALUES (?, ?, 'AD', ?, (SELECT MIN(Indgko) FROM swgko))"),
                      {id, QString::fromLatin1(name), QDateTime::currentDateTime()});
    }
    // The questions in Qt's message boxes, as the program asks them.
    ui::QtDialogService boxes;
    program.reset();
    session.dialogs = &boxes;
    program = std::make_unique<app::Program>(session);
    startShown();

    registers::dokKVKOR *letter = newLetter();
    ASSERT_NE(letter, nullptr);
    letter->cmdWpiszKon->click();
    auto *picker = window().windows().findAs<contractors::dajSWKON>(QStringLiteral("dajSWKON"));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(waitFor([this, picker] { return shownByManager(*picker); }));
    picker->KarSetRow(7);
    picker->cmdPopraw_Click();
    auto *editor = window().windows().findAs<contractors::dokSWKON>(QStringLiteral("dokSWKON"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(waitFor([this, editor] { return shownByManager(*editor); }));
    ASSERT_EQ(editor->id(), 7);
    editor->nameBox()->setPlainText(QStringLiteral("Hurtownia Nowak"));
    // Another user saves the contractor meanwhile.
    QProcess other;
    other.start(QStringLiteral(KV_OTHER_USER),
                {path, QStringLiteral("UPDATE swkon SET Nazwa = 'Hurtownia JK', Indoso = 'JK', "
                                      "Datazap = '2026-03-12 10:15:00' WHERE indkon = 7")});
    ASSERT_TRUE(other.waitForFinished(60000));
    ASSERT_EQ(other.readAllStandardOutput().trimmed(), QByteArray("done"));

    // The windows from the bottom of the window manager's stack to the top: whether the picker
    // and the editor stand above the letter.
    const auto inFront = [this, letter, picker, editor] {
        const std::vector<quint32> stack = x.stacking();
        const auto at = [&stack](const QWidget *w) {
            return std::find(stack.begin(), stack.end(), quint32(w->winId())) - stack.begin();
        };
        return at(picker) > at(letter) && at(editor) > at(letter) && at(editor) < qsizetype(stack.size());
    };
    // Each question as it shows: what it asks, the window it stands over, the picker and the
    // editor in front meanwhile; "Tak" to both.
    struct Asked {
        QString text;
        QWidget *over;
        bool inFront;
    };
    std::vector<Asked> asked;
    QPointer<QMessageBox> seen;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr || box == seen || !box->isVisible())
            return;
        seen = box;
        const bool managed = waitFor([this, box] { return shownByManager(*box); }) && x.settle();
        asked.push_back({box->text(), box->parentWidget() ? box->parentWidget()->window() : nullptr, managed && inFront()});
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == u"&Tak")
                button->click();
        }
    });
    answer.start();

    // The click on the other row makes the picker the active window, as the window manager does.
    x.activate(*picker);
    ASSERT_TRUE(waitFor([picker] { return QApplication::activeWindow() == picker; }));
    QTableView *rows = picker->grid();
    const QRect row = rows->visualRect(picker->model()->index(picker->model()->findRow({8}), 1));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    ASSERT_TRUE(waitFor([editor] { return editor->id() == 8; }));
    answer.stop();

    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(str(asked[0].text), "Dane zostały zmienione. Zapisać zmiany?");
    EXPECT_TRUE(asked[1].text.startsWith(QStringLiteral("Kontrahent nr 7 został zapisany przez innego użytkownika (JK)")))
        << str(asked[1].text);
    for (const Asked &a : asked) {
        SCOPED_TRACE(str(a.text));
        EXPECT_EQ(a.over, editor) << "over " << (a.over ? str(a.over->windowTitle()) : "no window");
        EXPECT_TRUE(a.inFront) << "the picker or its editor behind the letter";
    }
    ASSERT_TRUE(x.settle());
    EXPECT_TRUE(inFront()) << "the picker or its editor behind the letter once the questions were answered";
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT Nazwa FROM swkon WHERE indkon = 7")).toString(), u"Hurtownia Nowak");
    editor->close();
    picker->close();
    letter->close();
}


// Every window that waits over the main window with what the user typed in it comes back as it
// was when the user goes away from the program and back: the main window minimised (by the
// window manager or by the program) and brought back, or another program made active and Alt+Tab
// back. The same windows in the same stacking, the same one active, the same field with the
// focus, its text and its selection; closing the window then still asks about what was typed, a
// dictionary stores the entry, and digits typed over the settlement's selected amount replace it.
TEST_F(WindowManagerTest, AWindowOverTheMainWindowComesBackAsItWas)
{
    createDocumentRegisters();
    {
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        const QDate today = QDate::currentDate();
        d.execute(QStringLiteral("INSERT INTO swkon (indkon, Nazwa, Indoso, Datazap, Indgko) "
                                 "VALUES (7, 'Hurtownia', 'AD', ?, (SELECT MIN(Indgko) FROM swgko))"),
                  {QDateTime::currentDateTime()});
        d.execute(QStringLiteral("INSERT INTO swdza (Inddok, Nazwa) VALUES ('FV', 'Faktura VAT')"));
        d.execute(QStringLiteral("UPDATE swrza SET Dokumenty = 'FV;'"));
        d.execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, Data, Rok, Miesiac, Datazap, Dotyczy, Inddok, Numdok, "
                                 "Datawyst, Indoso, Wskzam, Indkon, Indwal, WartBrutto, Zaplacono) "
                                 "SELECT MIN(Indrza), '1', ?, ?, ?, ?, 'Faktura', 'FV', 'FV 1', ?, 'AD', 0, 7, 'PLN', "
                                 "1230000, 0 FROM swrza"),
                  {today, today.year(), today.month(), QDateTime::currentDateTime(), today});
    }
    m_other = x.otherProgram();
    startShown();
    const auto stored = [this](const QString &sql) { return database().scalar(sql).toString().toStdString(); };
    // Each opens its window, types into it and calls awayAndBack with what closes it; then
    // checks what the closing kept.
    struct Case {
        const char *name;
        std::function<void(const Way &)> run;
    };
    const auto newEntry = [this](dictionaries::DictionaryWindow &dictionary, const QString &name) {
        ASSERT_TRUE(waitFor([&] { return shownByManager(dictionary); }));
        dictionary.button(QStringLiteral("cmdNowy"))->click();
        ASSERT_TRUE(x.settle());
        QTest::keyClicks(QApplication::focusWidget(), name);
    };
    // Closes the window with the answer queued for its question; a window that goes on closing
    // is gone before the next case looks for its kind.
    const auto closeAnswering = [this](QWidget &w, ui::Button answer) {
        dialogs.clear();
        dialogs.queue(answer);
        const QPointer<QWidget> closed(&w);
        const bool deleted = w.testAttribute(Qt::WA_DeleteOnClose);
        w.close();
        if (deleted) {
            EXPECT_TRUE(waitFor([&closed] { return closed.isNull(); }));
        }
    };
    const QString question = QStringLiteral("Dane zostały zmienione. Zapisać zmiany?");
    int entries = 0;
    const Case cases[] = {
        {"a dictionary opened by Insert in the other documents' editor",
         [&](const Way &way) {
             ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+I"))));
             pressKey(window().windows().find(QStringLiteral("karKVUPO")), Qt::Key_Insert);
             auto *editor = window().windows().findAs<registers::dokKVUPO>(QStringLiteral("dokKVUPO"));
             ASSERT_NE(editor, nullptr);
             ASSERT_TRUE(waitFor([this, editor] { return shownByManager(*editor); }));
             const QString name = QStringLiteral("Sekretariat %1").arg(++entries);
             whenModal<dictionaries::DictionaryWindow>([&](dictionaries::DictionaryWindow &dictionary) {
                 newEntry(dictionary, name);
                 awayAndBack(dictionary, way, [&] { closeAnswering(dictionary, ui::Button::Yes); });
             });
             QTest::keyClick(editor->cmbIndkom, Qt::Key_Insert);
             EXPECT_TRUE(awayAndBackDone()) << "the dictionary went";
             EXPECT_EQ(str(dialogs.messages().join(u'|')), str(question));
             EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM swkom WHERE nazwa = '%1'").arg(name)), "1");
             closeAnswering(*editor, ui::Button::No);
         }},
        {"a dictionary of the main menu",
         [&](const Way &way) {
             window().runCommand(QStringLiteral("mnuSloGrupyKon"));
             auto *dictionary = window().windows().findAs<dictionaries::DictionaryWindow>(QStringLiteral("sloSWGKO"));
             ASSERT_NE(dictionary, nullptr);
             const QString name = QStringLiteral("Hurtownie %1").arg(++entries);
             newEntry(*dictionary, name);
             awayAndBack(*dictionary, way, [&] { closeAnswering(*dictionary, ui::Button::Yes); });
             EXPECT_TRUE(waitFor([this] { return awayAndBackDone(); })) << "the dictionary went";
             EXPECT_EQ(str(dialogs.messages().join(u'|')), str(question));
             EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM swgko WHERE nazwa = '%1'").arg(name)), "1");
         }},
        {"the contractor picker of a letter's editor",
         [&](const Way &way) {
             registers::dokKVKOR *letter = newLetter();
             ASSERT_NE(letter, nullptr);
             letter->cmdWpiszKon->click();
             auto *picker = window().windows().findAs<contractors::RecordListBase>(QStringLiteral("dajSWKON"));
             ASSERT_NE(picker, nullptr);
             ASSERT_TRUE(waitFor([&] { return shownByManager(*picker) && QApplication::activeWindow() == picker; }));
             picker->box(0)->setFocus();
             QTest::keyClicks(picker->box(0), QStringLiteral("Hurt"));
             awayAndBack(*picker, way, [picker] { picker->close(); });
             EXPECT_TRUE(waitFor([this] { return awayAndBackDone(); })) << "the picker went";
             closeAnswering(*letter, ui::Button::No);
         }},
        {"a letter's editor",
         [&](const Way &way) {
             registers::dokKVKOR *letter = newLetter();
             ASSERT_NE(letter, nullptr);
             ASSERT_TRUE(activeSoon(letter));
             // A number typed, then a date begun.
             letter->txtNumdok->setFocus();
             QTest::keyClicks(letter->txtNumdok, QStringLiteral("FV 12"));
             letter->txtData->setFocus(Qt::TabFocusReason);
             QTest::keyClicks(letter->txtData, QStringLiteral("15.0"));
             awayAndBack(*letter, way, [&] { closeAnswering(*letter, ui::Button::No); });
             EXPECT_TRUE(waitFor([this] { return awayAndBackDone(); })) << "the editor went";
             EXPECT_EQ(str(dialogs.messages().join(u'|')), str(question));
         }},
        {"the settlement of a purchase document",
         [&](const Way &way) {
             ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+D"))));
             whenModal<registers::dokZAZAP>([&](registers::dokZAZAP &settlement) {
                 ASSERT_TRUE(waitFor([&] { return shownByManager(settlement); }));
                 ASSERT_TRUE(activeSoon(&settlement));
                 ASSERT_EQ(QApplication::focusWidget(), settlement.paidBox());
                 settlement.paidBox()->selectAll();
                 awayAndBack(settlement, way, [&settlement] {
                     QTest::keyClicks(settlement.paidBox(), QStringLiteral("500,00"));
                     settlement.okButton()->click();
                 });
             });
             ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+R"))));
             EXPECT_TRUE(awayAndBackDone()) << "the settlement went";
             EXPECT_EQ(stored(QStringLiteral("SELECT Zaplacono FROM zadok WHERE Numer = '1'")), "5000000");
         }},
        {"the report preview of the contractors' print dialog",
         [&](const Way &way) {
             reports::rapPrint *print = contractorsPrint();
             ASSERT_NE(print, nullptr);
             whenModal<reports::rapView>([&](reports::rapView &preview) {
                 ASSERT_TRUE(waitFor([&] { return shownByManager(preview) && preview.CRView->pageCount() > 0; }));
                 awayAndBack(preview, way, [&preview] { preview.reject(); });
             });
             print->lstSzablon->setListIndex(0);
             print->cmdPodglad->click();
             EXPECT_TRUE(awayAndBackDone()) << "the preview went";
             print->close();
         }},
        {"the import of contractors",
         [&](const Way &way) {
             whenModal<admin::dlgImport>([&](admin::dlgImport &import) {
                 ASSERT_TRUE(waitFor([&] { return shownByManager(import); }));
                 ASSERT_TRUE(activeSoon(&import));
                 import.txtPlik->setFocus();
                 QTest::keyClicks(import.txtPlik, QStringLiteral("kontrahenci.txt"));
                 awayAndBack(import, way, [&import] { import.reject(); });
             });
             window().runCommand(QStringLiteral("mnuNarzImport"));
             EXPECT_TRUE(awayAndBackDone()) << "the import went";
         }},
    };
    for (const Way &way : ways()) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + way.name);
            c.run(way);
            // A case that failed half way leaves the main window as the next one expects it.
            if (x.iconic(window()))
                x.activate(window());
            ASSERT_TRUE(waitFor([this] { return shownByManager(window()); }));
            ASSERT_TRUE(x.settle());
        }
    }
}

// A dictionary opened by Insert in an editor, with a new entry typed in it, asks "Dane zostały
// zmienione. Zapisać zmiany?" however the user closes it: "Zamknij", the title bar's close button,
// Alt+F4. "Anuluj" keeps it open with the entry, "Tak" stores the entry. Closing the window it
// stands over, or the main window, does nothing while it waits; Esc ("Anuluj") drops the entry
// and keeps the window open, without a question.
TEST_F(WindowManagerTest, ADictionaryWithATypedEntryAsksHoweverItIsClosed)
{
    createDocumentRegisters();
    startShown();
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+I"))));
    pressKey(window().windows().find(QStringLiteral("karKVUPO")), Qt::Key_Insert);
    auto *editor = window().windows().findAs<registers::dokKVUPO>(QStringLiteral("dokKVUPO"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(waitFor([this, editor] { return shownByManager(*editor); }));
    const QString question = QStringLiteral("Dane zostały zmienione. Zapisać zmiany?");
    struct Case {
        const char *name;
        std::function<void(dictionaries::DictionaryWindow &)> close;
        bool asks;
    };
    const Case cases[] = {
        {"\"Zamknij\"",
         [this](dictionaries::DictionaryWindow &d) {
             QPushButton *button = d.button(QStringLiteral("cmdZamknij"));
             x.click(button->mapToGlobal(button->rect().center()));
         },
         true},
        {"the title bar's close button", [this](dictionaries::DictionaryWindow &d) { x.close(d); }, true},
        {"Alt+F4", [this](dictionaries::DictionaryWindow &) { x.altF4(); }, true},
        {"the editor closed", [this, editor](dictionaries::DictionaryWindow &) { x.close(*editor); }, false},
        {"the main window closed", [this](dictionaries::DictionaryWindow &) { x.close(window()); }, false},
        {"Esc", [](dictionaries::DictionaryWindow &d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
    };
    int entries = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("Sekretariat %1").arg(++entries);
        bool looked = false;
        whenModal<dictionaries::DictionaryWindow>([&](dictionaries::DictionaryWindow &dictionary) {
            const QPointer<QWidget> open(&dictionary);
            const auto done = qScopeGuard([&] {
                looked = true;
                dialogs.clear();
                dialogs.queue(ui::Button::No);
                if (!open.isNull() && open->isVisible())
                    open->close();
            });
            ASSERT_TRUE(waitFor([&] { return shownByManager(dictionary); }));
            dictionary.button(QStringLiteral("cmdNowy"))->click();
            QTest::keyClicks(QApplication::focusWidget(), name);
            auto *typed = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            ASSERT_NE(typed, nullptr);
            ASSERT_TRUE(x.settle() && activeSoon(&dictionary));
            for (const ui::Button answer : {ui::Button::Cancel, ui::Button::Yes}) {
                if (!c.asks && answer == ui::Button::Yes)
                    break;
                dialogs.clear();
                dialogs.queue(answer);
                c.close(dictionary);
                ASSERT_TRUE(x.settle());
                QTest::qWait(50);
                if (answer == ui::Button::Yes) {
                    EXPECT_EQ(str(dialogs.messages().join(u'|')), str(question));
                    EXPECT_TRUE(waitFor([&] { return open.isNull() || !open->isVisible(); })) << "still open";
                    return;
                }
                EXPECT_EQ(str(dialogs.messages().join(u'|')), c.asks ? str(question) : "");
                ASSERT_FALSE(open.isNull()) << "closed without a question";
                EXPECT_TRUE(shownByManager(dictionary));
                // Esc drops the entry: the box shows the list's entry again.
                EXPECT_EQ(typed->text() == name, c.name != std::string("Esc")) << str(typed->text());
            }
            EXPECT_TRUE(shownByManager(*editor) && shownByManager(window()));
        });
        QTest::keyClick(editor->cmbIndkom, Qt::Key_Insert);
        EXPECT_TRUE(waitFor([&looked] { return looked; }));
        EXPECT_EQ(str(database().scalar(QStringLiteral("SELECT COUNT(*) FROM swkom WHERE nazwa = ?"), {name}).toString()),
                  c.asks ? "1" : "0");
    }
    dialogs.clear();
    dialogs.queue(ui::Button::No);
    editor->close();
}

// The reminder window can be neither maximised nor minimised: it asks the window manager for
// neither, and a window manager that offers the minimise all the same (openbox does for every
// window it decorates) finds it back in sight at once, where it went out of sight with no place
// in the task bar to bring it back from.
TEST_F(WindowManagerTest, TheReminderCanBeNeitherMinimisedNorMaximised)
{
    startShown();
    createRegister(QStringLiteral("mnuNarzKreTermin"), QStringLiteral("Spotkania"));
    const QDateTime now = QDateTime::currentDateTime();
    database().execute(
        QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Godz, Rok, Miesiac, Datazap, Tresc, Indstt, Indoso) "
                       "VALUES ((SELECT MAX(Indrte) FROM swrte), '1', ?, '00:00:00', ?, ?, ?, 'Spotkanie', "
                       "(SELECT MIN(Indstt) FROM swstt), 'AD')"),
        {now.date(), now.date().year(), now.date().month(), now});
    window().minuteTick();
    auto *reminder = window().windows().findAs<scheduler::dlgPrzypo>(QStringLiteral("dlgPrzypo"));
    ASSERT_NE(reminder, nullptr);
    ASSERT_TRUE(waitFor([this, reminder] { return shownByManager(*reminder); }));
    ASSERT_TRUE(x.settle());
    EXPECT_FALSE(x.allows(*reminder, "_NET_WM_ACTION_MAXIMIZE_VERT"));
    EXPECT_TRUE(x.allows(*reminder, "_NET_WM_ACTION_CLOSE"));
    x.minimise(*reminder);
    ASSERT_TRUE(x.sync());
    EXPECT_TRUE(waitFor([this, reminder] { return shownByManager(*reminder) && !reminder->isMinimized(); }))
        << "the reminder stays minimised";
    reminder->close();
}

}  // namespace
}  // namespace kv::app
