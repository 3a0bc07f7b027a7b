#pragma once

#include <QString>

namespace kv::ui {
class DialogService;
}

namespace kv::shell {

// Asks for one line of text: the text entered, or "" when the box was cancelled. The box opens
// centred over the active window; the position in twips is accepted for callers that pass one.
QString InputBoxShow(ui::DialogService &dialogs, const QString &prompt, const QString &title,
                     const QString &defaultText = QString(), int leftTwips = 0, int topTwips = 0);

}  // namespace kv::shell
