/*
 * Drives dictionary windows the way a user would, with key presses, clicks and queued dialog
 * answers, then checks their boxes, buttons, messages and the rows left in the database.
 * WindowTest holds the window registry, the working state and the rights level; environment()
 * bundles them with the database and dialogs, and open() builds a window from that bundle. Events
 * are sent synchronously, so an answer has to be queued in dialogs before the click or key that
 * raises the question. The rights level is read when the rights are asked for, so a test sets it
 * before it opens a window. Changes made elsewhere are played by direct SQL, in one test through a
 * second connection to the same database.
 */
#include "dictionary_fixture.h"

#include "dictionaries/dictionary_window.h"
#include "dictionaries/dictionary_windows.h"
#include "lists/dictionary_open.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvnumber.h"
#include "shell/mdi_menu_commands.h"
#include "shell/mdi_menu_rules.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace kv::dictionaries::test {
namespace {

// Sends the press and then the release with sendEvent, so the widget's handlers have run by the
// time this returns. The events live on the stack, which suits sendEvent; postEvent would take
// ownership of them and needs heap objects.
void press(QWidget *widget, int key, const QString &text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &up);
}

// Types the text into the box as key presses.
void type(QWidget *box, const QString &text)
{
    // A digit gets its own key code, so '7' is sent as Qt::Key_0 + 7, which is Qt::Key_7. Any
    // other character goes out as Qt::Key_A, and the box learns the real character from the
    // event's text.
    for (const QChar c : text)
        press(box, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, QString(c));
}

// An editor with a combo bound to the representatives' groups.
class Editor : public QWidget {
public:
    // The combo already exists when this body runs, as its member initializer comes first, and
    // addWidget makes the editor its parent, so it is deleted with the editor. Refresh follows the
    // database, dictionary and query settings it depends on.
    explicit Editor(db::Database &db)
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(groups);
        groups->setDatabase(&db);
        groups->setSlownik(QStringLiteral("SWGPK"));
        groups->setSql(QStringLiteral("SELECT indgpk, nazwa FROM swgpk ORDER BY nazwa"));
        groups->Refresh();
    }
    controls::DrvCombo *groups = new controls::DrvCombo;
};

class WindowTest : public DictionaryTest {
protected:
    // The state is given a pointer to the registry, not a copy, so a test that adds a window to
    // the registry afterwards changes what the state refers to.
    void SetUp() override
    {
        DictionaryTest::SetUp();
        state.setWindows(&windows);
    }

    // The rights callback captures the fixture and reads level at each call, not when the
    // environment is built. A test can therefore assign level and open the next window under the
    // new rights, and no environment may be used after the fixture is gone.
    DictionaryEnvironment environment()
    {
        return {.database = db,
                .dialogs = dialogs,
                .windows = windows,
                .state = state,
                .rights = [this] {
                    return core::RightsContext{.database = &db, .Indoso = QStringLiteral("ADM"), .Poziom = level,
                                               .databaseReadOnly = false};
                },
                .readOnlyBackground = [] { return QStringLiteral("1"); }};
    }

    // The window of that name, owned by the test.
    std::unique_ptr<DictionaryWindow> open(const QString &name)
    {
        // The creation can yield null, as it does when the rights refuse the dictionary; the cast
        // passes null through, and the caller gets an empty pointer to check.
        QWidget *made = createDictionaryWindow(name, nullptr, environment());
        auto *window = dynamic_cast<DictionaryWindow *>(made);
        // The unique_ptr is the owner, so closing must not delete the window as well. This also
        // lets a test look at a window after it was closed.
        if (window != nullptr)
            window->setAttribute(Qt::WA_DeleteOnClose, false);
        return std::unique_ptr<DictionaryWindow>(window);
    }

    // Declared before state, which points to it, so that it is destroyed after state.
    shell::WindowRegistry windows;
    shell::WorkingState state;
    // Rights level handed out by environment(). Tests replace it with "P" or "EDW" to open windows
    // under narrower rights.
    QString level = QStringLiteral("E+W");
};

// With no groups stored, the window opens with nothing to edit; one is then added through the
// buttons, and the combo of another open window must offer it without being refreshed by the test.
TEST_F(WindowTest, NewGroupOfferedByBoundCombosAtOnce)
{
    Editor editor(db);
    // The registry is the one link between the editor and the dictionary window in this test: the
    // window gets it through its environment, and nothing connects the two directly.
    windows.add(QStringLiteral("dokSWPKO"), &editor);
    auto window = open(QStringLiteral("sloSWGPK"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->objectName(), QStringLiteral("sloSWGPK"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Grupy przedstawicieli"));
    QWidget *name = window->control(QStringLiteral("txtNazwa"));
    ASSERT_NE(name, nullptr);
    // An empty table leaves no entry to show, so the boxes, delete and save are off and adding is
    // the way forward.
    EXPECT_FALSE(name->isEnabled());
    EXPECT_FALSE(window->keyBox()->isEnabled());
    EXPECT_FALSE(window->button(QStringLiteral("cmdUsun"))->isEnabled());
    EXPECT_FALSE(window->button(QStringLiteral("cmdZapisz"))->isEnabled());
    EXPECT_TRUE(window->button(QStringLiteral("cmdNowy"))->isEnabled());

    window->button(QStringLiteral("cmdNowy"))->click();
    EXPECT_EQ(window->frame()->title(), QStringLiteral("Nowy wpis"));
    EXPECT_TRUE(name->isEnabled());
    type(name, QStringLiteral("Handlowcy"));
    EXPECT_TRUE(window->button(QStringLiteral("cmdZapisz"))->isEnabled());
    window->button(QStringLiteral("cmdZapisz"))->click();

    // The key was not typed: saving assigned it, and the box shows the stored value. The frame
    // title turns back from the new entry's to the ordinary one, and the saved row becomes the
    // current one in the list.
    EXPECT_EQ(window->keyBox()->text(), QStringLiteral("1"));
    EXPECT_EQ(window->frame()->title(), QStringLiteral("Właściwości"));
    EXPECT_EQ(window->list()->ItemText(), QStringLiteral("Handlowcy"));
    EXPECT_FALSE(window->button(QStringLiteral("cmdZapisz"))->isEnabled());
    EXPECT_TRUE(window->button(QStringLiteral("cmdUsun"))->isEnabled());
    // An assertion that stops the test, because the next line reads item 0.
    ASSERT_EQ(editor.groups->count(), 1);
    EXPECT_EQ(editor.groups->itemText(0), QStringLiteral("Handlowcy"));
}

// Moving to another row with unsaved changes asks first, and Cancel has to restore both the list's
// current row and the edited text. Keyboard and mouse are tried separately, as a click also
// changes the highlighted row.
TEST_F(WindowTest, ListGoesBackToTheChangedEntryOnCancel)
{
    for (const char *name : {"Alfa", "Beta"})
        db.execute(QStringLiteral("INSERT INTO swrpp (nazwa) VALUES (?)"), {QString::fromUtf8(name)});
    auto window = open(QStringLiteral("sloSWRPP"));
    auto *name = static_cast<QLineEdit *>(window->control(QStringLiteral("txtNazwa")));
    EXPECT_EQ(name->text(), QStringLiteral("Alfa"));
    // The character is added at the end of the name, which makes it "Alfax" and marks the entry as
    // changed.
    type(name, QStringLiteral("x"));

    dialogs.queue(ui::Button::Cancel);
    press(window->list(), Qt::Key_Down);  // the user moves to "Beta"
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Dane zostały zmienione. Zapisać zmiany?")});
    EXPECT_EQ(window->list()->ItemText(), QStringLiteral("Alfa"));
    EXPECT_EQ(name->text(), QStringLiteral("Alfax"));
    EXPECT_TRUE(window->button(QStringLiteral("cmdZapisz"))->isEnabled());

    // A mouse click on the other row, answered Cancel, leaves the entry's row highlighted too;
    // a click below the rows changes nothing.
    dialogs.queue(ui::Button::Cancel);
    // The rows need to be laid out before their rectangles can be used for clicking.
    window->show();
    QWidget *rows = window->list()->viewport();
    // Item rectangles are in viewport coordinates, which is why the mouse events are sent to the
    // viewport and not to the list itself.
    const QPoint onBeta = window->list()->visualItemRect(window->list()->topLevelItem(1)).center();
    // The second point lies 5 pixels above the bottom edge of the viewport, below the two rows.
    for (const QPoint &at : {onBeta, QPoint(5, rows->height() - 5)}) {
        QMouseEvent press(QEvent::MouseButtonPress, at, rows->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(rows, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, rows->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(rows, &release);
        // Lets work posted by the click run first, so that a selection put right after the event
        // is seen in its final state.
        QApplication::processEvents();
        ASSERT_EQ(window->list()->selectedItems().size(), 1);
        EXPECT_EQ(window->list()->selectedItems().constFirst(), window->list()->topLevelItem(0));
        EXPECT_EQ(window->list()->ItemText(), QStringLiteral("Alfa"));
    }
    // One question came from the Down key and one from the click on "Beta"; the click below the
    // rows added none.
    EXPECT_EQ(dialogs.messages().size(), 2);

    // Deleting works on the stored "Alfa" although its box holds the unsaved "Alfax", and the
    // remaining row becomes the entry shown.
    window->button(QStringLiteral("cmdUsun"))->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT nazwa FROM swrpp")).toString(), QStringLiteral("Beta"));
    EXPECT_EQ(name->text(), QStringLiteral("Beta"));
}

TEST_F(WindowTest, TypedKeysAndTheRateLimit)
{
    auto currencies = open(QStringLiteral("sloSWWAL"));
    currencies->button(QStringLiteral("cmdNowy"))->click();
    EXPECT_TRUE(currencies->keyBox()->isEnabled());
    type(currencies->keyBox(), QStringLiteral("pln"));
    // The box is left for another field.
    currencies->list()->setFocus();
    // The window is not shown, so setFocus brings no real loss of focus; the signal is emitted by
    // hand to run what happens when the box is left. That step turns "pln" into "PLN".
    Q_EMIT currencies->keyBox()->editingFinished();
    EXPECT_EQ(currencies->keyBox()->text(), QStringLiteral("PLN"));
    EXPECT_EQ(currencies->keyBox()->maxLength(), 3);

    // The number of days takes digits alone: letters typed into it go nowhere.
    auto days = open(QStringLiteral("sloSWDNI"));
    days->button(QStringLiteral("cmdNowy"))->click();
    // The key code is 0, so the box has to judge by the text alone: "1" and "4" are taken, "x" and
    // "d" are dropped, which leaves "14".
    for (const char *typed : {"1", "4", "x", "d"}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(typed));
        QApplication::sendEvent(days->keyBox(), &press);
    }
    EXPECT_EQ(days->keyBox()->text(), QStringLiteral("14"));

    auto rates = open(QStringLiteral("sloSWVAT"));
    rates->button(QStringLiteral("cmdNowy"))->click();
    auto *rate = static_cast<controls::DrvNumber *>(rates->control(QStringLiteral("txtWartosc")));
    type(rate, QStringLiteral("101"));
    // The limit applies to the value before the box is left: 1, then 10, then 101, which is read
    // as 100. The text is checked after leaving, when it has to show the limited value too.
    EXPECT_EQ(rate->Value().value<Money>(), Money::fromUnits(100));
    rates->list()->setFocus();
    Q_EMIT rate->editingFinished();
    EXPECT_EQ(rate->text(), QStringLiteral("100"));
    EXPECT_TRUE(rates->button(QStringLiteral("cmdZapisz"))->isEnabled());
}

// Another desk deletes the currency shown, and may save a new one under its symbol, or saves a
// change of it: "Usuń" and "Zapisz" write nothing over the row they did not show, say what happened and
// show the row as stored now; a save asks before it writes over a change, and another desk's
// write lock is told with "Ponów".
TEST_F(WindowTest, SaveAndDeleteActOnlyOnTheEntryShown)
{
    db.execute(QStringLiteral("INSERT INTO swwal (Indwal, nazwa) VALUES ('EUR', 'Euro'), ('USD', 'Dolar')"));
    // A second connection to the same database file plays the other desk, so its writes go past
    // the window under test.
    db::Database desk;
    desk.open(path);
    // The symbol stays the same but the row is a new one. SQLite gives a new row the highest rowid
    // plus one, so with USD stored last on rowid n, the new EUR gets n + 1 and can be told from
    // the old row.
    const auto replace = [&desk] {
        desk.execute(QStringLiteral("DELETE FROM swwal WHERE Indwal = 'EUR'"));
        desk.execute(QStringLiteral("INSERT INTO swwal (Indwal, nazwa) VALUES ('EUR', 'Euro nowe')"));
    };
    const auto remove = [&desk] { desk.execute(QStringLiteral("DELETE FROM swwal WHERE Indwal = 'EUR'")); };
    const auto change = [&desk] { desk.execute(QStringLiteral("UPDATE swwal SET nazwa = 'Euro B' WHERE Indwal = 'EUR'")); };
    const QString replaced = QStringLiteral("Wpis EUR został usunięty (przez innego użytkownika lub w innym oknie) po "
                                            "otwarciu go w tym oknie, a pod jego kodem zapisano inny wpis. Nic nie zostało "
                                            "zmienione.");
    const QString deleted = QStringLiteral("Wpis EUR został usunięty (przez innego użytkownika lub w innym oknie) po "
                                           "otwarciu go w tym oknie. Nic nie zostało zmienione.");
    // Ends in a space because the cases add their own second sentence: one for a refused delete,
    // another that asks before a save overwrites.
    const QString saved = QStringLiteral("Wpis EUR został zapisany przez innego użytkownika (lub w innym oknie) po "
                                         "otwarciu go w tym oknie. ");
    // Each case pairs what the other desk does with the button pressed afterwards, the message
    // expected and the name EUR should then have. None may store the window's own text, "Euro z
    // okna".
    const struct {
        const char *name;
        std::function<void()> desk;
        const char *button;
        QString told;
        const char *stored;  // the name of EUR afterwards
    } cases[] = {
        {"delete of a replaced entry", replace, "cmdUsun", replaced, "Euro nowe"},
        {"save of a replaced entry", replace, "cmdZapisz", replaced, "Euro nowe"},
        {"delete of a deleted entry", remove, "cmdUsun", deleted, ""},
        {"save of a deleted entry", remove, "cmdZapisz", deleted, ""},
        {"delete of a changed entry", change, "cmdUsun",
         saved + QStringLiteral("Nic nie zostało zmienione: sprawdź go i spróbuj ponownie."), "Euro B"},
        {"save of a changed entry, declined", change, "cmdZapisz",
         saved + QStringLiteral("Zapisać zmiany z tego okna i zastąpić zmiany tego użytkownika?"), "Euro B"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // EUR stored anew, not as the last row: a row added after the last one would take its rowid again.
        db.execute(QStringLiteral("DELETE FROM swwal"));
        db.execute(QStringLiteral("INSERT INTO swwal (Indwal, nazwa) VALUES ('EUR', 'Euro'), ('USD', 'Dolar')"));
        auto window = open(QStringLiteral("sloSWWAL"));
        ASSERT_EQ(window->keyBox()->text(), QStringLiteral("EUR"));
        auto *name = static_cast<QLineEdit *>(window->control(QStringLiteral("txtNazwa")));
        name->setText(QStringLiteral("Euro z okna"));
        // setText does not emit textEdited, which stands for typing by the user, so the signal is
        // emitted by hand to have the entry count as changed.
        Q_EMIT name->textEdited(name->text());
        // Runs between the window's reading of the row and the click, which is the moment the
        // window has to notice.
        c.desk();
        // Declines the overwrite in the case that asks for it, so the other desk's "Euro B" stays.
        dialogs.queue(ui::Button::No);
        window->button(QString::fromLatin1(c.button))->click();
        EXPECT_EQ(dialogs.last().text, c.told);
        // An aggregate returns a row even when no EUR is left, so there is a value to read in each
        // case, and a second EUR row would show up as a joined name.
        EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(nazwa) FROM swwal WHERE Indwal = 'EUR'")).toString(),
                  QString::fromUtf8(c.stored));
        // A row changed elsewhere is an expected outcome, told to the user and not recorded as an
        // error.
        EXPECT_TRUE(errors.procedures().isEmpty()) << errors.procedures().join(u',').toStdString();
        dialogs.clear();
    }

    // "Tak" writes over the change asked about.
    auto window = open(QStringLiteral("sloSWWAL"));
    auto *name = static_cast<QLineEdit *>(window->control(QStringLiteral("txtNazwa")));
    name->setText(QStringLiteral("Euro z okna"));
    Q_EMIT name->textEdited(name->text());
    // Comes after the window was opened, so the row shown is already out of date when it is saved.
    desk.execute(QStringLiteral("UPDATE swwal SET nazwa = 'Euro C' WHERE Indwal = 'EUR'"));
    dialogs.queue(ui::Button::Yes);
    window->button(QStringLiteral("cmdZapisz"))->click();
    // Nothing left in the queue proves that the question was really asked and took the answer.
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT nazwa FROM swwal WHERE Indwal = 'EUR'")).toString(), QStringLiteral("Euro z okna"));

    // Another desk's write lock: "Anuluj" deletes nothing, and no error is reported.
    db.setBusyTimeout(50);
    // Takes SQLite's write lock at once, without writing anything, and holds it until the rollback
    // below.
    desk.execute(QStringLiteral("BEGIN IMMEDIATE"));
    dialogs.queue(ui::Button::Cancel);
    window->button(QStringLiteral("cmdUsun"))->click();
    desk.execute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(dialogs.last().buttons, ui::Buttons::RetryCancel);
    EXPECT_TRUE(dialogs.last().text.startsWith(u"Dane są zablokowane przez innego użytkownika."));
    // EUR and USD are both still there.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM swwal")).toInt(), 2);
    EXPECT_TRUE(errors.procedures().isEmpty());
}

TEST_F(WindowTest, PeriodTypedOnlyWhenNewAndNamedWhenTheMonthIsLeft)
{
    db.execute(QStringLiteral("INSERT INTO dboko (Miesiac, Rok, nazwa) VALUES (3, 2024, 'Marzec')"));
    auto periods = open(QStringLiteral("sloDBOKO"));
    auto *month = static_cast<controls::DrvNumber *>(periods->control(QStringLiteral("txtMiesiac")));
    auto *year = static_cast<controls::DrvNumber *>(periods->control(QStringLiteral("txtRok")));
    auto *name = static_cast<QLineEdit *>(periods->control(QStringLiteral("txtNazwa")));
    EXPECT_FALSE(month->isEnabled());
    EXPECT_FALSE(year->isEnabled());
    EXPECT_TRUE(name->isEnabled());
    // The list shows a period's key as month and year joined by a dot.
    EXPECT_EQ(periods->list()->topLevelItem(0)->text(0), QStringLiteral("3.2024"));

    periods->button(QStringLiteral("cmdNowy"))->click();
    EXPECT_TRUE(month->isEnabled());
    EXPECT_TRUE(year->isEnabled());
    // With March 2024 stored, a new entry proposes the following month and its name. The proposal
    // counts as something to save, so the save button is on before anything is typed.
    EXPECT_EQ(month->text(), QStringLiteral("4"));
    EXPECT_EQ(month->selectedText(), QStringLiteral("4"));  // typing replaces the proposal
    EXPECT_EQ(name->text(), QStringLiteral("Kwiecień"));
    EXPECT_TRUE(periods->button(QStringLiteral("cmdZapisz"))->isEnabled());

    // The name is emptied as if by the user, so that leaving the month box has a name to fill in:
    // 7 gives "Lipiec".
    name->clear();
    Q_EMIT name->textEdited(QString());
    month->clear();
    type(month, QStringLiteral("7"));
    // Emitted by hand, as the window is not shown and has no real focus to lose.
    Q_EMIT month->focusLost();
    EXPECT_EQ(name->text(), QStringLiteral("Lipiec"));
    periods->button(QStringLiteral("cmdZapisz"))->click();
    // The year was not touched, so the proposed 2024 is part of the saved key. Once saved, the key
    // boxes are locked again.
    EXPECT_EQ(periods->list()->Value().toString(), QStringLiteral("7.2024"));
    EXPECT_FALSE(month->isEnabled());
}

TEST_F(WindowTest, MarkersFollowTheCommandThatNarrowsThem)
{
    db.execute(QStringLiteral("INSERT INTO swwks (Indprg, Indwks, nazwa) VALUES ('Z2', 'B', 'Drugi')"));
    auto markers = open(QStringLiteral("sloSWWKS"));
    ASSERT_TRUE(markers);
    // As the main window's commands do it: the set by the property, then the title.
    markers->setProperty("UstawProgram", QStringLiteral("Z2"));
    markers->setWindowTitle(QStringLiteral("Wyróżniki dokumentów zakupu #2"));
    ASSERT_EQ(markers->list()->topLevelItemCount(), 1);
    EXPECT_EQ(markers->store().caption(), QStringLiteral("Wyróżniki dokumentów zakupu #2"));
    // Reloading after a change of database must keep the narrowing and its title, not fall back to
    // the defaults.
    markers->BaseChange();
    EXPECT_EQ(markers->store().set(), QStringLiteral("Z2"));
    EXPECT_EQ(markers->windowTitle(), QStringLiteral("Wyróżniki dokumentów zakupu #2"));

    // A level with "D" opens the window on "Z2", yet gets nothing of "ZA": neither from
    // SlownikOpen nor from the window itself, which closes when it is narrowed to "ZA".
    db.execute(QStringLiteral("INSERT INTO swwks (Indprg, Indwks, nazwa) VALUES ('ZA', 'A', 'Pierwszy')"));
    level = QStringLiteral("EDW");
    registerDictionaryWindows(environment());
    QWidget owner;
    // The refused window must not stay behind in the registry, which the next check looks at.
    lists::SlownikOpen(QStringLiteral("sloSWWKS"), &owner, QStringLiteral("ZA"), level, windows,
                       windows.factory(QStringLiteral("sloSWWKS")));
    EXPECT_EQ(windows.find(QStringLiteral("sloSWWKS")), nullptr);
    auto kept = open(QStringLiteral("sloSWWKS"));
    ASSERT_TRUE(kept);
    kept->setProperty("UstawProgram", QStringLiteral("Z2"));
    kept->show();
    // The refusal leaves the former set and its rows in place, so nothing of "ZA" is shown even
    // before the window has closed.
    kept->setProperty("UstawProgram", QStringLiteral("ZA"));
    EXPECT_EQ(kept->store().set(), QStringLiteral("Z2"));
    ASSERT_EQ(kept->list()->topLevelItemCount(), 1);
    EXPECT_EQ(kept->list()->topLevelItem(0)->text(0), QStringLiteral("B"));
    // The lower-case spelling, given through the method instead of the property, is refused in the
    // same way.
    kept->UstawProgram(QStringLiteral("za"), QStringLiteral("Wyróżniki księgowe"));
    EXPECT_EQ(kept->store().set(), QStringLiteral("Z2"));
    // The closing is checked after pending events have run. The window can still be read then,
    // since the test owns it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(kept->isVisible());
}

TEST_F(WindowTest, EditorsOpenTheMarkersOfPurchasesModallyUnderTheirOwnTitle)
{
    db.execute(QStringLiteral("INSERT INTO swwks (Indprg, Indwks, nazwa) VALUES ('ZA', 'A', 'Pierwszy'), "
                              "('Z2', 'B', 'Drugi'), ('KV', 'C', 'Trzeci')"));
    registerDictionaryWindows(environment());
    QWidget owner;
    owner.show();
    QString title;
    QString set;
    QStringList rows;
    bool modal = false;
    QWidget *parent = nullptr;
    // Scheduled before SlownikOpen because that call blocks while the modal window is open; the
    // timer fires inside its event loop. The findings are copied into locals, since the window is
    // gone once the call returns, and close() is what lets it return.
    QTimer::singleShot(0, [&] {
        auto *shown = dynamic_cast<DictionaryWindow *>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        title = shown->windowTitle();
        set = shown->store().set();
        modal = shown->isModal() || shown->windowModality() != Qt::NonModal;
        parent = shown->parentWidget();
        for (int i = 0; i < shown->list()->topLevelItemCount(); ++i)
            rows << shown->list()->topLevelItem(i)->text(0);
        shown->close();
    });
    lists::SlownikOpen(QStringLiteral("sloSWWKS"), &owner, QStringLiteral("ZA"), QStringLiteral("E+W"), windows,
                       windows.factory(QStringLiteral("sloSWWKS")));
    EXPECT_EQ(title, QStringLiteral("Wyróżniki księgowe"));
    EXPECT_EQ(set, QStringLiteral("ZA"));
    // Three sets are stored, and the one asked for is the only one listed.
    EXPECT_EQ(rows, QStringList{QStringLiteral("A")});
    EXPECT_TRUE(modal);
    EXPECT_EQ(parent, &owner);
    EXPECT_EQ(windows.find(QStringLiteral("sloSWWKS")), nullptr);  // gone with its closing
}

TEST_F(WindowTest, PurchaseKindWithoutANameSendsTheUserBackToTheNameBox)
{
    auto window = open(QStringLiteral("sloSWDZA"));
    ASSERT_TRUE(window);
    window->show();
    window->button(QStringLiteral("cmdNowy"))->click();
    type(window->keyBox(), QStringLiteral("FV"));
    // Focus starts on the key box, so finding it on the name box afterwards shows that the failed
    // save moved it there.
    window->keyBox()->setFocus();
    window->button(QStringLiteral("cmdZapisz"))->click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Wprowdź nazwę dokumentu i spróbuj ponownie.")});
    EXPECT_EQ(window->focusWidget(), window->control(QStringLiteral("txtNazwa")));
    // The entry stays open for correction, with its typed key still waiting to be saved.
    EXPECT_TRUE(window->button(QStringLiteral("cmdZapisz"))->isEnabled());
}

TEST_F(WindowTest, RightsLevels)
{
    db.execute(QStringLiteral("INSERT INTO swfpl (nazwa) VALUES ('Przelew')"));
    level = QStringLiteral("P");
    auto window = open(QStringLiteral("sloSWFPL"));
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->button(QStringLiteral("cmdNowy"))->isEnabled());
    EXPECT_FALSE(window->button(QStringLiteral("cmdUsun"))->isEnabled());
    // Both a text box and a check box are tried, and neither may make the entry count as changed
    // under this level.
    type(window->control(QStringLiteral("txtNazwa")), QStringLiteral("x"));
    static_cast<QCheckBox *>(window->control(QStringLiteral("cbBezTerminu")))->click();
    EXPECT_FALSE(window->button(QStringLiteral("cmdZapisz"))->isEnabled());
    window->show();
    // Closing succeeds without a question, which confirms that no change was recorded.
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // A level with "D" gets none of the ten dictionaries kept from it, on any path.
    level = QStringLiteral("EDW");
    EXPECT_FALSE(open(QStringLiteral("sloSWFPL")));
    EXPECT_TRUE(open(QStringLiteral("sloSWRPP")));
    registerDictionaryWindows(environment());
    QWidget owner;
    // The level passed here would allow the dictionary, but the environment's own level is still
    // "EDW", and that one has to win.
    lists::SlownikOpen(QStringLiteral("sloSWFPL"), &owner, QString(), QStringLiteral("E+W"), windows,
                       windows.factory(QStringLiteral("sloSWFPL")));
    EXPECT_EQ(windows.find(QStringLiteral("sloSWFPL")), nullptr);
}

// Esc and "Anuluj" drop a typed entry unasked, a new currency as a changed one, and show the
// list's entry again; with nothing changed Esc closes. Closing with changes asks.
TEST_F(WindowTest, EscapeDropsATypedEntryUnaskedThenCloses)
{
    db.execute(QStringLiteral("INSERT INTO swwal (Indwal, nazwa) VALUES ('PLN', 'Złoty polski')"));
    auto window = open(QStringLiteral("sloSWWAL"));
    window->show();
    auto *name = static_cast<QLineEdit *>(window->control(QStringLiteral("txtNazwa")));
    // Number of dialogs before the cases; it must stay the same through all four, as dropping an
    // entry asks nothing.
    const qsizetype asked = dialogs.shown().size();
    const struct {
        const char *name;
        bool typedNew;
        bool byButton;
    } cases[] = {
        {"new entry, Esc", true, false},
        {"changed entry, Esc", false, false},
        {"new entry, Anuluj", true, true},
        {"changed entry, Anuluj", false, true},
    };
    // The cases share one window, so each has to end back on the stored entry for the next to
    // start from it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.typedNew) {
            window->button(QStringLiteral("cmdNowy"))->click();
            type(window->keyBox(), QStringLiteral("eur"));
            type(name, QStringLiteral("Euro"));
        } else {
            type(name, QStringLiteral("!"));
        }
        if (c.byButton)
            window->button(QStringLiteral("cmdAnuluj"))->click();
        else
            press(window.get(), Qt::Key_Escape);
        EXPECT_EQ(dialogs.shown().size(), asked);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->frame()->title(), QStringLiteral("Właściwości"));
        EXPECT_EQ(name->text(), QStringLiteral("Złoty polski"));
    }
    // The currency typed twice as new was not stored in either case.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM swwal")).toInt(), 1);

    // Nothing changed: Esc closes.
    press(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());

    // Closing with changes asks, and Cancel keeps the window.
    window->show();
    // Puts the cursor at the end with nothing selected, so the "!" is added to the name instead of
    // replacing it.
    name->end(false);
    type(name, QStringLiteral("!"));
    dialogs.queue(ui::Button::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    // Yes saves first and then lets the window close, so the longer name is found in the database.
    dialogs.queue(ui::Button::Yes);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(scalar(QStringLiteral("SELECT nazwa FROM swwal WHERE Indwal = 'PLN'")).toString(),
              QStringLiteral("Złoty polski!"));
}

// The main window's notice after it opened another database reaches an open dictionary window.
TEST_F(WindowTest, MainWindowNoticeOfAnotherDatabase)
{
    auto window = open(QStringLiteral("sloSWGKO"));
    // The notice goes to the windows in the registry, so the window has to be entered there by
    // hand; open() does not do it here.
    windows.add(window->objectName(), window.get());
    window->button(QStringLiteral("cmdNowy"))->click();
    type(window->control(QStringLiteral("txtNazwa")), QStringLiteral("Niezapisana"));
    // Stands for the contents of the newly opened database; the window has not read this row yet.
    db.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('Odbiorcy')"));
    shell::sendBaseChange(windows);
    // The half-typed entry belongs to the former database, so it is dropped without a question and
    // the list is read again.
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(window->frame()->title(), QStringLiteral("Właściwości"));
    EXPECT_EQ(window->list()->ItemText(), QStringLiteral("Odbiorcy"));
    EXPECT_FALSE(window->button(QStringLiteral("cmdZapisz"))->isEnabled());
}

}  // namespace
}  // namespace kv::dictionaries::test
