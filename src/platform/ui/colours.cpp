#include "platform/ui/colours.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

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

namespace {

double luminance(const QColor &colour)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

constexpr double kReadableContrast = 4.5;

}  // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &text, const QColor &background)
{
    if (!text.isValid() || !background.isValid() || contrastRatio(text, background) >= kReadableContrast)
        return text;
    // Towards black on a light background, towards white on a dark one, in small steps, so the
    // colour stays as near the asked one as reading allows.
    const QColor end = luminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    QColor mixed = text;
    for (int step = 1; step <= 20 && contrastRatio(mixed, background) < kReadableContrast; ++step) {
        const auto towards = [step](int from, int to) { return from + (to - from) * step / 20; };
        mixed = QColor(towards(text.red(), end.red()), towards(text.green(), end.green()),
                       towards(text.blue(), end.blue()));
    }
    return mixed;
}

namespace {

// The palette a box had before the look of read-only boxes was given to it, the mark of a box
// that holds a text to read, and of one that keeps its own text colour.
constexpr const char *kOwnPalette = "_kv_ownPalette";
constexpr const char *kReadingText = "_kv_readingText";
constexpr const char *kOwnText = "_kv_ownText";

bool isReadOnlyBox(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return plain->isReadOnly();
    return false;
}

// Gives the box back the palette it had before the look.
void takeLookAway(QWidget &widget)
{
    const QVariant own = widget.property(kOwnPalette);
    if (!own.isValid())
        return;
    widget.setProperty(kOwnPalette, QVariant());
    widget.setPalette(own.value<QPalette>());
}

// The application's style with the look of read-only boxes: a box read-only when it is polished
// (first shown, or polished again) takes the colours; polished again editable, it gives them
// back. The colours go where a style sheet's "background-color" and "color" would put them.
class ReadOnlyFieldsStyle final : public QProxyStyle {
public:
    ReadOnlyFieldsStyle(QStyle *base, const QColor &background, const QColor &text)
        : QProxyStyle(base), m_background(background), m_text(text)
    {}

    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    void polish(QWidget *widget) override
    {
        QProxyStyle::polish(widget);
        if (!isReadOnlyBox(widget) || widget->property(kReadingText).toBool()
            || (!m_background.isValid() && !m_text.isValid())) {
            takeLookAway(*widget);
            return;
        }
        if (!widget->property(kOwnPalette).isValid())
            widget->setProperty(kOwnPalette, QVariant::fromValue(widget->palette()));
        const QPalette own = widget->property(kOwnPalette).value<QPalette>();
        const bool ownText = widget->property(kOwnText).toBool();
        QPalette palette = widget->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            if (m_background.isValid()) {
                for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
                    palette.setColor(group, role, m_background);
            }
            if (m_text.isValid()) {
                for (const QPalette::ColorRole role :
                     {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::PlaceholderText})
                    palette.setColor(group, role, ownText ? own.color(group, role) : m_text);
            }
        }
        widget->setPalette(palette);
    }

    void unpolish(QWidget *widget) override
    {
        takeLookAway(*widget);
        QProxyStyle::unpolish(widget);
    }

private:
    QColor m_background;
    QColor m_text;
};

}  // namespace

void setReadOnlyFieldsLook(const QColor &background, const QColor &text)
{
    // A look set again replaces the one before, over the same style.
    QStyle *current = QApplication::style();
    auto *earlier = dynamic_cast<ReadOnlyFieldsStyle *>(current);
    QApplication::setStyle(new ReadOnlyFieldsStyle(earlier ? earlier->baseStyle() : current, background, text));
}

void showAsReadingText(QWidget &box)
{
    box.setProperty(kReadingText, true);
    takeLookAway(box);
}

void showAsDisabledText(QWidget &box)
{
    // Only the colour: the background stays the read-only one.
    box.setProperty(kOwnText, true);
    if (box.testAttribute(Qt::WA_WState_Polished))
        box.style()->polish(&box);
}

}  // namespace kv::ui
