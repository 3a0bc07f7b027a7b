#pragma once

// What the benchmarks of the register lists share: every order a register's list window offers,
// with every month and with one month chosen, timed through the list model against the
// statement a person would write by hand for the same rows, read through the plain SQLite API.
// Pages are timed one by one, the model and the plain statement in turn, each going first every
// other page (each on a connection of its own, so each reads the page through its own page
// cache), each page sought from the one before it, at the first row, around row 200,000 (the
// middle of a month) and from the last page back; then the first screen, the jumps to the last
// row and to row 200,000 from a list just opened, and the memory held after every page of the
// list has been shown.
// The environment variable KV_BENCH_PARTS, when set, names the parts to run, separated by commas:
// "window" (the window opened and its header clicks), "orders" (every order), "sorted" (only the
// orders no index gives), "month" (one month only, with "orders" or "sorted"), "memory" (every
// page shown) and "filters". KV_BENCH_TRACE prints every statement the model runs for a filter,
// with its time as SQLite gives it; KV_BENCH_SAVER=<ms> has another connection save every that
// many milliseconds while the filters run, and prints how long its saves waited for the model's
// reads.

#include "event_loop_bench.h"
#include "page_bench.h"
#include "table_saver.h"

#include "lists/saved_filter.h"
#include "platform/db/database.h"
#include "platform/grid/list_model.h"
#include "platform/grid/list_query.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace kv::bench {

// Whether the part of that name is to run (see KV_BENCH_PARTS above).
inline bool benchPart(const char *name)
{
    const QByteArray parts = qgetenv("KV_BENCH_PARTS");
    return parts.isEmpty() || parts.split(',').contains(QByteArray(name));
}

// The database named by KV_BENCH_DB, one a register list benchmark generated before and kept
// (KV_BENCH_KEEP); empty when none is named.
inline QString reusedDatabase() { return qEnvironmentVariable("KV_BENCH_DB"); }

// The hand-written statement of one register's list: the columns the screen shows, the tables,
// the register (and the month) as bound conditions.
struct PlainList {
    QString select;  // "kvkor.Numer, kvkor.Data, ..." (the window's visible columns)
    QString from;    // "FROM kvkor JOIN swkom ON ... LEFT JOIN ..."
    QString table;   // "kvkor"
    QString registerColumn;
    qint64 registerId = 0;
};

// One order a window offers: its text in the window, and the columns a person would order and
// seek by (each descending or not).
struct OrderCase {
    const char *name;
    QString windowOrder;
    QList<std::pair<QString, bool>> terms;       // with every month
    QList<std::pair<QString, bool>> monthTerms;  // with one month chosen
    // No index gives the order: the plain statement sorts the list for every page it reads.
    bool sorted = false;
};

// The columns of a register's list the benchmark orders by beyond its numbers: the register's
// date, a text column of the register and a column of a joined table, each by its column number
// in the window's order text and its expression.
struct OfferedColumns {
    int date = 3;
    int text = 0;
    QString textExpression;
    int joined = 0;
    QString joinedExpression;
};

// The columns a list window shows, as the statement's column list.
inline QString shownColumns(const grid::ListQuery &q)
{
    QStringList items;
    for (const grid::ListColumn &c : q.columns)
        if (c.visible)
            items << c.expression;
    return items.join(QStringLiteral(", "));
}

inline QList<OrderCase> registerOrders(const QString &table, const QString &defaultOrder, const OfferedColumns &offered)
{
    const QString rok = table + QStringLiteral(".Rok"), mies = table + QStringLiteral(".Miesiac"),
                  val = table + QStringLiteral(".NumerVal"), num = table + QStringLiteral(".Numer"),
                  data = table + QStringLiteral(".Data");
    QString ascending = defaultOrder;
    ascending.replace(QStringLiteral("DESC"), QStringLiteral("ASC"));
    const auto byColumn = [&](const QString &expression, bool descending) {
        return QList<std::pair<QString, bool>>{{expression, descending}, {val, descending}, {num, descending}};
    };
    const QString text = QString::number(offered.text), joined = QString::number(offered.joined),
                  date = QString::number(offered.date);
    return {
        {"date ascending", date + QStringLiteral(" ASC"), byColumn(data, false), byColumn(data, false)},
        {"date descending", date + QStringLiteral(" DESC"), byColumn(data, true), byColumn(data, true)},
        {"text of the register", text + QStringLiteral(" ASC"), byColumn(offered.textExpression, false),
         byColumn(offered.textExpression, false), true},
        {"joined table's column", joined + QStringLiteral(" ASC"), byColumn(offered.joinedExpression, false),
         byColumn(offered.joinedExpression, false), true},
        {"default (newest first)",
         defaultOrder,
         {{rok, true}, {mies, true}, {val, true}, {num, true}},
         {{val, true}, {num, true}}},
        {"default ascending",
         ascending,
         {{rok, false}, {mies, false}, {val, false}, {num, false}},
         {{val, false}, {num, false}}},
        {"\"1\" (a new window)", QStringLiteral("1"), {{val, false}, {num, false}}, {{val, false}, {num, false}}},
        {"number ascending", QStringLiteral("2 ASC"), {{val, false}, {num, false}}, {{val, false}, {num, false}}},
        {"number descending", QStringLiteral("2 DESC"), {{val, true}, {num, true}}, {{val, true}, {num, true}}},
    };
}

// A page of the hand-written statement, stepped through the plain API: every value read.
class PlainPager {
public:
    PlainPager(sqlite3 *handle, const PlainList &list, const QList<std::pair<QString, bool>> &terms, bool oneMonth,
               int month, int year)
        : m_terms(int(terms.size())), m_oneMonth(oneMonth), m_month(month), m_year(year), m_registerId(list.registerId)
    {
        for (bool backwards : {false, true}) {
            QStringList order, columns, marks;
            for (const auto &[column, desc] : terms) {
                order << column + ((desc != backwards) ? QStringLiteral(" DESC") : QString());
                columns << column;
                marks << QStringLiteral("?");
            }
            const bool desc = terms.first().second != backwards;
            QString where = QStringLiteral(" WHERE ") + list.registerColumn + QStringLiteral(" = ?");
            if (oneMonth)
                where += QStringLiteral(" AND ") + list.table + QStringLiteral(".Rok = ? AND ") + list.table
                         + QStringLiteral(".Miesiac = ?");
            const QString head = QStringLiteral("SELECT ") + list.select + QStringLiteral(", ")
                                 + columns.join(QStringLiteral(", ")) + u' ' + list.from + where;
            const QString orderBy = QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
            const QString seek = QStringLiteral(" AND (") + columns.join(QStringLiteral(", "))
                                 + (desc ? QStringLiteral(") < (") : QStringLiteral(") > ("))
                                 + marks.join(QStringLiteral(", ")) + u')';
            prepare(handle, head + orderBy + QStringLiteral(" LIMIT ? OFFSET ?"), m_offset[backwards]);
            prepare(handle, head + seek + orderBy + QStringLiteral(" LIMIT 50"), m_seek[backwards]);
        }
    }
    ~PlainPager()
    {
        for (int i = 0; i < 2; ++i) {
            sqlite3_finalize(m_offset[i]);
            sqlite3_finalize(m_seek[i]);
        }
    }
    PlainPager(const PlainPager &) = delete;
    PlainPager &operator=(const PlainPager &) = delete;

    // The `rows` after `offset` rows (from the end when backwards), the way to the first page of a
    // position.
    int atOffset(qint64 offset, bool backwards, int rows = 50)
    {
        sqlite3_stmt *s = m_offset[backwards];
        int i = bindList(s);
        sqlite3_bind_int(s, i++, rows);
        sqlite3_bind_int64(s, i, offset);
        return step(s, backwards);
    }
    // The page after (backwards: before) the last page read.
    int next(bool backwards)
    {
        sqlite3_stmt *s = m_seek[backwards];
        int i = bindList(s);
        for (const Value &v : backwards ? m_pageFirst : m_pageLast) {
            if (v.text.isNull())
                sqlite3_bind_int64(s, i++, v.integer);
            else
                sqlite3_bind_text(s, i++, v.text.constData(), int(v.text.size()), SQLITE_TRANSIENT);
        }
        return step(s, backwards);
    }
    // The number of the first row read by the last page, as the statement gives it.
    QByteArray firstNumber() const { return m_firstNumber; }

private:
    struct Value {
        qint64 integer = 0;
        QByteArray text;
    };
    static void prepare(sqlite3 *handle, const QString &sql, sqlite3_stmt *&stmt)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "prepare failed: %s\n%s\n", sqlite3_errmsg(handle), text.constData());
    }
    int bindList(sqlite3_stmt *s) const
    {
        int i = 1;
        sqlite3_bind_int64(s, i++, m_registerId);
        if (m_oneMonth) {
            sqlite3_bind_int(s, i++, m_year);
            sqlite3_bind_int(s, i++, m_month);
        }
        return i;
    }
    int step(sqlite3_stmt *s, bool backwards)
    {
        const int columns = sqlite3_column_count(s);
        int rows = 0;
        qint64 sink = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < columns - m_terms; ++c) {
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                    sink += sqlite3_column_int64(s, c);
                    break;
                case SQLITE_FLOAT:
                    sink += qint64(sqlite3_column_double(s, c));
                    break;
                case SQLITE_TEXT:
                    sink += qint64(reinterpret_cast<quintptr>(sqlite3_column_text(s, c))) + sqlite3_column_bytes(s, c);
                    break;
                default:
                    break;
                }
            }
            m_last.clear();
            for (int c = columns - m_terms; c < columns; ++c) {
                Value v;
                if (sqlite3_column_type(s, c) == SQLITE_TEXT)
                    v.text = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(s, c)),
                                        sqlite3_column_bytes(s, c));
                else
                    v.integer = sqlite3_column_int64(s, c);
                m_last.push_back(v);
            }
            if (rows == 0) {
                m_firstNumber = m_last.back().text;
                m_first = m_last;
            }
            ++rows;
        }
        sqlite3_reset(s);
        // The rows of a page read backwards come last first.
        m_pageFirst = backwards ? m_last : m_first;
        m_pageLast = backwards ? m_first : m_last;
        m_sink += sink;
        return rows;
    }

    sqlite3_stmt *m_offset[2] = {nullptr, nullptr};
    sqlite3_stmt *m_seek[2] = {nullptr, nullptr};
    int m_terms;
    bool m_oneMonth;
    int m_month, m_year;
    qint64 m_registerId;
    std::vector<Value> m_last, m_first, m_pageFirst, m_pageLast;
    QByteArray m_firstNumber;
    qint64 m_sink = 0;
};

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline double elapsedMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// The resident memory of the process, in MB.
inline double residentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// A long list counted exactly, and its order kept where no index gives it, once the window has
// painted: what the event loop would run.
inline void settleCount(const grid::ListModel &model)
{
    while (model.countPending() || model.orderPending())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The plain statement that sorts the whole list once (the row ids in the order), stepped through.
inline double wholeOrderMs(sqlite3 *handle, const PlainList &plain, const QList<std::pair<QString, bool>> &terms, int month,
                           int year)
{
    QStringList order;
    for (const auto &[column, desc] : terms)
        order << column + (desc ? QStringLiteral(" DESC") : QString());
    QString sql = QStringLiteral("SELECT ") + plain.table + QStringLiteral(".rowid ") + plain.from + QStringLiteral(" WHERE ")
                  + plain.registerColumn + QStringLiteral(" = ?");
    if (month > 0)
        sql += QStringLiteral(" AND ") + plain.table + QStringLiteral(".Rok = ? AND ") + plain.table + QStringLiteral(".Miesiac = ?");
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr);
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        sqlite3_bind_int64(stmt, 1, plain.registerId);
        if (month > 0) {
            sqlite3_bind_int(stmt, 2, year);
            sqlite3_bind_int(stmt, 3, month);
        }
        times.push_back(elapsedMs([&] {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                ;
        }));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    return median(times);
}

// The pages of every order, the first screen and the jumps. `query` gives the window's list for
// the month (0: every month). Returns false when the model and the plain statement disagree.
inline bool runRegisterList(db::Database &d, db::Database &plainConnection, const PlainList &plain,
                            const QString &defaultOrder, const OfferedColumns &offered,
                            const std::function<grid::ListQuery(int month, int year)> &query, int month, int year)
{
    constexpr int kPage = 50;
    const bool oneMonth = month > 0;
    bool ok = true;
    std::printf("  %s\n", oneMonth ? qPrintable(QStringLiteral("month %1.%2").arg(month).arg(year)) : "every month");
    {
        // The program's first pages of a list take their memory fresh from the system, a dozen
        // page faults each; their buffers are then kept for every list. Paid once a run of the
        // program, not by whichever order is measured first: read untimed here.
        grid::ListQuery q = query(month, year);
        q.order = defaultOrder;
        grid::ListModel model(d);
        model.setPageSize(kPage);
        model.setQuery(q);
        for (int page = 0; page < 64; ++page)
            (void)model.rowKey(page * kPage);
    }
    for (const OrderCase &oc : registerOrders(plain.table, defaultOrder, offered)) {
        if (!benchPart("orders") && !(oc.sorted && benchPart("sorted")))
            continue;
        // A sorted order's plain pages each sort the list: fewer of them.
        const int kRuns = oc.sorted ? 7 : 41;
        grid::ListQuery q = query(month, year);
        q.order = oc.windowOrder;
        grid::ListModel model(d);
        model.setPageSize(kPage);
        model.setQuery(q);
        settleCount(model);
        const qint64 listed = model.totalCount();
        const qint64 lastPage = (listed - 1) / kPage;
        PlainPager pager(plainConnection.handle(), plain, oneMonth ? oc.monthTerms : oc.terms, oneMonth, month, year);
        std::printf("    order %-24s \"%s\" (%lld listed%s)\n", oc.name, qPrintable(oc.windowOrder), static_cast<long long>(listed),
                    oc.sorted ? qPrintable(QStringLiteral(", kept: %1 rows").arg(model.keptRows())) : "");
        const qint64 middle = std::min<qint64>(200000, listed / 2) / kPage;
        // A sorted order's plain pages go by their offset, each sorting the list again; the last
        // pages are read forwards from before them.
        const struct {
            const char *name;
            qint64 page;
            bool backwards;
        } positions[] = {{"first row", 0, false},
                         {oneMonth ? "middle" : "row 200,000", middle, false},
                         {"last page", oc.sorted ? std::max<qint64>(0, lastPage - kRuns - 1) : lastPage, !oc.sorted}};
        const auto settle = [&model] { settleCount(model); };
        for (const auto &pos : positions) {
            model.setQuery(q);
            settle();
            // Both connections start each position with empty page caches: the plain one would
            // otherwise still hold the rows an earlier order read at the same place, which the
            // model's counts have pushed out of its own.
            sqlite3_db_release_memory(d.handle());
            sqlite3_db_release_memory(plainConnection.handle());
            // The page before the first timed one is read without timing, by both, from the nearer
            // end of the list as the model reads it: read from the top, the rows passed over on
            // the way to the last page would leave the timed pages in one side's cache only.
            const qint64 start = pos.page;
            (void)model.rowKey(int(start * kPage));
            if (oc.sorted)
                ;  // each plain page sorts anyway
            else if (pos.backwards)
                pager.atOffset(0, true, int(listed - start * kPage));
            else
                pager.atOffset(start * kPage, false);
            std::vector<double> layer, raw;
            for (int i = 1; i <= kRuns; ++i) {
                const qint64 page = pos.backwards ? start - i : start + i;
                if (page < 0 || page > lastPage)
                    break;
                const int row = int(page * kPage);
                QVariantList key;
                const auto readModel = [&] {
                    layer.push_back(elapsedMs(
                        [&] { key = model.rowKey(pos.backwards ? std::min<qint64>(row + kPage - 1, listed - 1) : row); }));
                };
                const auto readPlain = [&] {
                    raw.push_back(elapsedMs([&] {
                        if (oc.sorted)
                            pager.atOffset(page * kPage, false);
                        else
                            pager.next(pos.backwards);
                    }));
                };
                // Each side goes first every other page: the second reads the file's pages the
                // first has just brought into the processor's caches.
                if (i % 2) {
                    readModel();
                    readPlain();
                } else {
                    readPlain();
                    readModel();
                }
                const QString plainFirst = QString::fromUtf8(pager.firstNumber());
                if (key.value(0).toString() != plainFirst) {
                    std::printf("      different rows at page %lld: %s / %s\n", static_cast<long long>(page),
                                qPrintable(key.value(0).toString()), qPrintable(plainFirst));
                    ok = false;
                    break;
                }
            }
            const double l = median(layer), r = median(raw);
            if (oc.sorted)
                std::printf("      %-12s page of %d: model %7.3f ms (goal <= 5), plain sqlite3 sorting again %9.3f ms\n",
                            pos.name, kPage, l, r);
            else
                std::printf("      %-12s page of %d: model %7.3f ms, plain sqlite3 %7.3f ms, ratio %.2f (goal <= 1.1)\n",
                            pos.name, kPage, l, r, r > 0 ? l / r : 0);
        }
        // The first screen: the rows counted, the first page read and every shown cell drawn as text;
        // beside it the plain statement's first page, each going first every other time.
        std::vector<double> first, rawFirst, counted, pauses, last, deep;
        const auto drawScreen = [&](qint64 top) {
            for (int r = int(top); r < std::min<qint64>(top + kPage, listed); ++r)
                for (int c = 0; c < model.columnCount(); ++c)
                    if (q.columns.at(c).visible)
                        (void)model.index(r, c).data();
        };
        for (int i = 0; i < (oc.sorted ? 7 : 15); ++i) {
            const auto plainFirst = [&] { rawFirst.push_back(elapsedMs([&] { pager.atOffset(0, false); })); };
            if (i % 2)
                plainFirst();
            first.push_back(elapsedMs([&] {
                model.setQuery(q);
                drawScreen(0);
            }));
            const LoopRun run = runLoopUntil([&model] { return !model.countPending() && !model.orderPending(); });
            if (i % 2 == 0)
                plainFirst();
            counted.push_back(run.ms);
            pauses.push_back(run.longestPauseMs);
            last.push_back(elapsedMs([&] { drawScreen(std::max<qint64>(0, listed - kPage)); }));
            model.setQuery(q);
            settle();
            deep.push_back(elapsedMs([&] { drawScreen(std::min<qint64>(200000, listed / 2)); }));
        }
        std::printf(
            "      first screen %7.3f ms, plain sqlite3 first page %7.3f ms, ratio %.2f%s; counted exactly%s %7.3f ms later, "
            "the event loop paused at most %.1f ms meanwhile; then Ctrl+End %7.3f ms (goal %s), a drag to row %lld %7.3f ms "
            "(goal %s)\n",
            median(first), median(rawFirst), median(rawFirst) > 0 ? median(first) / median(rawFirst) : 0,
            oc.sorted ? " (goal <= 1.1)" : "", oc.sorted ? " and kept" : "", median(counted), median(pauses), median(last),
            oc.sorted ? "5" : "100", static_cast<long long>(std::min<qint64>(200000, listed / 2)), median(deep),
            oc.sorted ? "5" : "100");
        if (oc.sorted)
            std::printf("      the plain statement sorting the whole list once (its row ids in order): %9.3f ms\n",
                        wholeOrderMs(plainConnection.handle(), plain, oneMonth ? oc.monthTerms : oc.terms, month, year));
    }
    return ok;
}

// Every page of the list shown once, in order, by the model; the memory held then.
inline void visitEveryPage(db::Database &d, const grid::ListQuery &q)
{
    const double opened = residentMb();
    grid::ListModel model(d);
    model.setQuery(q);
    settleCount(model);
    const double before = residentMb();
    const int rows = model.rowCount();
    double ms = elapsedMs([&] {
        for (int r = 0; r < rows; r += model.pageSize())
            (void)model.rowKey(r);
    });
    std::printf(
        "  order \"%s\": every page of %d rows shown: %.0f ms; resident memory %.1f MB before the list, %.1f MB once "
        "opened%s, %.1f MB after every page (goal <= 150 MB), %d rows held\n",
        qPrintable(q.order), rows, ms, opened, before,
        model.keptRows() >= 0 ? qPrintable(QStringLiteral(" with %1 row ids kept").arg(model.keptRows())) : "", residentMb(),
        model.heldRows());
}

// Both runs of runRegisterList (every month, then June 2025), then every page in the default order.
inline bool runRegisterLists(db::Database &d, const PlainList &plain, const QString &defaultOrder, const OfferedColumns &offered,
                             const std::function<grid::ListQuery(int month, int year)> &query)
{
    // The plain statements read through a connection of their own, so that neither side finds the
    // rows in the engine's page cache because the other has just read them.
    db::Database plainConnection;
    plainConnection.open(d.path());
    bool ok = true;
    for (const auto &[month, year] : {std::pair{0, 0}, std::pair{6, 2025}}) {
        if (month > 0 || qgetenv("KV_BENCH_PARTS").isEmpty() || !benchPart("month"))
            ok = runRegisterList(d, plainConnection, plain, defaultOrder, offered, query, month, year) && ok;
    }
    if (!benchPart("memory"))
        return ok;
    grid::ListQuery q = query(0, 0);
    for (const QString &order : {defaultOrder, QString(QString::number(offered.text) + QStringLiteral(" ASC"))}) {
        q.order = order;
        visitEveryPage(d, q);
    }
    return ok;
}

// A filter of the window on the list of every month, in the default order: a typed prefix or a
// saved filter, and the plain statements a person would write for the same rows: each way of
// reading the first page (the list's index walked, or the matches read in the table's order and
// sorted, or a joined table's index first), of which the fastest counts, and the count.
struct FilterCase {
    const char *name;
    grid::Condition condition;       // what the window adds to its conditions
    QStringList plainFirstPages;     // the first page's statements, each with the register, then the condition's values
    QString plainCount;              // the count of the same rows
};

// A filter of the window over `list` and the plain statements of its rows: the first page read
// through each of `froms` (each a FROM clause for the shown columns) in the list's default `order`
// (with LIMIT 50), and the count through `countFrom`.
inline FilterCase filterCase(const char *name, const grid::Condition &condition, const grid::ListQuery &list,
                             const PlainList &plain, const QString &order, const QStringList &froms, const QString &countFrom)
{
    const QString where = QStringLiteral(" WHERE ") + plain.registerColumn + QStringLiteral(" = ? AND (") + condition.sql + u')';
    FilterCase c{name, condition, {}, QStringLiteral("SELECT count(*) ") + countFrom + where};
    for (const QString &from : froms)
        c.plainFirstPages << QStringLiteral("SELECT ") + shownColumns(list) + u' ' + from + where + QStringLiteral(" ORDER BY ")
                                 + order + QStringLiteral(" LIMIT 50");
    return c;
}

// The condition of a saved filter of one condition on the column of that caption and field, as
// the filter editor stores it and the list applies it.
inline grid::Condition savedFilter(const grid::ListQuery &list, const db::Catalog &catalog, const char *caption, const char *op,
                                   const QString &value, const char *field, const QDate &today)
{
    const std::optional<lists::AppliedFilter> applied = lists::buildFilter(
        {{QString::fromUtf8(caption), QString::fromUtf8(op), QString::fromUtf8(op), value, QString::fromUtf8(field),
          QStringLiteral("And")}},
        lists::filterColumns(list, &catalog), today);
    return applied ? applied->condition : grid::Condition{};
}

// Each filter's first screen (the rows read and every shown cell drawn) beside the fastest plain
// first page, then the time until the list is counted beside the plain count, each side going
// first every other time.
inline void runFilters(db::Database &d, const PlainList &plain, const QString &defaultOrder,
                       const std::function<grid::ListQuery(int month, int year)> &query, const QList<FilterCase> &cases)
{
    if (!benchPart("filters"))
        return;
    constexpr int kPage = 50;
    db::Database plainConnection;
    plainConnection.open(d.path());
    std::printf("  filters on every month, order \"%s\"\n", qPrintable(defaultOrder.trimmed()));
    // KV_BENCH_CASE=<part of a case's name> runs only the cases it names.
    const QString only = QString::fromLocal8Bit(qgetenv("KV_BENCH_CASE"));
    std::unique_ptr<TableSaver> saver;
    if (qEnvironmentVariableIntValue("KV_BENCH_SAVER") > 0)
        saver = std::make_unique<TableSaver>(d.path(), qEnvironmentVariableIntValue("KV_BENCH_SAVER"));
    for (const FilterCase &fc : cases) {
        if (!only.isEmpty() && !QString::fromUtf8(fc.name).contains(only))
            continue;
        grid::ListQuery q = query(0, 0);
        q.order = defaultOrder;
        q.conditions << fc.condition;
        db::Params params{plain.registerId};
        params += fc.condition.values;
        // Prepared once, on a connection of their own.
        const auto prepared = [&](const QString &sql) {
            sqlite3_stmt *stmt = nullptr;
            const QByteArray text = sql.toUtf8();
            if (sqlite3_prepare_v2(plainConnection.handle(), text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
                std::fprintf(stderr, "prepare failed: %s\n%s\n", sqlite3_errmsg(plainConnection.handle()), text.constData());
            plainConnection.bind(stmt, params);
            return stmt;
        };
        QList<sqlite3_stmt *> firsts;
        for (const QString &sql : fc.plainFirstPages)
            firsts << prepared(sql);
        sqlite3_stmt *count = prepared(fc.plainCount);
        grid::ListModel model(d);
        model.setPageSize(kPage);
        if (qEnvironmentVariableIsSet("KV_BENCH_TRACE"))
            sqlite3_trace_v2(
                d.handle(), SQLITE_TRACE_PROFILE,
                [](unsigned, void *, void *p, void *x) {
                    char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(p));
                    std::fprintf(stderr, "TRACE %8.3f ms %s\n", double(*static_cast<qint64 *>(x)) / 1e6, sql);
                    sqlite3_free(sql);
                    return 0;
                },
                nullptr);
        const auto drawScreen = [&] {
            for (int r = 0; r < std::min(kPage, model.rowCount()); ++r)
                for (int c = 0; c < model.columnCount(); ++c)
                    if (q.columns.at(c).visible)
                        (void)model.index(r, c).data();
        };
        const auto stepAll = [](sqlite3_stmt *stmt) {
            qint64 rows = 0, sink = 0;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                ++rows;
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    sink += sqlite3_column_bytes(stmt, c);
            }
            sqlite3_reset(stmt);
            return rows + (sink < 0 ? 1 : 0);
        };
        std::vector<double> page, screen, counted, total, pauses, rawCount;
        std::vector<std::vector<double>> raw(size_t(firsts.size()));
        qint64 rawRows = 0, listed = 0;
        // The other connection's saves that started while the model read.
        std::vector<TableSaver::Save> saves;
        const int runs = 7;
        for (int i = 0; i < runs; ++i) {
            const auto plainSide = [&] {
                for (qsizetype k = 0; k < firsts.size(); ++k)
                    raw[size_t(k)].push_back(elapsedMs([&] { (void)stepAll(firsts.at(k)); }));
                rawCount.push_back(elapsedMs([&] { sqlite3_step(count); rawRows = sqlite3_column_int64(count, 0); sqlite3_reset(count); }));
            };
            if (i % 2)
                plainSide();
            if (saver)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the saves the plain side held end
            const auto modelFrom = std::chrono::steady_clock::now();
            QElapsedTimer all;
            all.start();
            page.push_back(elapsedMs([&] { model.setQuery(q); }));
            screen.push_back(page.back() + elapsedMs(drawScreen));
            const LoopRun run = runLoopUntil([&model] { return !model.countPending() && !model.orderPending(); });
            counted.push_back(run.ms);
            pauses.push_back(run.longestPauseMs);
            total.push_back(double(all.nsecsElapsed()) / 1e6);
            listed = model.totalCount();
            if (saver) {
                // The saves that waited for the model's last read have ended by then.
                const auto modelTo = std::chrono::steady_clock::now();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                for (const TableSaver::Save &s : saver->during(modelFrom, modelTo))
                    if (s.start >= modelFrom)
                        saves.push_back(s);
            }
            if (i % 2 == 0)
                plainSide();
        }
        double best = 0;
        QStringList each;
        for (const std::vector<double> &r : raw) {
            const double m = median(r);
            each << QString::number(m, 'f', 3);
            best = best == 0 || m < best ? m : best;
        }
        std::printf("    %-34s %8lld rows: first page read %8.3f ms, fastest plain first page %8.3f ms (of %s), ratio %.2f "
                    "(goal <= 1.1); with its cells drawn as text %8.3f ms\n",
                    fc.name, static_cast<long long>(listed), median(page), best, qPrintable(each.join(QStringLiteral(", "))),
                    best > 0 ? median(page) / best : 0, median(screen));
        std::printf("    %-34s %8s       counted (and kept) %8.3f ms after the first screen, %8.3f ms in all; plain count "
                    "%8.3f ms (%lld); ratio in all to plain page and count %.2f; event loop paused at most %.1f ms%s\n",
                    "", "", median(counted), median(total), median(rawCount), static_cast<long long>(rawRows),
                    median(total) / (best + median(rawCount)), median(pauses), listed == rawRows ? "" : "  DIFFERENT COUNTS");
        if (saver) {
            std::vector<double> ms;
            double longestLock = 0;
            int failed = 0;
            for (const TableSaver::Save &s : saves) {
                ms.push_back(s.ms);
                longestLock = std::max(longestLock, s.lockMs);
                failed += s.saved ? 0 : 1;
            }
            std::printf("    %-34s %8s       another connection's saves meanwhile: %zu, median %.1f ms, longest %.1f ms, "
                        "%d failed, lock %.1f ms at most\n",
                        "", "", ms.size(), ms.empty() ? 0.0 : median(ms), ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()),
                        failed, longestLock);
        }
        for (sqlite3_stmt *stmt : firsts)
            sqlite3_finalize(stmt);
        sqlite3_finalize(count);
    }
}

}  // namespace kv::bench
