#include "lists/shown_row.h"

namespace kv::lists {

namespace {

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
    if (stored.isNull())
        return ShownFate::Gone;
    return shown == stored ? ShownFate::Same : ShownFate::Changed;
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
