// Shows the scheduler's windows on a generated company database, for looking at them:
// kv_noteview [param|nowa|cykl|poprawa|karta|przypo|kreator] [seconds] [page of the parameters dialog]
#include "core/clock.h"
#include "scheduler/notes/dlgparrejter.h"
#include "scheduler/notes/dlgprzypo.h"
#include "scheduler/notes/dokkvter.h"
#include "scheduler/notes/karkvter.h"
#include "scheduler/notes/krerejter.h"
#include "scheduler/notes/scheduler_settings.h"

#include "core/current_user.h"
#include "platform/db/database.h"
#include "platform/ui/qt_dialogs.h"
#include "schema/structure.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace kv;

// Seeds a temporary company database with two registers and 40 notes of March 2024, then opens the
// scheduler window named by the first argument. The state, clock, user and dialogs are locals of
// main that reach the window through one SchedulerEnvironment, and the working month is set before
// any window is built. The window branches leave their result in one pointer, which is shown at
// the end under a timer that quits the program. The reminder branch has no window to leave there
// and runs its own event loop.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString what = args.value(1, QStringLiteral("param"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("firma.kvb"));
    schema::createDatabase(path);
    db::Database database;
    database.open(path);
    database.execute(QStringLiteral("INSERT INTO swstt (Indstt, nazwa) VALUES (1, 'Do zrobienia'), (2, 'Zrobione')"));
    database.execute(QStringLiteral("INSERT INTO swrnt (Indrnt, nazwa) VALUES (1, 'Spotkanie'), (2, 'Telefon')"));
    database.execute(QStringLiteral("INSERT INTO dboso (Indoso, Imie, Nazwisko, Admin) VALUES "
                                "('AB', 'Anna', 'Bielska', 0), ('JK', 'Jan', 'Kowal', -1)"));
    for (int m = 1; m <= 12; ++m)
        database.execute(QStringLiteral("INSERT INTO dboko (Rok, Miesiac) VALUES (2024, ?)"), {m});
    // The rows name no Indrte, and the notes rely on Biuro being number 1.
    database.execute(QStringLiteral("INSERT INTO swrte (nazwa, rodzaj, Indoso, NumSzablon, NumMiesieczna, Startstt) "
                                "VALUES ('Biuro', 'U', 'AB;JK;', 'Numer/Miesiąc/Rok[4]', -1, 1), "
                                "('Wspólny', 'P', '--;', 'Numer', 0, 1)"));
    // The poprawa branch opens this note by its number, so 1/03/2024 in register 1 has to stay;
    // the generated notes start at 2 and do not collide with it.
    database.execute(QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Godz, CzasTrw, Indstt, Indrnt, Tresc, Uwagi, "
                                "Miesiac, Rok, Indoso, Datazap) VALUES (1, '1/03/2024', '2024-03-04', '09:30:00', "
                                "1.3, 1, 1, 'Spotkanie z dostawcą', 'Sala 2', 3, 2024, 'JK', '2024-03-01 10:15:00')"));
    // More notes of March for the card list and the reminders (5 March is "today").
    database.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                                "INSERT INTO kvter (Indrte, Numer, Data, Godz, CzasTrw, Indstt, Indrnt, Tresc, Uwagi, Miesiac, Rok, Indoso, wskzam) "
                                "SELECT 1, i || '/03/2024', printf('2024-03-%02d', 1 + i % 28), printf('%02d:%02d:00', 8 + i % 9, (i * 15) % 60), "
                                "0.3 * (1 + i % 4), 1 + i % 2, 1 + i % 2, CASE i % 3 WHEN 0 THEN 'Telefon do klienta nr ' || i "
                                "WHEN 1 THEN 'Przygotować ofertę dla firmy O''Brien i wspólnicy, z terminem płatności i rabatem' ELSE 'Zebranie' END, "
                                "CASE i % 4 WHEN 0 THEN 'pilne' END, 3, 2024, CASE i % 2 WHEN 0 THEN 'AB' ELSE 'JK' END, "
                                "CASE WHEN i > 36 THEN -1 ELSE 0 END FROM n"));

    core::CurrentUserRecord user;
    user.Indoso = QStringLiteral("AB");
    user.Poziom = QStringLiteral("E+W");
    shell::WindowRegistry windows;
    shell::WorkingState state;
    state.setDatabase(&database);
    state.setWindows(&windows);
    state.TerRejestr.Indrte = 1;
    state.TerRejestr.nazwa = QStringLiteral("Biuro");
    state.TerRejestr.NumAuto = true;
    state.TerRejestr.Godzdo = 16;
    state.TerRejestr.Godzodstep = 0.3f;
    ui::QtDialogService dialogs;
    scheduler::SchedulerEnvironment s;
    s.database = &database;
    s.state = &state;
    s.windows = &windows;
    s.dialogs = &dialogs;
    s.user = &user;
    s.readOnly = [] { return false; };
    s.lockedBackground = [] { return QStringLiteral("-2147483624"); };
    core::Clock clock;
    // The generated notes take day 1 + i % 28, so notes 4 and 32 fall on this day, at 12:00 and
    // 13:00, and both belong to AB, the current user. If the clock moves, the dates of the notes
    // should move with it.
    clock.setMoment(QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
    s.clock = &clock;

    QWidget *window = nullptr;
    scheduler::TerminarzUstawienia settings;
    // Declared after the settings and the environment it is built from, so it is destroyed before
    // them.
    std::unique_ptr<scheduler::ReminderWatch> reminder;
    state.AktMiesiac = 3;
    state.AktRok = 2024;
    if (what == u"karta") {
        lists::ListEnvironment env;
        env.database = &database;
        env.dialogs = &dialogs;
        auto *k = new scheduler::karKVTER(s, env);
        k->resize(1100, 600);
        k->show();
        k->KarSumuj(true);
        window = k;
    } else if (what == u"przypo") {
        // This branch returns by itself because window stays null here and the show() below would
        // crash. The check is called directly, and the timer is set once it has returned.
        reminder = std::make_unique<scheduler::ReminderWatch>(s, settings, [] {}, nullptr);
        reminder->SprawdzPrzypomnienia();
        QTimer::singleShot(args.value(2, QStringLiteral("3")).toInt() * 1000, &app, [] { QCoreApplication::exit(0); });
        return app.exec();
    } else if (what == u"kreator") {
        window = new scheduler::kreRejter(s);
    } else if (what == u"param") {
        auto *d = new scheduler::dlgParRejTer(s);
        // The register number comes first, then RejestrChange, then the page from the third
        // argument, where a missing or non-numeric value means page 0.
        d->setNumRejestr(1);
        d->RejestrChange();
        d->tabRej->setCurrentIndex(args.value(3, QStringLiteral("0")).toInt());
        window = d;
    } else {
        // Any word not matched above, nowa included, ends here with the note editor.
        auto *e = new scheduler::dokKVTER(s);
        e->UstawDokument(1);
        if (what == u"poprawa") {
            e->PoprawKVTER(1, QStringLiteral("1/03/2024"));
        } else {
            e->setData(QDate(2024, 3, 5));
            // Comes after setData, so that a change flagged by setting the date does not remain;
            // the cykl box is ticked after it.
            e->setbZmiana(false);
            if (what == u"cykl")
                e->cbcykl->setChecked(true);
        }
        window = e;
    }
    window->show();
    // Leaves without closing the window, so that nothing asks about unsaved changes.
    QTimer::singleShot(args.value(2, QStringLiteral("3")).toInt() * 1000, &app, [] { QCoreApplication::exit(0); });
    // A seconds argument of 0, or one that is not a number, makes the timer fire as soon as the
    // loop starts.
    return app.exec();
}
