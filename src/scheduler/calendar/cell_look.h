#pragma once

// What a note's cell says and how it looks: its text, the weekend and holiday colours of a new
// row, and the colours and font styles of a note by its status, kind, register and owner.

#include "scheduler/calendar/view_layout.h"

#include "lists/row_version.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <array>
#include <functional>
#include <optional>

namespace kv::scheduler {

struct TerminarzUstawienia;

// A colour as the settings number it: 0x00BBGGRR, or a system colour (0x80000000 + its index,
// negative as a 32-bit number). The window turns it into a colour of its palette.
using ColourCode = qint64;
constexpr ColourCode systemColour(int index) { return ColourCode(qint32(0x80000000u | quint32(index))); }
inline constexpr ColourCode kWindowColour = systemColour(5);
inline constexpr ColourCode kWindowTextColour = systemColour(8);
inline constexpr ColourCode kHighlightColour = systemColour(13);
inline constexpr ColourCode kHighlightTextColour = systemColour(14);
inline constexpr ColourCode kButtonColour = systemColour(15);
inline constexpr ColourCode kButtonShadowColour = systemColour(16);
inline constexpr ColourCode kButtonTextColour = systemColour(18);

// The look of one cell. A colour left unset is the grid's own: window text on the window
// background.
struct CellLook {
    std::optional<ColourCode> text;
    std::optional<ColourCode> back;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool alignLeft = false;  // left-aligned and vertically centred

    bool operator==(const CellLook &) const = default;
};

// The look of a label or header cell, of today's header and of the current hour's label.
inline CellLook buttonLook() { return {kButtonTextColour, kButtonColour}; }
inline CellLook todayLook() { return {kHighlightTextColour, kButtonShadowColour}; }
// A cell marked by "Zaznacz wiersze", and the test of it.
inline CellLook highlightLook() { return {kHighlightTextColour, kHighlightColour}; }
inline bool highlighted(const CellLook &w)
{
    return w.text == kHighlightTextColour && w.back == kHighlightColour;
}

// One row of a note query, in the query's column order. Null fields are null variants.
struct CalendarNote {
    qint32 indrte = 0;
    QString numer;
    QDate data;
    QVariant godz;         // "HH:MM:SS"
    QVariant tresc;
    QVariant uwagi;
    qint32 indstt = 0;
    QVariant statusName;
    QVariant indrnt;
    QVariant kindName;
    QVariant indoso;
    QVariant czasTrw;
    // The stored row as the query read it, by which a command tells that the note it acts on is
    // still the one shown, as shown.
    lists::RowVersion version = {};

    // The seconds of the day of the note's time; nothing without a time.
    std::optional<int> seconds() const;
};

// The select list and joins every note query of the calendar shares; notes whose status is not in
// the dictionary never show. The note's stored row comes after the fields the calendar shows.
QString noteQuery();
CalendarNote noteFromRow(const QList<QVariant> &row);
// The notes `sql` (noteQuery() with its condition and order) reads with `params`, each with the
// version of its stored row read in the same statement. Throws db::Error.
void forEachCalendarNote(db::Database &database, const QString &sql, const db::Params &params,
                         const std::function<void(CalendarNote &&note)> &note);

// The cell text: the time "hh:mm " unless the row's label says it already (always with
// "Zawsze godzina"), the content, " - " and the remarks, " [" status "] ".
QString NoteCellText(const CalendarNote &n, const QString &label, const TerminarzUstawienia &u);

// A colour setting as a number, when it names a colour: not "0" or "1" and a number at all.
std::optional<ColourCode> settingColour(const QString &text);

// The day cells of a new row (columns 1 to the last): left-aligned; in the week view Saturday
// and Sunday in their colours and every holiday (flag k for column k + 1) in Sunday's.
void ColourDayColumns(QList<CellLook> &days, ViewKind view, const TerminarzUstawienia &u,
                      const std::array<bool, 7> &holidays);

// Who looks at the notes and which background register is shown with the active one.
struct LookContext {
    const TerminarzUstawienia *settings = nullptr;
    qint32 backgroundRegister = 0;   // TerPodRejestr
    qint32 backgroundColour = 1;     // TerPodKolor
    QString user;      // CurrentUser.Indoso
};

// The look of a note's cell: text colour and styles by status, back colour by kind, over it the
// background register's and over that another user's. Gives the duration the cell spreads over
// the following bands: the note's own when its kind coloured the cell, otherwise 0.
float FormatNoteCell(CellLook &w, const CalendarNote &n, const LookContext &k);

}  // namespace kv::scheduler
