/*
 * Holds colour codes as combo entries and treats the code, not the row, as the value. A colour
 * picked by the user and a value set by code end in the same setter, which adds an entry for a
 * valid code the list lacks and is the one place that raises valueChanged. The last entry carries
 * no code; picking it asks for a colour.
 */
#include "platform/controls/drvcolor.h"

#include "platform/ui/colours.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

namespace kv::controls {

namespace {

constexpr int kCodeRole = Qt::UserRole;
// The entry that asks for another colour has no code.
const QString kOtherText = QStringLiteral("Inny kolor...");

QIcon swatch(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(colour);
    // A one-pixel pen makes the outline one pixel larger than the size given, so 15 fills the
    // 16-pixel pixmap to its edge.
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

QString rgbText(const QColor &colour)
{
    return QStringLiteral("Kolor RGB(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

}  // namespace

DrvColor::DrvColor(QWidget *parent) : QComboBox(parent)
{
    // "1" is the automatic colour: a background chooser draws it as the window background, a
    // text or line chooser (setForeground) as the text colour, so the entry is named for what it
    // is.
    addCode(QString::fromUtf16(ui::kWindowBackgroundCode), QStringLiteral("Automatyczny"));
    addCode(QString::fromUtf16(ui::kInfoBackgroundCode), QStringLiteral("Tło podpowiedzi"));
    addCode(QStringLiteral("-2147483633"), QStringLiteral("Kolor przycisku"));
    addCode(QStringLiteral("16777215"), QStringLiteral("Biały"));
    addCode(QStringLiteral("12648447"), QStringLiteral("Jasnożółty"));
    addCode(QStringLiteral("12648384"), QStringLiteral("Jasnozielony"));
    addCode(QStringLiteral("16777152"), QStringLiteral("Jasnoniebieski"));
    addCode(QStringLiteral("12632256"), QStringLiteral("Jasnoszary"));
    addItem(kOtherText);
    // The first item put into an empty combo becomes the current one; clearing it matches the
    // still empty m_value.
    setCurrentIndex(-1);
    connect(this, &QComboBox::activated, this, &DrvColor::onActivated);
}

void DrvColor::addCode(const QString &code, const QString &text)
{
    const QSignalBlocker blocker(this);
    // Keeps the entry without a code last. While the constructor adds its eight codes there is
    // none yet, so each goes to the end; later, with nine items, a new code goes in at row 8 and
    // the last entry moves to row 9.
    const int position = count() > 0 && itemData(count() - 1, kCodeRole).isNull() ? count() - 1 : count();
    insertItem(position, swatch(colourOf(code)), text, code);
}

QColor DrvColor::colourOf(const QString &code) const
{
    if (m_foreground && code.trimmed() == QStringView(ui::kWindowBackgroundCode))
        return palette().color(QPalette::Text);
    return ui::colourFromSetting(code, palette());
}

void DrvColor::setForeground(bool foreground)
{
    if (foreground == m_foreground)
        return;
    m_foreground = foreground;
    // Only the automatic entry's swatch depends on the mode. The chosen code stays the same, so
    // valueChanged is not raised, though colour() may now give another colour.
    const int index = indexOfCode(QString::fromUtf16(ui::kWindowBackgroundCode));
    if (index >= 0)
        setItemIcon(index, swatch(colourOf(itemData(index, kCodeRole).toString())));
}

int DrvColor::indexOfCode(const QString &code) const
{
    for (int i = 0; i < count(); ++i) {
        const QVariant data = itemData(i, kCodeRole);
        if (!data.isNull() && data.toString() == code)
            return i;
    }
    return -1;
}

void DrvColor::setValue(const QString &code)
{
    const QString trimmed = code.trimmed();
    int index = indexOfCode(trimmed);
    // A code that gives a colour gets its own entry, and the second search finds its row. One that
    // gives none leaves the index at -1, so no row is chosen and the value becomes empty.
    if (index < 0 && colourOf(trimmed).isValid()) {
        addCode(trimmed, rgbText(colourOf(trimmed)));
        index = indexOfCode(trimmed);
    }
    {
        const QSignalBlocker blocker(this);
        setCurrentIndex(index);
    }
    const QString value = index >= 0 ? trimmed : QString();
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT valueChanged();
}

QColor DrvColor::colour() const { return colourOf(m_value); }

void DrvColor::onActivated(int index)
{
    const QVariant data = itemData(index, kCodeRole);
    if (!data.isNull()) {
        choose(data.toString());
        return;
    }
    const QColor current = colour().isValid() ? colour() : QColor(Qt::white);
    const std::optional<QColor> picked = m_chooser ? m_chooser(current) : [&]() -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(current, this, kOtherText);
        return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
    }();
    // The combo already shows the last entry as chosen at this point. After a cancel, choosing the
    // old value moves the row back, and as the value is unchanged no signal follows.
    if (picked)
        choose(ui::colourSetting(*picked));
    else
        choose(m_value);
}

void DrvColor::choose(const QString &code)
{
    // No colour was chosen before, so only the row is cleared; m_value is already empty.
    if (code.isEmpty()) {
        const QSignalBlocker blocker(this);
        setCurrentIndex(-1);
        return;
    }
    setValue(code);
}

}  // namespace kv::controls
