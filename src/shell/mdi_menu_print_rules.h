#pragma once

// Rules of the main window's print, report, layout and scheduler commands that need no
// widgets: which report a list window prints with which parameters, the report menu, the
// questions of "Zapamiętaj wygląd okna" and the days of the scheduler's date moves.

#include "shell/report_service.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace kv::shell {

class Kartoteka;

// The ids of the active registers the printouts are limited to.
struct ActiveRegisterIds {
    qint32 kor = 0;
    qint32 zak = 0;
    qint32 upo = 0;
};

// The printout of the active child window with that caption ("Korespondencja", "Kalendarz",
// ...), its parameters read from the window's grid; nothing for any other caption. A window
// that offers no grid gives empty values.
std::optional<ReportRequest> printRequest(const QString &caption, const Kartoteka *window,
                                          const ActiveRegisterIds &registers);

// The report of an entry of the "&Raport" menu ("mnuRapKarKor", ...); nothing for other names.
std::optional<ReportRequest> reportMenuRequest(const QString &entry);

// The days an entry of the scheduler's date menu ("mnuPrzesun0" ... "mnuPrzesun7") moves a note
// from `today`; nothing for other names. "mnuPrzesunPon" moves to the Monday of the next week
// when weeks begin on Sunday: 7 on a Monday, 2 on a Saturday, 8 on a Sunday.
std::optional<int> shiftDays(const QString &entry, const QDate &today);

// The question of "Zapamiętaj wygląd okna": of a list or picker, or of the calendar's grid.
QString layoutQuestion(bool calendar);

}  // namespace kv::shell
