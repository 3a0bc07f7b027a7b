#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QWidget;

namespace kv::ui {

// A colour as the settings keep it: the decimal text of a colour code. "1" is the normal window
// background (the background of entry fields); a negative code is a system colour
// (0x80000000 + index; "-2147483624" is the tooltip background), taken from the palette;
// anything else is a 0x00BBGGRR colour. An invalid colour for a text that is no number.
QColor colourFromSetting(const QString &text, const QPalette &palette);
// The reverse for a plain colour: the decimal 0x00BBGGRR value.
QString colourSetting(const QColor &colour);

// The contrast of two colours, from 1 (the same lightness) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b);
// The text colour itself when it reads well on the background (a contrast of 4.5 : 1), else
// the same colour darkened (or, on a dark background, lightened) until it does.
QColor readableOn(const QColor &text, const QColor &background);

// The look of the boxes the user may not change (line and text boxes read-only when they are
// shown): their background and text colours from now on, given by the application's style; an
// invalid colour is left as the box has it. Set again, it replaces the look before (two invalid
// colours take it away). Boxes already shown take it at once. It is no application style sheet,
// which every widget of the program would go through as it is built.
void setReadOnlyFieldsLook(const QColor &background, const QColor &text);
// A read-only box that holds a text to read (a wizard's summary), not a field the user may not
// change: it keeps the ordinary colours of a text.
void showAsReadingText(QWidget &box);
// A read-only box that takes the focus and keys in place of a disabled one (a chosen contractor's
// name that Delete removes): the read-only background, with the text colour of the disabled boxes
// beside it rather than the read-only fields' grey.
void showAsDisabledText(QWidget &box);

// The code of the normal window background, and of the tooltip background (the default
// background of read-only fields).
inline constexpr const char16_t *kWindowBackgroundCode = u"1";
inline constexpr const char16_t *kInfoBackgroundCode = u"-2147483624";

}  // namespace kv::ui
