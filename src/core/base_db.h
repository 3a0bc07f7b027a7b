#pragma once

#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kv::ui {
class DialogService;
}

namespace kv::core {

// One registered database that passed its check, or an opened replica: what the database
// chooser offers and what BaseConnect opens.
struct BaseListEntry {
    QString Name;        // the file's name with its extension; "Replika " + name for a replica
    QString Path;        // the full path of the file
    QString Password;    // the database password it opened with; empty when it has none
    bool ReadOnly = false;  // an archive: its parameter "BaseReadOnly" is "1"
    QString UserSymbol;  // the user who logged in to it
    bool IsReplica = false;
};

// The one open database of the program and what belongs with it. Only BaseConnect and
// BaseDisconnect open and close it; every other part reads and writes through it.
struct BaseState {
    db::Database database;      // the open database and its workspace (transactions)
    bool connected = false;     // a database is open through BaseConnect
    QString password;           // the password it was opened with; never shown or logged
    bool openReadOnly = false;  // it was opened read-only
    QList<BaseListEntry> list;  // the databases offered, in the chooser's order
};
BaseState &base();
inline db::Database &BaseDatabase() { return base().database; }

// Opens a database file with its password, closing the open one first. False after a report
// under "BaseConnect": then no database is open, and the password and read-only flag keep their
// previous values.
bool BaseConnect(BaseState &state, const QString &path, const QString &password, bool readOnly = false,
                 bool exclusive = false);
// Opens a database file alone and writable, for a change of the whole file, closing the open one
// first. Another user or program that has the file open is an expected refusal: false with
// `elsewhere` set and nothing reported. Any other failure as BaseConnect.
bool BaseConnectAlone(BaseState &state, const QString &path, const QString &password, bool &elsewhere);
// Closes the open database; nothing happens when none is open.
void BaseDisconnect(BaseState &state);

// A named parameter of a database (table dbpar; names are cut to 50 characters and compared
// without regard to case). A missing row, or one without a value, gives the default; a missing
// row is added with the default only when the database takes writes (not read-only, not an
// archive) and the write lock is free at once: under another user's lock the default comes back
// at once and a later reading stores it. A read-only or archive database never reports a failure
// here; on another the failure is reported under "BaseParRead" and the default comes back.
QString BaseParRead(db::Database &database, const QString &name, const QString &defaultValue);
// The same, telling a failed read (after its report, as above) by nothing. A missing row that a
// read-only database cannot store is no failure: the default comes back.
std::optional<QString> BaseParTryRead(db::Database &database, const QString &name, const QString &defaultValue);
// The same on the open database; the default when none is open.
QString BaseParRead(const QString &name, const QString &defaultValue);
// Parameters as BaseParRead reads them, for a command whose user is there to be asked: the
// missing ones are stored with their defaults in one write, which offers "Ponów" while another
// user holds the write lock (locked_retry.h). `values` in the order asked, the defaults where
// nothing is stored; `gaveUp` when the user gave up (the missing ones stay missing). Any other
// failure is reported as above, with the defaults for what was not read.
struct ParameterDefault {
    QString name;
    QString defaultValue;
};
struct ParametersRead {
    QStringList values;
    bool gaveUp = false;
};
ParametersRead BaseParReadAsking(db::Database &database, ui::DialogService &dialogs, const QString &title,
                                 const QList<ParameterDefault> &parameters);
// The same for a window being filled: the missing parameters are stored with their defaults in one
// write only where the write lock is free at once; under another user's lock nothing is stored and
// nothing waits (a later reading stores them). The values, the defaults where nothing is stored.
QStringList BaseParReadToShow(db::Database &database, const QList<ParameterDefault> &parameters);
// The same as BaseParReadAsking for one parameter; nothing when the user gave up.
std::optional<QString> BaseParReadAsking(db::Database &database, ui::DialogService &dialogs, const QString &title,
                                         const QString &name, const QString &defaultValue);
// Stores a parameter, the name cut to 50 and the value to 255 characters. False after a report
// under "BaseParSave".
bool BaseParSave(db::Database &database, const QString &name, const QString &value);
bool BaseParSave(const QString &name, const QString &value);
// Stores a parameter as BaseParSave does, in the caller's transaction where one is open; failures
// are thrown, none reported.
void storeParameter(db::Database &database, const QString &name, const QString &value);

// Parameters as a window showed them (the report style, the report identifiers): its save writes
// them only where they are stored as the window read them, or as they were stored when its user
// agreed to write over another user's save of them, which is asked with the write lock given back.
struct ShownParameters {
    QList<ParameterDefault> parameters;  // with the value a missing one reads as
    QStringList shown;                   // as the window read them, in that order
    // As stored when the user agreed to write over them; nothing where he was not asked.
    std::optional<QStringList> agreed;
    // Set by holds() to the parameters as stored where they are neither as shown nor as agreed.
    std::optional<QStringList> storedSince;

    // Reads them to show (BaseParReadToShow), adding them to those shown; their values.
    QStringList readToShow(db::Database &database, const QList<ParameterDefault> &added);
    // In the save's transaction, before it writes the first `count` of them (every one for -1):
    // true where those are stored as shown or as agreed. Database errors are thrown.
    bool holds(db::Database &database, qsizetype count = -1);
    // Once the save is committed: the values written are the ones shown, nothing is agreed.
    void committed(const QStringList &written);
};
// Runs `store`, a write of parameters in a transaction of its own: with `dialogs`, another user's
// write lock held past the wait offers "Ponów"; any other failure is reported under
// "BaseParSave". True once stored; false when the user gave up or after the report.
bool BaseParStore(ui::DialogService *dialogs, const QString &title, const std::function<void()> &store);

// Runs `store`, a write of the parameters a window showed (`shown`) in a transaction of its own,
// as BaseParStore does; `store` writes nothing and gives false where shown.holds() finds them
// saved by another user since: with the write lock given back, the user is asked `question`, and a
// Yes writes over that save (trying again). True once stored; false when the user said No, gave up
// under a lock, or after a reported failure.
bool BaseParStoreShown(ui::DialogService *dialogs, const QString &title, const QString &question, ShownParameters &shown,
                       const std::function<bool()> &store);

// True when the database's dbprg has a row of that program code; any failure gives false.
bool BaseProgramCheck(db::Database &database, const QString &code);

// A list of items with a code and a text, such as the database chooser.
class ItemList {
public:
    virtual ~ItemList() = default;
    virtual void clear() = 0;
    // Appends an item: the code first, then the text shown.
    virtual void addEntry(const QString &code, const QString &text) = 0;
};
// Fills the chooser from BaseList: each entry's name less its extension, with its path as code.
void BaseListFill(const QList<BaseListEntry> &list, ItemList &combo);

// The replica commands of the main window and the text its database chooser shows.
class ReplicaCommands {
public:
    virtual ~ReplicaCommands() = default;
    virtual QString databaseComboText() const = 0;
    virtual void setReplicaCommandsEnabled(bool enabled) = 0;
};
// The replica commands are on when a database is open, its entry under "Bazy danych" has
// "Replika" = "1", and the open database is not itself a replica.
void ReplicaMenuEnable(const BaseState &state, ReplicaCommands &commands);

}  // namespace kv::core
