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

#include "page_bench.h"

#include "platform/db/database.h"
#include "platform/grid/list_model.h"
#include "platform/grid/list_query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace kv::bench {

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

inline QList<OrderCase> registerOrders(const QString &table, const QString &defaultOrder)
{
    const QString rok = table + QStringLiteral(".Rok"), mies = table + QStringLiteral(".Miesiac"),
                  val = table + QStringLiteral(".NumerVal"), num = table + QStringLiteral(".Numer");
    QString ascending = defaultOrder;
    ascending.replace(QStringLiteral("DESC"), QStringLiteral("ASC"));
    return {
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

// Runs the event loop, as a window's thread would, until `done`, with a timer ticking every
// millisecond: how long it took and the longest pause between two ticks (how long the window
// would not have answered).
struct LoopRun {
    double ms = 0;
    double longestPauseMs = 0;
};
inline LoopRun runLoopUntil(const std::function<bool()> &done)
{
    QElapsedTimer total, sinceTick;
    total.start();
    sinceTick.start();
    LoopRun run;
    const auto tick = [&] {
        run.longestPauseMs = std::max(run.longestPauseMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    };
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, tick);
    ticker.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    tick();
    run.ms = double(total.nsecsElapsed()) / 1e6;
    return run;
}

// A long list counted exactly once the window has painted: the count the event loop would run.
inline void settleCount(const grid::ListModel &model)
{
    while (model.countPending())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The pages of every order, the first screen and the jumps. `query` gives the window's list for
// the month (0: every month). Returns false when the model and the plain statement disagree.
inline bool runRegisterList(db::Database &d, db::Database &plainConnection, const PlainList &plain,
                            const QString &defaultOrder, const std::function<grid::ListQuery(int month, int year)> &query,
                            int month, int year)
{
    constexpr int kPage = 50;
    constexpr int kRuns = 41;
    const bool oneMonth = month > 0;
    bool ok = true;
    std::printf("  %s\n", oneMonth ? qPrintable(QStringLiteral("month %1.%2").arg(month).arg(year)) : "every month");
    for (const OrderCase &oc : registerOrders(plain.table, defaultOrder)) {
        grid::ListQuery q = query(month, year);
        q.order = oc.windowOrder;
        grid::ListModel model(d);
        model.setPageSize(kPage);
        model.setQuery(q);
        settleCount(model);
        const qint64 listed = model.totalCount();
        const qint64 lastPage = (listed - 1) / kPage;
        PlainPager pager(plainConnection.handle(), plain, oneMonth ? oc.monthTerms : oc.terms, oneMonth, month, year);
        std::printf("    order %-24s (%lld listed)\n", oc.name, static_cast<long long>(listed));
        const qint64 middle = std::min<qint64>(200000, listed / 2) / kPage;
        const struct {
            const char *name;
            qint64 page;
            bool backwards;
        } positions[] = {{"first row", 0, false},
                         {oneMonth ? "middle" : "row 200,000", middle, false},
                         {"last page", lastPage, true}};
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
            if (pos.backwards)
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
                const auto readPlain = [&] { raw.push_back(elapsedMs([&] { pager.next(pos.backwards); })); };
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
            std::printf("      %-12s page of %d: model %7.3f ms, plain sqlite3 %7.3f ms, ratio %.2f (goal <= 1.1)\n",
                        pos.name, kPage, l, r, r > 0 ? l / r : 0);
        }
        // The first screen: the rows counted, the first page read and every shown cell drawn as text.
        std::vector<double> first, counted, pauses, last, deep;
        const auto drawScreen = [&](qint64 top) {
            for (int r = int(top); r < std::min<qint64>(top + kPage, listed); ++r)
                for (int c = 0; c < model.columnCount(); ++c)
                    if (q.columns.at(c).visible)
                        (void)model.index(r, c).data();
        };
        for (int i = 0; i < 15; ++i) {
            first.push_back(elapsedMs([&] {
                model.setQuery(q);
                drawScreen(0);
            }));
            const LoopRun run = runLoopUntil([&model] { return !model.countPending(); });
            counted.push_back(run.ms);
            pauses.push_back(run.longestPauseMs);
            last.push_back(elapsedMs([&] { drawScreen(std::max<qint64>(0, listed - kPage)); }));
            model.setQuery(q);
            settle();
            deep.push_back(elapsedMs([&] { drawScreen(std::min<qint64>(200000, listed / 2)); }));
        }
        std::printf(
            "      first screen %7.3f ms (goal 50; counted exactly %7.3f ms later, the event loop paused at most %.1f ms "
            "meanwhile), then Ctrl+End %7.3f ms (goal 100), a drag to row %lld %7.3f ms\n",
            median(first), median(counted), median(pauses), median(last),
            static_cast<long long>(std::min<qint64>(200000, listed / 2)), median(deep));
    }
    return ok;
}

// Every page of the list shown once, in order, by the model; the memory held then.
inline void visitEveryPage(db::Database &d, const grid::ListQuery &q)
{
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
        "  every page of %d rows shown: %.0f ms; resident memory %.1f MB before, %.1f MB after (goal <= 150 MB), "
        "%d rows held\n",
        rows, ms, before, residentMb(), model.heldRows());
}

// Both runs of runRegisterList (every month, then June 2025), then every page in the default order.
inline bool runRegisterLists(db::Database &d, const PlainList &plain, const QString &defaultOrder,
                             const std::function<grid::ListQuery(int month, int year)> &query)
{
    // The plain statements read through a connection of their own, so that neither side finds the
    // rows in the engine's page cache because the other has just read them.
    db::Database plainConnection;
    plainConnection.open(d.path());
    bool ok = true;
    for (const auto &[month, year] : {std::pair{0, 0}, std::pair{6, 2025}})
        ok = runRegisterList(d, plainConnection, plain, defaultOrder, query, month, year) && ok;
    grid::ListQuery q = query(0, 0);
    q.order = defaultOrder;
    visitEveryPage(d, q);
    return ok;
}

}  // namespace kv::bench
