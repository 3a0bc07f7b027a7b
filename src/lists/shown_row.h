#pragma once

// The row a window showed, for a table whose rows keep no identity of their own and whose key can
// come back after a delete (a code or symbol typed by the user): its rowid and its values as read
// when the window showed it. A write of the window finds the row by that rowid inside its
// transaction and writes only where it holds the values shown: a row deleted since, and another
// saved under its key, is told apart from it by the rowid, and a change saved since by the values.
// No widgets here.

#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <utility>

namespace kv::lists {

struct ShownValues {
    QString columns;      // the columns read: "*" for all, or those the window shows and writes
    QVariantList values;  // the rowid, then those columns of the row; empty: no row
    bool isNull() const { return values.isEmpty(); }
    qint64 rowid() const { return values.isEmpty() ? 0 : values.constFirst().toLongLong(); }
    bool operator==(const ShownValues &) const = default;
};

// The row of `table` that "WHERE ..." (`where`, the program's own text, with its values in
// `params`) finds first, with its `columns` (the program's own list); null when none. Read before
// the window reads the fields it shows: a save between the two reads is told once too often, never
// missed. Database errors are thrown.
ShownValues readShownRow(db::Database &database, const QString &table, const QString &where, const db::Params &params,
                      const QString &columns = QStringLiteral("*"));
// The row stored now under the rowid of `shown`; null when none. Database errors are thrown.
ShownValues readShownRowAgain(db::Database &database, const QString &table, const ShownValues &shown);

enum class ShownFate {
    Same,     // stored as shown
    Gone,     // deleted since (another row may hold its key now)
    Changed,  // saved since by another user or in another window
};
ShownFate shownFate(const ShownValues &shown, const ShownValues &stored);

// The columns a window writes, for readShownRow: the names of `fields` (the program's own).
QString shownColumns(const QList<std::pair<QString, QVariant>> &fields);

// A write on the row a window showed, checked in the write's transaction.
struct ShownCheck {
    ShownValues shown;   // as the window showed it; null: not compared
    ShownValues agreed;  // a version saved since that the user agreed to write over
    // Set by holds() where the row is stored neither as shown nor as agreed: nothing is written.
    std::optional<ShownFate> fate;
    ShownValues stored;        // the row as holds() found it stored
    ShownValues writtenValues;  // the row as written(): the row shown once the write is committed

    // In the write's transaction, before it writes: false where the row of `table` is not stored
    // as shown nor as agreed (`fate` and `stored` tell how it is). Database errors are thrown.
    bool holds(db::Database &database, const QString &table);
    // In the write's transaction, once it wrote: reads the row as written.
    void written(db::Database &database, const QString &table);
    // Once the write's transaction is committed: the row as written becomes the row shown.
    void committed();
};

// What the user is told, in the words of the editors, about the row named by `subject` ("Wpis
// VAT", "Użytkownik AB": a masculine noun): deleted since it was shown, nothing changed;
QString shownDeletedMessage(const QString &subject);
// saved since, nothing changed (a delete);
QString shownSavedMessage(const QString &subject);
// saved since: whether to write the window's changes over that save.
QString shownSavedQuestion(const QString &subject);

}  // namespace kv::lists
