/*
 * Finds out whether a register is still the one this desk took, and words the answer for the user.
 * A row is turned into bytes when taken and again when checked; registerFate compares the two, and
 * checkRegister adds the present name where they differ. All reads go through one query by key, so
 * they see one consistent state only inside the caller's transaction.
 */
#include "shell/stored_register.h"

#include "platform/db/database.h"
#include "shell/numbering.h"

#include <QDataStream>
#include <QIODevice>
#include <QVariant>

namespace kv::shell {

namespace {

// The table and its key are the program's own names.
QString byKey(const RegisterTables &t, const QString &columns)
{
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + t.registers + QStringLiteral(" WHERE ") + t.key
           + QStringLiteral(" = ?");
}

const QString kSavedOnly = QStringLiteral("Nic nie zostało zapisane; wpisane dane zostają w tym oknie.");
const QString kChosenAsStored = QStringLiteral("Lista rejestrów pokazuje teraz rejestry takie, jakie są zapisane.");

}  // namespace

QByteArray readRegisterVersion(db::Database &database, RegisterKind kind, qint32 id)
{
    // Stays empty when no row comes back, which registerFate reads as deleted.
    QByteArray version;
    database.forEachRow(byKey(registerTables(kind), QStringLiteral("*")), {id}, [&version](const QList<QVariant> &row) {
        version = registerVersionOf(row);
        return false;
    });
    return version;
}

// Values are written in the order given, so both versions must come from the same column order;
// the same row selected in another order would compare as changed.
QByteArray registerVersionOf(const QList<QVariant> &columns)
{
    QByteArray version;
    QDataStream out(&version, QIODevice::WriteOnly);
    // QDataStream writes a variant's type with its value, so the number 1 and the text "1" give
    // different bytes.
    for (const QVariant &value : columns)
        out << value;
    return version;
}

RegisterFate registerFate(db::Database &database, RegisterKind kind, qint32 id, const QByteArray &taken)
{
    // Without a version to compare, the answer is AsTaken or Deleted and cannot be Changed.
    if (taken.isEmpty())
        return registerStored(database, kind, id) ? RegisterFate::AsTaken : RegisterFate::Deleted;
    const QByteArray now = readRegisterVersion(database, kind, id);
    if (now.isEmpty())
        return RegisterFate::Deleted;
    return now == taken ? RegisterFate::AsTaken : RegisterFate::Changed;
}

bool registerStored(db::Database &database, RegisterKind kind, qint32 id)
{
    // Selecting the constant 1 keeps a null column from looking like a missing row.
    return !database.scalar(byKey(registerTables(kind), QStringLiteral("1")), {id}).isNull();
}

QString registerNameNow(db::Database &database, RegisterKind kind, qint32 id)
{
    return database.scalar(byKey(registerTables(kind), QStringLiteral("nazwa")), {id}).toString();
}

QString registerDeletedMessage(const QString &name, QStringView notDone)
{
    QString text = QStringLiteral("Rejestr ") + name + QStringLiteral(" został usunięty (przez innego użytkownika lub w innym oknie). ");
    // The separating space is added only with a sentence, so an empty `notDone` leaves no double
    // space.
    if (!notDone.isEmpty())
        text += notDone.toString() + u' ';
    return text + kChosenAsStored;
}

QString registerChangedMessage(const QString &name, const QString &now, QStringView notDone)
{
    QString text = QStringLiteral("Rejestr ") + name
                   + QStringLiteral(" został zmieniony lub zastąpiony innym (przez innego użytkownika lub w innym oknie) po "
                                    "otwarciu go w tym oknie; jest teraz zapisany jako: ")
                   + now + QStringLiteral(". ");
    if (!notDone.isEmpty())
        text += notDone.toString() + u' ';
    return text + kChosenAsStored;
}

RegisterCheck checkRegister(db::Database &database, RegisterKind kind, qint32 id, const QByteArray &taken)
{
    RegisterCheck check;
    check.fate = registerFate(database, kind, id, taken);
    // A second read, made only for Changed. If "Archiwum" was taken and the row now reads
    // "Zarząd", `nameNow` becomes "Zarząd"; otherwise it stays empty.
    if (check.fate == RegisterFate::Changed)
        check.nameNow = registerNameNow(database, kind, id);
    return check;
}

QString RegisterCheck::message(const QString &name, QStringView notDone) const
{
    // AsTaken would also get the deleted text, so ask for a message only when holds() is false.
    return fate == RegisterFate::Changed ? registerChangedMessage(name, nameNow, notDone) : registerDeletedMessage(name, notDone);
}

QString RegisterCheck::atSaveMessage(const QString &name) const { return message(name, kSavedOnly); }

}  // namespace kv::shell
