#pragma once

// The scheduler's look and reminder settings of the desktop user: calendar colours and marks,
// the overdue list's and the reminders' rules, the tray behaviour of the main window and one look
// per note status and per note kind. They live under the program's key in the subkey
// "Kolory Terminarz" as text values; the looks are stored under the status's or kind's name,
// and held here by the ids of the open database's dictionaries.

#include <QMap>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace kv::db {
class Database;
}
namespace kv::settings {
class Registry;
}

namespace kv::scheduler {

// Every field is the stored text; readers convert it where they use it. Colours are decimal
// colour numbers ("0" and "1" mean none), flags "1" or "0", id lists ids each followed by ";".
struct TerminarzUstawienia {
    QString KolorSobota;
    QString KolorNiedziela;
    QString KolorObcy;            // notes of another user; applied only above 1
    QString KolorWiersz;          // carried through unchanged
    QString AktualnyDzien;
    QString AktualnaGodzina;
    QString ZawszeGodzina;
    QString ZalegleStatus;        // the calendar's overdue list: these statuses only
    QString ZalegleRodzaj;        // ... and these kinds only
    QString Przypominaj;
    QString PrzypominajRodzaj;
    QString PrzypominajStatus;
    QString PrzypominajPlik;      // a sound file, or empty
    QString PrzypominajPrzed;     // minutes; "10" when stored empty
    QString MinimalizujDoIkony;   // "1": minimising the main window hides it into the tray
    // Looks by dictionary id. An id without a look reads as "0"; kind 0 (no kind) is never set.
    QMap<qint32, QString> StatusWyglad;
    QMap<qint32, QString> RodzajWyglad;

    QString lookOfStatus(qint32 indstt) const { return StatusWyglad.value(indstt); }
    QString lookOfKind(qint32 indrnt) const { return RodzajWyglad.value(indrnt); }
};

// Where the settings live: the store and the program's key in it ("...\Korvelin").
struct SettingsPlace {
    settings::Registry &registry;
    QString programKey;
    QString key() const { return programKey + QStringLiteral("\\Kolory Terminarz"); }
};

// Called inside the catch block of a failure with the routine's name, so that the error
// reporter can tell the exception being handled.
using ReportError = std::function<void(const QString &procedure)>;

// Loads every field (a missing value reads as its default, and is written there) and rebuilds
// the looks from the database's statuses and kinds. A dictionary without rows keeps the looks it
// had. A failure is reported as "TerminarzKeyOpen"; the fields read before it keep their new
// values.
void TerminarzKeyOpen(const SettingsPlace &place, db::Database &database, TerminarzUstawienia &u,
                      const ReportError &report = {});

// Writes every field, then the look of every status and kind of the database under its name
// (a status without a look as an empty text). False after a failure reported as
// "TerminarzKeySave"; what was written before it stays.
bool TerminarzKeySave(const SettingsPlace &place, db::Database &database, const TerminarzUstawienia &u,
                      const ReportError &report = {});

// How the calendar writes the text of a note of a status: "255BU" is red, bold and underlined;
// "1I" italic in the default colour; letters alone give no colour.
struct StatusLook {
    qint64 colour = 0;  // 0 and 1: no colour of its own
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool hasColour() const { return colour != 0 && colour != 1; }
};
StatusLook statusLook(const QString &save);

}  // namespace kv::scheduler
