#include "lists/grid_search.h"

#include "platform/db/database.h"
#include "platform/grid/copy_text.h"

namespace kv::lists {

QString searchText(const QVariant &value, const grid::ListColumn &column)
{
    if (value.isNull() || !value.isValid())
        return {};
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
        if (!text.isNull() && text.contains(needle, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

SearchResult searchRows(db::Database &database, const grid::ListQuery &query, bool fromStart, const QVariantList &after,
                        const QList<int> &fields, const QString &needle,
                        const std::function<bool(const QVariantList &key)> &step, int pageSize)
{
    const qsizetype termStart = query.orderItemStart();
    const qsizetype termCount = query.orderTerms().size();
    const qsizetype keyStart = query.keyItemStart();
    bool hasAfter = !fromStart;
    QVariantList seek = after;
    SearchResult result;
    while (true) {
        db::Params params;
        const QString sql = query.pageSql(hasAfter, seek, pageSize, params);
        int read = 0;
        bool done = false;
        database.forEachRow(sql, params, [&](const QVariantList &row) {
            ++read;
            seek = row.mid(termStart, termCount);
            const QVariantList key = row.mid(keyStart, query.key.size());
            if (rowMatches(row, query.columns, fields, needle)) {
                result = {SearchResult::Outcome::Found, key};
                done = true;
            } else if (step && !step(key)) {
                result = {SearchResult::Outcome::Stopped, key};
                done = true;
            }
            return !done;
        });
        if (done)
            return result;
        if (read < pageSize)
            return {};
        hasAfter = true;
    }
}

}  // namespace kv::lists
