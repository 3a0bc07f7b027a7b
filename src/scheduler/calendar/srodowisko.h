#pragma once

// What the calendar window and its settings dialog work with, handed to them by their creator.

#include "scheduler/notes/srodowisko.h"

#include <QString>

#include <functional>

namespace kv::settings {
class Registry;
}

namespace kv::scheduler {

struct TerminarzUstawienia;
struct TerSchowek;

struct SrodowiskoKalendarza {
    SrodowiskoTerminarza s;
    TerminarzUstawienia *ustawienia = nullptr;   // the settings in memory
    std::function<bool()> zapiszUstawienia;      // TerminarzKeySave; false after a reported failure
    TerSchowek *schowek = nullptr;               // the program's one-note clipboard
    settings::Registry *rejestr = nullptr;       // the settings store, for the remembered widths
    QString kluczProgramu;
    // The options cache: the remembered view.
    std::function<QString(const QString &nazwa, const QString &domyslna)> czytajOpcje;
    std::function<void(const QString &nazwa, const QString &wartosc)> zapiszOpcje;
    // "Popraw2Click": "1" makes a double click open the note.
    std::function<QString()> popraw2Click;
    // The main window's status panel.
    std::function<void(const QString &tekst)> statusText;
};

}  // namespace kv::scheduler
