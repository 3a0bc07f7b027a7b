#pragma once

// The statements a connection runs while a log is kept, with their values: for tests that a
// window's connection reads no more of a long list than it must (read again, the list neither
// counts the rows before a row nor passes over rows to reach a page), and that a save reads
// what it may read without the write lock once it has given the lock back.

#include "platform/db/database.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <functional>
#include <utility>

namespace kv::test {

class StatementLog {
public:
    explicit StatementLog(const db::Database &d) : StatementLog(d.handle()) {}
    // Of a connection the program opened for a read of its own (a list's background read), kept
    // while the read has it.
    explicit StatementLog(sqlite3 *handle) : m_handle(handle)
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &StatementLog::noted, this);
    }
    ~StatementLog() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;

    // The statements over `table` that walk its rows: a count of them (save a count of the rows
    // added after a row id, read by their row ids), or a read passing over rows (OFFSET above 0).
    QStringList walks(const QString &table) const
    {
        static const QRegularExpression passesOver(QStringLiteral("\\bOFFSET [1-9]"));
        const QRegularExpression over(QStringLiteral("\\bFROM ") + table + QStringLiteral("\\b"),
                                      QRegularExpression::CaseInsensitiveOption);
        QStringList out;
        for (const Statement &s : m_statements) {
            if (!over.match(s.sql).hasMatch())
                continue;
            const bool counts =
                s.sql.contains(QStringLiteral("count("), Qt::CaseInsensitive) && !s.sql.contains(QStringLiteral("NOT INDEXED"));
            if (counts || passesOver.match(s.sql).hasMatch())
                out << s.sql;
        }
        return out;
    }

    // The statements matching `pattern` (case aside) that ran inside a transaction of the
    // connection (`inside`), or outside any.
    QStringList matching(const QString &pattern, bool inside) const
    {
        const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
        QStringList out;
        for (const Statement &s : m_statements) {
            if (s.inTransaction == inside && re.match(s.sql).hasMatch())
                out << s.sql;
        }
        return out;
    }

    // The statements that sorted rows as they ran (an ORDER BY no index gives).
    QStringList sorting() const
    {
        QStringList out;
        for (const Statement &s : m_statements) {
            if (s.sorted)
                out << s.sql;
        }
        return out;
    }

    // Runs `action` just before the connection runs each of the next `times` statements matching
    // `pattern` (case aside), before it takes its lock: the statement runs when it returns.
    void before(const QString &pattern, std::function<void()> action, int times = 1)
    {
        m_before = QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
        m_action = std::move(action);
        m_times = times;
    }

private:
    struct Statement {
        QString sql;
        bool inTransaction = false;
        bool sorted = false;
        sqlite3_stmt *stmt = nullptr;
    };

    static int noted(unsigned event, void *log, void *stmt, void *traced)
    {
        auto *self = static_cast<StatementLog *>(log);
        if (event == SQLITE_TRACE_PROFILE) {
            // The statement has ended: whether it sorted (the last run of it noted).
            auto *ended = static_cast<sqlite3_stmt *>(stmt);
            for (auto it = self->m_statements.rbegin(); it != self->m_statements.rend(); ++it) {
                if (it->stmt == ended) {
                    it->sorted = it->sorted || sqlite3_stmt_status(ended, SQLITE_STMTSTATUS_SORT, 0) > 0;
                    break;
                }
            }
            return 0;
        }
        // Its sorts counted from this run on.
        sqlite3_stmt_status(static_cast<sqlite3_stmt *>(stmt), SQLITE_STMTSTATUS_SORT, 1);
        char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
        const QString text = QString::fromUtf8(sql ? sql : "");
        sqlite3_free(sql);
        self->m_statements << Statement{text, sqlite3_get_autocommit(self->m_handle) == 0, false, static_cast<sqlite3_stmt *>(stmt)};
        // A trigger's program starting within the statement is told with the statement's text too.
        const bool trigger = qstrncmp(static_cast<const char *>(traced), "--", 2) == 0;
        if (!trigger && self->m_action && self->m_times > 0 && self->m_before.match(text).hasMatch()) {
            const std::function<void()> action = --self->m_times > 0 ? self->m_action : std::exchange(self->m_action, {});
            action();
        }
        return 0;
    }

    sqlite3 *m_handle;
    QList<Statement> m_statements;
    QRegularExpression m_before;
    std::function<void()> m_action;
    int m_times = 0;
};

}  // namespace kv::test
