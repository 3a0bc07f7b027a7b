/*
 * Takes a snapshot of a register's row and documents, and later tests whether the database still
 * matches it. count() fills the snapshot and must run first; holds() reads the same things again
 * inside the delete's transaction and leaves in rowChanged and documentsNow what differs;
 * message() turns those two fields into text, so it has meaning only after holds() has returned
 * false.
 */
#include "registers/common/counted_register.h"

#include "platform/db/database.h"
#include "schema/table_builders.h"
#include "shell/numbering.h"

#include <limits>

namespace kv::registers {

namespace {

// The table, the key and the document table are the program's own names.
RegisterDocuments readDocuments(db::Database &database, const shell::RegisterTables &t, qint32 id)
{
    RegisterDocuments d;
    database.forEachRow(QStringLiteral("SELECT count(*), IFNULL(max(rowid), 0) FROM ") + t.document
                            + QStringLiteral(" WHERE ") + t.key + QStringLiteral(" = ?"),
                        {id}, [&d](const QList<QVariant> &r) {
                            // A count above the qint32 range is held at its maximum instead of
                            // wrapping to a negative number.
                            d.count = qint32(qMin<qint64>(r.at(0).toLongLong(), std::numeric_limits<qint32>::max()));
                            d.last = r.at(1).toLongLong();
                            return false;
                        });
    // With no documents max(rowid) is NULL, read as 0, and lastIdentity stays a null QVariant, so
    // two empty results compare equal.
    if (d.last > 0)
        d.lastIdentity =
            database.scalar(QStringLiteral("SELECT ") + QString::fromUtf16(schema::kRowIdentity)
                                + QStringLiteral(" FROM ") + t.document + QStringLiteral(" WHERE rowid = ?"),
                            {d.last});
    return d;
}

const QString kNothingDeleted = QStringLiteral("Nic nie zostało usunięte.");
const QString kShownAsStored = QStringLiteral(" Kreator pokazuje teraz rejestr taki, jaki jest zapisany.");

}  // namespace

lists::VersionedTable registerVersions(const QString &table)
{
    lists::VersionedTable versions;
    versions.table = table;
    versions.key = {QStringLiteral("rowid")};
    return versions;
}

QString documentCountCaption(shell::RegisterKind kind)
{
    return kind == shell::RegisterKind::Scheduler ? QStringLiteral("Liczba notatek")
                                                  : QStringLiteral("Liczba dokumentów");
}

void CountedRegister::count(db::Database &database, ui::DialogService &dialogs, const QString &title,
                            shell::RegisterKind k, qint32 registerId)
{
    kind = k;
    id = registerId;
    rowChanged = false;
    documentsNow = {};
    const shell::RegisterTables &t = shell::registerTables(kind);
    // Set before row.read(), because the row keeps a pointer to this member.
    versions = registerVersions(t.registers);
    row.command.database = &database;
    row.command.dialogs = &dialogs;
    row.command.title = title;
    row.command.seenIn = lists::SeenIn::Window;
    // The row, its name and its documents as one moment left them.
    const db::ReadTransaction read(database);
    const QVariant stored =
        database.scalar(QStringLiteral("SELECT nazwa FROM ") + t.registers + QStringLiteral(" WHERE rowid = ?"), {id});
    // A register gone keeps the name it was chosen by, for what is told of it.
    if (!stored.isNull())
        name = stored.toString();
    row.read(versions, lists::RowKind::Register, QStringLiteral("rowid = ?"), {id}, name);
    documents = readDocuments(database, t, id);
}

bool CountedRegister::holds()
{
    rowChanged = false;
    documentsNow = {};
    // A register counted as gone is deleted by nothing: one stored under its id since is another.
    if (!stored() || !row.holds()) {
        rowChanged = true;
        return false;
    }
    documentsNow = readDocuments(*row.command.database, shell::registerTables(kind), id);
    return documentsNow == documents;
}

QString CountedRegister::message() const
{
    if (rowChanged) {
        // No finding from the row means that count() had already found no register, so it is told
        // as deleted.
        if (!row.notAsShown)
            return lists::rowFateMessage(lists::RowKind::Register, name, {lists::RowFate::Kind::Deleted},
                                         lists::SeenIn::Window, kNothingDeleted);
        return row.message(kNothingDeleted) + (row.gone() ? QString() : kShownAsStored);
    }
    const bool notes = kind == shell::RegisterKind::Scheduler;
    const QString what = notes ? QStringLiteral("notatki") : QStringLiteral("dokumenty");
    // A fall in the count is told as a deletion, everything else as a save. Counted 5 and now 4
    // gives "usunięto" with "wynosi teraz 4 (było 5)"; counted 5 and still 5, but with another
    // last document, gives "zapisano" without the sentence on the count.
    const QString happened = documentsNow.count < documents.count
                                 ? QStringLiteral("Z rejestru „") + name + QStringLiteral("” usunięto ") + what
                                 : QStringLiteral("W rejestrze „") + name + QStringLiteral("” zapisano ") + what;
    QString text =
        happened + QStringLiteral(" (przez innego użytkownika lub w innym oknie) po ich policzeniu w tym oknie. ");
    if (documentsNow.count != documents.count)
        text += documentCountCaption(kind) + QStringLiteral(" wynosi teraz ") + QString::number(documentsNow.count)
                + QStringLiteral(" (było ") + QString::number(documents.count) + QStringLiteral("). ");
    return text + kNothingDeleted + kShownAsStored;
}

}  // namespace kv::registers
