/*
 * Joins a line edit and a push button into one control and passes their signals on as its own.
 * Typing marks the data as changed, while text set by code is announced without that mark. The
 * value is kept apart from the text: setting one does not touch the other, so a window that fills
 * the box sets both.
 */
#include "platform/controls/drvclick.h"

#include "platform/controls/entries.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace kv::controls {

DrvClick::DrvClick(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QPushButton(QStringLiteral("..."), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    // Otherwise, in a dialog, Enter in the box could press this button.
    m_button->setAutoDefault(false);
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);
    m_edit->installEventFilter(this);
    connect(m_button, &QPushButton::clicked, this, &DrvClick::buttonClicked);
    connect(m_edit, &QLineEdit::textChanged, this, &DrvClick::textChanged);
    connect(m_edit, &QLineEdit::textEdited, this, [this] { m_dataChanged = true; });
}

void DrvClick::setValue(const QVariant &value)
{
    if (sameCode(value, m_value))
        return;
    m_value = value;
    Q_EMIT valueChanged();
}

QString DrvClick::Text() const { return m_edit->text(); }

void DrvClick::setText(const QString &text) { m_edit->setText(text); }

QString DrvClick::toolbuttext() const { return m_button->text(); }

void DrvClick::setToolbuttext(const QString &caption) { m_button->setText(caption); }

void DrvClick::setMaxlength(int characters) { m_edit->setMaxLength(characters); }

void DrvClick::setReadOnly(bool readOnly) { m_edit->setReadOnly(readOnly); }

bool DrvClick::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool f4 = key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier;
        const bool altDown = key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier;
        // With the button disabled the key goes on to the line edit. Otherwise click() raises the
        // same signal as the mouse, and returning true keeps the key from the box.
        if ((f4 || altDown) && m_button->isEnabled()) {
            m_button->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kv::controls
