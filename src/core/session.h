#pragma once

#include "core/base_db.h"
#include "core/base_list.h"
#include "core/clock.h"
#include "core/command_states.h"
#include "core/current_user.h"
#include "core/login.h"
#include "core/main_link.h"
#include "core/progress_display.h"
#include "core/rights.h"
#include "core/sys_reg.h"
#include "platform/settings/registry.h"
#include "platform/ui/dialogs.h"

#include <QString>

namespace kv::mail {
class Desktop;
}

namespace kv::core {

class ErrorPresenter;

// What the program shares, built once by the start procedure and by each test: the open
// database and its state, the current user, the settings, and the services the rules reach
// (the main window's link, database chooser and commands, the login windows, the error dialog,
// the progress window, the dialog and mail services). Pass it, or the part a unit needs, by
// reference.
//
// A service left null has a stand-in: a link and commands that keep states in memory, no login
// window (every question cancelled), reports to the log only, dialogs that show no window (each
// text logged, each question answered as Enter or Cancel would), no progress window and the
// system's desktop.
class Session {
public:
    Session();
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    BaseState base;               // the open database, its password and the databases offered
    CurrentUserRecord user;       // the user logged in to the open database
    QString loginPassword;        // typed at the last login through the list; memory only
    ProgramState program;         // the settings read at start and the options cache
    settings::Registry registry;  // the current user's settings store
    settings::Registry *store = nullptr;  // another store used in its place (tests)
    ScheduledMaintenance maintenance;  // run on each database the start accepts
    Clock clock;                       // today and now for every window and rule

    MainWindowLink *link = nullptr;
    DatabaseChooser *chooser = nullptr;
    CommandSet *commands = nullptr;
    LoginPrompter *prompter = nullptr;
    ErrorPresenter *errors = nullptr;
    ui::DialogService *dialogs = nullptr;
    ProgressDisplay *progress = nullptr;
    mail::Desktop *desktop = nullptr;

    db::Database &database() { return base.database; }
    settings::Registry &settings() { return store ? *store : registry; }
    MainWindowLink &mainLink() { return link ? *link : m_idleLink; }
    DatabaseChooser &databaseChooser() { return chooser ? *chooser : m_choices; }
    CommandSet &mainCommands() { return commands ? *commands : m_commandStates; }
    LoginPrompter &loginPrompter() { return prompter ? *prompter : m_noPrompter; }
    ui::DialogService &dialogService() { return dialogs ? *dialogs : m_noDialogs; }
    ProgressDisplay &progressDisplay() { return progress ? *progress : m_noProgress; }
    mail::Desktop &mailDesktop();
    // An option the program remembers during a run (RegParProgRead on this session).
    QString option(const QString &name, const QString &defaultValue = {})
    {
        return program.cache.read(settings(), name, defaultValue);
    }
    // What the rights predicates read: the open database, the user and the chosen entry.
    RightsContext rights() { return rightsOf(base, user, databaseChooser().currentIndex()); }

private:
    MainWindowLink m_idleLink;
    DatabaseChoices m_choices;
    CommandStates m_commandStates;
    NoLoginPrompter m_noPrompter;
    ui::NoWindowDialogs m_noDialogs;
    ProgressDisplay m_noProgress;
};

// The session the procedures of the program read (BaseDatabase, CurrentUser, ...): the one made
// current by a SessionScope, or else one of the process that holds nothing.
Session &currentSession();

// Makes a session the current one for the lifetime of the object (the start procedure, a test
// fixture) and puts the previous one back afterwards.
class SessionScope {
public:
    explicit SessionScope(Session &session);
    ~SessionScope();
    SessionScope(const SessionScope &) = delete;
    SessionScope &operator=(const SessionScope &) = delete;

private:
    Session *m_previous;
};

}  // namespace kv::core
