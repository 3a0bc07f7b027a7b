#pragma once

// The main window's rules that need no widgets: the minute counter of the automatic refresh,
// the start window and the window size by their settings, the companion programs, the caption,
// the database switch and what is stored at exit.

#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::core {
class DatabaseChooser;
struct BaseState;
class Session;
}

namespace kv::shell {

class WorkingState;
class WindowRegistry;

// The minute counter of the automatic refresh. With N minutes set, the lists are refreshed on
// the (N+1)-th tick after the counter was last set to 0, and only while a list window is active
// and the main window is not minimised.
class AutoRefreshCounter {
public:
    // One tick: true when the refresh is due now. The caller refreshes and then calls done().
    bool tick(int minutes, bool minimised, bool listWindowActive);
    void done() { m_counter = 0; }
    void reset() { m_counter = 0; }
    int value() const { return m_counter; }

private:
    int m_counter = 0;
};

// "Auto Refresh" as whole minutes: the leading number of the text, rounded; 0 without one.
int autoRefreshMinutes(const QString &text);

// The command that "Okno start" names ("Korespondencja" gives "mnuKarKores"); empty for any
// other value, letter case included.
QString startWindowCommand(const QString &startWindow);

// The normal size that "Rozmiar MDI" names ("800x600"), or nothing: the window is maximised.
std::optional<QSize> mdiSizeFor(const QString &size);

// The main window's caption: the title alone, or with the maximised child's caption in brackets.
QString mainCaption(const QString &title, const QString &maximisedChildCaption);
// Whether "Parametry &rejestru..." applies to the caption, and the register parameters dialog
// that it opens ("dlgParRejKor", ...); empty when none.
bool registerParamsEnabled(const QString &caption);
// The register kind ("SWRKO", "SWRZA", "SWRUP", "SWRTE") whose chooser serves a list window or
// the calendar, by the window's name; empty for any other window.
QString registerKindOfWindow(const QString &windowName);
QString registerParamsDialog(const QString &caption);

// The message shown when a companion program is in none of the folders it was looked for in.
QString companionMissingMessage(const QString &fileName, const QStringList &folders);
// The updater's arguments: the caption when the file is later than 25 September 2005 00:00.
QStringList updaterArguments(const QDateTime &fileTime, const QString &caption);

// Accounting markers once kept under this program's own code ("KV") belong to the purchase
// register ("ZA"). Throws db::Error.
void moveOwnAccountingMarkers(db::Database &database);

// Switches the program (its open database `base`) to the database chosen in the chooser. Open
// editors close first through their own closing; one that refuses stops the switch and the
// chooser goes back to the open database. A database that fails to open gives way to the previous one, which is
// selected again; when that one fails as well, the database commands go off as at a start
// without a database. With nothing open before, the chosen database is opened and the database
// commands come on. Afterwards the working state is rebuilt, the open windows are told and the
// entry's user is applied. True when the chosen database is the one open afterwards.
bool BaseSwitch(core::Session &session, core::DatabaseChooser &chooser, bool forced, WorkingState &state,
                WindowRegistry &windows);

// Sends BaseChange to every loaded window named "kar...", "slo...", "dok...", "daj..." or
// "dlgParRej...", in load order; a window without the member is skipped.
void sendBaseChange(WindowRegistry &windows);

// At exit: "Baza" (the database chooser's text), the four registers, "Miesiac" and "Rok" into the
// options cache, then the cache to the registry when "Zapisz przy wyjsciu" is "1".
void storeOptionsAtExit(const QString &databaseName, const WorkingState &state);

}  // namespace kv::shell
