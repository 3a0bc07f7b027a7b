#pragma once

namespace kv::core {

class CommandSet;
class Session;

// The main window's commands that need an open database, every toolbar button and both
// cool-bar combos.
void MenuBaseEnable(Session &session, bool enabled);
// The commands that act on the active list window: search, row and address copies, printing,
// sums and filters.
void KarMenuEnable(Session &session, bool enabled, bool sumsShown);
// The contractor and representative lists: search, row and address copies and the filters follow
// the window, sums stay off, and printing comes on with the window only for a user who may change
// records (and goes off with it).
void RecordListMenuEnable(Session &session, bool enabled);
// Printing: off for a view-only user or database, always on for the level "P+W".
void PrintEnable(Session &session, bool enabled);
// Whether the user may print now: the rule by which printing comes on with a window.
bool PrintAllowed(Session &session);
void FilterEnable(CommandSet &commands, bool enabled);
// The sums commands; when off, the button is released and the check marks cleared.
void SumEnable(CommandSet &commands, bool enabled, bool tick);

// The administration, record and print commands by the current user's rights: administration
// only for an administrator outside a replica, records off for a view-only user or database,
// printing and "&Raport" only with the letter "W".
void UserCommandsEnable(Session &session);

}  // namespace kv::core
