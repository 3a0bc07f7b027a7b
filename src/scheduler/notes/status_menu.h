#pragma once

// The status pop-ups of the card list and the reminder window: filled from the status
// dictionary before they are shown, emptied afterwards. Item 0 stays between pop-ups.

#include "scheduler/notes/card_list.h"

class QMenu;

namespace kv::scheduler {

// One item per status (its id in the item's data), the one named `current` checked; with no
// status one disabled "(brak)". `allowed` false disables every item.
void fillStatusMenu(QMenu &menu, const QList<NoteStatus> &statuses, const QString &current, bool allowed = true);
// Removes the items above item 0.
void trimStatusMenu(QMenu &menu);

}  // namespace kv::scheduler
