#pragma once

// Saving a correspondence entry: the checks of what the editor holds, then one transaction that
// takes the write lock first and writes the entry (or one entry per recipient of a serial
// entry) with its attachment rows and the link in the entry it answers. A correction deletes
// the stored row and adds it again; the entries and attachment rows naming it follow a changed
// number. Either all of it is written or nothing. No widgets here: the editor gathers its
// controls into a KorEntryForm and shows the outcome.

#include "core/clock.h"
#include "lists/row_version.h"
#include "registers/correspondence/entry.h"
#include "shell/attachments.h"
#include "shell/numbering.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace kv::db {
class Catalog;
class Database;
}  // namespace kv::db
namespace kv::ui {
class DialogService;
}

namespace kv::registers {

// The register the editor was opened for: its options and numbering.
struct KorSaveRegister {
    qint32 Indrko = 0;
    QString nazwa;
    QString rodzaj;  // "O" incoming, anything else outgoing
    bool Poczta = false;
    bool Odpowiedz = false;
    bool Sprawa = false;
    bool Akceptacja = false;
    bool NumAuto = false;
    bool NumEdycja = false;
    QByteArray stored = {};  // the register's row as the editor took it (shell::readRegisterVersion)
};

// A serial entry: one entry per contractor ("K") or representative ("P"), of a group or all.
struct KorSerial {
    bool on = false;
    QString rodzaj;
    QVariant group;    // a group id, or Null for every group
    QString count;    // the count the editor shows
};

// What the editor holds.
struct KorEntryForm {
    // A correction of the stored entry `staryNumer`; a new entry otherwise (a duplicate too).
    bool correction = false;
    bool changed = false;           // a change the editor tracks itself
    bool controlsChanged = false;  // a bound control was changed (DataChangedGet)
    // The fields of the controls: Numer, Data, Numdok, Datadok, Dotyczy, Wymwyj, Indkom, Kopie,
    // Termspr, Dataspr, Nazkon, Adrkon, Uwagi, the dispatch data, WymOdp and Akceptacja (the
    // stamp's text). The rest is the save's.
    KorEntry entry;
    qint32 currentIndkon = 0;  // the contractor chosen in the picker or loaded; 0 none
    QString replyKey;      // the entry answered ("12#7/2024"); empty for none
    QString staryNumer;    // the number of the entry loaded for correction
    lists::RowVersion loaded;  // the version of the entry loaded for correction (readKorEntryVersion)
    shell::AttachmentList attachments;
    KorSerial serial;
};

// Where the focus goes after a refusal.
enum class KorSaveFocus { None, Numer, Data, Dotyczy };

struct KorSaveResult {
    bool ok = false;        // saved, or a correction with nothing to save
    bool written = false;   // rows were written
    QString mode;           // "Nowy" or "Popraw" after a write
    QStringList numbers;    // the numbers written, in order
    QString number;          // the number the number box holds afterwards
    KorSaveFocus focus = KorSaveFocus::None;
    bool moved = false;     // the entry was moved since it was loaded: the user was told where
    // The register was deleted or saved by another user since the editor took it: the user was
    // told, nothing written.
    bool registerGone = false;
    // The version the editor holds from now on: the entry written, or (nothing written) the
    // version loaded, with the user's Yes to writing over another user's save since where given
    // (it covers that save alone: a later save asks again when the entry was written since).
    lists::RowVersion loaded;
};

// What the save reaches besides the database.
struct KorSaveServices {
    db::Database *database = nullptr;
    const db::Catalog *catalog = nullptr;  // for the record check; none skips it
    ui::DialogService *dialogs = nullptr;
    QString userSymbol;
    bool readOnly = false;     // the user may only view the register: told so, nothing is written
    bool editOwnOnly = false;  // the user may save only his own entries
    QDateTime now;             // Datazap
    // Where given, each try of the save takes the moment it writes at from it, in place of `now`:
    // a save tried again after another user's write lock is stamped when it wrote.
    const core::Clock *clock = nullptr;
    std::function<void()> openDepartments;  // the departments dictionary
    // Reports a failure under "<caption>:ZapiszDokument"; the caption comes from the editor.
    std::function<void()> errorShow;
    shell::NumberingReport numbering;
    // Shows (true) or takes back (false) the hourglass.
    std::function<void(bool)> hourglass;
};

// The texts of the save's messages.
QString korNumberMissingMessage();

// The version of the stored entry, as the editor keeps it when it loads the entry for
// correction (before its fields); null when there is none.
lists::RowVersion readKorEntryVersion(db::Database &database, qint32 indrko, const QString &numer);

// Checks and saves. Messages and questions go through the services' dialogs. A correction of an
// entry that another user saved since the editor loaded it writes nothing until the user agrees
// to write over that user's changes; one moved into another register since says where it is and
// writes nothing. Where another user deleted the register since the editor took it, or made
// another under its id, or saved it, the save says so, before any question about the entry,
// and writes nothing.
KorSaveResult ZapiszDokument(const KorSaveServices &services, const KorSaveRegister &reg, const KorEntryForm &form);

}  // namespace kv::registers
