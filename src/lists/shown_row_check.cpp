/*
 * Takes a command from the row a window showed to the row stored now, in layers. readShownRow
 * reads and judges the row, lookUpShownRow finds where a gone one went, loadShownRow and
 * tryShownRow join the two around a transaction, and checkShownRow and writeShownRow add the
 * messages. A row found back under its key sends the loop round for a fresh read. A command that
 * checks first and writes later passes on the same ShownRow, because the check leaves in it the
 * version the write compares with.
 */
#include "lists/shown_row_check.h"

#include "core/locked_retry.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "schema/schema.h"
#include "schema/table_builders.h"

namespace kv::lists {

namespace {

// Moved is not counted: readShownRow looks under the key alone and never yields it, only
// lookUpShownRow does.
bool gone(const RowFate &fate) { return fate.kind == RowFate::Kind::Deleted || fate.kind == RowFate::Kind::Replaced; }

}  // namespace

ShownRow shownInRegister(const VersionedTable &table, RowKind kind, qint32 registerId, const QString &number,
                         std::optional<qint64> identity, const QVariant &version, const QString &versionExpression)
{
    ShownRow shown;
    // Only the address is kept, so the table description must outlive the ShownRow.
    shown.table = &table;
    shown.kind = kind;
    // In the order of the table's key columns, register first, because readShownRow binds these
    // values by position.
    shown.key = {registerId, number};
    shown.number = number;
    shown.identity = identity;
    shown.version = version;
    shown.versionExpression = versionExpression;
    return shown;
}

std::optional<ShownRow> readRowToShow(db::Database &database, const VersionedTable &table, RowKind kind, const QString &where,
                                      const db::Params &params)
{
    std::optional<ShownRow> shown;
    // The 1 is the number of items selected ahead of the table's own columns, here the rowid,
    // which becomes the key of the row shown.
    forEachRowWithVersion(database, table,
                          QStringLiteral("SELECT rowid, ") + table.table + QStringLiteral(".* FROM ") + table.table
                              + QStringLiteral(" WHERE ") + where + QStringLiteral(" LIMIT 1"),
                          params, 1, [&](const QList<QVariant> &values, RowVersion &&version) {
                              shown = ShownRow{};
                              shown->table = &table;
                              shown->kind = kind;
                              shown->key = {values.constFirst()};
                              // A row stored under its rowid since is told apart by its identity.
                              shown->identity = version.identity;
                              shown->seen = std::move(version);
                          });
    return shown;
}

QString shownVersionExpression(const VersionedTable &table, const QString &alias)
{
    const db::TableDef *def = schema::catalog().table(table.table);
    const QString version = QString::fromUtf16(schema::kRowVersion);
    if (!def || !def->column(version) || def->column(version)->type != db::ColumnType::Version)
        throw db::Error(db::ErrorCode::Other, QStringLiteral("Tabela %1 nie ma wersji wierszy.").arg(table.table));
    // The stored version leaves out what the table's versions leave out, no more and no less.
    const auto lowered = [](const QStringList &names) {
        QStringList out;
        for (const QString &name : names)
            out << name.toLower();
        out.sort();
        return out;
    };
    // Compared in lower case and sorted, so {"B", "a"} equals {"A", "b"}. If the two lists
    // differed, a save of one field could count as a change by the stored version and not by the
    // fingerprint, or the other way round.
    if (lowered(table.leftOut) != lowered(def->unversioned))
        throw db::Error(db::ErrorCode::Other,
                        QStringLiteral("Wersja wierszy tabeli %1 pomija inne pola niż jej odczyt.").arg(table.table));
    return alias + u'.' + version;
}

bool isShownVersionExpression(const QString &expression)
{
    // Only the part after the last dot is compared, so the alias does not matter; an expression
    // without a dot is compared whole.
    return expression.section(u'.', -1).compare(QString::fromUtf16(schema::kRowVersion), Qt::CaseInsensitive) == 0;
}

StoredRow readShownRow(const ShownRowCommand &c, const ShownRow &shown)
{
    const VersionedTable &table = *shown.table;
    // The list's version is read again only where the shown row carries one and the command minds
    // versions; an opener skips it.
    const bool digest = shown.version.isValid() && !c.anyVersion;
    QStringList items;
    // The version as the list read it: its own expression, over the table's name as the list names
    // its columns.
    if (digest)
        items << (shown.versionExpression.isEmpty() ? shownVersionExpression(table, table.table) : shown.versionExpression);
    items << c.read;
    // The table, its key and the columns read are the program's own names.
    QString sql = QStringLiteral("SELECT ");
    for (const QString &item : std::as_const(items))
        sql += item + QStringLiteral(", ");
    sql += table.table + QStringLiteral(".* FROM ") + table.table;
    // A key of two columns gives " WHERE t.a = ? AND t.b = ?", its values bound from `shown.key`
    // in the same order.
    for (qsizetype i = 0; i < table.key.size(); ++i)
        sql += (i > 0 ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + table.table + u'.' + table.key.at(i) + QStringLiteral(" = ?");
    StoredRow stored;
    forEachRowWithVersion(*c.database, table, sql, shown.key, int(items.size()),
                          [&](const QList<QVariant> &values, RowVersion &&version) {
                              stored.version = std::move(version);
                              if (digest)
                                  stored.digest = values.constFirst();
                              stored.values = values.mid(digest ? 1 : 0);
                          });
    using Kind = RowFate::Kind;
    // The order of the tests matters: another row under the same key would mostly differ in
    // version as well, and must be told as Replaced, not as Saved.
    if (stored.version.isNull())
        stored.fate.kind = Kind::Deleted;
    else if (shown.identity && stored.version.identity != shown.identity)
        stored.fate.kind = Kind::Replaced;
    else if (!c.anyVersion
             && ((digest && stored.digest.toLongLong() != shown.version.toLongLong())
                 || (!shown.seen.isNull() && stored.version.fingerprint != shown.seen.fingerprint)))
        stored.fate.kind = Kind::Saved;
    return stored;
}

std::optional<RowFate> lookUpShownRow(db::Database &database, const ShownRow &shown, const StoredRow &stored)
{
    // Fates other than gone pass through unchanged, and without an identity there is nothing to
    // search by, so the row stays Deleted.
    if (!gone(stored.fate) || !shown.identity)
        return stored.fate;
    RowVersion loaded;
    loaded.identity = shown.identity;
    const GoneRow found = findGoneRow(database, *shown.table, loaded, shown.key);
    switch (found.fate) {
    case GoneRow::Fate::Back: return std::nullopt;
    case GoneRow::Fate::Moved: return RowFate{RowFate::Kind::Moved, found.place};
    case GoneRow::Fate::Deleted: break;
    }
    return stored.fate;
}

QString shownRowMessage(const ShownRowCommand &c, const ShownRow &shown, const StoredRow &stored)
{
    return rowFateMessage(shown.kind, shown.number, stored.fate, c.seenIn, c.notDone, shown.seen, stored.version, c.userSymbol);
}

namespace {

void tell(const ShownRowCommand &c, const ShownRow &shown, const StoredRow &stored)
{
    c.dialogs->message(shownRowMessage(c, shown, stored), c.title, ui::Buttons::Ok, ui::Icon::Information);
}

}  // namespace

// The command holds the addresses of the database and the dialogs, so both must outlive it.
ShownRowCommand openerCommand(db::Database &database, ui::DialogService &dialogs, SeenIn seenIn, const QString &notDone)
{
    ShownRowCommand command;
    command.database = &database;
    command.dialogs = &dialogs;
    command.title = QStringLiteral("Komunikat");
    command.seenIn = seenIn;
    command.notDone = notDone;
    command.anyVersion = true;
    return command;
}

StoredRow loadShownRow(const ShownRowCommand &c, const ShownRow &shown,
                       const std::function<void(const StoredRow &stored)> &load)
{
    for (;;) {
        StoredRow stored;
        {
            // Opened only where `load` is given, to put its reads and the check in one
            // transaction; a lone check is a single statement. The block closes it before the
            // lookup below.
            std::optional<db::ReadTransaction> read;
            if (load)
                read.emplace(*c.database);
            stored = readShownRow(c, shown);
            if (load && stored.fate.kind == RowFate::Kind::AsSeen)
                load(stored);
        }
        // A row as seen returns here, so `load` runs at most once in a call however often the loop
        // goes round.
        if (!gone(stored.fate))
            return stored;
        const std::optional<RowFate> fate = lookUpShownRow(*c.database, shown, stored);
        if (!fate)
            continue;
        stored.fate = *fate;
        return stored;
    }
}

std::optional<StoredRow> checkShownRow(const ShownRowCommand &c, ShownRow &shown,
                                       const std::function<void(const StoredRow &stored)> &load)
{
    StoredRow stored = loadShownRow(c, shown, load);
    if (stored.fate.kind != RowFate::Kind::AsSeen) {
        tell(c, shown, stored);
        return std::nullopt;
    }
    // Filled only where empty, so a version the window read itself is still the one compared. An
    // opener leaves it empty, as it accepts the row in whatever version.
    if (shown.seen.isNull() && !c.anyVersion)
        shown.seen = stored.version;
    return stored;
}

ShownRowTry tryShownRow(const ShownRowCommand &c, const ShownRow &shown, const std::function<bool(const StoredRow &stored)> &write)
{
    for (;;) {
        ShownRowTry t;
        {
            db::Transaction transaction(*c.database);
            t.stored = readShownRow(c, shown);
            // Leaving this block without commit() keeps nothing of the write. That covers a
            // `write` that returns false, one that throws, and a row not stored as shown, for
            // which `write` is not called at all.
            if (t.stored.fate.kind == RowFate::Kind::AsSeen) {
                if (write(t.stored)) {
                    transaction.commit();
                    t.written = true;
                }
                return t;
            }
        }
        // Where the row went is looked up with the write lock given back.
        const std::optional<RowFate> fate = lookUpShownRow(*c.database, shown, t.stored);
        if (!fate)
            continue;
        t.stored.fate = *fate;
        return t;
    }
}

ShownRowWrite writeShownRow(const ShownRowCommand &c, const ShownRow &shown, const std::function<bool(const StoredRow &stored)> &write)
{
    for (;;) {
        ShownRowTry t;
        try {
            // After a lock error the whole try is repeated, with a new read and check, so `write`
            // may run more than once and must not count on its first run.
            t = tryShownRow(c, shown, write);
        } catch (const std::exception &e) {
            if (!core::lockedByAnotherUser(e))
                throw;
            if (core::askRetryLocked(*c.dialogs, c.title))
                continue;
            return ShownRowWrite::GaveUp;
        }
        // Tested before the fate, which is AsSeen both for a row written and for one that `write`
        // refused.
        if (t.written)
            return ShownRowWrite::Written;
        if (t.stored.fate.kind == RowFate::Kind::AsSeen)
            return ShownRowWrite::Refused;
        tell(c, shown, t.stored);
        return ShownRowWrite::Changed;
    }
}

}  // namespace kv::lists
