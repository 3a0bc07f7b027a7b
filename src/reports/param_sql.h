#pragma once

// The report parameters as SQL: the conditions of the "WHERE" parameters with their values
// bound, the order of the "ORDER" and "SORT" parameters, and the filter description a report
// prints in its header. No widgets here.

#include "platform/db/database.h"
#include "reports/report_params.h"

#include <QString>

#include <functional>
#include <optional>

namespace kv::reports {

struct ParamSql {
    QString conditions;   // joined with " AND "; no "WHERE" in front; empty for none
    db::Params values;    // bound to the conditions' "?" in order
    QString order;        // "ORDER BY " + the chosen columns and direction; empty for none
    QString description;  // "Title op text" joined with "; "
    bool failed = false;  // a parameter could not be turned into a condition
};

// The sort key of the document a NUMDOK parameter names (year, two-digit month, five-digit
// number); nothing when there is no such document.
using DocumentKey = std::function<std::optional<QString>(const ReportParam &param)>;

// Turns the read-back parameters into SQL. An empty Operator becomes "=" in the table. Values are
// bound, never spliced: numbers as numbers ("True"/"False" as a test "<> 0"/"= 0"), texts as
// texts (LIKE with the user's "*" and "?" as wildcards and a literal "%" or "_" escaped), dates
// from Value as 'YYYY-MM-DD'. ORDER takes only a code of its own value list and SORT only "ASC"
// or "DESC"; anything else falls back to the parameter's default. A value that cannot be turned
// into its condition fails the whole result with the description "błąd parametru: " + Title.
ParamSql RepParamsToSql(ReportParams &params, const DocumentKey &documentKey);

}  // namespace kv::reports
