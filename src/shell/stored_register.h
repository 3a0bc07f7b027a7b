#pragma once

// A register another administrator may delete, or delete and make anew under the same id, while
// this desk works in it: what a write into the register reads first, in its own transaction, and
// what the user is told where it is not stored as this desk took it. The register guards, the
// editors' saves, moving and copying into a register and the calendar's paste and drop use these,
// so that all of them say it in the same words.

#include "shell/register_kind.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QtGlobal>

namespace kv::db {
class Database;
}

namespace kv::shell {

// The register's row of the kind under the id, whole, as one read gives it: every column's
// value. Empty where no register is stored under the id. A register deleted and made anew under
// the same id reads otherwise, as does one another administrator saved meanwhile. Raises
// db::Error.
QByteArray readRegisterVersion(db::Database &database, RegisterKind kind, qint32 id);
// The same of a register's row read with others: its every column, as db::Database::forEachRow
// gives them (`SELECT t.* ...`).
QByteArray registerVersionOf(const QList<QVariant> &columns);

// What became of the register taken in version `taken` (readRegisterVersion; empty: nothing to
// compare, only whether it is stored), read by its key. Meant inside the transaction of the write
// into the register, before anything else it reads. Raises db::Error.
enum class RegisterFate { AsTaken, Deleted, Changed };
RegisterFate registerFate(db::Database &database, RegisterKind kind, qint32 id, const QByteArray &taken);

// Whether the register of the kind is stored under the id now. Raises db::Error.
bool registerStored(db::Database &database, RegisterKind kind, qint32 id);

// "Rejestr Archiwum został usunięty (przez innego użytkownika lub w innym oknie). " + `notDone`
// + " Lista rejestrów pokazuje teraz rejestry takie, jakie są zapisane." (`notDone`: "Nic nie
// zostało otwarte.", "Dokumentu nie przeniesiono."; empty where nothing else was to be done)
QString registerDeletedMessage(const QString &name, QStringView notDone);

// "Rejestr Archiwum został zmieniony lub zastąpiony innym (przez innego użytkownika lub w innym
// oknie) po otwarciu go w tym oknie; jest teraz zapisany jako: Zarząd. " + `notDone` + the same
// ending. `now`: the register's name as stored now.
QString registerChangedMessage(const QString &name, const QString &now, QStringView notDone);

// What a write found of the register it writes into, read first in its transaction.
struct RegisterCheck {
    RegisterFate fate = RegisterFate::AsTaken;
    QString nameNow;  // Changed: the register's name as stored now
    bool holds() const { return fate == RegisterFate::AsTaken; }
    // What the write says of the register it took as `name` where it does not hold: `notDone`
    // as registerDeletedMessage's.
    QString message(const QString &name, QStringView notDone) const;
    // What an editor's save says, which writes nothing and keeps what was typed.
    QString atSaveMessage(const QString &name) const;
};
RegisterCheck checkRegister(db::Database &database, RegisterKind kind, qint32 id, const QByteArray &taken);

// The register's name as stored; empty where there is none. Raises db::Error.
QString registerNameNow(db::Database &database, RegisterKind kind, qint32 id);

}  // namespace kv::shell
