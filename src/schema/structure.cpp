#include "schema/structure.h"

#include "platform/db/database.h"
#include "platform/db/ddl.h"
#include "schema/schema.h"

#include <QFile>
#include <QSet>

#include <algorithm>

namespace kv::schema {

namespace {

const QString kProgramName = QStringLiteral("Korvelin");

QSet<QString> lowerSet(const QStringList &names)
{
    QSet<QString> out;
    for (const QString &n : names)
        out.insert(n.toLower());
    return out;
}

QSet<QString> indexNames(db::Database &database)
{
    QStringList names;
    db::Recordset rs = database.openRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    for (; !rs.eof(); rs.moveNext())
        names << rs.field(0).toString();
    return lowerSet(names);
}

// A column that ALTER TABLE cannot add: the table is rebuilt with its rows instead. A row
// identity's default is no constant: each row copied into the rebuilt table is given its own.
bool needsRebuild(const db::ColumnDef &c)
{
    return c.type == db::ColumnType::Counter || c.type == db::ColumnType::Identity || (c.required && c.defaultValue.isNull());
}

void rebuildTable(db::Database &database, const db::TableDef &table, const QStringList &existing)
{
    // Rows already there would get no value for a required column without a default.
    if (database.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + db::quoteIdentifier(table.name) + u')').toBool()) {
        const QSet<QString> present = lowerSet(existing);
        for (const db::ColumnDef &c : table.columns) {
            if (!present.contains(c.name.toLower()) && c.required && c.defaultValue.isNull() && c.type != db::ColumnType::Counter)
                throw db::Error(db::ErrorCode::Required,
                                QStringLiteral("Nie można dodać wymaganego pola %1 do tabeli %2, która zawiera dane: pole nie ma "
                                               "wartości domyślnej.")
                                    .arg(c.name, table.name));
        }
    }
    const QString temp = table.name + QStringLiteral("_kvnew");
    database.execute(db::createTableSql(table, temp));
    QStringList common;
    const QSet<QString> present = lowerSet(existing);
    for (const db::ColumnDef &c : table.columns) {
        if (present.contains(c.name.toLower()) && !c.isGenerated())
            common << db::quoteIdentifier(c.name);
    }
    const QString cols = common.join(QStringLiteral(", "));
    database.execute(QStringLiteral("INSERT INTO ") + db::quoteIdentifier(temp) + QStringLiteral(" (") + cols + QStringLiteral(") SELECT ") +
                     cols + QStringLiteral(" FROM ") + db::quoteIdentifier(table.name));
    database.execute(QStringLiteral("DROP TABLE ") + db::quoteIdentifier(table.name));
    database.execute(QStringLiteral("ALTER TABLE ") + db::quoteIdentifier(temp) + QStringLiteral(" RENAME TO ") +
                     db::quoteIdentifier(table.name));
}

void writeProgramRow(db::Database &database)
{
    const Version v = currentVersion();
    const QString code = QString::fromUtf16(kProgramCode);
    if (database.execute(QStringLiteral("UPDATE dbprg SET VerMajor = ?, VerMinor = ? WHERE Indprg = ?"), {v.major, v.minor, code}) == 0)
        database.execute(QStringLiteral("INSERT INTO dbprg (Indprg, Nazwa, VerMajor, VerMinor) VALUES (?, ?, ?, ?)"),
                         {code, kProgramName, v.major, v.minor});
    database.execute(QStringLiteral("INSERT INTO dbpar (Indpar, wartosc) VALUES (?, ?) "
                                    "ON CONFLICT (Indpar) DO UPDATE SET wartosc = excluded.wartosc"),
                     {QString::fromUtf16(kStructureStepParameter), QString::number(v.step)});
}

}  // namespace

Version currentVersion() { return {kStructureMajor, kStructureMinor, kStructureStep}; }

std::optional<Version> storedVersion(db::Database &database, const QString &program)
{
    if (!database.tableExists(QStringLiteral("dbprg")))
        return std::nullopt;
    db::Recordset rs = database.openRecordset(QStringLiteral("SELECT VerMajor, VerMinor FROM dbprg WHERE Indprg = ?"), {program});
    if (rs.eof())
        return std::nullopt;
    Version v{rs.field(0).toInt(), rs.field(1).toInt()};
    // The steps belong to this program's own version: an older version had none.
    if (program == QString::fromUtf16(kProgramCode) && Version{v.major, v.minor} == Version{kStructureMajor, kStructureMinor}
        && database.tableExists(QStringLiteral("dbpar")))
        v.step = database.scalar(QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = ?"), {QString::fromUtf16(kStructureStepParameter)})
                     .toInt();
    return v;
}

QStringList structureDifferences(db::Database &database)
{
    QStringList out;
    const QSet<QString> tables = lowerSet(database.tableNames());
    const QSet<QString> indexes = indexNames(database);
    for (const db::TableDef &t : catalog().tables()) {
        if (!tables.contains(t.name.toLower())) {
            out << QStringLiteral("brak tabeli %1").arg(t.name);
            continue;
        }
        const QSet<QString> columns = lowerSet(database.columnNames(t.name));
        for (const db::ColumnDef &c : t.columns) {
            if (!columns.contains(c.name.toLower()))
                out << QStringLiteral("brak pola %1.%2").arg(t.name, c.name);
        }
        for (const db::IndexDef &i : t.indexes) {
            if (!indexes.contains(i.name.toLower()))
                out << QStringLiteral("brak indeksu %1").arg(i.name);
        }
    }
    return out;
}

namespace {

// The engine's foreign keys are off while the structure changes: rebuilding a table drops it,
// and a drop would otherwise delete or clear the rows that point at it. The keys are checked as a
// whole before the commit instead. (Inside a caller's transaction the switch cannot change; the
// checks are then only deferred to the commit.)
class ForeignKeysOff {
public:
    explicit ForeignKeysOff(db::Database &database) : m_database(database), m_switched(database.transactionDepth() == 0)
    {
        if (m_switched)
            m_database.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    }
    ~ForeignKeysOff()
    {
        if (!m_switched)
            return;
        try {
            m_database.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        } catch (const db::Error &e) {
            // The connection is being closed after a failure.
            qWarning().noquote() << "foreign keys back on:" << e.message();
        }
    }
    ForeignKeysOff(const ForeignKeysOff &) = delete;
    ForeignKeysOff &operator=(const ForeignKeysOff &) = delete;

private:
    db::Database &m_database;
    bool m_switched;
};

}  // namespace

void updateDatabase(db::Database &database)
{
    ForeignKeysOff keysOff(database);
    db::Transaction transaction(database);
    database.execute(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
    const QSet<QString> tables = lowerSet(database.tableNames());
    for (const db::TableDef &t : catalog().tables()) {
        if (!tables.contains(t.name.toLower())) {
            database.execute(db::createTableSql(t));
            continue;
        }
        const QStringList existing = database.columnNames(t.name);
        const QSet<QString> columns = lowerSet(existing);
        QList<db::ColumnDef> missing;
        for (const db::ColumnDef &c : t.columns) {
            if (!columns.contains(c.name.toLower()))
                missing << c;
        }
        if (std::any_of(missing.cbegin(), missing.cend(), needsRebuild)) {
            rebuildTable(database, t, existing);
            continue;
        }
        for (const db::ColumnDef &c : missing)
            database.execute(QStringLiteral("ALTER TABLE ") + db::quoteIdentifier(t.name) + QStringLiteral(" ADD COLUMN ") + db::columnSql(t, c));
    }
    const QSet<QString> indexes = indexNames(database);
    for (const db::TableDef &t : catalog().tables()) {
        for (const db::IndexDef &i : t.indexes) {
            if (!indexes.contains(i.name.toLower()))
                database.execute(db::createIndexSql(t, i));
        }
    }
    const QStringList broken = [&] {
        QStringList out;
        db::Recordset fk = database.openRecordset(QStringLiteral("PRAGMA foreign_key_check"));
        for (; !fk.eof(); fk.moveNext())
            out << fk.field(0).toString();
        return out;
    }();
    if (!broken.isEmpty())
        throw db::Error(db::ErrorCode::ForeignKey,
                        QStringLiteral("Dane tabel %1 wskazują na brakujące rekordy; struktura nie została zmieniona.").arg(broken.join(QStringLiteral(", "))));
    writeProgramRow(database);
    transaction.commit();
}

void createDatabase(const QString &path)
{
    db::Database database;
    database.create(path);
    try {
        database.setCatalog(&catalog());
        updateDatabase(database);
    } catch (...) {
        database.close();
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        throw;
    }
}

}  // namespace kv::schema
