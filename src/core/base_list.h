#pragma once

#include "schema/structure.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kv::core {

class Session;
struct ProgramSettings;

// The file name of a path: the text after its last separator.
QString baseFileName(const QString &path);
// The file name less the database extension ("firma.kvb" gives "firma").
QString baseShortName(const QString &path);
// True for a path of a database file: it ends with the program's extension and is no pattern.
bool isDatabasePath(const QString &path);

// The structure is older than the program when its version is lower.
bool StructureOlder(const schema::Version &stored, const schema::Version &program);
// The question asked before an update of an older structure.
QString structureUpdateQuestion(const QString &fileName, const schema::Version &stored,
                                const schema::Version &program);
// Told once an update has brought the structure to the program's version.
QString structureUpdatedMessage(const QString &fileName, const schema::Version &version);
// The warning before a database of a newer structure is opened read-only: this program must not
// change a structure it does not know.
QString structureNewerWarning(const QString &fileName, const schema::Version &stored, const schema::Version &program);

// Checks every active registered database, fills the database chooser and BaseList, runs the
// scheduled compacting and copy of each database that passed and selects the one used last.
// True when at least one database (or replica) passed.
bool BaseListRead(Session &session);

// The scheduled compacting and backup copy of a database that passed its check at start, given
// its path and password; each step decides itself whether it is due. Nothing runs until set.
using ScheduledMaintenance = std::function<void(const QString &path, const QString &password)>;

// Checks a database file: opens it (asking its password when it has one), checks its tables and
// this program's row with the structure version (offering an update), and logs a user in.
// With closeWindows or requireProgram the logged-in user becomes the current user; a check with
// all three flags false only tests the file and leaves the current user and rights alone.
// True when the database may be used; password, readOnly and user are handed back.
bool BaseCheck(Session &session, const QString &path, QString &password, bool &readOnly, QString &user, bool closeWindows,
               bool reportNoProgram, bool requireProgram);

// Hands the database to the wizard program for an update of its structure and waits, with the
// hourglass, the status text and the session's progress window showing how far the wizard is,
// until the wizard ends; then reads its answer. A failure is told with what the wizard said of
// it. The password goes to the wizard through its environment. True when the wizard answered
// "Ok".
bool BaseStructUpdate(Session &session, const QString &databasePath, const QString &fileName,
                      const QString &password = {});
// The folders the suite's companion programs are looked for in, in this order: "Folder pakiet"
// when set, then the folder of the running program's executable (bin/ of the build folder or of
// the installed program).
QStringList companionFolders(const ProgramSettings &settings);
// The companion program of that file name in the first folder holding it; empty when none does.
QString companionProgramPath(const ProgramSettings &settings, const QString &fileName);
// Where the wizard program "zudidov" is; empty when it is in none of the folders.
QString wizardProgramPath(const ProgramSettings &settings);

// "&Otwórz...": picks a database file, checks it, adds it to the chooser and BaseList and offers
// to register it. A registered database of the same name in another folder is never replaced
// without asking. True when a database passed and was selected.
bool BaseListAdd(Session &session);

}  // namespace kv::core
