/*
 * Exercises the form helpers on live widgets: a window is filled with known values, then cleared,
 * marked as changed or disabled, and the outcome is read back from the controls themselves. Each
 * of those tests builds its own Editor, so no state passes between them. ComboPopulate is tested
 * apart, on a database fixture with a recording presenter, so that a failing statement can be
 * checked by the procedure name it reports.
 */
#include "lists/form_helpers.h"

#include "core/core_fixture.h"
#include "platform/controls/drvclick.h"
#include "platform/controls/drvcolor.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/controls/drvnumber.h"
#include "platform/controls/drvupdown.h"
#include "platform/db/db_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kv::lists {
namespace {

using namespace kv::controls;

// An editor with one control of every class the helpers treat, some inside a frame.
struct Editor {
    Editor()
    {
        auto *layout = new QVBoxLayout(&window);
        auto *frame = new QGroupBox(QStringLiteral("Dane"), &window);
        auto *inner = new QVBoxLayout(frame);
        layout->addWidget(frame);
        // These five become children of the frame and so grandchildren of the window; a helper
        // that looked only at the window's direct children would miss them.
        for (QWidget *w : std::initializer_list<QWidget *>{text, date, number, combo, click})
            inner->addWidget(w);
        for (QWidget *w : std::initializer_list<QWidget *>{plainCombo, check, rich, list, ticks, upDown, colour})
            layout->addWidget(w);
        // Has to come before fill(), because setEditText() does nothing on a combo box without a
        // line edit.
        plainCombo->setEditable(true);
        combo->setSql(QStringLiteral("LIST 1;Kadry|2;Księgowość"));
        combo->Refresh();
        // The entries with id 1 must exist before fill() selects 1 in the list and "1;" in the
        // tick list.
        list->AddEntry(1, QStringLiteral("a"));
        ticks->AddEntry(1, QStringLiteral("a"));
    }
    // Gives every control a value that differs from its empty state, so that a control which
    // FormClear skipped shows up in the checks.
    void fill()
    {
        text->setText(QStringLiteral("Pismo"));
        date->setValue(QDate(2024, 3, 5));
        number->setValue(12);
        combo->setValue(2);
        click->setValue(7);
        click->setText(QStringLiteral("Kowalski"));
        plainCombo->setEditText(QStringLiteral("14"));
        check->setChecked(true);
        rich->setPlainText(QStringLiteral("Uwagi"));
        list->setValue(1);
        ticks->setValue(QStringLiteral("1;"));
        upDown->setValue(5);
        colour->setValue(QStringLiteral("1"));
    }

    // The controls below start without a parent; the layouts in the constructor hand them to the
    // window or its frame, which delete them. That is why there is no destructor.
    QWidget window;
    QLineEdit *text = new QLineEdit;
    DrvDate *date = new DrvDate;
    DrvNumber *number = new DrvNumber;
    DrvCombo *combo = new DrvCombo;
    DrvClick *click = new DrvClick;
    QComboBox *plainCombo = new QComboBox;
    QCheckBox *check = new QCheckBox(QStringLiteral("Pilne"));
    QTextEdit *rich = new QTextEdit;
    DrvList *list = new DrvList;
    DrvListCheck *ticks = new DrvListCheck;
    DrvUpDown *upDown = new DrvUpDown;
    DrvColor *colour = new DrvColor;
};

TEST(FormHelpers, FormClearEmptiesWhatItTreatsAndRaisesReactions)
{
    Editor e;
    e.fill();
    int checkReactions = 0, comboReactions = 0;
    // Connected after fill(), so the counters see only what FormClear causes. The box goes from
    // checked to unchecked, which is one toggled signal.
    QObject::connect(e.check, &QCheckBox::toggled, [&checkReactions] { ++checkReactions; });
    QObject::connect(e.combo, &DrvCombo::valueChanged, [&comboReactions] { ++comboReactions; });

    FormClear(e.window);
    EXPECT_TRUE(e.text->text().isEmpty());
    EXPECT_FALSE(e.date->Value().isValid());
    EXPECT_TRUE(e.date->text().isEmpty());
    EXPECT_FALSE(e.number->Value().isValid());
    EXPECT_FALSE(e.combo->Value().isValid());
    EXPECT_FALSE(e.click->Value().isValid());
    EXPECT_TRUE(e.click->Text().isEmpty());
    EXPECT_TRUE(e.plainCombo->currentText().isEmpty());
    EXPECT_FALSE(e.check->isChecked());
    EXPECT_TRUE(e.rich->toPlainText().isEmpty());
    EXPECT_EQ(checkReactions, 1);
    EXPECT_EQ(comboReactions, 1);
    // Left alone.
    EXPECT_EQ(e.list->Value().toInt(), 1);
    EXPECT_EQ(e.ticks->Value(), QStringLiteral("1;"));
    EXPECT_EQ(e.upDown->Value(), 5);
    EXPECT_EQ(e.colour->Value(), QStringLiteral("1"));
}

TEST(FormHelpers, DataChangedAfterTheWindowFilledItself)
{
    Editor e;
    e.fill();
    // Sets the starting point: whatever marks filling left behind are dropped, and only later
    // changes may count.
    DataChangedSet(e.window, false);
    EXPECT_FALSE(DataChangedGet(e.window));

    // A change of any treated control counts; a DrvListCheck or DrvUpDown does not.
    const std::function<void(Editor &)> changes[] = {
        [](Editor &x) { x.text->setText(QStringLiteral("Inne")); },
        [](Editor &x) { x.check->setChecked(false); },
        [](Editor &x) { x.rich->setPlainText(QStringLiteral("Inne uwagi")); },
        [](Editor &x) { x.plainCombo->setEditText(QStringLiteral("30")); },
        [](Editor &x) { x.combo->setDataChanged(true); },
        [](Editor &x) { x.click->setDataChanged(true); },
    };
    for (const auto &change : changes) {
        // Reset on every pass, so that each change has to raise the flag by itself and not lean on
        // the one before it.
        DataChangedSet(e.window, false);
        change(e);
        EXPECT_TRUE(DataChangedGet(e.window));
    }
    DataChangedSet(e.window, false);
    // Both values really do change, from "1;" to empty and from 5 to 9, so the flag stays down
    // because of the control's class and not for want of a change.
    e.ticks->setValue(QString());
    e.upDown->setValue(9);
    EXPECT_FALSE(DataChangedGet(e.window));

    DataChangedSet(e.window, true);
    EXPECT_TRUE(e.date->DataChanged());
    EXPECT_TRUE(e.list->DataChanged());
}

TEST(FormHelpers, ControlEnablePaintsTheReadOnlyBackground)
{
    Editor e;
    const QPalette palette = QApplication::palette(e.text);
    ControlEnable(*e.text, false, QStringLiteral("1"));
    EXPECT_FALSE(e.text->isEnabled());
    EXPECT_EQ(e.text->focusPolicy(), Qt::NoFocus);
    // The colour is read from the Disabled group, since that is what a disabled field is drawn
    // with, and compared with the application's normal Base.
    EXPECT_EQ(e.text->palette().color(QPalette::Disabled, QPalette::Base), palette.color(QPalette::Base));

    ControlEnable(*e.date, false, QStringLiteral("-2147483624"));
    EXPECT_EQ(e.date->palette().color(QPalette::Disabled, QPalette::Base), palette.color(QPalette::ToolTipBase));
    // A plain number carries red in its lowest byte: 255 gives red 255, green 0, blue 0. The
    // negative string above ends up as a palette role's colour instead.
    ControlEnable(*e.number, false, QStringLiteral("255"));
    EXPECT_EQ(e.number->palette().color(QPalette::Disabled, QPalette::Base), QColor(255, 0, 0));

    // A drop-down list without typing is drawn as a button: that face takes the colour too.
    ControlEnable(*e.combo, false, QStringLiteral("255"));
    EXPECT_EQ(e.combo->palette().color(QPalette::Disabled, QPalette::Button), QColor(255, 0, 0));
    // The colour matters only while disabling: the same "255" is passed here, yet the button face
    // returns to the application's own.
    ControlEnable(*e.combo, true, QStringLiteral("255"));
    EXPECT_EQ(e.combo->palette().color(QPalette::Active, QPalette::Button), palette.color(QPalette::Button));

    ControlEnable(*e.date, true, QStringLiteral("-2147483624"));
    EXPECT_TRUE(e.date->isEnabled());
    EXPECT_EQ(e.date->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(e.date->palette().color(QPalette::Active, QPalette::Base), palette.color(QPalette::Base));

    // A check box only changes its enabled state.
    const QPalette before = e.check->palette();
    ControlEnable(*e.check, false, QStringLiteral("255"));
    EXPECT_FALSE(e.check->isEnabled());
    EXPECT_EQ(e.check->palette(), before);
    EXPECT_NE(e.check->focusPolicy(), Qt::NoFocus);
}

class ComboPopulateTest : public test::DbTest {
protected:
    test::RecordingPresenter errors;
    // Declared after the presenter it refers to, so it is destroyed first and never outlives it.
    core::ErrorPresenterOverride errorsOverride{errors};
};

TEST_F(ComboPopulateTest, FirstColumnThenTheText)
{
    // Inserted out of order, and chosen so that sorting as text (14, 30, 7) differs from sorting
    // by number (7, 14, 30); the first item tells which one took place.
    for (const char *name : {"30", "7", "14"})
        addPerson(QString::fromUtf8(name));
    QComboBox combo;
    combo.addItem(QStringLiteral("stary"));
    combo.setEditable(true);
    // "21" is not among the rows. An editable combo takes it as typed text, so the count stays at
    // the 3 rows read, and the old "stary" item is gone.
    ComboPopulate(combo, db, QStringLiteral("SELECT Nazwa FROM osoby ORDER BY val(Nazwa)"), QStringLiteral("21"));
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("7"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("21"));

    QComboBox fixed;
    // Without a line edit the combo can show only one of its items, so a text missing from the
    // rows has to be added: 3 rows and the empty text make 4.
    ComboPopulate(fixed, db, QStringLiteral("SELECT Nazwa FROM osoby ORDER BY val(Nazwa)"), QString());
    EXPECT_EQ(fixed.count(), 4);  // the empty text as a further item
    EXPECT_TRUE(fixed.currentText().isEmpty());

    // The table does not exist. The single recorded name also proves that the two calls before
    // reported nothing, and the 3 items from the first call must not survive the failure.
    ComboPopulate(combo, db, QStringLiteral("SELECT Nazwa FROM nie_ma"), QString());
    EXPECT_EQ(errors.procedures(), QStringList{QStringLiteral("ComboPopulate")});
    EXPECT_EQ(combo.count(), 0);
}

}  // namespace
}  // namespace kv::lists
