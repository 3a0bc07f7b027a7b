#pragma once

// The rows of a stepped order that are sorted here (stepped_order.h): each its first table's row
// id and, in a record of bytes, its sub-identity and identity where kept and the values of its
// order's terms (a text of the Polish order as its sort key, whose bytes sort in that order),
// sorted the way SQLite's ORDER BY sorts them: Null first, numbers by value, then texts in their
// collation, then blobs; a descending term turned round; ties by the row ids.

#include "platform/grid/stepped_order.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <functional>
#include <limits>
#include <vector>

struct sqlite3_stmt;

namespace kv::grid {

// A sub-identity or identity that is Null.
inline constexpr qint64 kNullIdentity = std::numeric_limits<qint64>::min();

// Column `column` of the statement's row as an identity: its integer, or kNullIdentity.
qint64 identityValue(sqlite3_stmt *stmt, int column);

class SortedRows {
public:
    struct Row {
        qint64 id;
        size_t at;  // its record in the bytes
    };

    SortedRows(QList<KeptTerm> terms, bool hasSub, bool hasIdent, size_t rowsLimit, size_t bytesLimit, KeptProgress *progress)
        : m_terms(std::move(terms)), m_hasSub(hasSub), m_hasIdent(hasIdent), m_rowsLimit(rowsLimit), m_bytesLimit(bytesLimit),
          m_progress(progress)
    {
    }

    // For tests: called each time the rows are moved to a larger store.
    void setOnGrow(std::function<void()> onGrow) { m_onGrow = std::move(onGrow); }

    // The rows added, those kept and the statement's since.
    size_t size() const { return m_rows.size() + m_added.size(); }
    qint64 lastId() const { return !m_added.empty() ? m_added.back().id : m_rows.empty() ? 0 : m_rows.back().id; }
    // The row id of row `at`, in the order the rows were added.
    qint64 idAt(size_t at) const { return at < m_rows.size() ? m_rows[at].id : m_added[at - m_rows.size()].id; }
    void clear();
    // Drops the rows after the first `kept`.
    void truncate(size_t kept);
    // The statement's row: its row id in column 0, its sub-identity and identity at `subAt` and
    // `identAt` (where kept), its terms from `termAt` on. False once past the limits. The row is
    // held apart with the others of its statement, a step's worth, until keep().
    bool add(sqlite3_stmt *stmt, int subAt, int identAt, int termAt);
    // Joins the rows added since to those kept, once their statement has ended: what grows with
    // every row found so far (moving them all to a larger store) is done while no read holds
    // another user's save.
    void keep();
    // Sorts the rows by their terms, then their row ids (going `idsDescending`) and
    // sub-identities, into the order's vectors, and lets go of the rest; false when cancelled
    // meanwhile.
    bool sortInto(bool idsDescending, const std::atomic<bool> *cancelled, std::vector<qint64> &ids, std::vector<qint64> &subs,
                  std::vector<qint64> &idents);

private:
    QList<KeptTerm> m_terms;
    bool m_hasSub;
    bool m_hasIdent;
    size_t m_rowsLimit;
    size_t m_bytesLimit;
    KeptProgress *m_progress;
    // The rows kept, and those added since, each with its record in its own bytes.
    std::vector<Row> m_rows, m_added;
    std::vector<char> m_bytes, m_addedBytes;
    QByteArray m_key;
    std::function<void()> m_onGrow;
};

}  // namespace kv::grid
