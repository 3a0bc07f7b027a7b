/*
 * Turns captions and menu entry names into plain values that the main window can act on. A print
 * request starts from two codes and a caption, then gets its numbered parameters from the active
 * window's current row, the calendar's shown date or the active register ids. The window is only
 * read, through a const pointer, and the small helpers put empty values in place of a window that
 * is null. The report menu and the date moves are looked up in constant tables, and a name that is
 * not found gives an empty optional. No state is kept between calls, so they can come in any
 * order.
 */
#include "shell/mdi_menu_print_rules.h"

#include "shell/kartoteka.h"

namespace kv::shell {

namespace {

ReportRequest request(const QString &documentCode, const QString &reportCode, const QString &caption)
{
    ReportRequest r;
    r.documentCode = documentCode;
    r.reportCode = reportCode;
    r.caption = caption;
    return r;
}

QString currentText(const Kartoteka *window, int column)
{
    return window ? window->KarCurrentText(column) : QString();
}

QVariant currentValue(const Kartoteka *window, const QString &field)
{
    return window ? window->KarCurrentValue(field) : QVariant();
}

// The current row's document as the list read it: its printout alone takes it only so.
std::optional<qint64> currentIdentity(const Kartoteka *window)
{
    return window ? window->KarCurrentIdentity() : std::nullopt;
}

}  // namespace

// The caption is compared whole and with letter case, so a renamed window loses its printout until
// its branch here is renamed too. The positions in parRap differ from report to report: index 0 is
// a cell text for one and a register id for another.
std::optional<ReportRequest> printRequest(const QString &caption, const Kartoteka *window,
                                          const ActiveRegisterIds &registers)
{
    const QString printCaption = QStringLiteral("Wydruk - ") + caption;
    if (caption == u"Kontrahenci") {
        ReportRequest r = request(QStringLiteral("WIKON"), QStringLiteral("SWKON"),
                                  QStringLiteral("Wydruk - Dane kontrahenci"));
        r.parRap[0] = currentText(window, 0);
        return r;
    }
    if (caption == u"Przedstawiciele kontrahentów") {
        ReportRequest r = request(QStringLiteral("WIPKO"), QStringLiteral("SWPKO"),
                                  QStringLiteral("Wydruk - przedstawiciele kontrahentów"));
        r.parRap[0] = currentText(window, 0);
        return r;
    }
    if (caption == u"Kartoteka terminarza")
        return request(QString(), QStringLiteral("KVTER"), printCaption);
    if (caption == u"Kalendarz") {
        // The cast gives null both for a null window and for one that is no calendar. Both then
        // take PRTER with an invalid date.
        const auto *calendar = dynamic_cast<const CalendarView *>(window);
        const bool registersView = calendar && calendar->registersView();
        ReportRequest r = request(QString(), registersView ? QStringLiteral("PRTED") : QStringLiteral("PRTER"),
                                  QStringLiteral(" Terminarz"));
        r.parRap[0] = QString();
        // The weekly printout covers the week from Monday that holds the first day shown: the day
        // view shows one day of it.
        const QDate shown = calendar ? calendar->aktDatapocz() : QDate();
        // Qt counts Monday as 1, so a Wednesday (3) moves by 1 - 3 = -2 days and a Sunday (7) by
        // -6, both back to Monday. The registers view keeps its date unchanged, and an invalid
        // date is passed on as it is.
        r.parRap[1] = registersView || !shown.isValid() ? shown : shown.addDays(1 - shown.dayOfWeek());
        return r;
    }
    if (caption == u"Korespondencja") {
        ReportRequest r = request(QStringLiteral("KVDOK"), QStringLiteral("KVKOR"), printCaption);
        r.parRap[0] = registers.kor;
        // The five fields fill indexes 1 to 5 in the order listed, which leaves 6 for the marked
        // rows. Adding or moving a field shifts the parameters after it.
        int i = 1;
        for (const char16_t *field : {u"Numer", u"Indkon", u"Nazkon", u"Adrkon", u"Dotyczy"})
            r.parRap[i++] = currentValue(window, QString::fromUtf16(field));
        // The marked entries, with the identities the list read: the printout of the marked rows
        // takes them, or the whole list where every row is marked.
        r.parRap[6] = QVariant::fromValue(window ? window->KarMarkedRows(1) : MarkedRows{});
        r.currentIdentity = currentIdentity(window);
        return r;
    }
    if (caption == u"Dokumenty zakupu") {
        ReportRequest r = request(QString(), QStringLiteral("ZADOK"), printCaption);
        r.parRap[0] = registers.zak;
        return r;
    }
    if (caption == u"Dokumenty inne") {
        ReportRequest r = request(QStringLiteral("DOUPO"), QStringLiteral("KVUPO"), printCaption);
        r.parRap[0] = registers.upo;
        r.parRap[1] = currentText(window, 1);
        r.currentIdentity = currentIdentity(window);
        return r;
    }
    return std::nullopt;
}

std::optional<ReportRequest> reportMenuRequest(const QString &entry)
{
    struct Row {
        const char16_t *entry;
        const char16_t *code;
        const char16_t *caption;
    };
    static constexpr Row rows[] = {
        {u"mnuRapKarKor", u"RPKOR", u"Raport - Korespondencja wg daty"},
        {u"mnuRapKarZak", u"RPZAK", u"Raport - Dokumenty zakupu"},
        {u"mnuRapZakKon", u"ZAKON", u"Drukuj - Zakupy wg kontrahentów"},
        {u"mnuRapKarUpo", u"RPUPO", u"Raport - Dokumenty inne"},
        {u"mnuRapKarTer", u"RPTER", u"Raport - Terminarz"},
    };
    // Names must match exactly. The document code stays empty for each of these reports.
    for (const Row &row : rows) {
        if (entry == QStringView(row.entry))
            return request(QString(), QString::fromUtf16(row.code), QString::fromUtf16(row.caption));
    }
    return std::nullopt;
}

std::optional<int> shiftDays(const QString &entry, const QDate &today)
{
    if (entry == u"mnuPrzesunPon") {
        // Qt counts Monday = 1 to Sunday = 7; the week here begins on Sunday = 1.
        const int sundayFirst = today.dayOfWeek() % 7 + 1;
        // A Wednesday is 3 % 7 + 1 = 4 here, and 9 - 4 = 5 days later is Monday. The result runs
        // from 2 to 8, so the move never stays on the same day.
        return 9 - sundayFirst;
    }
    struct Row {
        const char16_t *entry;
        int days;
    };
    static constexpr Row rows[] = {{u"mnuPrzesun0", 0}, {u"mnuPrzesun1", 1}, {u"mnuPrzesun2", 2},
                                   {u"mnuPrzesun3", 3}, {u"mnuPrzesun7", 7}};
    // "mnuPrzesun0" gives a present 0, which differs from the empty result for an unknown name.
    // Callers must test the optional itself and not its number.
    for (const Row &row : rows) {
        if (entry == QStringView(row.entry))
            return row.days;
    }
    return std::nullopt;
}

// The two questions offer the same three answers, but [Nie] means something different: automatic
// fitting of the grid for the calendar, standard settings for other windows.
QString layoutQuestion(bool calendar)
{
    const QString crlf = QStringLiteral("\r\n");
    if (calendar) {
        return QStringLiteral("Ustawienia wymiarów kolumn i wierszy siatki terminarza zostaną zapamiętane.") + crlf +
               QStringLiteral("[Tak] - zapisanie ustawień użytkownika") + crlf +
               QStringLiteral("[Nie] - przywrócenie automatycznego dopasowania siatki terminarza") + crlf +
               QStringLiteral("[Anuluj] - rezygnacja ze zmiany ustawień");
    }
    return QStringLiteral("Ustawienia wyglądu okna, takie jak: szerokość pól wyboru, porządek sortowania oraz "
                          "szerokość kolumn tablicy zostaną zapisane.") +
           crlf + QStringLiteral("[Tak] - zapisanie ustawień użytkownika") + crlf +
           QStringLiteral("[Nie] - przywrócenie ustawień standardowych") + crlf +
           QStringLiteral("[Anuluj] - rezygnacja z zapisu ustawień");
}

}  // namespace kv::shell
