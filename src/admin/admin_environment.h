#pragma once

#include "admin/database_properties.h"
#include "core/clock.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kv::db {
class Database;
}
namespace kv::ui {
class DialogService;
}
namespace kv::settings {
class Registry;
}

namespace kv::admin {

// What the administration windows work with: the open database, the dialog service and the
// reactions of the program around them. A reaction left empty does nothing, except the password
// and access windows, which are then opened as the windows of this folder.
struct AdminEnvironment {
    db::Database *database = nullptr;
    ui::DialogService *dialogs = nullptr;
    // The read-only background of locked boxes ("Kolor tla").
    QString readOnlyBackground;
    // The program's folder, where choosers of the program's files start.
    QString programFolder;
    // True when the user may only view (his level, or a database opened read-only).
    std::function<bool()> readOnly;
    // The user's settings store, holding the entries of the known databases.
    settings::Registry *registry = nullptr;
    QString databaseFolder;      // "Folder baza": where a database file is looked for
    QString archiveFolder;  // "Folder archiwum": the copies' folder when an entry names none
    QString workingFolder;   // "Folder roboczy": where the company logo is written to be shown
    // Checks a database file as registering it does, leaving the current user alone; asks the
    // file's password when it has one and hands it back. True when the file may be used.
    std::function<bool(const QString &path, QString &password)> checkDatabase;
    // Creates (or resets) the entry of a database with its maintenance defaults.
    std::function<void(const QString &name, const QString &path)> registerDatabase;
    // The program's key of the settings ("Format skanu", "Skaner") and "Folder dokumenty".
    QString programKey;
    QString documentsFolder;
    // The open database as the properties dialog `dialog` acts on it.
    std::function<OpenDatabaseHost(QWidget *dialog)> openDatabase;
    // Gives the open database file a new short name (closing and reopening it); true when done.
    std::function<bool(const QString &oldName, const QString &newName)> renameDatabase;
    // Reports the exception being handled under the procedure's name.
    std::function<void(const QString &procedure)> errorShow;
    // A dictionary table was written: every bound control of the open windows reads it again.
    std::function<void(const QString &table)> dictionaryChanged;
    // A new password typed twice in a window captioned as given; nothing when cancelled.
    std::function<std::optional<QString>(QWidget *owner, const QString &caption)> askPassword;
    // The logged-in user's symbol, stamped into the rows the windows write.
    QString userSymbol;
    // Today's date; the system's date when empty.
    const core::Clock *clock = &core::kSystemClock;
    // Refreshes the open list window of that name ("karSWKON") without its saved filter.
    std::function<void(const QString &window)> refreshList;
    // A period of a register group (K, Z, U, T) was closed or reopened: the group's register
    // change routine brings the open windows in step.
    std::function<void(const QString &group)> registersChanged;
    // Opens the register access of a program user (symbol, the row text of his list) modally.
    std::function<void(QWidget *owner, const QString &symbol, const QString &rowText)> openAccess;
};

}  // namespace kv::admin
