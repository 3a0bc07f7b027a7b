/*
 * Switches the main window's commands, toolbar buttons and two combos through the command set that
 * mainCommands() returns. The user and the chosen database are read afresh through CurrentUser()
 * and databaseChooser() at each call that needs them, so the commands follow a change of either
 * only when these functions are called again. MenuBaseEnable ends in UserCommandsEnable, which
 * narrows what was just switched on, and KarMenuEnable passes a window's state on to printing,
 * sums and filters.
 */
#include "core/menuswitch.h"

#include "core/commands.h"
#include "core/currentuser.h"
#include "core/mainlink.h"
#include "core/rights.h"

#include <QStringList>

namespace kv::core {

namespace {

// The list mixes commands open to every user with administration commands; UserCommandsEnable
// sorts them out after the list goes on.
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

// Nearly all of these are in databaseCommands as well; mnuBazaLista is not, so closing the
// database through MenuBaseEnable(false) does not touch it.
const QStringList &adminCommands()
{
    static const QStringList names{
        QStringLiteral("mnuBazaZab"),     QStringLiteral("mnuBazaUzyt"),   QStringLiteral("mnuBazaLista"),
        QStringLiteral("mnuNarzOdtworz"), QStringLiteral("mnuNarzArchiw"), QStringLiteral("mnuNarzZapisz"),
        QStringLiteral("mnuNarzDefrag"),  QStringLiteral("mnuNarzNapraw"), QStringLiteral("mnuNarzImport"),
    };
    return names;
}

// These follow the user's right to change records, not the open database: MenuBaseEnable(false)
// leaves them alone.
const QStringList &recordCommands()
{
    static const QStringList names{QStringLiteral("mnuRSNowy"), QStringLiteral("mnuRSPopraw"),
                                   QStringLiteral("mnuRSUsun")};
    return names;
}

void setEnabled(const QStringList &names, bool enabled)
{
    CommandSet &commands = mainCommands();
    for (const QString &name : names)
        commands.setEnabled(name, enabled);
}

}  // namespace

void MenuBaseEnable(bool enabled)
{
    CommandSet &commands = mainCommands();
    setEnabled(databaseCommands(), enabled);
    commands.setAllToolButtonsEnabled(enabled);
    commands.setEnabled(QStringLiteral("cmbBaza"), enabled);
    commands.setEnabled(QStringLiteral("cmbOkres"), enabled);
    // Switching the database commands on must not hand a user more than the user's rights, nor
    // give the administration commands to nobody when no user is logged in.
    if (enabled)
        UserCommandsEnable();
}

void KarMenuEnable(bool enabled, bool sumsShown)
{
    setEnabled({QStringLiteral("mnuKarZnajdz"), QStringLiteral("mnuEdycjaZaznaczWiersze"),
                QStringLiteral("mnuEdycjaKopiujWiersze"), QStringLiteral("mnuEdycjaKopiujAdres")},
               enabled);
    PrintEnable(enabled);
    SumEnable(enabled, sumsShown);
    FilterEnable(enabled);
}

// The order of the two tests is the rule: the level is tested last and so overrides both a
// read-only answer and enabled = false. With "P+W", PrintEnable(false) therefore still ends with
// printing on.
void PrintEnable(bool enabled)
{
    bool value = enabled;
    if (UserReadOnly(QString(), 1))
        value = false;
    if (CurrentUser().Poziom == u"P+W")
        value = true;
    CommandSet &commands = mainCommands();
    commands.setEnabled(QStringLiteral("mnuBazaDrukuj"), value);
    commands.setEnabled(QStringLiteral("mnuRSDrukuj"), value);
    commands.setToolButtonsEnabled(QStringLiteral("Drukuj..."), value);
}

void FilterEnable(bool enabled)
{
    CommandSet &commands = mainCommands();
    commands.setEnabled(QStringLiteral("mnuKarFiltr"), enabled);
    commands.setEnabled(QStringLiteral("mnuRSFiltr"), enabled);
    commands.setToolButtonsEnabled(QStringLiteral("Filtr..."), enabled);
}

void SumEnable(bool enabled, bool tick)
{
    CommandSet &commands = mainCommands();
    const QString tip = QStringLiteral("Sumuj");
    for (const QString &name : {QStringLiteral("mnuKarSumuj"), QStringLiteral("mnuRSSumuj")}) {
        commands.setEnabled(name, enabled);
        // A tick asked for while the sums are off is dropped, so a disabled command never keeps
        // its check mark from here.
        commands.setChecked(name, enabled && tick);
    }
    commands.setToolButtonsEnabled(tip, enabled);
    if (!enabled)
        commands.setToolButtonsPressed(tip, false);
}

void UserCommandsEnable()
{
    const CurrentUserRecord &user = CurrentUser();
    // An administrator loses these commands while the chooser's text contains "Replika" in exactly
    // this case, wherever it stands in the text.
    const bool admin = user.Admin && !databaseChooser().currentText().contains(QStringLiteral("Replika"));
    setEnabled(adminCommands(), admin);
    setEnabled(recordCommands(), !UserReadOnly(QString(), 0));
    if (UserCanPrint()) {
        mainCommands().setEnabled(QStringLiteral("mnuRaport"), true);
    } else {
        // This runs after MenuBaseEnable has switched on every toolbar button, so it also takes
        // the print button back.
        PrintEnable(false);
        mainCommands().setEnabled(QStringLiteral("mnuRaport"), false);
    }
}

}  // namespace kv::core
