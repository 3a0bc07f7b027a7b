// Shows the scheduler calendar on a generated company database, for looking at it:
// kv_calview [tydzien|dzien|rejestry|parametry] [seconds]   ("today" is Wednesday 5 March 2025)
#include "core/clock.h"
#include "scheduler/calendar/dlgterkolor.h"
#include "scheduler/calendar/kartetr.h"
#include "scheduler/calendar/note_commands.h"
#include "scheduler/notes/dokkvter.h"
#include "scheduler/notes/scheduler_settings.h"

#include "core/current_user.h"
#include "platform/db/database.h"
#include "platform/ui/qt_dialogs.h"
#include "schema/structure.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

using namespace kv;

// Builds a throwaway company database in a temporary folder, fills it with a fixed set of notes
// and opens one scheduler window on it. The services the window needs are locals of main, handed
// over as pointers and callbacks in one CalendarEnvironment, so they must stay alive until the
// event loop ends. The first argument picks the colour dialog or the calendar, and the calendar
// can get the same word back through readOption. The folder is declared before the database, so
// the database object is destroyed before the folder is removed.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString what = args.value(1, QStringLiteral("tydzien"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("firma.kvb"));
    schema::createDatabase(path);
    db::Database database;
    database.open(path);
    database.execute(QStringLiteral("INSERT INTO swstt (Indstt, nazwa) VALUES (1, 'Do zrobienia'), (2, 'Zrobione'), (3, 'Pilne')"));
    database.execute(QStringLiteral("INSERT INTO swrnt (Indrnt, nazwa) VALUES (1, 'Spotkanie'), (2, 'Telefon'), (3, 'Wyjazd')"));
    database.execute(QStringLiteral("INSERT INTO dboso (Indoso, Imie, Nazwisko, Admin) VALUES ('AB', 'Anna', 'Bielska', 0), "
                                "('JK', 'Jan', 'Kowal', -1)"));
    for (int m = 1; m <= 12; ++m)
        database.execute(QStringLiteral("INSERT INTO dboko (Rok, Miesiac) VALUES (2025, ?)"), {m});
    database.execute(QStringLiteral("INSERT INTO swdns (data, nazwa) VALUES ('2025-03-06', 'Święto firmy')"));
    // The rows name no Indrte, while the notes below point at 1 and 2, so Biuro has to stay first
    // and Zarząd second.
    database.execute(QStringLiteral("INSERT INTO swrte (nazwa, rodzaj, Indoso, NumAuto, NumSzablon, NumMiesieczna, Startstt, Godzod, Godzdo, "
                                "Godzodstep) VALUES ('Biuro', 'P', '--;', -1, 'Numer/Miesiąc/Rok[4]', -1, 1, 8, 16, 1), "
                                "('Zarząd', 'P', '--;', -1, 'Numer', 0, 1, 8, 16, 1)"));
    // Makes 60 notes whose values are all derived from i, so each run gives the same data. Note 7
    // becomes 7/03/2025 in register 1, dated 2025-03-05 (26 February plus 7 days), at 13:20, for
    // JK. Notes above 50 get dates from 12 to 21 February, each fifth note goes to register 2, and
    // each eleventh has no time. Hours run from 6 to 18, so some notes lie outside the register's
    // 8 to 16.
    database.execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
        "INSERT INTO kvter (Indrte, Numer, Data, Godz, CzasTrw, Indstt, Indrnt, Tresc, Uwagi, Miesiac, Rok, Indoso) "
        "SELECT 1 + (i % 5 = 0), i || '/' || CASE WHEN i > 50 THEN '02' ELSE '03' END || '/2025', "
        "CASE WHEN i > 50 THEN date('2025-02-01', '+' || (i - 40) || ' days') ELSE date('2025-02-26', '+' || (i % 14) || ' days') END, "
        "CASE WHEN i % 11 = 0 THEN NULL ELSE printf('%02d:%02d:00', 6 + i % 13, (i * 20) % 60) END, "
        "CASE i % 4 WHEN 0 THEN 2 ELSE 1 END, 1 + i % 3, CASE WHEN i % 3 = 0 THEN NULL ELSE i % 3 END, "
        "CASE i % 4 WHEN 0 THEN 'Telefon do klienta ' || i WHEN 1 THEN 'Spotkanie z dostawcą' WHEN 2 THEN 'Przygotować ofertę' "
        "ELSE 'Zebranie działu' END, CASE WHEN i % 5 = 1 THEN 'sala 2' END, "
        "CASE WHEN i > 50 THEN 2 ELSE 3 END, 2025, CASE WHEN i % 7 = 0 THEN 'JK' ELSE 'AB' END FROM n"));

    core::CurrentUserRecord user;
    user.Indoso = QStringLiteral("AB");
    user.Poziom = QStringLiteral("E+W");
    shell::WindowRegistry windows;
    shell::WorkingState state;
    state.setDatabase(&database);
    state.setWindows(&windows);
    // These fields repeat by hand the Biuro row inserted above; change both together, since
    // nothing here reads the row back.
    state.TerRejestr.Indrte = 1;
    state.TerRejestr.nazwa = QStringLiteral("Biuro");
    state.TerRejestr.NumAuto = true;
    state.TerRejestr.Godzod = 8;
    state.TerRejestr.Godzdo = 16;
    state.TerRejestr.Godzodstep = 1;
    state.AktMiesiac = 3;
    state.AktRok = 2025;
    ui::QtDialogService dialogs;

    // The main window's calendar pop-up, as the program builds it.
    QMenu scheduler;
    QMenu *status = scheduler.addMenu(QStringLiteral("Status"));
    status->addAction(QString());
    // Each entry is the action's object name, a bar and its caption; a null pointer makes a
    // separator. Without the bar, parts.at(1) below would be out of range.
    const char *const entries[] = {nullptr, "mnuRTWytnij|Wytnij", "mnuRTKopiuj|Kopiuj", "mnuRTWklej|Wklej", nullptr,
                                   "mnuRTNowy|Nowy", "mnuRTPopraw|Popraw", "mnuRTUsun|Usuń", nullptr, "mnuRTDrukuj|Drukuj...",
                                   nullptr, "mnuRTZaznacz|Zaznacz wiersze", "mnuRTKopiujWiersze|Kopiuj wiersze"};
    for (const char *p : entries) {
        if (!p) {
            scheduler.addSeparator();
            continue;
        }
        const QStringList parts = QString::fromUtf8(p).split(u'|');
        scheduler.addAction(parts.at(1))->setObjectName(parts.at(0));
    }

    scheduler::TerminarzUstawienia settings;
    settings.ZawszeGodzina = QStringLiteral("0");
    settings.AktualnyDzien = QStringLiteral("1");
    settings.AktualnaGodzina = QStringLiteral("1");
    settings.KolorSobota = QStringLiteral("15132390");
    settings.KolorNiedziela = QStringLiteral("14211327");
    settings.KolorObcy = QStringLiteral("13434828");
    // The numbers here and the keys in the two maps below match Indstt and Indrnt values inserted
    // above.
    settings.ZalegleStatus = QStringLiteral("1;3;");
    settings.StatusWyglad = {{2, QStringLiteral("8421504S")}, {3, QStringLiteral("255B")}};
    settings.RodzajWyglad = {{1, QStringLiteral("16772829")}, {2, QStringLiteral("14745599")}};
    scheduler::TerSchowek clipboard;

    scheduler::CalendarEnvironment e;
    e.s.database = &database;
    e.s.state = &state;
    e.s.windows = &windows;
    e.s.dialogs = &dialogs;
    e.s.user = &user;
    e.s.readOnly = [] { return false; };
    e.s.lockedBackground = [] { return QStringLiteral("-2147483624"); };
    core::Clock clock;
    // The seeded dates lie between 12 February and 11 March, on both sides of this day; notes 7,
    // 21, 35 and 49 fall on it.
    clock.setMoment(QDateTime(QDate(2025, 3, 5), QTime(10, 20)));
    e.s.clock = &clock;
    e.s.menu = [&](const QString &nazwa) -> QMenu * {
        return nazwa == u"mnuRTerminarz" ? &scheduler : nazwa == u"mnuRTStatus" ? status : nullptr;
    };
    e.s.showMenu = [](QMenu *menu, const QPoint &where) { menu->exec(where); };
    e.settings = &settings;
    e.clipboard = &clipboard;
    e.doubleClickOpens = [] { return QStringLiteral("1"); };
    // Answers with the command-line word whatever option is asked for, and drops the fallback.
    e.readOption = [&what](const QString &, const QString &) { return what; };
    // Only the note editor can be made here; other names give null.
    e.s.createWindow = [&](const QString &nazwa, QWidget *owner) -> QWidget * {
        if (nazwa == u"dokKVTER")
            return new scheduler::dokKVTER(e.s, owner);
        return nullptr;
    };
    e.s.command = [&](const QString &command) {
        if (command == u"mnuParKolter")
            scheduler::dlgTerKolor(e).exec();
    };

    QWidget *window = nullptr;
    if (what == u"parametry") {
        auto *d = new scheduler::dlgTerKolor(e);
        d->setAttribute(Qt::WA_DeleteOnClose, false);
        window = d;
    } else {
        auto *k = new scheduler::karTETER(e);
        // Closing then only hides the window, so the pointer given to the registry below stays
        // valid.
        k->setAttribute(Qt::WA_DeleteOnClose, false);
        windows.add(QStringLiteral("karTETER"), k);
        k->resize(1280, 760);
        k->show();
        k->KarRefreshCalendar(false, false);
        window = k;
    }
    window->show();
    // Without a second argument the program leaves after 3 seconds. Zero, a negative number or a
    // word that is not a number sets no timer, and the window stays until it is closed.
    const int seconds = args.value(2, QStringLiteral("3")).toInt();
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}
