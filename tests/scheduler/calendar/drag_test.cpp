// Notes dragged as a user drags them: the button pressed, the pointer moved and the button
// released by real pointer events of the X server (its test extension), under a window manager,
// so that Qt's own drag loop runs between the press and the release.
#include "calendar_windows_fixture.h"
#include "support/text.h"

#include <QAbstractNativeEventFilter>
#include <QCalendarWidget>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cmath>
#include <thread>

using namespace kv;
using namespace kv::scheduler;
using kv::test::CalendarWindowsTest;

namespace {

// Counts the pointer's events (moves, presses and releases, of the core protocol or of the input
// extension) as the program takes them in from the X server.
class PointerEventsTaken : public QAbstractNativeEventFilter {
public:
    PointerEventsTaken()
    {
        if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            xcb_connection_t *c = x11->connection();
            const char name[] = "XInputExtension";
            if (xcb_query_extension_reply_t *r = xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr)) {
                m_input = r->present ? r->major_opcode : 0;
                std::free(r);
            }
        }
        qGuiApp->installNativeEventFilter(this);
    }
    ~PointerEventsTaken() override { qGuiApp->removeNativeEventFilter(this); }
    PointerEventsTaken(const PointerEventsTaken &) = delete;
    PointerEventsTaken &operator=(const PointerEventsTaken &) = delete;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *e = static_cast<const xcb_generic_event_t *>(message);
        switch (e->response_type & ~0x80) {
        case XCB_MOTION_NOTIFY:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: ++count; break;
        case XCB_GE_GENERIC: {
            // The input extension's button press (4), release (5) and motion (6).
            const auto *g = reinterpret_cast<const xcb_ge_generic_event_t *>(e);
            if (m_input != 0 && g->extension == m_input && g->event_type >= 4 && g->event_type <= 6)
                ++count;
            break;
        }
        default: break;
        }
        return false;
    }

    std::atomic<int> count = 0;

private:
    quint8 m_input = 0;
};

// Presses the left button at the first point, moves the pointer through the others in steps and
// releases it at the last one, from a thread of its own with a connection of its own to the X
// server, while the test's thread runs the program's events (and the drag loop among them). Each
// event is sent once the program has taken in the one before, so that none is merged with the
// next and every point of the path is seen.
void dragAlong(const QList<QPoint> &path)
{
    PointerEventsTaken taken;
    std::atomic<bool> done = false;
    std::thread pointer([&path, &done, &taken] {
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // Where the pointer is: a move there gives the program no event to wait for.
        QPoint pointerAt;
        if (xcb_query_pointer_reply_t *r = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr)) {
            pointerAt = QPoint(r->root_x, r->root_y);
            std::free(r);
        }
        // Sends the event and waits until the program has taken it in, however busy the machine.
        const auto send = [c, &taken](uint8_t kind, uint8_t detail, xcb_window_t window, const QPoint &p,
                                      bool answered) {
            const int before = taken.count.load();
            xcb_test_fake_input(c, kind, detail, XCB_CURRENT_TIME, window, qint16(p.x()), qint16(p.y()), 0);
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (answered && taken.count.load() == before && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        const auto move = [&send, &pointerAt, root](const QPoint &p) {
            send(XCB_MOTION_NOTIFY, 0, root, p, p != pointerAt);
            pointerAt = p;
        };
        const auto button = [&send](bool down) {
            send(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_NONE, {}, true);
        };
        move(path.first());
        button(true);
        QPoint at = path.first();
        for (const QPoint &next : path.mid(1)) {
            const int steps = std::max(1, int(std::hypot(next.x() - at.x(), next.y() - at.y()) / 8));
            for (int i = 1; i <= steps; ++i)
                move(at + (next - at) * i / steps);
            at = next;
        }
        button(false);
        xcb_disconnect(c);
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&done] { return done.load(); }, 60000));
    pointer.join();
    // The program has taken in the release, and the drop with it.
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
                xcb_connection_t *own = x11->connection();
                std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
            }
            QCoreApplication::processEvents();
            return QGuiApplication::mouseButtons() == Qt::NoButton;
        },
        30000));
}

class CalendarDragTest : public CalendarWindowsTest {
protected:
    void SetUp() override
    {
        CalendarWindowsTest::SetUp();
        settings.ZalegleStatus = QStringLiteral("1;");
    }

    // The calendar shown as a window of its own, placed by the window manager.
    std::unique_ptr<karTETER> shown()
    {
        auto k = calendar();
        k->show();
        // Active once the window manager has placed it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(k.get()));
        k->KarRefreshCalendar(false, false);
        return k;
    }

    // The middle of a cell on the screen.
    static QPoint at(QTableWidget *t, int row, int column)
    {
        return t->viewport()->mapToGlobal(t->visualRect(t->model()->index(row, column)).center());
    }

    QString stored(const QString &numer)
    {
        return database
            .scalar(QStringLiteral("SELECT Data || ' ' || Godz FROM kvter WHERE Indrte = ? AND Numer = ?"), {rejestr, numer})
            .toString();
    }
};

// A note dragged to another day and band of the week, and a note of the overdue list dragged onto
// the week: each takes the day and band it was dropped on; the list emptied marks nothing.
TEST_F(CalendarDragTest, NotesDraggedOntoTheWeekTakeTheDayAndBand)
{
    add(QStringLiteral("1"), QDate(2025, 3, 6), QStringLiteral("10:00:00"), QStringLiteral("w tygodniu"));
    add(QStringLiteral("2"), QDate(2025, 2, 20), QStringLiteral("10:00:00"), QStringLiteral("zaległa"));
    auto k = shown();
    ASSERT_EQ(k->aktDatapocz(), QDate(2025, 3, 3));
    ASSERT_EQ(k->overdue().rows.size(), 1);

    dragAlong({at(k->gridTERMI, labelRow(*k, QStringLiteral("10:00")), 4), at(k->gridTERMI, labelRow(*k, QStringLiteral("12:00")), 5)});
    EXPECT_EQ(str(stored(QStringLiteral("1"))), "2025-03-07 12:00:00");

    dragAlong({at(k->gridZALEG, 1, 1), at(k->gridTERMI, labelRow(*k, QStringLiteral("9:00")), 3)});
    EXPECT_EQ(str(stored(QStringLiteral("2"))), "2025-03-05 09:00:00");
    EXPECT_TRUE(k->overdue().rows.isEmpty());
    EXPECT_TRUE(k->gridZALEG->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_TRUE(str(questions.script.messages().join(u'|')).empty()) << str(questions.script.messages().join(u'|'));
}

// A note dragged onto the month view lands on the day under the pointer, highlighted as the day the
// drop takes: a day of the month shown, and a day of the next month (drawn grey) reached across
// other grey days, the month shown staying as it was all the while; after a drop on a grey day the
// day chosen before the drag is chosen and highlighted again.
TEST_F(CalendarDragTest, NotesDroppedOnTheMonthViewTakeTheDayUnderThePointer)
{
    add(QStringLiteral("3"), QDate(2025, 3, 6), QStringLiteral("10:00:00"), QStringLiteral("na 20 marca"));
    add(QStringLiteral("4"), QDate(2025, 3, 7), QStringLiteral("11:00:00"), QStringLiteral("na 4 kwietnia"));
    auto k = shown();
    auto *month = k->kalData->findChild<QTableView *>();
    ASSERT_NE(month, nullptr);
    ASSERT_EQ(k->kalData->monthShown(), 3);
    // The days by their numbers: those of March, then (in the last row) those of April.
    const auto day = [month](int number, bool lastRow) {
        const QAbstractItemModel *m = month->model();
        for (int r = lastRow ? m->rowCount() - 1 : 0; r < m->rowCount(); ++r) {
            for (int c = 0; c < m->columnCount(); ++c) {
                if (m->index(r, c).data().toString() == QString::number(number))
                    return month->viewport()->mapToGlobal(month->visualRect(m->index(r, c)).center());
            }
        }
        ADD_FAILURE() << "no day " << number;
        return QPoint();
    };
    int pages = 0;
    QObject::connect(k->kalData, &QCalendarWidget::currentPageChanged, k.get(), [&pages] { ++pages; });
    // The day highlighted when the note is dropped, seen before the calendar takes the drop: its
    // number, and whether it stands in the last row.
    struct Highlight final : QObject {
        QTableView *month = nullptr;
        QString atDrop;
        QString now() const
        {
            const QModelIndexList cells = month->selectionModel()->selectedIndexes();
            if (cells.size() != 1)
                return QStringLiteral("%1 cells").arg(cells.size());
            return cells.first().data().toString()
                + (cells.first().row() == month->model()->rowCount() - 1 ? QStringLiteral(" in the last row") : QString());
        }
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Drop)
                atDrop = now();
            return false;
        }
    } highlight;
    highlight.month = month;
    month->viewport()->installEventFilter(&highlight);

    dragAlong({at(k->gridTERMI, labelRow(*k, QStringLiteral("10:00")), 4), day(13, false), day(20, false)});
    EXPECT_EQ(str(stored(QStringLiteral("3"))), "2025-03-20 10:00:00");
    EXPECT_EQ(str(highlight.atDrop), "20");

    // The grey days are not chosen: the day chosen before the drag is chosen again, not one the
    // path crossed in the month shown.
    const QDate chosen = k->kalData->selectedDate();
    dragAlong({at(k->gridTERMI, labelRow(*k, QStringLiteral("11:00")), 5), day(27, false), day(1, true), day(2, true),
               day(5, true), day(4, true)});
    EXPECT_EQ(str(stored(QStringLiteral("4"))), "2025-04-04 11:00:00");
    EXPECT_EQ(str(highlight.atDrop), "4 in the last row") << "the highlight is not where the note lands";
    EXPECT_EQ(k->kalData->selectedDate(), chosen);
    EXPECT_EQ(str(highlight.now()), str(QString::number(chosen.day()))) << "the chosen day is not highlighted again";
    EXPECT_EQ(pages, 0);
    EXPECT_EQ(k->kalData->monthShown(), 3);
    EXPECT_TRUE(str(questions.script.messages().join(u'|')).empty()) << str(questions.script.messages().join(u'|'));
}

}  // namespace
