#pragma once

// What the scheduler's windows work with, handed to them by their creator.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>

class QMenu;
class QPoint;

namespace kv::db {
class Database;
}
namespace kv::core {
struct CurrentUserRecord;
}
namespace kv::shell {
class WorkingState;
class WindowRegistry;
}  // namespace kv::shell
namespace kv::ui {
class DialogService;
}

namespace kv::scheduler {

struct SrodowiskoTerminarza {
    db::Database *baza = nullptr;                      // the open database
    shell::WorkingState *stan = nullptr;               // the active register (TerRejestr)
    shell::WindowRegistry *okna = nullptr;             // the loaded windows by name
    ui::DialogService *dialogi = nullptr;              // every message box
    const core::CurrentUserRecord *uzytkownik = nullptr;
    // The user may only view (the rights level or a read-only database).
    std::function<bool()> tylkoDoOdczytu;
    // The colour code of the background of locked fields.
    std::function<QString()> kolorTla;
    // Reports the exception being handled under the procedure's name.
    std::function<void(const QString &procedura)> zglosBlad;
    std::function<QDateTime()> teraz;
    // Makes the window of that name ("dajSWKON", "sloSWSTT") owned by `owner`; null when the
    // program has none.
    std::function<QWidget *(const QString &nazwa, QWidget *owner)> utworzOkno;
    // Runs a command of the main window by its control name ("mnuSloStatter").
    std::function<void(const QString &polecenie)> polecenie;
    // A hidden menu of the main window ("mnuStatus", "mnuPrzesun"), and how a pop-up is opened
    // (it returns when the menu has closed and its command has run).
    std::function<QMenu *(const QString &nazwa)> menu;
    std::function<void(QMenu *menu, const QPoint &gdzie)> pokazMenu;
    // SprawdzTerRejestr: a scheduler register is active, or the user was offered the wizard.
    std::function<bool()> sprawdzRejestr;

    QDate dzis() const { return teraz ? teraz().date() : QDate(); }
};

}  // namespace kv::scheduler
