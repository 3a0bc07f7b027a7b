#pragma once

// The addressees the export dialog offers: every representative and every contractor with an
// e-mail address, the address as the code and "name [address]" as the text (schema/addressees.h),
// in the Polish order of the text (letter case aside), each address and text shown once, where it
// first comes in that order.
// Read a page at a time: each table's page is sought on its index of that text from where the
// last page ended, and the two are merged, so a page reads no more than its own rows and nothing
// is read before the user opens the list.

#include "platform/grid/entry_pages.h"

namespace kv::db {
class Database;
}

namespace kv::reports {

class ExportAddressees final : public grid::EntryPages {
public:
    explicit ExportAddressees(db::Database &database) : m_database(database) {}

    // An entry's place: its text, its table (0 the representatives, 1 the contractors, which
    // follow them at an equal text), its rowid and its address.
    QList<grid::PagedEntry> read(const std::optional<QVariantList> &from, bool backwards, int limit) const override;
    // The first entry of that address in the list's order.
    std::optional<grid::PagedEntry> find(const QVariant &code) const override;
    // The entries that begin with a text lie together in the list's order: the first of them
    // after `from`, else the first of them.
    std::optional<grid::PagedEntry> search(const QString &typed, const std::optional<QVariantList> &from) const override;

private:
    // Up to `limit` rows of one table after `from` (backwards: before it), in its order.
    QList<grid::PagedEntry> readTable(int table, const std::optional<QVariantList> &from, bool backwards, int limit) const;

    // Whether an entry of the same address and text, as they stand, comes before `e` in the list's
    // order. `earlier` is the place just before it where that is `known` (none: `e` is the first).
    bool shownBefore(const grid::PagedEntry &e, const std::optional<QVariantList> &earlier, bool known) const;

    db::Database &m_database;
};

}  // namespace kv::reports
