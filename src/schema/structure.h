#pragma once

#include <QString>
#include <QStringList>

#include <compare>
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

// Brings an open database up to the current structure: missing tables, columns and indexes,
// then this program's row. Runs in one transaction: on failure nothing is changed.
void updateDatabase(db::Database &database);

// What the database lacks against the current structure: one line per missing table, column
// or index; empty when it matches.
QStringList structureDifferences(db::Database &database);

}  // namespace kv::schema
