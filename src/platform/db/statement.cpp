/*
 * Prepares SQL once, then binds values and steps it through run after run, passing engine error
 * codes to the database's fail.
 */
#include "platform/db/statement.h"

#include "platform/db/database.h"
#include "platform/db/recordset_impl.h"

#include <sqlite3.h>

namespace kv::db {

Statement::Statement(Database &database, const QString &sql) : m_database(database)
{
    if (!database.isOpen())
        throw Error(ErrorCode::Other, QStringLiteral("Baza danych nie jest otwarta."));
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(database.handle(), text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                      &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        database.fail(rc);
    }
    // Blank or comment-only SQL prepares without an error but yields no statement.
    if (!m_stmt)
        throw Error(ErrorCode::Syntax, QStringLiteral("Puste zapytanie."));
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

void Statement::check(int rc)
{
    if (rc != SQLITE_OK)
        m_database.fail(rc);
}

// No RunTexts is passed, so the engine copies a text and the caller's value may go at once.
void Statement::bind(int index, const QVariant &value) { check(detail::bindValue(m_stmt, index, value)); }

void Statement::bindText(int index, QByteArrayView utf8)
{
    // SQLITE_STATIC keeps only the pointer, with no copy.
    check(sqlite3_bind_text64(m_stmt, index, utf8.data(), sqlite3_uint64(utf8.size()), SQLITE_STATIC, SQLITE_UTF8));
}

void Statement::bindInt(int index, qint64 value) { check(sqlite3_bind_int64(m_stmt, index, value)); }

void Statement::bindNull(int index) { check(sqlite3_bind_null(m_stmt, index)); }

void Statement::run()
{
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    // Reset comes before the check, so a failed run also leaves the statement ready for binding;
    // the bound values survive it.
    sqlite3_reset(m_stmt);
    if (rc != SQLITE_DONE)
        m_database.fail(rc);
}

}  // namespace kv::db
