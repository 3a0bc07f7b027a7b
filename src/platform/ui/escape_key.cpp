#include "platform/ui/escape_key.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace kv::ui {

namespace {

// Sees the key presses the window's controls left to their window: a key a control uses (an
// open list closing on Esc) never comes up to the window.
class EscapeCloses final : public QObject {
public:
    EscapeCloses(QWidget *window, QAbstractButton *button) : QObject(window), m_window(window), m_button(button) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || m_button.isNull() || !m_button->isEnabled())
            return QObject::eventFilter(watched, event);
        m_button->click();
        return true;
    }

private:
    QWidget *m_window;
    QPointer<QAbstractButton> m_button;
};

}  // namespace

void closeOnEscape(QWidget *window, QAbstractButton *closeButton)
{
    window->installEventFilter(new EscapeCloses(window, closeButton));
}

}  // namespace kv::ui
