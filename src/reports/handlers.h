#pragma once

// The format handlers of the report layouts: the company logo in the page header of every
// layout, the transfer form of the purchase documents, their list of attached files and the
// envelope's frame and postage-paid signature.

#include <QString>

namespace kv::db {
class Database;
}

namespace kv::reports {

class ReportLayout;

// Connects the handlers that the layout's name calls for.
void installHandlers(ReportLayout &layout);

// The names of the files attached to a purchase document, in the order they were attached,
// joined by ", "; empty when it has none.
QString ListaZalacznikow(db::Database &database, qint64 registerId, const QString &number);

}  // namespace kv::reports
