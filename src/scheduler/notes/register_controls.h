#pragma once

// The controls of a scheduler register that its parameters dialog and its wizard both show, and
// what both do with them: read the register's parameters, follow the kind with the users' list,
// offer the start durations of the grid's step.

#include "scheduler/notes/register_params.h"

#include <QString>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace kv::controls {
class DrvCombo;
class DrvListCheck;
class DrvUpDown;
}  // namespace kv::controls

namespace kv::scheduler {

class HourBox;

struct RegisterControls {
    QLineEdit *name = nullptr;
    controls::DrvCombo *kind = nullptr;
    controls::DrvListCheck *users = nullptr;
    HourBox *hourFrom = nullptr;
    HourBox *hourTo = nullptr;
    HourBox *hourStep = nullptr;
    controls::DrvUpDown *rowHeight = nullptr;
    QCheckBox *autoNumbering = nullptr;
    QCheckBox *numbersEditable = nullptr;
    QRadioButton *monthly = nullptr;
    controls::DrvCombo *startStatus = nullptr;
    controls::DrvCombo *startKind = nullptr;
    controls::DrvCombo *startDuration = nullptr;

    // The register's parameters as the controls hold them, with the number template the window
    // composes from its own number controls.
    SchedulerRegisterParams read(const QString &numberTemplate) const;

    // The users' list for the kind chosen: a public register lists only "(wszyscy)", ticked and
    // locked (in the colour `lockedBackground`); a user's register lists the users to tick. False
    // when the users could not be read: the list is then empty.
    bool showKindUsers(const QString &lockedBackground);

    // The start durations offered for the grid's step, after the first entry "(brak)".
    void fillDurations();
};

}  // namespace kv::scheduler
