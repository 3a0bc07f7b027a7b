#include "reports/export_addressees.h"

#include "platform/db/database.h"
#include "platform/db/functions.h"
#include "schema/addressees.h"

#include <algorithm>

namespace kv::reports {

namespace {

enum Table { Representatives = 0, Contractors = 1 };

struct Source {
    const char *table;
    const char16_t *text;
};

const Source kSources[] = {{"swpko", schema::kRepresentativeAddressee}, {"swkon", schema::kContractorAddressee}};

// The text as its table's index orders it.
QString ordered(const Source &source) { return u'(' + QString::fromUtf16(source.text) + QStringLiteral(") COLLATE PL"); }

// Whether the place `a` comes before `b`: by the text in the Polish order, the table, the rowid.
bool comesBefore(const QVariantList &a, const QVariantList &b)
{
    const int c = db::polishCompare(a.value(0).toString(), b.value(0).toString());
    if (c != 0)
        return c < 0;
    if (a.value(1).toInt() != b.value(1).toInt())
        return a.value(1).toInt() < b.value(1).toInt();
    return a.value(2).toLongLong() < b.value(2).toLongLong();
}

// A place before every entry of the text `text`.
QVariantList before(const QString &text) { return {text, -1, 0, QString()}; }

}  // namespace

QList<grid::PagedEntry> ExportAddressees::readTable(int table, const std::optional<QVariantList> &from, bool backwards,
                                                    int limit) const
{
    const Source &source = kSources[table];
    const QString text = ordered(source);
    QString sql = QStringLiteral("SELECT Email, ") + QString::fromUtf16(source.text) + QStringLiteral(", rowid FROM ")
                  + QString::fromLatin1(source.table) + QStringLiteral(" WHERE ") + QString::fromUtf16(schema::kHasAddress);
    db::Params params;
    if (from) {
        const int fromTable = from->value(1).toInt();
        // At an equal text the representatives come first.
        if (fromTable == table) {
            // The text sought on the index, the rows of the same text passed over by their rowids
            // (a comparison of the two as one row is no seek on an index of an expression).
            const QChar way = backwards ? u'<' : u'>';
            sql += QStringLiteral(" AND ") + text + way + QStringLiteral("= ? AND (") + text + way + QStringLiteral(" ? OR rowid ")
                   + way + QStringLiteral(" ?)");
            params << from->value(0) << from->value(0) << from->value(2);
        } else {
            const bool thisFirst = table < fromTable;
            sql += QStringLiteral(" AND ") + text
                   + (backwards ? (thisFirst ? QStringLiteral(" <= ?") : QStringLiteral(" < ?"))
                                : (thisFirst ? QStringLiteral(" > ?") : QStringLiteral(" >= ?")));
            params << from->value(0);
        }
    }
    const QString direction = backwards ? QStringLiteral(" DESC") : QString();
    sql += QStringLiteral(" ORDER BY ") + text + direction + QStringLiteral(", rowid") + direction + QStringLiteral(" LIMIT ?");
    params << limit;
    QList<grid::PagedEntry> out;
    m_database.forEachRow(sql, params, [&](const QVariantList &row) {
        const QString shown = row.value(1).toString();
        out << grid::PagedEntry{row.value(0), shown, {shown, table, row.value(2), row.value(0)}};
        return true;
    });
    return out;
}

bool ExportAddressees::shownBefore(const grid::PagedEntry &e, const std::optional<QVariantList> &earlier, bool known) const
{
    // The entries of one text, letter case aside, lie together: an entry after one of another text
    // (or the first of the list) begins its run, and none of its own address and text precedes it.
    if (known && (!earlier || earlier->value(1).toInt() < 0 || db::polishCompare(earlier->value(0).toString(), e.text) != 0))
        return false;
    const int table = e.place.value(1).toInt();
    for (int t = Representatives; t <= table; ++t) {
        const Source &source = kSources[t];
        // Sought on the table's index of the text, letter case aside; the text and the address
        // compared as they stand.
        QString sql = QStringLiteral("SELECT 1 FROM ") + QString::fromLatin1(source.table) + QStringLiteral(" WHERE ")
                      + QString::fromUtf16(schema::kHasAddress) + QStringLiteral(" AND ") + ordered(source)
                      + QStringLiteral(" = ? AND (") + QString::fromUtf16(source.text)
                      + QStringLiteral(") = ? COLLATE BINARY AND Email = ? COLLATE BINARY");
        db::Params params{e.text, e.text, e.code};
        if (t == table) {
            sql += QStringLiteral(" AND rowid < ?");
            params << e.place.value(2);
        }
        bool found = false;
        m_database.forEachRow(sql + QStringLiteral(" LIMIT 1"), params, [&found](const QVariantList &) {
            found = true;
            return false;
        });
        if (found)
            return true;
    }
    return false;
}

QList<grid::PagedEntry> ExportAddressees::read(const std::optional<QVariantList> &from, bool backwards, int limit) const
{
    QList<grid::PagedEntry> out;
    if (limit <= 0)
        return out;
    std::optional<QVariantList> at = from;
    const auto inOrder = [backwards](const QVariantList &a, const QVariantList &b) {
        return backwards ? comesBefore(b, a) : comesBefore(a, b);
    };
    while (out.size() < limit) {
        QList<grid::PagedEntry> merged;
        // Rows of a table that gave a whole page come up to its last one: beyond it, rows of that
        // table not read yet may come before those of the other.
        std::optional<QVariantList> horizon;
        for (int table : {Representatives, Contractors}) {
            const QList<grid::PagedEntry> rows = readTable(table, at, backwards, limit);
            merged += rows;
            if (rows.size() == limit && (!horizon || inOrder(rows.constLast().place, *horizon)))
                horizon = rows.constLast().place;
        }
        std::sort(merged.begin(), merged.end(),
                  [&](const grid::PagedEntry &a, const grid::PagedEntry &b) { return inOrder(a.place, b.place); });
        const auto withinHorizon = [&](qsizetype i) { return i < merged.size() && !(horizon && inOrder(*horizon, merged.at(i).place)); };
        for (qsizetype i = 0; i < merged.size() && out.size() < limit && withinHorizon(i); ++i) {
            const grid::PagedEntry &e = merged.at(i);
            // The entry just before it in the list's order: the one read before it going forwards,
            // the one read after it going backwards (unknown at the end of what was read).
            const bool shownEarlier = backwards ? shownBefore(e, withinHorizon(i + 1) ? std::optional(merged.at(i + 1).place)
                                                                                       : std::nullopt,
                                                              withinHorizon(i + 1))
                                                : shownBefore(e, at, true);
            at = e.place;
            if (!shownEarlier)
                out << e;
        }
        if (!horizon)
            break;
    }
    return out;
}

std::optional<grid::PagedEntry> ExportAddressees::find(const QVariant &code) const
{
    if (!code.isValid() || code.isNull() || code.toString().isEmpty())
        return std::nullopt;
    std::optional<grid::PagedEntry> first;
    for (int table : {Representatives, Contractors}) {
        const Source &source = kSources[table];
        m_database.forEachRow(QStringLiteral("SELECT Email, ") + QString::fromUtf16(source.text) + QStringLiteral(", rowid FROM ")
                                  + QString::fromLatin1(source.table) + QStringLiteral(" WHERE ")
                                  + QString::fromUtf16(schema::kHasAddress) + QStringLiteral(" AND Email = ? ORDER BY ")
                                  + ordered(source) + QStringLiteral(", rowid LIMIT 1"),
                              {code}, [&](const QVariantList &row) {
                                  const QString shown = row.value(1).toString();
                                  const grid::PagedEntry e{row.value(0), shown, {shown, table, row.value(2), row.value(0)}};
                                  if (!first || comesBefore(e.place, first->place))
                                      first = e;
                                  return false;
                              });
    }
    return first;
}

std::optional<grid::PagedEntry> ExportAddressees::search(const QString &typed, const std::optional<QVariantList> &from) const
{
    if (typed.isEmpty())
        return std::nullopt;
    // The texts that begin with the typed one come together from the typed text itself on (the
    // few that sort among them without beginning with it, a foreign accent for another, are
    // passed over).
    const auto firstFrom = [&](const QVariantList &place) -> std::optional<grid::PagedEntry> {
        for (const grid::PagedEntry &e : read(place, false, 20)) {
            if (grid::beginsWithTyped(e.text, typed))
                return e;
        }
        return std::nullopt;
    };
    if (from && db::polishCompare(from->value(0).toString(), typed) >= 0) {
        if (std::optional<grid::PagedEntry> e = firstFrom(*from))
            return e;
    }
    return firstFrom(before(typed));
}

}  // namespace kv::reports
