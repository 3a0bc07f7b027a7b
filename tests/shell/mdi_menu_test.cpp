/*
 * Drives the main window, mdiMenu, through its menus, toolbar buttons, choosers and close event,
 * with fakes in place of the list, calendar and editor windows. A session, the working state and a
 * window registry go into the window's constructor, and the tests change those objects and then
 * read the effect from the window, the fakes, the registry values or the recorded dialogs and
 * URLs. Commands that open a window depend on a factory registered under its name, so tests
 * register the fakes before running such commands. Two tests near the middle call the menu rules
 * and the refresh counter directly, without a window. The last tests switch between real database
 * files and check what stays open when a switch fails.
 */
#include "shell/mdi_menu.h"

#include "core/base_db.h"
#include "core/current_user.h"
#include "core/help.h"
#include "core/login.h"
#include "core/menu_switch.h"
#include "core/program_info.h"
#include "core/sys_reg.h"
#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "schema/structure.h"
#include "shell/editors.h"
#include "shell/kartoteka.h"
#include "shell/mdi_menu_commands.h"
#include "shell/mdi_menu_rules.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include "core/core_fixture.h"
#include "support/file_opens.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kv::shell {
namespace {

// A list window that counts its notices.
class FakeList : public QWidget, public Kartoteka {
public:
    void KarRefresh(bool useFilter, const grid::Condition &, const QString &, const QString &, const QString &) override
    {
        // Only the filter flag is kept, so one list comparison checks both how many refreshes came
        // and how each was asked for.
        refreshes.append(useFilter);
    }
    void BaseChange() override { ++baseChanges; }
    void MonthChange() override { ++months; }
    QList<bool> refreshes;
    int baseChanges = 0;
    int months = 0;
};

// Records its calls in order, so a test can tell the build on opening (first entry) from a later
// refresh by the timer.
class FakeCalendar : public QWidget, public CalendarView {
public:
    void KarRefreshCalendar(bool useFilter, bool width) override { calls.append({useFilter, width}); }
    QList<std::pair<bool, bool>> calls;
};

// An editor with unsaved changes that answers its save question as told.
class FakeEditor : public QWidget, public DocumentEditor {
public:
    // QWidget::close() sends closeEvent and returns whether it was accepted, so this answer and a
    // plain close both follow the same agree flag.
    bool closeWithQuestion() override { return close(); }
    void closeEvent(QCloseEvent *event) override
    {
        // Counted before the answer is given, so a refused question counts as well as an accepted
        // one.
        ++asked;
        event->setAccepted(agree);
    }
    bool agree = true;
    int asked = 0;
};

// Fixture with a fresh window for each test. What it uses without declaring (session, registry,
// dir, dialogs, errors, desktop) is inherited from the base fixture.
class MainWindowTest : public test::CoreTest {
protected:
    MainWindowTest()
    {
        // The key is created, then opened, and only then is the window built, so it is already
        // open while the constructor and registerServices run.
        core::RegPakietKeyCreate();
        core::RegPakietKeyOpen();
        window = std::make_unique<mdiMenu>(session, state, windows);
        window->registerServices();
    }
    ~MainWindowTest() override
    {
        // The registered windows go first, while the main window that may hold them still exists.
        // Deleting a null pointer does nothing, so an entry whose window is already gone needs no
        // check.
        for (const LoadedWindow &w : windows.windows())
            delete w.window.data();
        window.reset();
    }

    // Registers every window the menus name, each made as a plain window titled by its caption.
    void registerAllWindows()
    {
        for (const MenuEntry &e : menuEntries()) {
            if (e.window.isEmpty())
                continue;
            // The same FakeList stands in for each window, the calendar included. A test that
            // needs calendar calls must register FakeCalendar itself.
            windows.registerWindow(e.window, [](QWidget *) { return new FakeList; });
        }
        // A second pass, after the factories are in place: a command whose window is not
        // registered stays disabled, so enabling inside the first loop would depend on the order
        // of the entries.
        for (const MenuEntry &e : menuEntries())
            window->setEnabled(e.name, e.enabledAtStart);
    }

    // Makes a complete database file with an administrator in it, so that the window can sign
    // somebody in. The connection is local and is gone before the window opens the same path.
    QString makeDatabase(const QString &name)
    {
        const QString path = dir.file(name);
        schema::createDatabase(path);
        db::Database db;
        db.open(path);
        core::guaranteeAdministrator(db);
        return path;
    }

    // The session's list and the chooser are filled together and in the same order. The index
    // given to choose() is therefore the order of these calls: the second database added is index
    // 1.
    void addDatabase(const QString &name, const QString &path)
    {
        core::BaseListEntry entry;
        entry.Name = name;
        entry.Path = path;
        // The user to sign in with; the switch test finds this symbol in CurrentUser() after
        // connecting.
        entry.UserSymbol = QStringLiteral("AD");
        session.base.list.append(entry);
        window->addEntry(path, name);
    }

    // The user picks an entry of a chooser.
    void choose(const QString &comboName, int index)
    {
        QComboBox *combo = window->combo(comboName);
        combo->setCurrentIndex(index);
        // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the
        // signal is sent by hand.
        Q_EMIT combo->activated(index);
    }

    // Gives a marker text for a missing value, so that a value never written can be told from one
    // stored as empty text.
    QString reg(const QString &name) const
    {
        return registry.value(core::ProgKey(), name).value_or(QStringLiteral("<none>"));
    }

    WindowRegistry windows;
    WorkingState state;
    // Declared last and so destroyed first: the window was given the registry and the state above
    // in its constructor, and they must outlive it.
    std::unique_ptr<mdiMenu> window;
};

TEST_F(MainWindowTest, StandsWithThePolishMenusToolbarCoolBarAndStatusBar)
{
    // Compared as one list, so the order of the menus matters as well as their captions. The
    // ampersands belong to the text, as QAction::text() returns them unchanged.
    QStringList bar;
    for (QAction *a : window->menuBar()->actions())
        bar.append(a->text());
    EXPECT_EQ(bar, (QStringList{"&Baza", "&Edycja", "&Kartoteka", "&Słownik", "&Narzędzia", "&Raport", "&Okno",
                                "&Pomoc"}));

    // One command: its object name, its caption with the mnemonic, and its shortcut, where empty
    // text means that it has none.
    struct Case {
        const char *name;
        const char *caption;
        const char *shortcut;
    };
    for (const Case &c : {Case{"mnuBazaOtworz", "&Otwórz...", ""}, Case{"mnuBazaDrukuj", "&Drukuj...", "Ctrl+P"},
                          Case{"mnuNarzZmienUzyt", "Zmień &użytkownika", "Ctrl+U"},
                          Case{"mnuKarZnajdz", "&Znajdź", "Ctrl+Z"}, Case{"mnuKarTerkal", "&Terminarz - widok kalendarz", "Ctrl+T"},
                          Case{"mnuSloKontrah", "&Kontrahenci", "Ctrl+K"}, Case{"mnuSloDniswiat", "Dni ś&wiąteczne", ""},
                          Case{"mnuNarzKreDokzak", "&Zudidov rejestrów dokumentów zakupu...", ""},
                          Case{"mnuOknoKaskada", "&Kaskada", ""}, Case{"mnuPomocPytanie", "Mam pytanie... (E-Mail)", ""},
                          Case{"mnuTrayRestore", "&Przywróć", ""}, Case{"mnuZrodloPlik", "Zmień łącze", ""}}) {
        QAction *a = window->action(QString::fromUtf8(c.name));
        // Stops the test here, since the next two lines use the pointer.
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption)) << c.name;
        // PortableText spells keys the same on each platform and in each language, so "Ctrl+P" can
        // be compared as a literal.
        EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), QString::fromUtf8(c.shortcut)) << c.name;
    }
    EXPECT_FALSE(window->action(QStringLiteral("mnuNarzRepUtworz"))->isVisible());
    EXPECT_EQ(window->menu(QStringLiteral("mnuBazaUstaw"))->title(), QStringLiteral("&Ustaw"));
    // actions() also counts separators, so adding one changes this number just as adding a command
    // does.
    EXPECT_EQ(window->menu(QStringLiteral("mnuRSlownik"))->actions().size(), 21);

    QStringList tips;
    for (QToolButton *b : window->toolButtons())
        tips.append(b->toolTip());
    // The order is that of toolButtons(). These tips are more than help texts: toolButtonEnabled,
    // setToolButtonsEnabled and runToolButton find a button by the same words, so a changed tip
    // must be changed in those calls too.
    EXPECT_EQ(tips, (QStringList{"Korespondencja", "Dokumenty zakupu", "Drukuj...", "Terminarz", "Dokumenty inne",
                                 "Kontrahenci", "Przedstawiciele kontrahentów", "Sumuj", "Filtr..."}));
    EXPECT_FALSE(window->toolButtonEnabled(QStringLiteral("Drukuj...")));
    EXPECT_FALSE(window->toolButtonEnabled(QStringLiteral("Sumuj")));

    for (const char *name : {"cmbBaza", "cmbKorRejestr", "cmbZakRejestr", "cmbUpoRejestr", "cmbTerRejestr", "cmbOkres"})
        EXPECT_NE(window->combo(QString::fromUtf8(name)), nullptr) << name;
    QStringList labels;
    for (const char *name : {"labBaza", "labRejestr", "labMiesiac"})
        labels.append(window->findChild<QLabel *>(QString::fromUtf8(name))->text());
    EXPECT_EQ(labels, (QStringList{"Baza", "Rejestr", "Miesiąc"}));

    EXPECT_EQ(window->statusPanel(4)->text(), QStringLiteral("FILTR"));
    EXPECT_FALSE(window->statusPanel(4)->isEnabled());
    EXPECT_EQ(window->statusPanel(7)->text(), QStringLiteral("INS"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Korvelin"));
}

// The status bar shows names of users and databases as they were stored, even where they look
// like HTML; Qt loads no picture they name.
TEST_F(MainWindowTest, TheStatusPanelsShowStoredNamesAsWrittenAndLoadNoPicture)
{
    // The picture must really exist. With a broken path nothing could be opened even if the label
    // did read the name as HTML, and the test would pass without proving anything.
    const QString picture = dir.file(QStringLiteral("obraz.png"));
    ASSERT_TRUE(kv::test::writePicture(picture));
    const QString name = QStringLiteral("<img src=\"%1\"> <b>Kowalski</b>").arg(picture);
    // The watch starts before the window is shown and before the name is set, so an early load by
    // either would be seen.
    kv::test::FileOpens opens(picture);
    // Without a working watch the final check would succeed whatever the labels do.
    ASSERT_TRUE(opens.watching());
    window->show();
    window->setMessage(QStringLiteral("Otwieranie bazy ") + name);
    window->setUserPanel(name);
    // Renders the whole window into a pixmap, which makes the labels lay out and paint their text;
    // a rich text label would fetch its picture by then.
    window->grab();
    // text() returns the string as it was set, however it is drawn, so this line only shows that
    // the name was not altered. The watch below shows that it was not treated as markup.
    EXPECT_EQ(window->statusPanel(2)->text(), name);
    EXPECT_FALSE(opens.opened());
}

// Squeezes the toolbar, the status bar and the choosers at once, with a long message and a user
// name in the panels.
TEST_F(MainWindowTest, ANarrowWindowOffersTheHiddenButtonsAndKeepsTheStatusPanelsWhole)
{
    window->resize(640, 600);  // the first size without a window manager
    window->show();
    window->setMessage(QStringLiteral("Sprawdzanie bazy Przedsiębiorstwo Handlowo-Usługowe Kowalski.kvb..."));
    window->setUserPanel(QStringLiteral("Programu Administrator "));
    // Pending layout work has to run first; widths read before that would be those of the old
    // layout.
    QCoreApplication::processEvents();

    // The buttons the band has no room for are under "››", usable as their buttons are.
    auto *toolbar = window->findChild<QToolBar *>(QStringLiteral("toolMenu"));
    ASSERT_NE(toolbar, nullptr);
    // Qt gives its own overflow button this object name. The search is limited to direct children
    // so that no button deeper in the toolbar's widgets can match.
    auto *extension =
        toolbar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(extension, nullptr);
    ASSERT_TRUE(extension->isVisible());
    ASSERT_NE(extension->menu(), nullptr);
    // Looked up by text because the menu's entries stand for the hidden buttons. A missing entry
    // leaves the pointer null and fails the assertion below.
    QAction *filtr = nullptr;
    for (QAction *a : extension->menu()->actions()) {
        if (a->text() == u"Filtr...")
            filtr = a;
    }
    ASSERT_NE(filtr, nullptr);
    EXPECT_FALSE(filtr->isEnabled());
    // The same action is checked before and after, so the overflow entry has to follow its button
    // while it exists, not only when the menu is built.
    window->setToolButtonsEnabled(QStringLiteral("Filtr..."), true);
    EXPECT_TRUE(filtr->isEnabled());

    // A long message is cut in its own panel; the fixed panels keep their whole texts.
    for (int panel = 2; panel <= 7; ++panel) {
        const QLabel *label = window->statusPanel(panel);
        // sizeHint is the room the whole text needs. The loop starts at panel 2, which holds the
        // user's name, and leaves out panel 1.
        EXPECT_GE(label->width(), label->sizeHint().width()) << panel;
    }
    // The choosers of the cool bar stand in one row at the height of a line of text, the database
    // chooser too, though it was empty when the window was first shown.
    const int height = window->combo(QStringLiteral("cmbOkres"))->height();
    for (const char *name : {"cmbBaza", "cmbKorRejestr", "cmbOkres"}) {
        const QComboBox *combo = window->combo(QString::fromUtf8(name));
        EXPECT_EQ(combo->height(), height) << name;
        EXPECT_GT(combo->height(), combo->fontMetrics().height()) << name;
        // Also checks the parent, since a chooser of the right height would still be cut if its
        // band were lower than the chooser.
        EXPECT_GE(combo->parentWidget()->height(), combo->geometry().bottom()) << name;
    }
}

// From a width of 1280 pixels up every button of the toolbar stands in view: the band of the
// choosers and the progress box does not push buttons under "››", also when the window was
// narrower when its bands were set up.
TEST_F(MainWindowTest, EveryToolbarButtonIsInViewFromAWidthOf1280)
{
    // Long texts go into three choosers before the layout is made, so their band asks for a lot of
    // width and competes with the toolbar.
    addDatabase(QStringLiteral("Przedsiębiorstwo Handlowo-Usługowe"), dir.file(QStringLiteral("firma.kvb")));
    window->combo(QStringLiteral("cmbKorRejestr"))->addItem(QStringLiteral("Korespondencja przychodząca"), QStringLiteral("1"));
    window->combo(QStringLiteral("cmbOkres"))->addItem(QStringLiteral("12.2026"), QStringLiteral("12.2026"));
    auto *toolbar = window->findChild<QToolBar *>(QStringLiteral("toolMenu"));
    ASSERT_NE(toolbar, nullptr);
    // May be null here without failing: the test wants no overflow button in view, and the last
    // check in the loop allows for its absence.
    auto *extension =
        toolbar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
    window->Load();
    // Takes back any maximised state, in which the widths set below would not hold.
    window->showNormal();
    for (const int width : {1280, 1600, 1920}) {
        SCOPED_TRACE(width);
        window->resize(width, 800);
        QCoreApplication::processEvents();
        QStringList hidden;
        for (QToolButton *b : window->toolButtons()) {
            // A button counts as hidden if it is invisible or if part of it lies outside the
            // toolbar. The second case catches a button that Qt still calls visible but that is
            // cut at the edge.
            if (!b->isVisible() || !toolbar->rect().contains(b->geometry()))
                hidden << b->toolTip();
        }
        // The tips of the missing buttons are joined into the failure message, so it names them
        // and not only their absence.
        EXPECT_TRUE(hidden.isEmpty()) << hidden.join(QStringLiteral(", ")).toStdString();
        EXPECT_FALSE(extension && extension->isVisible());
    }
}

// Without a size of its own the window is maximised, and the frame it comes back to is the
// screen's free area as well: a desktop without a window manager maximises nothing, and the
// window (and every window placed over it) would stay in the screen's corner.
TEST_F(MainWindowTest, TheMaximisedWindowsNormalFrameIsTheScreen)
{
    // Empty text stands for no size of its own and takes the maximised branch; the text "800x600"
    // further down takes the fixed one.
    window->MdiSizeSet(QString());
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(window->normalGeometry(), window->screen()->availableGeometry());
    // Called on the maximised window, so this also shows that a fixed size replaces the maximised
    // state.
    window->MdiSizeSet(QStringLiteral("800x600"));
    EXPECT_EQ(window->size(), QSize(800, 600));
}

// The purchase chooser is filled first and then brought into view by the table name "SWRZA"; its
// width is judged after the pending layout has run.
TEST_F(MainWindowTest, ARegisterChooserShowsTheLongestRegisterNameWhole)
{
    window->resize(1400, 600);
    window->show();
    QComboBox *purchases = window->combo(QStringLiteral("cmbZakRejestr"));
    purchases->addItem(QStringLiteral("Zakupy \"Hurtownia\" 26"), QStringLiteral("1"));
    purchases->setCurrentIndex(0);
    window->showRegisterCombo(QStringLiteral("SWRZA"));
    QCoreApplication::processEvents();
    QStyleOptionComboBox option;
    option.initFrom(purchases);
    option.rect = purchases->rect();
    // The style is asked for the text field alone. The chooser's full width also covers the arrow
    // and the frame and would hide a text that is slightly cut.
    const QRect field = purchases->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, purchases);
    EXPECT_GE(field.width(), purchases->fontMetrics().horizontalAdvance(purchases->currentText()));
}

// Follows one list from unregistered, through opened and maximised, to cascaded and minimised. The
// steps build on each other, so their order matters.
TEST_F(MainWindowTest, CommandsWaitForTheirWindowsAndTheCaptionFollowsTheMaximisedList)
{
    // Nothing registered: the list commands and their buttons do nothing and stay disabled.
    EXPECT_FALSE(window->isEnabled(QStringLiteral("mnuKarKores")));
    EXPECT_TRUE(window->isEnabled(QStringLiteral("mnuZakoncz")));
    EXPECT_TRUE(window->isEnabled(QStringLiteral("mnuOknoKaskada")));
    // The button's command has no registered window yet, so the run must end without opening
    // anything.
    window->runToolButton(QStringLiteral("Korespondencja"));
    EXPECT_FALSE(FormFind(windows, QStringLiteral("karKVKOR")));

    // The factory runs when the command opens the window, not here. The title it sets becomes the
    // part in brackets of the main caption.
    windows.registerWindow(QStringLiteral("karKVKOR"), [](QWidget *) {
        auto *w = new FakeList;
        w->setWindowTitle(QStringLiteral("Korespondencja"));
        return w;
    });
    window->setEnabled(QStringLiteral("mnuKarKores"), true);
    EXPECT_TRUE(window->isEnabled(QStringLiteral("mnuKarKores")));

    window->show();
    window->runToolButton(QStringLiteral("Korespondencja"));
    ASSERT_TRUE(FormFind(windows, QStringLiteral("karKVKOR")));
    // The list opens maximised, which puts its title into the caption. registerParamsEnabled
    // decides from that caption text, so changing the caption's form would also switch the
    // register parameters.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Korvelin - [Korespondencja]"));
    EXPECT_TRUE(registerParamsEnabled(window->windowTitle()));

    // The same command again brings the open list up instead of a second one.
    window->runCommand(QStringLiteral("mnuKarKores"));
    EXPECT_EQ(window->mdiArea()->subWindowList().size(), 1);

    // Cascading ends the maximised state, so the title leaves the caption and the register
    // parameters go off with it.
    window->runCommand(QStringLiteral("mnuOknoKaskada"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Korvelin"));
    EXPECT_FALSE(registerParamsEnabled(window->windowTitle()));

    // A minimised window chosen in the list of "Okno" comes back as well as in front.
    windows.registerWindow(QStringLiteral("karZADOK"), [](QWidget *) { return new FakeList; });
    window->setEnabled(QStringLiteral("mnuKarFaktury"), true);
    window->runCommand(QStringLiteral("mnuKarFaktury"));
    // subWindowList defaults to creation order, so the first entry is the correspondence list
    // although the other list was opened after it.
    QMdiSubWindow *letters = window->mdiArea()->subWindowList().constFirst();
    // Cascades first, so that the letters are minimised from a normal frame and not from a
    // maximised one.
    window->runCommand(QStringLiteral("mnuOknoKaskada"));
    letters->showMinimized();
    ASSERT_TRUE(letters->isMinimized());
    QMenu *windowMenu = nullptr;
    for (QAction *menu : window->menuBar()->actions())
        if (menu->text() == u"&Okno")
            windowMenu = menu->menu();
    ASSERT_NE(windowMenu, nullptr);
    // Stands for the user opening the menu. It must come before the actions are read, because the
    // window entries are looked for as they are once the menu is about to show.
    Q_EMIT windowMenu->aboutToShow();
    const QList<QAction *> items = windowMenu->actions();
    // An entry is the window's position, with the digit as its mnemonic, and then its title: the
    // list opened first is number 1.
    const auto chosen = std::find_if(items.begin(), items.end(), [](const QAction *a) { return a->text() == u"&1 Korespondencja"; });
    ASSERT_NE(chosen, items.end());
    (*chosen)->trigger();
    EXPECT_FALSE(letters->isMinimized());
    EXPECT_EQ(window->mdiArea()->activeSubWindow(), letters);
}

// Runs the same close twice, once with saving on exit switched on ("1") and once off ("0").
TEST_F(MainWindowTest, ClosingStoresTheChoicesOnlyWhenAskedTo)
{
    struct Case {
        const char *zapisz;
        bool stored;
    };
    for (const Case &c : {Case{"1", true}, Case{"0", false}}) {
        SCOPED_TRACE(c.zapisz);
        core::RegValueSave(core::ProgKey(), QString::fromUtf16(core::kSaveOnExit), QString::fromUtf8(c.zapisz));
        // Cleared in each round: otherwise the values stored by the "1" round would still be there
        // when the "0" round expects none.
        for (const char *name : {"Baza", "Rejestr korespondencji", "Rejestr zakupow", "Rejestr dokumentów innych",
                                 "Rejestr terminarzy", "Miesiac", "Rok"})
            registry.deleteValue(core::ProgKey(), QString::fromUtf8(name));
        window->addEntry(dir.file(QStringLiteral("firma.kvb")), QStringLiteral("firma"));
        // Selects by path, which is the entry's code, while the registry is expected to hold the
        // entry's name, "firma".
        window->selectCode(dir.file(QStringLiteral("firma.kvb")));
        // Each register gets a different number, so a value stored under another register's name
        // would show up.
        state.KorRejestr.Indrko = 4;
        state.ZakRejestr.Indrza = 5;
        state.UpoRejestr.Indrup = 6;
        state.TerRejestr.Indrte = 7;
        state.AktMiesiac = 3;
        state.AktRok = 2026;
        // The first round's close hides the window, so it is shown again before the second.
        window->show();
        EXPECT_TRUE(window->close());
        if (c.stored) {
            EXPECT_EQ(reg(QStringLiteral("Baza")), QStringLiteral("firma"));
            EXPECT_EQ(reg(QStringLiteral("Rejestr korespondencji")), QStringLiteral("4"));
            EXPECT_EQ(reg(QStringLiteral("Rejestr zakupow")), QStringLiteral("5"));
            EXPECT_EQ(reg(QStringLiteral("Rejestr dokumentów innych")), QStringLiteral("6"));
            EXPECT_EQ(reg(QStringLiteral("Rejestr terminarzy")), QStringLiteral("7"));
            EXPECT_EQ(reg(QStringLiteral("Miesiac")), QStringLiteral("3"));
            EXPECT_EQ(reg(QStringLiteral("Rok")), QStringLiteral("2026"));
        } else {
            for (const char *name : {"Baza", "Rejestr korespondencji", "Rejestr terminarzy", "Miesiac", "Rok"})
                EXPECT_EQ(reg(QString::fromUtf8(name)), QStringLiteral("<none>")) << name;
        }
    }
}

// Closing must ask the open editors before it stores anything; one refusal ends it with the window
// still in view.
TEST_F(MainWindowTest, AnEditorThatRefusesKeepsTheProgramRunningAndStoresNothing)
{
    // Saving is switched on, so the missing value at the end can only come from the refusal and
    // not from the setting.
    core::RegValueSave(core::ProgKey(), QString::fromUtf16(core::kSaveOnExit), QStringLiteral("1"));
    auto *editor = new FakeEditor;
    // Adding the editor to the registry is what lets the closing window find and ask it. The
    // fixture's destructor deletes it.
    windows.add(QStringLiteral("dokKVKOR"), editor);
    editor->agree = false;
    window->show();
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(reg(QStringLiteral("Rok")), QStringLiteral("<none>"));
}

// The user's level text decides: "EDW" contains D and turns the set-up commands off, while "E+W"
// turns them on again.
TEST_F(MainWindowTest, LevelWithDSwitchesTheSetUpCommandsAndTheRegisterParameters)
{
    // Without registered windows these commands would be disabled anyway, and the first half would
    // pass for the wrong reason.
    registerAllWindows();
    const QStringList setup{"mnuSloFormyPlat", "mnuSloGrupyKon", "mnuSloDokZak", "mnuSloStawkiVAT",
                            "mnuNarzKreKoresp", "mnuNarzKreTermin", "mnuParRejestr"};
    state.setUserSource([] { return WorkingUser{QStringLiteral("AD"), QStringLiteral("EDW")}; });
    // Applies the rights of the user that the source returns. The window sees the change through
    // the state it was built with.
    state.UstawUprawnienia();
    for (const QString &name : setup)
        EXPECT_FALSE(window->isEnabled(name)) << name.toStdString();
    // Two other dictionary commands stay on, which shows that the level switches off the chosen
    // commands and not the whole menu.
    EXPECT_TRUE(window->isEnabled(QStringLiteral("mnuSloWaluty")));
    EXPECT_TRUE(window->isEnabled(QStringLiteral("mnuSloKontrah")));

    state.setUserSource([] { return WorkingUser{QStringLiteral("AD"), QStringLiteral("E+W")}; });
    state.UstawUprawnienia();
    for (const QString &name : setup)
        EXPECT_TRUE(window->isEnabled(name)) << name.toStdString();
}

TEST_F(MainWindowTest, TimerAndAutomaticRefreshOfTheLists)
{
    // Zero leaves the timer stopped and 5 starts it.
    window->TimerSet(0);
    EXPECT_FALSE(window->timerActive());
    window->TimerSet(5);
    EXPECT_TRUE(window->timerActive());

    windows.registerWindow(QStringLiteral("karKVKOR"), [](QWidget *) { return new FakeList; });
    windows.registerWindow(QStringLiteral("karTETER"), [](QWidget *) { return new FakeCalendar; });
    window->show();
    // The calendar is opened before the list, so the list is the active window when the ticks
    // come.
    window->runCommand(QStringLiteral("mnuKarTerkal"));
    window->runCommand(QStringLiteral("mnuKarKores"));
    // find() returns a plain window, and the cast gets at the fake's records. The assertion below
    // covers both a window that is not open and one of another type.
    auto *list = dynamic_cast<FakeList *>(windows.find(QStringLiteral("karKVKOR")));
    auto *calendar = dynamic_cast<FakeCalendar *>(windows.find(QStringLiteral("karTETER")));
    ASSERT_TRUE(list && calendar);
    ASSERT_EQ(calendar->calls.size(), 1);  // built once when it opened

    // The setting is text, as the user stores it. The ticks are then called by hand, so the test
    // does not wait for real minutes.
    core::programSettings().AutoRefresh = QStringLiteral("5");
    for (int tick = 1; tick <= 5; ++tick)
        window->AutoRefreshTick();
    EXPECT_TRUE(list->refreshes.isEmpty());
    // With 5 minutes set, ticks 1 to 5 only raise the counter to 5. The sixth takes it past the
    // limit, refreshes and sets it back to 0.
    window->AutoRefreshTick();  // the sixth tick
    // One refresh with the filter kept. The calendar is refreshed in the same tick although it is
    // not the active window, and with both its flags false.
    EXPECT_EQ(list->refreshes, QList<bool>{true});
    EXPECT_EQ(calendar->calls.size(), 2);
    EXPECT_EQ(calendar->calls.last(), std::make_pair(false, false));
    EXPECT_EQ(window->refreshCounter(), 0);
}

// Checks the counter alone. The period is the minutes set plus one: "1" is due on ticks 2, 4 and
// 6, "5" on 6 and 12.
TEST(AutoRefreshCounterTest, RefreshComesOnTheTickAfterTheMinutesSet)
{
    struct Case {
        const char *text;
        QList<int> dueTicks;  // of twelve ticks with a list window active
    };
    // Zero, a negative number, letters and empty text all mean no automatic refresh.
    for (const Case &c : {Case{"1", {2, 4, 6, 8, 10, 12}}, Case{"5", {6, 12}}, Case{"0", {}}, Case{"-2", {}},
                          Case{"abc", {}}, Case{"", {}}}) {
        AutoRefreshCounter counter;
        QList<int> due;
        for (int tick = 1; tick <= 12; ++tick) {
            // The second argument says whether the main window is minimised, the third whether a
            // list window is active. The counter does not restart itself when due; the caller
            // calls done() after its refresh.
            if (counter.tick(autoRefreshMinutes(QString::fromUtf8(c.text)), false, true)) {
                due.append(tick);
                counter.done();
            }
        }
        EXPECT_EQ(due, c.dueTicks) << c.text;
    }

    // Due while another window is active: the count starts again; minimised: never.
    AutoRefreshCounter counter;
    // With one minute set, the first tick counts to 1. The second would be due, but no list is
    // active, so it returns false and the count falls back to 0.
    EXPECT_FALSE(counter.tick(1, false, false));
    EXPECT_FALSE(counter.tick(1, false, false));
    EXPECT_EQ(counter.value(), 0);
    // A minimised window does not even count: the value is still 0 after a tick with a list
    // active.
    EXPECT_FALSE(counter.tick(1, true, true));
    EXPECT_EQ(counter.value(), 0);
}

// Checks the plain lookup functions behind the menus. A name they do not know gives empty text, or
// no value for a size, and never a nearby match.
TEST(MainWindowRulesTest, StartWindowSizeAndCaptions)
{
    EXPECT_EQ(startWindowCommand(QStringLiteral("Zakup")), QStringLiteral("mnuKarFaktury"));
    EXPECT_EQ(startWindowCommand(QStringLiteral("Przedstawiciele")), QStringLiteral("mnuSloPrzedstaw"));
    // Start window names are matched exactly, and one outside the table gives no command.
    EXPECT_EQ(startWindowCommand(QStringLiteral("kalendarz")), QString());
    EXPECT_EQ(mdiSizeFor(QStringLiteral("800x600")), QSize(800, 600));
    // The x must be small; a capital one makes the text no size at all.
    EXPECT_EQ(mdiSizeFor(QStringLiteral("800X600")), std::nullopt);
    // The dialog is chosen by the window title inside the brackets, so a caption without brackets
    // has none.
    EXPECT_EQ(registerParamsDialog(QStringLiteral("Korvelin - [Kalendarz]")), QStringLiteral("dlgParRejTer"));
    EXPECT_EQ(registerParamsDialog(QStringLiteral("Korvelin")), QString());
    EXPECT_EQ(toolButtonCommand(QStringLiteral("Przedstawiciele kontrahentów")), QStringLiteral("mnuSloPrzedstaw"));
    // Tool buttons use their full tips. The short name accepted as a start window above is no
    // button, so the two tables are not interchangeable.
    EXPECT_EQ(toolButtonCommand(QStringLiteral("Przedstawiciele")), QString());
    EXPECT_EQ(calendarDropDownCommand(QStringLiteral("Kartoteka")), QStringLiteral("mnuKarTerkar"));
    // A time of exactly midnight gives no arguments, while ten o'clock on the same day passes the
    // program's name.
    EXPECT_EQ(updaterArguments(QDateTime(QDate(2005, 9, 25), QTime(0, 0)), QStringLiteral("Korvelin")), QStringList());
    EXPECT_EQ(updaterArguments(QDateTime(QDate(2005, 9, 25), QTime(10, 0)), QStringLiteral("Korvelin")),
              QStringList{QStringLiteral("Korvelin")});
}

// Goes through the commands that depend on something outside the program. Each step counts the
// dialogs and handed URLs from before it, so the order of the steps matters.
TEST_F(MainWindowTest, UpdaterAndMissingManualSayWhy)
{
    window->runCommand(QStringLiteral("mnuNarzWersja"));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("pakietów systemu")));
    EXPECT_FALSE(dialogs.last().text.contains(QStringLiteral(".exe")));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Information);

    // No wizard beside this test program: the message names the folder looked in.
    window->runCommand(QStringLiteral("mnuNarzZudidov"));
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("Nie można zlokalizować pliku: zudidov,")));
    EXPECT_TRUE(dialogs.last().text.endsWith(QCoreApplication::applicationDirPath()));

    // Points to a folder that does not exist yet, so the first request must end in a message and
    // hand nothing to the desktop.
    core::programSettings().FolderPomoc = dir.file(QStringLiteral("pomoc"));
    window->runCommand(QStringLiteral("mnuPomocPodrecznik"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Błąd otwarcia pliku"));
    EXPECT_TRUE(desktop.urls.isEmpty());

    // A file is handed to the desktop's opener, whose answer counts.
    const auto handed = [this](qsizetype index) { return desktop.urls.at(index); };
    QDir().mkpath(core::programSettings().FolderPomoc);
    // An empty file is enough: the program only has to find it and hand it over, as the desktop
    // here is a recorder.
    QFile pdf(dir.file(QStringLiteral("pomoc/Korvelin.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.close();
    const qsizetype shownBefore = dialogs.shown().size();
    window->runCommand(QStringLiteral("mnuPomocPodrecznik"));
    ASSERT_EQ(desktop.urls.size(), 1);
    EXPECT_TRUE(handed(0).toLocalFile().endsWith(QStringLiteral("pomoc/Korvelin.pdf")));
    EXPECT_EQ(dialogs.shown().size(), shownBefore);

    // The help is the HTML manual of the same folder; the index is its anchor.
    window->HelpFileSet();
    // Only the PDF exists at this point. The count of URLs stays at 1 and the message names the
    // HTML file.
    window->runCommand(QStringLiteral("mnuPomocIndeks"));
    EXPECT_EQ(desktop.urls.size(), 1);
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("Korvelin.html")));
    QFile html(dir.file(QStringLiteral("pomoc/Korvelin.html")));
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.close();
    window->runCommand(QStringLiteral("mnuPomocIndeks"));
    ASSERT_EQ(desktop.urls.size(), 2);
    // The index is the same file with an anchor; the path and the fragment are checked apart, as
    // they travel in one URL.
    EXPECT_EQ(handed(1).fragment(), QStringLiteral("indeks"));
    EXPECT_TRUE(handed(1).toLocalFile().endsWith(QStringLiteral("pomoc/Korvelin.html")));

    // No browser took the manual: the user is told where it lies.
    for (const mail::LaunchResult refusal : {mail::LaunchResult{mail::LaunchResult::Status::Finished, 3},
                                             mail::LaunchResult{mail::LaunchResult::Status::FailedToStart, 0}}) {
        // An opener that ended with code 3 and one that never started must lead to the same
        // message.
        desktop.urlResult = refusal;
        window->runCommand(QStringLiteral("mnuPomocSpis"));
        EXPECT_EQ(dialogs.last().title, QStringLiteral("Błąd otwarcia pliku"));
        EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("Żaden program nie otworzył pliku: ")));
        EXPECT_TRUE(dialogs.last().text.contains(QDir::toNativeSeparators(dir.file(QStringLiteral("pomoc/Korvelin.html")))));
        EXPECT_TRUE(dialogs.last().text.contains(core::helpHint()));
    }
    // An opener still trying browsers after the wait is heard when it fails.
    desktop.urlResult = mail::LaunchResult{mail::LaunchResult::Status::StillRunning, 0};
    const qsizetype beforeLate = dialogs.shown().size();
    window->runCommand(QStringLiteral("mnuPomocSpis"));
    // While the opener is still running nobody knows how it ends, so no message may appear yet.
    EXPECT_EQ(dialogs.shown().size(), beforeLate);
    ASSERT_TRUE(desktop.lateEnds.last());
    // Plays the late end by calling the stored callback: code 3 adds one dialog, and the code 0
    // below adds none.
    desktop.lateEnds.last()(mail::LaunchResult{mail::LaunchResult::Status::Finished, 3});
    ASSERT_EQ(dialogs.shown().size(), beforeLate + 1);
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("Żaden program nie otworzył pliku: ")));
    desktop.lateEnds.last()(mail::LaunchResult{mail::LaunchResult::Status::Finished, 0});
    EXPECT_EQ(dialogs.shown().size(), beforeLate + 1);  // a browser that took the file says nothing

    // The question goes by the mail route of "Bez MAPI": "1" as a link without the suite's name.
    core::programSettings().BezMAPI = QStringLiteral("1");
    const qsizetype linksBefore = desktop.urls.size();
    window->runCommand(QStringLiteral("mnuPomocPytanie"));
    ASSERT_EQ(desktop.urls.size(), linksBefore + 1);
    EXPECT_EQ(desktop.urls.last().scheme(), QStringLiteral("mailto"));
    // Fully decoded, because the spaces and letters of the subject are percent-encoded in the
    // link.
    EXPECT_TRUE(desktop.urls.last().query(QUrl::FullyDecoded)
                    .startsWith(QStringLiteral("subject=Pytanie ") + core::programTitle() + QStringLiteral(" wersja ")));
}

// ---- the database switch ----

TEST_F(MainWindowTest, SwitchKeepsTheOpenDatabaseWhenTheChosenOneFailsOrAnEditorRefuses)
{
    // Two good databases and one broken file, entered as a (0), broken (1) and b (2); the switches
    // below use these indexes.
    const QString a = makeDatabase(QStringLiteral("a.kvb"));
    const QString b = makeDatabase(QStringLiteral("b.kvb"));
    const QString broken = dir.file(QStringLiteral("broken.kvb"));
    QFile junk(broken);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // SQLite recognises a database by the header at the start of its file, so plain text cannot be
    // read as one.
    junk.write("this is no database at all, only text standing where a database should be");
    junk.close();
    addDatabase(QStringLiteral("a"), a);
    addDatabase(QStringLiteral("broken"), broken);
    addDatabase(QStringLiteral("b"), b);

    // Nothing is open yet: choosing an entry still opens it.
    choose(QStringLiteral("cmbBaza"), 0);
    ASSERT_TRUE(session.base.connected);
    EXPECT_EQ(core::BaseDatabase().path(), a);
    EXPECT_EQ(core::CurrentUser().Indoso, QStringLiteral("AD"));

    // Added after the first connection, so its count of notices covers only the switches that
    // follow.
    auto *list = new FakeList;
    // The tag marks the window as a list, one of those told about a change of database.
    windows.add(QStringLiteral("karKVKOR"), list, QString::fromUtf16(kTagListWindow));

    // The switch to the broken file fails and a is open again afterwards, with the chooser back on
    // a's path. The list still gets one notice, although the path ends up the same.
    choose(QStringLiteral("cmbBaza"), 1);
    EXPECT_TRUE(session.base.connected);
    EXPECT_EQ(core::BaseDatabase().path(), a);
    EXPECT_EQ(window->currentCode(), a);
    // Exactly one error, under the procedure that connects; returning to a reports nothing.
    EXPECT_EQ(errors.procedures(), QStringList{QStringLiteral("BaseConnect")});
    EXPECT_EQ(list->baseChanges, 1);

    // An editor answering Cancel stops the switch; the chooser goes back.
    auto *editor = new FakeEditor;
    editor->agree = false;
    windows.add(QStringLiteral("dokKVKOR"), editor);
    choose(QStringLiteral("cmbBaza"), 2);
    EXPECT_EQ(editor->asked, 1);
    EXPECT_EQ(core::BaseDatabase().path(), a);
    EXPECT_EQ(window->currentCode(), a);

    editor->agree = true;
    choose(QStringLiteral("cmbBaza"), 2);
    EXPECT_EQ(core::BaseDatabase().path(), b);
    // One notice from the failed switch and one from this one: the switch that the editor refused
    // sent none.
    EXPECT_EQ(list->baseChanges, 2);
}

TEST_F(MainWindowTest, SwitchThatLosesBothDatabasesLeavesTheDatabaseCommandsOff)
{
    const QString a = makeDatabase(QStringLiteral("a.kvb"));
    const QString broken = dir.file(QStringLiteral("broken.kvb"));
    // A lambda without a result, because ASSERT_TRUE returns from the function it stands in. A
    // failure here leaves only the lambda.
    const auto writeJunk = [](const QString &path) {
        QFile junk(path);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("this is no database at all, only text standing where a database should be");
    };
    writeJunk(broken);
    addDatabase(QStringLiteral("a"), a);
    addDatabase(QStringLiteral("broken"), broken);
    choose(QStringLiteral("cmbBaza"), 0);
    ASSERT_TRUE(session.base.connected);
    // Shows that the commands were on before, so that finding them off at the end proves the
    // switch did it.
    ASSERT_TRUE(window->isEnabled(QStringLiteral("mnuKartoteka")));

    // The open database's file goes away while it is open: neither database opens again.
    ASSERT_TRUE(QFile::rename(a, dir.file(QStringLiteral("moved.kvb"))));
    // Junk now lies at a's old path. When the broken database fails and the program goes back to a
    // by its path, that fails too.
    writeJunk(a);
    choose(QStringLiteral("cmbBaza"), 1);
    EXPECT_FALSE(session.base.connected);
    for (const char *name : {"mnuKartoteka", "mnuSlownik", "mnuBazaDrukuj", "mnuNarzZmienUzyt"})
        EXPECT_FALSE(window->isEnabled(QString::fromUtf8(name))) << name;
}

}  // namespace
}  // namespace kv::shell
