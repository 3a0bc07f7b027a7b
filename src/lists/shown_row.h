#pragma once

// The row a window showed, for a table whose rows keep no identity of their own and whose key can
// come back after a delete (a code or symbol typed by the user): its rowid and its values as read
// when the window showed it. A write of the window finds the row by that rowid inside its
// transaction and writes only where it holds the values shown: a row deleted since, and another
// saved under its key, is told apart from it by the rowid, and a change saved since by the values.
// No widgets here.

#include "platform/db/database.h"

#include <QString>
#include <QVariantList>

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

// What the user is told, in the words of the editors, about the row named by `subject` ("Wpis
// VAT", "Użytkownik AB": a masculine noun): deleted since it was shown, nothing changed;
QString shownDeletedMessage(const QString &subject);
// saved since, nothing changed (a delete);
QString shownSavedMessage(const QString &subject);
// saved since: whether to write the window's changes over that save.
QString shownSavedQuestion(const QString &subject);

}  // namespace kv::lists
