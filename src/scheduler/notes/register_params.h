#pragma once

// A scheduler register (a row of swrte) as its parameters dialog edits it, the checks of its
// save, the row's reading and writing and the per-user background register parameters.

#include "lists/window_row.h"
#include "scheduler/notes/note_save.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::scheduler {

// The register's fields as the dialog holds them; hours are the "hh:mm" texts of its boxes.
struct SchedulerRegisterParams {
    QString nazwa;
    QString rodzaj;         // "P" public, "U" only the listed users
    QString indoso;         // the users' symbols, each followed by ";"; "--;" for a public register
    QString hourFrom;
    QString hourTo;
    QString hourStep;
    qint32 rowHeightMm = 0;  // millimetres
    bool autoNumbering = true;
    bool numbersEditable = false;
    QString numberTemplate;
    bool numberMonthly = false;
    std::optional<qint32> startStatus;
    std::optional<qint32> startKind;
    QString startDuration;       // the duration's text: "1:30", or "(brak)"
};

// The list of users of a public register.
inline constexpr const char16_t *kEveryone = u"--;";

// The register's row; nothing when there is none.
std::optional<SchedulerRegisterParams> loadSchedulerRegister(db::Database &database, qint32 indrte);

// Where a refused register save puts the focus.
enum class RegisterField { None, NumS2, HourFrom, HourTo, HourStep };

struct RegisterRefusal {
    QString text;
    RegisterField field = RegisterField::None;
};

// The checks of the save in their order: monthly numbering needs a month in the number; the
// grid's start, end and step.
std::optional<RegisterRefusal> checkSchedulerRegister(const SchedulerRegisterParams &p);
// Whether the grid would have so many bands that the dialog warns (the save goes on).
bool tooManyGridCells(const SchedulerRegisterParams &p);
QString tooManyCellsMessage();

// The register's fields as they are written (without its id): the hours and the start duration
// as the numbers of their texts ("(brak)" gives 0), "--;" as the users of a public register.
Row schedulerRegisterRow(const SchedulerRegisterParams &p);

enum class RegisterSave {
    Saved,
    NoRow,
    Refusal,
    NotAsShown,  // the row is not stored as the dialog showed it (WindowRow::notAsShown): nothing written
};
struct RegisterSaveResult {
    RegisterSave result = RegisterSave::NoRow;
    QString text;  // the row check's message
};

// Writes the register's row. A register without a row writes nothing; with `shown`, neither does
// one not stored as the dialog showed it.
RegisterSaveResult saveSchedulerRegister(db::Database &database, qint32 indrte, const SchedulerRegisterParams &p,
                                     const RowCheck &check = {}, lists::WindowRow *shown = nullptr);

// The per-user background parameters: "TerPodRejestr" or "TerPodKolor", the register's id and
// the user's symbol ("TerPodRejestr3AD").
QString backgroundRegisterKey(qint32 indrte, const QString &symbol);
QString backgroundColourKey(qint32 indrte, const QString &symbol);

// The registers a user may take as a background: every other register that is public or lists
// the user.
struct ListedRegister {
    qint32 id = 0;
    QString nazwa;
};
QList<ListedRegister> backgroundRegisters(db::Database &database, qint32 exceptRegister, const QString &symbol);

// Whether a register's list of users holds the symbol as one of its entries.
bool userListed(const QString &durations, const QString &symbol);

}  // namespace kv::scheduler
