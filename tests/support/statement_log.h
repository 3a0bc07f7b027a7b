#pragma once

// The statements a connection runs while a log is kept, with their values: for tests that a
// window's connection reads no more of a long list than it must (read again, the list neither
// counts the rows before a row nor passes over rows to reach a page).

#include "platform/db/database.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

namespace kv::test {

class StatementLog {
public:
    explicit StatementLog(const db::Database &d) : m_handle(d.handle())
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &StatementLog::noted, this);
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
        for (const QString &s : m_statements) {
            if (!over.match(s).hasMatch())
                continue;
            const bool counts =
                s.contains(QStringLiteral("count("), Qt::CaseInsensitive) && !s.contains(QStringLiteral("NOT INDEXED"));
            if (counts || passesOver.match(s).hasMatch())
                out << s;
        }
        return out;
    }

private:
    static int noted(unsigned, void *log, void *stmt, void *)
    {
        char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
        static_cast<StatementLog *>(log)->m_statements << QString::fromUtf8(sql ? sql : "");
        sqlite3_free(sql);
        return 0;
    }

    sqlite3 *m_handle;
    QStringList m_statements;
};

}  // namespace kv::test
