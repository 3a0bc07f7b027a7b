// The list model's page reads: a page sought from the nearest page held or from either end of
// the list (the first page of a long filtered list raced against reading the list whole), its
// rows kept as the database gives them, and the page buffers kept for the next pages.
#include "platform/grid/list_model.h"

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/grid/list_model_parts.h"

#include <QHashFunctions>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace kv::grid {

namespace {

// A filtered list's first page is raced against reading the list whole once it has taken an
// eighth as many of SQLite's steps as the table may have rows (at least kRaceStart of kRaceStep
// steps): a hundredth or two of what reading the table takes, more than a filter that leaves one
// row in a hundred needs for its first page. The two reads slow each other down, so the page
// alone goes first; starting the other read early costs no work, as the same read counts a long
// filtered list once its first page is there.
constexpr int kRaceStep = 1000;
constexpr int kRaceStart = 64;
constexpr int kRaceShare = 8;
// When the read whole starts from a joined table by an index (a filter on a seller's name reads
// the sellers first), it reads only the rows the filter leaves: it starts as soon as the page's
// rows come so slowly that the page would take more than kRaceEarly times kRaceStep steps (one
// to two milliseconds), judged over kRaceEarlyLook times kRaceStep steps from the page's first row
// (about a tenth of a millisecond; a row read through the joins takes a hundred steps or more), or
// when kRaceEarly times kRaceStep steps gave no row at all: the statement's first steps, before any
// row can come, build its filter of the joined table's rows (a few thousand steps for 500 sellers,
// where the page of a seller of a fifth of the documents takes 8,000 in all). Few rows left, it has
// them all long before the page is found; many left, the page comes first, and the other read,
// which slows it down, starts only after it, to count them.
constexpr int kRaceEarly = 48;
constexpr int kRaceEarlyLook = 4;
// A short table's first page (see ListModel::m_scanShort): reading the table's rows and sorting
// those a filter leaves takes about as long as kScanSteps of SQLite's steps a row of the table
// walked along the list's index, in tenths (a walk to the end of the index of ten thousand entries
// takes some sixty thousand steps, a tenth more than twice the time of the read). The walk's pace
// is judged once it has taken an eighth of that.
constexpr int kScanSteps = 25;
constexpr int kScanLook = 8;

// A cell of a page: the type of its value in the low 3 bits; above them an integer of up to 61
// bits, or else the place of the value in the page's bytes (from bit 32) and, for a text or a
// blob, its length (bits 3 to 31). A wider integer and a real are kept in the page's bytes, and
// so is the length of a text or a blob of kLongValue bytes or more, in the 8 bytes before it.
// Null is the cell 0.
enum CellType : quint64 { NullCell, IntegerCell, WideCell, RealCell, TextCell, BlobCell };
constexpr quint64 kTypeBits = 7;
constexpr quint32 kLongValue = (1u << 29) - 1;

CellType typeOf(quint64 cell) { return CellType(cell & kTypeBits); }

quint64 placed(size_t offset, CellType type, quint32 length = 0)
{
    return quint64(offset) << 32 | quint64(length) << 3 | type;
}

// Appends a wider integer, a real or a long length (texts are appended where they are read).
void appendWord(std::vector<char> &bytes, const void *word)
{
    const size_t at = bytes.size();
    bytes.resize(at + 8);
    std::memcpy(bytes.data() + at, word, 8);
}

// A wider integer's or a real's 8 bytes.
template <class T>
T storedValue(quint64 cell, const char *bytes)
{
    T v;
    std::memcpy(&v, bytes + (cell >> 32), sizeof v);
    return v;
}

// The bytes of a text or a blob and their length.
std::pair<const char *, qint64> spanOf(quint64 cell, const char *bytes)
{
    const char *at = bytes + (cell >> 32);
    const quint32 length = quint32(cell) >> 3;
    if (length < kLongValue)
        return {at, length};
    qint64 longLength = 0;
    std::memcpy(&longLength, at, sizeof longLength);
    return {at + sizeof longLength, longLength};
}

}  // namespace

namespace {

// How many page buffers the models of a thread keep, and the largest kept (a page holding long
// texts is given back to the system).
constexpr size_t kSparePages = 64;
constexpr size_t kSpareBytes = 1 << 20;

// Set once the thread's spares are gone: a model destroyed after them keeps nothing.
thread_local bool t_sparesGone = false;

}  // namespace

// The spares of this thread's models (a model lives in one thread); null once the thread ends.
std::vector<ListModel::Page> *ListModel::sparePages()
{
    struct Spares {
        std::vector<Page> pages;
        ~Spares() { t_sparesGone = true; }
    };
    if (t_sparesGone)
        return nullptr;
    thread_local Spares spares;
    return &spares.pages;
}

ListModel::Page ListModel::takeSparePage()
{
    std::vector<Page> *spares = sparePages();
    if (!spares || spares->empty())
        return {};
    Page page = std::move(spares->back());
    spares->pop_back();
    return page;
}

void ListModel::keepSparePage(Page &&page)
{
    std::vector<Page> *spares = sparePages();
    if (!spares || spares->size() >= kSparePages ||
        (page.cells.capacity() * sizeof(Cell) + page.bytes.capacity()) > kSpareBytes)
        return;
    page.rows = 0;
    page.used = 0;
    page.fromEnd = false;
    page.version = 0;
    page.cells.clear();
    page.bytes.clear();
    page.keys.clear();
    spares->push_back(std::move(page));
}

void ListModel::finalizeReads() const
{
    // A connection closed meanwhile stays until its last statement is finalized.
    for (auto &bySeek : m_reads) {
        for (auto &byDirection : bySeek) {
            for (ReadStatement &r : byDirection) {
                sqlite3_finalize(r.stmt);
                r = {};
            }
        }
    }
    sqlite3_finalize(m_rowRead);
    m_rowRead = nullptr;
    m_handle = nullptr;
    m_encodingHandle = nullptr;
}

sqlite3_stmt *ListModel::readStatement(bool seek, bool backwards, bool skip) const
{
    if (m_handle != m_database.handle())
        finalizeReads();
    ReadStatement &r = m_reads[skip][seek][backwards];
    if (r.stmt && !r.stale) {
        if (r.rebind) {
            // The query's values, then the seek's and LIMIT's and OFFSET's, bound where the page is read.
            db::Params params = m_where.values;
            if (seek)
                params += QVariantList(m_terms.size(), QVariant(qint64(0)));
            params << 1 << 1;
            m_database.bind(r.stmt, params);
            r.rebind = false;
        }
        return r.stmt;
    }
    if (!m_database.handle())
        throw db::Error(db::ErrorCode::Other, QStringLiteral("Baza danych nie jest otwarta."));
    ListQuery::Read read;
    read.hasAfter = seek;
    read.after = QVariantList(m_terms.size(), QVariant(qint64(0)));
    read.backwards = backwards;
    read.offset = 1;
    read.limit = 1;
    read.firstTableAlone = skip;
    QStringList terms;
    for (const OrderTerm &t : std::as_const(m_terms))
        terms << t.expression;
    db::Params params;
    const QByteArray text = m_query.readSql(skip ? terms : m_items, read, params).toUtf8();
    r.stale = false;
    r.rebind = false;
    // A statement of an earlier query with the same text (another value filtered by, the list read
    // again) is bound anew instead of being prepared again.
    if (r.stmt && text == sqlite3_sql(r.stmt)) {
        m_database.bind(r.stmt, params);
        return r.stmt;
    }
    sqlite3_finalize(r.stmt);
    r.stmt = nullptr;
    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare_v3(m_database.handle(), text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                      &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        m_database.fail(rc);
    }
    m_handle = m_database.handle();
    r.stmt = stmt;
    r.limitAt = int(params.size()) - 1;
    r.seekAt = r.limitAt - (seek ? int(m_terms.size()) : 0);
    m_database.bind(stmt, params);
    return stmt;
}

void ListModel::setPageSize(int rows)
{
    m_pageSize = qMax(1, rows);
    dropPages();
}

void ListModel::dropPages() const
{
    for (Page &p : m_pages)
        keepSparePage(std::move(p));
    m_pages.clear();
    m_wholeRow = -1;
    m_wholeValues.clear();
}

void ListModel::dropPagesOffCount() const
{
    dropPagesWhere([this](int index, const Page &page) {
        const qint64 end = qint64(index) * m_pageSize + page.rows;
        return page.fromEnd || page.rows == 0 || end > m_count || (page.rows < m_pageSize && end != m_count);
    });
}

void ListModel::dropPagesWhere(const std::function<bool(int index, const Page &page)> &drop) const
{
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (drop(it.key(), *it)) {
            keepSparePage(std::move(*it));
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    m_wholeRow = -1;
    m_wholeValues.clear();
}

bool ListModel::skipsOnFirstTable() const
{
    return m_skipOnFirstTable
           || (m_skipWhenNoneLeftOut && m_noneLeftOut && m_database.dataVersion() == m_noneLeftOutVersion);
}

int ListModel::heldRows() const
{
    int rows = 0;
    for (const Page &p : std::as_const(m_pages))
        rows += p.rows;
    return rows;
}

const ListModel::Page *ListModel::pageOf(int row) const
{
    if (row < 0 || row >= m_count)
        return nullptr;
    const int index = row / m_pageSize;
    const auto it = m_pages.find(index);
    if (it != m_pages.end()) {
        it->used = ++m_clock;
        return &*it;
    }
    try {
        return &readPage(index);
    } catch (const std::exception &e) {
        m_lastError = QString::fromLocal8Bit(e.what());
        return nullptr;
    }
}

const ListModel::Page &ListModel::readPage(int index) const
{
    // A list in an order no index gives is read whole here once a page past the first is wanted
    // and the list is counted (a long one in the background, taken when it is there).
    if (!m_kept && m_sorts && m_keepable && !m_keptGivenUp && !m_keptRead && !m_countPending && index > 0)
        keepHere();
    if (m_kept)
        return readKeptPage(index);
    // The rows of the page: from `first`, `size` of them.
    const qint64 first = qint64(index) * m_pageSize;
    const int size = int(qMin<qint64>(m_pageSize, m_count - first));
    // Where the read starts: the top or the end of the list, or the nearest page held (its last
    // row before the page, its first row after it); the fewest rows passed over wins.
    qint64 offset = first;
    bool backwards = false;
    const Page *from = nullptr;
    int fromRow = 0;
    const qint64 fromEnd = m_count - (first + size);
    // Until a long list is counted exactly, the rows read from its end are shown where its upper
    // bound puts them; the count then reads them again.
    if (fromEnd < offset) {
        backwards = true;
        offset = fromEnd;
    }
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        const Page &p = *it;
        if (p.rows == 0)
            continue;
        const qint64 start = qint64(it.key()) * m_pageSize;
        const bool before = it.key() < index;
        const qint64 between = before ? first - (start + p.rows) : start - (first + size);
        if (between >= 0 && between < offset) {
            offset = between;
            backwards = !before;
            from = &p;
            fromRow = before ? p.rows - 1 : 0;
        }
    }
    const int items = int(m_items.size());
    const auto fromCell = [&](int item) { return from->cells[size_t(fromRow) * size_t(items) + size_t(item)]; };
    const bool direct = !from || (m_rowSeek && std::none_of(m_orderItems.cbegin(), m_orderItems.cend(),
                                                            [&](int item) { return typeOf(fromCell(item)) == NullCell; }));

    sqlite3_stmt *stmt = nullptr;
    if (direct) {
        // The seek values of the row the read starts from: its cells, or the terms `skip` read.
        const auto bindFrom = [&](sqlite3_stmt *s, int at, sqlite3_stmt *skip) {
            for (int i = 0; i < int(m_orderItems.size()); ++i, ++at) {
                int rc = SQLITE_OK;
                if (skip) {
                    rc = sqlite3_bind_value(s, at, sqlite3_column_value(skip, i));
                } else {
                    const Cell c = fromCell(m_orderItems.at(i));
                    const char *bytes = from->bytes.data();
                    switch (typeOf(c)) {
                    case IntegerCell: rc = sqlite3_bind_int64(s, at, qint64(c) >> 3); break;
                    case WideCell: rc = sqlite3_bind_int64(s, at, storedValue<qint64>(c, bytes)); break;
                    case RealCell: rc = sqlite3_bind_double(s, at, storedValue<double>(c, bytes)); break;
                    case TextCell: {
                        const auto [data, length] = spanOf(c, bytes);
                        rc = sqlite3_bind_text64(s, at, data, sqlite3_uint64(length), SQLITE_TRANSIENT, SQLITE_UTF8);
                        break;
                    }
                    case BlobCell: {
                        const auto [data, length] = spanOf(c, bytes);
                        rc = sqlite3_bind_blob64(s, at, data, sqlite3_uint64(length), SQLITE_TRANSIENT);
                        break;
                    }
                    case NullCell: break;
                    }
                }
                if (rc != SQLITE_OK)
                    m_database.fail(rc);
            }
        };
        // Many rows to pass over where the first table places them: the order terms of the row
        // just before the page are read from the first table alone (an index holding the terms
        // gives them without the rows or their joins), and the page is sought after that row.
        sqlite3_stmt *skip = nullptr;
        if (offset >= m_pageSize && skipsOnFirstTable()) {
            skip = readStatement(from != nullptr, backwards, true);
            const ReadStatement &r = m_reads[true][from != nullptr][backwards];
            if (from)
                bindFrom(skip, r.seekAt, nullptr);
            sqlite3_bind_int(skip, r.limitAt, 1);
            sqlite3_bind_int64(skip, r.limitAt + 1, offset - 1);
            const int rc = sqlite3_step(skip);
            if (rc != SQLITE_ROW) {
                sqlite3_reset(skip);
                skip = nullptr;
                // No such row (a list shown with an upper bound of its count): read as before.
                if (rc != SQLITE_DONE)
                    m_database.fail(rc);
            }
        }
        const bool seek = from || skip;
        stmt = readStatement(seek, backwards);
        const ReadStatement &r = m_reads[false][seek][backwards];
        if (seek)
            bindFrom(stmt, r.seekAt, skip);
        if (skip) {
            sqlite3_reset(skip);
            offset = 0;
        }
        // One row more, past the page, which tells whether it meets the pages next to it.
        sqlite3_bind_int(stmt, r.limitAt, size + 1);
        sqlite3_bind_int64(stmt, r.limitAt + 1, offset);
    } else {
        // A seek over terms that may be Null: its condition depends on which values are.
        QVariantList after;
        for (int item : std::as_const(m_orderItems))
            after << cellValue(*from, fromRow, item);
        db::Params params;
        const QString sql = m_query.readSql(m_items, ListQuery::Read{true, after, backwards, offset, size + 1}, params);
        stmt = m_database.prepare(sql);
        m_database.bind(stmt, params);
    }
    // Left reset, so the statement holds no read lock between pages.
    const ResetOnExit reset{stmt};
    // The first page of a long filtered list: once it has taken a while, the list is read whole in
    // the background as well, and the first of the two to have the page gives it (a filter that
    // leaves few rows walks the whole index here, longer than reading and sorting its rows takes).
    struct Race {
        ListModel *model;
        sqlite3 *handle;
        const int *rows;  // of the page, read so far
        int steps = 0;
        int firstRowStep = -1;  // the steps before the page's first row
        // The page gave way to the read whole, to be waited for once its statement has let go of
        // the file.
        bool yielded = false;
        // The first page of a short table from its top, which may give way to reading its rows
        // (ListModel::m_scanShort), and whether it did.
        bool scanning = false;
        bool scan = false;
        // The read whole's steps ended when last looked at, and when they last moved.
        qint64 keptSteps = -1;
        std::chrono::steady_clock::time_point keptMoved;
        Race(ListModel *m, sqlite3 *h, const int *r) : model(m), handle(h), rows(r)
        {
            if (handle)
                sqlite3_progress_handler(handle, kRaceStep, &Race::step, this);
        }
        ~Race() { stop(); }
        void stop()
        {
            if (handle)
                sqlite3_progress_handler(handle, 0, nullptr, nullptr);
            handle = nullptr;
        }
        static int step(void *r)
        {
            Race *race = static_cast<Race *>(r);
            ListModel *model = race->model;
            if (race->scanning) {
                ++race->steps;
                const qint64 scanSteps = qint64(model->m_count) * kScanSteps / (10 * kRaceStep);
                if (race->steps < qMax<qint64>(2, scanSteps / kScanLook))
                    return 0;
                // The steps the page is still to take at the pace of its rows so far.
                const qint64 rows = *race->rows;
                const bool slow = rows == 0
                                  || qint64(race->steps) * (model->m_pageSize - rows) > scanSteps * rows;
                race->scan = slow;
                return slow ? 1 : 0;
            }
            if (!model->m_keptRead) {
                ++race->steps;
                // The rows' pace is judged from the first row on: the steps before it may be the
                // statement's own start (a filter over the joined table's rows, built first).
                if (race->firstRowStep < 0 && *race->rows > 0)
                    race->firstRowStep = race->steps - 1;
                const int paced = race->steps - qMax(0, race->firstRowStep);
                const bool start = model->m_raceEarly
                                       ? (*race->rows == 0 ? race->steps >= kRaceEarly
                                                           : paced >= kRaceEarlyLook
                                                                 && qint64(paced) * model->m_pageSize
                                                                        > qint64(kRaceEarly) * *race->rows)
                                       : race->steps == qMax<qint64>(kRaceStart, model->m_count / (kRaceStep * kRaceShare));
                if (start && !model->startKeptRead())
                    model->m_racing = false;
                return 0;
            }
            KeptRead &read = *model->m_keptRead;
            if (read.done.load(std::memory_order_acquire))
                return 1;
            // The read whole waits for another user's save, which waits for this statement: it gives
            // way once the read's steps have stopped coming for two steps' time, so that the save
            // waits no longer than that (it waited for the whole walk, half a second and more).
            const qint64 keptSteps = read.progress.steps.load(std::memory_order_relaxed);
            const auto now = std::chrono::steady_clock::now();
            if (keptSteps != race->keptSteps) {
                race->keptSteps = keptSteps;
                race->keptMoved = now;
            } else if (now - race->keptMoved > std::chrono::milliseconds(2 * kStepMs)) {
                race->yielded = true;
                return 1;
            }
            // Once a scan of the table has seen a sixteenth of it, and its rows found so far promise
            // fewer than two pages in all, this walk would go through most of the list: it gives the
            // processor to the scan and waits for it (not here: other users' saves would wait for
            // this statement meanwhile).
            const qint64 scanned = read.progress.scanned.load(std::memory_order_relaxed);
            const qint64 found = read.progress.found.load(std::memory_order_relaxed);
            if (scanned < model->m_count / 16 || found * model->m_count >= 2 * qint64(model->m_pageSize) * scanned)
                return 0;
            race->yielded = true;
            return 1;
        }
    };
    Page page = takeSparePage();
    page.fromEnd = from ? from->fromEnd : backwards;
    const bool scanning = m_scanShort && index == 0 && !from && !backwards && offset == 0;
    Race race(const_cast<ListModel *>(this), m_racing || scanning ? m_database.handle() : nullptr, &page.rows);
    race.scanning = scanning;
    // Its steps counted from this run on: SQLite calls the handler after each thousand steps the
    // statement took since it was prepared, so that a statement kept from an earlier list would be
    // judged a part of a thousand steps early.
    if (scanning)
        sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
    // Every row goes straight to its place: a page read backwards comes newest first, so its rows
    // fill the page from its end, and a short one lacks its first rows (Null), not its last.
    page.cells.resize(size_t(size) * size_t(items));
    page.bytes.reserve(m_bytesHint);
    int rc = SQLITE_DONE;
    while (page.rows < size && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        readRow(stmt, items, page, size_t(backwards ? size - 1 - page.rows : page.rows));
        ++page.rows;
    }
    race.stop();
    if (rc == SQLITE_INTERRUPT && race.scan) {
        // The same statement over the first table's rows in the table's order, the page's rows
        // sorted out of those the filter leaves.
        sqlite3_reset(stmt);
        if (!m_texts.scannedPage) {
            db::Params ignored;
            ListQuery::Read scanned;
            scanned.limit = size;
            scanned.byRowId = true;
            m_texts.scannedPage = m_query.readSql(m_items, scanned, ignored);
        }
        db::Params params = m_where.values;
        params << size;
        sqlite3_stmt *scan = m_database.prepare(*m_texts.scannedPage);
        const ResetOnExit resetScan{scan};
        m_database.bind(scan, params);
        page.rows = 0;
        page.bytes.clear();
        while (page.rows < size && (rc = sqlite3_step(scan)) == SQLITE_ROW) {
            readRow(scan, items, page, size_t(page.rows));
            ++page.rows;
        }
    }
    if (rc == SQLITE_INTERRUPT && m_racing) {
        // The rows read whole came first, or are waited for now that the statement has let go (or
        // their read ended without them: the page is read again without the race).
        sqlite3_reset(stmt);
        keepSparePage(std::move(page));
        m_racing = false;
        if (race.yielded) {
            // Not once the read whole has had to walk the list in steps (a filter on a joined
            // table that leaves more rows than it read within a step): the page is walked again,
            // the save let through, and the read whole counts the list meanwhile.
            while (m_keptRead && !m_keptRead->done.load(std::memory_order_acquire) && m_keptReader.reading()
                   && !m_keptRead->progress.wholeGivenUp.load(std::memory_order_acquire))
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (m_keptRead && m_keptRead->done)
            const_cast<ListModel *>(this)->adoptKept(true);
        return readPage(index);
    }
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        m_database.fail(rc);
    const int read = page.rows;
    const bool fits = rc != SQLITE_ROW || read < size || m_countPending || !m_countExact
                      || rowPastPageFits(stmt, index, backwards, first, size);
    // The file as the statement read it.
    page.version = m_database.dataVersion();
    if (backwards)
        page.rows = size;
    else
        page.cells.resize(size_t(page.rows) * size_t(items));
    if (!fits || !placedAsCounted(index, page, read, size))
        placeAgainLater();
    return holdPage(index, std::move(page));
}

bool ListModel::rowPastPageFits(sqlite3_stmt *stmt, int index, bool backwards, qint64 first, int size) const
{
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE)
            m_database.fail(rc);
        // None: a count too high shows as the page past it comes short.
        return true;
    }
    if (backwards ? first == 0 : first + size >= m_count)
        return false;
    const auto next = m_pages.constFind(backwards ? index - 1 : index + 1);
    if (next == m_pages.cend() || next->rows == 0)
        return true;
    const int items = int(m_items.size());
    Page past = takeSparePage();
    past.cells.resize(size_t(items));
    readRow(stmt, items, past, 0);
    past.rows = 1;
    const int nextRow = backwards ? next->rows - 1 : 0;
    const bool meets = std::all_of(m_keyItems.cbegin(), m_keyItems.cend(),
                                   [&](int item) { return cellValue(past, 0, item) == cellValue(*next, nextRow, item); });
    keepSparePage(std::move(past));
    return meets;
}

const std::vector<size_t> &ListModel::keyHashes(const Page &page) const
{
    if (!page.keys.empty() || page.rows == 0 || m_keyItems.isEmpty())
        return page.keys;
    const size_t items = size_t(m_items.size());
    const char *bytes = page.bytes.data();
    page.keys.reserve(size_t(page.rows));
    for (int r = 0; r < page.rows; ++r) {
        size_t h = 0;
        bool any = false;
        for (int item : std::as_const(m_keyItems)) {
            const Cell c = page.cells[size_t(r) * items + size_t(item)];
            switch (typeOf(c)) {
            case NullCell: h = qHashMulti(h, 0); continue;
            case IntegerCell: h = qHashMulti(h, c); break;
            case WideCell:
            case RealCell: h = qHashBits(bytes + (c >> 32), 8, h); break;
            case TextCell:
            case BlobCell: {
                const auto [data, length] = spanOf(c, bytes);
                h = qHashMulti(h, quint64(typeOf(c)), qHashBits(data, size_t(length)));
                break;
            }
            }
            any = true;
        }
        // A row not read (a page read backwards that came short) has no key.
        if (any)
            page.keys.push_back(h);
    }
    std::sort(page.keys.begin(), page.keys.end());
    return page.keys;
}

bool ListModel::placedAsCounted(int index, const Page &page, int read, int size) const
{
    // Placed as the count places them while the file is as counted; a count to come, or a kept
    // order (which places its rows by their ids), settles its pages itself.
    if (m_countPending || !m_countExact || m_kept || (m_countVersion && page.version == *m_countVersion))
        return true;
    if (read < size)
        return false;
    const std::vector<size_t> &keys = keyHashes(page);
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        if (it.key() == index)
            continue;
        const std::vector<size_t> &held = keyHashes(*it);
        for (const size_t key : keys) {
            if (std::binary_search(held.cbegin(), held.cend(), key))
                return false;
        }
    }
    return true;
}

bool ListModel::textInUtf8() const
{
    sqlite3 *handle = m_database.handle();
    if (handle && handle != m_encodingHandle) {
        sqlite3_stmt *stmt = nullptr;
        m_textInUtf8 = sqlite3_prepare_v2(handle, "PRAGMA encoding", -1, &stmt, nullptr) == SQLITE_OK
                       && sqlite3_step(stmt) == SQLITE_ROW
                       && qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), "UTF-8") == 0;
        sqlite3_finalize(stmt);
        m_encodingHandle = handle;
    }
    return handle && m_textInUtf8;
}

void ListModel::readRow(sqlite3_stmt *stmt, int items, Page &page, size_t at) const
{
    // Each cell's value is taken from the statement once and read through it: every column call
    // would look the value up again. A text asked for as text is copied to be ended with a zero;
    // in a file of UTF-8 texts its bytes are taken as they stand instead (as a blob's are). The
    // statement is this model's and its connection is used by one thread.
    const bool textAsStored = textInUtf8();
    Cell *cell = page.cells.data() + at * size_t(items);
    for (int i = 0; i < items; ++i, ++cell) {
        sqlite3_value *value = sqlite3_column_value(stmt, i);
        const int type = sqlite3_value_type(value);
        switch (type) {
        case SQLITE_INTEGER: {
            const qint64 v = sqlite3_value_int64(value);
            const quint64 shifted = quint64(v) << 3;
            if (qint64(shifted) >> 3 == v) {
                *cell = shifted | IntegerCell;
            } else {
                *cell = placed(page.bytes.size(), WideCell);
                appendWord(page.bytes, &v);
            }
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_value_double(value);
            *cell = placed(page.bytes.size(), RealCell);
            appendWord(page.bytes, &v);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const char *data = type == SQLITE_TEXT && !textAsStored
                                   ? reinterpret_cast<const char *>(sqlite3_value_text(value))
                                   : static_cast<const char *>(sqlite3_value_blob(value));
            const qint64 length = sqlite3_value_bytes(value);
            const CellType cellType = type == SQLITE_TEXT ? TextCell : BlobCell;
            if (length < kLongValue) {
                *cell = placed(page.bytes.size(), cellType, quint32(length));
            } else {
                *cell = placed(page.bytes.size(), cellType, kLongValue);
                appendWord(page.bytes, &length);
            }
            if (length > 0)
                page.bytes.insert(page.bytes.end(), data, data + length);
            break;
        }
        default:
            break;
        }
    }
}

const ListModel::Page &ListModel::holdPage(int index, Page &&page) const
{
    page.used = ++m_clock;
    m_bytesHint = page.bytes.size() + page.bytes.size() / 4;
    while (m_pages.size() >= m_pageLimit) {
        auto oldest = m_pages.begin();
        for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
            if (it->used < oldest->used)
                oldest = it;
        }
        keepSparePage(std::move(*oldest));
        m_pages.erase(oldest);
    }
    return *m_pages.emplace(index, std::move(page));
}

QVariant ListModel::cellValue(const Page &page, int rowInPage, int item) const
{
    if (rowInPage >= page.rows)
        return {};
    const Cell c = page.cells[size_t(rowInPage) * size_t(m_items.size()) + size_t(item)];
    const char *bytes = page.bytes.data();
    switch (typeOf(c)) {
    case IntegerCell:
        return QVariant(qint64(c) >> 3);
    case WideCell:
        return QVariant(storedValue<qint64>(c, bytes));
    case RealCell:
        return QVariant(storedValue<double>(c, bytes));
    case TextCell: {
        const auto [data, length] = spanOf(c, bytes);
        return QVariant(QString::fromUtf8(data, qsizetype(length)));
    }
    case BlobCell: {
        const auto [data, length] = spanOf(c, bytes);
        return QVariant(QByteArray(data, qsizetype(length)));
    }
    case NullCell:
        break;
    }
    return {};
}

QVariantList ListModel::values(int row, const QList<int> &items) const
{
    const Page *page = pageOf(row);
    if (!page)
        return {};
    QVariantList out;
    out.reserve(items.size());
    for (int item : items)
        out << cellValue(*page, row % m_pageSize, item);
    return out;
}

}  // namespace kv::grid
