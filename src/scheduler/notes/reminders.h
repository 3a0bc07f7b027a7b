#pragma once

// Reminders of today's notes whose time has come: the due notes of the active register (and
// of its background register), the count-down that puts the checks off for some minutes, and
// the status change made from the reminder window.

#include "scheduler/notes/card_list.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::scheduler {

// One due note as the reminder window shows it.
struct Reminder {
    qint32 rejestr = 0;
    QString numer;
    QString godz;   // "hh:mm"
    QString tresc;  // the time, a blank and the text, then " - " and the remarks when there are any
    QString status;  // the status's name
    // The note as read: its identity and its version (the card list's digest of its columns), which
    // the status changed from the window finds it by.
    std::optional<qint64> identity;
    QVariant version;
};

// What decides which notes are due.
struct ReminderRules {
    qint32 indrte = 0;       // the active register
    qint32 backgroundRegister = 0;   // its background register; 0 for none
    QString statuses;         // "1;2;": only these statuses; empty for any
    QString kinds;         // "3;": only these kinds (a note without a kind then never); empty for any
};

// Today's notes of the registers with a status (and a kind, when kinds are listed) whose time,
// to the minute, is not after `now`, in the order of their time. Throws on a database error.
QList<Reminder> OdczytPrzypomnien(db::Database &database, const ReminderRules &rules, const QDateTime &now);

// Gives the note the reminder showed the status and the save stamp `now`, where it is stored as
// the window read it (setShownNoteStatus: the card list's check, its messages and "Ponów" under
// another desk's write lock); a note deleted, replaced, moved or saved since is told through the
// command's dialogs and nothing is written. Another failure of the database is thrown.
NoteChange ZapiszStatus(const lists::ShownRowCommand &command, const Reminder &note, qint32 indstt,
                        const QDateTime &now);

// The minutes the checks are put off. Each tick either counts one down or says the check is due.
class ReminderCountdown {
public:
    // One tick of the main window's minute timer: true when the check runs now.
    bool tick()
    {
        if (m_remindIn > 0) {
            --m_remindIn;
            return false;
        }
        return true;
    }
    qint16 PrzypomnijZa() const { return m_remindIn; }
    void setPrzypomnijZa(int minutes) { m_remindIn = qint16(qBound(0, minutes, 32767)); }

private:
    qint16 m_remindIn = 0;
};

}  // namespace kv::scheduler
