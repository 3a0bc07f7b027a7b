// The list model's kept order: the list read whole here and kept as its rows' ids in order (a
// short list filtered on a joined table read at once with its first page), the pages read by
// those ids, and the ids given back.
#include "platform/grid/list_model.h"

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/grid/list_model_parts.h"

#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace kv::grid {

namespace {

// Ids kept for an earlier list that are given back at once when a short list is kept: a few pages
// of memory, freed in microseconds.
constexpr size_t kIdsFreedHere = 16384;

// The most rows a kept order's read whole (in one statement) may end with within a step's time.
constexpr qint64 kReadWholeAtMost = 8000;

// A search down a kept order reads its rows in runs, each in its ids' order: the first run short,
// so that a row found near the start comes at once, each next one twice as long up to the last
// size (a run's rows hold their keys meanwhile, about a hundred bytes a row). A run is read in
// statements of its own, each of this many rows, so that no other user's save waits long.
constexpr size_t kFirstRun = 256;
constexpr size_t kLongestRun = 65536;
constexpr size_t kRunRowsAStatement = 1024;

}  // namespace

QString ListModel::keptSql(db::Params &params) const
{
    return shapeText(m_texts.kept, [this](db::Params &p) { return m_query.keptSql(p); }, params);
}

SteppedStatement ListModel::keptStatement() const
{
    if (!m_texts.keptJoins)
        m_texts.keptJoins = m_query.keptJoins().join(u' ');
    SteppedStatement s;
    s.table = m_query.from;
    s.joins = *m_texts.keptJoins;
    s.where = m_where;
    for (const OrderTerm &t : std::as_const(m_terms))
        s.order << SteppedTerm{t.expression, t.descending, {}, t.notNull};
    s.fixed = m_query.fixed;
    // A filter on the first table's rows themselves: the conditions on the expressions they hold
    // to one value alone (the register, the month), which the index of the list's order seeks,
    // tell the stepped reader how much of the table the filter goes through. A filter naming a
    // joined table is read from that table's side as before.
    if (m_countAfterFirstPage && !m_texts.indexedConditions) {
        m_texts.indexedConditions.emplace();
        static const QRegularExpression column(QStringLiteral("\\b\\w+\\.\\w+\\b"));
        bool filtered = false, joined = false;
        for (qsizetype i = 0; i < m_query.conditions.size(); ++i) {
            const Condition &c = m_query.conditions.at(i);
            QString rest = c.sql;
            for (const QString &f : std::as_const(m_query.fixed))
                rest.replace(f, QString(), Qt::CaseInsensitive);
            if (!rest.contains(column)) {
                m_texts.indexedConditions->append(i);
                continue;
            }
            filtered = true;
            ListQuery one = m_query;
            one.conditions = {c};
            db::Params ignored;
            joined = joined || one.estimateSql(ignored).isEmpty();
        }
        m_texts.filterOnFirstTable = filtered && !joined;
    }
    if (m_countAfterFirstPage && m_texts.filterOnFirstTable) {
        QList<Condition> indexed;
        for (const qsizetype i : std::as_const(*m_texts.indexedConditions))
            indexed << m_query.conditions.at(i);
        s.indexed = allOf(indexed);
    }
    // A filter on a joined table read from that table's side (a seller's tax number): its few rows
    // are read whole first, not along the list's index.
    s.wholeFirst = m_countAfterFirstPage && keptReadStartsElsewhere();
    // Along the index of the list's own order, where its conditions alone leave the rows (no
    // filter on the rows themselves, which would leave the walk's steps without rows for long).
    if (!m_query.defaultOrder.isEmpty() && !m_countAfterFirstPage) {
        ListQuery byDefault = m_query;
        byDefault.order = m_query.defaultOrder;
        for (const OrderTerm &t : byDefault.orderTerms())
            s.walk << SteppedTerm{t.expression, t.descending, {}, t.notNull};
    }
    return s;
}

bool ListModel::keptReadWhole() const
{
    // Read whole when that may end within a step: not a list counted longer.
    return m_countPending || m_count <= kReadWholeAtMost;
}

bool ListModel::keepBehind(const QList<db::BackgroundRow::Query> &later)
{
    // An order one statement reads whole within a step is kept here at once: its rows show with
    // the list, with no empty moment. So is any without a second connection to read on.
    if (m_count <= kReadWholeAtMost || !startKeptRead())
        return false;
    m_ordering = Unordered{m_count, m_countPending, later};
    m_count = 0;
    m_countPending = false;
    m_sorts = true;
    return true;
}

void ListModel::keepHere() const
{
    const std::atomic<bool> never{false};
    KeptOrder order = readKeptOrder(m_database.handle(), keptStatement(), never, nullptr, keptReadWhole());
    if (order.outcome != KeptOrder::Outcome::Kept) {
        m_keptGivenUp = true;
        if (order.outcome == KeptOrder::Outcome::Failed)
            m_lastError = order.error;
        return;
    }
    m_keptRows = std::move(order.rows);
    m_kept = true;
    // The count follows from the event loop: a page is read while a cell is drawn.
    if (qint64(m_keptRows.size()) != m_count || m_countPending) {
        auto *self = const_cast<ListModel *>(this);
        QTimer::singleShot(0, self, [self, number = m_queryNumber] {
            if (number == self->m_queryNumber && self->m_kept) {
                self->m_countPending = false;
                self->applyCount(qint64(self->m_keptRows.size()));
            }
        });
    }
}

bool ListModel::keepShortHere()
{
    // First the rows the joined tables alone leave, up to a page and one, found without the first
    // table's rows (an index of its join column holds their ids): most filters end here.
    if (!m_texts.joinedRows)
        m_texts.joinedRows = m_query.joinedRowsSql(m_texts.joinedConditions);
    if (m_texts.joinedRows->isEmpty())
        return false;
    db::Params params;
    for (const qsizetype i : std::as_const(m_texts.joinedConditions))
        params += m_query.conditions.at(i).values;
    params << m_pageSize + 1;
    QStringList ids;
    m_database.forEachRow(*m_texts.joinedRows, params, [&ids](const QVariantList &row) {
        ids << row.value(0).toString();
        return true;
    });
    if (ids.size() > m_pageSize)
        return false;
    std::vector<qint64> rows;
    Page page = takeSparePage();
    if (!ids.isEmpty()) {
        // Those rows under every condition, by their ids, sorted by the list's own ORDER BY: read
        // with their cells as the first page, their ids kept in that order.
        if (!m_texts.pageOfIds) {
            ListQuery ofIds = m_query;
            ofIds.conditions << Condition{m_query.from + QStringLiteral(".rowid IN (SELECT value FROM json_each(?))"), {}};
            db::Params ignored;
            ListQuery::Read byIds;
            byIds.byRowId = true;
            m_texts.pageOfIds = ofIds.readSql(m_items + QStringList{m_query.from + QStringLiteral(".rowid")}, byIds, ignored);
        }
        params = m_where.values;
        params << QVariant(QString(u'[' + ids.join(u',') + u']'));
        sqlite3_stmt *stmt = m_database.prepare(*m_texts.pageOfIds);
        const ResetOnExit reset{stmt};
        m_database.bind(stmt, params);
        const int items = int(m_items.size());
        page.cells.resize(size_t(ids.size()) * size_t(items));
        rows.reserve(size_t(ids.size()));
        int rc = SQLITE_DONE;
        while (rows.size() < size_t(ids.size()) && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            readRow(stmt, items, page, rows.size());
            rows.push_back(sqlite3_column_int64(stmt, items));
        }
        if (rows.size() < size_t(ids.size()) && rc != SQLITE_DONE) {
            keepSparePage(std::move(page));
            m_database.fail(rc);
        }
        page.cells.resize(rows.size() * size_t(items));
    }
    page.rows = int(rows.size());
    // The ids kept for an earlier query: a few are given back here, many once the first screen is
    // there.
    if (m_keptRows.capacity() > kIdsFreedHere) {
        auto earlier = std::make_shared<std::vector<qint64>>(std::move(m_keptRows));
        afterFirstScreen([earlier] {});
    }
    m_keptRows = std::move(rows);
    m_kept = true;
    m_count = qint64(m_keptRows.size());
    m_countPending = false;
    if (m_count > 0)
        holdPage(0, std::move(page));
    else
        keepSparePage(std::move(page));
    return true;
}

ListModel::Found ListModel::findFrom(int row, const std::function<bool(const QVariantList &row)> &matches,
                                     const std::function<bool(const QVariantList &key)> &passed,
                                     const std::function<bool()> &reading)
{
    Found found;
    if (!walksKept()) {
        walkFrom(row, [&](const QVariantList &values, const QVariantList &key) {
            if (matches(values))
                found = {Found::How::Matched, key};
            else if (!passed(key))
                found = {Found::How::Stopped, key};
            return found.how == Found::How::End;
        });
        return found;
    }
    const WalkCache cache(m_database.handle());
    // What the walk reads, kept: `passed` may let events run, and the list be read anew meanwhile.
    if (!m_texts.walkRows)
        m_texts.walkRows = m_query.rowIdsSql(m_query.allItems() + QStringList{m_query.from + QStringLiteral(".rowid")});
    const QString sql = *m_texts.walkRows;
    const db::Params where = m_where.values;
    const int keyStart = m_query.keyItemStart();
    const int keyCount = int(m_query.key.size());
    const std::vector<qint64> ids(m_keptRows.begin() + qMin<qint64>(qMax(0, row), qint64(m_keptRows.size())), m_keptRows.end());
    // What each row of a run came to: not read (no longer listed), passed over, or matched; and
    // its key, the keys of a run side by side (a list of its own for every row cost an allocation
    // a row).
    enum : char { Gone, Read, Matched };
    const size_t longest = qMin(ids.size(), kLongestRun);
    std::vector<std::pair<qint64, quint32>> byId;
    byId.reserve(longest);
    std::vector<char> state;
    state.reserve(longest);
    std::vector<QVariant> keys;
    keys.reserve(longest * size_t(keyCount));
    QVariantList key(keyCount);
    const auto keyAt = [&](size_t i) -> const QVariantList & {
        for (int k = 0; k < keyCount; ++k)
            key[k] = keys[i * size_t(keyCount) + size_t(k)];
        return key;
    };
    QVariantList lastPassed;
    size_t length = kFirstRun;
    for (size_t from = 0; from < ids.size(); from += length, length = qMin(length * 2, kLongestRun)) {
        const size_t to = qMin(ids.size(), from + length);
        byId.clear();
        for (size_t i = from; i < to; ++i)
            byId.emplace_back(ids[i], quint32(i - from));
        std::sort(byId.begin(), byId.end());
        state.assign(to - from, Gone);
        keys.assign((to - from) * size_t(keyCount), QVariant());
        for (size_t at = 0; at < byId.size(); at += kRunRowsAStatement) {
            const auto first = byId.begin() + qsizetype(at);
            const auto last = byId.begin() + qsizetype(qMin(byId.size(), at + kRunRowsAStatement));
            QByteArray list("[");
            for (auto it = first; it != last; ++it) {
                if (it != first)
                    list += ',';
                list += QByteArray::number(it->first);
            }
            list += ']';
            db::Params params = where;
            params << QVariant(QString::fromLatin1(list));
            m_database.forEachRow(sql, params, [&](const QVariantList &r) {
                const qint64 id = r.constLast().toLongLong();
                const auto places = std::equal_range(first, last, std::pair<qint64, quint32>(id, 0),
                                                     [](const auto &a, const auto &b) { return a.first < b.first; });
                if (places.first != places.second) {
                    const bool hit = matches(r);
                    for (auto it = places.first; it != places.second; ++it) {
                        state[it->second] = hit ? Matched : Read;
                        for (int k = 0; k < keyCount; ++k)
                            keys[size_t(it->second) * size_t(keyCount) + size_t(k)] = r.at(keyStart + k);
                    }
                }
                return true;
            });
            if (reading && !reading())
                return {Found::How::Stopped, lastPassed};
        }
        // In the kept order; a row no longer listed is passed over.
        size_t lastRead = state.size();
        for (size_t i = 0; i < state.size(); ++i) {
            if (state[i] == Matched)
                return {Found::How::Matched, QVariantList(keyAt(i))};
            if (state[i] == Read && !passed(keyAt(i)))
                return {Found::How::Stopped, QVariantList(keyAt(i))};
            if (state[i] == Read)
                lastRead = i;
        }
        if (lastRead < state.size())
            lastPassed = QVariantList(keyAt(lastRead));
    }
    return found;
}

void ListModel::dropKept() const
{
    // The ids' memory is given back later, off the way to the next first screen: giving back a
    // million ids takes milliseconds (see releaseKept).
    m_kept = false;
    m_keptRows.clear();
    m_keptRead.reset();
}

void ListModel::releaseKept()
{
    if (m_kept || m_keptRows.capacity() == 0)
        return;
    afterFirstScreen([this, number = m_queryNumber] {
        if (number == m_queryNumber && !m_kept)
            std::vector<qint64>().swap(m_keptRows);
    });
}

sqlite3_stmt *ListModel::rowStatement() const
{
    if (m_handle != m_database.handle())
        finalizeReads();
    if (!m_rowRead) {
        if (!m_database.handle())
            throw db::Error(db::ErrorCode::Other, QStringLiteral("Baza danych nie jest otwarta."));
        const QByteArray text = m_query.rowIdsSql(m_items + QStringList{m_query.from + QStringLiteral(".rowid")}).toUtf8();
        const int rc = sqlite3_prepare_v3(m_database.handle(), text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                          &m_rowRead, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(m_rowRead);
            m_rowRead = nullptr;
            m_database.fail(rc);
        }
        m_handle = m_database.handle();
        m_rowReadRebind = true;
    }
    if (m_rowReadRebind) {
        // The conditions' values, then a stand-in for the row ids bound where a page is read.
        db::Params params = m_where.values;
        params << QStringLiteral("[]");
        m_database.bind(m_rowRead, params);
        m_rowReadRebind = false;
    }
    return m_rowRead;
}

const ListModel::Page &ListModel::readKeptPage(int index) const
{
    const qint64 first = qint64(index) * m_pageSize;
    const int size = int(qMin<qint64>(m_pageSize, m_count - first));
    const int items = int(m_items.size());
    sqlite3_stmt *stmt = rowStatement();
    Page page = takeSparePage();
    page.cells.resize(size_t(size) * size_t(items));
    page.bytes.reserve(m_bytesHint);
    const qint64 end = qMin<qint64>(first + size, qint64(m_keptRows.size()));
    // The page's rows by their ids in one statement, as they stand now, each to its place; one no
    // longer listed is Null here until it goes.
    QHash<qint64, qint64> placeOf;
    QByteArray ids = "[";
    for (qint64 row = first; row < end; ++row) {
        const qint64 id = m_keptRows[size_t(row)];
        placeOf.insert(id, row - first);
        if (row > first)
            ids += ',';
        ids += QByteArray::number(id);
    }
    ids += ']';
    {
        const ResetOnExit reset{stmt};
        const int idsAt = int(m_where.values.size()) + 1;
        sqlite3_bind_text(stmt, idsAt, ids.constData(), int(ids.size()), SQLITE_TRANSIENT);
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto at = placeOf.find(sqlite3_column_int64(stmt, items));
            if (at == placeOf.end())
                continue;
            readRow(stmt, items, page, size_t(*at));
            placeOf.erase(at);
        }
        if (rc != SQLITE_DONE)
            m_database.fail(rc);
    }
    std::vector<qint64> gone(placeOf.keyBegin(), placeOf.keyEnd());
    page.rows = size;
    if (!gone.empty()) {
        // Not while a view asks for a cell: once the events come back to the model.
        auto *self = const_cast<ListModel *>(this);
        QTimer::singleShot(0, self, [self, number = m_queryNumber, gone = std::move(gone)] {
            if (number == self->m_queryNumber && self->m_kept)
                self->dropGone(gone);
        });
    }
    return holdPage(index, std::move(page));
}

void ListModel::dropGone(const std::vector<qint64> &ids)
{
    for (const qint64 id : ids) {
        const auto at = std::find(m_keptRows.begin(), m_keptRows.end(), id);
        if (at == m_keptRows.end())
            continue;
        const int row = int(at - m_keptRows.begin());
        if (row >= m_count)
            continue;
        beginRemoveRows({}, row, row);
        m_keptRows.erase(at);
        --m_count;
        // The pages from the row's on shift up by it.
        dropPagesWhere([this, row](int index, const Page &) { return qint64(index + 1) * m_pageSize > row; });
        endRemoveRows();
    }
}

}  // namespace kv::grid
