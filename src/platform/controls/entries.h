#pragma once

// What the bound list controls show: entries of a code and a text, read from a query of the open
// database or from a value list written in the form. No widgets here.

#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace kv::controls {

// One entry of a list control. A null (invalid) code is the empty choice; an empty text code is
// an entry of its own ("" is not Null).
struct Entry {
    QVariant code;
    QString text;
};

// Where a list control takes its entries from: either a query whose first column is the code and
// whose second is the text (a query of one column gives the code as the text), run with bound
// values on the database; or a value list "LIST " + code;text pairs separated by "|" (a pair
// without ";" is its own code and text; a trailing "|" adds no entry).
struct EntrySource {
    QString sql;
    db::Params params;
    db::Database *database = nullptr;

    // True when sql is a value list.
    bool isValueList() const;
    // The entries, in the query's order. A query without a database, or without an open one,
    // gives none; a failing query raises db::Error.
    QList<Entry> load() const;
};

// The entries of a value list ("LIST O;Otrzymana|W;Wysłana|").
QList<Entry> parseValueList(const QString &list);

// Codes compare by their text ("3" matches 3); a date matches the same date as a date or as
// 'YYYY-MM-DD' or "dd.MM.yyyy" text; Null matches only Null.
bool sameCode(const QVariant &a, const QVariant &b);

// The index of the entry with that code or text; -1 when none has it.
qsizetype findCode(const QList<Entry> &entries, const QVariant &code);
qsizetype findText(const QList<Entry> &entries, const QString &text);

// The codes of a list of ticked codes, each followed by ";" ("3;13;"); empty pieces are skipped.
QStringList splitCodes(const QString &value);

}  // namespace kv::controls
