/*
 * Holds the main window's decisions apart from its widgets: lookups from settings, titles and
 * window names, the refresh counter, the database switch and the saving of options. Most functions
 * depend only on their arguments; AutoRefreshCounter keeps a count between ticks. The database
 * switch is the part where order counts: editors close, the old connection ends, the new one opens
 * or the old one is restored, then the working state is rebuilt, windows are told and the user is
 * applied. It works on the session, chooser, working state and window registry that the caller
 * passes in.
 */
#include "shell/mdi_menu_rules.h"

#include "core/base_db.h"
#include "core/error_report.h"
#include "core/login.h"
#include "core/main_link.h"
#include "core/menu_switch.h"
#include "core/session.h"
#include "core/sys_reg.h"
#include "platform/ui/busy_cursor.h"
#include "shell/editors.h"
#include "shell/kartoteka.h"
#include "shell/layout_memory.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <utility>

namespace kv::shell {

// With 5 minutes set, five ticks raise the counter from 0 to 5 and give false; the sixth finds 5 >
// 5 untrue and gives true. The counter then stays at 5, so every further tick is due as well until
// the caller calls done().
bool AutoRefreshCounter::tick(int minutes, bool minimised, bool listWindowActive)
{
    if (minutes <= 0 || minimised) {
        m_counter = 0;
        return false;
    }
    if (minutes > m_counter) {
        ++m_counter;
        return false;
    }
    // Looked at only when the refresh is due. Without an active list window the whole wait starts
    // again, rather than the refresh following as soon as a list becomes active.
    if (!listWindowActive) {
        m_counter = 0;
        return false;
    }
    return true;
}

int autoRefreshMinutes(const QString &text) { return storedMeasure(text); }

QString startWindowCommand(const QString &startWindow)
{
    static const QList<std::pair<QString, QString>> table{
        {QStringLiteral("Korespondencja"), QStringLiteral("mnuKarKores")},
        {QStringLiteral("Zakup"), QStringLiteral("mnuKarFaktury")},
        {QStringLiteral("Inne"), QStringLiteral("mnuKarUpowaz")},
        {QStringLiteral("Kalendarz"), QStringLiteral("mnuKarTerkal")},
        {QStringLiteral("Terminarz"), QStringLiteral("mnuKarTerkar")},
        {QStringLiteral("Kontrahenci"), QStringLiteral("mnuSloKontrah")},
        {QStringLiteral("Przedstawiciele"), QStringLiteral("mnuSloPrzedstaw")},
    };
    for (const auto &[value, command] : table) {
        if (value == startWindow)
            return command;
    }
    return {};
}

std::optional<QSize> mdiSizeFor(const QString &size)
{
    if (size == u"640x480")
        return QSize(640, 480);
    if (size == u"800x600")
        return QSize(800, 600);
    if (size == u"1024x768")
        return QSize(1024, 768);
    return std::nullopt;
}

// An empty child caption stands for no maximised child. registerParamsDialog compares against the
// exact text built here, so a change of the brackets or the dash must be made there too.
QString mainCaption(const QString &title, const QString &maximisedChildCaption)
{
    if (maximisedChildCaption.isEmpty())
        return title;
    return title + QStringLiteral(" - [") + maximisedChildCaption + QLatin1Char(']');
}

QString registerKindOfWindow(const QString &windowName)
{
    static constexpr std::pair<const char16_t *, const char16_t *> kinds[] = {
        {u"karKVKOR", u"SWRKO"}, {u"karZADOK", u"SWRZA"}, {u"karKVUPO", u"SWRUP"},
        {u"karKVTER", u"SWRTE"}, {u"karTETER", u"SWRTE"},
    };
    for (const auto &[window, kind] : kinds) {
        // Letter case is ignored here, unlike in the prefix test of sendBaseChange. The scheduler
        // list and the calendar share one kind.
        if (windowName.compare(QStringView(window), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(kind);
    }
    return {};
}

// Looks for a part anywhere in the title, so "terminarz" also covers "Kartoteka terminarza". This
// is looser than registerParamsDialog, which needs the whole title to match.
bool registerParamsEnabled(const QString &caption)
{
    for (const char16_t *part : {u"inne", u"terminarz", u"Kalendarz", u"Korespondencja", u"zakupu"}) {
        if (caption.contains(QString::fromUtf16(part), Qt::CaseSensitive))
            return true;
    }
    return false;
}

QString registerParamsDialog(const QString &caption)
{
    static const QList<std::pair<QString, QString>> table{
        {QStringLiteral("Korvelin - [Korespondencja]"), QStringLiteral("dlgParRejKor")},
        {QStringLiteral("Korvelin - [Dokumenty zakupu]"), QStringLiteral("dlgParRejZak")},
        {QStringLiteral("Korvelin - [Dokumenty inne]"), QStringLiteral("dlgParRejUpo")},
        {QStringLiteral("Korvelin - [Kartoteka terminarza]"), QStringLiteral("dlgParRejTer")},
        {QStringLiteral("Korvelin - [Kalendarz]"), QStringLiteral("dlgParRejTer")},
    };
    for (const auto &[text, dialog] : table) {
        if (text == caption)
            return dialog;
    }
    return {};
}

QString companionMissingMessage(const QString &fileName, const QStringList &folders)
{
    return QStringLiteral("Nie można zlokalizować pliku: ") + fileName +
           QStringLiteral(", plik ten powinien znajdować się w katalogu programów pakietu Welkar: ") +
           folders.join(QStringLiteral(" lub "));
}

QStringList updaterArguments(const QDateTime &fileTime, const QString &caption)
{
    // The limit takes the file time's own time spec, so both are read on the same clock. A file
    // dated exactly at the limit gets no arguments.
    const QDateTime limit(QDate(2005, 9, 25), QTime(0, 0), fileTime.timeSpec());
    if (fileTime > limit)
        return {caption};
    return {};
}

namespace {

bool startsWithAny(const QString &name, std::initializer_list<const char16_t *> prefixes)
{
    for (const char16_t *prefix : prefixes) {
        if (name.startsWith(QString::fromUtf16(prefix)))
            return true;
    }
    return false;
}

// The entry of the chooser's selected item, or nothing.
std::optional<core::BaseListEntry> selectedEntry(const QList<core::BaseListEntry> &list,
                                                 const core::DatabaseChooser &chooser)
{
    const int index = chooser.currentIndex();
    // The chooser can have no selection, or an index that does not fit the list; both give an
    // empty result instead of a read outside the list.
    if (index < 0 || index >= list.size())
        return std::nullopt;
    return list.at(index);
}

// The code comes from the chooser and the password and read-only flag from the list entry. Without
// an entry the connection is still tried, with an empty password and not read-only.
bool connectSelected(core::BaseState &b, const core::DatabaseChooser &chooser)
{
    const std::optional<core::BaseListEntry> entry = selectedEntry(b.list, chooser);
    return core::BaseConnect(b, chooser.currentCode(), entry ? entry->Password : QString(),
                             entry ? entry->ReadOnly : false);
}

}  // namespace

void sendBaseChange(WindowRegistry &windows)
{
    for (const LoadedWindow &w : windows.windows()) {
        // The registry can still hold an entry whose window has been destroyed, so the pointer is
        // tested before it is used.
        if (w.window.isNull() || !startsWithAny(w.name, {u"kar", u"slo", u"dok", u"daj", u"dlgParRej"}))
            continue;
        QWidget *target = w.window.data();
        try {
            // The first type that fits gets the call, so a window that is several of these is told
            // once. One that is none of them is passed over.
            if (auto *k = dynamic_cast<Kartoteka *>(target))
                k->BaseChange();
            else if (auto *e = dynamic_cast<DocumentEditor *>(target))
                e->BaseChange();
            else if (auto *r = dynamic_cast<RecordEditor *>(target))
                r->BaseChange();
            else if (auto *p = dynamic_cast<RegisterParamsDialog *>(target))
                p->BaseChange();
            else if (auto *b = dynamic_cast<BaseChangeTarget *>(target))
                b->BaseChange();
        } catch (const std::exception &) {
            // A window that fails in its notice is skipped; the others are still told.
            core::ErrorSkipped(QStringLiteral("BaseChange"));
        }
    }
}

bool BaseSwitch(core::Session &session, core::DatabaseChooser &chooser, bool forced, WorkingState &state,
                WindowRegistry &windows)
{
    // b refers to the session's own state, so the disconnect and the connects below change what
    // the whole program sees.
    core::BaseState &b = session.base;
    const QString path = chooser.currentCode();
    if (path.isEmpty())
        return false;
    const bool wasConnected = b.connected;
    // Copied before the disconnect, since the way back needs it after the database is closed.
    const QString previousPath = wasConnected ? b.database.path() : QString();
    // forced lets the open database be opened again; without it, choosing the same path does
    // nothing.
    if (!forced && wasConnected && path == previousPath)
        return false;

    // Editors close with their own save question while their database is still open.
    if (!state.closeEditors()) {
        if (wasConnected)
            chooser.selectCode(previousPath);
        return false;
    }

    ui::BusyCursor busy;
    core::BaseDisconnect(b);
    bool switched = connectSelected(b, chooser);
    // The return to the previous database leaves switched false, so the caller learns that the
    // choice failed even though a database is open again.
    if (!switched && wasConnected) {
        chooser.selectCode(previousPath);
        connectSelected(b, chooser);
    }
    if (!b.connected) {
        // Neither database opened: the program stands as without a database, so no command
        // reaches for the closed one.
        if (wasConnected)
            core::MenuBaseEnable(session, false);
        return false;
    }
    // Needed only when nothing was open before; on a change from one database to another the
    // commands are already on.
    if (!wasConnected)
        core::MenuBaseEnable(session, true);

    // The working state is rebuilt before the windows are told, so that they do not meet the
    // registers of the old database when they react.
    state.PoOtwarciuBazy();
    sendBaseChange(windows);
    // Read again at this point because the chooser may have gone back to the previous database,
    // whose user then applies.
    const std::optional<core::BaseListEntry> entry = selectedEntry(b.list, chooser);
    core::BaseSetUser(session, b.database, entry ? entry->UserSymbol : QString());
    return switched;
}

void moveOwnAccountingMarkers(db::Database &database)
{
    // Running it again is harmless: once the rows carry 'ZA', none matches 'KV' any more.
    database.execute(QStringLiteral("UPDATE swwks SET indprg = 'ZA' WHERE indprg = 'KV'"));
}

void storeOptionsAtExit(const QString &databaseName, const WorkingState &state)
{
    core::RegParProgSave(QStringLiteral("Baza"), databaseName);
    for (const auto &[name, value] : state.optionsToStore())
        core::RegParProgSave(name, value);
    // Comes last, because it passes on what the calls above have put into the cache.
    core::RegParProgSaveAll();
}

}  // namespace kv::shell
