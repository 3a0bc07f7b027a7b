/*
 * Searches a list by turning each field into text and looking for the needle in it. searchRows
 * hands rowMatches to the list's findFrom, which does the walking, and translates its answer into
 * a SearchResult.
 */
#include "lists/grid_search.h"

#include "platform/grid/copy_text.h"

namespace kv::lists {

QString searchText(const QVariant &value, const grid::ListColumn &column)
{
    if (value.isNull() || !value.isValid())
        return {};
    // The value's type goes before the column's format, so a real number in an amount column is
    // also written this way. Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives 0,3.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15).replace(u'.', u',');
    if (column.format == u"#,##0.00")
        return grid::plainAmount(value.toLongLong());
    if (column.format == u"dd.MM.yyyy")
        return grid::formatValue(value, column.format);
    return value.toString();
}

bool rowMatches(const QVariantList &row, const QList<grid::ListColumn> &columns, const QList<int> &fields,
                const QString &needle)
{
    for (int i : fields) {
        if (i < 0 || i >= row.size() || i >= columns.size())
            continue;
        const QString text = searchText(row.at(i), columns.at(i));
        // The null test matters for an empty needle, which Qt finds in a null text too.
        if (!text.isNull() && text.contains(needle, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

SearchResult searchRows(grid::ListModel &list, int from, const QList<int> &fields, const QString &needle,
                        const std::function<bool(const QVariantList &key)> &step, const std::function<bool()> &reading)
{
    const QList<grid::ListColumn> columns = list.query().columns;
    // Without a step callback the walk goes on after every row.
    const grid::ListModel::Found found = list.findFrom(
        from, [&](const QVariantList &row) { return rowMatches(row, columns, fields, needle); },
        [&step](const QVariantList &key) { return !step || step(key); }, reading);
    switch (found.how) {
    case grid::ListModel::Found::How::Matched:
        return {SearchResult::Outcome::Found, found.key};
    case grid::ListModel::Found::How::Stopped:
        return {SearchResult::Outcome::Stopped, found.key};
    case grid::ListModel::Found::How::End:
        break;
    }
    // The end of the list gives the default result: End with an empty key.
    return {};
}

}  // namespace kv::lists
