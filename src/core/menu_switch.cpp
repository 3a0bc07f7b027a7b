/*
 * Sets the main window's commands and toolbar buttons to match the open database, the active list
 * window and the user's rights. The functions keep no state of their own: they write to the
 * session's command set, so where two of them touch the same command the later call wins.
 * MenuBaseEnable therefore switches its whole list first and lets UserCommandsEnable withdraw what
 * the rights forbid. The list windows' functions hand their state on to PrintEnable, SumEnable and
 * FilterEnable.
 */
#include "core/menu_switch.h"

#include "core/commands.h"
#include "core/current_user.h"
#include "core/main_link.h"
#include "core/rights.h"
#include "core/session.h"

#include <QStringList>

namespace kv::core {

namespace {

// Eight of these names are also in adminCommands, so after this list goes on they stay on for
// everyone until UserCommandsEnable has run.
const QStringList &databaseCommands()
{
    static const QStringList names{
        QStringLiteral("mnuBazaNazwa"),   QStringLiteral("mnuNarzArchiw"),    QStringLiteral("mnuNarzDefrag"),
        QStringLiteral("mnuNarzNapraw"),  QStringLiteral("mnuNarzOdtworz"),   QStringLiteral("mnuNarzZapisz"),
        QStringLiteral("mnuNarzImport"),  QStringLiteral("mnuBazaDrukuj"),    QStringLiteral("mnuBazaUzyt"),
        QStringLiteral("mnuBazaZab"),     QStringLiteral("mnuBazaUstawStyl"), QStringLiteral("mnuNarzZmienUzyt"),
        QStringLiteral("mnuKartoteka"),   QStringLiteral("mnuSlownik"),       QStringLiteral("mnuNarzedzia"),
        QStringLiteral("mnuRaport"),
    };
    return names;
}

// mnuBazaLista is the one name that databaseCommands lacks, so MenuBaseEnable(false) leaves it as
// it was.
const QStringList &adminCommands()
{
    static const QStringList names{
        QStringLiteral("mnuBazaZab"),     QStringLiteral("mnuBazaUzyt"),   QStringLiteral("mnuBazaLista"),
        QStringLiteral("mnuNarzOdtworz"), QStringLiteral("mnuNarzArchiw"), QStringLiteral("mnuNarzZapisz"),
        QStringLiteral("mnuNarzDefrag"),  QStringLiteral("mnuNarzNapraw"), QStringLiteral("mnuNarzImport"),
    };
    return names;
}

const QStringList &recordCommands()
{
    static const QStringList names{QStringLiteral("mnuRSNowy"), QStringLiteral("mnuRSPopraw"),
                                   QStringLiteral("mnuRSUsun")};
    return names;
}

void setEnabled(CommandSet &commands, const QStringList &names, bool enabled)
{
    for (const QString &name : names)
        commands.setEnabled(name, enabled);
}

}  // namespace

// With false the rights are not consulted, and the record commands, which are not in the database
// list, keep their state.
void MenuBaseEnable(Session &session, bool enabled)
{
    CommandSet &commands = session.mainCommands();
    setEnabled(commands, databaseCommands(), enabled);
    commands.setAllToolButtonsEnabled(enabled);
    commands.setEnabled(QStringLiteral("cmbBaza"), enabled);
    commands.setEnabled(QStringLiteral("cmbOkres"), enabled);
    // Switching the database commands on must not hand a user more than the user's rights, nor
    // give the administration commands to nobody when no user is logged in.
    if (enabled)
        UserCommandsEnable(session);
}

void KarMenuEnable(Session &session, bool enabled, bool sumsShown)
{
    CommandSet &commands = session.mainCommands();
    setEnabled(commands, {QStringLiteral("mnuKarZnajdz"), QStringLiteral("mnuEdycjaZaznaczWiersze"),
                QStringLiteral("mnuEdycjaKopiujWiersze"), QStringLiteral("mnuEdycjaKopiujAdres")},
               enabled);
    PrintEnable(session, enabled);
    SumEnable(commands, enabled, sumsShown);
    FilterEnable(commands, enabled);
}

void RecordListMenuEnable(Session &session, bool enabled)
{
    CommandSet &commands = session.mainCommands();
    setEnabled(commands, {QStringLiteral("mnuKarZnajdz"), QStringLiteral("mnuEdycjaZaznaczWiersze"),
                QStringLiteral("mnuEdycjaKopiujWiersze"), QStringLiteral("mnuEdycjaKopiujAdres")},
               enabled);
    SumEnable(commands, false, false);
    // When the window comes on for a view-only user, PrintEnable is not called and the print
    // commands keep the state they had. Going off always reaches it.
    if (!enabled || !UserReadOnly(session.rights(), QString(), 0))
        PrintEnable(session, enabled);
    FilterEnable(commands, enabled);
}

bool PrintAllowed(Session &session)
{
    return !UserReadOnly(session.rights(), QString(), 1) || session.user.Poziom == u"P+W";
}

// For example, enabled = false with the level "P+W" gives true, while enabled = true for a
// read-only user of another level gives false.
void PrintEnable(Session &session, bool enabled)
{
    // The level "P+W" keeps printing on without a window.
    const bool value = session.user.Poziom == u"P+W" || (enabled && PrintAllowed(session));
    CommandSet &commands = session.mainCommands();
    commands.setEnabled(QStringLiteral("mnuBazaDrukuj"), value);
    commands.setEnabled(QStringLiteral("mnuRSDrukuj"), value);
    commands.setToolButtonsEnabled(QStringLiteral("Drukuj..."), value);
}

void FilterEnable(CommandSet &commands, bool enabled)
{
    commands.setEnabled(QStringLiteral("mnuKarFiltr"), enabled);
    commands.setEnabled(QStringLiteral("mnuRSFiltr"), enabled);
    commands.setToolButtonsEnabled(QStringLiteral("Filtr..."), enabled);
}

void SumEnable(CommandSet &commands, bool enabled, bool tick)
{
    const QString tip = QStringLiteral("Sumuj");
    for (const QString &name : {QStringLiteral("mnuKarSumuj"), QStringLiteral("mnuRSSumuj")}) {
        commands.setEnabled(name, enabled);
        // The tick counts only together with enabled: SumEnable(commands, false, true) still
        // clears both check marks.
        commands.setChecked(name, enabled && tick);
    }
    commands.setToolButtonsEnabled(tip, enabled);
    // Switching on leaves the button's pressed state alone; only switching off changes it.
    if (!enabled)
        commands.setToolButtonsPressed(tip, false);
}

void UserCommandsEnable(Session &session)
{
    CommandSet &commands = session.mainCommands();
    const RightsContext rights = session.rights();
    // The word is looked for anywhere in the chooser's text and with its exact case, so an entry
    // such as "Replika 2" keeps the administration commands off even for an administrator.
    const bool admin =
        session.user.Admin && !session.databaseChooser().currentText().contains(QStringLiteral("Replika"));
    setEnabled(commands, adminCommands(), admin);
    setEnabled(commands, recordCommands(), !UserReadOnly(rights, QString(), 0));
    // A user who can print gets only mnuRaport here; the print commands stay as the database
    // switch or the active window left them.
    if (UserCanPrint(rights)) {
        commands.setEnabled(QStringLiteral("mnuRaport"), true);
    } else {
        PrintEnable(session, false);
        commands.setEnabled(QStringLiteral("mnuRaport"), false);
    }
}

}  // namespace kv::core
