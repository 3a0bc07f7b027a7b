#pragma once

#include "platform/db/databaselock.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"
#include "platform/db/tabledef.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace kv::db {

using Params = QList<QVariant>;

struct OpenOptions {
    QString password;        // checked against the database's password, when it has one
    bool readOnly = false;   // every write fails
    bool exclusive = false;  // nobody else may open the file while it is open here
};

// Every open database holds the advisory lock beside its file (databaselock.h): shared, or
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

    // How long a statement waits for another user's write lock before it fails with
    // TableLocked.
    void setBusyTimeout(int milliseconds);

    // The table definitions used for field metadata and readable error texts; may be null.
    void setCatalog(const Catalog *catalog) { m_catalog = catalog; }
    const Catalog *catalog() const { return m_catalog; }

    // The workspace's transactions. An outer transaction takes the write lock at once, so two
    // users never read the same last number; inner ones nest as savepoints.
    void beginTrans();
    void commitTrans();
    void rollback();
    int transactionDepth() const { return m_depth; }

    // Runs one statement; fails on any error. Returns the number of rows it changed.
    int execute(const QString &sql, const Params &params = {});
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
    sqlite3_stmt *prepare(const QString &sql);      // cached; reset before each use
    void bind(sqlite3_stmt *stmt, const Params &params);
    [[noreturn]] void fail(int rc, const QString &context = {}) const;

private:
    void openHandle(const QString &path, int flags);
    void configure();
    // The hash of the database password; empty when the database has none.
    QString storedPasswordHash();
    void checkPassword(const QString &password);
    void clearCache();
    void requireLiveTransaction() const;

    sqlite3 *m_handle = nullptr;
    DatabaseLock m_lock;
    QString m_path;
    bool m_readOnly = false;
    bool m_exclusive = false;
    int m_depth = 0;
    int m_busyTimeoutMs = 5000;
    const Catalog *m_catalog = nullptr;
    QHash<QString, sqlite3_stmt *> m_cache;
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

// The file operations of maintenance; the file must not be open in this program.
// Copies a database consistently, also while others read it.
void copyDatabase(const QString &source, const QString &target, const QString &password = {});
// The same from a database open here (for example alone, while it is being replaced).
void copyDatabase(Database &from, const QString &target);
// Writes a compacted copy of source to target.
void compactDatabase(const QString &source, const QString &target, const QString &password = {});
void compactDatabase(Database &from, const QString &target);
// The problems an integrity check finds; empty when the file is sound.
QStringList checkDatabase(const QString &path, const QString &password = {});

}  // namespace kv::db
