#pragma once

// The working state: the active register of each document kind and the active month. The user
// chooses them in the main window's cool bar; these routines turn the choices into four register
// records and two numbers, keep them across runs through the options cache and tell the open
// windows when a register or the month changes. Windows read the records; only the routines
// here write them.
//
// The state knows no widgets: it fills and reads the cool bar's choosers through the Chooser
// interface, switches the main window's commands through core::CommandSet and reaches open
// windows only through the window registry and the protocols of kartoteka.h and editors.h.

#include "core/clock.h"
#include "core/command_states.h"
#include "shell/register_kind.h"
#include "shell/stored_register.h"
#include "shell/window_registry.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <utility>

class QWidget;

namespace kv::db {
class Database;
}

namespace kv::shell {

// The active correspondence register, a copy of its swrko row; Indrko 0 when there is none.
struct CorrespondenceRegister {
    qint32 Indrko = 0;
    QString nazwa;
    QString rodzaj;       // "O" incoming, "W" outgoing
    bool Roboczy = false;  // a working register: its documents may be moved to another one
    bool Poczta = false;   // postal data are recorded
    bool Odpowiedz = false;  // reply links between letters are recorded
    bool Akceptacja = false;  // entries take a receipt stamp
    bool Sprawa = false;   // entries carry a deadline and a settlement date
    bool NumEdycja = false;  // numbers may be edited by hand
    bool NumAuto = false;  // numbers are proposed automatically
    // The row as read, whole (readRegisterVersion): a write into the register compares it.
    QByteArray stored = {};
};

// The active purchase register, from swrza.
struct PurchaseRegister {
    qint32 Indrza = 0;
    QString nazwa;
    QString rodzaj;
    bool Roboczy = false;
    bool NumEdycja = false;
    bool NumAuto = false;
    QString Dokumenty;  // ids of the document kinds it takes, each followed by ";"
    bool StawkiVAT = false;
    bool termin = false;
    bool wyroznik = false;
    bool wyroznik2 = false;
    bool Zatwierdzanie = false;  // its documents are approved
    QString Indwal;              // its currency; "PLN" when the register names none
    bool WalutaDomyslna = false;  // Indwal was empty and "PLN" stands in its place
    // The row as read, whole (readRegisterVersion): a write into the register compares it.
    QByteArray stored = {};
};

// The active other-documents register, from swrup.
struct OtherRegister {
    qint32 Indrup = 0;
    QString nazwa;
    QString rodzaj;
    bool Roboczy = false;
    bool Przekaz = false;  // the department field reads "Przekazano do"
    QString Dokumenty;     // ids of the templates it takes, each followed by ";"
    bool Zatwierdzanie = false;
    bool NumEdycja = false;
    bool NumAuto = false;
    // The row as read, whole (readRegisterVersion): a write into the register compares it.
    QByteArray stored = {};
};

// The active scheduler register, from swrte and two parameters of the database.
struct SchedulerRegister {
    qint32 Indrte = 0;
    QString nazwa;
    bool NumAuto = false;
    float Godzod = 0;      // first hour of the calendar day (hours.minutes); Null gives 8
    float Godzdo = 0;      // last hour; Null gives 16
    float Godzodstep = 0;  // the hour step; Null gives 1
    qint32 TerPodRejestr = 0;  // the background register shown with this one for this user
    qint32 TerPodKolor = 1;    // how the background register's notes are coloured
    qint32 WysWiersza = 0;     // the calendar's row height; Null gives 0
    // The row as read, whole (readRegisterVersion): a write into the register compares it.
    QByteArray stored = {};
};

// One chooser of the cool bar: entries of a code and a text. The main window implements it
// over its combos. Setting the value from here never raises the combo's change.
class Chooser {
public:
    virtual ~Chooser() = default;
    virtual void clear() = 0;
    virtual void addEntry(const QString &code, const QString &text) = 0;
    // The code of the chosen entry; empty when nothing is chosen.
    virtual QString value() const = 0;
    // Chooses the entry with that code; a code no entry has chooses nothing.
    virtual void setValue(const QString &code) = 0;
    // The codes of the entries, in their order.
    virtual QStringList codes() const = 0;
};

// The choosers the working state fills; any may be missing.
struct Choosers {
    Chooser *kor = nullptr;    // cmbKorRejestr
    Chooser *zak = nullptr;    // cmbZakRejestr
    Chooser *upo = nullptr;    // cmbUpoRejestr
    Chooser *ter = nullptr;    // cmbTerRejestr
    Chooser *period = nullptr;  // cmbOkres: code "m.yyyy", text "mm.yyyy", newest first
};

// The user the state works for: the symbol (dboso.Indoso) and the rights level ("E+W", "EDW",
// "P+W", "P").
struct WorkingUser {
    QString Indoso;
    QString Poziom;
};

// The option names under which the choices are kept in the options cache.
inline constexpr const char16_t *kOptCorrespondenceRegister = u"Rejestr korespondencji";
inline constexpr const char16_t *kOptPurchaseRegister = u"Rejestr zakupow";
inline constexpr const char16_t *kOptOtherRegister = u"Rejestr dokumentów innych";
inline constexpr const char16_t *kOptSchedulerRegister = u"Rejestr terminarzy";
inline constexpr const char16_t *kOptMonth = u"Miesiac";
inline constexpr const char16_t *kOptYear = u"Rok";

// The main window's commands that a rights level with "D" switches off.
QList<QString> setupCommandNames();

class WorkingState {
public:
    // ---- the state the windows read ----
    CorrespondenceRegister KorRejestr;
    PurchaseRegister ZakRejestr;
    OtherRegister UpoRejestr;
    SchedulerRegister TerRejestr;
    qint16 AktMiesiac = 0;  // 1 to 12; 0 with AktRok 0: no month chosen
    qint16 AktRok = 0;
    bool ProgramKP = false;  // the database holds the suite's program "KP"

    // ---- what the state works with ----
    // The creator sets them (the main window: the session's database and user, its own commands
    // and window registry). One left unset means none: no database (a database that is not open
    // means none too), command states kept only in the state, no open windows, no user.
    void setDatabase(db::Database *database) { m_database = database; }
    void setChoosers(const Choosers &choosers) { m_choosers = choosers; }
    void setCommands(core::CommandSet *commands) { m_commands = commands; }
    void setWindows(WindowRegistry *windows) { m_windows = windows; }
    // The user the state works for.
    void setUserSource(std::function<WorkingUser()> source) { m_user = std::move(source); }
    // The options the program remembers during a run (the registers and month chosen last); an
    // option it does not give is empty.
    void setOptionSource(std::function<QString(const QString &name)> source) { m_option = std::move(source); }
    // The program's clock: the month chooser proposes today's month when no month is remembered.
    void setClock(const core::Clock *clock) { m_clock = clock; }
    // Reloads the scheduler settings (run after a database opened and when note statuses or
    // kinds were edited while the scheduler list is open).
    void setTerminarzKeyOpen(std::function<void()> reload) { m_terminarzKeyOpen = std::move(reload); }
    // Called after a database was opened: the report style of the earlier company is dropped.
    void setReportStyleReset(std::function<void()> reset) { m_reportStyleReset = std::move(reset); }

    // ---- the routines ----
    // After a database was opened: ProgramKP, the register choosers for the user, the month
    // chooser with the stored month, the four registers and the month. Nothing is reported.
    void PoOtwarciuBazy();
    // Fills the three register choosers with the registers not excluded for the user and
    // chooses the stored ones; then the scheduler chooser (WypelnijTerRejestry). Loads nothing.
    void PrzywrocRejestry();
    // Fills the correspondence chooser again after its registers were written, keeping the
    // register chosen (when it still exists). Loads nothing.
    void fillCorrespondenceRegisters();
    // Fills the scheduler chooser with the public registers and the user's own and chooses the
    // stored one. The user's symbol must be a whole entry of a register's ";"-separated list.
    void WypelnijTerRejestry();
    // Fills the four register choosers again with the registers as the database holds them now
    // (another user may have made, renamed or deleted one, or changed which the user may see),
    // each keeping its register chosen, whose record is read again as stored. A chooser whose
    // choice had to change (its register is gone, or it had none) makes the register now chosen
    // the active one, as a choice of the user's. `keptOpen`: an editor whose save found its
    // register deleted; it is neither closed nor laid out for the register that becomes active,
    // and keeps what was typed in it.
    void refreshRegisterChoosers(const QWidget *keptOpen = nullptr);
    // The user chose a register in the kind's chooser: the chooser is filled again with the
    // registers as stored, their names as they are now, keeping the choice, and the register
    // chosen becomes the active one. False where the register chosen is no longer stored:
    // the chooser offers it no more, and the register it chose in its place became the active one.
    bool registerChosen(RegisterKind kind);
    // Fills the month chooser from dboko, newest first, after an empty entry, and chooses the
    // stored month.
    void fillPeriods();
    // What became of the kind's active register since it was read, its row read by its id:
    // another user may have deleted it since it was chosen, or deleted it and made another under
    // its id, or saved it. AsTaken without a database or where the read fails, so that the
    // command goes on as before.
    RegisterFate activeRegisterFate(RegisterKind kind) const;

    // The four loaders, and all four in turn. Each reads the register chosen in its chooser;
    // a register without a row or with an empty numbering template gives id 0. A failing read
    // is reported under the loader's name.
    void OdczytRejestry();
    void OdczytKorRejestr();
    void OdczytZakRejestr();
    void OdczytUpoRejestr();
    void OdczytTerRejestr();

    // A register chooser changed, or a register was edited, or a period was closed. The
    // kind's open editor closes first through its own closing (the other-documents editor is
    // laid out again afterwards instead); when it refuses, the change stops, the chooser goes
    // back to the register still active and the result is false. Otherwise the register is
    // reloaded and the kind's list windows and parameters dialog are told.
    bool ZmianaKorRejestr();
    bool ZmianaZakRejestr();
    bool ZmianaUpoRejestr();
    bool ZmianaTerRejestr();

    // Reads the month chooser into AktMiesiac and AktRok ("m.yyyy"; anything else is no month).
    void OdczytOkres();
    // The month chooser changed: OdczytOkres, then MonthChange to every loaded window tagged
    // "kartoteka", also when the month is the same as before.
    void periodChanged();

    // Switches the set-up commands (setupCommandNames) on unless the user's level holds "D"; the
    // register wizards also stay off for a view-only level ("P").
    void UstawUprawnienia();
    // A user was applied (login, user change, database switch): while a database is open the
    // registers allowed to the user are chosen again and reloaded; then UstawUprawnienia. The
    // main window runs it from core::MainWindowLink::userApplied.
    void afterUserSet();
    // A dictionary entry was saved or deleted (table name in any case).
    void ZmianaSlownika(const QString &table);

    // Closes every open document and record editor through its own closing, newest first;
    // false when one refused (Cancel), and then the ones after it stay open.
    bool closeEditors();

    // The values stored at exit: the four register ids, "Miesiac" and "Rok", in this order.
    QList<std::pair<QString, QString>> optionsToStore() const;

    // The user, through the user source (empty without one).
    WorkingUser user() const;
    // The window registry it was given (its windows and the hooks of the register guards); an
    // empty one of its own when none was given.
    WindowRegistry &windows() const;

private:
    QString option(const char16_t *name) const;
    QDate today() const;
    db::Database *database() const;
    core::CommandSet &commands() const;
    bool closeEditor(const QString &name);
    static bool chooseAgain(Chooser *chooser, qint32 id);
    Chooser *chooserOf(RegisterKind kind) const;
    // Fills the kind's chooser again keeping its choice; false where the choice had to change.
    bool refillKeepingChoice(RegisterKind kind);
    bool changeRegister(RegisterKind kind);

    db::Database *m_database = nullptr;
    Choosers m_choosers;
    core::CommandSet *m_commands = nullptr;
    WindowRegistry *m_windows = nullptr;
    mutable core::CommandStates m_ownCommands;
    mutable WindowRegistry m_noWindows;
    std::function<WorkingUser()> m_user;
    std::function<QString(const QString &name)> m_option;
    const core::Clock *m_clock = nullptr;
    std::function<void()> m_terminarzKeyOpen;
    std::function<void()> m_reportStyleReset;
    // The editor refreshRegisterChoosers leaves open as it is.
    const QWidget *m_keptOpen = nullptr;
};

// Does nothing: the editors call it after a save, the purchase list after a delete.
inline void PoZapisieDokumentu() {}

}  // namespace kv::shell
