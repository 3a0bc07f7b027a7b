// The main window's maintenance of the database file: compacting, copies, save as, repair, restore.
#include "shell/mdi_menu.h"

#include "core/base_db.h"
#include "core/base_list.h"
#include "core/maintenance.h"
#include "core/menu_switch.h"
#include "core/session.h"
#include "core/sys_reg.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressBar>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QSignalBlocker>

namespace kv::shell {

namespace {

// The chooser's combo as a list the database list fills.
class ChooserItems final : public core::ItemList {
public:
    explicit ChooserItems(QComboBox &combo) : m_combo(combo) {}
    void clear() override { m_combo.clear(); }
    // The code is stored as the item's data behind the visible text; addItem takes the two in the
    // opposite order to this interface.
    void addEntry(const QString &code, const QString &text) override { m_combo.addItem(text, code); }

private:
    QComboBox &m_combo;
};

}  // namespace

// Two kinds of window count: MDI subwindows, where the mere presence of one is enough, and loaded
// windows, which count only while visible. The main window is left out by comparing with this.
bool mdiMenu::otherWindowsOpen() const
{
    if (!m_mdi->subWindowList().isEmpty())
        return true;
    for (const LoadedWindow &w : m_windows.windows()) {
        // isNull() comes first because an entry can outlive its window, and the later tests follow
        // the pointer.
        if (!w.window.isNull() && w.window.data() != this && w.window->isVisible())
            return true;
    }
    return false;
}

// Builds the set of callbacks through which the core maintenance routines reach this window. The
// lambdas capture this, so the host must not outlive the main window. The time in it is read once
// here, which is why runMaintenance builds a new host for each command.
core::MaintenanceHost mdiMenu::maintenanceHost()
{
    core::MaintenanceHost host;
    host.dialogs = &m_session.dialogService();
    host.settings = &m_session.program.settings;
    host.now = m_session.clock.now();
    host.status = [this](const QString &text) { setMessage(text); };
    host.progress = [this](qint64 done, qint64 total) {
        // The bar counts in thousandths, so a database of any size fits its range.
        m_progress->setRange(0, 1000);
        // Multiplying before dividing keeps the fraction: 300 of 1200 gives 300000 / 1200 = 250.
        // Finished work and a total of zero or less both give 0, which empties the bar and avoids
        // a division by zero.
        m_progress->setValue(done >= total || total <= 0 ? 0 : int(done * 1000 / total));
        // Lets the bar repaint while the work holds this thread. User input is held back, so a
        // click cannot start another command in the middle of the operation.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    host.display = &m_session.progressDisplay();
    // True means the work may go on. With no other window open that is answered without a
    // question; otherwise the user must choose Yes, and closeAllWindows then has the last word.
    host.closeWindows = [this](const QString &question) {
        if (!otherWindowsOpen())
            return true;
        if (m_session.dialogService().message(question, QStringLiteral("Komunikat"), ui::Buttons::YesNo,
                                              ui::Icon::Question, ui::Button::No) != ui::Button::Yes)
            return false;
        return closeAllWindows();
    };
    host.disconnect = [this] { core::BaseDisconnect(m_session.base); };
    host.reconnect = [this] {
        // The selection and the list are read when the callback runs, not when the host is built,
        // so a reconnect after a rename uses the new path. With no valid row a default entry
        // stands in.
        const int index = currentIndex();
        const QList<core::BaseListEntry> &list = m_session.base.list;
        const core::BaseListEntry entry = index >= 0 && index < list.size() ? list.at(index) : core::BaseListEntry{};
        return core::BaseConnect(m_session.base, currentCode(), entry.Password, entry.ReadOnly, false);
    };
    host.reopenFully = [this] { reopenChecked(); };
    // The list entry is changed before the combo is refilled from it, and only then can the new
    // path be selected. A short name of "Firma" gives the entry name "Firma.kvb".
    host.renamed = [this](const QString &, const QString &newShortName, const QString &newPath) {
        const int index = currentIndex();
        QList<core::BaseListEntry> &list = m_session.base.list;
        if (index >= 0 && index < list.size()) {
            list[index].Path = newPath;
            list[index].Name = newShortName + QStringLiteral(".kvb");
        }
        // Keeps the refill and the new selection from being signalled as a choice of another
        // database.
        const QSignalBlocker block(m_cmbBaza);
        ChooserItems items(*m_cmbBaza);
        core::BaseListFill(m_session.base.list, items);
        selectCode(newPath);
    };
    return host;
}

// Checks the selected database again and switches to it. The password, read-only flag and user are
// passed as local copies and stored in the entry only on success, so after a failed check this
// method leaves the entry as it was and disables the database menu.
void mdiMenu::reopenChecked()
{
    const int index = currentIndex();
    QList<core::BaseListEntry> &list = m_session.base.list;
    if (index < 0 || index >= list.size())
        return;
    core::BaseListEntry &entry = list[index];
    QString password = entry.Password;
    bool readOnly = entry.ReadOnly;
    QString user = entry.UserSymbol;
    if (!core::BaseCheck(m_session, entry.Path, password, readOnly, user, true, true, true)) {
        core::MenuBaseEnable(m_session, false);
        return;
    }
    entry.Password = password;
    entry.ReadOnly = readOnly;
    entry.UserSymbol = user;
    BaseSwitch(true);
}

// Looks first at the database's own folder, then at the program-wide one, and asks only when the
// result is no existing folder. The program-wide folder replaces an empty value only: a stored
// folder that has since been deleted leads to the question.
bool mdiMenu::copyFolderReady(const QString &path)
{
    const QString key = core::DatabasesKey() + u'\\' + core::baseShortName(path);
    QString folder = core::RegValueRead(key, QStringLiteral("Kopia folder"), QString());
    if (folder.isEmpty())
        folder = m_session.program.settings.FolderArchiwum;
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return true;
    const std::optional<QString> chosen = m_session.dialogService().folder(
        QStringLiteral("Wskaż folder kopii bazy: ") + core::baseShortName(path), QDir::homePath());
    // Cancelling and a blank answer both stop the copy, with nothing saved.
    if (!chosen || chosen->trimmed().isEmpty())
        return false;
    // Kept as the database's copy folder, as "Właściwości" bazy, "Kopia bazy", sets it.
    core::RegValueSave(key, QStringLiteral("Kopia folder"), *chosen);
    return true;
}

// Compacting and copying are driven from here: windows closed, base disconnected, work done, base
// reconnected. The other three commands get the host and call its steps themselves.
void mdiMenu::runMaintenance(const QString &name)
{
    const int index = currentIndex();
    const QList<core::BaseListEntry> &list = m_session.base.list;
    const core::BaseListEntry entry = index >= 0 && index < list.size() ? list.at(index) : core::BaseListEntry{};
    const QString path = currentCode();
    if (path.isEmpty())
        return;
    core::MaintenanceHost host = maintenanceHost();
    if (name == u"mnuNarzDefrag" || name == u"mnuNarzArchiw") {
        const bool defrag = name == u"mnuNarzDefrag";
        // A copy needs its folder before anything is closed: without one the user names it now.
        if (!defrag && !copyFolderReady(path))
            return;
        if (!host.closeWindows(defrag ? QStringLiteral("Przed wykonaniem defragmentacji bazy wymagane jest zamknięcie "
                                                       "wszystkich okien programu. Zamknąć okna i kontynuować?")
                                      : QStringLiteral("Przed wykonaniem archiwizacji bazy wymagane jest zamknięcie "
                                                       "wszystkich okien programu. Zamknąć okna i kontynuować?")))
            return;
        core::BaseDisconnect(m_session.base);
        {
            // The inner block ends the busy cursor before the reconnect, so the message below does
            // not appear under it.
            ui::BusyCursor busy;
            if (defrag)
                core::BaseDefrag(path, entry.Password, true, host);
            else
                core::BaseCopy(path, entry.Password, true, host);
        }
        // Runs whatever came of the work, since the base was disconnected above. If it does not
        // open again, the database menu is disabled.
        if (!host.reconnect()) {
            m_session.dialogService().message(defrag ? QStringLiteral("Ponowne otwarcie bazy po defragmentacji nie powiodło "
                                                                      "się. Zamknij i uruchom program ponownie.")
                                                     : QStringLiteral("Ponowne otwarcie bazy po wykonaniu kopii nie powiodło "
                                                                      "się. Zamknij i uruchom program ponownie."),
                                              QStringLiteral("Błąd otwarcia bazy"), ui::Buttons::Ok, ui::Icon::None);
            core::MenuBaseEnable(m_session, false);
        }
        return;
    }
    ui::BusyCursor busy;
    busy.restore();
    if (name == u"mnuNarzZapisz")
        core::BaseSaveAs(path, entry.Password, host);
    else if (name == u"mnuNarzNapraw")
        core::BaseReapir(path, entry.Password, host);
    else if (name == u"mnuNarzOdtworz")
        core::BaseFromArchiw(path, entry.Password, host);
    // No reconnect is made here for these three commands; the connection state they leave behind
    // decides whether the menu is disabled.
    if (!m_session.base.connected)
        core::MenuBaseEnable(m_session, false);
}

}  // namespace kv::shell
