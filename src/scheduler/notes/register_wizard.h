#pragma once

// The rules of the scheduler register wizard: its hour checks, the example numbers, the two
// summaries, the new register's row and the deletion of a register with its notes. No widgets.

#include "registers/common/counted_register.h"
#include "scheduler/notes/note_save.h"
#include "scheduler/notes/register_params.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::scheduler {

// The checks of the page "Godziny" on the texts of its three boxes: a grid that starts at 0:00
// is refused here (the parameters dialog accepts it).
std::optional<RegisterRefusal> checkWizardHours(const QString &from, const QString &to, const QString &step);

// "Przykładowe numery:", a line break and four numbers of the template joined by "; ": 1 and 2
// for today, then 1 and 2 (monthly numbering) or 3 and 4 (yearly) for today plus 28 days.
QString exampleNumbers(const QString &numberTemplate, bool monthly, const QDate &today);

// What the summary of a creation shows: the register as it will be written, with the texts the
// wizard's controls show for its kind, number parts and start status.
struct WizardSummary {
    SchedulerRegisterParams params;
    QString kindText;              // the kind's shown text
    QString usersText;             // the users ticked, as the list shows them ("(wszyscy)")
    QString part2Code, part2Text;  // the second number part's code and shown text
    QString part3Code, part3Text;
    QString numberText;  // the free text of the number
    QString statusText;  // the start status's shown text
};
QString creationSummary(const WizardSummary &p);
QString deletionSummary(const QString &name, qint32 noteCount);

enum class Creation { Created, NameTaken, Refusal };
struct CreationResult {
    Creation result = Creation::Refusal;
    QString text;     // the row check's message
    qint32 indrte = 0;  // the new register's id
};

// The start status the wizard proposes for a new register's notes: the first status defined;
// nothing when there is none.
std::optional<qint32> proposedStartStatus(db::Database &database);

// Creates the register from the wizard's choices (wierszRejestruTer); a name used by another register (in any case) is refused. A database
// error is thrown.
CreationResult createSchedulerRegister(db::Database &database, const SchedulerRegisterParams &p, const RowCheck &check = {});

// Why the register may not be deleted now: a note of a closed month (which the card list does
// not delete either); nothing when it may.
std::optional<QString> registerDeleteRefusal(db::Database &database, qint32 indrte);
QString closedNotesDeleteMessage();

enum class SchedulerDelete { Done, ClosedMonth, NotAsCounted };
// Deletes the register's notes and its row together, in one transaction; a register holding a note
// of a closed month (registerDeleteRefusal, read again in the transaction) is not touched, nor,
// with `counted`, one not stored as the wizard counted it (CountedRegister::holds). A database
// error is thrown and nothing is deleted.
SchedulerDelete deleteSchedulerRegister(db::Database &database, qint32 indrte,
                                        registers::CountedRegister *counted = nullptr);

}  // namespace kv::scheduler
