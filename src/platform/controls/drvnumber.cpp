/*
 * Keeps an exact number behind a line edit and shows it through a mask. Typing goes from
 * textEdited through parseNumber and limited to store, while code enters through setValue,
 * setNumberText or setMaskpicture; store alone writes m_value. The typed text may differ from the
 * value until settleText rewrites it when the box is left.
 */
#include "platform/controls/drvnumber.h"

#include "platform/controls/field_focus.h"

#include <QRegularExpressionValidator>

namespace kv::controls {

DrvNumber::DrvNumber(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Each part of the pattern is optional, so half-typed texts such as "-" or "12," pass; it
    // filters characters, and parseNumber decides what is a number.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[-+]?[0-9 \\x{00A0}]*[.,]?[0-9]*")), this));
    // textEdited fires for the user's typing but not for setText, so rewriting the text cannot
    // loop back here. With a maximum of 100, typing 150 stores 100 while the box still reads 150.
    // A text that does not parse leaves the last value in place.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.trimmed().isEmpty())
            store(std::nullopt, true);
        else if (const std::optional<Money> typed = parseNumber(text, m_mask))
            store(limited(typed), true);
    });
    connect(this, &QLineEdit::editingFinished, this, &DrvNumber::settleText);
}

QVariant DrvNumber::Value() const { return m_value ? QVariant::fromValue(*m_value) : QVariant(); }

void DrvNumber::setValue(const QVariant &value)
{
    std::optional<Money> number;
    if (value.metaType() == QMetaType::fromType<Money>())
        number = value.value<Money>();
    else if (value.metaType() == QMetaType::fromType<qint64>() || value.metaType() == QMetaType::fromType<int>())
        number = Money::fromUnits(value.toLongLong());
    else if (value.metaType() == QMetaType::fromType<double>())
        number = Money::fromDouble(value.toDouble());
    else if (value.isValid())
        number = parseNumber(value.toString(), m_mask);
    // Rounding comes before the limits, since rounding last could carry a limited value back over
    // its limit.
    if (number)
        number = limited(number->rounded(m_mask.decimals));
    // valueChanged is raised in here, before the text below is renewed. The text is set even when
    // the value is unchanged, which replaces a half-typed one.
    store(number, false);
    setText(NumberText());
}

QString DrvNumber::NumberText() const { return m_value ? formatNumber(*m_value, m_mask) : QString(); }

void DrvNumber::setNumberText(const QString &text) { setValue(text.trimmed().isEmpty() ? QVariant() : QVariant(text)); }

void DrvNumber::setMaskpicture(const QString &mask)
{
    m_maskText = mask;
    m_mask = NumberMask::parse(mask);
    // A mask with fewer decimals changes the value itself, not just its look, but does not count
    // as a user's change.
    if (m_value)
        store(m_value->rounded(m_mask.decimals), false);
    setText(NumberText());
}

std::optional<Money> DrvNumber::limited(std::optional<Money> value) const
{
    if (!value)
        return value;
    if (m_min && *value < *m_min)
        return m_min;
    if (m_max && *value > *m_max)
        return m_max;
    return value;
}

void DrvNumber::store(std::optional<Money> value, bool byUser)
{
    // An equal value raises no signal and leaves DataChanged as it was.
    if (value == m_value)
        return;
    m_value = value;
    if (byUser)
        m_dataChanged = true;
    Q_EMIT valueChanged();
}

void DrvNumber::settleText()
{
    if (stillInField(*this))
        return;
    const QString shown = NumberText();
    // setText moves the cursor and clears the undo history, so a text that already matches is left
    // alone.
    if (text() != shown)
        setText(shown);
}

void DrvNumber::focusOutEvent(QFocusEvent *event)
{
    // Settled first, so that slots of editingFinished, raised by the base class, and of focusLost
    // find the final text.
    settleText();
    QLineEdit::focusOutEvent(event);
    if (!stillInField(*this))
        Q_EMIT focusLost();
}

}  // namespace kv::controls
