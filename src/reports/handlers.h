#pragma once

// The format handlers of the report layouts: the company logo in the page header of every
// layout, the transfer form of the purchase documents, their list of attached files and the
// envelope's frame and postage-paid signature.

#include <QString>

#include <functional>

namespace kv::db {
class Database;
}
namespace kv::report {
class Report;
}

namespace kv::reports {

class ReportLayout;

// Connects the handlers that the layout's name calls for.
void installHandlers(ReportLayout &layout);

// A handler that failed while the pages were laid out left its instance as it stood; this
// reports the first failure once through `errorShow` (the layout's name and ":Format") and
// forgets it.
void reportHandlerFailure(report::Report &report, const std::function<void(const QString &)> &errorShow);

// The names of the files attached to a purchase document, in the order they were attached,
// joined by ", "; empty when it has none.
QString ListaZalacznikow(db::Database &database, qint64 registerId, const QString &number);

}  // namespace kv::reports
