#pragma once

// The statement behind every report template: the rows its layout binds by position, the company
// header lines and the filter text printed under the title. List templates extend the query of
// the list window they were printed from (kept as parts: columns, tables, conditions, order);
// the reports have statements of their own. Every value is bound; only the program's own column
// and table texts are written into the SQL. No widgets here.

#include "platform/db/database.h"
#include "platform/grid/list_query.h"
#include "reports/report_params.h"
#include "reports/stepped_rows.h"
#include "shell/kartoteka.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace kv::reports {

// The statement of a template with its bound values, the header lines and the filter text;
// an empty statement for a template that has none.
// The rows of a printout of rows its user marked one by one: each is printed, or nothing goes
// out and the user is told what became of it (marked_rows.h).
struct MarkedCheck {
    QString identityColumn;  // what holds a row's identity in the statement ("kvkor.Ident")
    QList<shell::MarkedRow> rows;
    QString window;  // the list the rows were marked in ("karKVKOR")
};

struct ReportQuery {
    // The whole statement, and the same in the parts a read in steps is made of (stepped_rows.h).
    QString sql;
    db::Params values;
    grid::SteppedStatement rows;
    QStringList headerLines;
    QString filterText;
    bool parameterFailed = false;
    // Set where the printout is of marked rows that carry their identities.
    std::optional<MarkedCheck> marked;
    // The printer takes the first page alone: the envelopes of one entry's contractor, one per
    // representative, go as one envelope.
    bool firstPageOnly = false;
};

// A list window's query as it stands, with the description of its filter.
struct ListSource {
    grid::ListQuery query;
    QString filterDescription;
};

// The parts of a list's query: "SELECT" with its columns and tables, its conditions with their
// values, and "ORDER BY" with its order (empty for none).
QString SqlSelectPart(const grid::ListQuery &query);
grid::Condition SqlWherePart(const grid::ListQuery &query);
QString SqlOrderPart(const grid::ListQuery &query);

// What a statement is built from.
struct ReportInput {
    db::Database *database = nullptr;
    ReportParams *params = nullptr;  // read back from the grid; RPUPO's typed name gains its "*"
    // The opener's ParRap1 to ParRap8 by number; invalid when left out.
    std::function<QVariant(int number)> parRap;
    // The identity of the opener's current row as its list read it, where it read one.
    std::optional<qint64> currentIdentity;
    // The query of the open list window of that name ("karKVKOR"); nothing when it is not open.
    std::function<std::optional<ListSource>(const QString &windowName)> list;
    QDate today;  // days past a deadline or payment date
};

// The statement of the template. A parameter that cannot become a condition sets
// parameterFailed and the filter text "błąd parametru: " + its title.
ReportQuery RepStatement(ReportInput &input, const QString &templateName);

// The kind of a correspondence register ("O" incoming, "W" outgoing); empty for none.
QString RepCorrespondenceKind(db::Database &database, qint64 registerId);


}  // namespace kv::reports
