#include "schema/structure.h"

#include "platform/db/database.h"
#include "platform/db/ddl.h"
#include "platform/db/row_ranges.h"
#include "platform/ui/formats.h"
#include "schema/schema.h"

#include <QDebug>
#include <QFile>
#include <QHash>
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

// The triggers of the file by their names, with their definitions.
QHash<QString, QString> triggers(db::Database &database)
{
    QHash<QString, QString> out;
    db::Recordset rs = database.openRecordset(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger'"));
    for (; !rs.eof(); rs.moveNext())
        out.insert(rs.field(0).toString().toLower(), rs.field(1).toString());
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
// identity is added in place (addIdentity).
bool needsRebuild(const db::ColumnDef &c)
{
    return c.type == db::ColumnType::Counter || (c.required && c.defaultValue.isNull());
}

// The rows of a table are worked on in ranges of this many, one statement each, with the
// progress told between two of them.
constexpr qint64 kRowsAtOnce = 20000;

// Runs `sql` over every row of a table, in ranges of rowids: the statement takes the first and
// the last rowid of a range as ?1 and ?2 and gives the number of rows it wrote. `done` is told the
// rows done after each range, from 0 to every row of the table (nothing for a table without rows).
void overRowRanges(db::Database &database, const QString &table, const QString &sql,
                   const std::function<void(qint64 done, qint64 total)> &done)
{
    const qint64 total =
        database.scalar(QStringLiteral("SELECT count(*) FROM ") + db::quoteIdentifier(table)).toLongLong();
    if (total == 0)
        return;
    qint64 written = 0;
    done(0, total);
    db::forRowRanges(database, table, kRowsAtOnce, [&](const QVariant &first, const QVariant &last) {
        written += database.execute(sql, {first, last});
        done(std::min(written, total), total);
    });
}

QString tableCaption(const QString &table)
{
    // The documents' tables, the large ones, by the names of their registers.
    static const std::pair<const char16_t *, const char16_t *> captions[] = {
        {u"kvkor", u"Korespondencja"},
        {u"zadok", u"Dokumenty zakupu"},
        {u"kvupo", u"Dokumenty inne"},
        {u"kvter", u"Notatki terminarza"},
    };
    for (const auto &[name, caption] : captions) {
        if (table.compare(QStringView(name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(caption) + QStringLiteral(" (") + table + u')';
    }
    return table;
}

// Tells the rows done of one table.
std::function<void(qint64, qint64)> rowsOf(const QString &table, const UpdateProgressFn &progress)
{
    return [table, progress](qint64 done, qint64 total) {
        if (progress)
            progress({UpdateProgress::Work::Rows, table, done, total});
    };
}

void rebuildTable(db::Database &database, const db::TableDef &table, const QStringList &existing,
                  const UpdateProgressFn &progress)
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
    // In the order of the rows' rowids, so the rebuilt table keeps it. Its indexes are built
    // afterwards, from the rows all at once.
    overRowRanges(database, table.name,
                  QStringLiteral("INSERT INTO ") + db::quoteIdentifier(temp) + QStringLiteral(" (") + cols
                      + QStringLiteral(") SELECT ") + cols + QStringLiteral(" FROM ") + db::quoteIdentifier(table.name)
                      + QStringLiteral(" WHERE rowid BETWEEN ?1 AND ?2"),
                  rowsOf(table.name, progress));
    database.execute(QStringLiteral("DROP TABLE ") + db::quoteIdentifier(table.name));
    database.execute(QStringLiteral("ALTER TABLE ") + db::quoteIdentifier(temp) + QStringLiteral(" RENAME TO ") +
                     db::quoteIdentifier(table.name));
}

// An engine setting changed for a part of the update and put back as it was afterwards (also
// after a failure; inside a caller's transaction the engine keeps some as they are).
class EngineSetting {
public:
    EngineSetting(db::Database &database, const char *name, qint64 value)
        : m_database(database), m_name(QString::fromLatin1(name)),
          m_before(database.scalar(QStringLiteral("PRAGMA ") + m_name).toLongLong())
    {
        set(value);
    }
    ~EngineSetting()
    {
        try {
            set(m_before);
        } catch (const db::Error &e) {
            // The connection is being closed after a failure.
            qWarning().noquote() << m_name << "back:" << e.message();
        }
    }
    EngineSetting(const EngineSetting &) = delete;
    EngineSetting &operator=(const EngineSetting &) = delete;

private:
    void set(qint64 value) { m_database.execute(QStringLiteral("PRAGMA %1 = %2").arg(m_name).arg(value)); }

    db::Database &m_database;
    QString m_name;
    qint64 m_before;
};

// A row identity added to a table with rows, in place: ALTER TABLE adds a column only with a
// constant default, so the column comes in with 0, every stored row is given a number of its
// own, and the default in the table's stored definition then becomes the engine's random
// numbers. A default is part of the definition alone, never of a stored row, and the engine
// allows this one change of a definition in place (with the definitions' version moved on, so
// that every connection reads them again). The rows are written once and the indexes, which
// hold no identity, stay as they are: a rebuild would copy every row and build every index
// again.
void addIdentity(db::Database &database, const db::TableDef &table, const db::ColumnDef &column,
                 const UpdateProgressFn &progress)
{
    const QString definition = db::columnSql(table, column);
    const QString constant = definition.section(QStringLiteral(" DEFAULT "), 0, 0) + QStringLiteral(" DEFAULT 0");
    const QString name = db::quoteIdentifier(table.name);
    database.execute(QStringLiteral("ALTER TABLE ") + name + QStringLiteral(" ADD COLUMN ") + constant);
    overRowRanges(database, table.name,
                  QStringLiteral("UPDATE ") + name + QStringLiteral(" SET ") + db::quoteIdentifier(column.name)
                      + QStringLiteral(" = random() WHERE rowid BETWEEN ?1 AND ?2"),
                  rowsOf(table.name, progress));

    const QString ofTable = QStringLiteral(" WHERE type = 'table' AND name = ?");
    const QString stored =
        database.scalar(QStringLiteral("SELECT sql FROM sqlite_master") + ofTable, {table.name}).toString();
    // The column added is written into the definition as it was given.
    if (stored.count(constant) != 1)
        throw db::Error(
            db::ErrorCode::Other,
            QStringLiteral("Nie można ustalić definicji pola %1 w tabeli %2.").arg(column.name, table.name));
    const int version = database.scalar(QStringLiteral("PRAGMA schema_version")).toInt();
    {
        EngineSetting writable(database, "writable_schema", 1);
        database.execute(QStringLiteral("UPDATE sqlite_master SET sql = ?") + ofTable,
                         {QString(stored).replace(constant, definition), table.name});
        database.execute(QStringLiteral("PRAGMA schema_version = %1").arg(version + 1));
    }
    const QString given = database
                              .scalar(QStringLiteral("SELECT dflt_value FROM pragma_table_xinfo(?) WHERE name = ?"),
                                      {table.name, column.name})
                              .toString();
    if (given.compare(QStringLiteral("random()"), Qt::CaseInsensitive) != 0)
        throw db::Error(
            db::ErrorCode::Other,
            QStringLiteral("Pole %1 w tabeli %2 nie otrzymało wartości domyślnej.").arg(column.name, table.name));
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

namespace {

const QString kProgressMark = QStringLiteral("kv-postep");

}  // namespace

QString progressText(const UpdateProgress &progress)
{
    const QString of = ui::formatCount(progress.done) + QStringLiteral(" z ") + ui::formatCount(progress.total);
    if (progress.work == UpdateProgress::Work::Indexes)
        return QStringLiteral("Tworzenie indeksów: ") + of;
    return tableCaption(progress.table) + QStringLiteral(": ") + of
           + (progress.total == 1 ? QStringLiteral(" wiersza") : QStringLiteral(" wierszy"));
}

QString progressLine(const UpdateProgress &progress)
{
    return QStringList{kProgressMark,
                       progress.work == UpdateProgress::Work::Indexes ? QStringLiteral("indeksy")
                                                                      : QStringLiteral("wiersze"),
                       QString::number(progress.done), QString::number(progress.total), progress.table}
        .join(u'\t');
}

std::optional<UpdateProgress> parseProgressLine(QStringView line)
{
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    const QList<QStringView> parts = line.split(u'\t');
    if (parts.size() != 5 || parts.at(0) != kProgressMark)
        return std::nullopt;
    UpdateProgress progress;
    if (parts.at(1) == u"indeksy")
        progress.work = UpdateProgress::Work::Indexes;
    else if (parts.at(1) != u"wiersze")
        return std::nullopt;
    bool doneRead = false, totalRead = false;
    progress.done = parts.at(2).toLongLong(&doneRead);
    progress.total = parts.at(3).toLongLong(&totalRead);
    if (!doneRead || !totalRead)
        return std::nullopt;
    progress.table = parts.at(4).toString();
    return progress;
}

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
    const QHash<QString, QString> fileTriggers = triggers(database);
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
        for (const db::TriggerDef &trigger : db::versionTriggers(t)) {
            const auto stored = fileTriggers.constFind(trigger.name.toLower());
            if (stored == fileTriggers.cend())
                out << QStringLiteral("brak wyzwalacza %1").arg(trigger.name);
            else if (*stored != trigger.sql)
                out << QStringLiteral("inna definicja wyzwalacza %1").arg(trigger.name);
        }
    }
    return out;
}

void updateDatabase(db::Database &database, const UpdateProgressFn &progress)
{
    // The engine's foreign keys are off while the structure changes: rebuilding a table drops it,
    // and a drop would otherwise delete or clear the rows that point at it. The keys are checked
    // as a whole before the commit instead. (Inside a caller's transaction the switch cannot
    // change; the checks are then only deferred to the commit.)
    EngineSetting keysOff(database, "foreign_keys", 0);
    db::Transaction transaction(database);
    database.execute(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
    // A larger page cache (64 MB): the pages the update changes stay in memory longer, and the
    // engine writes them out before the commit, each time after syncing the journal, far fewer
    // times.
    EngineSetting cache(database, "cache_size", -65536);
    const QSet<QString> tables = lowerSet(database.tableNames());
    bool rebuilt = false;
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
            rebuildTable(database, t, existing, progress);
            rebuilt = true;
            continue;
        }
        for (const db::ColumnDef &c : missing) {
            if (c.type == db::ColumnType::Identity)
                addIdentity(database, t, c, progress);
            else
                database.execute(QStringLiteral("ALTER TABLE ") + db::quoteIdentifier(t.name)
                                 + QStringLiteral(" ADD COLUMN ") + db::columnSql(t, c));
        }
    }
    const QSet<QString> indexes = indexNames(database);
    QStringList newIndexes;
    for (const db::TableDef &t : catalog().tables()) {
        for (const db::IndexDef &i : t.indexes) {
            if (!indexes.contains(i.name.toLower()))
                newIndexes << db::createIndexSql(t, i);
        }
    }
    for (qsizetype i = 0; i < newIndexes.size(); ++i) {
        if (progress)
            progress({UpdateProgress::Work::Indexes, {}, i, newIndexes.size()});
        database.execute(newIndexes.at(i));
    }
    if (progress && !newIndexes.isEmpty())
        progress({UpdateProgress::Work::Indexes, {}, newIndexes.size(), newIndexes.size()});
    // The triggers of the rows' versions, once the rows were worked on (a table rebuilt lost its
    // own); one of another definition (columns added since) is made anew.
    const QHash<QString, QString> fileTriggers = triggers(database);
    for (const db::TableDef &t : catalog().tables()) {
        for (const db::TriggerDef &trigger : db::versionTriggers(t)) {
            if (fileTriggers.value(trigger.name.toLower()) == trigger.sql)
                continue;
            database.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + db::quoteIdentifier(trigger.name));
            database.execute(trigger.sql);
        }
    }
    // A table rebuilt was dropped and made again with the engine's keys off: they are checked as
    // a whole. Nothing else of the update can break them.
    if (rebuilt) {
        const QStringList broken = [&] {
            QStringList out;
            db::Recordset fk = database.openRecordset(QStringLiteral("PRAGMA foreign_key_check"));
            for (; !fk.eof(); fk.moveNext())
                out << fk.field(0).toString();
            return out;
        }();
        if (!broken.isEmpty())
            throw db::Error(
                db::ErrorCode::ForeignKey,
                QStringLiteral("Dane tabel %1 wskazują na brakujące rekordy; struktura nie została zmieniona.")
                    .arg(broken.join(QStringLiteral(", "))));
    }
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
