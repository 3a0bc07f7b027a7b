#include "lists/dictionary_open.h"

#include "core/error_report.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvgrid.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/controls/drvparam.h"
#include "platform/ui/updates_frozen.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace kv::lists {

using namespace kv::controls;

namespace {

bool sameTable(const QString &dictionary, const QString &table)
{
    return !dictionary.isEmpty() && dictionary.toUpper() == table.toUpper();
}

// Reloads the window's controls bound to the table.
void refreshBound(QWidget &window, const QString &table)
{
    const ui::UpdatesFrozen frozen(window);
    for (QWidget *child : window.findChildren<QWidget *>()) {
        if (auto *combo = qobject_cast<DrvCombo *>(child); combo && sameTable(combo->Slownik(), table))
            combo->Refresh();
        else if (auto *list = qobject_cast<DrvList *>(child); list && sameTable(list->Slownik(), table))
            list->Refresh();
        else if (auto *check = qobject_cast<DrvListCheck *>(child); check && sameTable(check->Slownik(), table))
            check->Refresh();
        else if (auto *param = qobject_cast<DrvParam *>(child); param && sameTable(param->Slownik(), table))
            param->CmbRefresh();
        else if (auto *grid = qobject_cast<DrvGrid *>(child); grid && sameTable(grid->Slownik(), table))
            grid->CmbRefresh();
    }
}

bool steppedAside(const shell::WindowRegistry &windows, const QWidget *window)
{
    const QList<shell::LoadedWindow> aside = windows.steppedAside();
    return std::any_of(aside.cbegin(), aside.cend(), [window](const shell::LoadedWindow &e) { return e.window == window; });
}

// Ends its loop when the window it watches is hidden or gone. A window minimised, or unmapped
// with its owner by the window manager (the main window minimised), gets a spontaneous hide and
// is still open, with what the user typed in it: the loop goes on.
class HideWatch final : public QObject {
public:
    HideWatch(QWidget &window, QEventLoop &loop) : m_loop(loop)
    {
        window.installEventFilter(this);
        connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous())
            m_loop.quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop &m_loop;
};

// While the window waits over its owner, the owner and the windows above it take no input: one of
// them made active (a click on it) hands the input on to the window, which the window manager
// keeps in front of them. Keys given to them would be lost, Esc and "Zamknij" doing nothing.
class InputKeeper final : public QObject {
public:
    explicit InputKeeper(QWidget &window) : m_window(&window)
    {
        for (QWidget *owner = window.parentWidget(); owner != nullptr; owner = owner->parentWidget()) {
            if (owner->isWindow()) {
                owner->installEventFilter(this);
                m_owners.append(owner);
            }
        }
    }
    ~InputKeeper() override
    {
        for (const QPointer<QWidget> &owner : std::as_const(m_owners)) {
            if (!owner.isNull())
                owner->removeEventFilter(this);
        }
    }
    InputKeeper(const InputKeeper &) = delete;
    InputKeeper &operator=(const InputKeeper &) = delete;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Not while the window stepped aside for a list window: it is hidden then.
        if (event->type() == QEvent::WindowActivate && !m_window.isNull() && m_window->isVisible()) {
            QTimer::singleShot(0, m_window.data(), [window = m_window] {
                if (!window.isNull() && window->isVisible() && QApplication::activeWindow() != window) {
                    window->raise();
                    window->activateWindow();
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
    QList<QPointer<QWidget>> m_owners;
};

// Shows the window modally over its owner in the normal state and waits until it is closed. A
// dialog is done once it is hidden, except while it only stepped aside for a list window: it is
// still open then, with what the user typed in it, and is waited for until "Okno" brought it
// back and it was closed. (A dialog's own run, exec, would end at the stepping aside and delete
// it.)
void showModal(QWidget *window, QWidget *owner, const shell::WindowRegistry &windows)
{
    QPointer<QWidget> guard(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (owner != nullptr) {
        // A dialog to the window manager, which then keeps it above its owner and gives it the
        // input a click on the owner asks for: a plain window over a blocked owner goes behind
        // it at one click, out of sight, and the owner takes no input until it is found again.
        const Qt::WindowFlags flags = (window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog;
        if (window->parentWidget() != owner)
            window->setParent(owner, flags);
        else
            window->setWindowFlags(flags);
    } else {
        window->setWindowFlags(window->windowFlags() | Qt::Window);
    }
    window->setWindowModality(owner != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    const InputKeeper keeper(*window);
    if (qobject_cast<QDialog *>(window) != nullptr) {
        window->showNormal();
        do {
            QEventLoop loop;
            HideWatch watch(*guard, loop);
            loop.exec(QEventLoop::DialogExec);
        } while (!guard.isNull() && steppedAside(windows, guard));
    } else {
        QEventLoop loop;
        QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
        window->showNormal();
        loop.exec(QEventLoop::DialogExec);
    }
    // A window that hid itself instead of closing is not kept either.
    delete guard.data();
}

}  // namespace

bool dictionaryDenied(const QString &windowName)
{
    static const QStringList denied{
        QStringLiteral("sloSWFPL"), QStringLiteral("sloSWGKO"), QStringLiteral("sloSWGPK"), QStringLiteral("sloSWKOM"),
        QStringLiteral("sloSWDZA"), QStringLiteral("sloSWSTT"), QStringLiteral("sloSWVAT"), QStringLiteral("sloSWSZU"),
        QStringLiteral("sloSWWKS"), QStringLiteral("sloSWDNI"),
    };
    return denied.contains(windowName, Qt::CaseInsensitive);
}

void ComboRefreshBySlownik(const QString &table, shell::WindowRegistry &windows, shell::WorkingState &state)
{
    const QPointer<QWidget> active = QApplication::activeWindow();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    try {
        for (const shell::LoadedWindow &entry : windows.windows()) {
            if (!entry.window.isNull())
                refreshBound(*entry.window, table);
        }
    } catch (...) {
        core::ErrorShow(QStringLiteral("ComboRefreshBySlownik"));
        return;
    }
    state.ZmianaSlownika(table);
    QCoreApplication::processEvents();
    if (!active.isNull()) {
        active->activateWindow();
        if (!focus.isNull())
            focus->setFocus();
    }
}

void SlownikOpen(const QString &name, QWidget *owner, const QString &code, const QString &level,
                 shell::WindowRegistry &windows, const DictionaryFactory &factory)
{
    if (level.contains(u'D') && dictionaryDenied(name))
        return;
    if (!factory)
        return;
    if (QWidget *open = windows.find(name)) {
        if (!open->close())
            return;
        windows.remove(open);
    }
    if (windows.find(name) != nullptr)
        return;
    QWidget *window = factory(owner);
    if (window == nullptr)
        return;
    if (name.compare(u"sloSWWKS", Qt::CaseInsensitive) == 0) {
        if (auto *markers = dynamic_cast<ProgramDictionary *>(window))
            markers->UstawProgram(code, QStringLiteral("Wyróżniki księgowe"));
    }
    windows.add(name, window);
    showModal(window, owner, windows);
}

}  // namespace kv::lists
