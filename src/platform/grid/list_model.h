#pragma once

// The rows of a list window: a table model over the list's query that knows the number of the
// listed rows and reads, a page at a time, only the rows the grid shows. A page is sought on the
// whole list order from the nearest page held, or from either end of the list, so any row of a
// long register is reached at once; only a bounded number of pages stays in memory and the
// others are dropped. Only the columns the grid shows are read, kept as the database gives them
// and turned into text when a cell is drawn. An order that no index gives, and a filter that
// leaves a long list, are read once whole (in short steps, stepped_order.h) and kept as the ids of
// the rows in order, so that every page after the first is read by its rows' ids. The kept rows
// stay where they are while the user pages, whatever other users write meanwhile: a page shows
// its rows as they stand, a row gone from the list (deleted, moved or no longer under its
// conditions) goes from it once its page is read, and the rows added come when the list is read
// again.

#include "platform/db/background_row.h"
#include "platform/grid/stepped_order.h"
#include "platform/grid/list_query.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kv::db {
class Database;
}

namespace kv::grid {

class ListModel : public QAbstractTableModel {
public:
    // Holds the value of a cell as read (EditRole gives it too).
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit ListModel(db::Database &database, QObject *parent = nullptr);
    ~ListModel() override;
    ListModel(const ListModel &) = delete;
    ListModel &operator=(const ListModel &) = delete;

    const ListQuery &query() const { return m_query; }
    // Takes the query, counts its rows and reads its first page; in an order no index gives, the
    // rows are kept first and the first page read from them. Throws db::Error when the query
    // fails; the model is then empty.
    void setQuery(const ListQuery &query);
    // Reads the list again.
    void requery() { setQuery(m_query); }
    // Takes the query as setQuery() does and gives the row of `key` in it as findRow() does (in an
    // order no index gives, among the rows kept). The same list read again after a write holds the
    // row where it stood, moved down by the rows added since that sort before it, until it is
    // counted.
    int setQueryFinding(const ListQuery &query, const QVariantList &key);

    int pageSize() const { return m_pageSize; }
    void setPageSize(int rows);
    // How many pages are held at most; the page used longest ago goes first.
    int pageLimit() const { return m_pageLimit; }
    void setPageLimit(int pages) { m_pageLimit = qMax(2, pages); }
    // The rows held in memory now.
    int heldRows() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Looks among the rows held only, so that a letter typed in the grid never reads the whole
    // list.
    QModelIndexList match(const QModelIndex &start, int role, const QVariant &value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

    // The error that stopped the last page; empty when none did.
    QString lastError() const { return m_lastError; }

    // The value of column `column` of the row, read when its page is not held (a column the
    // grid does not show is read with the row's key); invalid outside the list.
    QVariant value(int row, int column) const;
    // The key of a row (the values of the query's key); empty outside the list.
    QVariantList rowKey(int row) const;
    // The values of the query's carried expressions of the row, as its page read them; empty
    // outside the list.
    QVariantList carriedValues(int row) const;
    // The values of the row's order terms, from which the rows after it are sought.
    QVariantList orderValues(int row) const;
    // The values of every column of the row of that key, read with one query; empty when the
    // list has no such row.
    QVariantList rowByKey(const QVariantList &key) const;
    // The row of that key, found among the pages held or counted on the list's order; -1 when
    // the list has no such row.
    int findRow(const QVariantList &key);

    // Every row of the list in order, read in pages of its own whatever the grid has read: the
    // values of the columns of each row. `visit` returns false to stop. Throws db::Error.
    void walk(const std::function<bool(const QVariantList &row)> &visit)
    {
        walkFrom(0, [&visit](const QVariantList &row, const QVariantList &) { return visit(row); });
    }
    // The same from row `row` on (0 the first), with each row's key: each page read by a statement
    // of its own and visited once the statement has ended, so that no read stays open while a row
    // is looked at. In a kept order the rows are its rows, as they stand (a row gone is passed
    // over); any order but the list's own is kept first, so that no page sorts the whole list or
    // passes the rows before it.
    void walkFrom(int row, const std::function<bool(const QVariantList &row, const QVariantList &key)> &visit);
    // The first row from row `row` on that `matches` (given the row's columns first, then what
    // the list reads besides), the rows gone down as walkFrom does: `passed` is called with the
    // key of each row before it, in the list's order, and ends the walk at that row where it
    // returns false. In a kept order the rows are read in runs of many by their ids' order, so
    // that a page of the table is read once for the rows of a run it holds rather than once for
    // each: `matches` is asked of each row as its run is read, `passed` once the run is read, and
    // `reading`, where given, between the statements that read a run (a window lets its events
    // run): false ends the walk at the last row passed (an empty key where none was).
    // Throws db::Error.
    struct Found {
        enum class How { End, Matched, Stopped } how = How::End;
        QVariantList key;  // of the row matched, or of the row the walk stopped at
    };
    Found findFrom(int row, const std::function<bool(const QVariantList &row)> &matches,
                   const std::function<bool(const QVariantList &key)> &passed, const std::function<bool()> &reading = {});
    // The number of the listed rows when the list was read; while countPending(), the upper
    // bound the list shows until it is counted exactly.
    qint64 totalCount() const { return m_count; }
    // A list of a long table whose joins never add rows is shown at once with an upper bound of its
    // first table's rows (of all the registers the table holds), found without counting them, and
    // counted after its first page (a first page that is not full is the whole list), once its
    // first screen is painted, in a thread of its own, on a connection of its own, while the window
    // answers: when
    // the joins may drop rows, first its first table under the conditions (a close bound soon),
    // then exactly; the rows that are not there go as each count comes. A count of an earlier query (another filter, month or order, a refresh)
    // is cancelled and never applied. Until then the pages near the end are read from the end
    // and shown at the places the upper bound gives. A row held where it stood (setQueryFinding)
    // is pending too until the rows before it are counted there as well and it is at its place.
    // A filter on the rows of a shorter table is shown so too and counted once the first screen
    // is painted, here, on the model's connection.
    bool countPending() const { return m_countPending; }
    // From how many rows of the first table on the list counts in the background (also the
    // length from which a window reads its sums row there).
    void setCountLaterFrom(qint64 rows) { m_countLaterFrom = rows; }
    qint64 countLaterFrom() const { return m_countLaterFrom; }
    // A count thread, of this query or a cancelled earlier one, has not finished yet.
    bool countRunning() const { return m_exactCount.reading(); }
    // The rows are being read whole in the background to be kept in the list's order; until then
    // a page is read as any other.
    bool orderPending() const { return m_keptRead != nullptr || m_keptScheduled; }
    // An order no index gives over more rows than one step reads (a header click on a long list,
    // a filter typed in such an order) is read in the background, and until it is there the list
    // shows no row, so that the window answers meanwhile and no row stands where the new order
    // does not put it: a row is found in it (findRow, setQueryFinding) only once it has come.
    // Another query set meanwhile (a second click, a filter) cancels it. `ordered` runs once the
    // rows are shown: in that order, or, where it could not be kept, as any other list's.
    bool rowsAwaitOrder() const { return m_ordering.has_value(); }
    void setOnOrdered(std::function<void()> ordered) { m_onOrdered = std::move(ordered); }
    // The list's rows are kept by their ids in its order: how many (8 bytes each).
    qint64 keptRows() const { return m_kept ? qint64(m_keptRows.size()) : -1; }
    // For tests: where the count thread waits before it reads.
    void setCountGate(db::BackgroundRow::Gate gate) { m_exactCount.setGate(std::move(gate)); }
    // For tests: where the thread that reads the list whole waits before it reads.
    void setKeptGate(db::BackgroundRow::Gate gate) { m_keptReader.setGate(std::move(gate)); }
    // For tests: given that thread's connection before it reads (to follow its statements), and
    // null once it has read.
    void setKeptOpened(std::function<void(sqlite3 *handle)> opened) { m_keptOpened = std::move(opened); }
    // For tests: the counts in the background read in spans of `rowIds` row ids (db::BackgroundRow::setSpans).
    void setCountSpans(qint64 rowIds, db::BackgroundRow::Between between)
    {
        m_exactCount.setSpans(rowIds, std::move(between));
    }

protected:
    void customEvent(QEvent *event) override;

private:
    // Runs `work` from the events once the screen shown meanwhile is painted.
    void afterFirstScreen(std::function<void()> work);
    // A value as the database gave it, in 8 bytes (a window holds thousands of rows of some
    // thirty values), its text or its wider value in the page's bytes (see list_model_pages.cpp).
    using Cell = quint64;
    struct Page {
        int rows = 0;
        std::vector<Cell> cells;  // rows * the items read
        std::vector<char> bytes;
        quint64 used = 0;
        // Placed from the end of the list (or from a page so placed): where an upper bound of its
        // count puts it.
        bool fromEnd = false;
        // The file's data version the page was read at.
        quint32 version = 0;
        // The hashes of its rows' keys, sorted; made when first compared (placedAsCounted).
        mutable std::vector<size_t> keys;
    };

    // The page of the row, read when it is not held; null outside the list or when the read
    // failed.
    const Page *pageOf(int row) const;
    const Page &readPage(int index) const;
    // Whether `query` has the statements and values of the query in force, and whether the file
    // was not written to since that was set.
    bool sameList(const ListQuery &query) const;
    bool unwritten() const;
    // The file's data version on this connection, with what other connections wrote so far; none
    // where the file cannot be read.
    std::optional<quint32> freshDataVersion() const;
    // The row of that key among the pages held; -1 when none holds it.
    int heldRow(const QVariantList &key) const;
    // The values of the order's terms of the row of that key; none when the list has no such row.
    std::optional<QVariantList> orderOf(const QVariantList &key) const;
    // The listed rows before a row of those order values, and the statement that counts them.
    qint64 rowsBefore(const QVariantList &order) const;
    QString rowsBeforeSql(const QVariantList &order, db::Params &params) const;
    // The query whose count places a row (rowsBeforeSql).
    ListQuery placingQuery() const;
    // The listed rows added since `lastRowId` was the first table's last row id that sort before a
    // row of those order values; 0 when that is not known or too many rows were added to look.
    qint64 addedBefore(const QVariantList &order, qint64 lastRowId) const;
    // A list read again after a write, to be counted in the background: the row of that key is
    // placed where it stood, moved down by the rows added since that sort before it (the first
    // table's last row id then was `lastRowId`), its page read around it; the rows before it are
    // counted in the background after the list, and the row moves to its place if that differs
    // (settlePlaced), instead of the rows before it being counted first. Gives the row, or -1 when
    // it is to be found otherwise.
    int placeWhereItStood(int stood, const QVariantList &key, qint64 lastRowId);
    void settlePlaced(qint64 row);
    // Reads and holds the page of `row`, the row of that key and order values, around the row:
    // the rows before it in the page sought backwards from it, those after it forwards.
    void readPageAround(int row, const QVariantList &key, const QVariantList &order) const;
    // The buffers of pages no longer held, kept for the next pages read by the models of this
    // thread: a page read into memory touched before costs no page faults, which on a virtual
    // machine cost more than reading the page. Bounded in number and size.
    static Page takeSparePage();
    static void keepSparePage(Page &&page);
    static std::vector<Page> *sparePages();
    // The statement reading `LIMIT ? OFFSET ?` rows from the top or the end of the list, or (seek)
    // after or before a row of the order's values: prepared once for the query in force, with the
    // conditions' values bound. `skip`: only the order terms, from the first table alone.
    sqlite3_stmt *readStatement(bool seek, bool backwards, bool skip = false) const;
    void finalizeReads() const;
    QVariant cellValue(const Page &page, int rowInPage, int item) const;
    void dropPages() const;
    // Once the list is counted anew: the pages placed from its end, and those that reach past its
    // count or end short of it, go; the others stay where they are.
    void dropPagesOffCount() const;
    // Drops the pages `drop` says of.
    void dropPagesWhere(const std::function<bool(int index, const Page &page)> &drop) const;
    // Whether the page read at `index` (`read` of its `size` rows read) stands where the count and
    // the pages held place it. Only a write since the list was counted can move it: the list then
    // holds fewer rows than counted (the page came short), or the rows the page read are held at
    // other places already (the count or another page read before the write placed them).
    bool placedAsCounted(int index, const Page &page, int read, int size) const;
    // Whether the row past a full page in the direction it was read (the statement's next row)
    // meets the pages held as counted: none stands past the list's end (its top), and it is the
    // first (last) row of the page held next to it. A count read in steps while others moved rows
    // may be low by a row the list then never shows; a page read after the write sees it so.
    bool rowPastPageFits(sqlite3_stmt *stmt, int index, bool backwards, qint64 first, int size) const;
    // The hashes of the keys of the page's rows, made once.
    const std::vector<size_t> &keyHashes(const Page &page) const;
    // Counts the list again and drops its pages, to be read anew where the new count places them,
    // once the events come back to the model (not while a view asks for a cell).
    void placeAgainLater() const;
    void placeAgain();
    // The list was counted exactly on the file as it is now on the model's connection.
    void countedNow();
    // Counts the list of a short table exactly; for a long table whose joins never add rows, sets
    // an upper bound and gives the counts for the background, each closer, the exact one last. A count that
    // would read the rows themselves (a filter on them) waits for the first page
    // (m_countAfterFirstPage).
    QList<db::BackgroundRow::Query> countRows();
    // Whether the statement of a page sorts the rows: no index gives the order.
    bool readSorts() const;
    // Whether the list is in its own order, the one its window opens in (its default order, or
    // none): an index gives it, and a walk's steps seek in it.
    bool inOwnOrder() const;
    // Whether a walk from a row goes down the kept order: the order read whole in the background
    // is taken (waited for while it reads), and any order but the list's own is kept here first.
    bool walksKept();
    // Whether the read of the list whole starts from a joined table's index rather than from the
    // first table: it then reads only the rows a filter on that table leaves.
    bool keptReadStartsElsewhere() const;
    // What `judge` says of the plan of `sql`, kept in `known` by the statement's text.
    bool planSays(QHash<QString, bool> &known, const QString &sql, const db::Params &params,
                  const std::function<bool(const QStringList &plan)> &judge) const;
    // Whether the statement reads only an index, never a table's rows.
    bool readsIndexOnly(const QString &sql, const db::Params &params) const;
    // The most rows the list can have without counting them: the span of its first table's row
    // ids, or that table's rows.
    qint64 upperBound();
    // The span of the first table's row ids, from its first and last row.
    qint64 tableSpan();
    // Whether the first table's bounds held were read of this table on this connection, at the
    // file's data version `version`.
    bool boundsHeld(quint32 version) const;
    // The first table's row ids and order terms of the listed rows, in no order (ListQuery::keptSql).
    QString keptSql(db::Params &params) const;
    // The count of the listed rows (ListQuery::countSql).
    QString countSql(db::Params &params) const;
    // The text `make` gives for the query's shape, made once into `text`; the values of the
    // query's conditions appended to `params` (when there is a text).
    QString shapeText(std::optional<QString> &text, const std::function<QString(db::Params &)> &make, db::Params &params) const;
    // Reads the kept order in a thread of its own; false when no second connection reads the file.
    bool startKeptRead();
    // Reads the kept order here, on the model's connection.
    void keepHere() const;
    // Reads the kept order in the background where it takes more than a step, the list showing
    // no row until it is there (rowsAwaitOrder); `later` counts the list should it not be kept.
    // False where it is to be kept here.
    bool keepBehind(const QList<db::BackgroundRow::Query> &later);
    // The statement a kept order is read from, with the conditions' values, and whether it is
    // tried whole first.
    SteppedStatement keptStatement() const;
    bool keptReadWhole() const;
    // Takes the order read in the background once it is there, with its count (set as it is while
    // the model is being reset, else as rows taken away or added).
    void adoptKept(bool inReset);
    // Reads the list whole here, as its first page, and keeps it with its count when a filter on a
    // joined table leaves no more than a page of rows; false otherwise.
    bool keepShortHere();
    void dropKept() const;
    // Gives back the memory of ids no longer kept once the first screen is there.
    void releaseKept();
    // A page read by its rows' ids in the kept order: the rows as they stand; a row no longer in
    // the list (deleted, or no longer under the list's conditions) is taken out of the kept order
    // once the page is read.
    const Page &readKeptPage(int index) const;
    // Takes the rows of those ids, no longer in the list, out of the kept order.
    void dropGone(const std::vector<qint64> &ids);
    // The statement reading the items and the first table's row id of the listed rows of some row
    // ids, the list's conditions bound before them.
    sqlite3_stmt *rowStatement() const;
    // The items of the statement's current row into row `at` of the page.
    void readRow(sqlite3_stmt *stmt, int items, Page &page, size_t at) const;
    // Whether the file keeps its texts in UTF-8 (as every file the program makes does), asked once
    // a connection.
    bool textInUtf8() const;
    // Places a page read, dropping the one used longest ago when too many are held.
    const Page &holdPage(int index, Page &&page) const;
    // Counts the listed rows exactly on the model's own connection and settles the count.
    void settleCount();
    // Counts in the background, each count read closer (see countRows), then the rows before a
    // row held where it stood.
    void startCount(QList<db::BackgroundRow::Query> later);
    void setNoneLeftOut(bool noneLeftOut);
    // Rows passed over on the first table alone (see m_skipOnFirstTable), now.
    bool skipsOnFirstTable() const;
    // Takes the rows beyond the exact count away (or adds those missing); the pages that the count
    // may have moved are read again.
    void applyCount(qint64 exact);
    QVariantList values(int row, const QList<int> &items) const;

    db::Database &m_database;
    ListQuery m_query;
    int m_pageSize = 100;
    int m_pageLimit = 40;
    qint64 m_count = 0;
    bool m_countPending = false;
    // m_count is the list's exact count (not an upper bound), and the file's data version it was
    // counted at on this connection (none where that is not known: counted on another connection
    // while the file was written).
    bool m_countExact = false;
    std::optional<quint32> m_countVersion;
    // The data version of the file on this connection when a count in the background started.
    std::optional<quint32> m_countStartVersion;
    // The list is to be counted and placed again once the events come back.
    mutable bool m_placeAgainDue = false;
    qint64 m_countLaterFrom = 100000;
    quint64 m_queryNumber = 0;  // tells a late count of an earlier query from the one in force
    db::BackgroundRow m_exactCount;
    db::BackgroundRow m_keptReader;
    // What a page reads: the shown columns, then the order terms, the key and the carried
    // expressions not among them.
    QStringList m_items;
    QList<int> m_columnItem;  // per column: its item, -1 when not read
    QList<int> m_orderItems;
    QList<int> m_keyItems;
    QList<int> m_carriedItems;
    QList<OrderTerm> m_terms;
    // Every order term is not Null and read in one direction: a seek is one row comparison
    // whatever the values, so its statement is prepared once.
    bool m_rowSeek = false;
    struct ReadStatement {
        sqlite3_stmt *stmt = nullptr;
        bool stale = false;  // prepared for an earlier query: kept while its text is the same
        bool rebind = false;  // prepared for an earlier query of the same shape: its values bound anew
        int seekAt = 0;   // the first seek value's parameter
        int limitAt = 0;  // LIMIT's parameter; OFFSET's follows it
    };
    mutable ReadStatement m_reads[2][2][2];  // [skip][seek][backwards]
    // The first table places the rows (ListQuery::placedByFirstTable) and the order seeks with
    // one row comparison: rows passed over are counted on the order's terms alone.
    bool m_skipOnFirstTable = false;
    // The connection the statements were prepared on: after the database was closed and opened
    // again they are prepared anew.
    mutable sqlite3 *m_handle = nullptr;
    // The connection whose file's encoding was asked (textInUtf8), asked again on another, and
    // whether that file keeps its texts in UTF-8.
    mutable sqlite3 *m_encodingHandle = nullptr;
    mutable bool m_textInUtf8 = false;
    mutable QHash<int, Page> m_pages;
    mutable quint64 m_clock = 0;
    mutable size_t m_bytesHint = 0;  // the text a page held last, to reserve at once
    mutable QString m_lastError;
    // The last row read whole for a column the grid does not show.
    mutable int m_wholeRow = -1;
    mutable QVariantList m_wholeValues;

    // The listed rows cannot be counted on an index alone: the count waits for the first page,
    // which tells a short list's count by itself.
    bool m_countAfterFirstPage = false;
    // The order's terms compare in ways stepped_order.h knows and each listed row is one row of the
    // first table: the rows may be kept by their ids.
    bool m_keepable = false;
    // No index gives the order: the statement of the first page sorted the rows it read.
    bool m_sorts = false;
    // Whether a count statement reads an index alone, and whether a page's statement sorts, by
    // their texts.
    mutable QHash<QString, bool> m_indexOnly;
    mutable QHash<QString, bool> m_sortsByPlan;
    // The connection the shape of the query in force (see sameShape in list_model.cpp) was worked
    // out on (its collations were looked up there); null until a query is set. Whether its read
    // whole starts elsewhere, once asked.
    sqlite3 *m_shapeHandle = nullptr;
    mutable std::optional<bool> m_startsElsewhere;
    // The kept order: the rows' ids. Given up for this query when the list is too long to keep.
    mutable bool m_kept = false;
    mutable bool m_keptGivenUp = false;
    mutable std::vector<qint64> m_keptRows;
    // The conditions of the query in force, whose values every statement binds first.
    Condition m_where;
    // The texts of the statements of the query's shape, each made when first wanted.
    struct ShapeTexts {
        std::optional<QString> count;
        std::optional<QString> estimate;
        std::optional<QString> upTo;  // the count stopped at countLaterFrom
        std::optional<QString> kept;
        std::optional<QString> joinedRows;  // ListQuery::joinedRowsSql
        QList<qsizetype> joinedConditions;
        std::optional<QString> pageOfIds;  // the rows of some ids, read whole in order
        std::optional<QString> scannedPage;  // the first page from the first table's rows, sorted
        std::optional<QString> keptJoins;
        std::optional<QString> walkRows;  // every column, order term and key of rows by their ids
        std::optional<bool> sorts;  // the first page's statement sorts the rows (readSorts)
        // The conditions on the expressions they hold to one value alone, and whether the others
        // filter the first table's rows alone (keptStatement).
        std::optional<QList<qsizetype>> indexedConditions;
        bool filterOnFirstTable = false;
    };
    mutable ShapeTexts m_texts;
    // The order read in the background, handed over from its thread.
    struct KeptRead;
    mutable std::shared_ptr<KeptRead> m_keptRead;
    mutable sqlite3_stmt *m_rowRead = nullptr;
    // The conditions' values are to be bound to it again (the query's values changed).
    mutable bool m_rowReadRebind = false;
    // The first page of a long filtered list is being read, raced against reading the list whole.
    mutable bool m_racing = false;
    // The read whole joins that race early (keptReadStartsElsewhere).
    bool m_raceEarly = false;
    // The first page of a filter over a short table is being read: once its rows come so slowly
    // that the walk of the list's index promises to take longer than reading the table's rows and
    // sorting those the filter leaves, it gives way to that.
    mutable bool m_scanShort = false;
    // The order is to be read whole once the first screen is there.
    bool m_keptScheduled = false;
    // While the list shows no row until its order is read (keepBehind): its count as the query
    // had it, and the counts to read, should the order not be kept.
    struct Unordered {
        qint64 count = 0;
        bool countPending = false;
        QList<db::BackgroundRow::Query> later;
    };
    std::optional<Unordered> m_ordering;
    std::function<void()> m_onOrdered;
    std::function<void(sqlite3 *)> m_keptOpened;
    // Joins that may leave rows out were counted to leave none of this list's rows out: a row's
    // place is then counted on the first table alone.
    // Valid while the file is at this data version; kept when only the order changes.
    bool m_noneLeftOut = false;
    // The first table would place the rows were the joins to leave none out.
    bool m_skipWhenNoneLeftOut = false;
    quint32 m_noneLeftOutVersion = 0;
    qint64 m_firstTableCount = -1;
    // The file's data version when the query was set, the length from which it was counted in
    // the background, and the first table's last row id then (-1 when not looked at).
    quint32 m_queryVersion = 0;
    qint64 m_queryCountLaterFrom = 0;
    qint64 m_queryLastRowId = -1;
    // A row placed where it stood before a write (placeWhereItStood): its key, order values and row.
    struct Placed {
        QVariantList key;
        QVariantList order;
        int row = 0;
    };
    std::optional<Placed> m_placed;
    // The first table's row id span, last row id and rows (-1 until counted), as of a data version
    // of the file on a connection.
    struct Bounds {
        sqlite3 *handle = nullptr;
        quint32 version = 0;
        QString table;
        qint64 span = 0;
        qint64 last = 0;
        qint64 rows = -1;
    } m_bounds;
};

// The selected rows of a grid: their keys in the order in which they were selected, or every
// row of the list at once (selecting all needs no walk over the rows).
class RowSelection {
public:
    void add(const QVariantList &key);
    void remove(const QVariantList &key);
    bool contains(const QVariantList &key) const;
    void selectAll() { m_all = true; }
    void clear();

    bool all() const { return m_all; }
    bool isEmpty() const { return !m_all && m_keys.isEmpty(); }
    const QList<QVariantList> &keys() const { return m_keys; }

private:
    QList<QVariantList> m_keys;
    bool m_all = false;
};

}  // namespace kv::grid
