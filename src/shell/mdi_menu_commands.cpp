/*
 * Holds the command tables of the main window as data: the menu entries, the menu bar with its
 * pop-ups, and the toolbar. Each table is built once, on first use, and handed out by const
 * reference. The tables are joined by control name: a toolbar tool tip or a drop-down tag gives a
 * command name, findMenuEntry turns that name into an entry, and commandAvailable weighs the entry
 * against the window registry. The names are plain strings, so renaming one here means renaming it
 * in the other tables and at the callers that spell it out, such as mnuTrayRestore_Click with
 * "mnuKarTerkal".
 */
#include "shell/mdi_menu_commands.h"

#include <QHash>

namespace kv::shell {

namespace {

using T = CommandTarget;

// The optional arguments are positional, so a row that sets a later one has to fill those before
// it: mnuRTWklej passes two empty strings just to reach `enabled`. The visible and checkable flags
// keep their defaults from MenuEntry; hidden() and checkable() change them afterwards.
MenuEntry entry(const char16_t *menu, const char16_t *name, const char16_t *caption, T target,
                const char16_t *window = u"", const char16_t *shortcut = u"", bool enabled = true)
{
    MenuEntry e;
    e.menu = QString::fromUtf16(menu);
    e.name = QString::fromUtf16(name);
    e.caption = QString::fromUtf16(caption);
    e.target = target;
    e.window = QString::fromUtf16(window);
    e.shortcut = QString::fromUtf16(shortcut);
    // This is just the starting state. commandAvailable does not read it, so mnuKarSumuj starts
    // disabled and still counts as available.
    e.enabledAtStart = enabled;
    return e;
}

// A separator keeps the default target Own and an empty caption, so its name alone marks it as
// one.
MenuEntry separator(const char16_t *menu, bool visible = true)
{
    MenuEntry e;
    e.menu = QString::fromUtf16(menu);
    // All separators share this name, so they are told apart by their place in the list; a search
    // for "-" gives the first one, in mnuBaza.
    e.name = QStringLiteral("-");
    e.visible = visible;
    return e;
}

// Takes the entry by value, changes the copy and returns it, so it can wrap entry() within a
// single table row.
MenuEntry checkable(MenuEntry e)
{
    e.checkable = true;
    return e;
}

// A hidden entry stays in the table: it keeps its place in the order and findMenuEntry still finds
// it.
MenuEntry hidden(MenuEntry e)
{
    e.visible = false;
    return e;
}

// The order of the add() calls is the order of the menus. The first argument of each row has to
// match either a name in menuBarEntries or the name of a submenu entry; the compiler does not
// check this, so a mistyped menu name goes unnoticed here.
QList<MenuEntry> buildEntries()
{
    QList<MenuEntry> list;
    // The entry arrives by value and is moved into the list, so the temporaries made by the
    // helpers are not copied again.
    const auto add = [&list](MenuEntry e) { list.append(std::move(e)); };

    // Baza
    add(entry(u"mnuBaza", u"mnuBazaOtworz", u"&Otwórz...", T::Own));
    // The `menu` field decides where an entry goes, not the prefix of its name: this one begins
    // with mnuNarz but belongs to mnuBaza.
    add(entry(u"mnuBaza", u"mnuNarzOdtworz", u"&Otwórz kopię...", T::Own));
    add(separator(u"mnuBaza"));
    add(entry(u"mnuBaza", u"mnuNarzArchiw", u"&Utwórz kopię...", T::Own));
    add(entry(u"mnuBaza", u"mnuNarzZapisz", u"Zapisz &jako...", T::Own));
    add(separator(u"mnuBaza"));
    add(entry(u"mnuBaza", u"mnuNarzDefrag", u"&Defragmentuj...", T::Own));
    add(entry(u"mnuBaza", u"mnuNarzNapraw", u"&Napraw...", T::Own));
    add(separator(u"mnuBaza"));
    add(entry(u"mnuBaza", u"mnuNarzZudidov", u"&Zudidov bazy...", T::Own));
    add(entry(u"mnuBaza", u"mnuNarzImport", u"&Importuj...", T::Modal, u"dlgImport"));
    add(separator(u"mnuBaza"));
    add(entry(u"mnuBaza", u"mnuBazaLista", u"Podręczna &lista baz", T::Modal, u"dlgBazaRejestr"));
    add(separator(u"mnuBaza"));
    add(entry(u"mnuBaza", u"mnuBazaDrukuj", u"&Drukuj...", T::Own, u"", u"Ctrl+P"));
    // The parent of a submenu: the next three rows give mnuBazaUstaw as their menu. It opens no
    // window, so commandAvailable reports it as available.
    add(entry(u"mnuBaza", u"mnuBazaUstaw", u"&Ustaw", T::Own));
    add(entry(u"mnuBazaUstaw", u"mnuBazaUstawDruk", u"&Drukarkę...", T::Own));
    add(entry(u"mnuBazaUstaw", u"mnuBazaUstawMarg", u"&Marginesy...", T::Modal, u"rapParMargin"));
    add(entry(u"mnuBazaUstaw", u"mnuBazaUstawStyl", u"&Styl raportu...", T::Modal, u"rapParStyl"));
    add(separator(u"mnuBaza"));
    add(entry(u"mnuBaza", u"mnuBazaZab", u"&Właściwości", T::Modal, u"dlgBazaWlas"));
    add(entry(u"mnuBaza", u"mnuBazaNazwa", u"Dane &firmy", T::Modal, u"dlgBazaFirma"));
    add(separator(u"mnuBaza"));
    add(entry(u"mnuBaza", u"mnuBazaUzyt", u"&Użytkownicy", T::Modal, u"dlgBazaUzyt"));
    add(entry(u"mnuBaza", u"mnuNarzZmienUzyt", u"Zmień &użytkownika", T::Own, u"", u"Ctrl+U"));
    add(separator(u"mnuBaza"));
    add(entry(u"mnuBaza", u"mnuZakoncz", u"&Zakończ", T::Own));

    // Edycja
    add(entry(u"mnuEdycja", u"mnuEdycjaWytnij", u"Wyt&nij", T::Own, u"", u"Ctrl+X"));
    add(entry(u"mnuEdycja", u"mnuEdycjaKopiuj", u"&Kopiuj", T::Own, u"", u"Ctrl+C"));
    add(entry(u"mnuEdycja", u"mnuEdycjaWklej", u"Wkl&ej", T::Own, u"", u"Ctrl+V"));
    add(separator(u"mnuEdycja"));
    // Ctrl+Z is taken by the search here. No shortcut occurs twice in this table; keep it so,
    // since Qt treats a sequence shared by two active actions as ambiguous and triggers neither.
    add(entry(u"mnuEdycja", u"mnuKarZnajdz", u"&Znajdź", T::Own, u"dlgZnajdz", u"Ctrl+Z", false));
    // An Own entry that also names a window: the main window runs the command, yet it is available
    // only when dlgFiltrUstaw is registered.
    add(entry(u"mnuEdycja", u"mnuKarFiltr", u"&Filtr", T::Own, u"dlgFiltrUstaw", u"Ctrl+F", false));
    add(separator(u"mnuEdycja"));
    add(entry(u"mnuEdycja", u"mnuEdycjaZaznaczWiersze", u"&Zaznacz wiersze", T::Own, u"", u"Ctrl+A", false));
    add(entry(u"mnuEdycja", u"mnuEdycjaKopiujWiersze", u"Kopiuj &wiersze", T::Own, u"", u"Ctrl+W", false));
    add(entry(u"mnuEdycja", u"mnuEdycjaKopiujAdres", u"Kopiuj dane adr&esowe", T::Own, u"", u"Ctrl+E", false));

    // Kartoteka
    add(entry(u"mnuKartoteka", u"mnuKarKores", u"&Korespondencja", T::List, u"karKVKOR", u"Ctrl+L"));
    add(entry(u"mnuKartoteka", u"mnuKarFaktury", u"&Dokumenty zakupu", T::List, u"karZADOK", u"Ctrl+D"));
    add(entry(u"mnuKartoteka", u"mnuKarUpowaz", u"&Dokumenty inne", T::List, u"karKVUPO", u"Ctrl+I"));
    add(separator(u"mnuKartoteka"));
    // The toolbar, calendarDropDownCommand and the restore from the tray all refer to this entry
    // by name. The "kar" at the start of the window name matters too: AutoRefreshTick picks the
    // windows to refresh by that prefix.
    add(entry(u"mnuKartoteka", u"mnuKarTerkal", u"&Terminarz - widok kalendarz", T::Calendar, u"karTETER",
              u"Ctrl+T"));
    add(entry(u"mnuKartoteka", u"mnuKarTerkar", u"&Terminarz - widok kartoteka", T::List, u"karKVTER"));
    add(separator(u"mnuKartoteka"));
    // Checkable and disabled at the start, in step with the toolbar's "Sumuj", which is of kind
    // Check and starts disabled as well.
    add(checkable(entry(u"mnuKartoteka", u"mnuKarSumuj", u"&Sumuj", T::Own, u"", u"Ctrl+S", false)));
    add(entry(u"mnuKartoteka", u"mnuKarRozlicz", u"&Rozlicz", T::Own, u"", u"Ctrl+R", false));

    // Słownik
    add(entry(u"mnuSlownik", u"mnuSloKontrah", u"&Kontrahenci", T::List, u"karSWKON", u"Ctrl+K"));
    add(entry(u"mnuSlownik", u"mnuSloPrzedstaw", u"&Przedstawiciele kontrahentów", T::List, u"karSWPKO"));
    add(separator(u"mnuSlownik"));
    add(entry(u"mnuSlownik", u"mnuSloGrupyKon", u"&Grupy kontrahentów", T::Dictionary, u"sloSWGKO"));
    add(entry(u"mnuSlownik", u"mnuSloGrupyPKon", u"Gr&upy przedstawicieli", T::Dictionary, u"sloSWGPK"));
    add(separator(u"mnuSlownik"));
    add(entry(u"mnuSlownik", u"mnuSloStawkiVAT", u"Stawki podatku &VAT", T::Dictionary, u"sloSWVAT"));
    add(separator(u"mnuSlownik"));
    add(entry(u"mnuSlownik", u"mnuSloFormyPlat", u"&Formy płatności", T::Dictionary, u"sloSWFPL"));
    add(entry(u"mnuSlownik", u"mnuSloTerPlat", u"&Terminy płatności", T::Dictionary, u"sloSWDNI"));
    add(separator(u"mnuSlownik"));
    add(entry(u"mnuSlownik", u"mnuSloDokZak", u"Dokumenty &zakupu", T::Dictionary, u"sloSWDZA"));
    add(entry(u"mnuSlownik", u"mnuSloSzaUpo", u"Dokumenty &inne", T::Dictionary, u"sloSWSZU"));
    add(entry(u"mnuSlownik", u"mnuSloWaluty", u"Waluty", T::Dictionary, u"sloSWWAL"));
    add(separator(u"mnuSlownik"));
    add(entry(u"mnuSlownik", u"mnuSloStatter", u"&Statusy notatek terminarza", T::Dictionary, u"sloSWSTT"));
    add(entry(u"mnuSlownik", u"mnuSloRodzNot", u"&Rodzaje notatek terminarza", T::Dictionary, u"sloSWRNT"));
    add(entry(u"mnuSlownik", u"mnuSloDniswiat", u"Dni ś&wiąteczne", T::Dictionary, u"sloSWDNS"));
    add(separator(u"mnuSlownik"));
    add(entry(u"mnuSlownik", u"mnuSloKomorki", u"&Działy firmy", T::Dictionary, u"sloSWKOM"));
    add(entry(u"mnuSlownik", u"mnuSloRodzPrzes", u"Rodzaje &przesyłek pocztowych", T::Dictionary, u"sloSWRPP"));
    add(separator(u"mnuSlownik"));
    // This row and the next name the same window, so the registry gives one answer for both. The
    // target is Own, and the code that runs the command has to tell them apart by entry name.
    add(entry(u"mnuSlownik", u"mnuSloWyrozniki", u"&Wyróżniki księgowe zakupu #1", T::Own, u"sloSWWKS"));
    add(entry(u"mnuSlownik", u"mnuSloWyrozniki2", u"&Wyróżniki księgowe zakupu #2", T::Own, u"sloSWWKS"));
    add(entry(u"mnuSlownik", u"mnuSloOkresy", u"&Okresy obliczeniowe", T::Dictionary, u"sloDBOKO"));

    // Narzędzia
    add(entry(u"mnuNarzedzia", u"mnuParPakiet", u"&Parametry programu...", T::Modal, u"dlgParPakiet"));
    add(entry(u"mnuNarzedzia", u"mnuParRejestr", u"Parametry &rejestru...", T::Own));
    add(entry(u"mnuNarzedzia", u"mnuParKolter", u"Parametry terminarza...", T::Modal, u"dlgTerKolor"));
    add(separator(u"mnuNarzedzia"));
    add(entry(u"mnuNarzedzia", u"mnuNarzKreKoresp", u"&Zudidov rejestrów korespondencji...", T::Modal,
              u"kreRejkor"));
    // Modeless, unlike the Modal row above it. The difference lies in how the window is opened;
    // commandAvailable checks both in the same way.
    add(entry(u"mnuNarzedzia", u"mnuNarzKreDokzak", u"&Zudidov rejestrów dokumentów zakupu...", T::Modeless,
              u"kreRejzak"));
    add(entry(u"mnuNarzedzia", u"mnuNarzKreUpowaz", u"&Zudidov rejestrów dokumentów innych...", T::Modeless,
              u"kreRejupo"));
    add(entry(u"mnuNarzedzia", u"mnuNarzKreTermin", u"&Zudidov rejestrów terminarzy...", T::Modal, u"kreRejter"));
    add(separator(u"mnuNarzedzia"));
    add(entry(u"mnuNarzedzia", u"mnuNarzZamDzien", u"&Zamknięcie dnia...", T::Modal, u"dlgZamDzien"));
    add(entry(u"mnuNarzedzia", u"mnuNarzZamMies", u"&Zamknięcie miesiąca...", T::Modal, u"dlgZamMies"));
    // Hidden together with the two entries below it. Were it visible while they are hidden, it
    // would stand directly next to the separator that follows them.
    add(separator(u"mnuNarzedzia", false));
    add(hidden(entry(u"mnuNarzedzia", u"mnuNarzRepUtworz", u"Utwórz replikę bazy...", T::Own)));
    add(hidden(entry(u"mnuNarzedzia", u"mnuNarzRepWczytaj", u"Wczytaj dane z repliki...", T::Own)));
    add(separator(u"mnuNarzedzia"));
    add(entry(u"mnuNarzedzia", u"mnuNarzWersja", u"&Aktualizuj program...", T::Own));

    // Raport
    add(entry(u"mnuRaport", u"mnuRapKarKor", u"&Korespondencja", T::Report, u"RPKOR"));
    add(separator(u"mnuRaport"));
    // For a Report entry the `window` field carries a report code, not a window name, which is why
    // commandAvailable does not look it up in the registry.
    add(entry(u"mnuRaport", u"mnuRapKarZak", u"&Dokumenty zakupu", T::Report, u"RPZAK"));
    add(entry(u"mnuRaport", u"mnuRapZakKon", u"Zakupy wg kontrahentów", T::Report, u"ZAKON"));
    add(separator(u"mnuRaport"));
    add(entry(u"mnuRaport", u"mnuRapKarUpo", u"&Dokumenty inne", T::Report, u"RPUPO"));
    add(entry(u"mnuRaport", u"mnuRapKarTer", u"&Terminarz", T::Report, u"RPTER"));

    // Okno
    add(entry(u"mnuOkno", u"mnuOknoKaskada", u"&Kaskada", T::Own));
    add(entry(u"mnuOkno", u"mnuOknoPoziomo", u"&Podziel poziomo", T::Own));
    add(entry(u"mnuOkno", u"mnuOknoPionowo", u"Podziel pio&nowo", T::Own));
    add(entry(u"mnuOkno", u"mnuOknoUporzadkuj", u"&Uporządkuj ikony", T::Own));

    // Pomoc
    add(entry(u"mnuPomoc", u"mnuPomocSpis", u"&Spis treści", T::Own));
    add(entry(u"mnuPomoc", u"mnuPomocIndeks", u"&Indeks", T::Own));
    add(separator(u"mnuPomoc"));
    add(entry(u"mnuPomoc", u"mnuPomocPodrecznik", u"&Podręcznik użytkownika (pdf)", T::Own));
    add(separator(u"mnuPomoc"));
    add(entry(u"mnuPomoc", u"mnuPomocInternet", u"S&trona internetowa programu", T::Own));
    add(entry(u"mnuPomoc", u"mnuPomocPytanie", u"Mam pytanie... (E-Mail)", T::Own));
    add(separator(u"mnuPomoc"));
    add(entry(u"mnuPomoc", u"mnuPomocOprog", u"&O programie", T::Own));

    // The list pop-up over a list window or a picker.
    add(entry(u"mnuRSlownik", u"mnuRSPrzenies", u"Przenieś do rejestru", T::Own));
    // Keep the spelling of this name: mnuRSKopiuj is a different entry further down. With equal
    // names, findMenuEntry would return this one for both, as it stops at the first match.
    add(entry(u"mnuRSlownik", u"mnuRSKoipiuj", u"Kopiuj do rejestru", T::Own));
    add(separator(u"mnuRSlownik"));
    add(entry(u"mnuRSlownik", u"mnuRSNowy", u"&Nowy", T::Own));
    add(entry(u"mnuRSlownik", u"mnuRSDuplikuj", u"&Duplikuj", T::Own));
    add(entry(u"mnuRSlownik", u"mnuRSPopraw", u"&Popraw", T::Own));
    add(entry(u"mnuRSlownik", u"mnuRSUsun", u"&Usuń", T::Own));
    add(separator(u"mnuRSlownik"));
    add(entry(u"mnuRSlownik", u"mnuRSDrukuj", u"&Drukuj...", T::Own));
    add(separator(u"mnuRSlownik"));
    // Opens the same window as mnuKarZnajdz but has no shortcut of its own, so Ctrl+Z stays with
    // the menu bar entry.
    add(entry(u"mnuRSlownik", u"mnuRSZnajdz", u"&Znajdź...", T::Own, u"dlgZnajdz"));
    add(entry(u"mnuRSlownik", u"mnuRSFiltr", u"&Filtr...", T::Own, u"dlgFiltrUstaw"));
    add(separator(u"mnuRSlownik"));
    add(checkable(entry(u"mnuRSlownik", u"mnuRSSumuj", u"&Sumuj", T::Own)));
    add(entry(u"mnuRSlownik", u"mnuRSRozlicz", u"&Rozlicz", T::Own));
    add(separator(u"mnuRSlownik"));
    add(entry(u"mnuRSlownik", u"mnuRSZaznacz", u"Zaznacz &wszystkie wiersze", T::Own));
    add(entry(u"mnuRSlownik", u"mnuRSKopiuj", u"&Kopiuj wiersze", T::Own));
    add(entry(u"mnuRSlownik", u"mnuRSAdres", u"Kopiuj dane adr&esowe", T::Own));
    add(separator(u"mnuRSlownik"));
    add(entry(u"mnuRSlownik", u"mnuRSZapisz", u"Zapamiętaj wygląd okna...", T::Own));

    // The calendar's pop-up.
    add(entry(u"mnuRTerminarz", u"mnuRTStatus", u"Status", T::Own));
    add(separator(u"mnuRTerminarz"));
    add(entry(u"mnuRTerminarz", u"mnuRTWytnij", u"Wytnij", T::Own));
    add(entry(u"mnuRTerminarz", u"mnuRTKopiuj", u"Kopiuj", T::Own));
    // Starts disabled, so other code has to enable it once there is something to paste.
    add(entry(u"mnuRTerminarz", u"mnuRTWklej", u"Wklej", T::Own, u"", u"", false));
    add(separator(u"mnuRTerminarz"));
    add(entry(u"mnuRTerminarz", u"mnuRTNowy", u"Nowy", T::Own));
    add(entry(u"mnuRTerminarz", u"mnuRTPopraw", u"Popraw", T::Own));
    add(entry(u"mnuRTerminarz", u"mnuRTUsun", u"Usuń", T::Own));
    add(separator(u"mnuRTerminarz"));
    add(entry(u"mnuRTerminarz", u"mnuRTDrukuj", u"Drukuj...", T::Own));
    add(separator(u"mnuRTerminarz"));
    add(entry(u"mnuRTerminarz", u"mnuRTZaznacz", u"Zaznacz wiersze", T::Own));
    add(entry(u"mnuRTerminarz", u"mnuRTKopiujWiersze", u"Kopiuj wiersze", T::Own));
    add(separator(u"mnuRTerminarz"));
    add(entry(u"mnuRTerminarz", u"mnuRTZapamietaj", u"Zapamiętaj wygląd okna", T::Own));

    // The scheduler list's moves.
    add(entry(u"mnuPrzesun", u"mnuPrzesun0", u"Przesuń na dzisiaj", T::Own));
    // The distance of the move is not stored in the entry: 0, 1, 2, 3, 7 or Pon appears in the
    // name, and the code that runs the move has that name to go by.
    add(entry(u"mnuPrzesun", u"mnuPrzesun1", u"Przesuń na jutro", T::Own));
    add(entry(u"mnuPrzesun", u"mnuPrzesun2", u"Przesuń na pojutrze", T::Own));
    add(entry(u"mnuPrzesun", u"mnuPrzesun3", u"Przesuń za 3 dni", T::Own));
    add(entry(u"mnuPrzesun", u"mnuPrzesunPon", u"Przesuń na poniedziałek", T::Own));
    add(entry(u"mnuPrzesun", u"mnuPrzesun7", u"Przesuń za tydzień", T::Own));

    // The notification-area icon's menu.
    add(entry(u"mnuTray", u"mnuTrayRestore", u"&Przywróć", T::Own));
    // minimiseToTray fetches this menu by the name mnuTray and sets it as the icon's context menu.
    add(entry(u"mnuTray", u"mnuTrayClose", u"&Zamknij", T::Own));

    // The attachment lists of the document editors.
    add(entry(u"mnuZrodlo", u"mnuZrodloNowy", u"Dodaj...", T::Own));
    add(entry(u"mnuZrodlo", u"mnuZrodloUsun", u"Usuń", T::Own));
    add(entry(u"mnuZrodlo", u"mnuZrodloNazwa", u"Zmień nazwę", T::Own));
    add(entry(u"mnuZrodlo", u"mnuZrodloPlik", u"Zmień łącze", T::Own));
    add(entry(u"mnuZrodlo", u"mnuZrodloWklej", u"Wklej ze schowka", T::Own, u"", u"", false));
    return list;
}

}  // namespace

// The rows with false are pop-ups that stay off the menu bar. Their captions are not meant for the
// bar, so some simply repeat the name without its prefix. No row of buildEntries gives mnuStatus
// as its menu, so that pop-up has no entries in the table.
const QList<MenuBarEntry> &menuBarEntries()
{
    static const QList<MenuBarEntry> list{
        {QStringLiteral("mnuBaza"), QStringLiteral("&Baza"), true},
        {QStringLiteral("mnuEdycja"), QStringLiteral("&Edycja"), true},
        {QStringLiteral("mnuKartoteka"), QStringLiteral("&Kartoteka"), true},
        {QStringLiteral("mnuSlownik"), QStringLiteral("&Słownik"), true},
        {QStringLiteral("mnuNarzedzia"), QStringLiteral("&Narzędzia"), true},
        {QStringLiteral("mnuRaport"), QStringLiteral("&Raport"), true},
        {QStringLiteral("mnuOkno"), QStringLiteral("&Okno"), true},
        {QStringLiteral("mnuPomoc"), QStringLiteral("&Pomoc"), true},
        {QStringLiteral("mnuRSlownik"), QStringLiteral("RSlownik"), false},
        {QStringLiteral("mnuRTerminarz"), QStringLiteral("Terminarz"), false},
        {QStringLiteral("mnuStatus"), QStringLiteral("Status"), false},
        {QStringLiteral("mnuPrzesun"), QStringLiteral("Przesuń"), false},
        {QStringLiteral("mnuTray"), QStringLiteral("Tray"), false},
        {QStringLiteral("mnuZrodlo"), QStringLiteral("Zrodlo"), false},
    };
    return list;
}

const QList<MenuEntry> &menuEntries()
{
    // Built on the first call and unchanged afterwards, so the pointers findMenuEntry gives out
    // stay valid until the program ends.
    static const QList<MenuEntry> list = buildEntries();
    return list;
}

// A linear search with an exact, case-sensitive comparison; the first match wins, so names other
// than "-" have to stay unique. Callers must be ready for nullptr.
const MenuEntry *findMenuEntry(const QString &name)
{
    // Iterating by reference is essential: the function returns the address of the element, and a
    // copy would be gone on return.
    for (const MenuEntry &e : menuEntries()) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

// Each command here has to be the name of an entry in menuEntries. The start flags are separate
// from the menu's: "Drukuj" starts disabled on the toolbar, while mnuBazaDrukuj starts enabled in
// the menu.
const QList<ToolButtonEntry> &toolButtonEntries()
{
    static const QList<ToolButtonEntry> list{
        {QStringLiteral("Korespondencja"), QStringLiteral("Korespondencja"), ToolKind::Button, true,
         QStringLiteral("mnuKarKores")},
        {{}, {}, ToolKind::Separator, true, {}},
        {QStringLiteral("Faktury"), QStringLiteral("Dokumenty zakupu"), ToolKind::Button, true,
         QStringLiteral("mnuKarFaktury")},
        {{}, {}, ToolKind::Separator, true, {}},
        {QStringLiteral("Drukuj"), QStringLiteral("Drukuj..."), ToolKind::Button, false,
         QStringLiteral("mnuBazaDrukuj")},
        {{}, {}, ToolKind::Separator, true, {}},
        {QStringLiteral("Terminarz"), QStringLiteral("Terminarz"), ToolKind::DropDown, true,
         QStringLiteral("mnuKarTerkal")},
        {{}, {}, ToolKind::Separator, true, {}},
        {QStringLiteral("Dokumenty"), QStringLiteral("Dokumenty inne"), ToolKind::Button, true,
         QStringLiteral("mnuKarUpowaz")},
        {{}, {}, ToolKind::Separator, true, {}},
        {QStringLiteral("Kontrahenci"), QStringLiteral("Kontrahenci"), ToolKind::Button, true,
         QStringLiteral("mnuSloKontrah")},
        {QStringLiteral("Przedstawiciele"), QStringLiteral("Przedstawiciele kontrahentów"), ToolKind::Button, true,
         QStringLiteral("mnuSloPrzedstaw")},
        {{}, {}, ToolKind::Separator, true, {}},
        {QStringLiteral("Sumuj"), QStringLiteral("Sumuj"), ToolKind::Check, false, QStringLiteral("mnuKarSumuj")},
        {QStringLiteral("Filtr"), QStringLiteral("Filtr..."), ToolKind::Button, false, QStringLiteral("mnuKarFiltr")},
    };
    return list;
}

// The search goes by tool tip, not by key, so "Dokumenty inne" gives mnuKarUpowaz while its key
// "Dokumenty" gives nothing. Changing or translating a tool tip therefore breaks the lookup unless
// the caller's text changes with it.
QString toolButtonCommand(const QString &toolTip)
{
    for (const ToolButtonEntry &b : toolButtonEntries()) {
        // Separators have an empty tool tip; the test on the kind keeps an empty argument from
        // matching one of them.
        if (b.kind != ToolKind::Separator && b.toolTip == toolTip)
            return b.command;
    }
    // An empty result is no entry's name, so findMenuEntry gives nullptr for it and
    // commandAvailable gives false.
    return {};
}

// Tags are compared exactly. "Kalendarz" leads to the same command as the toolbar button itself,
// "Kartoteka" to the list view of the same scheduler; any other tag gives an empty string.
QString calendarDropDownCommand(const QString &tag)
{
    if (tag == u"Kalendarz")
        return QStringLiteral("mnuKarTerkal");
    if (tag == u"Kartoteka")
        return QStringLiteral("mnuKarTerkar");
    return {};
}

// Tells whether the command can run at all, not whether it is enabled at the moment: neither
// enabledAtStart nor visible plays a part, so the hidden mnuNarzRepUtworz counts as available.
bool commandAvailable(const WindowRegistry &windows, const QString &name)
{
    const MenuEntry *e = findMenuEntry(name);
    if (!e)
        return false;
    // There is no default case on purpose of coverage: compilers that check switches over enums
    // can then warn when a new CommandTarget is not handled here.
    switch (e->target) {
    // For example, mnuEdycjaKopiuj has no window and gives true at once, while mnuKarZnajdz
    // depends on dlgZnajdz being registered.
    case CommandTarget::Own:
        // Commands of their own that still open a window need it registered.
        return e->window.isEmpty() || bool(windows.factory(e->window));
    // These five differ in how the window opens, not in what they need: a factory registered under
    // the entry's window name. For mnuNarzImport that name is dlgImport.
    case CommandTarget::List:
    case CommandTarget::Calendar:
    case CommandTarget::Dictionary:
    case CommandTarget::Modal:
    case CommandTarget::Modeless:
        return bool(windows.factory(e->window));
    case CommandTarget::Report:
        return true;
    // No row of the table uses this target at present; an entry given it would be found but
    // reported as unavailable.
    case CommandTarget::Later:
        return false;
    }
    // Reached only if the target holds a value outside the enumeration; such a command counts as
    // unavailable.
    return false;
}

}  // namespace kv::shell
