#pragma once

#include "platform/db/database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace kv::core {

// The program code under which this program's users are kept in dbupr.
inline constexpr const char16_t *kProgramCode = u"KV";

// ---- the users of the database (dboso) ----

// A user of the database as the users window edits it.
struct DbUser {
    QString Indoso;    // the symbol, at most 2 characters
    QString Imie;
    QString Nazwisko;
    QString Telefon;
    QString Email;
    bool Aktywny = true;
    bool Admin = false;
    QVariant Indkom;   // the department; Null for none
};

// The rows of the users list: code the symbol; text the symbol, "(A)" for an administrator, a TAB,
// surname, a blank and first name; ordered by surname and first name.
QString dbUsersSql();
// The active users who are no administrators, with the symbol, a TAB, surname and first name.
QString dbUsersToAddSql();

// The user of that symbol; nothing when there is none. Raises db::Error.
std::optional<DbUser> readDbUser(db::Database &database, const QString &symbol);
// True when an active administrator other than `symbol` exists. Raises db::Error.
bool otherActiveAdminExists(db::Database &database, const QString &symbol);

enum class UserChange { Done, LastAdministrator };
// Saves a user: a new one is added (a symbol taken already fails on the table's key), an existing
// one updated. An existing user saved without "Aktywny" or "Administrator" is refused while no
// other active administrator exists. Empty texts are stored as Null. Raises db::Error.
UserChange saveDbUser(db::Database &database, const DbUser &user, bool isNew);
// Deletes a user with his rows of every program in dbupr and his parameters "USERED" + symbol
// and "UPR" / "WYK" + symbol + register table, in one transaction, so that a later user of the
// same symbol starts with none of them. Refused when no other active administrator exists.
// Raises db::Error.
UserChange deleteDbUser(db::Database &database, const QString &symbol);

// The user's name for a caption (surname, a blank, first name) and whether a password is stored.
struct PasswordOwner {
    QString name;
    bool hasPassword = false;
};
std::optional<PasswordOwner> readPasswordOwner(db::Database &database, const QString &symbol);
// Storing a password: ZapiszHaslo (login.h).

// ---- the users of the program (dbupr) ----

// The active users who are administrators or have a row of the program in dbupr, each once,
// ordered by surname and first name, with one bound value: the program code. Code: the symbol;
// text: surname, a blank and first name, or with `markAdmins` the symbol, "(A)" for an
// administrator, a TAB, surname, a blank and first name.
QString programUsersSql(bool markAdmins);

// The rights levels: code and text, in the order the level list offers them.
QList<std::pair<QString, QString>> rightsLevels();

// Adds the user to the program with the level "E+W"; a user who has a row keeps it. Raises
// db::Error.
void WpiszUzytProg(db::Database &database, const QString &symbol, const QString &program);
// Removes the user's row of the program. Raises db::Error.
void UsunUzytProg(db::Database &database, const QString &symbol, const QString &program);
// The user's level in the program: his row's, "E+W" without one.
QString readLevel(db::Database &database, const QString &symbol, const QString &program);
// Stores the level of a user who has a row; a level without "E" first sets "USERED" + symbol to
// "0". A user without a row gets none. Raises db::Error.
void ZapiszUpraw(db::Database &database, const QString &symbol, const QString &program, const QString &level);

// ---- register access (UPR and WYK) ----

// The register tables of this program whose access is set per user, with their key field and
// the kind text of their rows.
struct RegisterTable {
    QString table;
    QString keyField;
    QString kind;
};
QList<RegisterTable> registerTables(const QString &program);

// A register's access as stored: "e" edit, "p" view, "x" none, empty when the level decides.
// "e" wins over "p", and an UPR entry over a WYK one; an id never matches the tail of a longer id.
QString accessOf(const QString &upr, const QString &wyk, qint64 id);

// One register of a table with its chosen access.
struct RegisterAccess {
    qint64 id = 0;
    QString access;  // "e", "p", "x" or empty
};
// The two parameter texts of a table: UPR "<id>e," / "<id>p," entries and WYK "<id>," entries,
// in the registers' order.
std::pair<QString, QString> accessTexts(const QList<RegisterAccess> &registers);

// The longest text a parameter stores.
inline constexpr int kParameterLength = 255;

// The registers of one table with their access as a user's parameters hold it, ordered by name.
struct RegisterRow {
    qint64 id = 0;
    QString title;   // the kind text, " / " and the register's name
    QString access;  // "e", "p", "x" or empty
};
struct TableAccess {
    RegisterTable table;
    QList<RegisterRow> registers;
};
// Reads the access of a user to every register of the program's tables. Reading a parameter
// that is missing stores it empty. Raises db::Error.
QList<TableAccess> readRegisterAccess(db::Database &database, const QString &symbol, const QString &program);
// The same from the parameters' texts as read (registerAccessNames; a text missing counts as
// empty). Raises db::Error.
QList<TableAccess> readRegisterAccess(db::Database &database, const QString &symbol, const QString &program,
                                      const QHash<QString, QString> &texts);
// The names of the parameters that hold a user's access to the registers of the program's tables.
QStringList registerAccessNames(const QString &symbol, const QString &program);
// Those parameters as stored now, a missing one empty. Raises db::Error.
QHash<QString, QString> storedRegisterAccess(db::Database &database, const QString &symbol, const QString &program);

// The parameter names of a user's access to the registers of a table.
QString uprName(const QString &symbol, const QString &table);
QString wykName(const QString &symbol, const QString &table);

// Stores the access of a user: the UPR and WYK texts of every table that has registers (empty
// texts too, which clear the table's entries); a table without registers keeps what it had.
// When a text would be longer than a parameter holds, nothing is written and `tooLong` names
// the table's kind text; otherwise every parameter is written in one transaction. Raises
// db::Error.
bool saveRegisterAccess(db::Database &database, const QString &symbol, const QList<TableAccess> &tables,
                        QString *tooLong = nullptr);

}  // namespace kv::core
