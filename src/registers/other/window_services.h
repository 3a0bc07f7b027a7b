#pragma once

// What the other-documents windows work with, handed to them by their creator.

#include "core/clock.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

class QMenu;
class QPoint;
class QWidget;

namespace kv::db {
class Database;
}
namespace kv::core {
struct CurrentUserRecord;
}
namespace kv::shell {
class WindowRegistry;
class WorkingState;
}  // namespace kv::shell
namespace kv::ui {
class DialogService;
}
namespace kv::mail {
class Desktop;
}

namespace kv::registers {

struct UpoServices {
    db::Database *database = nullptr;
    shell::WorkingState *state = nullptr;      // the active register (UpoRejestr)
    shell::WindowRegistry *windows = nullptr;  // the open windows by name
    ui::DialogService *dialogs = nullptr;      // every message box
    mail::Desktop *desktop = nullptr;          // opens attached files; null: the process's
    const core::CurrentUserRecord *user = nullptr;
    // The user may only view the register (rights, or a read-only database).
    std::function<bool(qint32 indrup)> readOnly;
    // The user may change only the documents he saved.
    std::function<bool()> editOwnOnly;
    // After a register row was written or deleted: the register choosers and every control bound
    // to the registers read them again.
    std::function<void()> registersWritten;
    // After a dictionary was written: the controls bound to it read it again.
    std::function<void(const QString &table)> dictionaryWritten;
    // Reports the exception being handled under the procedure's name.
    std::function<void(const QString &procedure)> errorShow;
    const core::Clock *clock = &core::kSystemClock;
    // Makes the window of that name ("dajSWKON", "sloSWSZU", "dlgScaner") owned by `owner`; null
    // when the program has none.
    std::function<QWidget *(const QString &name, QWidget *owner)> createWindow;
    // Opens the dictionary window `name` ("sloSWSZU") modally over `owner` and returns when it
    // was closed.
    std::function<void(const QString &name, QWidget *owner)> openDictionary;
    // Runs a command of the main window by its control name ("mnuSloSzaUpo").
    std::function<void(const QString &command)> command;
    // A hidden menu of the main window ("mnuZrodlo"), and how a pop-up is opened (it returns when
    // the menu has closed and its command has run).
    std::function<QMenu *(const QString &name)> menu;
    std::function<void(QMenu *menu, const QPoint &where)> showMenu;
    // The colour code of the background of locked fields.
    QString readOnlyBackground = QStringLiteral("1");
    QString documentsFolder;  // "Folder dokumenty"
    QString mailRoute;          // "Bez MAPI": the notice's mail route
    QString nieZamykaj = QStringLiteral("0");
    QString title;            // the program's title, for messages
    QWidget *owner = nullptr;  // the main window

};

}  // namespace kv::registers
