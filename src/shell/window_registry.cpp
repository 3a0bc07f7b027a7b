#include "shell/window_registry.h"

#include "shell/kartoteka.h"
#include "shell/pickers.h"

#include "platform/ui/busy_cursor.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWindow>

namespace kv::shell {

namespace {

constexpr const char16_t *kSteppedAside = u"steppedAside";

// Rides on a floating window that stepped aside for a list window until it is shown again, and
// puts it back where it stood then: a dialog shown again would otherwise be centred anew over its
// owner, from a guess at the window manager's frame.
class StepAsideMark final : public QObject {
public:
    explicit StepAsideMark(QWidget &window) : QObject(&window), m_stood(window.pos())
    {
        setObjectName(QString::fromUtf16(kSteppedAside));
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            setObjectName(QString());
            // The show event comes before the window is mapped: it is mapped where it stood. A
            // maximised window stands where the window manager keeps it.
            auto *window = static_cast<QWidget *>(watched);
            if (!(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                window->move(m_stood);
            deleteLater();
        }
        return false;
    }

private:
    QPoint m_stood;  // the frame's top left corner
};

bool isSteppedAside(const QWidget &window)
{
    return !window.isVisible()
           && window.findChild<QObject *>(QString::fromUtf16(kSteppedAside), Qt::FindDirectChildrenOnly) != nullptr;
}

// The window that `window` works for: the one a picker hands its choice to, else its owner.
QWidget *worksFor(QWidget &window)
{
    if (auto *picker = dynamic_cast<Picker *>(&window))
        if (QWidget *asking = picker->askingWindow())
            return asking->window();
    QWidget *owner = window.parentWidget();
    return owner != nullptr ? owner->window() : nullptr;
}

constexpr const char16_t *kOwnerWatch = u"ownerWatch";

// Rides on a window kept in front of an asking window until it asks no more: when that window
// goes, the window's parent owns it again.
class OwnerWatch final : public QObject {
public:
    OwnerWatch(QWidget &window, QWidget &owner) : QObject(&window)
    {
        setObjectName(QString::fromUtf16(kOwnerWatch));
        m_gone = connect(&owner, &QObject::destroyed, this, [this] {
            auto *watched = static_cast<QWidget *>(parent());
            deleteLater();
            setObjectName(QString());
            keepInFrontOf(*watched, nullptr);
        });
    }
    ~OwnerWatch() override { disconnect(m_gone); }
    OwnerWatch(const OwnerWatch &) = delete;
    OwnerWatch &operator=(const OwnerWatch &) = delete;

private:
    QMetaObject::Connection m_gone;
};

}  // namespace

void keepInFrontOf(QWidget &window, QWidget *asking)
{
    QWidget *owner = asking != nullptr ? asking->window() : nullptr;
    if (owner == nullptr && window.parentWidget() != nullptr)
        owner = window.parentWidget()->window();
    if (owner == nullptr || owner == &window || !window.isWindow())
        return;
    delete window.findChild<QObject *>(QString::fromUtf16(kOwnerWatch), Qt::FindDirectChildrenOnly);
    if (asking != nullptr)
        new OwnerWatch(window, *owner);
    // Both have their native windows from here on.
    (void)window.winId();
    (void)owner->winId();
    QWindow *handle = window.windowHandle();
    QWindow *ownerHandle = owner->windowHandle();
    if (handle == nullptr || ownerHandle == nullptr || handle->transientParent() == ownerHandle)
        return;
    handle->setTransientParent(ownerHandle);
    // The window manager reads the owner when the window is mapped; it is mapped again where it
    // stood.
    if (window.isVisible()) {
        const QPoint stood = window.pos();
        window.hide();
        window.move(stood);
        window.show();
    }
}

void WindowRegistry::registerWindow(const QString &name, WindowFactory factory)
{
    m_factories.insert(name, std::move(factory));
}

void WindowRegistry::unregisterWindow(const QString &name) { m_factories.remove(name); }

QWidget *WindowRegistry::create(const QString &name, QWidget *owner) const
{
    const WindowFactory make = factory(name);
    return make ? make(owner) : nullptr;
}

QWidget *WindowRegistry::findOrCreate(const QString &name, QWidget *owner)
{
    if (QWidget *window = find(name))
        return window;
    const WindowFactory make = factory(name);
    if (!make)
        return nullptr;
    ui::BusyCursor busy;
    QWidget *window = make(owner);
    if (window)
        add(name, window);
    return window;
}

void WindowRegistry::prune() const
{
    m_windows.removeIf([](const LoadedWindow &entry) { return entry.window.isNull(); });
}

void WindowRegistry::add(const QString &name, QWidget *window, const QString &tag)
{
    if (window == nullptr)
        return;
    prune();
    for (LoadedWindow &entry : m_windows) {
        if (entry.window == window) {
            entry.name = name;
            entry.tag = tag;
            return;
        }
    }
    m_windows.append({name, tag, QPointer<QWidget>(window)});
}

void WindowRegistry::remove(QWidget *window)
{
    m_windows.removeIf([window](const LoadedWindow &entry) {
        return entry.window.isNull() || entry.window == window;
    });
}

QWidget *WindowRegistry::find(const QString &name) const
{
    prune();
    for (const LoadedWindow &entry : m_windows) {
        if (entry.name == name)
            return entry.window.data();
    }
    return nullptr;
}

QString WindowRegistry::nameOf(const QWidget *window) const
{
    prune();
    for (const LoadedWindow &entry : m_windows) {
        if (entry.window == window)
            return entry.name;
    }
    return {};
}

QList<LoadedWindow> WindowRegistry::windows() const
{
    prune();
    return m_windows;
}

QList<LoadedWindow> WindowRegistry::steppedAside() const
{
    QList<LoadedWindow> aside = windows();
    aside.removeIf([](const LoadedWindow &entry) { return !isSteppedAside(*entry.window); });
    return aside;
}

bool FormFind(const WindowRegistry &registry, const QString &name, QWidget *&window)
{
    QWidget *found = registry.find(name);
    if (found == nullptr)
        return false;
    window = found;
    return true;
}

bool FormFind(const WindowRegistry &registry, const QString &name)
{
    return registry.find(name) != nullptr;
}

QWidget *KarOpen(WindowRegistry &registry, const QString &name, const std::function<QWidget *()> &create)
{
    ui::BusyCursor busy;
    QWidget *window = registry.find(name);
    if (window != nullptr) {
        window->setUpdatesEnabled(false);
        if (WindowHost *host = registry.host()) {
            host->activateChild(window);
        } else {
            window->show();
            window->raise();
            window->activateWindow();
        }
        QApplication::processEvents();
        window->setUpdatesEnabled(true);
    } else {
        window = create ? create() : nullptr;
        if (window == nullptr)
            return nullptr;
        registry.add(name, window, QString::fromUtf16(kTagListWindow));
        if (WindowHost *host = registry.host()) {
            host->showChild(window);
        } else {
            window->showMaximized();
            window->activateWindow();
        }
        QApplication::processEvents();
    }
    FormCloseDialogs(registry, window);
    return window;
}

bool FormCloseAll(WindowRegistry &registry, const QWidget *spare, QString *refused)
{
    const QList<LoadedWindow> loaded = registry.windows();
    QList<QPointer<QWidget>> closedWindows;
    // A closed window goes when the events next run; until then its lists keep their statements,
    // and the database's connection stays open after it was closed, with the file's locks. The
    // windows closed here go now, so that what follows may take the file alone; a modal dialog
    // (which may be the one whose command closes everything) goes when its own run ends.
    const auto destroyClosed = [&closedWindows] {
        for (const QPointer<QWidget> &window : std::as_const(closedWindows)) {
            if (!window.isNull() && !window->isModal())
                QCoreApplication::sendPostedEvents(window, QEvent::DeferredDelete);
        }
    };
    for (qsizetype i = loaded.size() - 1; i >= 0; --i) {
        QPointer<QWidget> window = loaded.at(i).window;
        if (window.isNull() || window == spare)
            continue;
        // A window that stepped aside for a list comes back first: its closing question (unsaved
        // changes) is answered with the window in view.
        if (isSteppedAside(*window)) {
            window->show();
            window->raise();
        }
        bool closed = false;
        {
            const UnloadScope unloading(registry);
            closed = window->close();
        }
        if (!closed) {
            if (refused != nullptr && !window.isNull())
                *refused = window->windowTitle().isEmpty() ? loaded.at(i).name : window->windowTitle();
            destroyClosed();
            return false;
        }
        if (!window.isNull()) {
            registry.remove(window);
            if (!window->testAttribute(Qt::WA_DeleteOnClose))
                window->deleteLater();
            closedWindows << window;
        }
    }
    destroyClosed();
    return true;
}

void FormCloseDialogs(WindowRegistry &registry, const QWidget *spare)
{
    for (const LoadedWindow &entry : registry.windows()) {
        QWidget *window = entry.window.data();
        if (window == nullptr || window == spare)
            continue;
        if (entry.name == u"dlgZnajdz" || entry.name.startsWith(u"dlgPar")) {
            if (window->close()) {
                registry.remove(window);
                if (!window->testAttribute(Qt::WA_DeleteOnClose))
                    window->deleteLater();
            }
        } else if (window->isWindow() && window->isVisible() && !entry.name.startsWith(u"mdi")
                   && !window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
            // Floating windows (editors, pickers, dictionaries) make room for the list; the
            // main window's children are no windows of their own. They step aside hidden, not
            // minimised: a window manager minimises the owner of a minimised window with it, and
            // the owner of most is the main window.
            new StepAsideMark(*window);
            window->hide();
        }
    }
}

void BringBack(QWidget &window)
{
    // The windows it works for that stepped aside with it, the farthest first, then the window.
    QList<QWidget *> back{&window};
    for (QWidget *next = worksFor(window); next != nullptr && isSteppedAside(*next) && !back.contains(next);
         next = worksFor(*next))
        back.prepend(next);
    // A modal window that stepped aside from over one of them comes back over it: the window
    // under it waits for it.
    for (qsizetype i = 0; i < back.size(); ++i) {
        for (QObject *child : back.at(i)->children()) {
            auto *over = qobject_cast<QWidget *>(child);
            if (over != nullptr && over->isWindow() && over->windowModality() != Qt::NonModal && isSteppedAside(*over)
                && !back.contains(over))
                back << over;
        }
    }
    for (QWidget *w : std::as_const(back)) {
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->setVisible(true);
        w->raise();
    }
    back.constLast()->activateWindow();
}

QList<QPointer<QWidget>> inputAfter(QWidget &going)
{
    QList<QPointer<QWidget>> after;
    if (isSteppedAside(going))
        return after;
    for (QWidget *next = worksFor(going); next != nullptr && next != &going && after.size() < 16; next = worksFor(*next))
        after << next;
    return after;
}

QList<QPointer<QWidget>> FormVisibleByName(const WindowRegistry &registry, const QString &text, bool visible)
{
    QList<QPointer<QWidget>> changed;
    for (const LoadedWindow &entry : registry.windows()) {
        if (entry.window.isNull() || !entry.name.contains(text) || entry.window->isVisible() == visible)
            continue;
        entry.window->setVisible(visible);
        changed.append(entry.window);
    }
    return changed;
}

void dropWindow(WindowRegistry *registry, QWidget &window)
{
    if (registry)
        registry->remove(&window);
    window.close();
    window.deleteLater();
}

QWidget *openDocumentEditor(WindowRegistry &registry, const QString &name, QWidget *owner, const QString &listName,
                            EditorMode mode, const QString &numer, const OpenerRow &shown)
{
    const bool made = !registry.find(name);
    QWidget *window = registry.findOrCreate(name, owner);
    auto *editor = dynamic_cast<DocumentEditor *>(window);
    if (!editor)
        return window;
    const EditorMode before = editor->mode();
    editor->setKarParent(listName);
    editor->setMode(mode);
    if (editor->setDocument(numer, shown))
        return window;
    if (made)
        dropWindow(&registry, *window);
    else
        editor->setMode(before);
    return nullptr;
}

void showContractorPicker(WindowRegistry *registry, const std::function<QWidget *(const QString &, QWidget *)> &create,
                          QWidget *owner, PickerReceiver *receiver, qint32 current)
{
    ui::BusyCursor busy;
    const QString name = QStringLiteral("dajSWKON");
    QWidget *window = registry ? registry->find(name) : nullptr;
    if (!window) {
        window = create ? create(name, owner) : nullptr;
        if (!window)
            return;
        if (registry)
            registry->add(name, window, QString::fromUtf16(kTagListWindow));
    }
    if (auto *picker = dynamic_cast<Picker *>(window))
        picker->setParentWindow(receiver);
    if (auto *list = dynamic_cast<Kartoteka *>(window))
        list->KarSetRow(current);
    window->showNormal();
    window->raise();
    window->activateWindow();
}

}  // namespace kv::shell
