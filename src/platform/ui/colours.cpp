#include "platform/ui/colours.h"

namespace kv::ui {

namespace {

// The system colour indexes the settings may name, and their palette roles.
QColor systemColour(int index, const QPalette &palette)
{
    switch (index) {
    case 5:  // window background
        return palette.color(QPalette::Base);
    case 8:  // window text
        return palette.color(QPalette::Text);
    case 13:  // highlight
        return palette.color(QPalette::Highlight);
    case 14:  // highlighted text
        return palette.color(QPalette::HighlightedText);
    case 15:  // button face
        return palette.color(QPalette::Button);
    case 16:  // button shadow
        return palette.color(QPalette::Dark);
    case 17:  // grey text
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 18:  // button text
        return palette.color(QPalette::ButtonText);
    case 23:  // tooltip text
        return palette.color(QPalette::ToolTipText);
    case 24:  // tooltip background
        return palette.color(QPalette::ToolTipBase);
    default:
        return palette.color(QPalette::Window);
    }
}

}  // namespace

QColor colourFromSetting(const QString &text, const QPalette &palette)
{
    const QString trimmed = text.trimmed();
    if (trimmed == QStringView(kWindowBackgroundCode))
        return palette.color(QPalette::Base);
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok)
        return {};
    const quint32 bits = static_cast<quint32>(value);
    if (bits & 0x80000000u)
        return systemColour(static_cast<int>(bits & 0xFFu), palette);
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

QString colourSetting(const QColor &colour)
{
    return QString::number(colour.red() + (colour.green() << 8) + (colour.blue() << 16));
}

}  // namespace kv::ui
