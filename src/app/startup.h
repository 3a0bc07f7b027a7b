#pragma once

#include "platform/ui/colours.h"

#include <QString>

#include <memory>

class QApplication;

namespace kv::core {
class Session;
}

namespace kv::shell {
class mdiMenu;
}

namespace kv::app {

// The colour codes of the settings (platform/ui/colours.h), as start-up reads them.
using ui::colourFromSetting;
using ui::colourSetting;

// Reads "Kolor tla" (the background of read-only fields) and "Pole odczyt tekst" (their text)
// from the session's settings and applies them to this program's read-only fields only. Errors
// leave the colours as they were.
void ColorsRead(QApplication &app, core::Session &session);

// Steps 10 to 12 of the start on a loaded main window: the registered databases are checked
// (with their login) and the one chosen in the database chooser is opened with its working
// state, user, start window and timer. When none passes, or the chosen one does not open, the
// database commands are switched off. Printing starts off either way. True when a database is
// open afterwards.
bool OpenStartDatabase(shell::mdiMenu &window);

// The main window with every window the program opens by name, the scheduler and the print
// run, built on a session whose services (dialogs, login windows, error dialog) are set. The
// start procedure makes one for the program's run; tests make one on a session of their own.
class Program {
public:
    explicit Program(core::Session &session);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    shell::mdiMenu &window();

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};

// The start procedure: splash, settings, colours, the running-copy check, the main window and
// the start database; then the event loop. The program's exit code.
int Main(QApplication &app);

}  // namespace kv::app
