/*
 * Keeps an hour box to texts that normalizujGodzine accepts under the rules given at construction.
 * Leaving the box runs zatwierdz, which beeps and refuses a bad text; zatwierdzono follows only an
 * accepted one. Stored values come in silently through ustaw.
 */
#include "scheduler/notes/polegodziny.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTimer>

namespace kv::scheduler {

PoleGodziny::PoleGodziny(const ZasadyGodziny &zasady, QWidget *parent) : QLineEdit(parent), m_zasady(zasady)
{
    setMaxLength(5);
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00:00")) * 2);
}

bool PoleGodziny::zatwierdz()
{
    const std::optional<QString> tekst = normalizujGodzine(text(), m_zasady);
    if (!tekst) {
        QApplication::beep();
        // Queued, because zatwierdz also runs inside focusOutEvent, while the focus is still
        // moving to another widget.
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        });
        return false;
    }
    if (*tekst != text())
        setText(*tekst);
    return true;
}

void PoleGodziny::ustaw(const QString &tekst)
{
    setText(tekst);
    // A text that fails stays in the box as given.
    if (const std::optional<QString> t = normalizujGodzine(tekst, m_zasady))
        setText(*t);
}

void PoleGodziny::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Another window or a pop-up taking the focus is no leaving of the box.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (zatwierdz())
        Q_EMIT zatwierdzono();
}

}  // namespace kv::scheduler
