// The main window's list commands (search, row and address copies, printing, filters, sums) as
// they follow the active list window, and the printouts each list window offers through the main
// window's "Drukuj...", on a database made by the database wizard's own creation.
#include "app/startup.h"

#include "core/base_db.h"
#include "core/db_users.h"
#include "lists/filter_bands.h"
#include "platform/controls/drvlist.h"
#include "platform/db/database.h"
#include "registers/purchase/dokzazap.h"
#include "reports/rapprint.h"
#include "shell/kartoteka.h"
#include "scheduler/calendar/kartetr.h"
#include "scheduler/notes/karkvter.h"
#include "shell/kartoteka.h"
#include "shell/mdi_menu.h"
#include "schema/schema.h"
#include "shell/window_registry.h"

#include "program_fixture.h"
#include "support/statement_log.h"
#include "support/text.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitterHandle>
#include <QTableWidget>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kv::app {
namespace {

using namespace test;

// The shown print dialog; null without one.
reports::rapPrint *shownPrintDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *found = dynamic_cast<reports::rapPrint *>(w); found && w->isVisible())
            return found;
    }
    return nullptr;
}

class ListCommandsTest : public ProgramTest {
protected:
    // Before the program opens the database: one contractor with one representative, one
    // register of each document kind and a scheduler register "Biuro" with a note for today.
    void addRows()
    {
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        createDocumentRegisters(d, dialogs);
        const QDateTime now = QDateTime::currentDateTime();
        const QDate today = now.date();
        d.execute(QStringLiteral("INSERT INTO swkon (indkon, Nazwa, Symbol, NumIde, Kod, Miejscowosc, Ulica, NrDomu, "
                                 "Indoso, Datazap, Indgko) VALUES (7, 'Hurtownia Papieru', 'HURT', '5261040828', "
                                 "'00-950', 'Warszawa', 'Prosta', '5', 'AD', ?, (SELECT MIN(Indgko) FROM swgko))"),
                  {now});
        d.execute(QStringLiteral("INSERT INTO swpko (Indpko, Indkon, Imie, nazwisko, Stanowisko, Indoso, Datazap) "
                                 "VALUES (8, 7, 'Jan', 'Nowak', 'Kierownik', 'AD', ?)"),
                  {now});
        d.execute(QStringLiteral("INSERT INTO swrte (nazwa, rodzaj, Indoso, NumAuto, NumSzablon) "
                                 "VALUES ('Biuro', 'P', '--;', 0, 'Numer')"));
        const qint32 scheduler = qint32(d.lastInsertId());
        d.execute(QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Godz, Rok, Miesiac, Datazap, Tresc, Indstt, "
                                 "Indoso) VALUES (?, '1', ?, '10:00:00', ?, ?, ?, 'Spotkanie z klientem', "
                                 "(SELECT MIN(Indstt) FROM swstt), 'AD')"),
                  {scheduler, today, today.year(), today.month(), now});
    }

    // Opens a list window by its menu command; it is the active child window then.
    QWidget *open(const char *command, const char *name)
    {
        window().runCommand(QString::fromLatin1(command));
        QWidget *list = window().windows().find(QString::fromLatin1(name));
        EXPECT_NE(list, nullptr) << name;
        EXPECT_EQ(activeChild(), list) << name;
        return list;
    }

    // A field's band of the bar with room to spare made as narrow as it may be, the next one
    // taking what it gave up; the band changed first (0 the first), the widths it left.
    static std::pair<int, QList<int>> narrowABand(lists::FilterBands &bands)
    {
        QList<int> widths = bands.sizes();
        int from = 0;
        while (from + 2 < widths.size() && widths[from] - bands.widget(from)->minimumWidth() <= 10)
            ++from;
        const int given = widths[from] - bands.widget(from)->minimumWidth();
        EXPECT_GT(given, 10);
        widths[from] -= given;
        widths[from + 1] += given;
        bands.setSizes(widths);
        EXPECT_EQ(bands.sizes(), widths);
        return {from, bands.sizes()};
    }

    // "Zapamiętaj wygląd okna..." answered Yes.
    void keepLayout()
    {
        dialogs.queue(ui::Button::Yes);
        window().runCommand(QStringLiteral("mnuRSZapisz"));
    }

    // Ctrl+P over the active list window, then every template of every kind the print dialog
    // offers previewed; the templates previewed, each once per offer. Fails when printing is off.
    QStringList previewEveryTemplate()
    {
        QStringList previewed;
        if (!pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+P")))) {
            ADD_FAILURE() << "Ctrl+P is disabled";
            return previewed;
        }
        reports::rapPrint *print = shownPrintDialog();
        if (print == nullptr) {
            ADD_FAILURE() << "no print dialog: " << dialogs.messages().join(u'|').toStdString();
            return previewed;
        }
        for (QToolButton *kind : print->toolRap) {
            if (kind->isHidden() || !kind->isEnabled())
                continue;
            kind->click();
            for (int i = 0; i < print->lstSzablon->ListCount(); ++i) {
                print->lstSzablon->setListIndex(i);
                const QString name = print->selectedTemplate();
                const auto [pages, failure] = previewOf(*print);
                EXPECT_GE(pages, 1) << name.toStdString() << ": " << failure.toStdString() << " "
                                    << dialogs.messages().join(u'|').toStdString();
                previewed << name;
            }
        }
        print->close();
        EXPECT_TRUE(errors.procedures().isEmpty()) << errors.procedures().join(u'|').toStdString();
        return previewed;
    }
};

// The contractor and representative lists print every one of their templates through the main
// window's "Drukuj...", also after another window was left in between.
TEST_F(ListCommandsTest, ContractorAndRepresentativeListsPrintEveryTemplate)
{
    addRows();
    start();
    struct Case {
        const char *command;
        const char *name;
        QStringList templates;
    };
    const Case cases[] = {
        {"mnuSloKontrah",
         "karSWKON",
         {"rapWIKON1", "rapWIKON2", "rapKOKON1", "rapKOKON1", "rapSWKON1", "rapSWKON2", "rapSWKON3", "rapSWKON4"}},
        {"mnuSloPrzedstaw", "karSWPKO", {"rapKOPKO1", "rapSWPKO1", "rapSWPKO2", "rapSWPKO3"}},
    };
    for (const Case &c : cases) {
        QWidget *list = open(c.command, c.name);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(window().isEnabled(QStringLiteral("mnuKarFiltr"))) << c.name;
        EXPECT_EQ(previewEveryTemplate(), c.templates) << c.name;
    }
    // Back to the contractors from the representatives: printing comes with it.
    window().activateChild(window().windows().find(QStringLiteral("karSWKON")));
    EXPECT_EQ(previewEveryTemplate().size(), 8);
}

// A list filtered by a saved filter keeps "Filtr: <name>" and the lit "FILTR" mark through the
// automatic refresh, which goes through every open list, the unfiltered ones behind it too.
TEST_F(ListCommandsTest, TheActiveListsSavedFilterStaysShownThroughTheAutomaticRefresh)
{
    addRows();
    start();
    session.program.settings.AutoRefresh = QStringLiteral("1");
    auto *contractors = dynamic_cast<shell::Kartoteka *>(open("mnuSloKontrah", "karSWKON"));
    ASSERT_NE(contractors, nullptr);
    ASSERT_NE(open("mnuSloPrzedstaw", "karSWPKO"), nullptr);
    window().activateChild(window().windows().find(QStringLiteral("karSWKON")));
    contractors->KarRefresh(true, grid::Condition{QStringLiteral("swkon.Symbol = ?"), {QStringLiteral("HURT")}}, QString(),
                            QStringLiteral("Symbol = HURT"), QStringLiteral("Hurtownie"));
    ASSERT_EQ(window().statusPanel(1)->text(), u"Filtr: Hurtownie");
    ASSERT_TRUE(window().statusPanel(4)->isEnabled());

    for (int tick = 0; tick < 2; ++tick)
        window().AutoRefreshTick();
    EXPECT_EQ(window().statusPanel(1)->text(), u"Filtr: Hurtownie");
    EXPECT_TRUE(window().statusPanel(4)->isEnabled());
    EXPECT_EQ(activeChild(), dynamic_cast<QWidget *>(contractors));

    // The representatives' list, unfiltered, shows no filter once it is active.
    window().activateChild(window().windows().find(QStringLiteral("karSWPKO")));
    EXPECT_EQ(window().statusPanel(1)->text(), QString());
    EXPECT_FALSE(window().statusPanel(4)->isEnabled());
}

// The scheduler's card list switches the list commands on and prints both its templates through
// the main window's "Drukuj..."; the calendar switches printing alone on, prints its week, and
// leaves every list command off when it is left.
TEST_F(ListCommandsTest, CardListAndCalendarPrintThroughTheMainWindow)
{
    addRows();
    start();
    const QStringList listCommands{"mnuKarZnajdz", "mnuEdycjaZaznaczWiersze", "mnuEdycjaKopiujWiersze",
                                   "mnuKarFiltr", "mnuKarSumuj", "mnuBazaDrukuj"};
    ASSERT_NE(open("mnuKarTerkar", "karKVTER"), nullptr);
    for (const QString &command : listCommands)
        EXPECT_TRUE(window().isEnabled(command)) << command.toStdString();
    EXPECT_EQ(previewEveryTemplate(), (QStringList{"rapKVTER1", "rapKVTER2"}));

    ASSERT_NE(open("mnuKarTerkal", "karTETER"), nullptr);
    EXPECT_TRUE(window().isEnabled(QStringLiteral("mnuBazaDrukuj")));
    EXPECT_TRUE(window().toolButtonEnabled(QStringLiteral("Drukuj...")));
    EXPECT_FALSE(window().isEnabled(QStringLiteral("mnuKarZnajdz")));
    EXPECT_FALSE(window().isEnabled(QStringLiteral("mnuKarFiltr")));
    EXPECT_EQ(previewEveryTemplate(), (QStringList{"rapPRTER1"}));

    window().mdiArea()->setActiveSubWindow(nullptr);
    for (const QString &command : listCommands)
        EXPECT_FALSE(window().isEnabled(command)) << command.toStdString();
}

// The calendar's printout as "Drukuj..." makes it from the view shown: its period line, its day
// captions left to right, and each row holding a note as its band and its notes by column ("Pn"
// to "Nd", the registers view's columns in their order).
struct CalendarSheet {
    QString period;
    QStringList captions;
    QStringList rows;
};

CalendarSheet printedCalendar(shell::mdiMenu &window)
{
    CalendarSheet sheet;
    if (!pressShortcut(window, QKeySequence(QStringLiteral("Ctrl+P")))) {
        ADD_FAILURE() << "Ctrl+P is disabled";
        return sheet;
    }
    reports::rapPrint *print = shownPrintDialog();
    if (print == nullptr) {
        ADD_FAILURE() << "no print dialog";
        return sheet;
    }
    const auto [pages, failure] = previewOf(*print);
    EXPECT_EQ(pages, 1) << failure.toStdString();
    if (print->objReport) {
        const report::Page page = print->objReport->page(0);
        QList<const report::PageItem *> items;
        for (const report::PageItem &item : page.items)
            items.append(&item);
        std::stable_sort(items.begin(), items.end(), [](const report::PageItem *a, const report::PageItem *b) {
            return a->rect.top() < b->rect.top() || (a->rect.top() == b->rect.top() && a->rect.left() < b->rect.left());
        });
        QMap<double, QString> band;
        QMap<double, QStringList> notes;
        for (const report::PageItem *item : std::as_const(items)) {
            const QString text = item->text.trimmed();
            if (text.isEmpty())
                continue;
            if (item->name == u"rapFiltr")
                sheet.period = text;
            else if (item->name.startsWith(u"kol") && item->name != u"kolNazwa")
                sheet.captions << text;
            else if (item->name == u"txtNazwa")
                band[item->rect.top()] = text;
            else if (item->name.startsWith(u"txt"))
                notes[item->rect.top()] << item->name.mid(3) + u'=' + text;
        }
        for (auto it = notes.begin(); it != notes.end(); ++it)
            sheet.rows << band.value(it.key()) + u' ' + it.value().join(u' ');
    }
    print->close();
    return sheet;
}

// "Drukuj..." from the calendar's day view on a Wednesday prints the whole week that holds it, as
// the week view prints it: every caption names its own weekday and date and no note of the week
// is left out, where the sheet named the Wednesday "Poniedziałek", gave the next six days the
// following weekday names and left out Thursday's note. The registers view still prints its day.
TEST_F(ListCommandsTest, TheCalendarsWeeklyPrintNamesEachDayTrulyInEveryView)
{
    session.clock.setMoment(QDateTime(QDate(2026, 12, 16), QTime(12, 0)));
    {
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        const QString note = QStringLiteral(
            "INSERT INTO kvter (Indrte, Numer, Data, Godz, Rok, Miesiac, Datazap, Tresc, Indstt, Indoso) "
            "VALUES (?, ?, ?, ?, 2026, 12, '2026-12-01 08:00:00', ?, (SELECT MIN(Indstt) FROM swstt), 'AD')");
        qint32 office = 0;
        for (const char *name : {"Biuro", "Szef"}) {
            d.execute(QStringLiteral("INSERT INTO swrte (nazwa, rodzaj, Indoso, NumAuto, NumSzablon) "
                                     "VALUES (?, 'P', '--;', 0, 'Numer')"),
                      {QString::fromUtf8(name)});
            office = office ? office : qint32(d.lastInsertId());
        }
        const struct {
            qint32 rejestr;
            const char *numer;
            QDate data;
            const char *godz;
            const char *tresc;
        } notes[] = {
            {office, "1", QDate(2026, 12, 14), "09:00:00", "Narada tygodniowa"},
            {office, "2", QDate(2026, 12, 16), "10:00:00", "Przegląd poczty"},
            {office, "3", QDate(2026, 12, 17), "14:00:00", "Spotkanie z bankiem"},
            {office, "4", QDate(2026, 12, 20), "11:00:00", "Dyżur"},
            {office, "5", QDate(2026, 12, 21), "09:00:00", "Następny tydzień"},
            {office + 1, "1", QDate(2026, 12, 16), "11:00:00", "Rozmowa z audytorem"},
        };
        for (const auto &n : notes)
            d.execute(note, {n.rejestr, QString::fromUtf8(n.numer), n.data, QString::fromUtf8(n.godz),
                             QString::fromUtf8(n.tresc)});
    }
    start();
    auto *calendar = dynamic_cast<scheduler::karTETER *>(open("mnuKarTerkal", "karTETER"));
    ASSERT_NE(calendar, nullptr);
    ASSERT_EQ(state().TerRejestr.nazwa, QStringLiteral("Biuro"));

    const std::string week = "Poniedziałek 14.12.2026|Wtorek 15.12.2026|Środa 16.12.2026|Czwartek 17.12.2026|"
                             "Piątek 18.12.2026|Sobota 19.12.2026|Niedziela 20.12.2026";
    const std::string weekNotes = "9:00 Pn=Narada tygodniowa [Zaplanowana]|10:00 Sr=Przegląd poczty [Zaplanowana]|"
                                  "11:00 Nd=Dyżur [Zaplanowana]|14:00 Cz=Spotkanie z bankiem [Zaplanowana]";

    calendar->toolTERMI_Click(QStringLiteral("dzien"));
    ASSERT_EQ(calendar->view(), scheduler::ViewKind::Day);
    ASSERT_EQ(calendar->aktDatapocz(), QDate(2026, 12, 16));
    const CalendarSheet fromDay = printedCalendar(window());
    EXPECT_EQ(fromDay.period.toStdString(), "za okres 14.12.2026 - 20.12.2026");
    EXPECT_EQ(fromDay.captions.join(u'|').toStdString(), week);
    EXPECT_EQ(fromDay.rows.join(u'|').toStdString(), weekNotes);
    // The day view itself is left as it was.
    EXPECT_EQ(calendar->view(), scheduler::ViewKind::Day);
    EXPECT_EQ(calendar->KarGridContents().first().size(), 2);

    calendar->toolTERMI_Click(QStringLiteral("tydzien"));
    ASSERT_EQ(calendar->aktDatapocz(), QDate(2026, 12, 14));
    const CalendarSheet fromWeek = printedCalendar(window());
    EXPECT_EQ(fromWeek.period.toStdString(), "za okres 14.12.2026 - 20.12.2026");
    EXPECT_EQ(fromWeek.captions.join(u'|').toStdString(), week);
    EXPECT_EQ(fromWeek.rows.join(u'|').toStdString(), weekNotes);

    calendar->toolTERMI_Click(QStringLiteral("rejestry"));
    ASSERT_TRUE(calendar->registersView());
    const CalendarSheet fromRegisters = printedCalendar(window());
    EXPECT_EQ(fromRegisters.period.toStdString(), "z dnia 16.12.2026");
    EXPECT_EQ(fromRegisters.captions.join(u'|').toStdString(),
              "Biuro\nśroda, 16 grudnia 2026|Szef\nśroda, 16 grudnia 2026");
    EXPECT_EQ(fromRegisters.rows.join(u'|').toStdString(),
              "10:00 Pn=Przegląd poczty [Zaplanowana]|11:00 Wt=Rozmowa z audytorem [Zaplanowana]");
    EXPECT_TRUE(errors.procedures().isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// Every list window, opened through the main window's menu, switches the main window's list
// commands as it becomes the active window and as it is left, for an administrator, a view-only
// user and a user who may view and print; a picker shown over a list switches none of them.
TEST_F(ListCommandsTest, EveryListWindowSwitchesTheListCommandsByTheUsersRights)
{
    addRows();
    {
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        for (const auto &[symbol, level] : {std::pair{"JK", "P"}, std::pair{"PW", "P+W"}}) {
            core::DbUser user;
            user.Indoso = QString::fromLatin1(symbol);
            user.Imie = QStringLiteral("Jan");
            user.Nazwisko = QString::fromLatin1(symbol);
            ASSERT_EQ(core::saveDbUser(d, user, true), core::UserChange::Done);
            core::WpiszUzytProg(d, user.Indoso, QStringLiteral("KV"));
            core::ZapiszUpraw(d, user.Indoso, QStringLiteral("KV"), QString::fromLatin1(level));
        }
    }
    start();

    enum class Kind { Register, Contractors, Calendar };
    struct Window {
        const char *command;
        const char *name;
        Kind kind;
    };
    const Window windows[] = {
        {"mnuKarKores", "karKVKOR", Kind::Register},       {"mnuKarFaktury", "karZADOK", Kind::Register},
        {"mnuKarUpowaz", "karKVUPO", Kind::Register},      {"mnuKarTerkar", "karKVTER", Kind::Register},
        {"mnuKarTerkal", "karTETER", Kind::Calendar},      {"mnuSloKontrah", "karSWKON", Kind::Contractors},
        {"mnuSloPrzedstaw", "karSWPKO", Kind::Contractors},
    };
    struct User {
        const char *symbol;
        bool prints;        // printing on with a list window
        bool alwaysPrints;  // and left on without one
    };
    const User users[] = {{"AD", true, false}, {"JK", false, false}, {"PW", true, true}};

    // The commands by group: search and copies, printing, filters, sums.
    const QStringList rowCommands{"mnuKarZnajdz", "mnuEdycjaZaznaczWiersze", "mnuEdycjaKopiujWiersze",
                                  "mnuEdycjaKopiujAdres"};
    const auto states = [this, &rowCommands] {
        QStringList out;
        const auto put = [&out](const QString &name, bool on) { out << name + (on ? u"=on" : u"=off"); };
        for (const QString &name : rowCommands)
            put(name, window().isEnabled(name));
        for (const QString &name : {QStringLiteral("mnuBazaDrukuj"), QStringLiteral("mnuRSDrukuj")})
            put(name, window().isEnabled(name));
        put(QStringLiteral("Drukuj..."), window().toolButtonEnabled(QStringLiteral("Drukuj...")));
        for (const QString &name : {QStringLiteral("mnuKarFiltr"), QStringLiteral("mnuRSFiltr")})
            put(name, window().isEnabled(name));
        put(QStringLiteral("Filtr..."), window().toolButtonEnabled(QStringLiteral("Filtr...")));
        for (const QString &name : {QStringLiteral("mnuKarSumuj"), QStringLiteral("mnuRSSumuj")})
            put(name, window().isEnabled(name));
        put(QStringLiteral("Sumuj"), window().toolButtonEnabled(QStringLiteral("Sumuj")));
        return out;
    };
    const auto expected = [&rowCommands](bool rows, bool print, bool filter, bool sums) {
        QStringList out;
        const auto put = [&out](const QString &name, bool on) { out << name + (on ? u"=on" : u"=off"); };
        for (const QString &name : rowCommands)
            put(name, rows);
        for (const char *name : {"mnuBazaDrukuj", "mnuRSDrukuj", "Drukuj..."})
            put(QString::fromLatin1(name), print);
        for (const char *name : {"mnuKarFiltr", "mnuRSFiltr", "Filtr..."})
            put(QString::fromLatin1(name), filter);
        for (const char *name : {"mnuKarSumuj", "mnuRSSumuj", "Sumuj"})
            put(QString::fromLatin1(name), sums);
        return out;
    };

    for (const User &user : users) {
        SCOPED_TRACE(user.symbol);
        if (session.user.Indoso != QString::fromLatin1(user.symbol)) {
            login.users << QString::fromLatin1(user.symbol);
            ASSERT_TRUE(pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+U"))));
            ASSERT_EQ(session.user.Indoso, QString::fromLatin1(user.symbol));
        }
        for (const Window &w : windows)
            ASSERT_NE(open(w.command, w.name), nullptr);
        const QStringList off = expected(false, user.alwaysPrints, false, false);
        // Each window made active straight from one opened after it, then left for none.
        for (auto it = std::rbegin(windows); it != std::rend(windows); ++it) {
            const bool lists = it->kind != Kind::Calendar;
            const QStringList on = expected(lists, user.prints, lists, it->kind == Kind::Register);
            window().activateChild(window().windows().find(QString::fromLatin1(it->name)));
            EXPECT_EQ(states(), on) << it->name << " active";
            if (it->kind == Kind::Calendar) {
                // The calendar's pop-up "Drukuj..." prints for the same users.
                window().runCommand(QStringLiteral("mnuRTDrukuj"));
                reports::rapPrint *print = shownPrintDialog();
                EXPECT_EQ(print != nullptr, user.prints) << "the calendar's pop-up";
                if (print != nullptr)
                    print->close();
            }
            window().mdiArea()->setActiveSubWindow(nullptr);
            EXPECT_EQ(states(), off) << it->name << " left";
            window().activateChild(window().windows().find(QString::fromLatin1(it->name)));
            EXPECT_EQ(states(), on) << it->name << " active again";
        }

        // A picker in front of the list switches nothing, shown or closed.
        window().activateChild(window().windows().find(QStringLiteral("karKVKOR")));
        const QStringList withList = states();
        for (const char *name : {"dajSWKON", "dajSWPKO", "dajZADOK", "dajFADOK"}) {
            QWidget *picker = window().windows().create(QString::fromLatin1(name), &window());
            ASSERT_NE(picker, nullptr) << name;
            picker->show();
            picker->activateWindow();
            QApplication::processEvents();
            EXPECT_EQ(states(), withList) << name << " shown";
            picker->close();
            QApplication::processEvents();
            EXPECT_EQ(states(), withList) << name << " closed";
        }
        // The last list window closed leaves the commands off.
        for (const Window &w : windows) {
            if (QWidget *list = window().windows().find(QString::fromLatin1(w.name)))
                list->parentWidget()->close();
            QApplication::processEvents();
        }
        EXPECT_EQ(states(), off) << "every list closed";
    }
}

// "Zapamiętaj wygląd okna..." keeps the widths the user gave the bands of a list's filter bar, and
// the list opened again has them.
TEST_F(ListCommandsTest, ListsKeepTheWidthsOfTheirFilterBands)
{
    addRows();
    start();
    // The program runs on a screen 2400 pixels wide (wide_screen.json), its window as wide: the
    // bands have room to spare.
    window().showNormal();
    window().resize(2400, 900);
    QApplication::processEvents();
    for (const auto &[command, name] : {std::pair{"mnuKarKores", "karKVKOR"}, std::pair{"mnuKarFaktury", "karZADOK"},
                                        std::pair{"mnuKarUpowaz", "karKVUPO"}, std::pair{"mnuKarTerkar", "karKVTER"},
                                        std::pair{"mnuSloKontrah", "karSWKON"}, std::pair{"mnuSloPrzedstaw", "karSWPKO"}}) {
        QWidget *list = open(command, name);
        ASSERT_NE(list, nullptr);
        auto *bands = list->findChild<lists::FilterBands *>();
        ASSERT_NE(bands, nullptr) << name;
        ASSERT_GE(bands->count(), 3) << name;
        const auto [from, kept] = narrowABand(*bands);
        const int to = from + 1;
        keepLayout();
        list->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(window().windows().find(QString::fromLatin1(name)), nullptr) << name;

        list = open(command, name);
        ASSERT_NE(list, nullptr);
        bands = list->findChild<lists::FilterBands *>();
        ASSERT_NE(bands, nullptr) << name;
        QApplication::processEvents();
        for (int band : {from, to})
            EXPECT_NEAR(bands->sizes().at(band), kept.at(band), 2) << name << " band " << band + 1;
    }

    // The document pickers' two rows of bands, the second row's changed.
    for (const char *name : {"dajZADOK", "dajFADOK"}) {
        QWidget *picker = window().windows().create(QString::fromLatin1(name), &window());
        ASSERT_NE(picker, nullptr) << name;
        picker->show();
        QApplication::processEvents();
        QList<lists::FilterBands *> rows = picker->findChildren<lists::FilterBands *>();
        ASSERT_EQ(rows.size(), 2) << name;
        const auto [from, kept] = narrowABand(*rows.at(1));
        keepLayout();
        picker->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(window().windows().find(QString::fromLatin1(name)), nullptr) << name;

        picker = window().windows().create(QString::fromLatin1(name), &window());
        ASSERT_NE(picker, nullptr) << name;
        picker->show();
        QApplication::processEvents();
        rows = picker->findChildren<lists::FilterBands *>();
        ASSERT_EQ(rows.size(), 2) << name;
        for (int band : {from, from + 1})
            EXPECT_NEAR(rows.at(1)->sizes().at(band), kept.at(band), 2) << name << " band " << band + 4;
        picker->close();
    }
}

// What is wrong with a list's filter bar as it stands in the main window's area: a caption cut
// or a box too narrow to read in a band, anything drawn over anything else, a button of the bar
// not wholly in sight.
QStringList filterBarFaults(QWidget &list, const QWidget &area)
{
    // The part of the widget in sight, in the area's coordinates.
    const auto seen = [&area](const QWidget &w) {
        QRect r(w.mapTo(&area, QPoint(0, 0)), w.size());
        for (const QWidget *p = w.parentWidget(); p != nullptr && p != &area; p = p->parentWidget())
            r &= QRect(p->mapTo(&area, QPoint(0, 0)), p->size());
        return r & area.rect();
    };
    const auto named = [](const QWidget &w) {
        const auto *label = qobject_cast<const QLabel *>(&w);
        return label != nullptr ? label->text() : w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.objectName();
    };
    auto *bands = list.findChild<lists::FilterBands *>();
    if (bands == nullptr)
        return {QStringLiteral("no bands")};
    QStringList faults;
    QList<QWidget *> drawn;
    int inSight = 0;  // boxes wholly in sight
    for (int i = 0; i < bands->count(); ++i) {
        for (QLabel *label : bands->widget(i)->findChildren<QLabel *>()) {
            if (label->width() < label->sizeHint().width())
                faults << QStringLiteral("\"%1\" cut to %2 pixels").arg(label->text()).arg(label->width());
            drawn << label;
            if (QWidget *box = label->buddy()) {
                if (box->width() < box->fontMetrics().averageCharWidth() * 6)
                    faults << QStringLiteral("the box of \"%1\" %2 pixels wide").arg(label->text()).arg(box->width());
                drawn << box;
                inSight += seen(*box).size() == box->size() ? 1 : 0;
            }
        }
    }
    // The others are scrolled to.
    if (inSight == 0)
        faults << QStringLiteral("no box in sight");
    for (QPushButton *button : list.findChildren<QPushButton *>()) {
        if (!button->isVisible() || !button->isVisibleTo(&list))
            continue;
        if (seen(*button).size() != button->size())
            faults << QStringLiteral("\"%1\" out of sight").arg(button->text());
        drawn << button;
    }
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        for (qsizetype j = i + 1; j < drawn.size(); ++j) {
            if (seen(*drawn.at(i)).intersects(seen(*drawn.at(j))))
                faults << named(*drawn.at(i)) + QStringLiteral(" and ") + named(*drawn.at(j)) + QStringLiteral(" drawn over each other");
        }
    }
    return faults;
}

// The bars of the lists stay usable at any width: in a window 700 pixels wide, with three lists
// side by side in 1200 pixels ("Podziel pionowo"), and with a band dragged as far as it goes
// either way. Where the bands need more room than the window has, they scroll sideways and the
// buttons stay in sight.
TEST_F(ListCommandsTest, FilterBarsStayUsableAtAnyWidth)
{
    addRows();
    start();
    window().showNormal();
    QMdiArea *area = window().mdiArea();
    window().resize(window().width() - area->viewport()->width() + 1200, 800);
    QApplication::processEvents();
    ASSERT_EQ(area->viewport()->width(), 1200);
    const struct {
        const char *command;
        const char *name;
        bool tiled;  // one of the three tiled at the end
    } lists[] = {
        {"mnuKarKores", "karKVKOR", true},   {"mnuKarFaktury", "karZADOK", true},  {"mnuKarUpowaz", "karKVUPO", true},
        {"mnuKarTerkar", "karKVTER", false}, {"mnuSloKontrah", "karSWKON", false}, {"mnuSloPrzedstaw", "karSWPKO", false},
    };
    // A drag of the band's right edge by so many pixels.
    const auto drag = [](lists::FilterBands &bands, int band, int by) {
        QSplitterHandle *handle = bands.handle(band + 1);
        const QPoint from = handle->rect().center();
        const QPoint to = from + QPoint(by, 0);
        QMouseEvent press(QEvent::MouseButtonPress, from, handle->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, to, handle->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        for (QMouseEvent *event : {&press, &move, &release})
            QCoreApplication::sendEvent(handle, event);
    };
    for (const auto &[command, name, tiled] : lists) {
        SCOPED_TRACE(name);
        QWidget *list = open(command, name);
        ASSERT_NE(list, nullptr);
        auto *sub = qobject_cast<QMdiSubWindow *>(list->parentWidget());
        ASSERT_NE(sub, nullptr);
        sub->showNormal();
        sub->setGeometry(0, 0, 1200, 600);
        QApplication::processEvents();
        auto *bands = list->findChild<lists::FilterBands *>();
        ASSERT_NE(bands, nullptr);
        for (const int by : {2000, -2000}) {
            for (int band = 0; band + 1 < bands->count(); ++band) {
                drag(*bands, band, by);
                QApplication::processEvents();
                EXPECT_EQ(filterBarFaults(*list, *area->viewport()).join(u"; ").toStdString(), "")
                    << "band " << band + 1 << " dragged by " << by;
            }
        }
        sub->setGeometry(0, 0, 700, 600);
        QApplication::processEvents();
        EXPECT_EQ(filterBarFaults(*list, *area->viewport()).join(u"; ").toStdString(), "") << "700 pixels";
        if (!tiled)
            sub->close();
    }
    QApplication::processEvents();
    window().runCommand(QStringLiteral("mnuOknoPionowo"));
    QApplication::processEvents();
    for (const char *name : {"karKVKOR", "karZADOK", "karKVUPO"}) {
        SCOPED_TRACE(name);
        QWidget *list = window().windows().find(QString::fromLatin1(name));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->parentWidget()->width(), 400);
        EXPECT_EQ(filterBarFaults(*list, *area->viewport()).join(u"; ").toStdString(), "");
    }
}


// A register list of documents as another desk writes into it: its command and window, its
// table and register column, the insert of a document (register, number, date, year, month and
// "Dotyczy" bound in that order) and the writes of a second register of its kind.
struct DeskCase {
    const char *command;
    const char *list;
    const char *table;
    const char *registerColumn;
    const char *insert;
};

const DeskCase kDeskCases[] = {
    {"mnuKarKores", "karKVKOR", "kvkor", "Indrko",
     "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Dotyczy, Indoso, wskzam, Indkom, Datazap) "
     "VALUES (?, ?, ?, ?, ?, ?, 'XY', 0, (SELECT MIN(Indkom) FROM swkom), datetime('now'))"},
    {"mnuKarFaktury", "karZADOK", "zadok", "Indrza",
     "INSERT INTO zadok (Indrza, Numer, Data, Rok, Miesiac, Dotyczy, Inddok, Numdok, Datawyst, Indoso, Wskzam, Indkon, "
     "Indwal, Datazap) VALUES (?, ?, ?, ?, ?, ?, 'RA', 'R 1', date('now'), 'XY', 0, 7, 'PLN', datetime('now'))"},
    {"mnuKarUpowaz", "karKVUPO", "kvupo", "Indrup",
     "INSERT INTO kvupo (Indrup, Numer, Data, Rok, Miesiac, Dotyczy, Indoso, wskzam, Indszu, Datazap) "
     "VALUES (?, ?, ?, ?, ?, ?, 'XY', 0, (SELECT MAX(Indszu) FROM swszu), datetime('now'))"},
};

// The calendar read again, its cell of note 1 current; false where it shows no note 1.
bool noteOneCurrent(scheduler::karTETER &calendar)
{
    calendar.KarRefreshCalendar(false, false);
    for (int r = 1; r < calendar.grid().rows(); ++r) {
        for (int col = 1; col < calendar.grid().columns; ++col) {
            if (calendar.grid().at(r, col).key.numer == u"1") {
                calendar.gridTERMI->setFocus();
                calendar.gridTERMI->setCurrentCell(r, col);
                return true;
            }
        }
    }
    return false;
}

class TwoDesksTest : public ListCommandsTest {
protected:
    // The rows of addRows, a second register of each document kind ("Archiwum") and today's
    // period; the registers' ids by kind, the first one, then the second.
    void addRegisters()
    {
        addRows();
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        const QDate today = QDate::currentDate();
        d.execute(QStringLiteral("INSERT OR IGNORE INTO dboko (Rok, Miesiac) VALUES (?, ?)"), {today.year(), today.month()});
        d.execute(QStringLiteral("INSERT INTO swszu (Nazwa) VALUES ('Umowa')"));
        d.execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko) SELECT 'XY', 'Inny' WHERE NOT EXISTS "
                                 "(SELECT 1 FROM dboso WHERE Indoso = 'XY')"));
        const std::array<qint32, 3> first{d.scalar(QStringLiteral("SELECT MIN(Indrko) FROM swrko")).toInt(),
                                          d.scalar(QStringLiteral("SELECT MIN(Indrza) FROM swrza")).toInt(),
                                          d.scalar(QStringLiteral("SELECT MIN(Indrup) FROM swrup")).toInt()};
        const std::array<qint32, 3> second = createDocumentRegisters(d, dialogs, QStringLiteral("Archiwum"));
        for (int i = 0; i < 3; ++i)
            registerIds[i] = {first[i], second[i]};
    }

    // The other desk: a connection of its own to the company's file.
    db::Database &otherDesk()
    {
        if (!other.isOpen()) {
            other.open(path);
            other.setCatalog(&schema::catalog());
        }
        return other;
    }
    // The other desk saves a document under the number into the register.
    void storeDocument(const DeskCase &c, qint32 registerId, const QString &number, const QString &text)
    {
        const QDate today = QDate::currentDate();
        otherDesk().execute(QString::fromLatin1(c.insert), {registerId, number, today, today.year(), today.month(), text});
    }
    void deleteDocument(const DeskCase &c, qint32 registerId, const QString &number)
    {
        otherDesk().execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND Numer = ?").arg(QString::fromLatin1(c.table), QString::fromLatin1(c.registerColumn)),
                            {registerId, number});
    }
    // The "Dotyczy" of every document of the register, by number ("1=Pismo").
    QStringList documents(const DeskCase &c, qint32 registerId)
    {
        QStringList out;
        database().forEachRow(QStringLiteral("SELECT Numer || '=' || Dotyczy FROM %1 WHERE %2 = ? ORDER BY Numer")
                                  .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.registerColumn)),
                              {registerId}, [&out](const QVariantList &row) {
                                  out << row.at(0).toString();
                                  return true;
                              });
        return out;
    }
    // The list window read again, as F5 reads it; its current row's "Dotyczy".
    QString refreshed(QWidget *list)
    {
        pressKey(list, Qt::Key_F5);
        return dynamic_cast<shell::Kartoteka &>(*list).KarCurrentValue(QStringLiteral("Dotyczy")).toString();
    }

    // The active register of the kind (kDeskCases' order), and the other one.
    std::pair<qint32, qint32> activeAndOther(int kind)
    {
        const qint32 active = std::array{state().KorRejestr.Indrko, state().ZakRejestr.Indrza, state().UpoRejestr.Indrup}[kind];
        const auto [first, second] = registerIds[kind];
        EXPECT_TRUE(active == first || active == second) << active;
        return {active, active == first ? second : first};
    }
    // A register's name.
    QString nameOf(int kind, qint32 id)
    {
        const char *tables[] = {"swrko", "swrza", "swrup"};
        const char *keys[] = {"Indrko", "Indrza", "Indrup"};
        return database().scalar(QStringLiteral("SELECT nazwa FROM %1 WHERE %2 = ?").arg(QString::fromLatin1(tables[kind]), QString::fromLatin1(keys[kind])), {id}).toString();
    }

    // Runs `body` on each register list of documents (kDeskCases' order) opened through its menu
    // command, with its active register and the other one of its kind.
    void forEachDeskList(
        const std::function<void(int k, const DeskCase &c, QWidget *list, shell::Kartoteka &rows, qint32 from, qint32 to)> &body)
    {
        for (int k = 0; k < 3; ++k) {
            const DeskCase &c = kDeskCases[k];
            SCOPED_TRACE(c.list);
            QWidget *list = open(c.command, c.list);
            ASSERT_NE(list, nullptr);
            const auto [from, to] = activeAndOther(k);
            body(k, c, list, dynamic_cast<shell::Kartoteka &>(*list), from, to);
        }
    }

    // Runs the command once for each statement over `table` that it runs, the other desk's
    // `theirs` falling just before that statement, in a transaction of its own (a write that this
    // desk's lock holds back is left undone, as by a desk that gave up): `prepare`, then the
    // command, then `check` with whether the other desk's write changed a row. A step where the
    // command ran fewer statements is the last.
    void atEveryStatement(const QString &table, const std::function<void()> &prepare, const std::function<void()> &theirs,
                          const std::function<void()> &command, const std::function<void(bool theirsDone)> &check)
    {
        otherDesk().setBusyTimeout(0);
        for (int position = 1;; ++position) {
            SCOPED_TRACE(position);
            prepare();
            int seen = 0;
            bool done = false;
            test::StatementLog log(database());
            log.before(QStringLiteral("\\b%1\\b").arg(table), [&] {
                if (++seen != position)
                    return;
                try {
                    const int before = sqlite3_total_changes(otherDesk().handle());
                    db::Transaction transaction(otherDesk());
                    theirs();
                    transaction.commit();
                    done = sqlite3_total_changes(otherDesk().handle()) > before;
                } catch (const std::exception &) {
                    // held back by this desk's lock
                }
            }, 1000);
            dialogs.clear();
            command();
            check(done);
            EXPECT_TRUE(errors.procedures().isEmpty()) << errors.procedures().join(u'|').toStdString();
            errors.reports.clear();
            if (seen < position)
                break;
        }
    }

    std::array<std::pair<qint32, qint32>, 3> registerIds{};
    db::Database other;
};

// Another desk deletes the document a list row shows and stores a new one under its number, or
// deletes it, or moves it away: "Przenieś do rejestru" and "Kopiuj do rejestru" of that row write
// nothing, say what became of the document the row showed (no program error for a row simply
// gone), and the list shows the documents as they stand. The document the row shows is moved.
TEST_F(TwoDesksTest, MoveAndCopyActOnTheDocumentTheRowShowed)
{
    addRegisters();
    start();
    forEachDeskList([&](int k, const DeskCase &c, QWidget *list, shell::Kartoteka &rows, qint32 from, qint32 to) {
        const auto tell = [this, &rows, to](bool move) {
            dialogs.clear();
            rows.moveToRegister(to, move);
            return dialogs.messages().join(u'\n');
        };

        storeDocument(c, from, QStringLiteral("1"), QStringLiteral("Pierwszy"));
        ASSERT_EQ(refreshed(list), QStringLiteral("Pierwszy"));
        // Deleted and its number given to another document since the list was read.
        for (const bool move : {true, false}) {
            const QString text = move ? QStringLiteral("Drugi") : QStringLiteral("Trzeci");
            deleteDocument(c, from, QStringLiteral("1"));
            storeDocument(c, from, QStringLiteral("1"), text);
            const QString told = tell(move);
            EXPECT_TRUE(told.contains(QStringLiteral("Dokument nr 1 został usunięty"))) << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("pod jego numerem zapisano inny dokument"))) << told.toStdString();
            EXPECT_EQ(documents(c, from), QStringList{QStringLiteral("1=") + text});
            EXPECT_TRUE(documents(c, to).isEmpty());
            // The list reads the document stored now.
            EXPECT_EQ(rows.KarCurrentValue(QStringLiteral("Dotyczy")).toString(), text);
        }
        // Moved into the other register since.
        otherDesk().execute(QStringLiteral("UPDATE %1 SET %2 = ?, Numer = '7' WHERE %2 = ? AND Numer = '1'")
                                .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.registerColumn)),
                            {to, from});
        QString told = tell(true);
        EXPECT_TRUE(told.contains(QStringLiteral("Dokument nr 1 został przeniesiony"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("jest teraz dokumentem nr 7 w rejestrze „") + nameOf(k, to) + u'”')) << told.toStdString();
        EXPECT_EQ(documents(c, to), QStringList{QStringLiteral("7=Trzeci")});
        // Simply deleted.
        storeDocument(c, from, QStringLiteral("2"), QStringLiteral("Czwarty"));
        ASSERT_EQ(refreshed(list), QStringLiteral("Czwarty"));
        deleteDocument(c, from, QStringLiteral("2"));
        told = tell(true);
        EXPECT_TRUE(told.contains(QStringLiteral("Dokument nr 2 został usunięty"))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("inny dokument"))) << told.toStdString();
        EXPECT_EQ(documents(c, to), QStringList{QStringLiteral("7=Trzeci")});
        EXPECT_TRUE(errors.procedures().isEmpty()) << errors.procedures().join(u'|').toStdString();
        // The document the row shows goes.
        storeDocument(c, from, QStringLiteral("3"), QStringLiteral("Piąty"));
        ASSERT_EQ(refreshed(list), QStringLiteral("Piąty"));
        EXPECT_EQ(tell(true), QString());
        EXPECT_TRUE(documents(c, from).isEmpty());
        EXPECT_EQ(documents(c, to).size(), 2);
        });
}

// Another desk saves the document a list row shows after the list read it: "Usuń", "Przenieś do
// rejestru" and "Kopiuj do rejestru" of that row write nothing, say that it was saved since the
// list read it, and the list shows it as stored; the row as read again is moved.
TEST_F(TwoDesksTest, ChangesAndDeletesCompareWithTheVersionTheListRead)
{
    addRegisters();
    start();
    forEachDeskList([&](int, const DeskCase &c, QWidget *list, shell::Kartoteka &rows, qint32 from, qint32 to) {
        storeDocument(c, from, QStringLiteral("1"), QStringLiteral("Pierwszy"));
        ASSERT_EQ(refreshed(list), QStringLiteral("Pierwszy"));
        const struct {
            const char *name;
            std::function<void()> run;
            const char *notDone;
        } commands[] = {
            {"Usuń", [&] { pressKey(list, Qt::Key_Delete); }, "Nic nie zostało usunięte."},
            {"Przenieś", [&] { rows.moveToRegister(to, true); }, "Dokumentu nie przeniesiono."},
            {"Kopiuj", [&] { rows.moveToRegister(to, false); }, "Dokumentu nie skopiowano."},
        };
        for (const auto &command : commands) {
            SCOPED_TRACE(command.name);
            const QString text = QStringLiteral("Poprawiony ") + QString::fromUtf8(command.name);
            otherDesk().execute(QStringLiteral("UPDATE %1 SET Dotyczy = ?, Datazap = datetime('now') WHERE %2 = ? AND Numer = '1'")
                                    .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.registerColumn)),
                                {text, from});
            dialogs.clear();
            command.run();
            EXPECT_EQ(str(dialogs.messages().join(u'|')),
                      str(QStringLiteral("Dokument nr 1 został zapisany przez innego użytkownika (lub w innym oknie) po odczytaniu "
                                         "listy. ")
                          + QString::fromUtf8(command.notDone)
                          + QStringLiteral(" Lista pokazuje teraz dokumenty takie, jakie są zapisane.")));
            EXPECT_EQ(documents(c, from), QStringList{QStringLiteral("1=") + text});
            EXPECT_TRUE(documents(c, to).isEmpty());
            EXPECT_EQ(rows.KarCurrentValue(QStringLiteral("Dotyczy")).toString(), text);
        }
        dialogs.clear();
        rows.moveToRegister(to, true);
        EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(u'|').toStdString();
        EXPECT_EQ(documents(c, to).size(), 1);
        EXPECT_TRUE(errors.procedures().isEmpty()) << errors.procedures().join(u'|').toStdString();
        });
}

// The other desk's program (race_desk.cpp) on the company's file, a process of its own.
class RaceDesk {
public:
    explicit RaceDesk(const QString &path)
    {
        m_process.start(QStringLiteral(KV_RACE_DESK), {path});
        EXPECT_TRUE(m_process.waitForStarted());
    }
    ~RaceDesk()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    void send(const QString &line)
    {
        m_process.write((line + u'\n').toUtf8());
        m_process.waitForBytesWritten();
    }
    QString answer()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000))
                return QStringLiteral("error no answer");
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    QString ask(const QString &line)
    {
        send(line);
        return answer();
    }

private:
    QProcess m_process;
};

// The rounds a race runs: a few in the suite, as many as KV_RACE_ROUNDS asks when measured.
int raceRounds()
{
    bool given = false;
    const int rounds = qEnvironmentVariableIntValue("KV_RACE_ROUNDS", &given);
    return given && rounds > 0 ? rounds : 4;
}

// How a race went: its rounds, the other desk's change lost with nobody told, the rounds where a
// desk was told that the row was not as it saw it, and those that ended in a program error.
struct RaceTally {
    int rounds = 0;
    int lost = 0;
    int told = 0;
    int failed = 0;
};

void printTally(const char *race, const RaceTally &t)
{
    std::printf("race %s: rounds %d, lost %d, told %d, errors %d\n", race, t.rounds, t.lost, t.told, t.failed);
}

// The card list's "Przesuń na jutro" races the calendar's drop of the note onto another day, and
// another desk's card list moving it by two days, each desk having read the note before either
// writes: no date is written over one the writing desk never saw without a word.
TEST_F(TwoDesksTest, TheCardListsMoveRacesTheCalendarsDropAndAnotherCardList)
{
    addRegisters();
    start();
    auto *cards = dynamic_cast<scheduler::karKVTER *>(open("mnuKarTerkar", "karKVTER"));
    ASSERT_NE(cards, nullptr);
    const qint32 reg = state().TerRejestr.Indrte;
    const QDate today = QDate::currentDate();
    dialogs.onUnanswered({});
    RaceDesk desk(path);
    QRandomGenerator random(85);
    for (const bool againstList : {false, true}) {
        RaceTally t;
        for (int round = 0; round < raceRounds(); ++round) {
            database().execute(QStringLiteral("UPDATE kvter SET Data = ?, Miesiac = ?, Rok = ?, Datazap = NULL "
                                              "WHERE Indrte = ? AND Numer = '1'"),
                               {today, today.month(), today.year(), reg});
            if (againstList) {
                ASSERT_EQ(desk.ask(QStringLiteral("list %1 1").arg(reg)), QStringLiteral("ready"));
            }
            pressKey(cards, Qt::Key_F5);
            ASSERT_EQ(cards->KarCurrentText(scheduler::ColNumber), QStringLiteral("1"));
            const int theirs = int(random.bounded(12)), mine = int(random.bounded(12));
            desk.send(againstList ? QStringLiteral("shift 2 %1").arg(theirs)
                                  : QStringLiteral("drop %1 1 %2 %3").arg(reg).arg(today.addDays(5).toString(Qt::ISODate)).arg(theirs));
            QThread::msleep(ulong(mine));
            dialogs.clear();
            cards->ZmienDate(1);
            const bool iWasTold = !dialogs.messages().isEmpty();
            const QString answer = desk.answer();
            ASSERT_FALSE(answer.startsWith(u"error")) << answer.toStdString();
            // The other desk read the note as the list showed it, before this desk's write.
            const bool sawTheSame = againstList || answer.endsWith(today.toString(Qt::ISODate));
            ++t.rounds;
            t.lost += !iWasTold && answer.startsWith(u"moved") && sawTheSame;
            t.told += iWasTold || answer.startsWith(u"told");
        }
        printTally(againstList ? "card list against card list" : "card list against the calendar's drop", t);
        EXPECT_EQ(t.lost, 0);
    }
    EXPECT_TRUE(errors.procedures().isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// "Usuń" of a register list's last document while another desk deletes it or moves it into
// another register, just before any one of the statements over the documents' table that the
// delete runs: the document is deleted once, or the user is told that it went, never asked about
// a rule of no document ("Usunięty może zostać tylko ostatni dokument ()"); the calendar's "Usuń"
// while another desk deletes the note is never told that the note is another user's.
TEST_F(TwoDesksTest, DeleteWhileAnotherDeskDeletesOrMovesTellsTheRightReason)
{
    addRegisters();
    start();
    dialogs.onUnanswered({});
    const auto wrongReason = [](const QString &text) {
        return text.contains(u"ostatni") || text.contains(u"Nie masz uprawnień") || text.contains(u"wpisana przez innego");
    };
    const auto wentAway = [](const QString &text) {
        return text.contains(u"został usunięty (przez") || text.contains(u"została usunięta (przez") || text.contains(u"przeniesion");
    };
    // Whether the other desk's write went in; if so, the user was told that the row went.
    const auto told = [&](bool theirsDone) {
        const QString messages = dialogs.messages().join(u'|');
        EXPECT_FALSE(wrongReason(messages)) << messages.toStdString();
        EXPECT_TRUE(!theirsDone || wentAway(messages)) << messages.toStdString();
    };
    for (int k = 0; k < 3; ++k) {
        const DeskCase &c = kDeskCases[k];
        SCOPED_TRACE(c.list);
        QWidget *list = open(c.command, c.list);
        ASSERT_NE(list, nullptr);
        const auto [from, to] = activeAndOther(k);
        const QString table = QString::fromLatin1(c.table), column = QString::fromLatin1(c.registerColumn);
        const auto prepare = [&] {
            database().execute(QStringLiteral("DELETE FROM %1 WHERE %2 IN (?, ?)").arg(table, column), {from, to});
            storeDocument(c, from, QStringLiteral("1"), QStringLiteral("Runda"));
            ASSERT_EQ(refreshed(list), QStringLiteral("Runda"));
        };
        const QString theirs[] = {
            QStringLiteral("DELETE FROM %1 WHERE %2 = %3 AND Numer = '1'").arg(table, column).arg(from),
            QStringLiteral("UPDATE %1 SET %2 = %3, Numer = '9' WHERE %2 = %4 AND Numer = '1'").arg(table, column).arg(to).arg(from),
        };
        for (const QString &statement : theirs) {
            SCOPED_TRACE(statement.toStdString());
            atEveryStatement(table, prepare, [&] { otherDesk().execute(statement); }, [list] { pressKey(list, Qt::Key_Delete); },
                             told);
        }
    }

    auto *calendar = dynamic_cast<scheduler::karTETER *>(open("mnuKarTerkal", "karTETER"));
    ASSERT_NE(calendar, nullptr);
    const qint32 reg = state().TerRejestr.Indrte;
    atEveryStatement(
        QStringLiteral("kvter"),
        [&] {
            database().execute(QStringLiteral("DELETE FROM kvter WHERE Indrte = ?"), {reg});
            database().execute(
                QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Godz, Rok, Miesiac, Tresc, Indstt, Indoso) "
                               "VALUES (?, '1', ?, '10:00:00', ?, ?, 'Runda', (SELECT MIN(Indstt) FROM swstt), 'AD')"),
                {reg, QDate::currentDate(), QDate::currentDate().year(), QDate::currentDate().month()});
            ASSERT_TRUE(noteOneCurrent(*calendar));
        },
        [&] { otherDesk().execute(QStringLiteral("DELETE FROM kvter WHERE Indrte = ? AND Numer = '1'"), {reg}); },
        [calendar] { calendar->UsunDok(QStringLiteral("termi")); }, told);
}

// Another desk deletes the document a list row shows (and stores another under its number), or
// moves it away: "Popraw" and "Duplikuj" of that row open no editor, say what became of the
// document the row showed and the list shows the documents as stored; "Popraw" of the row read
// again opens the document it shows. The card list and the calendar do the same with a note.
TEST_F(TwoDesksTest, EditorsOpenOnlyOnTheRowTheListShowed)
{
    addRegisters();
    start();
    dialogs.onUnanswered({});
    // The editor of that name where it is shown, closed again.
    const auto openedAndClosed = [this](const char *name) {
        QWidget *editor = window().windows().find(QString::fromLatin1(name));
        const bool shown = editor && editor->isVisible();
        if (shown) {
            if (auto *frame = qobject_cast<QMdiSubWindow *>(editor->parentWidget()))
                frame->close();
            else
                editor->close();
        }
        return shown;
    };
    const char *editors[] = {"dokKVKOR", "dokZADOK", "dokKVUPO"};
    forEachDeskList([&](int k, const DeskCase &c, QWidget *list, shell::Kartoteka &, qint32 from, qint32 to) {
        const QString table = QString::fromLatin1(c.table), column = QString::fromLatin1(c.registerColumn);
        for (const char *command : {"mnuRSPopraw", "mnuRSDuplikuj"}) {
            for (const char *fate : {"deleted", "moved", "replaced"}) {
                SCOPED_TRACE(std::string(command) + " / " + fate);
                database().execute(QStringLiteral("DELETE FROM %1 WHERE %2 IN (?, ?)").arg(table, column), {from, to});
                storeDocument(c, from, QStringLiteral("1"), QStringLiteral("Pierwszy"));
                ASSERT_EQ(refreshed(list), QStringLiteral("Pierwszy"));
                if (fate == std::string("moved")) {
                    otherDesk().execute(QStringLiteral("UPDATE %1 SET %2 = ?, Numer = '7' WHERE %2 = ?").arg(table, column), {to, from});
                } else {
                    deleteDocument(c, from, QStringLiteral("1"));
                    if (fate == std::string("replaced"))
                        storeDocument(c, from, QStringLiteral("1"), QStringLiteral("Drugi"));
                }
                dialogs.clear();
                window().runCommand(QString::fromLatin1(command));
                EXPECT_FALSE(openedAndClosed(editors[k]));
                const QString told = dialogs.messages().join(u'|');
                EXPECT_TRUE(told.startsWith(u"Dokument nr 1 został")) << told.toStdString();
                EXPECT_TRUE(told.contains(u"Nic nie zostało otwarte.")) << told.toStdString();
                EXPECT_TRUE(errors.procedures().isEmpty()) << errors.procedures().join(u'|').toStdString();
                errors.reports.clear();
            }
        }
        // The row as read again opens.
        EXPECT_EQ(dynamic_cast<shell::Kartoteka &>(*list).KarCurrentValue(QStringLiteral("Dotyczy")).toString(), QStringLiteral("Drugi"));
        dialogs.clear();
        window().runCommand(QStringLiteral("mnuRSPopraw"));
        EXPECT_TRUE(openedAndClosed(editors[k])) << dialogs.messages().join(u'|').toStdString();
        });

    // A note replaced under its number: the card list's "Popraw" and "Duplikuj" and the calendar's.
    const qint32 reg = state().TerRejestr.Indrte;
    const auto replaceNote = [this, reg](const QString &tresc) {
        otherDesk().execute(QStringLiteral("DELETE FROM kvter WHERE Indrte = ? AND Numer = '1'"), {reg});
        otherDesk().execute(QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Godz, Rok, Miesiac, Tresc, Indstt, Indoso) "
                                           "VALUES (?, '1', ?, '10:00:00', ?, ?, ?, (SELECT MIN(Indstt) FROM swstt), 'XY')"),
                            {reg, QDate::currentDate(), QDate::currentDate().year(), QDate::currentDate().month(), tresc});
    };
    const QString noteTold = QStringLiteral("Notatka nr 1 została usunięta (przez innego użytkownika lub w innym oknie) po "
                                            "odczytaniu %1, a pod jej numerem zapisano inną notatkę. Nic nie zostało otwarte.");
    auto *cards = dynamic_cast<scheduler::karKVTER *>(open("mnuKarTerkar", "karKVTER"));
    ASSERT_NE(cards, nullptr);
    for (const char *command : {"mnuRSPopraw", "mnuRSDuplikuj"}) {
        SCOPED_TRACE(command);
        pressKey(cards, Qt::Key_F5);
        replaceNote(QString::fromLatin1(command));
        dialogs.clear();
        window().runCommand(QString::fromLatin1(command));
        EXPECT_FALSE(openedAndClosed("dokKVTER"));
        EXPECT_TRUE(dialogs.messages().join(u'|').startsWith(noteTold.arg(u"listy"))) << dialogs.messages().join(u'|').toStdString();
        EXPECT_EQ(cards->KarCurrentText(scheduler::ColContent), QString::fromLatin1(command));
    }
    auto *calendar = dynamic_cast<scheduler::karTETER *>(open("mnuKarTerkal", "karTETER"));
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(noteOneCurrent(*calendar));
    replaceNote(QStringLiteral("Kalendarz"));
    dialogs.clear();
    calendar->cmdPopraw_Click();
    EXPECT_FALSE(openedAndClosed("dokKVTER"));
    EXPECT_TRUE(dialogs.messages().join(u'|').startsWith(noteTold.arg(u"kalendarza"))) << dialogs.messages().join(u'|').toStdString();
    EXPECT_TRUE(errors.procedures().isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// Which of `texts` the window's boxes show, the first found; "(otwarte)" for none of them.
QString shownOf(const QWidget &window, const QStringList &texts)
{
    QStringList boxes;
    for (const QLineEdit *box : window.findChildren<QLineEdit *>())
        boxes << box->text();
    for (const QPlainTextEdit *box : window.findChildren<QPlainTextEdit *>())
        boxes << box->toPlainText();
    for (const QString &text : texts) {
        if (boxes.contains(text))
            return text;
    }
    return QStringLiteral("(otwarte)");
}

// What the editor of that name shows of `texts` (shownOf), where it is shown, closed again; empty
// where no editor of that name is shown.
QString shownAndClosed(shell::WindowRegistry &windows, const char *name, const QStringList &texts)
{
    QWidget *editor = windows.find(QString::fromLatin1(name));
    if (!editor || !editor->isVisible())
        return {};
    const QString shown = shownOf(*editor, texts);
    if (auto *frame = qobject_cast<QMdiSubWindow *>(editor->parentWidget()))
        frame->close();
    else
        editor->close();
    return shown;
}

// Another desk replaces the document a list row shows (deletes it and stores another under its
// number) at any moment of "Popraw", "Duplikuj" or "Rozlicz": just before one statement over the
// document's table that the command runs, each in turn. The editor or the settlement shows the
// document the row showed, or opens not at all and says what became of it; it never shows the
// other desk's document, and no program error comes. The card list's and the calendar's "Popraw"
// do the same with a note.
TEST_F(TwoDesksTest, EditorsLoadTheRowShownWhereverAnotherDesksReplaceFalls)
{
    addRegisters();
    start();
    dialogs.onUnanswered({});
    const QStringList texts{QStringLiteral("Pierwszy"), QStringLiteral("Drugi")};
    // One step for each statement over `table` the command runs, the replace falling before it;
    // `shown` gives what the command's window showed of `texts`, empty for no window. Some steps
    // tell the replace, the others show the document shown.
    const auto sweep = [&](const QString &table, const std::function<QString()> &shown, const std::function<void()> &prepare,
                           const std::function<void()> &replace, const std::function<void()> &command) {
        int told = 0, opened = 0;
        atEveryStatement(table, prepare, replace, command, [&](bool) {
            const QString window = shown();
            const QString messages = dialogs.messages().join(u'|');
            EXPECT_TRUE(window == u"Pierwszy" || (window.isEmpty() && messages.contains(u"usunięt")))
                << window.toStdString() << ": " << messages.toStdString();
            told += window.isEmpty();
            opened += window == u"Pierwszy";
        });
        EXPECT_GT(told, 0);
        EXPECT_GT(opened, 0);
    };
    const char *editors[] = {"dokKVKOR", "dokZADOK", "dokKVUPO"};
    forEachDeskList([&](int k, const DeskCase &c, QWidget *list, shell::Kartoteka &, qint32 from, qint32) {
        const auto store = [&](const QString &text) {
            deleteDocument(c, from, QStringLiteral("1"));
            storeDocument(c, from, QStringLiteral("1"), text);
            otherDesk().execute(QStringLiteral("UPDATE %1 SET Uwagi = Dotyczy WHERE %2 = ?").arg(QString::fromLatin1(c.table),
                                                                                                  QString::fromLatin1(c.registerColumn)),
                                {from});
        };
        const auto prepare = [&] {
            store(QStringLiteral("Pierwszy"));
            ASSERT_EQ(refreshed(list), QStringLiteral("Pierwszy"));
        };
        for (const char *command : {"mnuRSPopraw", "mnuRSDuplikuj"}) {
            SCOPED_TRACE(command);
            sweep(QString::fromLatin1(c.table), [&] { return shownAndClosed(window().windows(), editors[k], texts); }, prepare,
                  [&] { store(QStringLiteral("Drugi")); }, [&] { window().runCommand(QString::fromLatin1(command)); });
        }
        if (k != 1)
            return;
        // The settlement window shown is noted and closed at once.
        QString settled;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&settled, &texts] {
            if (auto *window = dynamic_cast<registers::dokZAZAP *>(QApplication::activeModalWidget())) {
                settled = shownOf(*window, texts);
                window->reject();
            }
        });
        watch.start(5);
        SCOPED_TRACE("mnuKarRozlicz");
        sweep(QString::fromLatin1(c.table), [&settled] { return std::exchange(settled, QString()); }, prepare,
              [&] { store(QStringLiteral("Drugi")); }, [&] { window().runCommand(QStringLiteral("mnuKarRozlicz")); });
    });

    const qint32 reg = state().TerRejestr.Indrte;
    const auto storeNote = [this, reg](const QString &tresc) {
        otherDesk().execute(QStringLiteral("DELETE FROM kvter WHERE Indrte = ? AND Numer = '1'"), {reg});
        otherDesk().execute(QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Godz, Rok, Miesiac, Tresc, Indstt, Indoso) "
                                           "VALUES (?, '1', ?, '10:00:00', ?, ?, ?, (SELECT MIN(Indstt) FROM swstt), 'AD')"),
                            {reg, QDate::currentDate(), QDate::currentDate().year(), QDate::currentDate().month(), tresc});
    };
    const auto noteShown = [&] { return shownAndClosed(window().windows(), "dokKVTER", texts); };
    auto *cards = dynamic_cast<scheduler::karKVTER *>(open("mnuKarTerkar", "karKVTER"));
    ASSERT_NE(cards, nullptr);
    for (const char *command : {"mnuRSPopraw", "mnuRSDuplikuj"}) {
        SCOPED_TRACE(command);
        sweep(QStringLiteral("kvter"), noteShown,
              [&] {
                  storeNote(QStringLiteral("Pierwszy"));
                  pressKey(cards, Qt::Key_F5);
                  ASSERT_EQ(cards->KarCurrentText(scheduler::ColContent), QStringLiteral("Pierwszy"));
              },
              [&] { storeNote(QStringLiteral("Drugi")); }, [&] { window().runCommand(QString::fromLatin1(command)); });
    }
    auto *calendar = dynamic_cast<scheduler::karTETER *>(open("mnuKarTerkal", "karTETER"));
    ASSERT_NE(calendar, nullptr);
    sweep(QStringLiteral("kvter"), noteShown,
          [&] {
              storeNote(QStringLiteral("Pierwszy"));
              ASSERT_TRUE(noteOneCurrent(*calendar));
          },
          [&] { storeNote(QStringLiteral("Drugi")); }, [&] { calendar->cmdPopraw_Click(); });
}

// "Popraw" of a register list's row races another process replacing the document the row shows
// (deleting it and storing another under its number): the editor never shows the other desk's
// document without a word, whenever the replace comes.
TEST_F(TwoDesksTest, PoprawRacesAnotherDesksReplace)
{
    addRegisters();
    start();
    dialogs.onUnanswered({});
    RaceDesk desk(path);
    QRandomGenerator random(85);
    const QStringList texts{QStringLiteral("Pierwszy"), QStringLiteral("Drugi")};
    const char *editors[] = {"dokKVKOR", "dokZADOK", "dokKVUPO"};
    forEachDeskList([&](int k, const DeskCase &c, QWidget *list, shell::Kartoteka &, qint32 from, qint32) {
        const QString table = QString::fromLatin1(c.table), column = QString::fromLatin1(c.registerColumn);
        // The other desk's replace as statements of their own, its values written out.
        const QDate today = QDate::currentDate();
        QString insert = QString::fromLatin1(c.insert);
        for (const QString &value : QStringList{QString::number(from), QStringLiteral("'1'"), today.toString(QStringLiteral("''yyyy-MM-dd''")),
                                     QString::number(today.year()), QString::number(today.month()), QStringLiteral("'Drugi'")})
            insert.replace(insert.indexOf(u'?'), 1, value);
        const QString replace = QStringLiteral("DELETE FROM %1 WHERE %2 = %3 AND Numer = '1'; ").arg(table, column).arg(from) + insert;
        RaceTally t;
        for (int round = 0; round < raceRounds(); ++round) {
            deleteDocument(c, from, QStringLiteral("1"));
            storeDocument(c, from, QStringLiteral("1"), QStringLiteral("Pierwszy"));
            ASSERT_EQ(refreshed(list), QStringLiteral("Pierwszy"));
            desk.send(QStringLiteral("sql %1 ").arg(random.bounded(30)) + replace);
            QThread::msleep(ulong(random.bounded(6)));
            dialogs.clear();
            window().runCommand(QStringLiteral("mnuRSPopraw"));
            const QString shown = shownAndClosed(window().windows(), editors[k], texts);
            const bool told = dialogs.messages().join(u'|').contains(u"usunięt");
            EXPECT_TRUE(desk.answer().startsWith(u"done"));
            ++t.rounds;
            t.lost += shown == u"Drugi" && !told;
            t.told += told;
            t.failed += !errors.procedures().isEmpty();
            errors.reports.clear();
        }
        printTally(c.list, t);
        EXPECT_EQ(t.lost, 0) << c.list;
        EXPECT_EQ(t.failed, 0) << c.list;
    });
}

// "Rozlicz" of the purchase list's row opens the settlement of the document the row showed: one
// another desk deleted and whose number it gave to a new document since is told about, with no
// window, and the list reads the new one, which "Rozlicz" then opens.
TEST_F(TwoDesksTest, SettlementOpensOnTheDocumentTheRowShowed)
{
    addRegisters();
    start();
    const DeskCase &c = kDeskCases[1];
    QWidget *list = open(c.command, c.list);
    ASSERT_NE(list, nullptr);
    const qint32 from = activeAndOther(1).first;
    storeDocument(c, from, QStringLiteral("1"), QStringLiteral("Pierwszy"));
    ASSERT_EQ(refreshed(list), QStringLiteral("Pierwszy"));
    deleteDocument(c, from, QStringLiteral("1"));
    storeDocument(c, from, QStringLiteral("1"), QStringLiteral("Drugi"));

    // The settlement window shown is noted and closed at once.
    QStringList settled;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&settled] {
        if (auto *window = dynamic_cast<registers::dokZAZAP *>(QApplication::activeModalWidget())) {
            settled << window->numberBox()->text();
            window->reject();
        }
    });
    watch.start(5);
    dialogs.clear();
    window().runCommand(QStringLiteral("mnuKarRozlicz"));
    const QString told = dialogs.messages().join(u'\n');
    EXPECT_TRUE(settled.isEmpty()) << settled.join(u'|').toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Dokument nr 1 został usunięty"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Dokumentu nie rozliczono."))) << told.toStdString();
    EXPECT_EQ(dynamic_cast<shell::Kartoteka &>(*list).KarCurrentValue(QStringLiteral("Dotyczy")).toString(), QStringLiteral("Drugi"));

    window().runCommand(QStringLiteral("mnuKarRozlicz"));
    EXPECT_EQ(settled, QStringList{QStringLiteral("R 1")});
    EXPECT_TRUE(errors.procedures().isEmpty()) << errors.procedures().join(u'|').toStdString();
}

}  // namespace
}  // namespace kv::app
