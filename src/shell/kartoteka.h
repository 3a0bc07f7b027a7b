#pragma once

#include <QString>

namespace kv::shell {

// What the main window and the working state ask of a list window or a picker. Every member
// has a default that does nothing, so a window overrides only what it offers; a call of a
// member the window does not offer is simply ignored.
class Kartoteka {
public:
    virtual ~Kartoteka() = default;

    // useFilter true and nothing else: requery keeping the saved filter and the filter bar (the
    // automatic refresh). useFilter false and empty texts: rebuild from the filter bar only,
    // drop a kept saved filter, take back the window's own caption and requery.
    virtual void KarRefresh(bool useFilter, const QString &query = {}, const QString &queryHaving = {},
                            const QString &opisFiltr = {}, const QString &nazwaFiltr = {})
    {
        (void)useFilter, (void)query, (void)queryHaving, (void)opisFiltr, (void)nazwaFiltr;
    }
    // Another database was opened: reload from it, or close.
    virtual void BaseChange() {}
    // The active month changed: requery for the new month, dropping the saved filter.
    virtual void MonthChange() {}
    // The active register of the window's kind changed.
    virtual void RejestrChange() {}
    // Apply the grid font size of "Rozmiar czcionki kartoteki".
    virtual void GridRefresh() {}

    // The window's own record commands on its current row.
    virtual void cmdNowy_Click() {}
    virtual void mnuDuplikuj_Click() {}
    virtual void cmdPopraw_Click() {}
    virtual void cmdUsun_Click() {}

    // Shows and computes, or hides, the sums row.
    virtual void KarSumuj(bool wskSuma) { (void)wskSuma; }
    // "1" saves the window's layout, "0" resets it to the standard one.
    virtual void KarSaveParam(const QString &opcja) { (void)opcja; }
};

// The calendar view's own members besides Kartoteka.
class CalendarView : public Kartoteka {
public:
    // Rebuilds the calendar grids; the automatic refresh passes false with drawing frozen.
    virtual void KarRefreshCalendar(bool useFilter, bool ustawSzerokosc)
    {
        (void)useFilter, (void)ustawSzerokosc;
    }
    // Gives the selected note the status of item `index` of the main window's status menu.
    virtual void ZmienRTStatus(int index) { (void)index; }
    // Copies the selected note into the note clipboard; "wytnij" deletes the source note too.
    virtual void RTKopiuj(const QString &opcja) { (void)opcja; }
    virtual void RTWklej() {}
};

// The scheduler card list's members besides Kartoteka.
class SchedulerCards : public Kartoteka {
public:
    // Moves the current note to today + dni (today from the caller).
    virtual void ZmienDate(int dni) { (void)dni; }
    // Gives the current note the status of item `index` of the main window's status menu.
    virtual void ZmienStatus(int index) { (void)index; }
};

}  // namespace kv::shell
