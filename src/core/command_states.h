#pragma once

#include "core/commands.h"

#include <QHash>
#include <QStringList>

namespace kv::core {

// Command states kept in memory: the command set before the main window exists, and in tests.
// Toolbar buttons are the tool tips given at construction (a tool tip may repeat).
class CommandStates final : public CommandSet {
public:
    explicit CommandStates(QStringList toolButtons = {});

    void setEnabled(const QString &name, bool enabled) override;
    bool isEnabled(const QString &name) const override;  // true until switched off
    void setChecked(const QString &name, bool checked) override;
    bool isChecked(const QString &name) const override;

    void setAllToolButtonsEnabled(bool enabled) override;
    void setToolButtonsEnabled(const QString &toolTip, bool enabled) override;
    bool toolButtonEnabled(const QString &toolTip) const override;  // every button of that tip
    void setToolButtonsPressed(const QString &toolTip, bool pressed) override;
    bool toolButtonPressed(const QString &toolTip) const override;

private:
    struct Button {
        QString toolTip;
        bool enabled = true;
        bool pressed = false;
    };
    QHash<QString, bool> m_enabled;
    QHash<QString, bool> m_checked;
    QList<Button> m_buttons;
};

}  // namespace kv::core
