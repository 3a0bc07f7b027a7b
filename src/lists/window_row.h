#pragma once

// The row a window of one row showed (a register's parameters, a user of the users window), as its
// write checks it in the write's transaction, on the check of every shown row
// (shown_row_check.h): the window keeps the row with the version it read; its write finds that
// row stored in that version, or in the version saved since that its user agreed to write over,
// and writes nothing elsewhere. No widgets here.

#include "lists/shown_row_check.h"

#include <QString>

#include <optional>

namespace kv::lists {

struct WindowRow {
    ShownRowCommand command;  // the database, and how the messages name and title it
    std::optional<ShownRow> shown;  // as the window showed it; nothing: no stored row shown
    RowVersion agreed;        // a version saved since that the user agreed to write over
    // Set by holds() where the row is not stored as shown nor as agreed: nothing is written.
    std::optional<StoredRow> notAsShown;

    // Reads the row to show (readRowToShow: `table` keyed by rowid, the row "WHERE ..." finds),
    // before the window reads the fields it shows; the messages name it by `name`. Database errors
    // are thrown.
    void read(const VersionedTable &table, RowKind kind, const QString &where, const db::Params &params,
              const QString &name = {});
    // In the write's transaction, before it writes: false where the row is not stored as shown
    // nor as agreed (`notAsShown` tells how it is). Database errors are thrown.
    bool holds();
    // In the write's transaction, once it wrote: reads the row as written.
    void wrote();
    // Once the write's transaction is committed: the row as written is the row shown, and nothing
    // is agreed any more.
    void committed();
    // What the user is told of the row not stored as shown, ending in `notDone`.
    QString message(const QString &notDone) const;
    bool gone() const;  // not stored as shown, and deleted since

private:
    RowVersion m_written;
};

}  // namespace kv::lists
