/*
 * Asks through the service that ui::dialogs() returns; the position in twips is ignored, and
 * cancelling gives an empty string.
 */
#include "shell/inputbox.h"

#include "platform/ui/dialogs.h"

namespace kv::shell {

QString InputBoxShow(const QString &prompt, const QString &title, const QString &defaultText, int /*leftTwips*/,
                     int /*topTwips*/)
{
    return ui::dialogs().inputText(prompt, title, defaultText).value_or(QString());
}

}  // namespace kv::shell
