#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

struct sqlite3_stmt;

namespace kv::db {

class Database;

// One statement prepared for many runs with new values each time, such as the rows of an
// import. A value stays bound from one run to the next until it is bound again, so values that
// every run shares are bound once. Not copyable; must not outlive its database. Every failure
// comes out as kv::db::Error.
class Statement {
public:
    Statement(Database &database, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Parameters count from 1.
    void bind(int index, const QVariant &value);
    // UTF-8 text; the bytes must stay as they are until the next run.
    void bindText(int index, QByteArrayView utf8);
    void bindInt(int index, qint64 value);
    void bindNull(int index);
    // Runs the statement to its end and makes it ready for the next run.
    void run();

private:
    void check(int rc);

    Database &m_database;
    sqlite3_stmt *m_stmt = nullptr;
};

}  // namespace kv::db
