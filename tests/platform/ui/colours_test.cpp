/*
 * Checks the colours that read-only input boxes take on across the whole application, and that a
 * box gets its own palette back when they no longer apply. The look is shared state: the fixture
 * sets it before a test and clears it afterwards, so it does not reach other tests. A box takes
 * the colours when its style polishes it, which is why the tests call ensurePolished() and show no
 * window. The order of making a box read-only, marking it and polishing it is therefore part of
 * what is tested.
 */
#include "platform/ui/colours.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextBrowser>
#include <QTextEdit>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace kv::ui {
namespace {

const QColor kBackground(255, 255, 225);
const QColor kText(110, 110, 110);

class ReadOnlyLookTest : public ::testing::Test {
protected:
    ReadOnlyLookTest() { setReadOnlyFieldsLook(kBackground, kText); }
    // Default QColor objects are invalid and stand for "no colour set", so this switches the look
    // off.
    ~ReadOnlyLookTest() override { setReadOnlyFieldsLook({}, {}); }
};

// Where a style sheet's "background-color" and "color" would put the colours, in every state of
// the box (a disabled read-only box too).
void expectLook(const QWidget &box, const char *name)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
            EXPECT_EQ(box.palette().color(group, role), kBackground) << name << " group " << group << " role " << role;
        for (const QPalette::ColorRole role :
             {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::PlaceholderText})
            EXPECT_EQ(box.palette().color(group, role), kText) << name << " group " << group << " role " << role;
    }
}

TEST_F(ReadOnlyLookTest, BoxesReadOnlyWhenShownTakeTheColoursAndOthersKeepTheirs)
{
    struct Case {
        const char *name;
        std::function<QWidget *(bool readOnly)> make;
    };
    const Case cases[] = {
        {"line box",
         [](bool readOnly) {
             auto *box = new QLineEdit;
             box->setReadOnly(readOnly);
             return box;
         }},
        {"text box",
         [](bool readOnly) {
             auto *box = new QTextEdit;
             box->setReadOnly(readOnly);
             return box;
         }},
        {"plain text box",
         [](bool readOnly) {
             auto *box = new QPlainTextEdit;
             box->setReadOnly(readOnly);
             return box;
         }},
        {"text browser", [](bool) { return new QTextBrowser; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> locked(c.make(true));
        locked->ensurePolished();
        expectLook(*locked, c.name);
        // A text browser is read-only from the start and its maker ignores the flag, so there is
        // no editable box to compare it with.
        if (qobject_cast<QTextBrowser *>(locked.get()))
            continue;
        const std::unique_ptr<QWidget> editable(c.make(false));
        editable->ensurePolished();
        // Compared with the application's palette for this kind of widget, not with a fixed
        // colour, so the test holds under any theme.
        EXPECT_EQ(editable->palette().color(QPalette::Base),
                  QApplication::palette(editable.get()).color(QPalette::Base));
        EXPECT_EQ(editable->palette().color(QPalette::Text),
                  QApplication::palette(editable.get()).color(QPalette::Text));

        // A text to read keeps the ordinary colours, and a box standing for a disabled one the
        // read-only background with an ordinary text, marked before it is shown or after.
        const struct {
            // Pairs a marking function with the background it should lead to; the text must be the
            // ordinary one in both cases.
            void (*mark)(QWidget &);
            QColor background;
        } marks[] = {{showAsReadingText, editable->palette().color(QPalette::Base)}, {showAsDisabledText, kBackground}};
        for (const auto &m : marks) {
            // With false the mark is there before the first polish; with true the box already
            // wears the read-only colours and the mark has to change them afterwards.
            for (const bool shownFirst : {false, true}) {
                const std::unique_ptr<QWidget> box(c.make(true));
                if (shownFirst)
                    box->ensurePolished();
                m.mark(*box);
                box->ensurePolished();
                EXPECT_EQ(box->palette().color(QPalette::Base), m.background) << shownFirst;
                EXPECT_EQ(box->palette().color(QPalette::Text), editable->palette().color(QPalette::Text))
                    << shownFirst;
            }
        }
    }
}

// A box's own colours (the program's, set before it was shown) stay under the look where the look
// sets none, and come back whole when the box is polished again editable, or when the look goes.
TEST_F(ReadOnlyLookTest, ABoxGetsItsOwnPaletteBackWhenTheLookLeavesIt)
{
    QPalette own = QApplication::palette();
    // The look does not set Highlight but does set Base, so the two show both halves: what stays
    // visible under the look and what it covers until it goes.
    own.setColor(QPalette::Highlight, Qt::darkGreen);
    own.setColor(QPalette::Base, Qt::cyan);
    const auto make = [&own] {
        auto box = std::make_unique<QLineEdit>();
        box->setPalette(own);
        box->setReadOnly(true);
        box->ensurePolished();
        return box;
    };

    const auto again = make();
    expectLook(*again, "polished");
    EXPECT_EQ(again->palette().color(QPalette::Highlight), QColor(Qt::darkGreen));
    again->setReadOnly(false);
    // Polishing again lets the style see that the box is now editable. Cyan has to return, not the
    // application's Base, so the box's own palette must have been kept while the look covered it.
    again->style()->unpolish(again.get());
    again->style()->polish(again.get());
    EXPECT_EQ(again->palette().color(QPalette::Base), QColor(Qt::cyan));
    EXPECT_EQ(again->palette().color(QPalette::Text), own.color(QPalette::Text));

    const auto shown = make();
    // Reaches a box that is already polished, with no further call on it. The missing text colour
    // gives the box its own text back, so the grey of the earlier look must not linger.
    setReadOnlyFieldsLook(QColor(Qt::yellow), {});
    EXPECT_EQ(shown->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(shown->palette().color(QPalette::Text), own.color(QPalette::Text));
    setReadOnlyFieldsLook({}, {});
    EXPECT_EQ(shown->palette().color(QPalette::Base), QColor(Qt::cyan));
    EXPECT_EQ(shown->palette().color(QPalette::Highlight), QColor(Qt::darkGreen));
}

}  // namespace
}  // namespace kv::ui
