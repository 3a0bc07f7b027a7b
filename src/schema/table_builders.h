#pragma once

// Pieces that the register tables and their documents share.

#include "platform/db/table_def.h"

#include <QList>
#include <QString>

namespace kv::schema {

// The name of the computed column that holds the value of a document number's leading digits
// (val(Numer)): the lists order and seek on it, numbering finds the last number with it.
inline constexpr const char16_t *kNumberValue = u"NumerVal";
db::ColumnDef numberValue();

// The column that tells a register's document from another stored since under its number: given
// once, at the row's insert, carried over by the document's own saves, never given to another
// row (db::ColumnType::Identity). Numbers, and rowids, come back after a delete; this does not.
inline constexpr const char16_t *kRowIdentity = u"Ident";
db::ColumnDef rowIdentity();
// The column of a row's version (db::ColumnType::Version): the engine gives the row a new one at
// its insert and at every write of it, so that a command finds whether the row it acts on was
// written since its list read it by one number read with the page.
inline constexpr const char16_t *kRowVersion = u"Wersja";
db::ColumnDef rowVersion();
// The documents of a table by their identity: a save finds a document moved to another register
// since it was loaded, or learns that it is gone, by one seek.
db::IndexDef identityIndex(const QString &table);

// The indexes of a register's documents: the list of a register (newest first, on the whole
// list key, so a page deep in a month is sought as fast as the first), with the last number of
// a month and the closed-month test; the last number of a year; the highest number of the
// register; the date for reports and day closing.
QList<db::IndexDef> documentIndexes(const QString &table, const QString &registerColumn);

// A register's documents in the order of their numbers' values over every month: the list of a
// register in number order seeks on it.
db::IndexDef numberOrderIndex(const QString &table, const QString &registerColumn);

// A register's documents in the order of their dates (the list's "Data rejestru" order): over
// every month, and within a month, each date's documents in the order of their numbers.
QList<db::IndexDef> dateOrderIndexes(const QString &table, const QString &registerColumn);

// A document's reference to its register: a register is deleted only after its documents.
db::ForeignKeyDef registerReference(const QString &registerColumn, const QString &registerTable);

// A register's name, unique within its table.
db::IndexDef uniqueRegisterName(const QString &table);

}  // namespace kv::schema
