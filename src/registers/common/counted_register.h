#pragma once

// The register a wizard deletes, as its administrator confirmed it. The delete page reads the
// register's row in its whole version and counts its documents, in one read; the summary shows
// the register so, and "Usuń" deletes it only where, in the delete's transaction, its row is
// stored in that version and its documents are the ones counted: as many, the last one stored
// the same (RegisterDocuments). Another administrator's
// save or delete of the register, another register stored under its id, or a document saved into
// it or deleted from it since (a correction saving one again among them) is told, and nothing is
// deleted. No widgets here.

#include "lists/window_row.h"
#include "shell/register_kind.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace kv::db {
class Database;
}
namespace kv::ui {
class DialogService;
}

namespace kv::registers {

// A register table's rows as a window keeps the one it shows: by rowid (a register's counter),
// in their whole version.
lists::VersionedTable registerVersions(const QString &table);

// The register's documents as counted: how many, and the last one stored, by its rowid (0: none)
// and its identity. A document stored since takes a rowid above every one counted, or that of
// the last one where it was deleted, which its identity tells apart; both are read by seeks.
struct RegisterDocuments {
    qint32 count = 0;
    qint64 last = 0;
    QVariant lastIdentity;
    bool operator==(const RegisterDocuments &) const = default;
};

struct CountedRegister {
    shell::RegisterKind kind = shell::RegisterKind::Correspondence;
    qint32 id = 0;
    QString name;                 // as read
    RegisterDocuments documents;  // as counted
    lists::VersionedTable versions;
    // The row as read: no `shown` where no register was stored under the id.
    lists::WindowRow row;

    // Set by holds() where the register is not stored as counted: its row (row.notAsShown tells
    // how), or else its documents, now as counted in the delete's transaction.
    bool rowChanged = false;
    RegisterDocuments documentsNow;

    CountedRegister() = default;
    // The row keeps a pointer to `versions`.
    CountedRegister(const CountedRegister &) = delete;
    CountedRegister &operator=(const CountedRegister &) = delete;

    bool stored() const { return row.shown.has_value(); }
    // Reads the register `id` of `kind` and counts its documents, in one read, before its summary
    // shows them; the messages go through `dialogs` under `title`. Database errors are thrown.
    void count(db::Database &database, ui::DialogService &dialogs, const QString &title, shell::RegisterKind kind,
               qint32 id);
    // In the delete's transaction, before it deletes anything: true where the register is stored
    // as counted. Database errors are thrown.
    bool holds();
    // What the administrator is told where holds() found the register not as counted, ending in
    // "Nic nie zostało usunięte." and, where it is still stored, that the wizard shows it as it is
    // stored now.
    QString message() const;
};

// "Liczba dokumentów" or, for the scheduler, "Liczba notatek": the summary's line of the count.
QString documentCountCaption(shell::RegisterKind kind);

}  // namespace kv::registers
