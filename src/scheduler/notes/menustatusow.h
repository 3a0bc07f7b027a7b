#pragma once

// The status pop-ups of the card list and the reminder window: filled from the status
// dictionary before they are shown, emptied afterwards. Item 0 stays between pop-ups.

#include "scheduler/notes/kartoteka.h"

class QMenu;

namespace kv::scheduler {

// One item per status (its id in the item's data), the one named `biezacy` checked; with no
// status one disabled "(brak)". `wolno` false disables every item.
void wypelnijMenuStatusow(QMenu &menu, const QList<StatusNotatki> &statusy, const QString &biezacy, bool wolno = true);
// Removes the items above item 0.
void przytnijMenuStatusow(QMenu &menu);

}  // namespace kv::scheduler
