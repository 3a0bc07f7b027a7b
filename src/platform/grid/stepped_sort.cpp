/*
 * Rows read from SQLite statements are packed into byte records and sorted in memory by the rules
 * SQLite itself sorts with. keptTerm decides whether an ORDER BY term can be compared here at all,
 * by bytes or by a Polish sort key. add() writes one row of the running statement into a separate
 * pair of vectors, keep() joins these to the rows held from earlier statements, and sortInto()
 * joins what is left, sorts and hands out plain vectors of ids. The writer in add() and the reader
 * compareValue share one record layout, so a change to either must be made in both.
 */
#include "platform/grid/stepped_sort.h"

#include "platform/db/functions.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace kv::grid {

namespace {

// A term's value in a row's record: its kind, then 8 bytes of a number, or the length (4 bytes)
// and bytes of a text or a blob. Null has no bytes.
enum Kind : char { NullKind, IntegerKind, RealKind, TextKind, BlobKind };

// The classes SQLite sorts values in: Null, numbers, texts, blobs.
int classOf(char kind) { return kind == NullKind ? 0 : kind == TextKind ? 2 : kind == BlobKind ? 3 : 1; }

template <class T>
T load(const char *at)
{
    // Records are packed with no padding, so a number after its kind byte can lie at an odd
    // address; copying the bytes avoids a misaligned read.
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// An integer against a real, exactly (a real beyond the integers' range lies past all of them).
int compareIntegerReal(qint64 i, double r)
{
    // The lower bound, -2^63, is itself a qint64 and passes on; the upper one, 2^63, is not, so it
    // is excluded with >=. Without both tests the cast below would be undefined.
    if (r < -9223372036854775808.0)
        return 1;
    if (r >= 9223372036854775808.0)
        return -1;
    // Comparing as doubles would lose digits: 9007199254740993 would equal 9007199254740992.0. The
    // cast cuts towards zero, so 3 against 3.5 meets whole 3 and fraction 0.5 and gives -1, while
    // -3 against -3.5 meets whole -3 and fraction -0.5 and gives 1.
    const qint64 whole = qint64(r);
    if (i != whole)
        return i < whole ? -1 : 1;
    const double fraction = r - double(whole);
    return fraction > 0 ? -1 : fraction < 0 ? 1 : 0;
}

// Compares the values at `a` and `b` and moves both past them.
int compareValue(const char *&a, const char *&b)
{
    const char ka = *a++, kb = *b++;
    const auto skip = [](const char *&p, char kind) {
        if (kind == IntegerKind || kind == RealKind)
            p += 8;
        else if (kind == TextKind || kind == BlobKind)
            p += 4 + load<quint32>(p);
    };
    const int ca = classOf(ka), cb = classOf(kb);
    // Different classes settle the order without reading the values, but both pointers still have
    // to pass them to keep the promise made above.
    if (ca != cb) {
        skip(a, ka), skip(b, kb);
        return ca < cb ? -1 : 1;
    }
    switch (ca) {
    case 0:
        return 0;
    case 1: {
        int c = 0;
        if (ka == IntegerKind && kb == IntegerKind) {
            const qint64 x = load<qint64>(a), y = load<qint64>(b);
            c = x < y ? -1 : x > y ? 1 : 0;
        } else if (ka == RealKind && kb == RealKind) {
            const double x = load<double>(a), y = load<double>(b);
            c = x < y ? -1 : x > y ? 1 : 0;
        } else if (ka == IntegerKind) {
            c = compareIntegerReal(load<qint64>(a), load<double>(b));
        } else {
            // The integer is on the right here, so the operands are swapped and the sign turned
            // back.
            c = -compareIntegerReal(load<qint64>(b), load<double>(a));
        }
        a += 8, b += 8;
        return c;
    }
    default: {
        const quint32 la = load<quint32>(a), lb = load<quint32>(b);
        a += 4, b += 4;
        // Bytes decide first, then length: "ab" against "abc" is equal over 2 bytes, and 2 < 3
        // puts "ab" first. Polish texts need no case of their own, since add() stored their sort
        // keys.
        int c = std::memcmp(a, b, std::min(la, lb));
        if (c == 0 && la != lb)
            c = la < lb ? -1 : 1;
        a += la, b += lb;
        return c;
    }
    }
}

// Thrown by the comparison in sortInto, as std::sort offers no other way to be stopped midway.
struct Stopped {};

}  // namespace

// The type is asked first because SQLite reads a Null as the integer 0, which would look like a
// real identity of 0.
qint64 identityValue(sqlite3_stmt *stmt, int column)
{
    return sqlite3_column_type(stmt, column) == SQLITE_NULL ? kNullIdentity : sqlite3_column_int64(stmt, column);
}

void SortedRows::clear()
{
    m_rows.clear();
    m_bytes.clear();
    m_added.clear();
    m_addedBytes.clear();
}

// Relies on the rows still lying in the order they were added: the record of the first dropped row
// then starts where the last kept one ends, so its offset is the new length of the bytes.
void SortedRows::truncate(size_t kept)
{
    if (kept >= size())
        return;
    if (kept >= m_rows.size()) {
        // With 3 rows kept and 2 added at offsets 0 and 20, truncate(4) gives added = 1 and cuts
        // the added bytes to 20, leaving one added row.
        const size_t added = kept - m_rows.size();
        m_addedBytes.resize(m_added[added].at);
        m_added.resize(added);
        return;
    }
    m_added.clear();
    m_addedBytes.clear();
    m_bytes.resize(m_rows[kept].at);
    m_rows.resize(kept);
}

// Does nothing when no rows were added, so it can be called again freely.
void SortedRows::keep()
{
    if (m_added.empty())
        return;
    const size_t rowsHeld = m_rows.capacity(), bytesHeld = m_bytes.capacity();
    const size_t base = m_bytes.size();
    m_bytes.insert(m_bytes.end(), m_addedBytes.begin(), m_addedBytes.end());
    // Offsets of added rows count from the start of their own bytes. With 100 bytes already kept,
    // a record at 20 is found at 120 after the join.
    for (const Row &r : m_added)
        m_rows.push_back({r.id, base + r.at});
    m_added.clear();
    m_addedBytes.clear();
    // A changed capacity is the sign that a vector was moved to a larger store.
    if (m_onGrow && (m_rows.capacity() != rowsHeld || m_bytes.capacity() != bytesHeld))
        m_onGrow();
}

bool SortedRows::add(sqlite3_stmt *stmt, int subAt, int identAt, int termAt)
{
    // Tested before the row is written, so the last row accepted may carry the bytes past their
    // limit. A refused row leaves nothing behind.
    if (size() >= m_rowsLimit || m_bytes.size() + m_addedBytes.size() >= m_bytesLimit)
        return false;
    // The offset is taken before any byte of the record is appended, so it marks the record's
    // start.
    m_added.push_back({sqlite3_column_int64(stmt, 0), m_addedBytes.size()});
    if (m_progress)
        m_progress->found.store(qint64(size()), std::memory_order_relaxed);
    const auto append = [this](const void *v, size_t n) {
        const char *p = static_cast<const char *>(v);
        m_addedBytes.insert(m_addedBytes.end(), p, p + n);
    };
    // Identities come first and at a fixed width, which lets sortInto step over them with one
    // constant and read them back without parsing the terms.
    if (m_hasSub) {
        const qint64 sub = identityValue(stmt, subAt);
        append(&sub, 8);
    }
    if (m_hasIdent) {
        const qint64 ident = identityValue(stmt, identAt);
        append(&ident, 8);
    }
    for (int t = 0; t < int(m_terms.size()); ++t) {
        const int column = termAt + t;
        switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER: {
            const qint64 v = sqlite3_column_int64(stmt, column);
            m_addedBytes.push_back(IntegerKind);
            append(&v, 8);
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(stmt, column);
            m_addedBytes.push_back(RealKind);
            append(&v, 8);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const bool text = sqlite3_column_type(stmt, column) == SQLITE_TEXT;
            const char *data = text ? reinterpret_cast<const char *>(sqlite3_column_text(stmt, column))
                                    : static_cast<const char *>(sqlite3_column_blob(stmt, column));
            // The length is asked after the text or blob was fetched, since fetching can convert
            // the value and change its byte count.
            const int length = sqlite3_column_bytes(stmt, column);
            m_addedBytes.push_back(text ? TextKind : BlobKind);
            // The key is made once per row here rather than at each comparison. The stored length
            // is the key's, not the text's, and m_key is emptied first because the key is appended
            // to it.
            if (text && m_terms.at(t).polish) {
                m_key.clear();
                db::appendPolishSortKey(data, length, m_key);
                const quint32 stored = quint32(m_key.size());
                append(&stored, 4);
                append(m_key.constData(), size_t(m_key.size()));
            } else {
                const quint32 stored = quint32(length);
                append(&stored, 4);
                // SQLite gives a null pointer for an empty blob; its length of 0 means nothing is
                // copied.
                append(data, size_t(length));
            }
            break;
        }
        default:
            m_addedBytes.push_back(NullKind);
            break;
        }
    }
    return true;
}

// The three vectors are touched only after the sort has finished, so a cancelled call leaves them
// as they were.
bool SortedRows::sortInto(bool idsDescending, const std::atomic<bool> *cancelled, std::vector<qint64> &ids,
                          std::vector<qint64> &subs, std::vector<qint64> &idents)
{
    keep();
    const size_t prefix = (m_hasSub ? 8 : 0) + (m_hasIdent ? 8 : 0);
    // Taken after keep(), which may move the bytes; nothing may be appended while the sort uses
    // this pointer.
    const char *base = m_bytes.data();
    const int termCount = int(m_terms.size());
    size_t compared = 0;
    try {
        std::sort(m_rows.begin(), m_rows.end(), [&](const Row &x, const Row &y) {
            // The flag is read once in 65536 comparisons to keep the check cheap. std::sort copies
            // the comparison, but the counter is captured by reference, so all copies count
            // together.
            if ((++compared & 0xffff) == 0 && cancelled && cancelled->load(std::memory_order_relaxed))
                throw Stopped();
            const char *a = base + x.at + prefix;
            const char *b = base + y.at + prefix;
            for (int t = 0; t < termCount; ++t) {
                const int c = compareValue(a, b);
                // Turning the whole result round also moves Null from first to last in a
                // descending term.
                if (c != 0)
                    return m_terms.at(t).descending ? c > 0 : c < 0;
            }
            if (x.id != y.id)
                return idsDescending ? x.id > y.id : x.id < y.id;
            // The same row id can occur with several sub-identities. They go up even when the ids
            // go down, and a Null one comes first, being the lowest qint64.
            return m_hasSub && load<qint64>(base + x.at) < load<qint64>(base + y.at);
        });
    } catch (const Stopped &) {
        return false;
    }
    ids.clear();
    subs.clear();
    idents.clear();
    ids.reserve(m_rows.size());
    if (m_hasSub)
        subs.reserve(m_rows.size());
    if (m_hasIdent)
        idents.reserve(m_rows.size());
    for (const Row &r : m_rows) {
        ids.push_back(r.id);
        if (m_hasSub)
            subs.push_back(load<qint64>(base + r.at));
        if (m_hasIdent)
            idents.push_back(load<qint64>(base + r.at + (m_hasSub ? 8 : 0)));
    }
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<Row>().swap(m_rows);
    std::vector<char>().swap(m_bytes);
    std::vector<Row>().swap(m_added);
    std::vector<char>().swap(m_addedBytes);
    return true;
}

// Gives no value when the term's order can't be reproduced here, including when SQLite can't
// report the column's collation.
std::optional<KeptTerm> keptTerm(sqlite3 *handle, const QString &expression, bool descending)
{
    // Matches a plain table.column, optionally in one pair of brackets; anything else is judged by
    // its text below.
    static const QRegularExpression column(QStringLiteral("^\\(?\\s*(\\w+)\\.(\\w+)\\s*\\)?$"));
    const QRegularExpressionMatch m = column.match(expression);
    if (m.hasMatch()) {
        const char *collation = nullptr;
        const QByteArray table = m.captured(1).toUtf8(), name = m.captured(2).toUtf8();
        if (sqlite3_table_column_metadata(handle, "main", table.constData(), name.constData(), nullptr, &collation, nullptr,
                                          nullptr, nullptr) != SQLITE_OK ||
            !collation)
            return std::nullopt;
        if (qstricmp(collation, "PL") == 0)
            return KeptTerm{descending, true};
        if (qstricmp(collation, "BINARY") == 0)
            return KeptTerm{descending, false};
        return std::nullopt;
    }
    // An expression compares in the byte order unless it names a collation, or is a column merely
    // signed or cast, which keeps the column's.
    const QString text = expression.trimmed();
    // The word is looked for anywhere, so even a COLLATE inside a string literal makes the term
    // refused rather than sorted wrongly.
    if (text.contains(QStringLiteral("COLLATE"), Qt::CaseInsensitive) || text.startsWith(u'+') ||
        text.startsWith(QStringLiteral("CAST"), Qt::CaseInsensitive))
        return std::nullopt;
    return KeptTerm{descending, false};
}

}  // namespace kv::grid
