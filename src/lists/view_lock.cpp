/*
 * Walks a window's child widgets, turns off the input controls it meets, and leaves behind one
 * filter object, a named direct child of the window, that keeps them off. A later call finds the
 * same object by that name, and a window counts as locked when it has such a child, so no separate
 * flag is kept. Each locked control sends its events through the filter, which reacts to two of
 * them: a change of the enabled state and a change of palette.
 */
#include "lists/view_lock.h"

#include "lists/form_helpers.h"
#include "platform/ui/colours.h"
#include "shell/window_registry.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>

namespace kv::lists {

namespace {

constexpr const char *kLockName = "viewOnlyLock";

// Keeps the locked controls disabled whatever the window's code does with them afterwards, and
// gives every locked control one look: the read-only background and a readable grey text.
class ViewLock : public QObject {
public:
    // The window is the parent, so Qt deletes the lock together with it and findChild can reach
    // it.
    explicit ViewLock(QWidget &window) : QObject(&window) { setObjectName(QString::fromLatin1(kLockName)); }

    void lock(QWidget &control, const QString &background)
    {
        // Stored first, because disable() and lockedLook() read it. All controls of the window
        // share this one background, so a second call with another colour also changes what the
        // filter later applies to controls locked before.
        m_background = background;
        if (staysReadable(control)) {
            control.setProperty("readOnly", true);
            // The program's look of read-only boxes is given as a box is polished: it is
            // polished again.
            control.style()->unpolish(&control);
            control.style()->polish(&control);
        } else {
            disable(control);
        }
        if (!qobject_cast<QAbstractButton *>(&control))
            lockedLook(control);
        // Installed last, so on a first lock the changes made above do not pass through
        // eventFilter(). Qt does not add the same filter twice, so locking a control again is
        // harmless here.
        control.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Enabled again by the window's code, or given the look of an input: locked again.
        auto *control = static_cast<QWidget *>(watched);
        // The event comes after the change, so isEnabled() is already the new state. disable()
        // raises the same event again, which then finds the control disabled and ends there.
        if (event->type() == QEvent::EnabledChange && control->isEnabled() && !staysReadable(*control))
            disable(*control);
        else if (event->type() == QEvent::PaletteChange && !qobject_cast<QAbstractButton *>(control))
            lockedLook(*control);
        // The event is only watched, so the control still handles it itself.
        return false;
    }

private:
    // Plain text boxes stay readable, read-only: their text can be scrolled, selected and copied.
    static bool staysReadable(const QWidget &control)
    {
        // The two multi-line boxes match with their subclasses. The line edit must be exactly
        // QLineEdit: a subclass with its own Q_OBJECT has another meta-object, so it is disabled
        // instead.
        return qobject_cast<const QTextEdit *>(&control) || qobject_cast<const QPlainTextEdit *>(&control) ||
               control.metaObject() == &QLineEdit::staticMetaObject;
    }

    void disable(QWidget &control) const
    {
        if (qobject_cast<QAbstractButton *>(&control))
            control.setEnabled(false);
        else
            ControlEnable(control, false, m_background);
    }

    void lockedLook(QWidget &control) const
    {
        // The application's palette for this kind of control, not the control's own, so colours
        // set on it earlier do not enter the calculation.
        const QPalette standard = QApplication::palette(&control);
        QColor background = ui::colourFromSetting(m_background, standard);
        if (!background.isValid())
            background = standard.color(QPalette::Window);
        const QColor grey = ui::readableOn(standard.color(QPalette::Disabled, QPalette::Text), background);
        QPalette palette = control.palette();
        // Ends the circle: setPalette() below raises PaletteChange, which leads back here through
        // eventFilter(), and the second pass finds both colours in place.
        if (palette.color(QPalette::Base) == background && palette.color(QPalette::Text) == grey)
            return;
        // Read-only boxes stay enabled and draw with the Active and Inactive groups, disabled
        // controls with Disabled, so all three are set.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, background);
            palette.setColor(group, QPalette::Button, background);
            palette.setColor(group, QPalette::Text, grey);
            palette.setColor(group, QPalette::ButtonText, grey);
        }
        control.setPalette(palette);
    }

    QString m_background;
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
        // Skips the widget with everything inside it. A tab bar's scroll buttons would otherwise
        // be disabled as buttons, and a child dialog is a window of its own.
        if (stayOpen.contains(child) || qobject_cast<QTabBar *>(child) || child->isWindow())
            continue;
        // An input is locked as a whole and not searched further, so the inner line edit of a
        // combo or spin box gets no lock of its own.
        if (isInput(*child))
            lock.lock(*child, background);
        else
            lockChildren(*child, lock, stayOpen, background);
    }
}

}  // namespace

void lockForViewing(QWidget &window, const QList<QWidget *> &stayOpen, const QString &readOnlyBackground)
{
    // ViewLock declares no Q_OBJECT, so the type alone would not tell it from other child objects;
    // the name does.
    auto *lock = window.findChild<ViewLock *>(QString::fromLatin1(kLockName), Qt::FindDirectChildrenOnly);
    if (!lock)
        lock = new ViewLock(window);
    lockChildren(window, *lock, stayOpen, readOnlyBackground);
    // The caption's mode: a document opened to be looked at is no correction.
    window.setWindowTitle(window.windowTitle().replace(QStringLiteral("[Poprawa]"), QStringLiteral("[Podgląd]")));
}

void lockForViewing(QWidget &window, QAbstractItemView &attachments, const QList<QWidget *> &stayOpen,
                    const QString &readOnlyBackground)
{
    attachments.setEditTriggers(QAbstractItemView::NoEditTriggers);
    attachments.setContextMenuPolicy(Qt::NoContextMenu);
    // The walk skips the list because it is added to a copy of `stayOpen`, which is why its
    // editing and pop-up are switched off here by hand.
    lockForViewing(window, QList<QWidget *>(stayOpen) << &attachments, readOnlyBackground);
}

bool lockedForViewing(const QWidget &window)
{
    return window.findChild<QObject *>(QString::fromLatin1(kLockName), Qt::FindDirectChildrenOnly) != nullptr;
}

void dropLockedEditor(shell::WindowRegistry &windows, const QString &name)
{
    QWidget *window = windows.find(name);
    if (window && lockedForViewing(*window))
        shell::dropWindow(&windows, *window);
}

}  // namespace kv::lists
