#pragma once

// The scheduler's share of the running program: its settings record, reloaded after every
// database opening and after the note statuses or kinds changed, and its windows, made by name
// for the main window, the card list and the calendar.

#include "scheduler/notes/environment.h"
#include "scheduler/notes/scheduler_settings.h"

#include <QString>

namespace kv::settings {
class Registry;
}

namespace kv::scheduler {

class Scheduler {
public:
    Scheduler(const SchedulerEnvironment &environment, settings::Registry &registry, const QString &programKey);

    const SchedulerEnvironment &environment() const { return m_s; }
    const TerminarzUstawienia &settings() const { return m_settings; }
    TerminarzUstawienia &settings() { return m_settings; }

    // Loads the settings from the store and the open database's dictionaries.
    void KeyOpen();
    // Writes them back; false after a reported failure.
    bool KeySave();
    // Minimising the main window hides it into the notification area.
    bool minimisesToTray() const { return m_settings.MinimalizujDoIkony == u"1"; }

    // Makes "dlgParRejTer", "dokKVTER" and "kreRejter" owned by `owner`; null for any other name.
    QWidget *createWindow(const QString &name, QWidget *owner) const;

private:
    SchedulerEnvironment m_s;
    SettingsPlace m_place;
    TerminarzUstawienia m_settings;
};

}  // namespace kv::scheduler
