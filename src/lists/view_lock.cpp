#include "lists/view_lock.h"

#include "lists/form_helpers.h"
#include "shell/window_registry.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>

namespace kv::lists {

namespace {

constexpr const char *kLockName = "viewOnlyLock";

// Keeps the locked controls disabled whatever the window's code does with them afterwards.
class ViewLock : public QObject {
public:
    explicit ViewLock(QWidget &window) : QObject(&window) { setObjectName(QString::fromLatin1(kLockName)); }

    void lock(QWidget &control, const QString &background)
    {
        // Plain text boxes stay readable: their text can be scrolled, selected and copied.
        if (auto *text = qobject_cast<QTextEdit *>(&control)) {
            text->setReadOnly(true);
            return;
        }
        if (auto *text = qobject_cast<QPlainTextEdit *>(&control)) {
            text->setReadOnly(true);
            return;
        }
        if (auto *line = qobject_cast<QLineEdit *>(&control); line && line->metaObject() == &QLineEdit::staticMetaObject) {
            line->setReadOnly(true);
            return;
        }
        if (qobject_cast<QAbstractButton *>(&control))
            control.setEnabled(false);
        else
            ControlEnable(control, false, background);
        control.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            auto *control = static_cast<QWidget *>(watched);
            if (control->isEnabled())
                control->setEnabled(false);
        }
        return false;
    }
};

bool isInput(const QWidget &w)
{
    return qobject_cast<const QAbstractButton *>(&w) || qobject_cast<const QLineEdit *>(&w) ||
           qobject_cast<const QTextEdit *>(&w) || qobject_cast<const QPlainTextEdit *>(&w) ||
           qobject_cast<const QComboBox *>(&w) || qobject_cast<const QAbstractSpinBox *>(&w) ||
           qobject_cast<const QAbstractItemView *>(&w);
}

void lockChildren(QWidget &parent, ViewLock &lock, const QList<QWidget *> &stayOpen, const QString &background)
{
    for (QWidget *child : parent.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (stayOpen.contains(child) || qobject_cast<QTabBar *>(child) || child->isWindow())
            continue;
        if (isInput(*child))
            lock.lock(*child, background);
        else
            lockChildren(*child, lock, stayOpen, background);
    }
}

}  // namespace

void lockForViewing(QWidget &window, QAbstractItemView &attachments, const QList<QWidget *> &stayOpen,
                    const QString &readOnlyBackground)
{
    auto *lock = window.findChild<ViewLock *>(QString::fromLatin1(kLockName), Qt::FindDirectChildrenOnly);
    if (!lock)
        lock = new ViewLock(window);
    attachments.setEditTriggers(QAbstractItemView::NoEditTriggers);
    attachments.setContextMenuPolicy(Qt::NoContextMenu);
    lockChildren(window, *lock, QList<QWidget *>(stayOpen) << &attachments, readOnlyBackground);
}

bool lockedForViewing(const QWidget &window)
{
    return window.findChild<QObject *>(QString::fromLatin1(kLockName), Qt::FindDirectChildrenOnly) != nullptr;
}

void dropLockedEditor(shell::WindowRegistry &windows, const QString &name)
{
    QWidget *window = windows.find(name);
    if (!window || !lockedForViewing(*window))
        return;
    windows.remove(window);
    window->close();
    window->deleteLater();
}

}  // namespace kv::lists
