#include "lists/row_version.h"

#include "platform/db/recordset.h"
#include "platform/ui/dialogs.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>

#include <algorithm>

namespace kv::lists {

namespace {

bool named(const QString &column, const QString &name) { return column.compare(name, Qt::CaseInsensitive) == 0; }

struct KindWords {
    const char16_t *subject;  // "Dokument nr", "Kontrahent nr"
    const char16_t *saved;    // "został zapisany"
    const char16_t *it;       // "go", "jej"
    const char16_t *object;   // "dokument", the object of "Zapisać"
};

KindWords wordsOf(RowKind kind)
{
    switch (kind) {
    case RowKind::Note:
        return {u"Notatka nr", u"została zapisana", u"jej", u"notatkę"};
    case RowKind::Contractor:
        return {u"Kontrahent nr", u"został zapisany", u"go", u"kontrahenta"};
    case RowKind::Representative:
        return {u"Przedstawiciel nr", u"został zapisany", u"go", u"przedstawiciela"};
    case RowKind::Document:
        break;
    }
    return {u"Dokument nr", u"został zapisany", u"go", u"dokument"};
}

}  // namespace

RowVersion readRowVersion(db::Database &database, const VersionedTable &table, const db::Params &key)
{
    QStringList conditions;
    for (const QString &column : table.key)
        conditions << column + QStringLiteral(" = ?");
    // The table and its columns are the program's own names.
    db::Recordset rs = database.openRecordset(QStringLiteral("SELECT * FROM ") + table.table + QStringLiteral(" WHERE ")
                                                  + conditions.join(QStringLiteral(" AND ")),
                                              key, db::RecordsetType::ForwardOnly);
    RowVersion version;
    if (rs.eof())
        return version;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray bytes;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        const QString column = rs.fieldName(i);
        if (std::any_of(table.leftOut.begin(), table.leftOut.end(),
                        [&column](const QString &n) { return named(column, n); }))
            continue;
        // Each value with its column and its type, so that no two rows give the same stream.
        bytes.clear();
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << column.toLower() << rs.field(i).value();
        hash.addData(bytes);
        if (!table.savedBy.isEmpty() && named(column, table.savedBy))
            version.savedBy = rs.field(i).toString();
        if (!table.savedAt.isEmpty() && named(column, table.savedAt) && !rs.field(i).isNull())
            version.savedAt = rs.field(i).toDateTime();
    }
    version.fingerprint = hash.result();
    return version;
}

bool savedSince(const RowVersion &loaded, const RowVersion &stored)
{
    return !loaded.isNull() && !stored.isNull() && loaded.fingerprint != stored.fingerprint;
}

QString savedSinceQuestion(RowKind kind, const QString &number, const RowVersion &loaded, const RowVersion &stored)
{
    const KindWords w = wordsOf(kind);
    QString text = QString::fromUtf16(w.subject) + u' ' + number + u' ' + QString::fromUtf16(w.saved)
                   + QStringLiteral(" przez innego użytkownika");
    // Who saved it and when, as far as the row holds them: a write that left them as they were
    // (a status changed from a list) has no saver or moment of its own in the row.
    QString details;
    if (stored.savedBy != loaded.savedBy || stored.savedAt != loaded.savedAt) {
        if (!stored.savedBy.isEmpty())
            details += QStringLiteral(" (") + stored.savedBy + u')';
        if (stored.savedAt.isValid())
            details += QStringLiteral(" dnia ") + stored.savedAt.toString(QStringLiteral("dd.MM.yyyy"))
                       + QStringLiteral(" o godz. ") + stored.savedAt.toString(QStringLiteral("HH:mm"));
    }
    if (!details.isEmpty())
        text += details + u',';
    return text + QStringLiteral(" po otwarciu ") + QString::fromUtf16(w.it) + QStringLiteral(" w tym oknie. Zapisać ")
           + QString::fromUtf16(w.object) + QStringLiteral(" i zastąpić zmiany tego użytkownika?");
}

bool askWriteOver(ui::DialogService &dialogs, const QString &title, RowKind kind, const QString &number,
                  const RowVersion &loaded, const RowVersion &stored)
{
    return dialogs.message(savedSinceQuestion(kind, number, loaded, stored), title, ui::Buttons::YesNo,
                           ui::Icon::Question, ui::Button::No)
           == ui::Button::Yes;
}

}  // namespace kv::lists
