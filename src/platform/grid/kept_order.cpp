#include "platform/grid/kept_order.h"

#include "platform/db/functions.h"
#include "platform/db/recordset_impl.h"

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
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// An integer against a real, exactly (a real beyond the integers' range lies past all of them).
int compareIntegerReal(qint64 i, double r)
{
    if (r < -9223372036854775808.0)
        return 1;
    if (r >= 9223372036854775808.0)
        return -1;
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
            c = -compareIntegerReal(load<qint64>(b), load<double>(a));
        }
        a += 8, b += 8;
        return c;
    }
    default: {
        const quint32 la = load<quint32>(a), lb = load<quint32>(b);
        a += 4, b += 4;
        int c = std::memcmp(a, b, std::min(la, lb));
        if (c == 0 && la != lb)
            c = la < lb ? -1 : 1;
        a += la, b += lb;
        return c;
    }
    }
}

struct KeptRow {
    qint64 id;
    size_t at;  // the row's record in the bytes read
};

struct Stopped {};

void appendLength(std::vector<char> &bytes, size_t at, quint32 length) { std::memcpy(bytes.data() + at, &length, sizeof length); }

}  // namespace

KeptOrder readKeptOrder(sqlite3 *handle, const QByteArray &sql, const db::Params &params, const QList<KeptTerm> &terms,
                        const std::atomic<bool> &cancelled, KeptProgress *progress)
{
    KeptOrder out;
    const auto fail = [&](int rc) {
        out.outcome = rc == SQLITE_INTERRUPT || cancelled ? KeptOrder::Outcome::Cancelled : KeptOrder::Outcome::Failed;
        out.error = QString::fromUtf8(sqlite3_errmsg(handle));
        return out;
    };
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &stmt, nullptr);
    for (int i = 0; rc == SQLITE_OK && i < params.size(); ++i)
        rc = db::detail::bindValue(stmt, i + 1, params.at(i));
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return fail(rc);
    }
    // While a step looks for the next row, how many rows of the table it has passed; it stops
    // once the read is cancelled (an interrupt that came before the step started is forgotten).
    struct Watch {
        sqlite3 *handle;
        sqlite3_stmt *stmt;
        KeptProgress *progress;
        const std::atomic<bool> *cancelled;
        static int step(void *w)
        {
            const Watch *watch = static_cast<const Watch *>(w);
            watch->progress->scanned.store(sqlite3_stmt_status(watch->stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0),
                                           std::memory_order_relaxed);
            return watch->cancelled->load(std::memory_order_relaxed) ? 1 : 0;
        }
        ~Watch()
        {
            if (progress)
                sqlite3_progress_handler(handle, 0, nullptr, nullptr);
        }
    } watch{handle, stmt, progress, &cancelled};
    if (progress)
        sqlite3_progress_handler(handle, 1000, &Watch::step, &watch);
    const int termCount = int(terms.size());
    std::vector<KeptRow> rows;
    std::vector<char> bytes;
    QByteArray key;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (rows.size() >= kKeptRowsLimit || bytes.size() >= kKeptBytesLimit) {
            sqlite3_finalize(stmt);
            out.outcome = KeptOrder::Outcome::TooLong;
            return out;
        }
        if ((rows.size() & 0xfff) == 0 && cancelled) {
            sqlite3_finalize(stmt);
            out.outcome = KeptOrder::Outcome::Cancelled;
            return out;
        }
        rows.push_back({sqlite3_column_int64(stmt, 0), bytes.size()});
        if (progress)
            progress->found.store(qint64(rows.size()), std::memory_order_relaxed);
        for (int t = 0; t < termCount; ++t) {
            const int column = t + 1;
            switch (sqlite3_column_type(stmt, column)) {
            case SQLITE_INTEGER: {
                const qint64 v = sqlite3_column_int64(stmt, column);
                bytes.push_back(IntegerKind);
                bytes.insert(bytes.end(), reinterpret_cast<const char *>(&v), reinterpret_cast<const char *>(&v) + 8);
                break;
            }
            case SQLITE_FLOAT: {
                const double v = sqlite3_column_double(stmt, column);
                bytes.push_back(RealKind);
                bytes.insert(bytes.end(), reinterpret_cast<const char *>(&v), reinterpret_cast<const char *>(&v) + 8);
                break;
            }
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                // A text of the Polish order by its sort key; any other by its bytes.
                const bool text = sqlite3_column_type(stmt, column) == SQLITE_TEXT;
                const char *data = text ? reinterpret_cast<const char *>(sqlite3_column_text(stmt, column))
                                        : static_cast<const char *>(sqlite3_column_blob(stmt, column));
                const int length = sqlite3_column_bytes(stmt, column);
                bytes.push_back(text ? TextKind : BlobKind);
                const size_t lengthAt = bytes.size();
                bytes.resize(lengthAt + 4);
                if (text && terms.at(t).polish) {
                    key.clear();
                    db::appendPolishSortKey(data, length, key);
                    bytes.insert(bytes.end(), key.cbegin(), key.cend());
                    appendLength(bytes, lengthAt, quint32(key.size()));
                } else {
                    bytes.insert(bytes.end(), data, data + length);
                    appendLength(bytes, lengthAt, quint32(length));
                }
                break;
            }
            default:
                bytes.push_back(NullKind);
                break;
            }
        }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return fail(rc);

    const char *base = bytes.data();
    size_t compared = 0;
    try {
        std::sort(rows.begin(), rows.end(), [&](const KeptRow &x, const KeptRow &y) {
            if ((++compared & 0xffff) == 0 && cancelled)
                throw Stopped();
            const char *a = base + x.at;
            const char *b = base + y.at;
            for (int t = 0; t < termCount; ++t) {
                const int c = compareValue(a, b);
                if (c != 0)
                    return terms.at(t).descending ? c > 0 : c < 0;
            }
            return false;
        });
    } catch (const Stopped &) {
        out.outcome = KeptOrder::Outcome::Cancelled;
        return out;
    }
    std::vector<char>().swap(bytes);
    out.rows.reserve(rows.size());
    for (const KeptRow &r : rows)
        out.rows.push_back(r.id);
    return out;
}

std::optional<KeptTerm> keptTerm(sqlite3 *handle, const QString &expression, bool descending)
{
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
    if (text.contains(QStringLiteral("COLLATE"), Qt::CaseInsensitive) || text.startsWith(u'+') ||
        text.startsWith(QStringLiteral("CAST"), Qt::CaseInsensitive))
        return std::nullopt;
    return KeptTerm{descending, false};
}

}  // namespace kv::grid
