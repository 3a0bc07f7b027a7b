#include "platform/db/database.h"

#include "platform/db/ddl.h"
#include "platform/db/functions.h"
#include "platform/db/lock_wait.h"
#include "platform/db/password.h"
#include "platform/db/reader_pool.h"
#include "platform/db/recordset_impl.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <utility>


namespace kv::db {

namespace {

constexpr int kOpenProbeTimeoutMs = 1500;  // an open for oneself alone waiting for other programs
constexpr int kStatementCacheSize = 96;

// The table the layer keeps the database password's hash in.
const QString kAccessTable = QStringLiteral("dbhas");

// The advisory lock of a database about to be opened; FileLocked when another holder's lock
// stands in the way.
DatabaseLock takeLock(const QString &path, LockMode mode)
{
    DatabaseLock lock;
    if (!lock.tryAcquire(path, mode))
        throw Error(ErrorCode::FileLocked,
                    mode == LockMode::Exclusive
                        ? QStringLiteral("Plik bazy %1 jest otwarty w innym programie lub przez innego użytkownika.").arg(path)
                        : QStringLiteral("Plik bazy %1 jest używany w trybie wyłączności przez inny program lub innego użytkownika.").arg(path));
    return lock;
}

constexpr int kCopyStepPages = 1024;  // pages copied in one step, between two progress reports
constexpr int kCopyRestarts = 50;     // copies started again by other users' commits before giving up
constexpr int kCopyPauseMs = 100;     // the pause after a restart
constexpr int kCheckStepInstructions = 100000;  // engine instructions between two steps of a check
// The longest a copy keeps one read lock over several steps, once other users' commits have
// started it again: well within the busy timeout of the saves it holds back.
constexpr int kCopyLongestHoldMs = 1600;

// A read transaction of a connection that otherwise reads statement by statement: its read lock
// stays between the statements until it ends.
class ReadHold {
public:
    explicit ReadHold(Database &db) : m_db(db) {}
    ~ReadHold() { end(); }
    ReadHold(const ReadHold &) = delete;
    ReadHold &operator=(const ReadHold &) = delete;

    void begin()
    {
        m_db.executeScript(QStringLiteral("BEGIN"));
        m_held = true;
        m_db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        m_timer.start();
    }
    void end()
    {
        if (m_held)
            sqlite3_exec(m_db.handle(), "COMMIT", nullptr, nullptr, nullptr);
        m_held = false;
    }
    bool held() const { return m_held; }
    qint64 elapsedMs() const { return m_timer.elapsed(); }

private:
    Database &m_db;
    bool m_held = false;
    QElapsedTimer m_timer;
};

}  // namespace

QByteArray engineFileName(const QString &path)
{
    // An engine built with URI names enabled reads a name beginning with "file:" as a URI (with
    // options such as "mode=memory"); a relative path therefore goes as "./" + path, which names
    // the same file and is never a URI.
    const QByteArray name = QFile::encodeName(path);
    return name.startsWith('/') ? name : QByteArray("./") + name;
}

Database::Database() : m_readThreads(std::make_unique<detail::ReadThreads>()), m_lockWait(std::make_unique<LockWait>())
{
    // Set before the engine's first use in the process. Reads in other threads allocate side by
    // side with the window's; the engine's own tally of its memory, which nothing here reads,
    // would make every allocation of every connection wait on one lock.
    [[maybe_unused]] static const int tallyOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

Database::~Database() { close(); }

namespace {

// The error of an engine result code on `handle`: a constraint's rule told by its name (with the
// column's text from `catalog`, when given), a lock, a damaged or missing file (`path`).
[[noreturn]] void throwEngineError(sqlite3 *handle, int rc, const Catalog *catalog, const QString &path, const QString &context)
{
    const QString engineText = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int extended = handle ? sqlite3_extended_errcode(handle) : rc;
    auto withContext = [&](const QString &text) { return context.isEmpty() ? text : text + QStringLiteral(" [") + context + u']'; };

    // A constraint's name (set by the table definitions) tells which rule refused a value.
    auto columnOf = [&](const QString &prefix) {
        const qsizetype at = engineText.indexOf(prefix);
        return at < 0 ? QString() : engineText.mid(at + prefix.size()).section(u' ', 0, 0);
    };
    auto foreignKeyError = [&] {
        return Error(ErrorCode::ForeignKey,
                     withContext(QStringLiteral("Zmiana narusza powiązania między tabelami: rekord jest używany przez inne dane albo wskazuje na nieistniejący rekord.")),
                     extended);
    };
    // "table.column" of a constraint name, with the column's definition when the catalog has it.
    auto columnDef = [&](const QString &qualified) -> const ColumnDef * {
        return catalog ? catalog->column(qualified.section(u'.', 0, 0), qualified.section(u'.', 1)) : nullptr;
    };
    auto columnName = [](const QString &qualified) { return qualified.section(u'.', -1); };

    switch (extended) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        throw Error(ErrorCode::Duplicate,
                    withContext(QStringLiteral("Zmiany nie zostały zapisane: wartość powtarza się w polu, które nie dopuszcza powtórzeń (%1).")
                                    .arg(engineText.section(u':', 1).trimmed())),
                    extended);
    case SQLITE_CONSTRAINT_NOTNULL:
        throw Error(ErrorCode::Required,
                    withContext(QStringLiteral("Pole %1 musi być wypełnione.").arg(engineText.section(u':', 1).trimmed())),
                    extended);
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        throw foreignKeyError();
    case SQLITE_CONSTRAINT_TRIGGER:
        // The engine enforces ON DELETE RESTRICT through its own triggers and reports this code,
        // as for a trigger's RAISE; only its fixed text tells the two apart.
        if (engineText == QLatin1String("FOREIGN KEY constraint failed"))
            throw foreignKeyError();
        throw Error(ErrorCode::ValidationRule, withContext(engineText), extended);
    case SQLITE_CONSTRAINT_CHECK: {
        if (const QString c = columnOf(QStringLiteral("kv_len:")); !c.isEmpty()) {
            const ColumnDef *def = columnDef(c);
            const QString limit = def && def->size > 0 ? QStringLiteral(" (najwyżej %1 znaków)").arg(def->size) : QString();
            throw Error(ErrorCode::TooLong, withContext(QStringLiteral("Tekst jest za długi dla pola %1%2.").arg(columnName(c), limit)), extended);
        }
        if (const QString c = columnOf(QStringLiteral("kv_zlen:")); !c.isEmpty())
            throw Error(ErrorCode::ZeroLength, withContext(QStringLiteral("Pole %1 nie może być pustym tekstem.").arg(columnName(c))), extended);
        if (const QString c = columnOf(QStringLiteral("kv_rule:")); !c.isEmpty()) {
            const ColumnDef *def = columnDef(c);
            throw Error(ErrorCode::ValidationRule,
                        withContext(def && !def->validationText.isEmpty() ? def->validationText
                                                                          : QStringLiteral("Wartość pola %1 jest niedozwolona.").arg(columnName(c))),
                        extended);
        }
        throw Error(ErrorCode::ValidationRule, withContext(engineText), extended);
    }
    default:
        break;
    }
    switch (extended & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw Error(ErrorCode::TableLocked,
                    withContext(QStringLiteral("Dane są zablokowane przez innego użytkownika. Spróbuj ponownie za chwilę.")), extended);
    case SQLITE_READONLY:
        throw Error(ErrorCode::ReadOnly, withContext(QStringLiteral("Baza jest otwarta tylko do odczytu.")), extended);
    case SQLITE_NOTADB:
        throw Error(ErrorCode::NotADatabase,
                    withContext(QStringLiteral("Plik %1 nie jest bazą danych lub ma nierozpoznany format.").arg(path)), extended);
    case SQLITE_CORRUPT:
        throw Error(ErrorCode::Corrupt, withContext(QStringLiteral("Plik bazy %1 jest uszkodzony.").arg(path)), extended);
    case SQLITE_CANTOPEN:
        throw Error(ErrorCode::FileNotFound, withContext(QStringLiteral("Nie można otworzyć pliku bazy: %1.").arg(path)), extended);
    case SQLITE_FULL:
    case SQLITE_IOERR:
        throw Error(ErrorCode::Io, withContext(QStringLiteral("Błąd zapisu lub odczytu pliku bazy: %1.").arg(engineText)), extended);
    case SQLITE_CONSTRAINT:
        throw Error(ErrorCode::ValidationRule, withContext(engineText), extended);
    default:
        break;
    }
    // A missing table, a missing column and a malformed statement all come as the plain
    // SQLITE_ERROR: the engine has no extended code for any of them, so its fixed message forms
    // tell them apart, and only under that code.
    if ((extended & 0xff) != SQLITE_ERROR)
        throw Error(ErrorCode::Other, withContext(engineText), extended);
    if (engineText.startsWith(QStringLiteral("no such table:")))
        throw Error(ErrorCode::NoSuchTable, withContext(QStringLiteral("Brak tabeli w bazie: %1.").arg(engineText.section(u':', 1).trimmed())), extended);
    if (engineText.startsWith(QStringLiteral("no such column:")) || engineText.contains(QStringLiteral(" has no column named ")))
        throw Error(ErrorCode::NoSuchField, withContext(QStringLiteral("Brak pola w tabeli: %1.").arg(engineText.section(u':', 1).trimmed())), extended);
    if (engineText.endsWith(QStringLiteral(": syntax error")) || engineText == QLatin1String("incomplete input"))
        throw Error(ErrorCode::Syntax, withContext(QStringLiteral("Błąd składni zapytania: %1.").arg(engineText)), extended);
    throw Error(ErrorCode::Other, withContext(engineText), extended);
}

}  // namespace

void Database::fail(int rc, const QString &context) const { throwEngineError(m_handle, rc, m_catalog, m_path, context); }

void failOn(sqlite3 *handle, int rc)
{
    const char *file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    throwEngineError(handle, rc, nullptr, file ? QString::fromUtf8(file) : QString(), {});
}

void Database::openHandle(const QString &path, int flags)
{
    close();
    m_path = path;
    const QByteArray file = engineFileName(path);
    const int rc = sqlite3_open_v2(file.constData(), &m_handle, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
        fail(rc);
    }
    m_fileMark = detail::OpenFileMark(path);
    m_readers = std::make_shared<detail::ReaderPool>(file);
    sqlite3_extended_result_codes(m_handle, 1);
    registerFunctions(m_handle);
}

void Database::setBusyTimeout(int milliseconds)
{
    m_busyTimeoutMs = milliseconds;
    if (m_handle)
        waitForLocksUpTo(milliseconds);
}

void Database::waitForLocksUpTo(int milliseconds)
{
    m_lockWait->timeoutMs = milliseconds;
    waitForLocks(m_handle, m_lockWait.get());
}

void Database::configure()
{
    waitForLocksUpTo(m_busyTimeoutMs);
    executeScript(QStringLiteral("PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL;"));
}

QString Database::journalMode() { return scalar(QStringLiteral("PRAGMA journal_mode")).toString().toLower(); }

void Database::chooseJournal()
{
    if (journalMode() != QLatin1String("wal"))
        return;
    // The engine changes the journal only while no other connection has the file open. It is
    // asked without waiting, and the advisory lock stays as it is: a program opening the file
    // at this moment is neither kept waiting nor refused, and the file then stays as it is until
    // a program has it alone. So does a file that takes no writes.
    waitForLocksUpTo(0);
    try {
        executeScript(QStringLiteral("PRAGMA journal_mode = DELETE"));
    } catch (const Error &e) {
        if (e.code() != ErrorCode::TableLocked && e.code() != ErrorCode::ReadOnly)
            throw;
    }
}

void Database::create(const QString &path)
{
    if (QFileInfo::exists(path))
        throw Error(ErrorCode::Other, QStringLiteral("Plik %1 już istnieje.").arg(path));
    close();
    m_readOnly = false;
    m_exclusive = false;
    DatabaseLock lock = takeLock(path, LockMode::Shared);
    openHandle(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    m_lock = std::move(lock);
    try {
        executeScript(QStringLiteral("PRAGMA page_size = 4096;"));
        chooseJournal();
        configure();
    } catch (...) {
        close();
        throw;
    }
}

void Database::open(const QString &path, const OpenOptions &options)
{
    if (!QFileInfo(path).isFile()) {
        close();
        m_path = path;
        throw Error(ErrorCode::FileNotFound, QStringLiteral("Nie można odnaleźć pliku bazy: %1.").arg(path));
    }
    close();
    m_readOnly = options.readOnly;
    m_exclusive = options.exclusive;
    DatabaseLock lock = takeLock(path, options.exclusive ? LockMode::Exclusive : LockMode::Shared);
    openHandle(path, options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    m_lock = std::move(lock);
    try {
        if (options.exclusive)
            executeScript(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE;"));
        // The first read tells a foreign file, and a file another program holds exclusively. An
        // open for oneself alone gives up soon; a shared one waits as long as any statement: on
        // the rollback journal another user's commits keep readers out while they last, and a
        // user saving one document after another must not keep a program from opening the file.
        waitForLocksUpTo(options.exclusive ? kOpenProbeTimeoutMs : m_busyTimeoutMs);
        try {
            if (options.exclusive && !options.readOnly)
                executeScript(QStringLiteral("BEGIN EXCLUSIVE; COMMIT;"));
            else
                scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        } catch (const Error &e) {
            if (e.code() == ErrorCode::TableLocked)
                throw Error(ErrorCode::FileLocked,
                            QStringLiteral("Plik bazy %1 jest używany przez inny program lub innego użytkownika.").arg(path),
                            e.engineCode());
            throw;
        }
        // Nothing about the file changes before the password has been checked.
        checkPassword(options.password);
        if (!options.readOnly)
            chooseJournal();
        configure();
    } catch (...) {
        close();
        throw;
    }
}

QString Database::storedPasswordHash()
{
    if (!tableExists(kAccessTable))
        return QString();
    return scalar(QStringLiteral("SELECT haslo FROM ") + kAccessTable + QStringLiteral(" LIMIT 1")).toString();
}

void Database::checkPassword(const QString &password)
{
    const QString stored = storedPasswordHash();
    if (stored.isEmpty())
        return;
    switch (db::checkPassword(password, stored)) {
    case PasswordCheck::Match:
        return;
    case PasswordCheck::Mismatch:
        throw Error(ErrorCode::WrongPassword, QStringLiteral("Nieprawidłowe hasło bazy danych."));
    case PasswordCheck::Malformed:
        throw Error(ErrorCode::Corrupt, QStringLiteral("Plik bazy %1 jest uszkodzony: zapisane hasło bazy ma nieprawidłową postać.").arg(m_path));
    }
}

bool Database::hasPassword() { return !storedPasswordHash().isEmpty(); }

void Database::setPassword(const QString &oldPassword, const QString &newPassword)
{
    Transaction t(*this);
    checkPassword(oldPassword);
    execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + kAccessTable + QStringLiteral(" (haslo TEXT)"));
    execute(QStringLiteral("DELETE FROM ") + kAccessTable);
    if (!newPassword.isEmpty())
        execute(QStringLiteral("INSERT INTO ") + kAccessTable + QStringLiteral(" (haslo) VALUES (?)"), {hashPassword(newPassword)});
    t.commit();
}

void Database::clearCache()
{
    for (sqlite3_stmt *s : std::as_const(m_cache))
        sqlite3_finalize(s);
    m_cache.clear();
    m_recent.fill({});
    m_alike.fill({});
}

void Database::trimCache()
{
    // A statement in the middle of a run stays: its rows are still being read (a row of
    // forEachRow may run any number of other statements).
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (sqlite3_stmt_busy(it.value())) {
            ++it;
            continue;
        }
        sqlite3_finalize(it.value());
        it = m_cache.erase(it);
    }
    m_recent.fill({});
    m_alike.fill({});
}

DatabaseLock Database::closeKeepingLock()
{
    DatabaseLock lock = std::move(m_lock);
    close();
    return lock;
}

void Database::close()
{
    if (!m_handle)
        return;
    clearCache();
    if (m_depth > 0)
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
    m_depth = 0;
    // The other connections to the file go with it: the file may be replaced once it is closed.
    m_readers->shut();
    m_readers.reset();
    sqlite3_close_v2(m_handle);
    m_handle = nullptr;
    m_fileMark = {};
    m_lock.release();
}

void Database::requireLiveTransaction() const
{
    // After the engine ended the transaction on its own (a failed statement rolled it back),
    // the connection would store further writes at once, outside every level still open here.
    // Nothing runs until those levels have been rolled back.
    if (m_depth > 0 && sqlite3_get_autocommit(m_handle))
        throw Error(ErrorCode::Other, QStringLiteral("Transakcja została wycofana po błędzie; zmiany nie zostały zapisane."));
}

sqlite3_stmt *Database::prepare(const QString &sql)
{
    if (!m_handle)
        throw Error(ErrorCode::Other, QStringLiteral("Baza danych nie jest otwarta."));
    requireLiveTransaction();
    // A text lying where a kept copy of it lies is that text: the copy keeps it from being
    // changed or freed meanwhile.
    RecentStatement &recent = m_recent[recentSlot(sql)];
    if (recent.stmt && recent.sql.constData() == sql.constData() && recent.sql.size() == sql.size()) {
        sqlite3_reset(recent.stmt);
        return recent.stmt;
    }
    // A text made anew, mostly alike to one made before: compared whole with the last text of its
    // shape, without hashing all of it.
    RecentStatement &alike = m_alike[alikeSlot(sql)];
    if (alike.stmt && alike.sql == sql) {
        sqlite3_reset(alike.stmt);
        recent = alike;
        return alike.stmt;
    }
    if (sqlite3_stmt *cached = m_cache.value(sql)) {
        sqlite3_reset(cached);
        recent = alike = {sql, cached};
        return cached;
    }
    if (m_cache.size() >= kStatementCacheSize)
        trimCache();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare_v3(m_handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    if (!stmt)
        throw Error(ErrorCode::Syntax, QStringLiteral("Puste zapytanie."));
    m_cache.insert(sql, stmt);
    m_recent[recentSlot(sql)] = m_alike[alikeSlot(sql)] = {sql, stmt};
    return stmt;
}

namespace {

// The top bits of a value's product with an odd constant: every bit of the value mixed in.
size_t mixedSlot(quint64 value, int bits) { return size_t((value * 0x9E3779B97F4A7C15ULL) >> (64 - bits)); }

}  // namespace

size_t Database::recentSlot(const QString &sql)
{
    // The address's bits above the alignment.
    return mixedSlot(quint64(quintptr(sql.constData())) >> 1, kRecentBits);
}

size_t Database::alikeSlot(const QString &sql)
{
    // The length and a few characters spread over the text.
    const char16_t *text = reinterpret_cast<const char16_t *>(sql.constData());
    const qsizetype size = sql.size();
    quint64 shape = quint64(size);
    if (size > 0) {
        for (const qsizetype at : {size - 1, size / 2, size / 3, 2 * size / 3})
            shape = shape * 65599 + text[at];
    }
    return mixedSlot(shape, kRecentBits);
}

void Database::forEachRow(const QString &sql, const Params &params, const std::function<bool(const QList<QVariant> &)> &row)
{
    sqlite3_stmt *stmt = prepare(sql);
    detail::RunTexts texts;  // outlives the reset below
    // Left reset, so the statement holds no read lock between runs.
    struct Reset {
        sqlite3_stmt *s;
        ~Reset() { sqlite3_reset(s); }
    } reset{stmt};
    bindAll(stmt, params, &texts);
    const int columns = sqlite3_column_count(stmt);
    QList<QVariant> values;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        values.clear();
        values.reserve(columns);
        for (int i = 0; i < columns; ++i)
            values << detail::columnValue(stmt, i);
        if (!row(values))
            return;
    }
    if (rc != SQLITE_DONE)
        fail(rc);
}

void Database::bind(sqlite3_stmt *stmt, const Params &params) { bindAll(stmt, params, nullptr); }

void Database::requireParameterCount(sqlite3_stmt *stmt, qsizetype given) const
{
    // Every parameter is bound: a text of an earlier run may point into a buffer gone since.
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != given)
        throw Error(ErrorCode::Syntax, QStringLiteral("Zapytanie oczekuje %1 parametrów, podano %2.").arg(expected).arg(given));
}

void Database::bindAll(sqlite3_stmt *stmt, const Params &params, detail::RunTexts *texts)
{
    requireParameterCount(stmt, params.size());
    for (int i = 0; i < params.size(); ++i) {
        if (const int rc = detail::bindValue(stmt, i + 1, params.at(i), texts); rc != SQLITE_OK)
            fail(rc);
    }
}

int Database::execute(const QString &sql, const Params &params)
{
    sqlite3_stmt *stmt = prepare(sql);
    detail::RunTexts texts;  // the run ends (reset) before it goes
    bindAll(stmt, params, &texts);
    return runToEnd(stmt);
}

int Database::executeFields(const QString &sql, const QList<std::pair<QString, QVariant>> &fields)
{
    sqlite3_stmt *stmt = prepare(sql);
    detail::RunTexts texts;  // the run ends (reset) before it goes
    requireParameterCount(stmt, fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        if (const int rc = detail::bindValue(stmt, i + 1, fields.at(i).second, &texts); rc != SQLITE_OK)
            fail(rc);
    }
    return runToEnd(stmt);
}

int Database::runToEnd(sqlite3_stmt *stmt)
{
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        sqlite3_reset(stmt);
        fail(rc);
    }
    sqlite3_reset(stmt);
    return sqlite3_changes(m_handle);
}

void Database::executeScript(const QString &sql)
{
    if (!m_handle)
        throw Error(ErrorCode::Other, QStringLiteral("Baza danych nie jest otwarta."));
    requireLiveTransaction();
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_exec(m_handle, text.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
}

QVariant Database::scalar(const QString &sql, const Params &params)
{
    sqlite3_stmt *stmt = prepare(sql);
    detail::RunTexts texts;  // the run ends (reset) before it goes
    bindAll(stmt, params, &texts);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        QVariant v = detail::columnValue(stmt, 0);
        sqlite3_reset(stmt);
        return v;
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
        fail(rc);
    return {};
}

qint64 Database::lastInsertId() const { return m_handle ? sqlite3_last_insert_rowid(m_handle) : 0; }

quint32 Database::dataVersion() const
{
    if (!m_handle)
        throw Error(ErrorCode::Other, QStringLiteral("Baza danych nie jest otwarta."));
    unsigned int version = 0;
    // No schema name: the main database, without looking its name up.
    const int rc = sqlite3_file_control(m_handle, nullptr, SQLITE_FCNTL_DATA_VERSION, &version);
    if (rc != SQLITE_OK)
        fail(rc);
    return version;
}

void Database::beginTrans()
{
    // Prepared once and kept, as the statements of a save are.
    if (m_depth == 0)
        execute(m_readOnly ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    else
        execute(QStringLiteral("SAVEPOINT kv_%1").arg(m_depth));
    ++m_depth;
}

void Database::commitTrans()
{
    if (m_depth <= 0)
        throw Error(ErrorCode::Other, QStringLiteral("Zatwierdzenie bez rozpoczętej transakcji."));
    requireLiveTransaction();
    if (m_depth == 1)
        execute(QStringLiteral("COMMIT"));
    else
        execute(QStringLiteral("RELEASE kv_%1").arg(m_depth - 1));
    --m_depth;
}

void Database::rollback()
{
    if (m_depth <= 0)
        throw Error(ErrorCode::Other, QStringLiteral("Wycofanie bez rozpoczętej transakcji."));
    --m_depth;
    if (sqlite3_get_autocommit(m_handle)) {
        // The engine already rolled the whole transaction back after a failed statement; the
        // outer levels end the same way, each by its own rollback.
        return;
    }
    if (m_depth == 0)
        executeScript(QStringLiteral("ROLLBACK"));
    else
        executeScript(QStringLiteral("ROLLBACK TO kv_%1; RELEASE kv_%1;").arg(m_depth));
}

Recordset Database::openRecordset(const QString &sql, const Params &params, RecordsetType type)
{
    if (type == RecordsetType::Dynaset) {
        // A dynaset over a plain one-table select: SELECT <list> FROM <table> [rest].
        static const QRegularExpression re(
            QStringLiteral("^\\s*SELECT\\s+(.+?)\\s+FROM\\s+\"?([A-Za-z_][A-Za-z0-9_]*)\"?(\\s+(?:WHERE|ORDER)\\b.*)?\\s*;?\\s*$"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        const auto m = re.match(sql);
        if (!m.hasMatch() || m.captured(1).contains(QStringLiteral(" FROM "), Qt::CaseInsensitive))
            throw Error(ErrorCode::NotUpdatable, QStringLiteral("Zapytanie nie pozwala na zmiany danych: %1").arg(sql));
        const QString select = QStringLiteral("SELECT rowid AS kv_rowid, ") + m.captured(1) + QStringLiteral(" FROM ") +
                               quoteIdentifier(m.captured(2)) + m.captured(3);
        return Recordset(std::make_unique<Recordset::Impl>(*this, select, params, type, m.captured(2)));
    }
    return Recordset(std::make_unique<Recordset::Impl>(*this, sql, params, type, QString()));
}

Recordset Database::openTable(const QString &table, const QString &where, const Params &params, const QString &orderBy)
{
    if (!isPlainIdentifier(table))
        throw Error(ErrorCode::NoSuchTable, QStringLiteral("Niedozwolona nazwa tabeli: %1.").arg(table));
    QString sql = QStringLiteral("SELECT rowid AS kv_rowid, * FROM ") + quoteIdentifier(table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    return Recordset(std::make_unique<Recordset::Impl>(*this, sql, params, RecordsetType::Dynaset, table));
}

bool Database::tableExists(const QString &table)
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {table}).toInt() > 0;
}

QStringList Database::tableNames()
{
    QStringList names;
    Recordset rs = openRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name"));
    for (; !rs.eof(); rs.moveNext())
        names << rs.field(0).toString();
    return names;
}

QStringList Database::columnNames(const QString &table)
{
    QStringList names;
    // table_xinfo: the plain list leaves out computed columns.
    Recordset rs = openRecordset(QStringLiteral("SELECT name FROM pragma_table_xinfo(?)"), {table});
    for (; !rs.eof(); rs.moveNext())
        names << rs.field(0).toString();
    return names;
}

// --- Transaction ------------------------------------------------------------------------------

Transaction::Transaction(Database &db) : m_db(db) { m_db.beginTrans(); }

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        m_db.rollback();
    } catch (const Error &e) {
        // The connection already ended the transaction (closed, or the engine rolled back).
        qWarning().noquote() << "transaction rollback:" << e.message();
    }
}

void Transaction::commit()
{
    m_db.commitTrans();
    m_done = true;
}

ReadTransaction::ReadTransaction(Database &db) : m_db(db)
{
    if (!m_db.isOpen() || !sqlite3_get_autocommit(m_db.handle()))
        return;
    m_db.executeScript(QStringLiteral("BEGIN"));
    m_began = true;
}

ReadTransaction::~ReadTransaction()
{
    // A read gives its lock back the same by either end; the engine may have ended it already.
    if (m_began && m_db.isOpen() && !sqlite3_get_autocommit(m_db.handle()))
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

// --- maintenance ---------------------------------------------------------------------------------

namespace {
void requireAbsent(const QString &target)
{
    if (QFileInfo::exists(target))
        throw Error(ErrorCode::Other, QStringLiteral("Plik %1 już istnieje.").arg(target));
}
}  // namespace

namespace {

// Removes a target file that a failed copy left behind, so that a retry can write it again.
class PartialTarget {
public:
    explicit PartialTarget(QString path) : m_path(std::move(path)) {}
    ~PartialTarget()
    {
        if (m_done)
            return;
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal"), QStringLiteral("-lock")})
            QFile::remove(m_path + suffix);
    }
    void done() { m_done = true; }

private:
    QString m_path;
    bool m_done = false;
};

// The files that reading a closed database (a copy chosen to be restored, say) makes beside it:
// its lock file, and the engine's files of a file kept in the write-ahead log. Those the read
// made are removed again when nobody took the database meanwhile, so that nothing is left beside
// every copy that was read.
class ReadersSideFiles {
public:
    explicit ReadersSideFiles(const QString &database) : m_database(database)
    {
        for (const QString &file : QStringList{lockFilePath(database), database + QStringLiteral("-wal"),
                                               database + QStringLiteral("-shm")}) {
            if (!QFileInfo::exists(file))
                m_made << file;
        }
    }
    ~ReadersSideFiles()
    {
        if (m_made.isEmpty())
            return;
        try {
            DatabaseLock alone;
            if (!alone.tryAcquire(m_database, LockMode::Exclusive))
                return;
            for (const QString &file : m_made)
                QFile::remove(file);
        } catch (const Error &) {
            // A lock file that cannot be locked is not ours to remove.
        }
    }
    ReadersSideFiles(const ReadersSideFiles &) = delete;
    ReadersSideFiles &operator=(const ReadersSideFiles &) = delete;

private:
    QString m_database;
    QStringList m_made;
};

}  // namespace

void copyDatabase(const QString &source, const QString &target, const QString &password, const CopyProgress &progress)
{
    requireAbsent(target);
    const ReadersSideFiles sideFiles(source);
    Database from;
    from.open(source, {password, true, false});
    copyDatabase(from, target, progress);
}

void copyDatabase(Database &from, const QString &target, const CopyProgress &progress)
{
    if (from.transactionDepth() > 0 || !sqlite3_get_autocommit(from.handle()))
        throw Error(ErrorCode::Other, QStringLiteral("Kopia bazy nie może powstać w trakcie otwartej transakcji."));
    requireAbsent(target);
    PartialTarget partial(target);
    Database to;
    to.create(target);
    sqlite3_backup *backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!backup)
        to.fail(sqlite3_errcode(to.handle()));
    // Finished before the destination closes, also when a step or the progress throws.
    struct Finish {
        sqlite3_backup *&b;
        ~Finish()
        {
            if (b)
                sqlite3_backup_finish(b);
        }
    } finish{backup};
    // Each step reads under a read lock of its own, given back when the step ends: another user's
    // save waits for one step at most (a writer that waits keeps new readers out, so the next
    // step waits for it in turn). A commit of another connection between two steps starts the
    // copy again, so that it holds the database as it was at one moment; a pause after each
    // restart lets a run of saves pass. Each restart then doubles the time one read lock is kept
    // over several steps, up to a limit well within a save's busy timeout: with users saving
    // every second or so, a copy that had to start again ends under one lock, holding their
    // saves back a little instead of never ending. A restart found by the first step under such
    // a lock copies the database as that lock keeps it.
    int restarts = 0;
    qint64 lastDone = -1;
    qint64 holdMs = 0;
    ReadHold hold(from);
    int rc;
    for (;;) {
        if (holdMs > 0 && !hold.held())
            hold.begin();
        rc = sqlite3_backup_step(backup, kCopyStepPages);
        if (rc != SQLITE_OK)
            break;
        const qint64 total = sqlite3_backup_pagecount(backup);
        const qint64 done = total - sqlite3_backup_remaining(backup);
        if (done <= lastDone) {
            if (++restarts > kCopyRestarts)
                break;
            holdMs = holdMs == 0 ? kCopyLongestHoldMs / 16 : std::min<qint64>(holdMs * 2, kCopyLongestHoldMs);
            // Started again under a lock already held (the commit came before it), the copy goes
            // on at once; otherwise it pauses first.
            if (!hold.held())
                sqlite3_sleep(kCopyPauseMs);
        }
        lastDone = done;
        if (hold.held() && hold.elapsedMs() >= holdMs)
            hold.end();
        if (progress)
            progress(done, total);
    }
    hold.end();
    const qint64 pages = sqlite3_backup_pagecount(backup);
    sqlite3_backup_finish(std::exchange(backup, nullptr));
    if (restarts > kCopyRestarts)
        throw Error(ErrorCode::TableLocked,
                    QStringLiteral("Kopia bazy nie powstała: inni użytkownicy bez przerwy zapisywali w niej dane. Spróbuj ponownie później."));
    if (rc != SQLITE_DONE)
        to.fail(rc, QStringLiteral("copyDatabase"));
    if (progress)
        progress(pages, pages);
    partial.done();
    // The new copy is nobody else's yet: its lock file goes with this writer, so that no lock
    // file is left beside every copy.
    to.close();
    QFile::remove(lockFilePath(target));
}

void compactDatabase(const QString &source, const QString &target, const QString &password)
{
    requireAbsent(target);
    const ReadersSideFiles sideFiles(source);
    Database from;
    from.open(source, {password, true, false});
    compactDatabase(from, target);
}

void compactDatabase(Database &from, const QString &target)
{
    requireAbsent(target);
    PartialTarget partial(target);
    from.execute(QStringLiteral("VACUUM INTO ?"), {QString::fromUtf8(engineFileName(target))});
    partial.done();
}

namespace {

int callCheckStep(void *step)
{
    (*static_cast<std::function<void()> *>(step))();
    return 0;
}

}  // namespace

QStringList checkDatabase(const QString &path, const QString &password)
{
    const ReadersSideFiles sideFiles(path);
    Database db;
    db.open(path, {password, true, false});
    return checkDatabase(db);
}

QStringList checkDatabase(Database &db, const std::function<void()> &step)
{
    // The check reads the whole file in one statement: `step` is called between its steps.
    std::function<void()> callback = step;
    struct Steps {
        sqlite3 *handle;
        ~Steps() { sqlite3_progress_handler(handle, 0, nullptr, nullptr); }
    } steps{db.handle()};
    if (callback)
        sqlite3_progress_handler(db.handle(), kCheckStepInstructions, &callCheckStep, &callback);
    QStringList problems;
    Recordset rs = db.openRecordset(QStringLiteral("PRAGMA integrity_check"));
    for (; !rs.eof(); rs.moveNext()) {
        const QString line = rs.field(0).toString();
        if (line != QStringLiteral("ok"))
            problems << line;
    }
    Recordset fk = db.openRecordset(QStringLiteral("PRAGMA foreign_key_check"));
    for (; !fk.eof(); fk.moveNext())
        problems << QStringLiteral("Rekord %1 tabeli %2 wskazuje na brakujący rekord tabeli %3.")
                        .arg(fk.field(1).toString(), fk.field(0).toString(), fk.field(2).toString());
    return problems;
}

}  // namespace kv::db
