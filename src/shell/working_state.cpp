/*
 * Keeps the active registers, the month and the menu rights in step with the database, the
 * choosers and the open windows. Choosers are filled from the register tables, less what the user
 * may not choose; a loader then takes the id from its chooser and reads that row into the
 * register's fields, and the kind's windows are told. The choosers must therefore be filled and
 * set before a loader runs. Where a change closes an editor, this comes before the fields are
 * overwritten, and a cancelled question normally puts the chooser back instead. Failures while
 * filling leave shorter lists; failures while loading are shown.
 */
#include "shell/working_state.h"

#include "core/base_db.h"
#include "core/commands.h"
#include "core/error_report.h"
#include "core/sys_reg.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"
#include "shell/editors.h"
#include "shell/kartoteka.h"
#include "shell/numbering.h"
#include "shell/stored_register.h"
#include "shell/window_registry.h"

#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>
#include <exception>
#include <optional>

namespace kv::shell {

namespace {

// The leading whole number of a text, 0 when it has none (as the options store ids).
qint64 leadingNumber(const QString &text)
{
    // Text after the digits is ignored: " 12ab" gives 12 and "-7.5" gives -7. A lone sign, no
    // digits or a number too large for 64 bits fails the conversion and gives 0.
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t.at(end) == u'-' || t.at(end) == u'+'))
        ++end;
    while (end < t.size() && t.at(end).isDigit())
        ++end;
    bool ok = false;
    const qint64 value = t.left(end).toLongLong(&ok);
    return ok ? value : 0;
}

// The id chosen in a register chooser; nothing when none is chosen.
std::optional<qint32> chosenId(const Chooser *chooser)
{
    if (chooser == nullptr)
        return std::nullopt;
    const QString code = chooser->value().trimmed();
    // The conversion must take the whole code, unlike leadingNumber: "12a" counts as no choice
    // here, not as register 12.
    bool ok = false;
    const qint32 id = code.toInt(&ok);
    if (code.isEmpty() || !ok)
        return std::nullopt;
    return id;
}

NumberingReport reportToErrorShow()
{
    // The numbering code hands over a db::Error as a value, while core::errorInfo takes an
    // exception pointer, so the error is wrapped first. The lambda captures nothing, so the report
    // may be copied or outlive this call.
    NumberingReport report;
    report.error = [](const QString &procedure, const db::Error &error) {
        core::ErrorShow(core::errorInfo(std::make_exception_ptr(error)), procedure);
    };
    return report;
}

// The ids of a "WYK" parameter ("3,7,"): whole numbers only, anything else is skipped.
QSet<qint32> excludedIds(const QString &list)
{
    // "3,,x,7," gives {3, 7}; an empty parameter gives an empty set, which excludes nothing.
    QSet<qint32> ids;
    for (const QString &part : list.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint32 id = part.trimmed().toInt(&ok);
        if (ok)
            ids.insert(id);
    }
    return ids;
}

// True when the symbol is a whole entry of a ";"-separated list of user symbols.
bool symbolListed(const QString &list, const QString &symbol)
{
    // An empty symbol matches no entry, so without a user symbol a private register is not
    // offered. Entries are compared whole and without regard to case: in "AB; cd" the symbol "CD"
    // is found and "A" is not.
    const QString wanted = symbol.trimmed();
    if (wanted.isEmpty())
        return false;
    for (const QString &entry : list.split(u';', Qt::SkipEmptyParts)) {
        if (entry.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Tells the kind's list windows and its parameters dialog that the register changed.
void notifyRegisterChange(const WindowRegistry &windows, const QStringList &lists, const QString &dialog,
                          qint32 id)
{
    // The walk goes over a copy of the list, so a window that opens or closes while another is
    // being told does not disturb it. The copy's pointers turn null when their window is
    // destroyed, hence the test in each step.
    for (const LoadedWindow &entry : windows.windows()) {
        if (entry.window.isNull())
            continue;
        if (lists.contains(entry.name)) {
            if (auto *list = dynamic_cast<Kartoteka *>(entry.window.data()))
                list->RejestrChange();
        } else if (entry.name == dialog) {
            // The dialog gets the id before it is told of the change, so that it does not react
            // while still holding the former register.
            if (auto *params = dynamic_cast<RegisterParamsDialog *>(entry.window.data())) {
                params->setNumRejestr(id);
                params->RejestrChange();
            }
        }
    }
}

// A chooser that offers registers with none chosen (none remembered, or the remembered one is
// gone) chooses the first, so that no list opens on no register while registers exist.
void chooseFirstWhenNone(Chooser *chooser)
{
    if (chooser == nullptr || !chooser->value().isEmpty())
        return;
    // Empty codes are passed over because the period chooser starts with a blank entry. With
    // nothing but blank entries the chooser stays without a choice.
    for (const QString &code : chooser->codes()) {
        if (!code.isEmpty()) {
            chooser->setValue(code);
            return;
        }
    }
}

// The month chooser with no month chosen takes today's month when it is defined, else the
// newest period (the periods come newest first).
void chooseMonthWhenNone(Chooser *chooser, const QDate &today)
{
    if (chooser == nullptr || !chooser->value().isEmpty())
        return;
    const QStringList codes = chooser->codes();
    // The code must have the form fillPeriods gives its entries, with no leading zero: May 2024 is
    // "5.2024". Without a clock the date is invalid and the test below leaves today's month out.
    const QString current = QString::number(today.month()) + u'.' + QString::number(today.year());
    if (today.isValid() && codes.contains(current)) {
        chooser->setValue(current);
        return;
    }
    chooseFirstWhenNone(chooser);
}

// Ties a chooser to its table, key column and remembered option. The table and key go into the SQL
// as they stand, so they must be literals. Only PrzywrocRejestry reads the option name; a refill
// keeps the chooser's own value. The chooser may be null and is tested before filling.
struct RegisterChooserDef {
    Chooser *chooser;
    const char *table;
    const char *key;
    const char16_t *optionName;
};

}  // namespace

// UstawUprawnienia walks this list. The prefix "mnuNarzKre" puts a command under its stricter
// wizard rule, so the spelling of a name added here decides which rule applies to it.
QList<QString> setupCommandNames()
{
    return {
        QStringLiteral("mnuSloFormyPlat"),   QStringLiteral("mnuSloGrupyKon"),
        QStringLiteral("mnuSloGrupyPKon"),   QStringLiteral("mnuSloKomorki"),
        QStringLiteral("mnuSloDokZak"),      QStringLiteral("mnuSloStatter"),
        QStringLiteral("mnuSloStawkiVAT"),   QStringLiteral("mnuSloSzaUpo"),
        QStringLiteral("mnuSloWyrozniki"),   QStringLiteral("mnuSloTerPlat"),
        QStringLiteral("mnuNarzKreDokzak"),  QStringLiteral("mnuNarzKreKoresp"),
        QStringLiteral("mnuNarzKreTermin"),  QStringLiteral("mnuNarzKreUpowaz"),
        QStringLiteral("mnuParRejestr"),
    };
}

db::Database *WorkingState::database() const
{
    // A database that is set but closed counts as none, so callers need to test only the pointer
    // they get.
    return m_database != nullptr && m_database->isOpen() ? m_database : nullptr;
}

core::CommandSet &WorkingState::commands() const
{
    // Without an assigned set the object works on its own one, so callers can enable commands
    // without a null test.
    return m_commands != nullptr ? *m_commands : m_ownCommands;
}

WindowRegistry &WorkingState::windows() const
{
    return m_windows != nullptr ? *m_windows : m_noWindows;
}

WorkingUser WorkingState::user() const
{
    // The user is asked for at each call and not kept, so the steps that follow a change of user
    // work with the new symbol and level.
    return m_user ? m_user() : WorkingUser{};
}

// Without a clock this is an invalid date, which chooseMonthWhenNone tests for.
QDate WorkingState::today() const { return m_clock ? m_clock->today() : QDate(); }

QString WorkingState::option(const char16_t *name) const
{
    return m_option ? m_option(QString::fromUtf16(name)) : QString();
}

void WorkingState::afterUserSet()
{
    if (database() != nullptr) {
        // The ids must be noted before the reload overwrites them, in the order the indexes 0 to 3
        // below rely on. Only a kind whose id differs afterwards is announced: with Indrko 3
        // before and 5 after, the correspondence windows are told; with 3 both times they are left
        // alone.
        const qint32 before[] = {KorRejestr.Indrko, ZakRejestr.Indrza, UpoRejestr.Indrup, TerRejestr.Indrte};
        // The choosers go first: the loaders on the next line take their ids from them.
        PrzywrocRejestry();
        OdczytRejestry();
        // Open lists must not go on showing a register the new user may not choose.
        if (KorRejestr.Indrko != before[0])
            notifyRegisterChange(windows(), {QStringLiteral("karKVKOR")}, QStringLiteral("dlgParRejKor"),
                                 KorRejestr.Indrko);
        if (ZakRejestr.Indrza != before[1])
            notifyRegisterChange(windows(), {QStringLiteral("karZADOK")}, QStringLiteral("dlgParRejZak"),
                                 ZakRejestr.Indrza);
        if (UpoRejestr.Indrup != before[2]) {
            notifyRegisterChange(windows(), {QStringLiteral("karKVUPO")}, QStringLiteral("dlgParRejUpo"),
                                 UpoRejestr.Indrup);
            // An open other document is laid out again for the register now active, as after a
            // change of the chooser.
            if (auto *editor = windows().findAs<DocumentEditor>(QStringLiteral("dokKVUPO")))
                editor->RejestrChange();
        }
        if (TerRejestr.Indrte != before[3]) {
            // An open note goes through its own closing, as after a change of the chooser; the
            // user may keep it open (Cancel), its register stays its own.
            closeEditor(QStringLiteral("dokKVTER"));
            // The result is not used: the scheduler fields already hold the new register, so a
            // refusal cannot hold the change back here as it does in ZmianaTerRejestr.
            notifyRegisterChange(windows(), {QStringLiteral("karKVTER"), QStringLiteral("karTETER")},
                                 QStringLiteral("dlgParRejTer"), TerRejestr.Indrte);
        }
    }
    // Runs without a database too, since the rights depend only on the user's level.
    UstawUprawnienia();
}

// ---- after a database was opened ----

void WorkingState::PoOtwarciuBazy()
{
    ui::BusyCursor busy;
    // Reset first, so that the answer for an earlier database does not survive when none is open
    // now.
    ProgramKP = false;
    if (db::Database *db = database())
        ProgramKP = core::BaseProgramCheck(*db, QStringLiteral("KP"));
    // All choosers, the period one included, are filled and set before the loaders below read
    // them. In the other order the loaders would take ids chosen for the former database.
    PrzywrocRejestry();
    fillPeriods();
    OdczytKorRejestr();
    OdczytZakRejestr();
    OdczytUpoRejestr();
    OdczytTerRejestr();
    OdczytOkres();
    // Both callbacks are optional and run last, when the registers and the month are already
    // loaded.
    if (m_terminarzKeyOpen)
        m_terminarzKeyOpen();
    if (m_reportStyleReset)
        m_reportStyleReset();
}

namespace {

// Fills a register chooser with the registers of the table not excluded for the user.
void fillRegisterChooser(db::Database *db, const RegisterChooserDef &def, const QString &symbol)
{
    // Emptied before the database is tested, so without one the chooser offers nothing instead of
    // old entries. The caller has made sure that the chooser is not null.
    def.chooser->clear();
    if (db == nullptr)
        return;
    try {
        const QString table = QString::fromLatin1(def.table);
        // The parameter name joins "WYK", the user's symbol and the table: for user "AB" and swrko
        // it is "WYKABswrko". If it holds "3,7,", registers 3 and 7 are left out of the chooser.
        const QSet<qint32> excluded = excludedIds(core::BaseParRead(*db, QStringLiteral("WYK") + symbol + table, QString()));
        // Table and key come from the fixed list of the callers.
        db::Recordset rs = db->openRecordset(QStringLiteral("SELECT ") + QString::fromLatin1(def.key) +
                                             QStringLiteral(", nazwa FROM ") + table + QStringLiteral(" ORDER BY nazwa"));
        for (; !rs.eof(); rs.moveNext()) {
            const qint32 id = rs.field(0).toInt();
            if (!excluded.contains(id))
                def.chooser->addEntry(QString::number(id), rs.field(1).toString());
        }
    } catch (const db::Error &) {
        // The chooser keeps what it holds so far; the kind then has fewer choices.
        core::ErrorSkipped(QStringLiteral("PrzywrocRejestry:") + QString::fromLatin1(def.table));
    }
}

// Fills the chooser again after its registers were written, keeping the register chosen.
void refillRegisterChooser(db::Database *db, const RegisterChooserDef &def, const QString &symbol)
{
    if (def.chooser == nullptr)
        return;
    // Taken before the fill, which empties the chooser. Only the chooser is brought up to date
    // here; when the choice changes, loading the register is up to the caller.
    const QString chosen = def.chooser->value();
    fillRegisterChooser(db, def, symbol);
    def.chooser->setValue(chosen);
    chooseFirstWhenNone(def.chooser);
}

}  // namespace

// Sets the choosers from the stored options, whatever they show at the moment. The register fields
// are not touched, so a loader has to follow.
void WorkingState::PrzywrocRejestry()
{
    const RegisterChooserDef defs[] = {
        {m_choosers.kor, "swrko", "Indrko", kOptCorrespondenceRegister},
        {m_choosers.zak, "swrza", "Indrza", kOptPurchaseRegister},
        {m_choosers.upo, "swrup", "Indrup", kOptOtherRegister},
    };
    const QString symbol = user().Indoso;
    for (const RegisterChooserDef &def : defs) {
        if (def.chooser == nullptr)
            continue;
        fillRegisterChooser(database(), def, symbol);
        // The option goes through a number so that it matches the codes, which are plain decimal
        // ids: " 12" becomes "12". A missing or unreadable option becomes "0".
        def.chooser->setValue(QString::number(leadingNumber(option(def.optionName))));
        chooseFirstWhenNone(def.chooser);
    }
    // The scheduler registers are handled apart because they are offered by kind and owner, not by
    // an exclusion list.
    WypelnijTerRejestry();
}

void WorkingState::fillCorrespondenceRegisters()
{
    // Refills the chooser only; KorRejestr keeps what was loaded before.
    refillRegisterChooser(database(), {m_choosers.kor, "swrko", "Indrko", kOptCorrespondenceRegister}, user().Indoso);
}

namespace {

// Fills the scheduler chooser with the public registers and the user's own.
void fillSchedulerChooser(db::Database *db, Chooser &chooser, const QString &symbol)
{
    chooser.clear();
    if (db == nullptr)
        return;
    try {
        // Ordered by id, not by name as the other kinds are, so the fallback to the first entry
        // takes the lowest id the user may see.
        db::Recordset rs =
            db->openRecordset(QStringLiteral("SELECT Indrte, nazwa, rodzaj, Indoso FROM swrte ORDER BY Indrte"));
        for (; !rs.eof(); rs.moveNext()) {
            // A register of kind "P", in either case, is offered to everyone. Any other is offered
            // only if its Indoso list names the user: "AB;CD" admits "CD".
            const bool publicRegister = rs.field(2).toString().trimmed().compare(u"P", Qt::CaseInsensitive) == 0;
            if (publicRegister || symbolListed(rs.field(3).toString(), symbol))
                chooser.addEntry(QString::number(rs.field(0).toInt()), rs.field(1).toString());
        }
    } catch (const db::Error &) {
        core::ErrorSkipped(QStringLiteral("WypelnijTerRejestry"));
    }
}

}  // namespace

void WorkingState::WypelnijTerRejestry()
{
    Chooser *chooser = m_choosers.ter;
    if (chooser == nullptr)
        return;
    fillSchedulerChooser(database(), *chooser, user().Indoso);
    // Sets the register from the stored option, which may differ from the active one;
    // ZmianaSlownika puts the active one back after this call.
    chooser->setValue(QString::number(leadingNumber(option(kOptSchedulerRegister))));
    chooseFirstWhenNone(chooser);
}

// True when the choice survived the refill. False means the chooser now shows something else and
// the fields still hold the former register, so the caller has to go on with changeRegister.
bool WorkingState::refillKeepingChoice(RegisterKind kind)
{
    const QString symbol = user().Indoso;
    Chooser *chooser = nullptr;
    // The fills capture `chooser` by reference and dereference it, so they are only prepared in
    // the switch and run after the null test below.
    std::function<void()> fill;
    switch (kind) {
    case RegisterKind::Correspondence:
        chooser = m_choosers.kor;
        fill = [&] { fillRegisterChooser(database(), {chooser, "swrko", "Indrko", kOptCorrespondenceRegister}, symbol); };
        break;
    case RegisterKind::Purchase:
        chooser = m_choosers.zak;
        fill = [&] { fillRegisterChooser(database(), {chooser, "swrza", "Indrza", kOptPurchaseRegister}, symbol); };
        break;
    case RegisterKind::OtherDocuments:
        chooser = m_choosers.upo;
        fill = [&] { fillRegisterChooser(database(), {chooser, "swrup", "Indrup", kOptOtherRegister}, symbol); };
        break;
    case RegisterKind::Scheduler:
        chooser = m_choosers.ter;
        fill = [&] { fillSchedulerChooser(database(), *chooser, symbol); };
        break;
    case RegisterKind::Cash:
        break;
    }
    // The cash kind, and a kind whose chooser is not set, count as unchanged, so no reload follows
    // from them.
    if (chooser == nullptr)
        return true;
    const QString chosen = chooser->value();
    fill();
    chooser->setValue(chosen);
    chooseFirstWhenNone(chooser);
    // If register 7 was chosen and is gone, the chooser may fall to 3 and the result is false. It
    // is also false when nothing was chosen and a first register has appeared.
    return chooser->value() == chosen;
}

// False when the kind's editor stayed open and the chooser went back to the active register, and
// for the cash kind, which has no register to change here.
bool WorkingState::changeRegister(RegisterKind kind)
{
    switch (kind) {
    case RegisterKind::Correspondence: return ZmianaKorRejestr();
    case RegisterKind::Purchase: return ZmianaZakRejestr();
    case RegisterKind::OtherDocuments: return ZmianaUpoRejestr();
    case RegisterKind::Scheduler: return ZmianaTerRejestr();
    case RegisterKind::Cash: break;
    }
    return false;
}

namespace {

// The kinds that chooserOf can give a chooser for; cash has none.
constexpr RegisterKind kChosenKinds[] = {RegisterKind::Correspondence, RegisterKind::Purchase,
                                         RegisterKind::OtherDocuments, RegisterKind::Scheduler};

}  // namespace

void WorkingState::refreshRegisterChoosers(const QWidget *keptOpen)
{
    // closeEditor refuses to close this window and does not ask. The former value returns when the
    // function ends, also by an exception, so the exemption covers only this refresh.
    const QScopedValueRollback<const QWidget *> keep(m_keptOpen, keptOpen);
    for (const RegisterKind kind : kChosenKinds) {
        // A lost choice goes through the whole change, with editors closed and windows told. A
        // choice that survived is only read again below, with no notice to the windows.
        if (!refillKeepingChoice(kind)) {
            changeRegister(kind);
            continue;
        }
        // The register still chosen is read again as stored, so that what is said of it names it
        // as the chooser now shows it.
        switch (kind) {
        case RegisterKind::Correspondence:
            if (m_choosers.kor != nullptr)
                OdczytKorRejestr();
            break;
        case RegisterKind::Purchase:
            if (m_choosers.zak != nullptr)
                OdczytZakRejestr();
            break;
        case RegisterKind::OtherDocuments:
            if (m_choosers.upo != nullptr)
                OdczytUpoRejestr();
            break;
        case RegisterKind::Scheduler:
            if (m_choosers.ter != nullptr)
                OdczytTerRejestr();
            break;
        case RegisterKind::Cash:
            break;
        }
    }
}

bool WorkingState::registerChosen(RegisterKind kind)
{
    // Noted before the refill, which can replace the choice by the first register when the chosen
    // one is gone.
    const std::optional<qint32> chosen = chosenId(chooserOf(kind));
    refillKeepingChoice(kind);
    changeRegister(kind);
    db::Database *db = database();
    // Without a database or a choice, or with the chosen register still shown after the change,
    // there is nothing to look up. Otherwise the table decides, so false tells the caller that the
    // chosen register is no longer stored.
    if (db == nullptr || !chosen || chosenId(chooserOf(kind)) == chosen)
        return true;
    try {
        return registerStored(*db, kind, *chosen);
    } catch (const db::Error &) {
        // A failed look-up counts as still stored, so that a read error is not taken for a
        // deletion.
        return true;
    }
}

Chooser *WorkingState::chooserOf(RegisterKind kind) const
{
    // Null has two meanings here: a kind without a chooser (cash), or a chooser that was not set.
    // Callers treat them alike.
    switch (kind) {
    case RegisterKind::Correspondence: return m_choosers.kor;
    case RegisterKind::Purchase: return m_choosers.zak;
    case RegisterKind::OtherDocuments: return m_choosers.upo;
    case RegisterKind::Scheduler: return m_choosers.ter;
    case RegisterKind::Cash: break;
    }
    return nullptr;
}

RegisterFate WorkingState::activeRegisterFate(RegisterKind kind) const
{
    db::Database *db = database();
    // The id and the row as loaded, by pointer into the register's own fields. Each kind must pair
    // its id with its own `stored`, or the row would be compared with another register's.
    std::pair<qint32, const QByteArray *> taken{0, nullptr};
    switch (kind) {
    case RegisterKind::Correspondence:
        taken = {KorRejestr.Indrko, &KorRejestr.stored};
        break;
    case RegisterKind::Purchase:
        taken = {ZakRejestr.Indrza, &ZakRejestr.stored};
        break;
    case RegisterKind::OtherDocuments:
        taken = {UpoRejestr.Indrup, &UpoRejestr.stored};
        break;
    case RegisterKind::Scheduler:
        taken = {TerRejestr.Indrte, &TerRejestr.stored};
        break;
    case RegisterKind::Cash:
        return RegisterFate::AsTaken;
    }
    // Id 0 means that no register of the kind is active, so there is nothing to compare.
    if (db == nullptr || taken.first <= 0)
        return RegisterFate::AsTaken;
    try {
        return registerFate(*db, kind, taken.first, *taken.second);
    } catch (const db::Error &) {
        // A failed read is noted and the register counts as unchanged, so callers do not act on a
        // change that was not established.
        core::ErrorSkipped(QStringLiteral("activeRegisterFate:") + registerTables(kind).registers);
        return RegisterFate::AsTaken;
    }
}

void WorkingState::fillPeriods()
{
    Chooser *chooser = m_choosers.period;
    if (chooser == nullptr)
        return;
    chooser->clear();
    // The blank entry stands for no month chosen. OdczytOkres turns it into month 0 and year 0.
    chooser->addEntry(QString(), QString());
    if (db::Database *db = database()) {
        try {
            db::Recordset rs = db->openRecordset(
                QStringLiteral("SELECT Miesiac, Rok FROM dboko ORDER BY Rok DESC, Miesiac DESC"));
            for (; !rs.eof(); rs.moveNext()) {
                const int month = rs.field(0).toInt();
                const int year = rs.field(1).toInt();
                // The code has no leading zero and the label has one: March 2024 is stored as
                // "3.2024" and shown as "03.2024". Options and today's month are matched against
                // the code.
                chooser->addEntry(QString::number(month) + u'.' + QString::number(year),
                                  QStringLiteral("%1.%2").arg(month, 2, 10, QChar(u'0')).arg(year));
            }
        } catch (const db::Error &) {
            core::ErrorSkipped(QStringLiteral("WypelnijOkresy"));
        }
    }
    // Month and year are separate options joined into a code: "5" and "2024" give "5.2024". If
    // that leaves nothing chosen, the next line falls back to today's month or the newest period.
    chooser->setValue(option(kOptMonth) + u'.' + option(kOptYear));
    chooseMonthWhenNone(chooser, today());
}

// ---- the loaders ----

void WorkingState::OdczytRejestry()
{
    OdczytKorRejestr();
    OdczytZakRejestr();
    OdczytUpoRejestr();
    OdczytTerRejestr();
}

namespace {

// The common course of the four loaders: a register is taken only when its numbering settings
// are (the row exists and its template is not empty); otherwise `clear` runs. A failure is
// reported under the loader's name, and the fields set so far keep their new values.
// `stored` takes the register's row as read, whole (readRegisterVersion), in the read that fills
// the fields; a write into the register compares it.
template <class Clear, class Fill>
void loadRegister(db::Database *db, RegisterKind kind, const Chooser *chooser, const QString &sql,
                  const char *procedure, QByteArray &stored, Clear clear, Fill fill)
{
    try {
        NumerSzablon settings;
        const std::optional<qint32> id = chosenId(chooser);
        if (db == nullptr) {
            // The row is emptied together with the fields, so a later comparison does not use the
            // row of a register no longer active.
            stored.clear();
            clear();
            return;
        }
        // One read transaction spans the numbering check, the stored row and the fields, so that
        // the row kept for comparison belongs to the same read as the values shown.
        const db::ReadTransaction read(*db);
        // The settings serve only as a test here. The lines below dereference the id, so this call
        // has to fail when no register is chosen.
        if (!NumerSzablonOdczyt(*db, kind, id, settings, reportToErrorShow())) {
            stored.clear();
            clear();
            return;
        }
        stored = readRegisterVersion(*db, kind, *id);
        db::Recordset rs = db->openRecordset(sql, {*id});
        if (!rs.eof())
            fill(rs);
    } catch (const std::exception &) {
        core::ErrorShow(core::currentError(), QString::fromLatin1(procedure));
    }
}

}  // namespace

void WorkingState::OdczytKorRejestr()
{
    CorrespondenceRegister &r = KorRejestr;
    // The id comes from the chooser, not from KorRejestr, which still describes the former
    // register until the fill runs.
    loadRegister(
        database(), RegisterKind::Correspondence, m_choosers.kor,
        QStringLiteral("SELECT * FROM swrko WHERE Indrko = ?"), "OdczytKorRejestr", r.stored,
        [&r] {
            r.Indrko = 0;
            r.nazwa.clear();
            r.rodzaj.clear();
            r.Roboczy = r.NumAuto = r.NumEdycja = false;
        },
        [&r](const db::Recordset &rs) {
            r.Indrko = rs.field(QStringLiteral("Indrko")).toInt();
            r.nazwa = rs.field(QStringLiteral("nazwa")).toString();
            r.rodzaj = rs.field(QStringLiteral("rodzaj")).toString();
            r.Roboczy = rs.field(QStringLiteral("Roboczy")).toBool();
            r.Poczta = rs.field(QStringLiteral("Poczta")).toBool();
            r.Odpowiedz = rs.field(QStringLiteral("Odpowiedz")).toBool();
            r.Akceptacja = rs.field(QStringLiteral("Akceptacja")).toBool();
            r.Sprawa = rs.field(QStringLiteral("Sprawa")).toBool();
            r.NumEdycja = rs.field(QStringLiteral("NumEdycja")).toBool();
            r.NumAuto = rs.field(QStringLiteral("NumAuto")).toBool();
        });
}

void WorkingState::OdczytZakRejestr()
{
    PurchaseRegister &r = ZakRejestr;
    loadRegister(
        database(), RegisterKind::Purchase, m_choosers.zak,
        QStringLiteral("SELECT * FROM swrza WHERE Indrza = ?"), "OdczytZakRejestr", r.stored,
        [&r] {
            r.Indrza = 0;
            r.nazwa.clear();
            r.rodzaj.clear();
            r.Dokumenty.clear();
            r.Indwal.clear();
            r.Roboczy = r.NumAuto = r.NumEdycja = r.WalutaDomyslna = false;
        },
        [&r](const db::Recordset &rs) {
            r.Indrza = rs.field(QStringLiteral("Indrza")).toInt();
            r.nazwa = rs.field(QStringLiteral("nazwa")).toString();
            r.rodzaj = rs.field(QStringLiteral("rodzaj")).toString();
            r.Roboczy = rs.field(QStringLiteral("Roboczy")).toBool();
            r.NumEdycja = rs.field(QStringLiteral("NumEdycja")).toBool();
            r.NumAuto = rs.field(QStringLiteral("NumAuto")).toBool();
            r.Dokumenty = rs.field(QStringLiteral("Dokumenty")).toString();
            r.StawkiVAT = rs.field(QStringLiteral("StawkiVAT")).toBool();
            r.termin = rs.field(QStringLiteral("termin")).toBool();
            r.wyroznik = rs.field(QStringLiteral("wyroznik")).toBool();
            r.wyroznik2 = rs.field(QStringLiteral("wyroznik2")).toBool();
            r.Zatwierdzanie = rs.field(QStringLiteral("Zatwierdzanie")).toBool();
            r.Indwal = rs.field(QStringLiteral("Indwal")).toString();
            // The flag must be taken before the empty currency is replaced. An empty Indwal gives
            // "PLN" with the flag set; "EUR" stays as it is with the flag clear.
            r.WalutaDomyslna = r.Indwal.isEmpty();
            if (r.WalutaDomyslna)
                r.Indwal = QStringLiteral("PLN");
        });
}

void WorkingState::OdczytUpoRejestr()
{
    // Clearing assigns a fresh register, `stored` included; loadRegister holds a reference to that
    // member and has emptied it just before, so the two agree.
    OtherRegister &r = UpoRejestr;
    loadRegister(
        database(), RegisterKind::OtherDocuments, m_choosers.upo,
        QStringLiteral("SELECT * FROM swrup WHERE Indrup = ?"), "OdczytUpoRejestr", r.stored, [&r] { r = OtherRegister{}; },
        [&r](const db::Recordset &rs) {
            r.Indrup = rs.field(QStringLiteral("Indrup")).toInt();
            r.nazwa = rs.field(QStringLiteral("nazwa")).toString();
            r.rodzaj = rs.field(QStringLiteral("rodzaj")).toString();
            r.Roboczy = rs.field(QStringLiteral("Roboczy")).toBool();
            r.Przekaz = rs.field(QStringLiteral("Przekaz")).toBool();
            r.Dokumenty = rs.field(QStringLiteral("Dokumenty")).toString();
            r.Zatwierdzanie = rs.field(QStringLiteral("Zatwierdzanie")).toBool();
            r.NumEdycja = rs.field(QStringLiteral("NumEdycja")).toBool();
            r.NumAuto = rs.field(QStringLiteral("NumAuto")).toBool();
        });
}

void WorkingState::OdczytTerRejestr()
{
    SchedulerRegister &r = TerRejestr;
    db::Database *db = database();
    const QString symbol = user().Indoso;
    // The fill uses the database pointer without a test, because loadRegister runs it only with a
    // database. It holds the symbol by reference, which is enough as it runs before this function
    // returns.
    loadRegister(
        db, RegisterKind::Scheduler, m_choosers.ter, QStringLiteral("SELECT * FROM swrte WHERE Indrte = ?"),
        "OdczytTerRejestr", r.stored,
        [&r] {
            r.Indrte = 0;
            r.nazwa.clear();
            r.NumAuto = false;
            r.Godzod = r.Godzdo = r.Godzodstep = 0;
            r.WysWiersza = 0;
        },
        [&r, db, &symbol](const db::Recordset &rs) {
            // Only a NULL column takes the default, giving hours 8 to 16 in steps of 1; a stored 0
            // stays 0.
            const auto hours = [&rs](const QString &name, float nullValue) {
                const db::Field f = rs.field(name);
                return f.isNull() ? nullValue : float(f.toDouble());
            };
            r.Indrte = rs.field(QStringLiteral("Indrte")).toInt();
            r.nazwa = rs.field(QStringLiteral("nazwa")).toString();
            r.NumAuto = rs.field(QStringLiteral("NumAuto")).toBool();
            r.Godzod = hours(QStringLiteral("Godzod"), 8);
            r.Godzdo = hours(QStringLiteral("Godzdo"), 16);
            r.Godzodstep = hours(QStringLiteral("Godzodstep"), 1);
            r.WysWiersza = rs.field(QStringLiteral("WysWiersza")).toInt();
            // These two settings belong to a user within a register: for register 4 and user "AB"
            // the first is read from "TerPodRejestr4AB". Without a parameter they are 0 and 1.
            const QString tail = QString::number(r.Indrte) + symbol;
            r.TerPodRejestr = qint32(leadingNumber(
                core::BaseParRead(*db, QStringLiteral("TerPodRejestr") + tail, QStringLiteral("0"))));
            r.TerPodKolor = qint32(leadingNumber(
                core::BaseParRead(*db, QStringLiteral("TerPodKolor") + tail, QStringLiteral("1"))));
        });
}

// ---- changing the active register ----

bool WorkingState::closeEditor(const QString &name)
{
    QWidget *window = windows().find(name);
    // A window that is not loaded counts as closed, so a register change goes on without a
    // question.
    if (window == nullptr)
        return true;
    // The window to be kept counts as having refused, without being asked. The callers then try to
    // put the chooser back, as after Cancel.
    if (window == m_keptOpen)
        return false;
    // A window may delete itself on closing, which turns the guard null. One that closed but still
    // exists is taken out of the registry below, or find would go on returning it.
    const QPointer<QWidget> guard(window);
    bool closed = true;
    // Document editors are asked through their own save question. Other windows get
    // QWidget::close, which gives false when the close event is ignored.
    if (auto *editor = dynamic_cast<DocumentEditor *>(window))
        closed = editor->closeWithQuestion();
    else
        closed = window->close();
    if (closed && !guard.isNull())
        windows().remove(guard);
    return closed;
}

// The kind's editor stayed open (its question was cancelled): the chooser goes back to the
// register still active, and the change is dropped. A register the chooser no longer offers
// (deleted meanwhile) never comes back: the chooser keeps what it shows and the change goes on.
bool WorkingState::chooseAgain(Chooser *chooser, qint32 id)
{
    if (chooser == nullptr)
        return true;
    // With no active register the chooser goes back to the empty code, meaning no choice.
    const QString code = id > 0 ? QString::number(id) : QString();
    const QString shown = chooser->value();
    chooser->setValue(code);
    // Success is judged by reading the value back. If active register 5 was deleted and the
    // chooser shows 7, "5" does not take hold, so 7 is put back and false lets the change to 7 go
    // on.
    if (chooser->value() == code)
        return true;
    chooser->setValue(shown);
    return false;
}

bool WorkingState::ZmianaKorRejestr()
{
    // The editor is asked first, while KorRejestr still describes its register. chooseAgain runs
    // only if the editor stayed open; the change is dropped only if the chooser could go back.
    if (!closeEditor(QStringLiteral("dokKVKOR")) && chooseAgain(m_choosers.kor, KorRejestr.Indrko))
        return false;
    OdczytKorRejestr();
    notifyRegisterChange(windows(), {QStringLiteral("karKVKOR")}, QStringLiteral("dlgParRejKor"),
                         KorRejestr.Indrko);
    return true;
}

bool WorkingState::ZmianaZakRejestr()
{
    // Asked before the loader for the same reason as in ZmianaKorRejestr: ZakRejestr must still
    // hold the register to go back to.
    if (!closeEditor(QStringLiteral("dokZADOK")) && chooseAgain(m_choosers.zak, ZakRejestr.Indrza))
        return false;
    OdczytZakRejestr();
    notifyRegisterChange(windows(), {QStringLiteral("karZADOK")}, QStringLiteral("dlgParRejZak"),
                         ZakRejestr.Indrza);
    return true;
}

bool WorkingState::ZmianaUpoRejestr()
{
    // The other-documents editor stays open and lays itself out for the new register.
    OdczytUpoRejestr();
    // The fields are loaded before anyone is told, so the list, the dialog and the editor find the
    // new register in place.
    notifyRegisterChange(windows(), {QStringLiteral("karKVUPO")}, QStringLiteral("dlgParRejUpo"),
                         UpoRejestr.Indrup);
    // The second look-up gives the QWidget pointer, which is what m_keptOpen can be compared with;
    // findAs gives the editor's interface. The window kept open is not laid out again.
    if (auto *editor = windows().findAs<DocumentEditor>(QStringLiteral("dokKVUPO"));
        editor != nullptr && windows().find(QStringLiteral("dokKVUPO")) != m_keptOpen)
        editor->RejestrChange();
    // Nothing is asked on this path, so this change cannot be cancelled, unlike those of the other
    // three kinds.
    return true;
}

bool WorkingState::ZmianaTerRejestr()
{
    // As for correspondence, a note that stays open holds the change back only while its register
    // can still be chosen.
    if (!closeEditor(QStringLiteral("dokKVTER")) && chooseAgain(m_choosers.ter, TerRejestr.Indrte))
        return false;
    OdczytTerRejestr();
    notifyRegisterChange(windows(), {QStringLiteral("karKVTER"), QStringLiteral("karTETER")},
                         QStringLiteral("dlgParRejTer"), TerRejestr.Indrte);
    return true;
}

bool WorkingState::closeEditors()
{
    // A copy in load order, walked from its end so that the newest editor is asked first. Closing
    // one editor may destroy others, whose pointers in the copy then turn null.
    const QList<LoadedWindow> loaded = windows().windows();
    for (qsizetype i = loaded.size() - 1; i >= 0; --i) {
        QWidget *window = loaded.at(i).window.data();
        if (window == nullptr)
            continue;
        // Only windows that offer one of the two editor protocols are asked; lists, pickers and
        // dialogs stay open.
        if (dynamic_cast<DocumentEditor *>(window) == nullptr && dynamic_cast<RecordEditor *>(window) == nullptr)
            continue;
        const QPointer<QWidget> guard(window);
        bool closed = true;
        if (auto *editor = dynamic_cast<DocumentEditor *>(window))
            closed = editor->closeWithQuestion();
        else if (auto *recordEditor = dynamic_cast<RecordEditor *>(window))
            closed = recordEditor->closeWithQuestion();
        // The first refusal ends the walk. Editors closed before it stay closed, and the older
        // ones are not asked.
        if (!closed)
            return false;
        if (!guard.isNull())
            windows().remove(guard);
    }
    return true;
}

// ---- the month ----

void WorkingState::OdczytOkres()
{
    qint16 month = 0;
    qint16 year = 0;
    if (m_choosers.period != nullptr) {
        const QString period = m_choosers.period->value();
        const qsizetype dot = period.indexOf(u'.');
        // "5.2024" gives month 5 and year 2024. An empty value, or one that starts with the dot,
        // leaves both at 0, which means no month.
        if (dot > 0) {
            // Limited before the cast, so that an odd value cannot wrap round in 16 bits: month
            // 300 becomes 255 and year 40000 becomes 32767.
            month = qint16(std::clamp<qint64>(leadingNumber(period.left(dot)), 0, 255));
            year = qint16(std::clamp<qint64>(leadingNumber(period.mid(dot + 1)), -32768, 32767));
        }
    }
    if (month == AktMiesiac && year == AktRok)
        return;
    AktMiesiac = month;
    AktRok = year;
}

void WorkingState::periodChanged()
{
    // The month is read before the lists are told, so that they find the new one. They are told
    // even if it turns out to be the same.
    OdczytOkres();
    for (const LoadedWindow &entry : windows().windows()) {
        // Lists are picked by tag here, not by name as for a register, because the month concerns
        // lists of every kind.
        if (entry.window.isNull() || entry.tag != kTagListWindow)
            continue;
        if (auto *list = dynamic_cast<Kartoteka *>(entry.window.data()))
            list->MonthChange();
    }
}

// ---- rights and dictionaries ----

void WorkingState::UstawUprawnienia()
{
    const QString level = user().Poziom;
    // A "D" anywhere in the level disables all the setup commands; a "P" disables only the
    // wizards. With level "P", mnuSloKomorki stays enabled and mnuNarzKreTermin does not.
    const bool allowed = !level.contains(u'D');
    // The register wizards create and delete registers: not for a view-only level either.
    const bool wizards = allowed && !level.contains(u'P');
    for (const QString &name : setupCommandNames())
        commands().setEnabled(name, name.startsWith(u"mnuNarzKre") ? wizards : allowed);
}

void WorkingState::ZmianaSlownika(const QString &table)
{
    // Brought to one form, so that "swrza " and "SWRZA" reach the same branch. A table without a
    // branch has no effect.
    const QString name = table.trimmed().toUpper();
    if (name == u"SWSTT" || name == u"SWRNT") {
        if (windows().find(QStringLiteral("karKVTER")) != nullptr && m_terminarzKeyOpen)
            m_terminarzKeyOpen();
    } else if (name == u"SWRZA") {
        // A purchase or other-documents register was created, changed or deleted: the chooser
        // offers the registers as they are now and keeps the active one chosen (the first one
        // when it was deleted).
        refillRegisterChooser(database(), {m_choosers.zak, "swrza", "Indrza", kOptPurchaseRegister}, user().Indoso);
        // The first register of a kind that had none becomes the active one.
        if (ZakRejestr.Indrza == 0 && chosenId(m_choosers.zak))
            ZmianaZakRejestr();
    } else if (name == u"SWRUP") {
        // Id 0 with a choice in the refilled chooser means that the kind had no active register
        // and now has one to take.
        refillRegisterChooser(database(), {m_choosers.upo, "swrup", "Indrup", kOptOtherRegister}, user().Indoso);
        if (UpoRejestr.Indrup == 0 && chosenId(m_choosers.upo))
            ZmianaUpoRejestr();
    } else if (name == u"SWRTE") {
        // A scheduler register was written: the chooser shows its new name and keeps the active
        // register chosen; the first register becomes the active one.
        WypelnijTerRejestry();
        // WypelnijTerRejestry has just set the register from the stored option, so the active one
        // is put back over it. With none active, whatever the refill chose is loaded and
        // announced.
        if (m_choosers.ter != nullptr && TerRejestr.Indrte > 0)
            m_choosers.ter->setValue(QString::number(TerRejestr.Indrte));
        else if (chosenId(m_choosers.ter))
            ZmianaTerRejestr();
    } else if (name == u"DBOKO") {
        // The month chooser offers the periods as they are now and keeps the month chosen; with
        // none chosen it takes a month now defined, and the lists follow.
        if (m_choosers.period != nullptr) {
            // Noted because fillPeriods sets the month from the stored options, which may differ
            // from the month chosen since.
            const QString chosen = m_choosers.period->value();
            fillPeriods();
            m_choosers.period->setValue(chosen);
            chooseMonthWhenNone(m_choosers.period, today());
            // The lists are told only if the chosen month could not be kept or a first one was
            // chosen; otherwise they would reload for nothing.
            if (m_choosers.period->value() != chosen)
                periodChanged();
        }
    } else if (name == u"SWDNS") {
        // An open calendar redraws its days: holidays are drawn apart.
        if (auto *calendar = windows().findAs<CalendarView>(QStringLiteral("karTETER")))
            calendar->KarRefreshCalendar(false, false);
    }
}

QList<std::pair<QString, QString>> WorkingState::optionsToStore() const
{
    // Gives the loaded registers and month, not what the choosers show. PrzywrocRejestry,
    // WypelnijTerRejestry and fillPeriods read these options back. Month 5 of 2024 is stored as
    // "5" and "2024"; a 0 stands for no register or no month.
    return {
        {QString::fromUtf16(kOptCorrespondenceRegister), QString::number(KorRejestr.Indrko)},
        {QString::fromUtf16(kOptPurchaseRegister), QString::number(ZakRejestr.Indrza)},
        {QString::fromUtf16(kOptOtherRegister), QString::number(UpoRejestr.Indrup)},
        {QString::fromUtf16(kOptSchedulerRegister), QString::number(TerRejestr.Indrte)},
        {QString::fromUtf16(kOptMonth), QString::number(AktMiesiac)},
        {QString::fromUtf16(kOptYear), QString::number(AktRok)},
    };
}

}  // namespace kv::shell
