#include "registers/correspondence/entry_save.h"

#include "core/okrescheck.h"
#include "lists/records.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "registers/correspondence/entry_rules.h"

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

shell::AttachmentKey attachmentKey(qint32 indrko, const QString &numer) { return {kTableCode, indrko, numer, 0}; }

struct Target {
    qint32 indrko = 0;
    QString numer;
    bool valid() const { return indrko > 0 && !numer.isEmpty(); }
    bool operator==(const Target &) const = default;
};

Target targetOf(const QString &key)
{
    Target t;
    SplitReplyKey(key, t.indrko, t.numer);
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
                             const QString &numer, const QDateTime &now, const QString &userSymbol)
{
    KorEntry e = form.entry;
    e.Indrko = reg.Indrko;
    e.Numer = numer;
    e.Indkon = form.aktIndkon > 0 ? std::optional<qint32>(form.aktIndkon) : std::nullopt;
    e.Indoso = userSymbol;
    e.Datazap = now;
    e.Zalacznik = int(form.zrodla.items.size());
    e.OdpIndrko.reset();
    e.OdpNumer.clear();
    e.WymIndrko.reset();
    e.WymNumer.clear();
    if (reg.Odpowiedz) {
        const Target t = targetOf(form.replyKey);
        if (t.valid()) {
            e.OdpIndrko = t.indrko;
            e.OdpNumer = t.numer;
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

}  // namespace

QString korNumberMissingMessage() { return QStringLiteral("Wprowadź numer dokumentu i spróbuj ponownie."); }

KorSaveResult ZapiszDokument(const KorSaveServices &s, const KorSaveRegister &reg, const KorEntryForm &form)
{
    KorSaveResult result;
    result.numer = form.entry.Numer;
    const auto refuse = [&result, &form](KorSaveFocus focus = KorSaveFocus::None) {
        result.focus = focus;
        result.numbers.clear();
        result.mode.clear();
        result.numer = form.entry.Numer;
        return result;
    };
    db::Database &database = *s.database;
    Messages messages(*s.dialogs);
    const bool correction = form.correction;
    const bool serial = form.serial.on && !correction;

    // 1-9: the checks; nothing is written yet.
    if (s.readOnly)
        return refuse();
    if (correction && !form.zmiana && !form.controlsChanged) {
        result.ok = true;
        return result;
    }
    const QString &numer = form.entry.Numer;
    if (numer.isEmpty() || (!shell::isValidNumber(numer) && !retakesNumber(reg))) {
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
        messages.tell(QStringLiteral("Dokument należy do zamkniętego miesiąca. Zapis zabroniony."), ui::Icon::Warning);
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
            recipients = serialRecipients(database, form.serial.rodzaj, form.serial.grupa);
        } catch (const std::exception &) {
            recipients.clear();
        }
        if (recipients.isEmpty()) {
            messages.tell(QStringLiteral("Brak adresatów korespondencji. Popraw dane i spróbuj ponownie."), ui::Icon::Warning);
            return refuse();
        }
        if (!messages.ask(QStringLiteral("Wybrano opcję zapisu seryjnego. Liczba dokumentów, które zostaną zapisane: ") +
                              form.serial.liczba + QStringLiteral(". Chcesz zapisać dokumenty?"),
                          ui::Button::No))
            return refuse();
    }

    // 10-18: one transaction.
    try {
        Hourglass busy(s.hourglass);
        db::Transaction transaction(database);
        const QString oldNumber = correction ? (form.staryNumer.isEmpty() ? numer : form.staryNumer) : QString();
        const std::optional<KorEntry> stored = oldNumber.isEmpty() ? std::nullopt : readKorEntry(database, reg.Indrko, oldNumber);
        QString current = numer;
        if (!stored) {
            if (retakesNumber(reg))
                current = shell::NumerNastepny(database, RegisterKind::Correspondence, reg.Indrko, data, s.numbering);
            qint32 lastSequence = 0;
            QDate lastDate;
            shell::NumerOstatni(database, RegisterKind::Correspondence, reg.Indrko, data, lastSequence, lastDate, s.numbering);
            if (lastDate.isValid() && data < lastDate) {
                busy.set(false);
                if (!messages.ask(QStringLiteral("Data dokumentu jest wcześniejsza od daty ostanio zarejestrowanego dokumentu. "
                                                 "Ostatni dokument zapisano w dniu: ") +
                                      lastDate.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(". Zapisać dokument?"),
                                  ui::Button::No))
                    return refuse(KorSaveFocus::Data);
            }
            result.mode = QStringLiteral("Nowy");
        } else {
            busy.set(false);
            if (stored->wskzam) {
                messages.tell(QStringLiteral("Dokument nr ") + oldNumber + QStringLiteral(" należy do zamkniętego miesiąca. Zapis zabroniony."),
                              ui::Icon::Warning);
                return refuse();
            }
            if (s.editOwnOnly && stored->Indoso != s.userSymbol) {
                messages.tell(QStringLiteral("Nie masz uprawnień do edycji dokumentów wprowadzonych przez innych użytkowników. Zapis "
                                             "zabroniony."),
                              ui::Icon::Information);
                return refuse();
            }
            if (form.zmiana && !messages.ask(QStringLiteral("Dokument nr ") + oldNumber +
                                                 QStringLiteral(" został zmieniony. Zapisać aktualną wersję dokumentu?"),
                                             ui::Button::Yes))
                return refuse();
            database.execute(QStringLiteral("DELETE FROM kvkor WHERE Indrko = ? AND Numer = ?"), {reg.Indrko, oldNumber});
            result.mode = QStringLiteral("Popraw");
        }
        busy.set(true);

        if (stored) {
            // The entry it answered no longer names it when the reply target changed or went.
            const Target before = storedTarget(*stored);
            if (reg.Odpowiedz && before.valid() && !(before == targetOf(form.replyKey)))
                database.execute(QStringLiteral("UPDATE kvkor SET WymIndrko = NULL, WymNumer = NULL WHERE Indrko = ? AND Numer = ? "
                                                "AND WymIndrko = ? AND WymNumer = ?"),
                                 {before.indrko, before.numer, reg.Indrko, oldNumber});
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
        for (int i = 0; i < rows; ++i) {
            KorEntryForm one = form;
            if (serial) {
                current = shell::NumerNastepny(database, RegisterKind::Correspondence, reg.Indrko, data, s.numbering);
                const SerialRecipient &r = recipients.at(i);
                one.aktIndkon = r.indkon.value_or(0);
                one.entry.Nazkon = r.nazwa;
                one.entry.Adrkon = r.adres;
            }
            if (!shell::isValidNumber(current)) {
                busy.set(false);
                messages.tell(korNumberMissingMessage(), ui::Icon::Information);
                return refuse(KorSaveFocus::Numer);
            }
            const lists::FieldValues fields = rowFields(reg, one, stored, current, s.now, s.userSymbol);
            if (s.catalog && !lists::RstCheck(*s.catalog, kKvkor, fields, *s.dialogs))
                return refuse();
            insertRow(database, fields);
            if (target.valid())
                database.execute(QStringLiteral("UPDATE kvkor SET WymIndrko = ?, WymNumer = ? WHERE Indrko = ? AND Numer = ?"),
                                 {reg.Indrko, current, target.indrko, target.numer});
            // The attachment writer tells its own failure; nothing of the save stays then.
            if (!shell::ZrodloZapisz(database, form.zrodla, attachmentKey(reg.Indrko, current), reg.nazwa))
                return refuse();
            result.numbers << current;
        }
        transaction.commit();
    } catch (const std::exception &) {
        if (s.errorShow)
            s.errorShow();
        return refuse();
    }
    result.ok = true;
    result.written = true;
    result.numer = result.numbers.last();
    return result;
}

}  // namespace kv::registers
