#pragma once

// Pieces that the register tables and their documents share.

#include "platform/db/tabledef.h"

#include <QList>
#include <QString>

namespace kv::schema {

// The indexes of a register's documents: the list of a month (with its last number and the
// closed-month test), the last number of a year, and the date for reports and day closing.
QList<db::IndexDef> documentIndexes(const QString &table, const QString &registerColumn,
                                    const QString &numberColumn = QStringLiteral("Numer"));

// A document's reference to its register: a register is deleted only after its documents.
db::ForeignKeyDef registerReference(const QString &registerColumn, const QString &registerTable);

// A register's name, unique within its table.
db::IndexDef uniqueRegisterName(const QString &table);

}  // namespace kv::schema
