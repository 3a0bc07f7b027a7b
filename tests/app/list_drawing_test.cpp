// What the lists of the main window show on the screen after the main window's commands change
// them: the program on an X server with a window manager, its screen read back.
#include "lists/list_window.h"
#include "platform/grid/sums_row.h"

#include "program_fixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

class ListDrawingTest : public ProgramTest {
protected:
    void SetUp() override
    {
        {
            db::Database d;
            d.open(path);
            d.setCatalog(&schema::catalog());
            createDocumentRegisters(d, dialogs);
            d.execute(QStringLiteral("INSERT INTO swrte (nazwa, rodzaj, Indoso, NumAuto, NumSzablon) "
                                     "VALUES ('Biuro', 'P', '--;', 0, 'Numer')"));
        }
        start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }
};

// Whether the screen shows the widget as it draws itself now.
bool onScreen(QWidget *w)
{
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
    return screen.convertToFormat(QImage::Format_RGB32) == w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// "Sumuj" by its key, after the calendar was opened, shows the sums row of every list that has one
// at once, and takes it away: the main window stayed as it was, without the row, until a click.
TEST_F(ListDrawingTest, TheSumsRowIsOnTheScreenAsSoonAsItIsSwitchedOn)
{
    ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+T"))));
    for (const auto &[command, name] : {std::pair{"mnuKarFaktury", "karZADOK"}, std::pair{"mnuKarKores", "karKVKOR"},
                                        std::pair{"mnuKarUpowaz", "karKVUPO"}, std::pair{"mnuKarTerkar", "karKVTER"}}) {
        window().runCommand(QString::fromLatin1(command));
        auto *list = dynamic_cast<lists::ListWindow *>(window().windows().find(QString::fromLatin1(name)));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+S"))));
        ASSERT_TRUE(list->sumsVisible());
        QWidget *cells = list->sumsRow()->cells()->viewport();
        EXPECT_TRUE(QTest::qWaitFor([cells] { return onScreen(cells); }, 5000)) << name;
        // Off again: the list without the row (the purchase list with its pane of rates) on the screen.
        ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+S"))));
        ASSERT_FALSE(list->sumsVisible());
        EXPECT_TRUE(QTest::qWaitFor([list] { return onScreen(list); }, 5000)) << name;
    }
}

}  // namespace
}  // namespace kv::test
