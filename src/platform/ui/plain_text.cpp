/*
 * Makes stored text safe from markup in tooltips, escaping it only when Qt would read it as rich
 * text.
 */
#include "platform/ui/plain_text.h"

#include <QTextDocument>

namespace kv::ui {

QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace kv::ui
