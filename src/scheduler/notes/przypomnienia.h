#pragma once

// Reminders of today's notes whose time has come: the due notes of the active register (and
// of its background register), the count-down that puts the checks off for some minutes, and
// the status change made from the reminder window.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace kv::db {
class Database;
}

namespace kv::scheduler {

// One due note as the reminder window shows it.
struct Przypomnienie {
    qint32 rejestr = 0;
    QString numer;
    QString godz;   // "hh:mm"
    QString tresc;  // the time, a blank and the text, then " - " and the remarks when there are any
    QString status;  // the status's name
};

// What decides which notes are due.
struct ZasadyPrzypomnien {
    qint32 indrte = 0;       // the active register
    qint32 podrejestr = 0;   // its background register; 0 for none
    QString statusy;         // "1;2;": only these statuses; empty for any
    QString rodzaje;         // "3;": only these kinds (a note without a kind then never); empty for any
};

// Today's notes of the registers with a status (and a kind, when kinds are listed) whose time,
// to the minute, is not after `teraz`, in the order of their time. Throws on a database error.
QList<Przypomnienie> OdczytPrzypomnien(db::Database &baza, const ZasadyPrzypomnien &zasady, const QDateTime &teraz);

// Gives the note the status and the save stamp; false when there is no such note.
bool ZapiszStatus(db::Database &baza, qint32 rejestr, const QString &numer, qint32 indstt, const QDateTime &teraz);

// The minutes the checks are put off. Each tick either counts one down or says the check is due.
class OdliczaniePrzypomnien {
public:
    // One tick of the main window's minute timer: true when the check runs now.
    bool tick()
    {
        if (m_przypomnijZa > 0) {
            --m_przypomnijZa;
            return false;
        }
        return true;
    }
    qint16 PrzypomnijZa() const { return m_przypomnijZa; }
    void setPrzypomnijZa(int minuty) { m_przypomnijZa = qint16(qBound(0, minuty, 32767)); }

private:
    qint16 m_przypomnijZa = 0;
};

}  // namespace kv::scheduler
