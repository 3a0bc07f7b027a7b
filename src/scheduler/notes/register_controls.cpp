/*
 * Moves a register's parameters between the controls and SchedulerRegisterParams, and keeps two
 * lists in line with other controls. The users' list depends on the kind and the durations on the
 * grid step, so showKindUsers and fillDurations have to run again after those change.
 */
#include "scheduler/notes/register_controls.h"

#include "lists/form_helpers.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/controls/drvupdown.h"
#include "platform/db/error.h"
#include "scheduler/notes/hour_box.h"
#include "scheduler/notes/hours_minutes.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace kv::scheduler {

SchedulerRegisterParams RegisterControls::read(const QString &numberTemplate) const
{
    SchedulerRegisterParams p;
    p.nazwa = name->text();
    p.rodzaj = kind->Value().toString();
    p.indoso = users->Value();
    p.hourFrom = hourFrom->text();
    p.hourTo = hourTo->text();
    p.hourStep = hourStep->text();
    p.rowHeightMm = rowHeight->Value();
    p.autoNumbering = autoNumbering->isChecked();
    p.numbersEditable = numbersEditable->isChecked();
    p.numberTemplate = numberTemplate;
    p.numberMonthly = monthly->isChecked();
    // An empty choice leaves the optional unset, which is later written as NULL and not as 0.
    if (!startStatus->Value().isNull())
        p.startStatus = startStatus->Value().toInt();
    if (!startKind->Value().isNull())
        p.startKind = startKind->Value().toInt();
    // The entry's text is taken, not its value; schedulerRegisterRow turns it into a number when
    // saving.
    p.startDuration = startDuration->ItemText();
    return p;
}

bool RegisterControls::showKindUsers(const QString &lockedBackground)
{
    if (kind->Value().toString() == u"P") {
        users->Clear();
        users->AddEntry(QStringLiteral("--"), QStringLiteral("(wszyscy)"));
        // Set after the entry is added, so that there is an entry to tick.
        users->setValue(QString::fromUtf16(kEveryone));
        lists::ControlEnable(*users, false, lockedBackground);
        return true;
    }
    bool read = true;
    try {
        users->Refresh();
    } catch (const db::Error &) {
        users->Clear();
        read = false;
    }
    lists::ControlEnable(*users, true, lockedBackground);
    return read;
}

void RegisterControls::fillDurations()
{
    startDuration->Clear();
    // Uses the step box's text of this moment, whether or not it has been saved.
    for (const Duration &c : startDurations(textToHours(hourStep->text())))
        startDuration->AddEntry(double(c.value), c.text);
}

}  // namespace kv::scheduler
