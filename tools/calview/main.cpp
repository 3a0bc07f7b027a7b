// Shows the scheduler calendar on a generated company database, for looking at it:
// kv_calview [tydzien|dzien|rejestry|parametry] [seconds]   ("today" is Wednesday 5 March 2025)
#include "scheduler/calendar/dlgterkolor.h"
#include "scheduler/calendar/kartetr.h"
#include "scheduler/calendar/polecenia.h"
#include "scheduler/notes/dokkvter.h"
#include "scheduler/notes/terminarzustawienia.h"

#include "core/currentuser.h"
#include "platform/db/database.h"
#include "platform/ui/qtdialogs.h"
#include "schema/structure.h"
#include "shell/windowregistry.h"
#include "shell/workingstate.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

using namespace kv;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString what = args.value(1, QStringLiteral("tydzien"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("firma.kvb"));
    schema::createDatabase(path);
    db::Database baza;
    baza.open(path);
    baza.execute(QStringLiteral("INSERT INTO swstt (Indstt, nazwa) VALUES (1, 'Do zrobienia'), (2, 'Zrobione'), (3, 'Pilne')"));
    baza.execute(QStringLiteral("INSERT INTO swrnt (Indrnt, nazwa) VALUES (1, 'Spotkanie'), (2, 'Telefon'), (3, 'Wyjazd')"));
    baza.execute(QStringLiteral("INSERT INTO dboso (Indoso, Imie, Nazwisko, Admin) VALUES ('AB', 'Anna', 'Bielska', 0), "
                                "('JK', 'Jan', 'Kowal', -1)"));
    for (int m = 1; m <= 12; ++m)
        baza.execute(QStringLiteral("INSERT INTO dboko (Rok, Miesiac) VALUES (2025, ?)"), {m});
    baza.execute(QStringLiteral("INSERT INTO swdns (data, nazwa) VALUES ('2025-03-06', 'Święto firmy')"));
    baza.execute(QStringLiteral("INSERT INTO swrte (nazwa, rodzaj, Indoso, NumAuto, NumSzablon, NumMiesieczna, Startstt, Godzod, Godzdo, "
                                "Godzodstep) VALUES ('Biuro', 'P', '--;', -1, 'Numer/Miesiąc/Rok[4]', -1, 1, 8, 16, 1), "
                                "('Zarząd', 'P', '--;', -1, 'Numer', 0, 1, 8, 16, 1)"));
    baza.execute(QStringLiteral(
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
    shell::WindowRegistry okna;
    shell::WorkingState stan;
    stan.setDatabase(&baza);
    stan.setWindows(&okna);
    stan.TerRejestr.Indrte = 1;
    stan.TerRejestr.nazwa = QStringLiteral("Biuro");
    stan.TerRejestr.NumAuto = true;
    stan.TerRejestr.Godzod = 8;
    stan.TerRejestr.Godzdo = 16;
    stan.TerRejestr.Godzodstep = 1;
    stan.AktMiesiac = 3;
    stan.AktRok = 2025;
    ui::QtDialogService dialogi;

    // The main window's calendar pop-up, as the program builds it.
    QMenu terminarz;
    QMenu *status = terminarz.addMenu(QStringLiteral("Status"));
    status->addAction(QString());
    const char *const pozycje[] = {nullptr, "mnuRTWytnij|Wytnij", "mnuRTKopiuj|Kopiuj", "mnuRTWklej|Wklej", nullptr,
                                   "mnuRTNowy|Nowy", "mnuRTPopraw|Popraw", "mnuRTUsun|Usuń", nullptr, "mnuRTDrukuj|Drukuj...",
                                   nullptr, "mnuRTZaznacz|Zaznacz wiersze", "mnuRTKopiujWiersze|Kopiuj wiersze"};
    for (const char *p : pozycje) {
        if (!p) {
            terminarz.addSeparator();
            continue;
        }
        const QStringList czesci = QString::fromUtf8(p).split(u'|');
        terminarz.addAction(czesci.at(1))->setObjectName(czesci.at(0));
    }

    scheduler::TerminarzUstawienia ustawienia;
    ustawienia.ZawszeGodzina = QStringLiteral("0");
    ustawienia.AktualnyDzien = QStringLiteral("1");
    ustawienia.AktualnaGodzina = QStringLiteral("1");
    ustawienia.KolorSobota = QStringLiteral("15132390");
    ustawienia.KolorNiedziela = QStringLiteral("14211327");
    ustawienia.KolorObcy = QStringLiteral("13434828");
    ustawienia.ZalegleStatus = QStringLiteral("1;3;");
    ustawienia.StatusWyglad = {{2, QStringLiteral("8421504S")}, {3, QStringLiteral("255B")}};
    ustawienia.RodzajWyglad = {{1, QStringLiteral("16772829")}, {2, QStringLiteral("14745599")}};
    scheduler::TerSchowek schowek;

    scheduler::SrodowiskoKalendarza e;
    e.s.baza = &baza;
    e.s.stan = &stan;
    e.s.okna = &okna;
    e.s.dialogi = &dialogi;
    e.s.uzytkownik = &user;
    e.s.tylkoDoOdczytu = [] { return false; };
    e.s.kolorTla = [] { return QStringLiteral("-2147483624"); };
    e.s.teraz = [] { return QDateTime(QDate(2025, 3, 5), QTime(10, 20)); };
    e.s.menu = [&](const QString &nazwa) -> QMenu * {
        return nazwa == u"mnuRTerminarz" ? &terminarz : nazwa == u"mnuRTStatus" ? status : nullptr;
    };
    e.s.pokazMenu = [](QMenu *menu, const QPoint &gdzie) { menu->exec(gdzie); };
    e.ustawienia = &ustawienia;
    e.schowek = &schowek;
    e.popraw2Click = [] { return QStringLiteral("1"); };
    e.czytajOpcje = [&what](const QString &, const QString &) { return what; };
    e.s.utworzOkno = [&](const QString &nazwa, QWidget *owner) -> QWidget * {
        if (nazwa == u"dokKVTER")
            return new scheduler::dokKVTER(e.s, owner);
        return nullptr;
    };
    e.s.polecenie = [&](const QString &polecenie) {
        if (polecenie == u"mnuParKolter")
            scheduler::dlgTerKolor(e).exec();
    };

    QWidget *okno = nullptr;
    if (what == u"parametry") {
        auto *d = new scheduler::dlgTerKolor(e);
        d->setAttribute(Qt::WA_DeleteOnClose, false);
        okno = d;
    } else {
        auto *k = new scheduler::karTETER(e);
        k->setAttribute(Qt::WA_DeleteOnClose, false);
        okna.add(QStringLiteral("karTETER"), k);
        k->resize(1280, 760);
        k->show();
        k->KarRefreshCalendar(false, false);
        okno = k;
    }
    okno->show();
    const int sekundy = args.value(2, QStringLiteral("3")).toInt();
    if (sekundy > 0)
        QTimer::singleShot(sekundy * 1000, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}
