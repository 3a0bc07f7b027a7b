/*
 * Drives the Drv input controls and the DrvParam grid as real widgets and checks what they hold,
 * show and signal. A test fills a control from a LIST string, a query or added entries, then
 * changes it from code or by key events, and compares the value, the text and the number of
 * signals raised. Count collects those signals, and its totals run on through a test, so a step
 * inserted in the middle shifts the numbers expected after it. Tests on ControlsTest start from
 * three stored persons; the plain TEST cases need no database.
 */
#include "platform/controls/drvclick.h"
#include "platform/controls/drvcolor.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/controls/drvnumber.h"
#include "platform/controls/drvparam.h"
#include "platform/ui/colours.h"

#include "platform/db/db_fixture.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kv::controls {
namespace {

// The LIST form of a source: entries are parted by "|", and within an entry the code comes before
// ";" and the shown text after it. Here code O is the first entry and W the second.
const QString kKinds = QStringLiteral("LIST O;Korespondencja otrzymana|W;Korespondencja wysłana");

// Counts the raises of a signal without arguments.
class Count {
public:
    template<class Object, class Signal>
    Count(Object *object, Signal signal)
    {
        // m_context is the receiver, so the connection ends with the counter and the lambda cannot
        // run on a dead Count. Counting starts only here; raises before the counter was made are
        // not seen.
        QObject::connect(object, signal, &m_context, [this] { ++m_count; });
    }
    int count() const { return m_count; }

private:
    QObject m_context;
    int m_count = 0;
};

// Sends the press and then the release straight to the widget, and both are handled before the
// function returns. The release goes to the same widget even when the press moved the focus, as
// Tab does.
void press(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &up);
}

// Types the text as key presses, as a user would.
void type(QWidget *widget, const QString &text)
{
    // A digit gets its own key code, so "3" becomes Qt::Key_0 + 3; any other character is sent as
    // the period key with its own text. That suits dates and whole numbers, not letters.
    for (const QChar c : text)
        press(widget, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_Period, Qt::NoModifier, QString(c));
}

// The tests rely on the keys these persons get: 1 is Kowalski, 2 is Nowak and 3 is Zieliński.
// Adding a name before them, or changing their order, breaks the expected values. The names are
// also in alphabetical order, so a list sorted by Nazwa starts with key 1.
class ControlsTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        for (const char *name : {"Kowalski", "Nowak", "Zieliński"})
            addPerson(QString::fromUtf8(name), QStringLiteral("Lipno"));
    }
};

TEST_F(ControlsTest, ComboValueListAndItsSignals)
{
    DrvCombo combo;
    // The separator put at the end must not make a third, empty entry; the count of 2 below checks
    // that.
    combo.setSql(kKinds + u'|');
    combo.Refresh();
    ASSERT_EQ(combo.count(), 2);
    EXPECT_FALSE(combo.Value().isValid());
    EXPECT_EQ(combo.ListIndexGet(), -1);

    // Connected after the fill, so the totals below cover only the changes made from here on.
    Count changed(&combo, &DrvCombo::valueChanged);
    combo.setValue(QStringLiteral("W"));
    EXPECT_EQ(combo.ItemText(), QStringLiteral("Korespondencja wysłana"));
    EXPECT_EQ(combo.ListIndexGet(), 1);
    EXPECT_EQ(changed.count(), 1);
    // Setting the code that is already chosen raises no signal, so the total stays at 1.
    combo.setValue(QStringLiteral("W"));  // the same code again
    EXPECT_EQ(changed.count(), 1);

    combo.setItemText(QStringLiteral("Korespondencja otrzymana"));
    EXPECT_EQ(combo.Value().toString(), QStringLiteral("O"));
    EXPECT_EQ(changed.count(), 2);

    // Blocking holds back the signal, not the change: the value goes from O to W and the total
    // stays at 2. The block is lifted again before the user's step, which must be counted.
    combo.setBlockClick(true);
    combo.setValue(QStringLiteral("W"));
    combo.Refresh();
    combo.setBlockClick(false);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(combo.Value().toString(), QStringLiteral("W"));
    EXPECT_FALSE(combo.DataChanged());  // code changes are no user edits

    // The user's choice marks the combo changed.
    combo.setFocus();
    // W is entry 1, so Up moves to entry 0, which is O, and gives the third change.
    press(&combo, Qt::Key_Up);
    EXPECT_EQ(combo.Value().toString(), QStringLiteral("O"));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(combo.DataChanged());
}

TEST_F(ControlsTest, ComboFilledByHandChoosesNothingByItself)
{
    DrvCombo combo;
    combo.AddEntry(QStringLiteral("/d/firma.kvb"), QStringLiteral("firma"));
    combo.AddEntry(QStringLiteral("/d/archiwum.kvb"), QStringLiteral("archiwum"));
    // A plain QComboBox makes its first item current as soon as one is added; this control must
    // stay without a choice until one is made.
    EXPECT_FALSE(combo.Value().isValid());
    EXPECT_TRUE(combo.ItemText().isEmpty());
    combo.setValue(QStringLiteral("/d/archiwum.kvb"));
    // An entry added after the choice leaves both the chosen entry and its index as they were.
    combo.AddEntry(QStringLiteral("/d/nowa.kvb"), QStringLiteral("nowa"));
    EXPECT_EQ(combo.ItemText(), QStringLiteral("archiwum"));
    EXPECT_EQ(combo.ListIndexGet(), 1);
}

TEST_F(ControlsTest, ComboEmptyChoice)
{
    DrvCombo combo;
    combo.setCanbenull(true);
    combo.setNullstring(QStringLiteral("(brak)"));
    combo.setSql(kKinds);
    combo.Refresh();
    // Two kinds plus the empty choice, which takes row 0 of the widget.
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("(brak)"));
    EXPECT_EQ(combo.ItemText(), QStringLiteral("(brak)"));
    EXPECT_FALSE(combo.Value().isValid());

    combo.setValue(QStringLiteral("O"));
    Count changed(&combo, &DrvCombo::valueChanged);
    combo.setItemText(QStringLiteral("(brak)"));
    EXPECT_FALSE(combo.Value().isValid());
    // The empty choice stands in widget row 0 but is reported as -1, the same as no choice, so
    // this index is not the widget's own row.
    EXPECT_EQ(combo.ListIndexGet(), -1);
    EXPECT_EQ(changed.count(), 1);
    // A code that no entry has falls back to the empty choice. That was chosen already, so no
    // further signal comes.
    combo.setValue(QStringLiteral("nieznany"));
    EXPECT_EQ(combo.ItemText(), QStringLiteral("(brak)"));
    EXPECT_EQ(changed.count(), 1);

    // Clear keeps the empty choice; entries added by hand take the code first.
    combo.Clear();
    combo.AddEntry(7, QStringLiteral("Siedem"));
    EXPECT_EQ(combo.count(), 2);
    // The entry was added with the number 7 and is found by the text "7", so a code matches across
    // the two types.
    combo.setValue(QStringLiteral("7"));
    EXPECT_EQ(combo.ItemText(), QStringLiteral("Siedem"));
    EXPECT_TRUE(combo.Exists(7));
}

TEST_F(ControlsTest, ComboQueryRefreshKeepsTheChoiceAndSignalsInsert)
{
    DrvCombo combo;
    combo.setDatabase(&db);
    // The list holds the values bound to the placeholders of the query, in this case the town for
    // Miasto.
    combo.setSql(QStringLiteral("SELECT Indos, Nazwa FROM osoby WHERE Miasto = ? ORDER BY Nazwa"),
                 {QStringLiteral("Lipno")});
    Count reloaded(&combo, &DrvCombo::listReloaded);
    combo.Refresh();
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(reloaded.count(), 1);
    combo.setValue(2);
    EXPECT_EQ(combo.ItemText(), QStringLiteral("Nowak"));

    Count changed(&combo, &DrvCombo::valueChanged);
    // Adamski sorts first and pushes Nowak from row 1 to row 2. The choice must follow the code 2
    // and not the row, and since the value is the same, no signal is raised.
    addPerson(QStringLiteral("Adamski"), QStringLiteral("Lipno"));
    combo.Refresh();
    EXPECT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.ItemText(), QStringLiteral("Nowak"));
    EXPECT_EQ(changed.count(), 0);

    // The chosen person disappears, so the refresh has to drop the choice, and this time the value
    // does change and is signalled.
    db.execute(QStringLiteral("DELETE FROM osoby WHERE Indos = 2"));
    combo.Refresh();
    EXPECT_FALSE(combo.Value().isValid());
    EXPECT_EQ(changed.count(), 1);

    // A failing query keeps the entries it had.
    combo.setSql(QStringLiteral("SELECT Indos, Nazwa FROM nie_ma_takiej"));
    EXPECT_THROW(combo.Refresh(), db::Error);
    // The three left from the last good fill are Adamski, Kowalski and Zieliński.
    EXPECT_EQ(combo.count(), 3);

    Count insert(&combo, &DrvCombo::insertPressed);
    press(&combo, Qt::Key_Insert);
    EXPECT_EQ(insert.count(), 1);
}

TEST_F(ControlsTest, ListColumnsAcceptAndRefresh)
{
    DrvList list;
    list.setDatabase(&db);
    // The tab, char(9), splits the shown text into columns, which gives the two columns checked
    // below. ItemText returns the whole text with the tab still in it.
    list.setSql(QStringLiteral("SELECT Indos, Nazwa || char(9) || Miasto FROM osoby ORDER BY Nazwa"));
    EXPECT_FALSE(list.HasValues());
    Count changed(&list, &DrvList::valueChanged);
    Count accepted(&list, &DrvList::accepted);
    list.Refresh();
    ASSERT_TRUE(list.HasValues());
    EXPECT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.Value().toInt(), 1);  // a list with rows has a current row

    list.setValue(3);
    // The counter was connected before the first Refresh, so a total of 1 also shows that filling
    // the list and taking its first row raised nothing.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(list.ItemText(), QStringLiteral("Zieliński\tLipno"));
    EXPECT_FALSE(list.DataChanged());
    list.Refresh();
    EXPECT_EQ(list.Value().toInt(), 3);  // kept on its key
    db.execute(QStringLiteral("DELETE FROM osoby WHERE Indos = 3"));
    list.Refresh();
    EXPECT_EQ(list.Value().toInt(), 1);  // gone: the first row
    // Falling back to the first row after the deletion is silent, unlike in the combo, where
    // losing the choice raises the signal. Code that depends on the value must read it again after
    // a refresh.
    EXPECT_EQ(changed.count(), 1);
    list.setValue(2);

    press(&list, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1);
    // Accepting a row is not an edit, so Return leaves the changed mark alone.
    EXPECT_FALSE(list.DataChanged());
    // Moves the row through the tree widget itself and not through setValue, which is why it marks
    // the list changed.
    list.setCurrentItem(list.topLevelItem(0));  // as the user's move does
    EXPECT_TRUE(list.DataChanged());
    EXPECT_EQ(list.Value().toInt(), 1);
    // Emitting the widget's own signal stands in for a double click, which accepts the row just as
    // Return does.
    Q_EMIT list.itemDoubleClicked(list.topLevelItem(0), 0);
    EXPECT_EQ(accepted.count(), 2);

    // An invalid value takes the current row away, so Enter has no row to accept and the total
    // stays at 2.
    list.setValue(QVariant());
    EXPECT_EQ(list.ListIndexGet(), -1);
    press(&list, Qt::Key_Enter, Qt::KeypadModifier);  // nothing to accept
    EXPECT_EQ(accepted.count(), 2);
}

// Each write of Value or of the shown text raises the selection notice, also for the row that is
// current already; a date key is found by the date in either of its written forms.
TEST(ListWrites, RaiseTheNoticeAndFindDates)
{
    DrvList list;
    list.AddEntry(QStringLiteral("2026-12-24"), QStringLiteral("24.12.2026\tWigilia"));
    list.AddEntry(QStringLiteral("2026-12-25"), QStringLiteral("25.12.2026\tBoże Narodzenie"));
    Count changed(&list, &DrvList::valueChanged);
    // The date finds the key "2026-12-25" in row 1. The next write gives the same day as
    // "25.12.2026", lands on the same row and still raises the signal, which makes two.
    list.setValue(QDate(2026, 12, 25));
    EXPECT_EQ(list.ListIndexGet(), 1);
    list.setValue(QStringLiteral("25.12.2026"));
    EXPECT_EQ(list.ListIndexGet(), 1);
    EXPECT_EQ(changed.count(), 2);
    list.setItemText(QStringLiteral("24.12.2026\tWigilia"));
    EXPECT_EQ(list.Value().toString(), QStringLiteral("2026-12-24"));
    EXPECT_EQ(changed.count(), 3);
    // A date with no row leaves the list without a current row, and the write is signalled all the
    // same.
    list.setValue(QStringLiteral("01.01.2027"));
    EXPECT_EQ(list.ListIndexGet(), -1);
    EXPECT_FALSE(list.Value().isValid());
    EXPECT_EQ(changed.count(), 4);
    EXPECT_FALSE(sameCode(QStringLiteral("2026-12-24"), QStringLiteral("24.12.2027")));
    // Codes are not compared as numbers: "12" and "12.0" are different codes although their values
    // are equal.
    EXPECT_FALSE(sameCode(QStringLiteral("12"), QStringLiteral("12.0")));
}

TEST_F(ControlsTest, ListCheckTicksWholeCodes)
{
    DrvListCheck list;
    // The codes overlap as text on purpose: "3" is part of "13" and of "30", and "1" is part of
    // "13". Matching by a piece of the text would tick the wrong entries.
    for (int code : {1, 3, 13, 30})
        list.AddEntry(code, QStringLiteral("Pozycja %1").arg(code));
    Count changed(&list, &DrvListCheck::valueChanged);
    list.setValue(QStringLiteral("3;13;"));
    EXPECT_EQ(list.Value(), QStringLiteral("3;13;"));
    EXPECT_EQ(list.item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list.item(3)->checkState(), Qt::Unchecked);
    EXPECT_EQ(changed.count(), 1);
    // The text "3;" is also the end of "13;", so this checks that 13 loses its tick.
    list.setValue(QStringLiteral("3;"));
    EXPECT_EQ(list.Value(), QStringLiteral("3;"));
    list.setValue(QString());
    EXPECT_EQ(list.Value(), QString());
    // Three writes give three signals, however many ticks each of them changed.
    EXPECT_EQ(changed.count(), 3);

    // The user's tick raises the change too; a Refresh keeps the ticks.
    list.item(3)->setCheckState(Qt::Checked);
    EXPECT_EQ(changed.count(), 4);
    // The new source has only the codes 1 and 30. The ticks are carried over by code, so 30 stays
    // ticked in its new row 1, while 3 and 13 are gone.
    list.setSql(QStringLiteral("LIST 1;a|30;b|"));
    list.Refresh();
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.Value(), QStringLiteral("30;"));
}

TEST_F(ControlsTest, ParamRowsGiveKeyFieldAndCode)
{
    DrvParam grid;
    const QString rights = QStringLiteral("LIST p;Podgląd|e;Edycja|x;Brak");
    // The second argument comes back as RowKey and the seventh as RowField. The eighth is the
    // source of the combo's entries, and the last is the text shown while the row has no value.
    grid.RowAdd(QStringLiteral("Otrzymana / Główny"), 1, QStringLiteral("COMBO"), QStringLiteral("e"),
                QStringLiteral("TEXT"), 0, QStringLiteral("swrko"), rights, QStringLiteral("(wg uprawnień)"));
    grid.RowAdd(QStringLiteral("Wysłana / Pisma"), 11, QStringLiteral("COMBO"), QVariant(), QStringLiteral("TEXT"), 0,
                QStringLiteral("swrko"), rights, QStringLiteral("(wg uprawnień)"));
    grid.RowAdd(QStringLiteral("Zakup / Faktury"), 4, QStringLiteral("COMBO"), QStringLiteral("x"),
                QStringLiteral("TEXT"), 0, QStringLiteral("swrza"), rights, QStringLiteral("(wg uprawnień)"));
    // Rows counts the heading row too, so three added rows give 4, and the first of them is row 1.
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.Row(), 1);

    QList<int> changedRows;
    QObject::connect(&grid, &DrvParam::valueChanged, &grid, [&changedRows](int row) { changedRows.append(row); });
    // Sets row 2 while row 1 is current: the signal carries the number of the row that was
    // written.
    grid.setValue(2, QStringLiteral("p"));
    EXPECT_EQ(changedRows, QList<int>{2});

    const struct {
        int key;
        const char *field;
        QVariant code;
    } expected[] = {{1, "swrko", QStringLiteral("e")}, {11, "swrko", QStringLiteral("p")}, {4, "swrza", QStringLiteral("x")}};
    // Grid rows are numbered from 1 because of the heading, while the table and cellWidget count
    // from 0, hence the row - 1 here and below.
    for (int row = 1; row < grid.Rows(); ++row) {
        grid.setRow(row);
        EXPECT_EQ(grid.RowKey().toInt(), expected[row - 1].key) << row;
        EXPECT_EQ(grid.RowField(), QString::fromUtf8(expected[row - 1].field)) << row;
        EXPECT_EQ(grid.Value(), expected[row - 1].code) << row;
    }
    grid.setValue(3, QVariant());
    EXPECT_FALSE(grid.Value(3).isValid());
    // Table row 2 is grid row 3, the one just emptied, and column 1 holds the editor.
    auto *combo = qobject_cast<DrvCombo *>(grid.cellWidget(2, 1));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->ItemText(), QStringLiteral("(wg uprawnień)"));

    // Tab walks the rows' editors and makes each row current in turn.
    QWidget window;
    auto *before = new QLineEdit(&window);
    grid.setParent(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(&grid);
    window.show();
    // Focus goes only to a widget in the active window, so without this focusWidget would not
    // follow the Tab keys.
    QApplication::setActiveWindow(&window);
    before->setFocus();
    for (int row = 1; row < grid.Rows(); ++row) {
        // The key goes to whatever has the focus now, so each step starts from where the last one
        // ended.
        press(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(grid.Row(), row);
        EXPECT_EQ(QApplication::focusWidget(), grid.cellWidget(row - 1, 1)) << row;
    }
    // The grid lives on the stack and the window, declared later, is destroyed first. Left as its
    // child, the grid would be deleted by the window and then destroyed a second time.
    grid.setParent(nullptr);

    // One row means the heading alone, so this empties the grid, and the current row becomes 0.
    grid.setRows(1);
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.Row(), 0);
}

// A window builds its controls first and fills the grid from its data later (and again when the
// data change): Tab walks the rows' editors in order where the grid stands, then leaves it for the
// control after it; Shift+Tab walks back.
TEST_F(ControlsTest, ParamTabWalksRowsAddedAfterTheWindowWasBuilt)
{
    QWidget window;
    auto *before = new QLineEdit(&window);
    auto *grid = new DrvParam(&window);
    // Qt's default Tab order follows the order of creation. The button exists before any row
    // editor does, so the grid has to place its editors ahead of it.
    auto *after = new QPushButton(QStringLiteral("OK"), &window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(grid);
    layout->addWidget(after);
    window.show();
    QApplication::setActiveWindow(&window);

    const auto fill = [grid] {
        // Drops the rows of the previous round with their editors, so the second round checks the
        // Tab order of newly made ones.
        grid->setRows(1);
        grid->RowAdd(QStringLiteral("Rodzaj"), 1, QStringLiteral("COMBO"), QStringLiteral("O"), QStringLiteral("TEXT"), 0,
                     {}, kKinds, QStringLiteral("(brak)"));
        grid->RowAdd(QStringLiteral("Od daty"), 2, QStringLiteral("DATE"), QVariant(), QStringLiteral("DATE"), 0, {}, {}, {});
        grid->RowAdd(QStringLiteral("Nazwa"), 3, QStringLiteral("TEXT"), QVariant(), QStringLiteral("TEXT"), 0, {}, {}, {});
        grid->RowAdd(QStringLiteral("Kontrahent"), 4, QStringLiteral("CLICK"), QVariant(), QStringLiteral("NUMBER"), 0, {},
                     {}, QStringLiteral("(brak)"));
        grid->RowAdd(QStringLiteral("Kwota"), 5, QStringLiteral("NUMBER"), QVariant(), QStringLiteral("NUMBER"), 0, {}, {},
                     {});
    };
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        fill();
        before->setFocus();
        for (int row = 1; row < grid->Rows(); ++row) {
            press(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), grid->cellWidget(row - 1, 1)) << row;
            EXPECT_EQ(grid->Row(), row);
        }
        press(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), after);
        // The focus is on the button after the grid, so the way back meets the last row first: 5,
        // 4, 3, 2, 1.
        for (int row = grid->Rows() - 1; row >= 1; --row) {
            // Qt reports Shift+Tab as the key Backtab with the Shift modifier, not as Tab.
            press(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(QApplication::focusWidget(), grid->cellWidget(row - 1, 1)) << row;
        }
        press(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), before);
    }
}

TEST_F(ControlsTest, ParamEditorsOfEveryKindGiveValueAndText)
{
    DrvParam grid;
    grid.setDatabase(&db);
    // The list at the end is bound to the query's placeholder. The second argument may be text and
    // may repeat from row to row, as "WHERE" does here.
    grid.RowAdd(QStringLiteral("Osoba"), QStringLiteral("WHERE"), QStringLiteral("COMBO"), QVariant(),
                QStringLiteral("NUMBER"), 0, QStringLiteral("Id"),
                QStringLiteral("SELECT Indos, Nazwa FROM osoby WHERE Nazwa <> ? ORDER BY Nazwa"), QStringLiteral("..."),
                {QStringLiteral("Nowak")});
    // The starting value is given as text and comes back as a real date, 7 March 2024; the number
    // row likewise turns "12,5" into 12.5.
    grid.RowAdd(QStringLiteral("Od daty"), QStringLiteral("WHERE"), QStringLiteral("DATE"), QStringLiteral("07.03.2024"),
                QStringLiteral("DATE"), 0, {}, {}, {});
    grid.RowAdd(QStringLiteral("Przesunięcie"), QStringLiteral("PARAM"), QStringLiteral("NUMBER"), QStringLiteral("12,5"),
                QStringLiteral("NUMER"), 0, {}, {}, {});
    grid.RowAdd(QStringLiteral("Kontrahent"), QStringLiteral("WHERE"), QStringLiteral("CLICK"), QVariant(),
                QStringLiteral("NUMBER"), 0, {}, {}, QStringLiteral("(brak)"));

    // The query's bound value leaves "Nowak" out.
    auto *combo = qobject_cast<DrvCombo *>(grid.cellWidget(0, 1));
    ASSERT_NE(combo, nullptr);
    // Kowalski and Zieliński; the empty choice shown as "..." is not among the entries.
    EXPECT_EQ(combo->entries().size(), 2);
    grid.setRow(1);
    EXPECT_FALSE(grid.RowValue().isValid());
    EXPECT_EQ(grid.RowText(), QStringLiteral("..."));

    grid.setRow(2);
    EXPECT_EQ(grid.RowValue(), QVariant(QDate(2024, 3, 7)));
    EXPECT_EQ(grid.RowText(), QStringLiteral("07.03.2024"));
    grid.setRow(3);
    EXPECT_EQ(grid.RowValue(), QVariant(12.5));
    EXPECT_EQ(grid.RowText(), QStringLiteral("12,5"));

    // A CLICK row raises clickRow and takes its value and text from code; Delete empties it.
    QList<int> clicked;
    QObject::connect(&grid, &DrvParam::clickRow, &grid, [&clicked](int row) { clicked.append(row); });
    auto *button = qobject_cast<QPushButton *>(grid.cellWidget(3, 1));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("(brak)"));
    // Table row 3 is grid row 4. Row 3 was current until now, so the click also has to make its
    // own row current, or RowName and setRowValue would work on the wrong one.
    button->click();
    EXPECT_EQ(clicked, QList<int>{4});
    EXPECT_EQ(grid.Row(), 4);
    EXPECT_EQ(grid.RowName(), QStringLiteral("Kontrahent"));
    // Value and text are set apart, since a CLICK row has no list from which the text for 42 could
    // be found.
    grid.setRowValue(42);
    grid.setRowText(QStringLiteral("ACME"));
    EXPECT_EQ(grid.RowValue().toInt(), 42);
    EXPECT_EQ(grid.RowText(), QStringLiteral("ACME"));
    press(button, Qt::Key_Delete);
    EXPECT_FALSE(grid.Value(4).isValid());
    EXPECT_EQ(grid.RowText(4), QStringLiteral("(brak)"));

    // The pop-up menu request over an editor names its row.
    Count menus(&grid, &DrvParam::mouseButton);
    // Sent to the editor in table row 1, so the current row must move from 4 to grid row 2, "Od
    // daty", for a menu handler to read the right row.
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(1, 1), QPoint(1, 1));
    QApplication::sendEvent(grid.cellWidget(1, 1), &menu);
    EXPECT_EQ(menus.count(), 1);
    EXPECT_EQ(grid.RowName(), QStringLiteral("Od daty"));
}

TEST_F(ControlsTest, ListIndexMovesTheCurrentRow)
{
    DrvList list;
    list.AddEntry(QStringLiteral("a"), QStringLiteral("A4\tpierwszy"));
    list.AddEntry(QStringLiteral("b"), QStringLiteral("A4\tdrugi"));
    EXPECT_EQ(list.ListCount(), 2);
    Count changed(&list, &DrvList::valueChanged);
    list.setListIndex(1);
    EXPECT_EQ(list.Value(), QStringLiteral("b"));
    EXPECT_EQ(list.ListIndex(), 1);
    // An index past the end does not keep the old row or stop at the last one: the list is left
    // without a current row, and that counts as the second change.
    list.setListIndex(5);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(changed.count(), 2);
    Count menus(&list, &DrvList::mouseButton);
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(1, 1), QPoint(1, 1));
    QApplication::sendEvent(&list, &menu);
    EXPECT_EQ(menus.count(), 1);
}

TEST_F(ControlsTest, TickListCurrentEntryAndItsEvents)
{
    DrvListCheck list;
    list.setSql(QStringLiteral("LIST 1;Sekretariat|13;Kadry|3;Księgowość"));
    list.Refresh();
    Count rows(&list, &DrvListCheck::rowChanged);
    QList<int> checks;
    QObject::connect(&list, &DrvListCheck::checkChanged, &list, [&checks](int row) { checks.append(row); });

    // The entries stand in the order of the source, 1, 13, 3, so code 3 is at index 2. The call
    // moves the current entry without ticking it.
    list.setCode(3);
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(list.ItemText(), QStringLiteral("Księgowość"));
    list.setChecked(true);
    EXPECT_TRUE(list.Checked());
    EXPECT_EQ(list.Value(), QStringLiteral("3;"));
    list.setListIndex(1);
    EXPECT_EQ(list.Code(), QVariant(QStringLiteral("13")));
    EXPECT_FALSE(list.Checked());
    EXPECT_EQ(rows.count(), 2);
    // The single check event carries row 2, the ticked one; moving to another entry raises only
    // the row event.
    EXPECT_EQ(checks, QList<int>{2});

    // A refill under BlockEvents raises nothing.
    list.setBlockEvents(true);
    list.setListIndex(0);
    list.setChecked(true);
    list.setBlockEvents(false);
    EXPECT_EQ(rows.count(), 2);
    EXPECT_EQ(checks, QList<int>{2});
    // The blocked tick did take effect: code 1 has joined code 3, although neither counter moved.
    EXPECT_EQ(list.Value(), QStringLiteral("1;3;"));
}

TEST_F(ControlsTest, DateTypedAndSetFromCode)
{
    DrvDate date;
    Count changed(&date, &DrvDate::valueChanged);
    Count edited(&date, &DrvDate::userEdited);
    date.setValue(QDate(2026, 12, 14));
    EXPECT_EQ(date.text(), QStringLiteral("14.12.2026"));
    EXPECT_EQ(changed.count(), 1);
    // A date set from code raises valueChanged but not userEdited, so a listener can tell the two
    // apart.
    EXPECT_EQ(edited.count(), 0);
    EXPECT_FALSE(date.DataChanged());

    date.clear();
    type(&date, QStringLiteral("1.3.2025"));
    // The value is readable while the text is still as typed; only the end of editing rewrites
    // "1.3.2025" as "01.03.2025".
    EXPECT_EQ(date.Value().toDate(), QDate(2025, 3, 1));
    EXPECT_TRUE(date.DataChanged());
    // A lower bound, because the test does not fix how many of the typed keys count as an edit.
    EXPECT_GE(edited.count(), 1);
    Q_EMIT date.editingFinished();
    EXPECT_EQ(date.text(), QStringLiteral("01.03.2025"));

    // A text that is no date goes back to the last date.
    date.selectAll();
    // February has no 31st day, so the text has the right form and still gives no date.
    type(&date, QStringLiteral("31.02.2025"));
    Q_EMIT date.editingFinished();
    EXPECT_EQ(date.DateText(), QStringLiteral("01.03.2025"));

    // Empty text clears the date, whereas the wrong text above brought the last one back.
    date.setDateText(QString());
    EXPECT_FALSE(date.Value().isValid());
    EXPECT_TRUE(date.text().isEmpty());

    // F4 opens the calendar; the day taken there is the user's change.
    date.setDataChanged(false);
    const int editsBefore = edited.count();
    press(&date, Qt::Key_F4);
    auto *calendar = date.findChild<QCalendarWidget *>();
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    Q_EMIT calendar->activated(QDate(2026, 1, 2));
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(date.text(), QStringLiteral("02.01.2026"));
    EXPECT_TRUE(date.DataChanged());
    EXPECT_EQ(edited.count(), editsBefore + 1);

    // Without the calendar button F4 does nothing.
    date.setEnabledclick(false);
    calendar->hide();
    press(&date, Qt::Key_F4);
    EXPECT_FALSE(calendar->isVisible());
}

TEST_F(ControlsTest, NumberMaskLimitsAndEmptying)
{
    DrvNumber number;
    Count changed(&number, &DrvNumber::valueChanged);
    // A raw amount holds ten thousandths: 17345000 / 10000 is 1734.5, shown grouped and with two
    // decimals.
    number.setValue(QVariant::fromValue(Money::fromRaw(17345000)));
    EXPECT_EQ(number.text(), QStringLiteral("1 734,50"));
    EXPECT_EQ(changed.count(), 1);

    number.setMaskpicture(QStringLiteral("#,##0.000"));
    // The mask has three decimals, so 12.3456 becomes 12.346. The stored value is rounded as well,
    // to raw 123460, and not just the text.
    number.setNumberText(QStringLiteral("12,3456"));
    EXPECT_EQ(number.Value().value<Money>(), Money::fromRaw(123460));
    EXPECT_EQ(number.NumberText(), QStringLiteral("12,346"));

    number.setMaxvalue(Money::fromUnits(100));
    number.clear();
    type(&number, QStringLiteral("250"));
    // The upper limit already holds for the value read during typing: 250 gives 100. The text
    // follows when editing ends, with the three decimals of the mask.
    EXPECT_EQ(number.Value().value<Money>(), Money::fromUnits(100));
    EXPECT_TRUE(number.DataChanged());
    Q_EMIT number.editingFinished();
    EXPECT_EQ(number.text(), QStringLiteral("100,000"));

    // An emptied field has no value at all, which is not the same as zero.
    number.setNumberText(QString());
    EXPECT_FALSE(number.Value().isValid());
    EXPECT_TRUE(number.text().isEmpty());
}

// "General Number" shows a number as it is: no grouping, no trailing zeros.
TEST(NumberGeneralMask, ShowsTheNumberAsItIs)
{
    DrvNumber number;
    number.setMaskpicture(QStringLiteral("General Number"));
    number.setMaxvalue(Money::fromUnits(100));
    number.setMaxlength(8);
    EXPECT_EQ(number.maxvalue(), Money::fromUnits(100));
    // A limit that was not set is absent rather than zero, so setting the maximum does not bring
    // in a minimum.
    EXPECT_FALSE(number.minvalue().has_value());
    EXPECT_EQ(number.maxlength(), 8);
    // Only "1234" changes, cut to the maximum of 100. "0" must stay visible as "0" and not turn
    // into an empty field.
    for (const auto &[typed, shown] : {std::pair{"23", "23"}, {"5,5", "5,5"}, {"0,125", "0,125"}, {"1234", "100"},
                                       {"0", "0"}}) {
        number.setNumberText(QString::fromUtf8(typed));
        EXPECT_EQ(number.text(), QString::fromUtf8(shown)) << typed;
    }
    number.setNumberText(QString());
    EXPECT_FALSE(number.Value().isValid());
}

TEST(ClickBox, ButtonAndKeysRaiseTheButtonEvent)
{
    DrvClick click;
    click.setToolbuttext(QStringLiteral("Przeglądaj..."));
    Count pressed(&click, &DrvClick::buttonClicked);
    click.button()->click();
    // F4 and Alt+Down are sent to the inner line edit, where the user types, and must raise the
    // same signal as the button: three ways, three raises.
    press(click.lineEdit(), Qt::Key_F4);
    press(click.lineEdit(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(pressed.count(), 3);
    EXPECT_EQ(click.button()->text(), QStringLiteral("Przeglądaj..."));
}

TEST(Colours, CodesAndTheColourControl)
{
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(ui::colourFromSetting(QStringLiteral("1"), palette), palette.color(QPalette::Base));
    EXPECT_EQ(ui::colourFromSetting(QStringLiteral("-2147483624"), palette), palette.color(QPalette::ToolTipBase));

    DrvColor colour;
    colour.setPalette(palette);
    Count changed(&colour, &DrvColor::valueChanged);
    const struct {
        const char *code;
        const char *text;
    } nazwane[] = {{"1", "Automatyczny"}, {"-2147483624", "Tło podpowiedzi"}, {"-2147483633", "Kolor przycisku"}};
    for (const auto &n : nazwane) {
        colour.setValue(QString::fromLatin1(n.code));
        EXPECT_EQ(colour.currentText(), QString::fromUtf8(n.text)) << n.code;
    }
    // The automatic colour is the window background, or the text colour of a text or line
    // chooser, in the value and in the entry's swatch.
    const auto swatchColour = [&colour] {
        // Reads the middle pixel of the 16 by 16 swatch, clear of any border drawn round it.
        return colour.itemIcon(colour.currentIndex()).pixmap(16, 16).toImage().pixelColor(8, 8);
    };
    colour.setValue(QStringLiteral("1"));
    EXPECT_EQ(colour.colour(), palette.color(QPalette::Base));
    EXPECT_EQ(swatchColour(), palette.color(QPalette::Base));
    // The code stays "1"; only its meaning moves from background to text colour, so the swatch has
    // to be drawn again.
    colour.setForeground(true);
    EXPECT_EQ(colour.colour(), palette.color(QPalette::Text));
    EXPECT_EQ(swatchColour(), palette.color(QPalette::Text));
    colour.setForeground(false);
    colour.setValue(QStringLiteral("255"));  // a colour none of the entries has
    EXPECT_EQ(colour.currentText(), QStringLiteral("Kolor RGB(255, 0, 0)"));
    // Three named codes, the return to "1" and then "255" make five. Switching the foreground mode
    // raises no signal.
    EXPECT_EQ(changed.count(), 5);

    // The function takes the place of the colour dialog, so the test can run without a user; an
    // empty result means no colour was picked.
    colour.setChooser([](const QColor &) { return std::optional<QColor>(QColor(0, 0, 255)); });
    Q_EMIT colour.activated(colour.count() - 1);  // "Inny kolor..."
    // Red is the lowest byte of the code and blue the third: 255 * 65536 = 16711680, just as 255
    // alone was pure red above.
    EXPECT_EQ(colour.Value(), QStringLiteral("16711680"));
    colour.setChooser([](const QColor &) { return std::optional<QColor>(); });
    // With no colour picked, the earlier value stays, and the shown entry must go back to it from
    // the last entry, which was the one activated.
    Q_EMIT colour.activated(colour.count() - 1);
    EXPECT_EQ(colour.Value(), QStringLiteral("16711680"));
    EXPECT_EQ(colour.currentText(), QStringLiteral("Kolor RGB(0, 0, 255)"));
}

}  // namespace
}  // namespace kv::controls
