#pragma once

// The entries of a list too long to read whole (a register's document numbers, the addressees of
// every contractor): read a page at a time in the list's order, each page a statement of its own
// that resumes after (or before) the last entry read, as the user scrolls or types. Nothing is
// read up front, no statement reads more than a page or a bounded step, and memory holds only
// what was asked for. No widgets here.

#include "platform/grid/list_query.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::grid {

// One entry: its code (the value chosen), the text shown, and its place in the list's order (the
// values a read resumes from; what they are is the list's own).
struct PagedEntry {
    QVariant code;
    QString text;
    QVariantList place;
};

class EntryPages {
public:
    virtual ~EntryPages() = default;
    // Up to `limit` entries after the entry at `from` (backwards: before it, the nearest first);
    // without `from`, from the first entry (backwards: from the last).
    virtual QList<PagedEntry> read(const std::optional<QVariantList> &from, bool backwards, int limit) const = 0;
    // The entry of that code; none when the list holds none.
    virtual std::optional<PagedEntry> find(const QVariant &code) const = 0;
    // The first entry after the one at `from` (from the first entry without `from`) whose text
    // begins with `typed`, letter case aside, going on from the list's top when none after it
    // does; none when no entry's text begins so.
    virtual std::optional<PagedEntry> search(const QString &typed, const std::optional<QVariantList> &from) const = 0;
};

// Whether `text` begins with `typed`, letter case aside: the entry a typed text finds.
bool beginsWithTyped(const QString &text, const QString &typed);

// A list given as the parts of a list query: the code is its key (one expression), the text its
// first column, the order the query's order over an index that serves it (each term never Null).
// `searchColumn`, when given, is a text column that an index holds in its own order after the
// values the conditions fix (the number in a register's key): the entries a typed text finds are
// sought on it, as a range of the texts that begin with it.
struct PagedList {
    ListQuery query;
    QString searchColumn;
};

class QueryPages final : public EntryPages {
public:
    QueryPages(db::Database &database, PagedList list);

    QList<PagedEntry> read(const std::optional<QVariantList> &from, bool backwards, int limit) const override;
    std::optional<PagedEntry> find(const QVariant &code) const override;
    // Where few entries begin with the typed text, those are read on the search column (one
    // statement of at most a chunk's rows) and the nearest after `from` in the list's order taken,
    // else the first. Where many do (or without a search column), the list is walked from `from`
    // on in steps, each a statement that reads the list's index up to the first entry that begins
    // with it, and then from the top up to `from`.
    std::optional<PagedEntry> search(const QString &typed, const std::optional<QVariantList> &from) const override;

    // The entries a step of the walk reads at most, and the entries of the typed text read on the
    // search column. For tests.
    void setSearchSteps(int step, int chunk);

private:
    QStringList items() const;
    PagedEntry entryOf(const QVariantList &row) const;
    // Whether the place `a` comes before `b` in the list's order.
    bool before(const QVariantList &a, const QVariantList &b) const;
    // The first entry after `after` (from the top without it), and not after `until`, whose text
    // begins with `typed`.
    std::optional<PagedEntry> walk(const QString &typed, const std::optional<QVariantList> &after,
                                   const std::optional<QVariantList> &until) const;
    // The column whose text a typed text is matched with in the statements.
    QString textColumn() const;

    db::Database &m_database;
    PagedList m_list;
    QList<OrderTerm> m_terms;
    int m_step = 50000;
    int m_chunk = 2000;
};

// How SQLite's ORDER BY compares two values: Null first, then numbers by value, then texts in the
// Polish order (or their plain order), then anything else as text.
int compareOrderValues(const QVariant &a, const QVariant &b, bool polish = true);

}  // namespace kv::grid
