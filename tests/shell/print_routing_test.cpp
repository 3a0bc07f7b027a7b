/*
 * Runs commands on a real main window and checks what reaches the child window or the print
 * service. The fakes do no work of their own: they answer from public fields the test fills in and
 * append the calls they get to lists the test compares. The fixture puts a recording function in
 * place of report printing, so a print ends as an entry in `requests`. Answers to message boxes
 * are queued before the command that asks, and the boxes shown are read afterwards. Report choice
 * and date shifts are also tested as plain functions, with tables of cases and no command.
 */
#include "shell/kartoteka.h"
#include "shell/mdi_menu.h"
#include "shell/mdi_menu_commands.h"
#include "shell/mdi_menu_print_rules.h"
#include "shell/report_service.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include "core/core_fixture.h"
#include "core/sys_reg.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kv::shell {
namespace {

// A list window whose grid answers from its fields and which records the commands it gets.
class FakeGridList : public QWidget, public Kartoteka {
public:
    // Columns count from 0 here. QStringList::value gives an empty string past the end, so a test
    // may leave `current` unfilled.
    QString KarCurrentText(int column) const override { return current.value(column); }
    // A field the test did not set comes back as an invalid QVariant, not as an empty string.
    QVariant KarCurrentValue(const QString &field) const override { return values.value(field); }
    // Marked rows are reported for column 1 alone. Code that asked for another column would get an
    // empty list, so the print test also pins the column number.
    QStringList KarSelectedTexts(int column) const override { return column == 1 ? selected : QStringList(); }
    // An empty optional means the list had nothing to copy, which callers must tell apart from
    // copied text that is empty.
    std::optional<QString> RowsCopy() override { return copied; }
    void KarSumuj(bool show) override
    {
        // The history goes to `sums` and the latest state to `sumsShown`. The second is what
        // sumsVisible() reports, so the next toggle sees the effect of the previous one.
        sums.append(show);
        sumsShown = show;
    }
    bool offersSums() const override { return true; }
    bool sumsVisible() const override { return sumsShown; }
    void KarSaveParam(const QString &opcja) override { saved.append(opcja); }
    void cmdNowy_Click() override { calls.append(QStringLiteral("Nowy")); }
    void cmdUsun_Click() override { calls.append(QStringLiteral("Usun")); }

    QStringList current;
    QHash<QString, QVariant> values;
    QStringList selected;
    std::optional<QString> copied;
    QList<bool> sums;
    bool sumsShown = false;
    QStringList saved;
    QStringList calls;
};

// Stands in for the scheduler's card list and keeps the day counts in the order they arrive.
class FakeCards : public QWidget, public SchedulerCards {
public:
    void ZmienDate(int dni) override { moves.append(dni); }
    QList<int> moves;
};

// The calendar with its two grids and a note clipboard.
class FakeCalendarView : public QWidget, public CalendarView {
public:
    // The grids already exist when this body runs, because their member initialisers come first.
    // Their object names matter: the select-all test expects the call to carry "gridTERMI", the
    // name of the grid with the focus.
    FakeCalendarView()
    {
        setWindowTitle(QStringLiteral("Kalendarz"));
        for (QWidget *grid : {termi, zaleg})
            grid->setFocusPolicy(Qt::StrongFocus);
        termi->setObjectName(QStringLiteral("gridTERMI"));
        zaleg->setObjectName(QStringLiteral("gridZALEG"));
    }
    // Copy and cut share this entry point and differ in `opcja`, so the recorded word shows which
    // one was asked for.
    void RTKopiuj(const QString &opcja) override { calls.append(opcja); }
    void RTWklej() override { calls.append(QStringLiteral("wklej")); }
    bool clipboardHeld() const override { return held; }
    void ZaznaczFGrid(const QString &grid) override { calls.append(QStringLiteral("zaznacz ") + grid); }
    QDate aktDatapocz() const override { return first; }
    bool registersView() const override { return registers; }
    QString drag_icon() const override { return dragIcon; }
    // Changes what drag_icon() answers as well as counting, so a caller that looks at the icon
    // first can see that the no-drop picture is already up.
    void showNoDropIcon() override
    {
        ++noDrop;
        dragIcon = QStringLiteral("no");
    }

    QWidget *termi = new QWidget(this);
    QWidget *zaleg = new QWidget(this);
    QStringList calls;
    // True from the start, so in the clipboard test the focused grid alone decides whether paste
    // is enabled.
    bool held = true;
    bool registers = false;
    QDate first{2024, 3, 4};
    QString dragIcon = QStringLiteral("move");
    int noDrop = 0;
};

// Builds the main window with its services for each test. `windows` and `state` are declared
// before `window`, so they are destroyed after it.
class PrintRoutingTest : public test::CoreTest {
protected:
    PrintRoutingTest()
    {
        core::RegPakietKeyCreate();
        core::RegPakietKeyOpen();
        window = std::make_unique<mdiMenu>(session, state, windows);
        window->registerServices();
        // The service stores the request and its owner instead of printing. It captures `this`, so
        // it must not be called once the fixture's lists are gone.
        windows.setReportPrintService([this](QWidget *owner, const ReportRequest &r) {
            owners.append(owner);
            requests.append(r);
        });
        window->show();
    }
    ~PrintRoutingTest() override
    {
        // Child windows go first, then the main window. The explicit reset destroys the main
        // window while `requests` and `owners` still exist; left to member order, those two would
        // go before it.
        for (const LoadedWindow &w : windows.windows())
            delete w.window.data();
        window.reset();
    }

    // Opens the list window `name` through its menu command; the window is made by `make`.
    template <class W>
    W *open(const QString &name, const QString &command, const QString &caption = {})
    {
        // The object is made before the command runs so that the test can keep a typed pointer to
        // it. The factory hands out this one object however often it is called, so a name should
        // be opened once per test.
        auto *made = new W;
        // The title is set before the window is opened because the report is chosen by caption.
        // The calendar fake sets its own title and needs none here.
        if (!caption.isEmpty())
            made->setWindowTitle(caption);
        windows.registerWindow(name, [made](QWidget *) { return made; });
        window->runCommand(command);
        EXPECT_TRUE(FormFind(windows, name)) << name.toStdString();
        return made;
    }

    WindowRegistry windows;
    WorkingState state;
    std::unique_ptr<mdiMenu> window;
    QList<QWidget *> owners;
    QList<ReportRequest> requests;
};

TEST_F(PrintRoutingTest, PrintingTheCorrespondenceListPassesItsCodesCurrentRowAndSelectedRows)
{
    // The register id is expected in the first report parameter, ahead of the values of the
    // current row.
    state.KorRejestr.Indrko = 7;
    auto *list = open<FakeGridList>(QStringLiteral("karKVKOR"), QStringLiteral("mnuKarKores"),
                                    QStringLiteral("Korespondencja"));
    // The apostrophe in the number must come through unchanged: the request carries raw values,
    // not quoted text.
    list->values = {{"Numer", "12/O'Brien"}, {"Indkon", 41}, {"Nazkon", "Acme"}, {"Adrkon", "Długa 1"},
                    {"Dotyczy", "Oferta"}};
    list->selected = {"3", "5", "8"};

    window->runCommand(QStringLiteral("mnuBazaDrukuj"));
    ASSERT_EQ(requests.size(), 1);
    const ReportRequest &r = requests.first();
    EXPECT_EQ(owners.first(), window.get());
    EXPECT_EQ(r.documentCode, QStringLiteral("KVDOK"));
    EXPECT_EQ(r.reportCode, QStringLiteral("KVKOR"));
    EXPECT_EQ(r.caption, QStringLiteral("Wydruk - Korespondencja"));
    EXPECT_EQ(r.noShow, 0);
    EXPECT_EQ(r.parRap[0], QVariant(7));
    // value_or turns an unset slot into an invalid QVariant, so a missing parameter shows up as a
    // failed comparison instead of a read from an empty optional.
    const QVariantList row{r.parRap[1].value_or(QVariant()), r.parRap[2].value_or(QVariant()),
                           r.parRap[3].value_or(QVariant()), r.parRap[4].value_or(QVariant()),
                           r.parRap[5].value_or(QVariant())};
    EXPECT_EQ(row, (QVariantList{"12/O'Brien", 41, "Acme", "Długa 1", "Oferta"}));
    // Slot 6 holds the marked rows and is dereferenced below, so the test has to stop here if it
    // is unset. Slot 7 must stay unset.
    ASSERT_TRUE(r.parRap[6].has_value());
    // The fake list read no identities: the marked rows go by their numbers.
    const auto marked = r.parRap[6]->value<MarkedRows>();
    EXPECT_FALSE(marked.all);
    QStringList numbers;
    for (const MarkedRow &markedRow : marked.rows) {
        numbers << markedRow.text;
        EXPECT_FALSE(markedRow.identity);
    }
    EXPECT_EQ(numbers, (QStringList{"3", "5", "8"}));
    EXPECT_FALSE(r.parRap[7].has_value());

    // Without a selection nothing is marked; the pop-up's entry prints the same way.
    list->selected.clear();
    window->runCommand(QStringLiteral("mnuRSDrukuj"));
    ASSERT_EQ(requests.size(), 2);
    // The slot is still filled when no row is marked; it holds an empty MarkedRows rather than
    // nothing.
    EXPECT_TRUE(requests.last().parRap[6]->value<MarkedRows>().isEmpty());
}

TEST_F(PrintRoutingTest, EachListCaptionChoosesItsReportAndOtherCaptionsPrintNothing)
{
    FakeGridList list;
    list.current = {"15", "7/U/24"};
    FakeCalendarView calendar;
    // Three different ids make it visible which one a report takes: "Dokumenty zakupu" must pass 2
    // and "Dokumenty inne" must pass 3.
    const ActiveRegisterIds ids{1, 2, 3};
    struct Case {
        const char *caption;
        const Kartoteka *window;
        const char *documentCode;
        const char *reportCode;
        const char *dialogCaption;
        // An invalid QVariant here means the slot must be unset. The calendar's "" is a valid
        // value, so its first slot must be set and hold an empty string.
        QVariant par1;
        QVariant par2;
    };
    const Case cases[] = {
        {"Kontrahenci", &list, "WIKON", "SWKON", "Wydruk - Dane kontrahenci", "15", {}},
        {"Przedstawiciele kontrahentów", &list, "WIPKO", "SWPKO", "Wydruk - przedstawiciele kontrahentów", "15", {}},
        {"Kartoteka terminarza", &list, "", "KVTER", "Wydruk - Kartoteka terminarza", {}, {}},
        {"Kalendarz", &calendar, "", "PRTER", " Terminarz", "", QDate(2024, 3, 4)},
        {"Dokumenty zakupu", &list, "", "ZADOK", "Wydruk - Dokumenty zakupu", 2, {}},
        {"Dokumenty inne", &list, "DOUPO", "KVUPO", "Wydruk - Dokumenty inne", 3, "7/U/24"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        const std::optional<ReportRequest> r = printRequest(QString::fromUtf8(c.caption), c.window, ids);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->documentCode, QString::fromUtf8(c.documentCode));
        EXPECT_EQ(r->reportCode, QString::fromUtf8(c.reportCode));
        EXPECT_EQ(r->caption, QString::fromUtf8(c.dialogCaption));
        EXPECT_EQ(r->parRap[0].value_or(QVariant()), c.par1);
        // Needed beside the value check, since value_or alone can't tell an unset slot from one
        // that holds an invalid value. The second parameter is compared by value only.
        EXPECT_EQ(r->parRap[0].has_value(), c.par1.isValid());
        EXPECT_EQ(r->parRap[1].value_or(QVariant()), c.par2);
    }
    // The caption stays "Kalendarz"; the view's own flag switches the report from PRTER to PRTED.
    calendar.registers = true;
    EXPECT_EQ(printRequest(QStringLiteral("Kalendarz"), &calendar, ids)->reportCode, QStringLiteral("PRTED"));
    // Captions must match as a whole: one that merely begins with a known caption gives no
    // request.
    EXPECT_FALSE(printRequest(QStringLiteral("Korespondencja - filtr"), &list, ids).has_value());
    EXPECT_FALSE(printRequest(QStringLiteral("Słownik"), &list, ids).has_value());
}

TEST_F(PrintRoutingTest, ReportMenuPrintsItsReportAndWithoutAServiceTheUserIsTold)
{
    // Report menu entries need no child window, and none is open in this test.
    window->runCommand(QStringLiteral("mnuRapZakKon"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().reportCode, QStringLiteral("ZAKON"));
    EXPECT_EQ(requests.first().caption, QStringLiteral("Drukuj - Zakupy wg kontrahentów"));
    EXPECT_TRUE(requests.first().documentCode.isEmpty());

    // No child window: the print command does nothing.
    window->runCommand(QStringLiteral("mnuBazaDrukuj"));
    EXPECT_EQ(requests.size(), 1);

    // Until reports exist, every print path tells the user so, also with nothing to print.
    windows.setReportPrintService({});
    window->runCommand(QStringLiteral("mnuRapKarTer"));
    window->runCommand(QStringLiteral("mnuBazaDrukuj"));
    window->runToolButton(QStringLiteral("Drukuj..."));
    ASSERT_EQ(dialogs.shown().size(), 3);
    for (const auto &shown : dialogs.shown())
        EXPECT_TRUE(shown.text.contains(QStringLiteral("nie jest jeszcze dostępne")));
}

TEST_F(PrintRoutingTest, SchedulerDateMovesCountFromTodayAndMondayMeansNextWeeksMonday)
{
    struct Case {
        const char *entry;
        QDate today;
        int days;
    };
    // Weeks start on Sunday here. From Sunday the 10th the answer is 8 days, from Monday the 11th
    // 7, from Friday the 15th 3 and from Saturday the 16th 2: all four land on Monday the 18th.
    // The numbered entries give their number whatever the weekday.
    const QDate sunday(2024, 3, 10);
    for (const Case &c : {Case{"mnuPrzesunPon", sunday, 8}, Case{"mnuPrzesunPon", sunday.addDays(1), 7},
                          Case{"mnuPrzesunPon", sunday.addDays(5), 3}, Case{"mnuPrzesunPon", sunday.addDays(6), 2},
                          Case{"mnuPrzesun0", sunday, 0}, Case{"mnuPrzesun3", sunday, 3},
                          Case{"mnuPrzesun7", sunday.addDays(3), 7}}) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.today.toString().toStdString());
        EXPECT_EQ(shiftDays(QString::fromUtf8(c.entry), c.today), c.days);
    }
    // Without a number or "Pon" after the prefix there is no shift, which differs from a shift of
    // 0 days.
    EXPECT_FALSE(shiftDays(QStringLiteral("mnuPrzesun"), sunday).has_value());

    auto *cards = open<FakeCards>(QStringLiteral("karKVTER"), QStringLiteral("mnuKarTerkar"));
    window->runCommand(QStringLiteral("mnuPrzesun3"));
    window->runCommand(QStringLiteral("mnuPrzesunPon"));
    // The command works from the real current date, so the expected Monday shift is computed with
    // the function tested above instead of being a fixed number.
    EXPECT_EQ(cards->moves, (QList<int>{3, *shiftDays(QStringLiteral("mnuPrzesunPon"), QDate::currentDate())}));
}

TEST_F(PrintRoutingTest, CalendarClipboardWorksOnNotesOnlyInItsNoteGrid)
{
    auto *calendar = open<FakeCalendarView>(QStringLiteral("karTETER"), QStringLiteral("mnuKarTerkal"));
    QMenu *edycja = window->menu(QStringLiteral("mnuEdycja"));

    calendar->zaleg->setFocus();
    // The menu is not really opened, so the signal is sent by hand; the entries get their enabled
    // state from it and would otherwise keep the old one.
    Q_EMIT edycja->aboutToShow();
    EXPECT_FALSE(window->isEnabled(QStringLiteral("mnuEdycjaWklej")));
    // runCommand is called although paste is disabled, so the command itself must also check which
    // grid has the focus.
    window->runCommand(QStringLiteral("mnuEdycjaKopiuj"));
    window->runCommand(QStringLiteral("mnuEdycjaWklej"));
    EXPECT_TRUE(calendar->calls.isEmpty());

    calendar->termi->setFocus();
    Q_EMIT edycja->aboutToShow();
    EXPECT_TRUE(window->isEnabled(QStringLiteral("mnuEdycjaWklej")));
    window->runCommand(QStringLiteral("mnuEdycjaWytnij"));
    window->runCommand(QStringLiteral("mnuEdycjaWklej"));
    window->runCommand(QStringLiteral("mnuRTZaznacz"));
    EXPECT_EQ(calendar->calls, (QStringList{"wytnij", "wklej", "zaznacz gridTERMI"}));

    // A note dragged over the toolbar shows the no-drop picture once.
    window->toolMenu_DragOver(calendar->termi);
    window->toolMenu_DragOver(calendar->zaleg);
    window->toolMenu_DragOver(calendar);
    EXPECT_EQ(calendar->noDrop, 1);
    EXPECT_EQ(calendar->dragIcon, QStringLiteral("no"));
}

TEST_F(PrintRoutingTest, EditCommandsReplaceTheWholeTextOfTheFocusedControl)
{
    auto *list = open<FakeGridList>(QStringLiteral("karKVKOR"), QStringLiteral("mnuKarKores"),
                                    QStringLiteral("Korespondencja"));
    // The edit box is a child of the list, so it is deleted with it.
    auto *box = new QLineEdit(QStringLiteral("abc"), list);
    box->show();
    box->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("x"));
    Q_EMIT window->menu(QStringLiteral("mnuEdycja"))->aboutToShow();
    EXPECT_TRUE(window->isEnabled(QStringLiteral("mnuEdycjaWklej")));
    // Copy depends on a selection and there is none yet, while paste needs just the text put on
    // the clipboard above.
    EXPECT_FALSE(window->isEnabled(QStringLiteral("mnuEdycjaKopiuj")));
    EXPECT_TRUE(window->isEnabled(QStringLiteral("mnuEdycjaKopiujAdres")));

    // Shows that paste ignores the cursor: inserting at position 1 would give "axbc", but the
    // result must be "x".
    box->setCursorPosition(1);
    window->runCommand(QStringLiteral("mnuEdycjaWklej"));
    EXPECT_EQ(box->text(), QStringLiteral("x"));

    box->setText(QStringLiteral("abc"));
    // Selects just the "b". Cut must still take the whole "abc" and leave the box empty.
    box->setSelection(1, 1);
    window->runCommand(QStringLiteral("mnuEdycjaWytnij"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abc"));
    EXPECT_TRUE(box->text().isEmpty());

    // Copy with nothing selected leaves the clipboard empty.
    window->runCommand(QStringLiteral("mnuEdycjaKopiuj"));
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());

    // The text must reach the clipboard exactly as the list gave it, with the tab at the end of
    // each row and the CR LF line ends.
    list->copied = QStringLiteral("Numer\tData\t\r\n1\t01.03.2024\t\r\n");
    window->runCommand(QStringLiteral("mnuEdycjaKopiujWiersze"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Numer\tData\t\r\n1\t01.03.2024\t\r\n"));
    // A list that copies nothing leaves the clipboard alone.
    list->copied.reset();
    window->runCommand(QStringLiteral("mnuEdycjaKopiujWiersze"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Numer\tData\t\r\n1\t01.03.2024\t\r\n"));
}

TEST_F(PrintRoutingTest, SumsToggleFollowsTheListAndRecordCommandsReachIt)
{
    auto *list = open<FakeGridList>(QStringLiteral("karKVKOR"), QStringLiteral("mnuKarKores"),
                                    QStringLiteral("Korespondencja"));
    // The command sends the opposite of what sumsVisible() answers: first true, then false from
    // the toolbar. The menu entry, the pop-up entry and the tool button must agree on the state.
    window->runCommand(QStringLiteral("mnuKarSumuj"));
    EXPECT_EQ(list->sums, (QList<bool>{true}));
    EXPECT_TRUE(window->isChecked(QStringLiteral("mnuKarSumuj")));
    EXPECT_TRUE(window->isChecked(QStringLiteral("mnuRSSumuj")));
    EXPECT_TRUE(window->toolButtonPressed(QStringLiteral("Sumuj")));
    window->runToolButton(QStringLiteral("Sumuj"));
    EXPECT_EQ(list->sums, (QList<bool>{true, false}));
    EXPECT_FALSE(window->toolButtonPressed(QStringLiteral("Sumuj")));

    window->runCommand(QStringLiteral("mnuRSNowy"));
    window->runCommand(QStringLiteral("mnuRSUsun"));
    EXPECT_EQ(list->calls, (QStringList{"Nowy", "Usun"}));
}

TEST_F(PrintRoutingTest, RememberingTheLayoutSavesAnOpenPickerBeforeTheList)
{
    auto *list = open<FakeGridList>(QStringLiteral("karKVKOR"), QStringLiteral("mnuKarKores"),
                                    QStringLiteral("Korespondencja"));
    // The answer has to be queued before the command, which shows its question while it runs. No
    // is passed on to the list as "0", Yes as "1".
    dialogs.queue(ui::Button::No);
    window->runCommand(QStringLiteral("mnuRSZapisz"));
    EXPECT_EQ(list->saved, (QStringList{"0"}));
    EXPECT_EQ(dialogs.shown().last().defaultButton, ui::Button::Yes);
    EXPECT_TRUE(dialogs.shown().last().text.startsWith(QStringLiteral("Ustawienia wyglądu okna, takie jak:")));

    auto *picker = new FakeGridList;
    // With the picker open, the same command goes to it instead of the list behind it. Yes gives
    // it "1", Cancel saves nothing, and the list keeps its single "0" from before.
    windows.add(QStringLiteral("dajSWKON"), picker);
    picker->show();
    dialogs.queue(ui::Button::Yes);
    window->runCommand(QStringLiteral("mnuRSZapisz"));
    dialogs.queue(ui::Button::Cancel);
    window->runCommand(QStringLiteral("mnuRSZapisz"));
    EXPECT_EQ(picker->saved, (QStringList{"1"}));
    EXPECT_EQ(list->saved, (QStringList{"0"}));
}

TEST_F(PrintRoutingTest, RegisterParametersWithoutARegisterOfferTheWizard)
{
    open<FakeGridList>(QStringLiteral("karKVKOR"), QStringLiteral("mnuKarKores"), QStringLiteral("Korespondencja"));
    // Confirms that the list is the active child, as its caption shows in the main window's title,
    // before the command depends on it.
    ASSERT_EQ(window->windowTitle(), QStringLiteral("Korvelin - [Korespondencja]"));
    dialogs.queue(ui::Button::Yes);
    window->runCommand(QStringLiteral("mnuParRejestr"));
    // Answering Yes to the first message must lead to a second one, so both are checked in order.
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(dialogs.shown().at(0).text.startsWith(QStringLiteral("Dla wykonania operacji niezbędne")));
    EXPECT_TRUE(dialogs.shown().at(1).text.contains(QStringLiteral("Zudidov rejestrów korespondencji")));
}

}  // namespace
}  // namespace kv::shell

namespace kv::shell {
namespace {

// A list that records the moves the register submenus ask of it.
class FakeRegisterList : public QWidget, public Kartoteka {
public:
    // The flag tells the two submenus apart: true moves the document to the target register, false
    // copies it there.
    void moveToRegister(qint32 target, bool move) override { moves.append({target, move}); }
    QList<std::pair<qint32, bool>> moves;
};

// The captions of the visible entries of a menu; "-" for a separator.
QStringList shown(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions()) {
        // Hidden entries are left out because the pop-up is one menu whose entries are shown or
        // hidden for each list. Captions keep their "&" marks, so the expected strings need them
        // too.
        if (a->isVisible())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    return out;
}

TEST_F(PrintRoutingTest, ListPopupShowsWhatEachKindOfListOffers)
{
    QStringList seen;
    // Replaces the real pop-up, which would wait for the user. The captions have to be read inside
    // this function, because the menu is reset once the pop-up call ends.
    window->setPopupExec([&seen](QMenu *menu, const QPoint &) { seen = shown(menu); });
    FakeRegisterList list;
    ListPopupRequest r;
    r.listKind = QStringLiteral("daj");
    r.windowName = QStringLiteral("dajSWKON");
    r.mayEdit = true;
    window->PokazMenuKartoteki(r, &list, {});
    EXPECT_EQ(seen, (QStringList{"&Nowy", "&Popraw", "-", "&Znajdź...", "&Filtr...", "-", "Zapamiętaj wygląd okna..."}));
    // Afterwards the menu is back in its neutral state.
    EXPECT_TRUE(window->action(QStringLiteral("mnuRSDrukuj"))->isVisible());

    // Editing is still allowed here, yet "&Nowy" and "&Popraw" are gone: the kind of list removes
    // them, not the user's rights.
    r.listKind = QStringLiteral("dajdok");
    r.windowName = QStringLiteral("dajZADOK");
    window->PokazMenuKartoteki(r, &list, {});
    EXPECT_EQ(seen, (QStringList{"&Znajdź...", "&Filtr...", "-", "Zapamiętaj wygląd okna..."}));

    // The correspondence list of a register that is not a working one, alone of its kind, for a
    // user who may not edit: no move, one disabled "(brak)", the record commands disabled; the
    // address copy takes the current row on the top line.
    r.listKind = QStringLiteral("kardok");
    r.windowName = QStringLiteral("karKVKOR");
    r.activeCaption = QStringLiteral("Korespondencja");
    r.mayEdit = false;
    r.workingRegister = false;
    r.currentScreenLine = 0;
    r.sumsShown = true;
    window->PokazMenuKartoteki(r, &list, {});
    EXPECT_FALSE(seen.contains(QStringLiteral("Przenieś do rejestru")));
    EXPECT_TRUE(seen.contains(QStringLiteral("Kopiuj do rejestru")));
    EXPECT_TRUE(seen.contains(QStringLiteral("&Duplikuj")));
    EXPECT_FALSE(seen.contains(QStringLiteral("&Rozlicz")));
    EXPECT_FALSE(window->action(QStringLiteral("mnuRSNowy"))->isEnabled());
    // Two names that differ by one letter: mnuRSKoipiuj is the submenu of target registers,
    // mnuRSKopiuj a separate entry. Keep the spelling when looking them up.
    EXPECT_FALSE(window->action(QStringLiteral("mnuRSKoipiuj"))->isEnabled());
    EXPECT_TRUE(window->action(QStringLiteral("mnuRSAdres"))->isEnabled());
    EXPECT_FALSE(window->action(QStringLiteral("mnuRSKopiuj"))->isEnabled());
    EXPECT_TRUE(window->isChecked(QStringLiteral("mnuRSSumuj")));
    QMenu *copyTo = window->menu(QStringLiteral("mnuRSKoipiuj"));
    ASSERT_EQ(copyTo->actions().size(), 1);
    EXPECT_EQ(copyTo->actions().first()->text(), QStringLiteral("(brak)"));
    EXPECT_FALSE(copyTo->actions().first()->isEnabled());

    // A working register with two others: both submenus list them, filled afresh each time, and
    // an element moves or copies the current document of the list it was shown for.
    r.mayEdit = true;
    r.workingRegister = true;
    r.registers = {{4, QStringLiteral("Archiwum")}, {9, QStringLiteral("Wysłane")}};
    // Shown twice on purpose: if the submenus were not cleared first, they would hold four entries
    // instead of two.
    for (int i = 0; i < 2; ++i)
        window->PokazMenuKartoteki(r, &list, {});
    EXPECT_TRUE(seen.contains(QStringLiteral("Przenieś do rejestru")));
    QMenu *moveTo = window->menu(QStringLiteral("mnuRSPrzenies"));
    ASSERT_EQ(moveTo->actions().size(), 2);
    ASSERT_EQ(copyTo->actions().size(), 2);
    // The pop-up has already returned, so the entries must stay usable and remember their list.
    // The second move entry is register 9 and the first copy entry register 4, giving {9, true}
    // and {4, false}.
    moveTo->actions().at(1)->trigger();
    copyTo->actions().at(0)->trigger();
    EXPECT_EQ(list.moves, (QList<std::pair<qint32, bool>>{{9, true}, {4, false}}));

    // The address copy is not offered outside the three address lists.
    r.windowName = QStringLiteral("karKVUPO");
    window->PokazMenuKartoteki(r, &list, {});
    EXPECT_FALSE(seen.contains(QStringLiteral("Kopiuj dane adr&esowe")));
}

}  // namespace
}  // namespace kv::shell
