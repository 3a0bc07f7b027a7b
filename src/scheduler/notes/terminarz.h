#pragma once

// The scheduler's share of the running program: its settings record, reloaded after every
// database opening and after the note statuses or kinds changed, and its windows, made by name
// for the main window, the card list and the calendar.

#include "scheduler/notes/srodowisko.h"
#include "scheduler/notes/terminarzustawienia.h"

#include <QString>

namespace kv::settings {
class Registry;
}

namespace kv::scheduler {

class Terminarz {
public:
    Terminarz(const SrodowiskoTerminarza &srodowisko, settings::Registry &rejestr, const QString &kluczProgramu);

    const SrodowiskoTerminarza &srodowisko() const { return m_s; }
    const TerminarzUstawienia &ustawienia() const { return m_ustawienia; }
    TerminarzUstawienia &ustawienia() { return m_ustawienia; }

    // Loads the settings from the store and the open database's dictionaries.
    void KeyOpen();
    // Writes them back; false after a reported failure.
    bool KeySave();
    // Minimising the main window hides it into the notification area.
    bool minimalizujDoIkony() const { return m_ustawienia.MinimalizujDoIkony == u"1"; }

    // Makes "dlgParRejTer", "dokKVTER" and "kreRejter" owned by `owner`; null for any other name.
    QWidget *utworzOkno(const QString &nazwa, QWidget *owner) const;

private:
    SrodowiskoTerminarza m_s;
    MiejsceUstawien m_miejsce;
    TerminarzUstawienia m_ustawienia;
};

}  // namespace kv::scheduler
