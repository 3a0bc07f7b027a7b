#pragma once

// The registry of loaded windows by name. A window registers itself (or is registered by
// KarOpen) under its fixed name ("karKVKOR", "dokZADOK", "dlgParRejKor") and, for list windows
// and pickers, the tag "kartoteka". The registry holds QPointers: a destroyed window drops out
// by itself. Notices walk the windows in load order and reach them through the protocols of
// kartoteka.h and editors.h; a window that does not offer a protocol is skipped.

#include "shell/editors.h"
#include "shell/register_kind.h"
#include "shell/report_request.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace kv::shell {

inline constexpr const char16_t *kTagListWindow = u"kartoteka";

class SettlementWindow;

// Makes a window of that name, owned by `owner`; null when it could not be made.
using WindowFactory = std::function<QWidget *(QWidget *owner)>;
// Runs the main window's wizard command of the kind ("mnuNarzKreKoresp", "mnuNarzKreDokzak",
// "mnuNarzKreUpowaz", "mnuNarzKreTermin"): shows the register wizard modally over the main window
// and returns when it closes.
using RegisterWizardRunner = std::function<void(RegisterKind kind)>;
// Loads the settlement window of a purchase document; null when it could not be loaded.
using SettlementWindowFactory = std::function<std::unique_ptr<SettlementWindow>()>;

struct LoadedWindow {
    QString name;
    QString tag;
    QPointer<QWidget> window;
};

// Where the main window puts its child windows. The main window sets one; without it KarOpen
// shows a window maximised on its own.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // Makes the window a maximised child of the main window and shows it.
    virtual void showChild(QWidget *window) = 0;
    // Brings a loaded child window to the front and activates it.
    virtual void activateChild(QWidget *window) = 0;
    // The window that is active now (a child, an editor or a picker), or none.
    virtual QWidget *activeWindow() const = 0;
};

class WindowRegistry {
public:
    // Adds a loaded window; a window already registered keeps its place and takes the new
    // name and tag.
    void add(const QString &name, QWidget *window, const QString &tag = {});
    void remove(QWidget *window);

    // The loaded window of exactly that name (the first one loaded), or null.
    QWidget *find(const QString &name) const;
    // The name the window is registered under; empty for an unknown window.
    QString nameOf(const QWidget *window) const;
    // The loaded windows in load order.
    QList<LoadedWindow> windows() const;
    // The loaded windows that stepped aside for a list window (FormCloseDialogs) and have not
    // been shown since, in load order.
    QList<LoadedWindow> steppedAside() const;

    void setHost(WindowHost *host) { m_host = host; }
    WindowHost *host() const { return m_host; }

    // Calls `visit` with every loaded window that implements T, in load order. A window that
    // closes during a visit is skipped from then on.
    template <class T>
    void forEach(const std::function<void(const LoadedWindow &, T &)> &visit) const
    {
        for (const LoadedWindow &entry : windows()) {
            if (entry.window.isNull())
                continue;
            if (T *target = dynamic_cast<T *>(entry.window.data()))
                visit(entry, *target);
        }
    }

    template <class T>
    T *findAs(const QString &name) const
    {
        return dynamic_cast<T *>(find(name));
    }

    // The windows the program makes by name ("karKVKOR", "dlgParRejZak"), registered at start by
    // the parts that bring them; a command whose window is not registered stays disabled.
    void registerWindow(const QString &name, WindowFactory factory);
    void unregisterWindow(const QString &name);
    // The factory of that name; an empty one when none is registered.
    WindowFactory factory(const QString &name) const { return m_factories.value(name); }
    // A new window of that name owned by `owner`; null when none is registered or none was made.
    QWidget *create(const QString &name, QWidget *owner) const;
    // The loaded window of that name, else a new one owned by `owner`, made under the hourglass
    // and added under the name; null when none is registered or none was made.
    QWidget *findOrCreate(const QString &name, QWidget *owner);

    // The register wizards, run by the register guards; set by the main window. Empty until then:
    // the user is told that the wizard is not available.
    void setRegisterWizardRunner(RegisterWizardRunner runner) { m_wizardRunner = std::move(runner); }
    const RegisterWizardRunner &registerWizardRunner() const { return m_wizardRunner; }
    // The settlement window of a purchase document; set by the purchase windows.
    void setSettlementWindowFactory(SettlementWindowFactory factory) { m_settlement = std::move(factory); }
    const SettlementWindowFactory &settlementWindowFactory() const { return m_settlement; }
    // The print service the reports are handed to; installed by the report subsystem, empty
    // until then (the user is told that printing is not available).
    void setReportPrintService(ReportPrintService service) { m_reportPrint = std::move(service); }
    const ReportPrintService &reportPrintService() const { return m_reportPrint; }

    // True while every window is being closed (FormCloseAll): a window that otherwise stays
    // loaded when the user closes it (a picker kept hidden) closes for good then.
    bool unloading() const { return m_unloading > 0; }

private:
    friend class UnloadScope;
    void prune() const;

    mutable QList<LoadedWindow> m_windows;
    WindowHost *m_host = nullptr;
    QHash<QString, WindowFactory> m_factories;
    RegisterWizardRunner m_wizardRunner;
    SettlementWindowFactory m_settlement;
    ReportPrintService m_reportPrint;
    int m_unloading = 0;
};

// Marks the registry as unloading its windows for the lifetime of the object.
class UnloadScope {
public:
    explicit UnloadScope(WindowRegistry &registry) : m_registry(registry) { ++m_registry.m_unloading; }
    ~UnloadScope() { --m_registry.m_unloading; }
    UnloadScope(const UnloadScope &) = delete;
    UnloadScope &operator=(const UnloadScope &) = delete;

private:
    WindowRegistry &m_registry;
};

// The routines below work on the registry they are given: the one the start procedure makes for
// the main window, or a test's own.

// True, with the window, when a window of exactly that name is loaded.
bool FormFind(const WindowRegistry &registry, const QString &name, QWidget *&window);
bool FormFind(const WindowRegistry &registry, const QString &name);

// Brings the loaded window of that name to the front, or creates it with `create`, registers it
// under the name with the tag "kartoteka" and shows it maximised as a child of the main window;
// then closes the floating dialogs (FormCloseDialogs). Shows the hourglass meanwhile. The
// created window should delete itself on close (Qt::WA_DeleteOnClose). Gives the window, or
// null when `create` gave none.
QWidget *KarOpen(WindowRegistry &registry, const QString &name, const std::function<QWidget *()> &create);

// Closes every loaded window except `spare`, each through its own closing, newest first, with
// the registry unloading (a picker kept hidden for its next request closes then); a window that
// stepped aside for a list is shown again before it is asked to close. False when one
// refused to close (an editor whose save question was answered Cancel); its caption is put into
// `refused` when given, and the windows closed before it stay closed.
bool FormCloseAll(WindowRegistry &registry, const QWidget *spare = nullptr, QString *refused = nullptr);

// Closes the search dialog "dlgZnajdz" and every "dlgPar..." window, and makes every other shown
// window of its own (not a child of the main window) that has a border step aside: it is hidden,
// stays loaded as it was, and is listed by steppedAside() until it is shown again (the main
// window's "Okno" lists it). `spare` is left as it is. KarOpen spares the list window it opened.
void FormCloseDialogs(WindowRegistry &registry, const QWidget *spare = nullptr);

// Brings a window that stepped aside back where it stood, in front and not minimised, with the
// windows it works for that stepped aside too, behind it (the window a picker hands its choice
// to, the window that owns it), and with a modal window that stepped aside from over one of
// them, in front of it.
void BringBack(QWidget &window);

// The windows the input goes back to as the window `going` closes, nearest first: those it works
// for (the window a picker hands its choice to, the window that owns it, and so on); the first of
// them still shown takes it. None for a window stepping aside for a list.
QList<QPointer<QWidget>> inputAfter(QWidget &going);

// Shows or hides every loaded window whose name contains the text; returns those it showed or hid.
QList<QPointer<QWidget>> FormVisibleByName(const WindowRegistry &registry, const QString &text, bool visible);

// Closes and deletes a window that is to go at once (an editor made for a document it did not load,
// one locked for viewing), out of the registry first where one is given.
void dropWindow(WindowRegistry *registry, QWidget &window);

// The document editor `name` (findOrCreate) given the document `numer` (the one `shown`) to open
// in `mode` for the list window `listName`; the caller shows it. Null when none is registered or
// none was made, or where the editor loaded nothing (DocumentEditor::setDocument): an editor made
// for it goes again, one open before keeps what it held.
QWidget *openDocumentEditor(WindowRegistry &registry, const QString &name, QWidget *owner, const QString &listName,
                            EditorMode mode, const QString &numer, const OpenerRow &shown = {});

class PickerReceiver;

// Makes `asking` (its window) the owner that the window manager keeps the floating `window` in
// front of, and remaps a shown window for the window manager to learn it; with no asking window,
// or once the asking window is gone, the owner is `window`'s parent's window. For a window kept
// between requests (a picker): its parent, the main window, outlives the windows that ask it.
void keepInFrontOf(QWidget &window, QWidget *asking);

// The contractor picker "dajSWKON" of an editor: found among the open windows or made by `create`
// and registered (`registry` may be null), told to hand the chosen contractor to `receiver`, put
// on the contractor `current`, and shown in front. Nothing when no picker can be made.
void showContractorPicker(WindowRegistry *registry, const std::function<QWidget *(const QString &, QWidget *)> &create,
                          QWidget *owner, PickerReceiver *receiver, qint32 current);

}  // namespace kv::shell
