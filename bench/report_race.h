#pragma once

// bench_report --race [entries] [runs]: the correspondence list report of an incoming register,
// limited by "Od numeru" and "Do numeru" and listed by the contractor (an order taken from spans of row
// ids before the rows are read), exported to CSV `runs` times (10) while another process changes
// the register's entries one save after another: it moves an entry to another register, re-dates
// one into a later year, renumbers one past "Do numeru", changes one's subject; and before each
// export it adds an entry of the register (the file's last row), which it deletes once the
// export prints its first row, entering one in the other register, which takes the freed row id. Per export: the rows printed and those the statement
// does not give as they stand (moved, re-dated, renumbered, the other register's entry), which
// must be none.

#include "platform/report/row_source.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace kv::bench {

// A row printed: its number and date as the report read them; `again` when the layout started
// again and this is the first row of its new pass.
using Printed = std::function<void(bool again, const QString &number, const QVariant &date)>;

// The rows of `rows` passed on as the layout reads them, each told to `printed` by the columns
// `numberColumn` and `dateColumn`.
std::unique_ptr<report::RowSource> recordedRows(std::unique_ptr<report::RowSource> rows, int numberColumn, int dateColumn,
                                                Printed printed);

// Exports the report of `path` limited to the register's numbers `from` to `to`, telling each row
// printed; false when the export failed.
using ExportReport = std::function<bool(const QString &path, const QString &from, const QString &to, const Printed &printed)>;

// The race: `make` makes the file of `entries` entries a register.
int raceMode(int argc, char **argv, const std::function<void(const QString &path, int entries)> &make,
             const ExportReport &exportReport);

}  // namespace kv::bench
