#include "registers/correspondence/entry_save.h"

#include "core/locked_retry.h"
#include "core/period_check.h"
#include "core/rights.h"
#include "lists/records.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/held_messages.h"
#include "registers/correspondence/entry_rules.h"
#include "schema/table_builders.h"
#include "shell/stored_register.h"

namespace kv::registers {

namespace {

using shell::RegisterKind;

const QString kKvkor = QStringLiteral("kvkor");
const QString kTableCode = QStringLiteral("KVKOR");

class Messages {
public:
    explicit Messages(ui::DialogService &dialogs) : m_dialogs(dialogs) {}

    void tell(const QString &text, ui::Icon icon) { m_dialogs.message(text, QString(), ui::Buttons::Ok, icon); }
    bool ask(const QString &text, ui::Button defaultButton)
    {
        return m_dialogs.message(text, QString(), ui::Buttons::YesNo, ui::Icon::Question, defaultButton) == ui::Button::Yes;
    }
    ui::DialogService &dialogs() const { return m_dialogs; }

private:
    ui::DialogService &m_dialogs;
};

// The hourglass while the save works, through the editor's callback; balanced on every path.
class Hourglass {
public:
    explicit Hourglass(const std::function<void(bool)> &show) : m_show(show) { set(true); }
    ~Hourglass() { set(false); }
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
    void set(bool on)
    {
        if (on != m_on && m_show)
            m_show(on);
        m_on = on;
    }

private:
    const std::function<void(bool)> &m_show;
    bool m_on = false;
};

shell::AttachmentKey attachmentKey(qint32 indrko, const QString &number) { return {kTableCode, indrko, number, 0}; }


struct Target {
    qint32 indrko = 0;
    QString number;
    bool valid() const { return indrko > 0 && !number.isEmpty(); }
    bool operator==(const Target &) const = default;
};

Target targetOf(const QString &key)
{
    Target t;
    SplitReplyKey(key, t.indrko, t.number);
    return t;
}

Target storedTarget(const KorEntry &e) { return e.OdpIndrko ? Target{*e.OdpIndrko, e.OdpNumer} : Target{}; }

void insertRow(db::Database &database, const lists::FieldValues &fields)
{
    QStringList names;
    QStringList marks;
    db::Params values;
    for (const auto &[name, value] : fields) {
        names << name;
        marks << QStringLiteral("?");
        values << value;
    }
    database.execute(QStringLiteral("INSERT INTO kvkor (") + names.join(u", ") + QStringLiteral(") VALUES (") + marks.join(u", ") +
                         u')',
                     values);
}

// The row as it is written. A correction keeps the stored values of the fields its register's
// options did not offer in the editor.
lists::FieldValues rowFields(const KorSaveRegister &reg, const KorEntryForm &form, const std::optional<KorEntry> &stored,
                             const QString &number, const QDateTime &now, const QString &userSymbol)
{
    KorEntry e = form.entry;
    e.Indrko = reg.Indrko;
    e.Numer = number;
    e.Indkon = form.currentIndkon > 0 ? std::optional<qint32>(form.currentIndkon) : std::nullopt;
    e.Indoso = userSymbol;
    e.Datazap = now;
    e.Zalacznik = int(form.attachments.items.size());
    e.OdpIndrko.reset();
    e.OdpNumer.clear();
    e.WymIndrko.reset();
    e.WymNumer.clear();
    if (reg.Odpowiedz) {
        const Target t = targetOf(form.replyKey);
        if (t.valid()) {
            e.OdpIndrko = t.indrko;
            e.OdpNumer = t.number;
        }
        if (stored) {
            e.WymIndrko = stored->WymIndrko;
            e.WymNumer = stored->WymNumer;
        }
    }
    if (stored) {
        if (!reg.Poczta) {
            e.Wartosc = stored->Wartosc;
            e.Waga = stored->Waga;
            e.Pobranie = stored->Pobranie;
            e.NumNad = stored->NumNad;
            e.Oplata = stored->Oplata;
            e.Indrpp = stored->Indrpp;
        }
        if (!reg.Odpowiedz) {
            e.OdpIndrko = stored->OdpIndrko;
            e.OdpNumer = stored->OdpNumer;
            e.WymIndrko = stored->WymIndrko;
            e.WymNumer = stored->WymNumer;
            e.WymOdp = stored->WymOdp;
        }
        if (!reg.Sprawa) {
            e.Termspr = stored->Termspr;
            e.Dataspr = stored->Dataspr;
        }
        if (!reg.Akceptacja)
            e.Akceptacja = stored->Akceptacja;
    }
    return korEntryFields(e, KorEntryOptions{reg.Poczta || stored.has_value(), reg.Odpowiedz || stored.has_value()});
}

bool retakesNumber(const KorSaveRegister &reg) { return reg.NumAuto && !reg.NumEdycja; }

// What the questions of a save rest on: the stored entry of a correction, or the date of the
// register's last entry for a new one. Read before the questions, and again under the write lock.
struct KorProbe {
    // The register as the editor took it: where another user deleted it or saved it since,
    // nothing is read or written further.
    shell::RegisterCheck reg;
    std::optional<KorEntry> stored;
    lists::RowVersion version;  // the stored entry's
    // The corrected entry is no longer stored under the number it was loaded by: moved into
    // another register, given another number or deleted since. Nothing is written; it is looked
    // up by its identity once the transaction has ended (lists::findGoneRow).
    bool gone = false;
    bool numberTaken = false;  // another entry is stored under the loaded number
    QString closedText;  // the refusal of a closed stored entry, naming its closed day or month
    QDate lastDate;  // new entries only; invalid when the period has none
};

// `loaded`: the version of the entry loaded for correction. Another entry stored under its number
// since it was deleted is none of this save's: the loaded entry is gone.
KorProbe probeEntry(db::Database &database, const KorSaveRegister &reg, const QDate &data, const QString &oldNumber,
                    const lists::RowVersion &loaded, const shell::NumberingReport &report)
{
    KorProbe p;
    p.reg = shell::checkRegister(database, RegisterKind::Correspondence, reg.Indrko, reg.stored);
    if (!p.reg.holds())
        return p;
    if (!oldNumber.isEmpty()) {
        p.version = readKorEntryVersion(database, reg.Indrko, oldNumber);
        p.numberTaken = lists::anotherRow(loaded, p.version);
        if (p.numberTaken)
            p.version = {};
        if (lists::deletedSince(loaded, p.version)) {
            p.gone = true;
            return p;
        }
        if (!p.version.isNull())
            p.stored = readKorEntry(database, reg.Indrko, oldNumber);
    }
    if (p.stored && p.stored->wskzam)
        p.closedText = shell::closedDocumentMessage(database, RegisterKind::Correspondence, reg.Indrko, oldNumber);
    if (!p.stored) {
        qint32 lastSequence = 0;
        QDate lastDate;
        shell::NumerOstatni(database, RegisterKind::Correspondence, reg.Indrko, data, lastSequence, lastDate, report);
        p.lastDate = lastDate;
    }
    return p;
}

// A correction the user may not save: closed since, or another user's entry.
std::optional<QString> refusalOf(const KorProbe &p, const KorSaveServices &s)
{
    if (!p.stored)
        return std::nullopt;
    if (p.stored->wskzam)
        return p.closedText;
    if (s.editOwnOnly && p.stored->Indoso != s.userSymbol)
        return QStringLiteral("Nie masz uprawnień do edycji dokumentów wprowadzonych przez innych użytkowników. Zapis "
                              "zabroniony.");
    return std::nullopt;
}

struct KorQuestion {
    enum class Kind { EarlierDate, SavedSince, Deleted, Changed };
    Kind kind;
    QDate lastDate;
    lists::RowVersion version;  // SavedSince: the stored entry's
    bool numberTaken = false;   // Deleted: another entry is stored under its number
};

// What the user has agreed to so far.
struct KorAnswers {
    QDate earlierThan;  // saving before the last entry of this date (or an earlier one)
    bool changed = false;
    // The entry as loaded, with the user's Yes to writing over another user's save since
    // (lists::askWriteOver keeps it).
    lists::RowVersion loaded;
    void accept(const KorQuestion &q)
    {
        if (q.kind == KorQuestion::Kind::EarlierDate) {
            earlierThan = q.lastDate;
            return;
        }
        // Writing over another user's save is saving the changed entry too; an entry deleted
        // meanwhile is saved again as a new one, never over what is stored under its number.
        if (q.kind == KorQuestion::Kind::Deleted)
            loaded = lists::savedAgainAsNew();
        changed = true;
    }
};

// `number`: the number the entry was loaded under; `userSymbol`: the user who saves.
std::optional<KorQuestion> questionOf(const KorProbe &p, const KorEntryForm &form, const QDate &data, const KorAnswers &a,
                                      const QString &number, const QString &userSymbol)
{
    if (!p.stored) {
        if (form.correction && lists::deletedSince(a.loaded, p.version))
            return KorQuestion{KorQuestion::Kind::Deleted, {}, {}, p.numberTaken};
        if (p.lastDate.isValid() && data < p.lastDate && !(a.earlierThan.isValid() && p.lastDate <= a.earlierThan))
            return KorQuestion{KorQuestion::Kind::EarlierDate, p.lastDate, {}};
        return std::nullopt;
    }
    if (lists::savedSince(a.loaded, p.version) &&
        lists::mustAskWriteOver(lists::RowKind::Document, number, a.loaded, p.version, userSymbol))
        return KorQuestion{KorQuestion::Kind::SavedSince, {}, p.version};
    // A Yes kept from an earlier save of the editor covers the other user's save alone: the
    // user's own changes are asked about as by any save.
    if (form.changed && !a.changed)
        return KorQuestion{KorQuestion::Kind::Changed, {}, {}};
    return std::nullopt;
}

// A Yes to writing over another user's save is kept with `a.loaded`.
bool ask(Messages &messages, const KorQuestion &q, const QString &oldNumber, KorAnswers &a, const QString &userSymbol)
{
    if (q.kind == KorQuestion::Kind::SavedSince)
        return lists::askWriteOver(messages.dialogs(), QString(), lists::RowKind::Document, oldNumber, a.loaded,
                                   q.version, userSymbol);
    if (q.kind == KorQuestion::Kind::Deleted)
        return lists::askSaveDeleted(messages.dialogs(), QString(), lists::RowKind::Document, oldNumber, q.numberTaken);
    if (q.kind == KorQuestion::Kind::EarlierDate)
        return messages.ask(QStringLiteral("Data dokumentu jest wcześniejsza od daty ostanio zarejestrowanego dokumentu. "
                                           "Ostatni dokument zapisano w dniu: ") +
                                q.lastDate.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(". Zapisać dokument?"),
                            ui::Button::No);
    return messages.ask(QStringLiteral("Dokument nr ") + oldNumber + QStringLiteral(" został zmieniony. Zapisać aktualną wersję dokumentu?"),
                        ui::Button::Yes);
}

// One try at writing under the write lock. Nothing here waits for the user: what would be said
// is held and said once the lock is given back.
struct KorAttempt {
    enum class Step { Written, Recheck, Refused, Locked, Failed };
    Step step = Step::Failed;
    KorProbe probe;  // Recheck: what was found under the lock
    KorSaveFocus focus = KorSaveFocus::None;
    QString mode;
    QStringList numbers;
    lists::RowVersion version;  // Written: the entry written (a single one)
    ui::HeldMessages held;
};

KorAttempt writeEntry(const KorSaveServices &s, const KorSaveRegister &reg, const KorEntryForm &form, const QDate &data,
                      const QString &oldNumber, bool serial, const QList<SerialRecipient> &recipients, const KorAnswers &answers,
                      const shell::NumberingReport &report)
{
    KorAttempt a;
    db::Database &database = *s.database;
    const auto refused = [&a](KorSaveFocus focus = KorSaveFocus::None) {
        a.step = KorAttempt::Step::Refused;
        a.focus = focus;
        a.numbers.clear();
        return std::move(a);
    };
    try {
        db::Transaction transaction(database);
        KorProbe p = probeEntry(database, reg, data, oldNumber, answers.loaded, report);
        if (!p.reg.holds() || p.gone || refusalOf(p, s) || questionOf(p, form, data, answers, oldNumber, s.userSymbol)) {
            a.step = KorAttempt::Step::Recheck;
            a.probe = std::move(p);
            return a;
        }
        const std::optional<KorEntry> &stored = p.stored;
        QString current = form.entry.Numer;
        if (!stored) {
            // A deleted entry saved again takes a new number as a new entry does.
            if (retakesNumber(reg) || (answers.loaded.againAsNew && reg.NumAuto))
                current = shell::NumerNastepny(database, RegisterKind::Correspondence, reg.Indrko, data, report);
            a.mode = QStringLiteral("Nowy");
        } else {
            database.execute(QStringLiteral("DELETE FROM kvkor WHERE Indrko = ? AND Numer = ?"), {reg.Indrko, oldNumber});
            a.mode = QStringLiteral("Popraw");

            // The entry it answered no longer names it when the reply target changed or went.
            const Target before = storedTarget(*stored);
            if (reg.Odpowiedz && before.valid() && !(before == targetOf(form.replyKey)))
                database.execute(QStringLiteral("UPDATE kvkor SET WymIndrko = NULL, WymNumer = NULL WHERE Indrko = ? AND Numer = ? "
                                                "AND WymIndrko = ? AND WymNumer = ?"),
                                 {before.indrko, before.number, reg.Indrko, oldNumber});
            // A new number: the links and attachment rows naming the old one follow it.
            if (current != oldNumber) {
                database.execute(QStringLiteral("UPDATE kvkor SET OdpNumer = ? WHERE OdpIndrko = ? AND OdpNumer = ?"),
                                 {current, reg.Indrko, oldNumber});
                database.execute(QStringLiteral("UPDATE kvkor SET WymNumer = ? WHERE WymIndrko = ? AND WymNumer = ?"),
                                 {current, reg.Indrko, oldNumber});
                shell::ZrodloKasuj(database, attachmentKey(reg.Indrko, oldNumber));
            }
        }

        const Target target = reg.Odpowiedz ? targetOf(form.replyKey) : Target{};
        const int rows = serial ? int(recipients.size()) : 1;
        qint64 inserted = 0;
        for (int i = 0; i < rows; ++i) {
            KorEntryForm one = form;
            if (serial) {
                current = shell::NumerNastepny(database, RegisterKind::Correspondence, reg.Indrko, data, report);
                const SerialRecipient &r = recipients.at(i);
                one.currentIndkon = r.indkon.value_or(0);
                one.entry.Nazkon = r.nazwa;
                one.entry.Adrkon = r.address;
            }
            if (!shell::isValidNumber(current)) {
                a.held.message(korNumberMissingMessage(), QString(), ui::Buttons::Ok, ui::Icon::Information, std::nullopt);
                return refused(KorSaveFocus::Numer);
            }
            lists::FieldValues fields = rowFields(reg, one, stored, current, s.now, s.userSymbol);
            // The corrected entry stays the row it was.
            if (stored && p.version.identity)
                fields.append({QString::fromUtf16(schema::kRowIdentity), *p.version.identity});
            if (s.catalog && !lists::RstCheck(*s.catalog, kKvkor, fields, a.held))
                return refused();
            insertRow(database, fields);
            inserted = database.lastInsertId();
            if (target.valid())
                database.execute(QStringLiteral("UPDATE kvkor SET WymIndrko = ?, WymNumer = ? WHERE Indrko = ? AND Numer = ?"),
                                 {reg.Indrko, current, target.indrko, target.number});
            shell::ZrodloZapisz(database, form.attachments, attachmentKey(reg.Indrko, current), reg.nazwa);
            a.numbers << current;
        }
        // The entry written is read by the rowid its insert gave.
        if (!serial)
            a.version = lists::readRowVersionAt(database, korEntryVersions(), inserted);
        transaction.commit();
        a.step = KorAttempt::Step::Written;
    } catch (const std::exception &e) {
        a.step = core::lockedByAnotherUser(e) ? KorAttempt::Step::Locked : KorAttempt::Step::Failed;
        a.numbers.clear();
    }
    return a;
}

}  // namespace

QString korNumberMissingMessage() { return QStringLiteral("Wprowadź numer dokumentu i spróbuj ponownie."); }

lists::RowVersion readKorEntryVersion(db::Database &database, qint32 indrko, const QString &numer)
{
    return lists::readRowVersion(database, korEntryVersions(), {indrko, numer});
}


KorSaveResult ZapiszDokument(const KorSaveServices &s, const KorSaveRegister &reg, const KorEntryForm &form)
{
    KorSaveResult result;
    result.number = form.entry.Numer;
    result.loaded = form.loaded;
    KorAnswers answers;
    answers.loaded = form.loaded;
    const auto refuse = [&result, &form, &answers](KorSaveFocus focus = KorSaveFocus::None) {
        result.loaded = answers.loaded;
        result.focus = focus;
        result.numbers.clear();
        result.mode.clear();
        result.number = form.entry.Numer;
        return result;
    };
    db::Database &database = *s.database;
    Messages messages(*s.dialogs);
    const bool correction = form.correction;
    const bool serial = form.serial.on && !correction;

    // 1-9: the checks; nothing is written yet.
    if (s.readOnly) {
        messages.tell(core::viewOnlySaveMessage(), ui::Icon::Information);
        return refuse();
    }
    // An unchanged entry is not written, unless it was moved or deleted since it was loaded: the
    // save then says where it went or asks about it.
    if (correction && !form.changed && !form.controlsChanged) {
        bool gone = false;
        try {
            gone = !form.loaded.isNull() && lists::deletedSince(form.loaded, readKorEntryVersion(database, reg.Indrko, form.staryNumer));
        } catch (const std::exception &) {
            gone = false;
        }
        if (!gone) {
            result.ok = true;
            return result;
        }
    }
    const QString &number = form.entry.Numer;
    if (number.isEmpty() || (!shell::isValidNumber(number) && !retakesNumber(reg))) {
        messages.tell(korNumberMissingMessage(), ui::Icon::Information);
        return refuse(KorSaveFocus::Numer);
    }
    const QDate data = form.entry.Data;
    if (!data.isValid()) {
        messages.tell(QStringLiteral("Wprowadź datę rejestracji korespondencji i spróbuj ponownie."), ui::Icon::Information);
        return refuse(KorSaveFocus::Data);
    }
    if (form.entry.Dotyczy.isEmpty() &&
        !messages.ask(QStringLiteral("Dokument nie ma wypełnionego pola: Dotyczy. Chcesz zapisać dokument?"), ui::Button::No))
        return refuse(KorSaveFocus::Dotyczy);
    qint16 year = 0;
    quint8 month = 0;
    if (!core::OkresCheck(database, *s.dialogs, data, year, month))
        return refuse();
    if (shell::ZamknietyRejestr(database, RegisterKind::Correspondence, reg.Indrko, month, year, s.numbering)) {
        messages.tell(shell::closedPeriodMessage(database, RegisterKind::Correspondence, reg.Indrko, data), ui::Icon::Warning);
        return refuse();
    }
    if (form.entry.Indkom <= 0) {
        if (messages.ask(QStringLiteral("Korespondencja nie ma określonego działu firmy do którego zostanie przekazana. Chcesz "
                                        "zdefiniować teraz działy firmy?"),
                         ui::Button::Yes) &&
            s.openDepartments)
            s.openDepartments();
        return refuse();
    }
    QList<SerialRecipient> recipients;
    if (serial) {
        try {
            recipients = serialRecipients(database, form.serial.rodzaj, form.serial.group);
        } catch (const std::exception &) {
            recipients.clear();
        }
        if (recipients.isEmpty()) {
            messages.tell(QStringLiteral("Brak adresatów korespondencji. Popraw dane i spróbuj ponownie."), ui::Icon::Warning);
            return refuse();
        }
        if (!messages.ask(QStringLiteral("Wybrano opcję zapisu seryjnego. Liczba dokumentów, które zostaną zapisane: ") +
                              form.serial.count + QStringLiteral(". Chcesz zapisać dokumenty?"),
                          ui::Button::No))
            return refuse();
    }

    // 10-18: the questions first, then one transaction that checks again what they rested on.
    const QString loadedNumber = correction ? (form.staryNumer.isEmpty() ? number : form.staryNumer) : QString();
    // The number of the stored entry the save corrects; none once the user agreed to save a
    // deleted entry again as a new one.
    const auto oldNumber = [&answers, &loadedNumber] { return answers.loaded.againAsNew ? QString() : loadedNumber; };
    std::optional<KorProbe> seen;
    for (;;) {
        lists::GoneRow gone;
        try {
            if (!seen)
                seen = probeEntry(database, reg, data, oldNumber(), answers.loaded, s.numbering);
            if (seen->gone)
                gone = lists::findGoneRow(database, korEntryVersions(), answers.loaded, {reg.Indrko, loadedNumber});
        } catch (const std::exception &) {
            if (s.errorShow)
                s.errorShow();
            return refuse();
        }
        if (!seen->reg.holds()) {
            messages.tell(seen->reg.atSaveMessage(reg.nazwa), ui::Icon::Information);
            result.registerGone = true;
            return refuse();
        }
        if (seen->gone && gone.fate == lists::GoneRow::Fate::Back) {
            seen.reset();
            continue;
        }
        if (seen->gone && gone.fate == lists::GoneRow::Fate::Moved) {
            lists::tellMovedSince(*s.dialogs, QString(), lists::RowKind::Document, loadedNumber, gone.place);
            result.moved = true;
            return refuse();
        }
        if (const std::optional<QString> text = refusalOf(*seen, s)) {
            messages.tell(*text, seen->stored && !seen->stored->wskzam ? ui::Icon::Information : ui::Icon::Warning);
            return refuse();
        }
        if (const std::optional<KorQuestion> question = questionOf(*seen, form, data, answers, loadedNumber, s.userSymbol)) {
            if (!ask(messages, *question, loadedNumber, answers, s.userSymbol))
                return refuse(question->kind == KorQuestion::Kind::EarlierDate ? KorSaveFocus::Data : KorSaveFocus::None);
            answers.accept(*question);
        }
        KorAttempt attempt;
        shell::HeldNumberingReport numbering(s.numbering);
        {
            Hourglass busy(s.hourglass);
            KorSaveServices tried = s;
            if (s.clock)
                tried.now = s.clock->now();
            attempt = writeEntry(tried, reg, form, data, oldNumber(), serial, recipients, answers, numbering.report());
        }
        attempt.held.showOn(*s.dialogs);
        numbering.release();
        switch (attempt.step) {
        case KorAttempt::Step::Written:
            result.mode = attempt.mode;
            result.numbers = attempt.numbers;
            result.ok = true;
            result.written = true;
            result.number = result.numbers.last();
            result.loaded = attempt.version;
            if (answers.loaded.againAsNew)
                lists::tellSavedAgain(*s.dialogs, QString(), lists::RowKind::Document, loadedNumber, result.number);
            return result;
        case KorAttempt::Step::Recheck:
            seen = attempt.probe;
            continue;
        case KorAttempt::Step::Locked:
            if (!core::askRetryLocked(*s.dialogs))
                return refuse();
            seen.reset();
            continue;
        case KorAttempt::Step::Failed:
            if (s.errorShow)
                s.errorShow();
            return refuse();
        case KorAttempt::Step::Refused:
            return refuse(attempt.focus);
        }
    }
}

}  // namespace kv::registers
