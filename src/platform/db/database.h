#pragma once

#include "platform/db/database_lock.h"
#include "platform/db/error.h"
#include "platform/db/open_files.h"
#include "platform/db/recordset.h"
#include "platform/db/table_def.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace kv::db {

using Params = QList<QVariant>;

struct LockWait;

namespace detail {
class ReaderPool;
class ReadThreads;
class RunTexts;
}

struct OpenOptions {
    QString password;        // checked against the database's password, when it has one
    bool readOnly = false;   // every write fails
    bool exclusive = false;  // nobody else may open the file while it is open here
};

// The name handed to the engine for a path of this system.
QByteArray engineFileName(const QString &path);

// Throws the error of an engine result code of a connection that no Database holds (a reading
// thread's own), as Database::fail throws it.
[[noreturn]] void failOn(sqlite3 *handle, int rc);

// The value of a column of the row a prepared statement stands on, as forEachRow gives it: for
// code that steps a statement of its own (prepare, bind) and reads more of a row than values.
QVariant columnValue(sqlite3_stmt *stmt, int column);

// Every open database holds the advisory lock beside its file (database_lock.h): shared, or
// exclusive when opened with `exclusive`. An open that cannot take it fails with FileLocked
// before the file is touched.

// One open database file and its workspace. Every failure comes out as kv::db::Error.
// Not copyable; record sets and transactions keep a reference and must not outlive it.
class Database {
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Creates a new, empty database file (failing when the file exists) and leaves it open,
    // with the shared lock.
    void create(const QString &path);
    void open(const QString &path, const OpenOptions &options = {});
    void close();
    // Closes the database and hands over its advisory lock: held exclusively, nobody opens the
    // file until the lock goes, so the file can be replaced meanwhile.
    DatabaseLock closeKeepingLock();

    bool isOpen() const { return m_handle != nullptr; }
    QString path() const { return m_path; }
    bool isReadOnly() const { return m_readOnly; }
    bool isExclusive() const { return m_exclusive; }
    // The journal mode the file is in ("delete", or "wal" for a file another program keeps in the
    // write-ahead log), as the engine reports it.
    QString journalMode();

    // How long a statement waits for another user's write lock before it fails with
    // TableLocked.
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return m_busyTimeoutMs; }

    // The table definitions used for field metadata and readable error texts; may be null.
    void setCatalog(const Catalog *catalog) { m_catalog = catalog; }
    const Catalog *catalog() const { return m_catalog; }

    // The workspace's transactions. An outer transaction takes the write lock at once, so two
    // users never read the same last number; inner ones nest as savepoints.
    void beginTrans();
    void commitTrans();
    void rollback();
    int transactionDepth() const { return m_depth; }
    // A count that moves whenever the file's content may have changed: with each commit here,
    // and with commits of other connections, seen when a transaction here begins. Two equal
    // values read inside two transactions mean nothing was written in between; after a commit
    // here it is one more than inside the transaction when nobody else wrote meanwhile.
    quint32 dataVersion() const;

    // Runs one statement; fails on any error. Returns the number of rows it changed.
    int execute(const QString &sql, const Params &params = {});
    // The same with the values of (name, value) pairs, such as a row's fields, bound in order.
    int executeFields(const QString &sql, const QList<std::pair<QString, QVariant>> &fields);
    // Runs several statements without parameters (schema scripts).
    void executeScript(const QString &sql);
    // The first column of the first row, or a null value when there is none.
    QVariant scalar(const QString &sql, const Params &params = {});
    qint64 lastInsertId() const;

    Recordset openRecordset(const QString &sql, const Params &params = {},
                            RecordsetType type = RecordsetType::Snapshot);
    // Streams the rows of a query: `row` gets the values of each row in turn and returns false
    // to stop. The statement is kept prepared for the next run of the same text, which suits
    // the pages of a list; `row` must not run the same text again.
    void forEachRow(const QString &sql, const Params &params, const std::function<bool(const QList<QVariant> &)> &row);
    // An updatable record set over one table, its rows chosen by where (may be empty) and
    // ordered by orderBy (may be empty). The table name must be a plain identifier.
    Recordset openTable(const QString &table, const QString &where = {}, const Params &params = {},
                        const QString &orderBy = {});

    bool tableExists(const QString &table);
    QStringList tableNames();
    QStringList columnNames(const QString &table);

    // The database password: an access gate checked at open. An empty new password removes it.
    bool hasPassword();
    void setPassword(const QString &oldPassword, const QString &newPassword);

    // For the layer's own units and benchmarks.
    sqlite3 *handle() const { return m_handle; }
    // The read-only connections to the open file that reads in other threads take and give back
    // (reader_pool.h); shut and dropped when the file is closed. Null while none is open.
    std::shared_ptr<detail::ReaderPool> readers() const { return m_readers; }
    // The threads those reads run in (reader_pool.h), kept while the database lives.
    detail::ReadThreads &readThreads() const { return *m_readThreads; }
    // Cached and reset before each use; the last run's values stay bound until `bind` binds
    // every parameter again.
    sqlite3_stmt *prepare(const QString &sql);
    void bind(sqlite3_stmt *stmt, const Params &params);
    [[noreturn]] void fail(int rc, const QString &context = {}) const;

private:
    void openHandle(const QString &path, int flags);
    void configure();
    // Every database keeps the rollback journal, which works wherever the file lies as far as its
    // file system passes the locks on: the write-ahead log keeps its index in memory shared only
    // by the programs of one computer, and no program can tell whether its folder is shared with
    // other computers. A file in the write-ahead log is brought back when this program has it
    // alone; beside another one it stays as it is.
    void chooseJournal();
    // The hash of the database password; empty when the database has none.
    QString storedPasswordHash();
    void checkPassword(const QString &password);
    void clearCache();
    // Lets the cached statements go, but those in the middle of a run.
    void trimCache();
    void requireLiveTransaction() const;
    // Binds every parameter; texts go into `texts` (when given) for a run that ends before it goes.
    void bindAll(sqlite3_stmt *stmt, const Params &params, detail::RunTexts *texts);
    void requireParameterCount(sqlite3_stmt *stmt, qsizetype given) const;
    // Steps a bound statement to its end and resets it; the number of rows it changed.
    int runToEnd(sqlite3_stmt *stmt);

    sqlite3 *m_handle = nullptr;
    detail::OpenFileMark m_fileMark;  // while the engine has the file open
    DatabaseLock m_lock;
    std::shared_ptr<detail::ReaderPool> m_readers;
    const std::unique_ptr<detail::ReadThreads> m_readThreads;
    QString m_path;
    bool m_readOnly = false;
    bool m_exclusive = false;
    int m_depth = 0;
    int m_busyTimeoutMs = 5000;
    // The wait for other users' locks (lock_wait.h), with the time it waits now.
    const std::unique_ptr<LockWait> m_lockWait;
    void waitForLocksUpTo(int milliseconds);
    const Catalog *m_catalog = nullptr;
    QHash<QString, sqlite3_stmt *> m_cache;
    // The cached statements last asked for, by where their text lies, each with a copy of its
    // text: a statement run again from the same text is found without reading the text.
    struct RecentStatement {
        QString sql;
        sqlite3_stmt *stmt = nullptr;
    };
    static constexpr int kRecentBits = 5;
    static size_t recentSlot(const QString &sql);
    std::array<RecentStatement, size_t(1) << kRecentBits> m_recent;
    // The same by the shape of their text (its length and a few of its characters), for texts
    // made anew for each run: found by a whole comparison without hashing the whole text.
    static size_t alikeSlot(const QString &sql);
    std::array<RecentStatement, size_t(1) << kRecentBits> m_alike;
};

// Begins a transaction and rolls it back when it goes out of scope uncommitted.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Database &m_db;
    bool m_done = false;
};

// A read of several statements that sees the file as one moment left it: a transaction that takes
// no write lock, whose read lock its first statement takes and keeps until it ends, so that every
// other user's commit waits for it meanwhile. For short reads alone (a row and what belongs to
// it), never over a question. Within a transaction already open it adds nothing. Ends when it
// goes out of scope; it writes nothing.
class ReadTransaction {
public:
    explicit ReadTransaction(Database &db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    Database &m_db;
    bool m_began = false;
};

// How far a long copy is: pages written of the pages in all.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

// The file operations of maintenance; the file must not be open in this program. Those that
// read a closed file by its name leave no lock file beside it that was not there before.
// Copies a database consistently, also while others read and write it: the copy is the database
// as it was at one moment. It reads in short steps, each under a read lock of its own, so that
// another user's save waits for one step at most; a commit of another user between two steps
// starts the copy again, which then keeps its read lock over several steps for a little longer
// after each restart (never more than 1.6 s at once). Fails with TableLocked when a step cannot
// read past the busy timeout, or when other users' commits kept starting it again.
void copyDatabase(const QString &source, const QString &target, const QString &password = {},
                  const CopyProgress &progress = {});
// The same from a database open here (for example alone, while it is being replaced); it must
// have no transaction open.
void copyDatabase(Database &from, const QString &target, const CopyProgress &progress = {});
// Writes a compacted copy of source to target.
void compactDatabase(const QString &source, const QString &target, const QString &password = {});
void compactDatabase(Database &from, const QString &target);
// The problems an integrity check finds; empty when the file is sound.
QStringList checkDatabase(const QString &path, const QString &password = {});
// The same on a database open here (for example alone, so that nobody waits for the check);
// `step`, when given, is called now and then while the check reads, so that a window can draw.
QStringList checkDatabase(Database &db, const std::function<void()> &step = {});

}  // namespace kv::db
