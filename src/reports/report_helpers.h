#pragma once

// Small services of the print dialog and the print run: the calendar's grid copied into the
// table its printouts read, the shipment kind of a correspondence entry, the print passes, and
// the steps a procedure passes over when they fail. No widgets here.

#include "core/error_report.h"
#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>

namespace kv::reports {

// Runs one step of a procedure whose failing steps are passed over (a setting that keeps its
// value, a list that stays shorter, a remembered choice not written): the failure goes to the
// program's log under the name of the procedure that called.
// (`__builtin_FUNCTION` rather than std::source_location, which clang 14 does not have.)
template <class Step> void skipping(Step step, const char *procedure = __builtin_FUNCTION())
{
    try {
        step();
    } catch (const std::exception &) {
        core::ErrorSkipped(QString::fromUtf8(procedure));
    }
}

// Rewrites `rptmp` from the calendar grid's cells: row 0 holds the headers and is skipped; each
// later row gives `lp` (its number from 1), `nazwa` (column 0, the band label), `Pn` (column 1)
// and `Wt` to `Nd` (columns 2 to 7, as far as the row has them; later columns are not copied).
// The table is the connection's own temporary `rptmp`, which hides the database's table of that
// name for this connection: two programs printing at once each read their own rows, and a
// read-only database prints as well. A failing write raises db::Error; the rows written before
// it stay.
void GridPRTERToTab(db::Database &database, const QList<QStringList> &grid);

// The name of the shipment kind of the correspondence entry with that register id and number;
// empty when there is no such entry or it has no shipment kind.
QString RepShipmentKind(db::Database &database, const QString &registerId, const QString &number);

// The print passes of a catalogue code ("drukuj" or "podglad"): one for every code of this
// program, and each pass runs.
int RepPassCount(const QString &catalogueCode, const QString &action);
bool RepDocParams(const QString &catalogueCode, int pass);

}  // namespace kv::reports
