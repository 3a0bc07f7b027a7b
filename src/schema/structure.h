#pragma once

#include <QString>
#include <QStringList>

#include <compare>
#include <functional>
#include <optional>

namespace kv::db {
class Database;
}

namespace kv::schema {

// A structure version: the program version it belongs to, and the last numbered change within it
// (0 for none). Shown as "2.26", or "2.26.1" from the first change on.
struct Version {
    int major = 0;
    int minor = 0;
    int step = 0;
    auto operator<=>(const Version &) const = default;
    QString toString() const
    {
        const QString version = QStringLiteral("%1.%2").arg(major).arg(minor);
        return step > 0 ? version + QStringLiteral(".%1").arg(step) : version;
    }
};

// The extension of company database files, with its dot; the file dialogs and the names of
// copies use it.
inline constexpr const char16_t *kDatabaseExtension = u".kvb";

// This program's code in dbprg and the structure version it needs.
inline constexpr const char16_t *kProgramCode = u"KV";
inline constexpr const char16_t *kStructureStepParameter = u"KVStrukturaKrok";
Version currentVersion();

// The version in the dbprg row of a program, or nothing when the row (or the table) is missing;
// for this program with the step recorded in the database parameter kStructureStepParameter.
std::optional<Version> storedVersion(db::Database &database, const QString &program = QString::fromUtf16(kProgramCode));

// Creates a new, empty company database with the current structure and this program's row.
void createDatabase(const QString &path);

// How far the structure update is: the rows of one table given what they lack, or the indexes
// built, each told when done.
struct UpdateProgress {
    enum class Work { Rows, Indexes };
    Work work = Work::Rows;
    QString table;     // the table whose rows are worked on (Rows)
    qint64 done = 0;   // rows (or indexes) done
    qint64 total = 0;  // of rows (or indexes) to do
    bool operator==(const UpdateProgress &) const = default;
};
using UpdateProgressFn = std::function<void(const UpdateProgress &)>;

// The line a window shows for it: "Korespondencja (kvkor): 350 000 z 1 000 000 wierszy".
QString progressText(const UpdateProgress &progress);
// The same as one line of plain text and back, by which the database wizard, updating in a
// process of its own, tells the program that started it how far it is. Any other line gives
// nothing.
QString progressLine(const UpdateProgress &progress);
std::optional<UpdateProgress> parseProgressLine(QStringView line);

// Brings an open database up to the current structure: missing tables, columns and indexes,
// then this program's row. Runs in one transaction: on failure nothing is changed. The rows of
// a large table are worked on in ranges, `progress` told after each. The rollback journal beside
// the file takes the original of every page the update changes: up to about the file's size.
void updateDatabase(db::Database &database, const UpdateProgressFn &progress = {});

// What the database lacks against the current structure: one line per missing table, column
// or index; empty when it matches.
QStringList structureDifferences(db::Database &database);

}  // namespace kv::schema
