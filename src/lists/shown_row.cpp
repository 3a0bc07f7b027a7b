/*
 * Reads a single row with its rowid in front and compares two such reads to tell whether the row
 * is the same, changed or gone. ShownCheck carries this through a write in a fixed order: holds()
 * before the write, written() after it in the same transaction, committed() once that has ended.
 * The message functions put together the texts the user is shown.
 */
#include "lists/shown_row.h"

#include <QStringList>

namespace kv::lists {

namespace {

// The column list is kept with the values so that a later read can ask for the same columns. Where
// no row is found the values stay empty, which is what isNull() tests.
ShownValues firstRow(db::Database &database, const QString &columns, const QString &sql, const db::Params &params)
{
    ShownValues row;
    row.columns = columns;
    database.forEachRow(sql, params, [&row](const QVariantList &values) {
        row.values = values;
        return false;
    });
    return row;
}

const QString kSince = QStringLiteral(" po otwarciu go w tym oknie.");

}  // namespace

ShownValues readShownRow(db::Database &database, const QString &table, const QString &where, const db::Params &params,
                      const QString &columns)
{
    return firstRow(database, columns, QStringLiteral("SELECT rowid, ") + columns + QStringLiteral(" FROM ") + table
                                           + QStringLiteral(" WHERE ") + where,
                    params);
}

ShownValues readShownRowAgain(db::Database &database, const QString &table, const ShownValues &shown)
{
    if (shown.isNull())
        return {};
    return firstRow(database, shown.columns,
                    QStringLiteral("SELECT rowid, ") + shown.columns + QStringLiteral(" FROM ") + table
                        + QStringLiteral(" WHERE rowid = ?"),
                    {shown.rowid()});
}

ShownFate shownFate(const ShownValues &shown, const ShownValues &stored)
{
    // Tested before the comparison: an empty `stored` differs from a shown row too and would come
    // out as Changed.
    if (stored.isNull())
        return ShownFate::Gone;
    return shown == stored ? ShownFate::Same : ShownFate::Changed;
}

QString shownColumns(const QList<std::pair<QString, QVariant>> &fields)
{
    QStringList names;
    for (const auto &field : fields)
        names << field.first;
    return names.join(QStringLiteral(", "));
}

bool ShownCheck::holds(db::Database &database, const QString &table)
{
    // What an earlier call found is cleared first, so a repeated try never reports an old fate.
    fate.reset();
    stored = {};
    writtenValues = {};
    if (shown.isNull())
        return true;
    stored = readShownRowAgain(database, table, shown);
    const ShownFate found = shownFate(shown, stored);
    // With A shown and B agreed to, a stored A or B passes and a later C is refused. A row that is
    // gone never passes, whatever was agreed.
    if (found == ShownFate::Same || (found == ShownFate::Changed && stored == agreed))
        return true;
    fate = found;
    return false;
}

void ShownCheck::written(db::Database &database, const QString &table)
{
    // Kept apart from `shown` until the commit, so that after a rollback `shown` still holds the
    // row as the window had it.
    if (!shown.isNull())
        writtenValues = readShownRowAgain(database, table, shown);
}

void ShownCheck::committed()
{
    if (!writtenValues.isNull())
        shown = std::exchange(writtenValues, {});
    // The user's agreement covers one save: the next one starts with none.
    agreed = {};
}

QString shownDeletedMessage(const QString &subject)
{
    return subject + QStringLiteral(" został usunięty (przez innego użytkownika lub w innym oknie)") + kSince
           + QStringLiteral(" Nic nie zostało zmienione.");
}

QString shownSavedMessage(const QString &subject)
{
    return subject + QStringLiteral(" został zapisany przez innego użytkownika (lub w innym oknie)") + kSince
           + QStringLiteral(" Nic nie zostało zmienione: sprawdź go i spróbuj ponownie.");
}

QString shownSavedQuestion(const QString &subject)
{
    return subject + QStringLiteral(" został zapisany przez innego użytkownika (lub w innym oknie)") + kSince
           + QStringLiteral(" Zapisać zmiany z tego okna i zastąpić zmiany tego użytkownika?");
}

}  // namespace kv::lists
