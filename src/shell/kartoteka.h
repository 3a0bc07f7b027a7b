#pragma once

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/grid/list_query.h"

#include <optional>

namespace kv::shell {

// A marked row of a list as a printout of the marked rows takes it: the text of a column (its
// number) and the identity of its document as the list read it.
struct MarkedRow {
    QString text;
    std::optional<qint64> identity;
};

// The rows a list's user marked, as a printout of them takes them: every row of the list (read
// in steps as the list's own statement gives them when the printout reads them), or the rows
// marked one by one.
struct MarkedRows {
    bool all = false;
    QList<MarkedRow> rows;
    bool isEmpty() const { return !all && rows.isEmpty(); }
};

// What the main window and the working state ask of a list window or a picker. Every member
// has a default that does nothing, so a window overrides only what it offers; a call of a
// member the window does not offer is simply ignored.
class Kartoteka {
public:
    virtual ~Kartoteka() = default;

    // The window's section of the saved filters ("Korespondencja", "Kontrahenci"): a list and
    // the picker of the same table share it.
    virtual QString RegSection() const { return {}; }
    // The filter bar's description followed by the kept saved filter's; empty when nothing
    // filters the list. Reports print it in their header.
    virtual QString FiltrOpis() const { return {}; }
    // The query of the list as parts (columns, joins, conditions, order); null for a window
    // without one. Reports and saved filters combine its parts.
    virtual const grid::ListQuery *KarQuery() const { return nullptr; }

    // useFilter true and nothing else: requery keeping the saved filter and the filter bar (the
    // automatic refresh). useFilter false and empty texts: rebuild from the filter bar only,
    // drop a kept saved filter, take back the window's own caption and requery.
    // A saved filter comes as a condition with bound values, never as SQL text.
    virtual void KarRefresh(bool useFilter, const grid::Condition &query = {}, const QString &queryHaving = {},
                            const QString &opisFiltr = {}, const QString &nazwaFiltr = {})
    {
        (void)useFilter, (void)query, (void)queryHaving, (void)opisFiltr, (void)nazwaFiltr;
    }
    // A row was added ("Nowy"), changed ("Popraw") or deleted ("Usun") elsewhere: requery with
    // the kept filter and make the row of that key current (a document number, or an id). Except
    // after "Nowy" the current row keeps its line on the screen. The purchase list also takes the
    // document's date.
    virtual void KarRefreshRow(const QString &opcja, const QVariant &key, const QDate &data = {})
    {
        (void)opcja, (void)key, (void)data;
    }
    // Pickers: make the row of that id current (0 or less: nothing); the contractor picker's
    // group filter.
    virtual void KarSetRow(qint32 id) { (void)id; }
    virtual void KarSetGrupa(qint32 group) { (void)group; }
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

    // ---- the grid, as the print and copy commands read it ----
    // The text of a column (0 the first) in the grid's current row; empty without a current row.
    virtual QString KarCurrentText(int column) const
    {
        (void)column;
        return {};
    }
    // The value of the column of that field name in the current row; invalid without one.
    virtual QVariant KarCurrentValue(const QString &field) const
    {
        (void)field;
        return {};
    }
    // The identity of the document in the grid's current row as the list read it (a document
    // stored under its number since is another); nothing without a current row or an identity.
    virtual std::optional<qint64> KarCurrentIdentity() const { return std::nullopt; }
    // The text of a column in every selected row, in the order of the grid's selection.
    virtual QStringList KarSelectedTexts(int column) const
    {
        (void)column;
        return {};
    }
    // The marked rows for a printout of them: every row where all are marked, else the text of a
    // column in each marked row with the identity of its document as the list read it (nothing
    // where the list read none), in the order of the grid's selection.
    virtual MarkedRows KarMarkedRows(int column) const
    {
        MarkedRows marked;
        for (const QString &text : KarSelectedTexts(column))
            marked.rows << MarkedRow{text, std::nullopt};
        return marked;
    }
    // A printout of the marked rows (or of the current row alone) found these of them no longer
    // among the list's rows: the user is told what became of them, ending in `notDone` (what the
    // printout left undone), and the list is read again.
    virtual void KarMarkedRowsMissing(const QList<MarkedRow> &missing, const QString &notDone)
    {
        (void)missing, (void)notDone;
    }
    // The clipboard text of the selected rows (every row when all are selected), consuming the
    // selection; nothing when the window has no grid, and the clipboard is then left alone.
    virtual std::optional<QString> RowsCopy() { return std::nullopt; }
    // The clipboard text of the addresses of the selected rows (or of the current row when none
    // is selected), consuming the selection; nothing when nothing is copied.
    virtual std::optional<QString> AddressCopy() { return std::nullopt; }
    // Selects every row of the grid.
    virtual void KarMarkAll() {}
    // Moves (or copies) the current document into another register of the same kind.
    virtual void moveToRegister(qint32 targetRegister, bool move) { (void)targetRegister, (void)move; }
    // Whether the window has a sums row, and whether it is shown.
    virtual bool offersSums() const { return false; }
    virtual bool sumsVisible() const { return false; }
};

// The calendar view's own members besides Kartoteka.
class CalendarView : public Kartoteka {
public:
    // Rebuilds the calendar grids; the automatic refresh passes false with drawing frozen.
    virtual void KarRefreshCalendar(bool useFilter, bool setWidths)
    {
        (void)useFilter, (void)setWidths;
    }
    // Gives the selected note the status of item `index` of the main window's status menu.
    virtual void ZmienRTStatus(int index) { (void)index; }
    // Copies the selected note into the note clipboard; "wytnij" deletes the source note too.
    virtual void RTKopiuj(const QString &opcja) { (void)opcja; }
    virtual void RTWklej() {}
    // Whether the note clipboard holds a note.
    virtual bool clipboardHeld() const { return false; }
    // Select every row of, or copy the selected rows of, the grid of that name ("gridTERMI",
    // "gridZALEG").
    virtual void ZaznaczFGrid(const QString &grid) { (void)grid; }
    virtual void KopiujFGrid(const QString &grid) { (void)grid; }
    // The first date the calendar shows.
    virtual QDate aktDatapocz() const { return {}; }
    // Whether the registers view is shown (the first button of the calendar's toolbar pressed).
    virtual bool registersView() const { return false; }
    // "no" while a dragged note shows the no-drop picture, "move" over a valid target.
    virtual QString drag_icon() const { return {}; }
    // Gives the note being dragged the no-drop picture and sets drag_icon to "no".
    virtual void showNoDropIcon() {}
    // The texts of the calendar grid's cells, row by row: row 0 the headers, column 0 the band
    // labels (the calendar printouts read them).
    virtual QList<QStringList> KarGridContents() const { return {}; }
    // The same texts for the week, Monday to Sunday, that holds the day, as the week view shows
    // them whichever view is shown (the weekly printout reads them).
    virtual QList<QStringList> KarWeekContents(const QDate &day) const
    {
        (void)day;
        return KarGridContents();
    }
};

// The scheduler card list's members besides Kartoteka.
class SchedulerCards : public virtual Kartoteka {
public:
    // Moves the current note to today + dni (today from the caller).
    virtual void ZmienDate(int dni) { (void)dni; }
    // Gives the current note the status of item `index` of the main window's status menu.
    virtual void ZmienStatus(int index) { (void)index; }
};

}  // namespace kv::shell

Q_DECLARE_METATYPE(kv::shell::MarkedRows)
