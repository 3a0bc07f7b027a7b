#pragma once

// What the calendar window and its settings dialog work with, handed to them by their creator.

#include "scheduler/notes/environment.h"

#include <QString>

#include <functional>

namespace kv::settings {
class Registry;
}

namespace kv::scheduler {

struct TerminarzUstawienia;
struct TerSchowek;

struct CalendarEnvironment {
    SchedulerEnvironment s;
    TerminarzUstawienia *settings = nullptr;   // the settings in memory
    std::function<bool()> saveSettings;      // TerminarzKeySave; false after a reported failure
    TerSchowek *clipboard = nullptr;               // the program's one-note clipboard
    settings::Registry *rejestr = nullptr;       // the settings store, for the remembered widths
    QString programKey;
    // The options cache: the remembered view.
    std::function<QString(const QString &name, const QString &fallback)> readOption;
    std::function<void(const QString &name, const QString &value)> saveOption;
    // "Popraw2Click": "1" makes a double click open the note.
    std::function<QString()> doubleClickOpens;
    // The main window's status panel.
    std::function<void(const QString &text)> statusText;
    // The window became the main window's active child window (true) or stopped being it, also by
    // going away while active: the main window's print and list commands follow.
    std::function<void(bool active)> activation;
    // The user may print now, as the main window's "Drukuj..." allows it; unset: always.
    std::function<bool()> mayPrint;
};

}  // namespace kv::scheduler
