#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace kv::ui {
class DialogService;
}

namespace kv::core {

class ProgressDisplay;
struct ProgramSettings;

// ---- the schedule of compacting and copying ----

// "Defragmentacja data" and "Kopia data": the moment of the last successful run.
inline constexpr const char16_t *kMaintenanceDateFormat = u"dd.MM.yyyy HH:mm:ss";

// The values of a database entry that schedule one operation.
struct MaintenanceSchedule {
    QString enabled;  // "Defragmentacja" / "Kopia": "1" switches it on
    QString confirm;  // "... potwierdz": "1" asks first
    QString lastRun;  // "... data": kMaintenanceDateFormat; anything unreadable counts as empty
    QString days;     // "... co dni": the leading number; none counts as 0
};

struct MaintenanceDecision {
    bool run = false;  // the operation is due (or asked for)
    bool ask = false;  // the question comes first
    QString lastRunShown;  // the last run as the question shows it: "?" when there was none
};

// Due on demand, or when the day of the last run plus the interval lies before `now`: with 1 day
// at the first start of each new day, with 0 at every start.
MaintenanceDecision maintenanceDue(const MaintenanceSchedule &schedule, bool onDemand, const QDateTime &now);

// ---- the operations ----

// What the operations need of the program around them.
struct MaintenanceHost {
    ui::DialogService *dialogs = nullptr;
    ProgramSettings *settings = nullptr;  // the folders; "Folder roboczy" takes its fallback
    QDateTime now;                         // "today" and the moment written after a run
    std::function<void(const QString &text)> status;  // the first panel of the status bar
    // How far a copy of the database is (pages written of all); the main window's progress bar.
    // A total of 0 tells long work whose measure is not known, such as the check of the whole
    // file: the window draws meanwhile.
    std::function<void(qint64 done, qint64 total)> progress;
    // The progress window of an operation that holds the program for long (the restore's copies);
    // none shows nothing.
    ProgressDisplay *display = nullptr;
    // Asks `question` when other windows are open and closes them; false when the user said No.
    std::function<bool(const QString &question)> closeWindows;
    std::function<void()> disconnect;  // closes the open database
    std::function<bool()> reconnect;   // opens it again as the chooser has it; false on failure
    // Opens the database again through the whole switch: structure check, login, working state.
    std::function<void()> reopenFully;
    // The database got a new name: its entry, the chooser and the list follow.
    std::function<void(const QString &oldShortName, const QString &newShortName, const QString &newPath)> renamed;
};

// The working folder: "Folder roboczy", else the system's temporary folder, else the program's
// state folder; the setting keeps what was found for the rest of the run.
QString workingFolder(ProgramSettings &settings, const QString &stateFolder);

// The database's file is replaced by a checked new file only while no other process has it
// open; otherwise the operation stops with its message and the file stays as it was.
void BaseDefrag(const QString &path, const QString &password, bool onDemand, MaintenanceHost &host);
void BaseCopy(const QString &path, const QString &password, bool onDemand, MaintenanceHost &host);
// The open database saved under another name; it stays the open one.
void BaseSaveAs(const QString &path, const QString &password, MaintenanceHost &host);
// Checks the database; a damaged one is rebuilt into a new file that replaces it.
void BaseReapir(const QString &path, const QString &password, MaintenanceHost &host);
// Gives the database file a new short name; true when the names are equal or it got the name.
// A name with "/", "\", ".." or only blanks is refused.
bool BaseRename(const QString &path, const QString &password, const QString &oldShortName,
                const QString &newShortName, MaintenanceHost &host);
// Replaces the database with a chosen copy, keeping the replaced version in the working folder.
void BaseFromArchiw(const QString &path, const QString &password, MaintenanceHost &host);

// The refusal of an operation that needs the database alone while another user or program has it
// open: `outcome` says what was not done, `need` names the operation ("naprawa").
QString aloneRefusal(const QString &outcome, const QString &need);

// The target of "Save as": the chosen name without ".kvb" and ".KVB", with ".kvb" appended.
QString databaseTargetName(const QString &chosen);
// A new short name a rename accepts.
bool validShortName(const QString &name);

}  // namespace kv::core
