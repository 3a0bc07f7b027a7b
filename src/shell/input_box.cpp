/*
 * Asks through the dialog service the caller passes in; a cancelled box and an empty answer look
 * the same.
 */
#include "shell/input_box.h"

#include "platform/ui/dialogs.h"

namespace kv::shell {

QString InputBoxShow(ui::DialogService &dialogs, const QString &prompt, const QString &title, const QString &defaultText,
                     int /*leftTwips*/, int /*topTwips*/)
{
    return dialogs.inputText(prompt, title, defaultText).value_or(QString());
}

}  // namespace kv::shell
