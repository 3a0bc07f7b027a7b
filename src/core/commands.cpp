/*
 * Reaches the command set through the current session and implements the set that is kept in
 * memory. Menu and combo states sit in two hash maps keyed by control name, so a name needs no
 * registration before it is set. Tool buttons are a fixed list made at construction and searched
 * by tool tip, since a tip may repeat.
 */
#include "core/commands.h"

#include "core/command_states.h"
#include "core/session.h"

namespace kv::core {

CommandSet &mainCommands() { return currentSession().mainCommands(); }

void setMainCommands(CommandSet *commands) { currentSession().commands = commands; }

CommandStates::CommandStates(QStringList toolButtons)
{
    for (const QString &tip : toolButtons)
        m_buttons.append({tip});
}

void CommandStates::setEnabled(const QString &name, bool enabled) { m_enabled.insert(name, enabled); }
bool CommandStates::isEnabled(const QString &name) const { return m_enabled.value(name, true); }
void CommandStates::setChecked(const QString &name, bool checked) { m_checked.insert(name, checked); }
bool CommandStates::isChecked(const QString &name) const { return m_checked.value(name, false); }

void CommandStates::setAllToolButtonsEnabled(bool enabled)
{
    for (Button &b : m_buttons)
        b.enabled = enabled;
}

void CommandStates::setToolButtonsEnabled(const QString &toolTip, bool enabled)
{
    for (Button &b : m_buttons)
        if (b.toolTip == toolTip)
            b.enabled = enabled;
}

// A single disabled button settles the answer as false; `any` makes a tip that no button carries
// false as well.
bool CommandStates::toolButtonEnabled(const QString &toolTip) const
{
    bool any = false;
    for (const Button &b : m_buttons) {
        if (b.toolTip != toolTip)
            continue;
        if (!b.enabled)
            return false;
        any = true;
    }
    return any;
}

void CommandStates::setToolButtonsPressed(const QString &toolTip, bool pressed)
{
    for (Button &b : m_buttons)
        if (b.toolTip == toolTip)
            b.pressed = pressed;
}

// Unlike the enabled test, one pressed button among several of the same tip is enough.
bool CommandStates::toolButtonPressed(const QString &toolTip) const
{
    for (const Button &b : m_buttons)
        if (b.toolTip == toolTip && b.pressed)
            return true;
    return false;
}

}  // namespace kv::core
