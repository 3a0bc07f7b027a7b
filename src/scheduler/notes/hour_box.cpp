/*
 * A line edit for a time of day that normalizes its text when focus leaves and emits committed
 * only if the text is accepted; a refused entry beeps and takes the focus back.
 */
#include "scheduler/notes/hour_box.h"

#include "platform/controls/field_focus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTimer>

namespace kv::scheduler {

HourBox::HourBox(const HourRules &rules, QWidget *parent) : QLineEdit(parent), m_rules(rules)
{
    setMaxLength(5);
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00:00")) * 2);
}

bool HourBox::commit()
{
    const std::optional<QString> normal = normalizeHour(text(), m_rules);
    if (!normal) {
        QApplication::beep();
        // Deferred to the event loop because the focus change is still under way when
        // focusOutEvent calls this.
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        });
        return false;
    }
    if (*normal != text())
        setText(*normal);
    return true;
}

void HourBox::set(const QString &text)
{
    // Text that fails the rules is still shown, without a beep.
    setText(text);
    if (const std::optional<QString> t = normalizeHour(text, m_rules))
        setText(*t);
}

void HourBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (controls::stillInField(*this))
        return;
    if (commit())
        Q_EMIT committed();
}

}  // namespace kv::scheduler
