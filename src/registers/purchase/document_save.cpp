#include "registers/purchase/document_save.h"

#include "core/okrescheck.h"
#include "lists/records.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "schema/schema.h"
#include "shell/numbering.h"

namespace kv::registers {

namespace {

using shell::RegisterKind;

QVariant textOrNull(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }
QVariant dateOrNull(const QDate &date) { return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(); }
QVariant moneyOrZero(const std::optional<Money> &m) { return m.value_or(Money()).raw(); }
QVariant moneyOrNull(const std::optional<Money> &m) { return m ? QVariant(m->raw()) : QVariant(); }
QVariant yesNo(bool v) { return v ? -1 : 0; }

class Messages {
public:
    explicit Messages(const ZakSaveContext &ctx) : m_ctx(ctx) {}
    void info(const QString &text) const { dialogs().message(text, m_ctx.title, ui::Buttons::Ok, ui::Icon::Information); }
    void warn(const QString &text) const { dialogs().message(text, m_ctx.title, ui::Buttons::Ok, ui::Icon::Warning); }
    bool ask(const QString &text, ui::Button byDefault, ui::Icon icon = ui::Icon::Question) const
    {
        return dialogs().message(text, m_ctx.title, ui::Buttons::YesNo, icon, byDefault) == ui::Button::Yes;
    }
    ui::DialogService &dialogs() const { return *m_ctx.dialogs; }

private:
    const ZakSaveContext &m_ctx;
};

// The checks before anything is written; the field to go back to when one fails.
std::optional<ZakField> refused(const ZakDocument &doc, const ZakSaveContext &ctx, const Messages &m)
{
    if (ctx.readOnly)
        return ZakField::None;
    if (!shell::isValidNumber(doc.numer)) {
        m.info(QString::fromUtf16(u"Wprowadź lp rejestru i spróbuj ponownie."));
        return ZakField::Numer;
    }
    if (doc.numdok.trimmed().isEmpty()) {
        m.info(QString::fromUtf16(u"Wprowadź numer dokumentu i spróbuj ponownie."));
        return ZakField::Numdok;
    }
    if (!doc.data.isValid()) {
        m.info(QString::fromUtf16(u"Wprowadź datę dokumentu i spróbuj ponownie."));
        return ZakField::Data;
    }
    if (doc.inddok.isEmpty()) {
        if (m.ask(QString::fromUtf16(u"Dokument nie ma określej nazwy dokumentu zakupu. Chcesz zdefiniować teraz dokumenty zakupu?"),
                  ui::Button::No) &&
            ctx.openKinds)
            ctx.openKinds();
        return ZakField::None;
    }
    if (!doc.datawyst.isValid()) {
        m.info(QString::fromUtf16(u"Wprowadź datę wystawienia dokumentu i spróbuj ponownie."));
        return ZakField::Datawyst;
    }
    // The seller before the period checks: a document without one would vanish from the list.
    if (doc.kontrIndkon <= 0) {
        m.info(QString::fromUtf16(u"Dokument nie ma wybranego sprzedawcy (kontrahenta). Wybierz kontrahenta i spróbuj ponownie."));
        return ZakField::Seller;
    }
    qint16 year = 0;
    quint8 month = 0;
    if (!core::OkresCheck(*ctx.database, m.dialogs(), doc.data, year, month))
        return ZakField::Data;
    if (shell::ZamknietyRejestr(*ctx.database, RegisterKind::Purchase, ctx.reg.Indrza, quint8(doc.data.month()),
                                qint16(doc.data.year()))) {
        m.warn(QString::fromUtf16(u"Dokument należy do zamkniętego miesiąca. Zapis zabroniony."));
        return ZakField::None;
    }
    if (doc.dotyczy.trimmed().isEmpty() &&
        !m.ask(QString::fromUtf16(u"Dokument nie ma wypełnionego pola: Dotyczy. Chcesz zapisać dokument?"), ui::Button::No))
        return ZakField::Dotyczy;
    if (ctx.reg.termin && (doc.indfpl.isNull() || !doc.indfpl.isValid())) {
        if (m.ask(QString::fromUtf16(u"Dokument nie ma wypełnionego pola: Sposób zapłaty. Wymagane jest wprowadzenie danych do "
                                     u"słownika. Chcesz wprowadzić nazwy form płatności teraz?"),
                  ui::Button::Yes) &&
            ctx.openPaymentForms)
            ctx.openPaymentForms();
        return ZakField::None;
    }
    if (doc.indwal.isEmpty()) {
        m.warn(QString::fromUtf16(u"Dokument nie ma określonej waluty. Uzupełnij dane i spróbuj ponownie"));
        return ZakField::Indwal;
    }
    return std::nullopt;
}

void insertRow(db::Database &database, const QString &table, const lists::FieldValues &values)
{
    QStringList names, marks;
    db::Params params;
    for (const auto &[name, value] : values) {
        names << name;
        marks << QStringLiteral("?");
        params << value;
    }
    // The table and the column names are the program's own.
    database.execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(u", ") +
                         QStringLiteral(") VALUES (") + marks.join(u", ") + u')',
                     params);
}

// Why a save stops inside its transaction: rolled back, nothing more to report.
struct Stop {};

}  // namespace

ZakSaveResult ZapiszDokument(ZakDocument &doc, const ZakSaveContext &ctx)
{
    ZakSaveResult result;
    const Messages m(ctx);
    if (const std::optional<ZakField> field = refused(doc, ctx, m)) {
        result.focus = *field;
        return result;
    }
    db::Database &database = *ctx.database;
    const qint32 reg = ctx.reg.Indrza;
    const QString oldNumber = doc.staryNumer;
    try {
        db::Transaction transaction(database);
        QVariant oldPaymentDate;
        bool correction = false;
        QString oldOwner;
        bool oldClosed = false;
        if (!oldNumber.isEmpty()) {
            database.forEachRow(QStringLiteral("SELECT Datazaplaty, wskzam, IFNULL(Indoso, '') FROM zadok WHERE Indrza = ? AND Numer = ?"),
                                {reg, oldNumber}, [&](const QVariantList &row) {
                                    correction = true;
                                    oldPaymentDate = row.at(0);
                                    oldClosed = row.at(1).toLongLong() != 0;
                                    oldOwner = row.at(2).toString();
                                    return false;
                                });
        }
        if (!correction) {
            result.operation = QStringLiteral("Nowy");
            QVariantList same;
            database.forEachRow(
                QStringLiteral("SELECT Numer, Datawyst FROM zadok WHERE Indrza = ? AND Numdok = ? AND Indkon = ? "
                               "AND substr(Datawyst, 1, 4) = ? LIMIT 1"),
                {reg, doc.numdok, doc.kontrIndkon, QString::number(doc.datawyst.year())}, [&same](const QVariantList &row) {
                    same = row;
                    return false;
                });
            if (!same.isEmpty()) {
                const QDate issued = QDate::fromString(same.at(1).toString().left(10), Qt::ISODate);
                if (!m.ask(QStringLiteral("Dokument o numerze: ") + doc.numdok + QStringLiteral(" od kontrahenta: ") + doc.kontrNazkon +
                               QString::fromUtf16(u" istnieje w bazie danych, został zapisany pod numerem rejestru: ") +
                               same.at(0).toString() + QStringLiteral(", z dnia: ") + issued.toString(QStringLiteral("dd.MM.yyyy")) +
                               QString::fromUtf16(u" - Zapisać dokument?"),
                           ui::Button::Yes)) {
                    result.focus = ZakField::Data;
                    throw Stop{};
                }
            }
            if (ctx.reg.NumAuto && !ctx.reg.NumEdycja && !doc.numberEditable) {
                // Taken afresh under the write lock: another user may have saved meanwhile.
                const QString fresh = shell::NumerNastepny(database, RegisterKind::Purchase, reg, doc.data);
                if (!shell::isValidNumber(fresh))
                    throw db::Error(db::ErrorCode::Other, QStringLiteral("NumerNastepny"));
                doc.numer = fresh;
            }
            qint32 lastSequence = 0;
            QDate lastDate;
            shell::NumerOstatni(database, RegisterKind::Purchase, reg, doc.data, lastSequence, lastDate);
            if (lastDate.isValid() && doc.data < lastDate &&
                !m.ask(QString::fromUtf16(u"Data dokumentu jest wcześniejsza od daty ostanio zapisanego dokumentu. Ostatni dokument "
                                          u"zapisano z datą: ") +
                           lastDate.toString(QStringLiteral("dd.MM.yyyy")) + QString::fromUtf16(u". Zapisać dokument?"),
                       ui::Button::No)) {
                result.focus = ZakField::Data;
                throw Stop{};
            }
        } else {
            result.operation = QStringLiteral("Popraw");
            if (oldClosed) {
                m.warn(QStringLiteral("Dokument nr ") + oldNumber + QString::fromUtf16(u" należy do zamkniętego miesiąca. Zapis zabroniony."));
                throw Stop{};
            }
            if (ctx.editOwnOnly && ctx.userSymbol != doc.wlascIndoso && ctx.userSymbol != oldOwner) {
                m.info(QString::fromUtf16(
                    u"Nie masz uprawnień do edycji dokumentów wprowadzonych przez innych użytkowników. Zapis zabroniony."));
                throw Stop{};
            }
        }
        const bool settlesAtOnce =
            !correction && ctx.reg.termin && OdczytAutoRozlicz(database, leadingDays(doc.dni), doc.indfpl);
        const auto [vatMonth, vatYear] = vatPeriodSplit(doc.okresVat);

        // A correction keeps what the register's present options do not show: the old row is
        // updated in place, so the fields the editor does not write keep their stored values.
        lists::FieldValues values = {
            {QStringLiteral("Indrza"), reg},
            {QStringLiteral("Numer"), textOrNull(doc.numer)},
            {QStringLiteral("Data"), dateOrNull(doc.data)},
            {QStringLiteral("Miesiac"), doc.data.month()},
            {QStringLiteral("Rok"), doc.data.year()},
            {QStringLiteral("Dotyczy"), textOrNull(doc.dotyczy)},
            {QStringLiteral("Wymwyj"), yesNo(doc.wymwyj)},
            {QStringLiteral("Inddok"), doc.inddok},
            {QStringLiteral("Numdok"), textOrNull(doc.numdok)},
            {QStringLiteral("Datawyst"), dateOrNull(doc.datawyst)},
            {QStringLiteral("WartNetto"), moneyOrZero(doc.netto)},
            {QStringLiteral("WartVAT"), moneyOrZero(doc.vat)},
            {QStringLiteral("WartBrutto"), moneyOrZero(doc.brutto)},
            {QStringLiteral("Indwal"), doc.indwal},
            {QStringLiteral("Indkon"), doc.kontrIndkon},
            {QStringLiteral("Nazkon"), doc.kontrNazkon},
            {QStringLiteral("Adrkon"), doc.kontrAdrkon},
            {QStringLiteral("Idekon"), doc.kontrIdekon},
            {QStringLiteral("Indkom"), doc.indkom.isValid() ? doc.indkom : QVariant()},
            {QStringLiteral("Uwagi"), doc.uwagi},
            {QStringLiteral("Indoso"), ctx.userSymbol},
            {QStringLiteral("Datazap"), ctx.now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
            {QStringLiteral("ZatwMer"), doc.zatwMer},
            {QStringLiteral("ZatwZap"), doc.zatwZap},
            {QStringLiteral("Zalacznik"), doc.attachments.items.isEmpty() ? QVariant() : QVariant(doc.attachments.items.size())},
        };
        if (doc.saleDateShown)
            values << std::pair{QStringLiteral("Datasprz"), dateOrNull(doc.datasprz)};
        if (correction) {
            values << std::pair{QStringLiteral("Zaplacono"), doc.stareZaplacono.raw()};
        } else if (settlesAtOnce) {
            values << std::pair{QStringLiteral("Zaplacono"), moneyOrZero(doc.brutto)}
                   << std::pair{QStringLiteral("Datazaplaty"), dateOrNull(doc.datawyst)};
        } else {
            values << std::pair{QStringLiteral("Zaplacono"), 0} << std::pair{QStringLiteral("Datazaplaty"), QVariant()};
        }
        if (ctx.reg.termin)
            values << std::pair{QStringLiteral("Indfpl"), doc.indfpl.isValid() ? doc.indfpl : QVariant()}
                   << std::pair{QStringLiteral("TerPlat"), dateOrNull(doc.terplat)};
        if (ctx.reg.wyroznik)
            values << std::pair{QStringLiteral("Indwks"), doc.indwks.isValid() ? doc.indwks : QVariant()}
                   << std::pair{QStringLiteral("Ksiega"), yesNo(doc.ksiega)} << std::pair{QStringLiteral("RejVAT"), yesNo(doc.rejVat)}
                   << std::pair{QStringLiteral("MiesVAT"), doc.rejVat ? vatMonth : 0}
                   << std::pair{QStringLiteral("RokVAT"), doc.rejVat ? vatYear : 0};
        if (ctx.reg.wyroznik2)
            values << std::pair{QStringLiteral("Indwks2"), doc.indwks2.isValid() ? doc.indwks2 : QVariant()};
        if (!lists::RstCheck(schema::catalog(), QStringLiteral("zadok"), values, m.dialogs()))
            throw Stop{};

        if (correction) {
            QStringList sets;
            db::Params params;
            for (const auto &[name, value] : values) {
                sets << name + QStringLiteral(" = ?");
                params << value;
            }
            database.execute(QStringLiteral("UPDATE zadok SET ") + sets.join(u", ") + QStringLiteral(" WHERE Indrza = ? AND Numer = ?"),
                             params + db::Params{reg, oldNumber});
        } else {
            insertRow(database, QStringLiteral("zadok"), values);
        }
        // The rate rows: a register that keeps none leaves a correction's stored rows alone.
        if (ctx.reg.StawkiVAT || !correction) {
            database.execute(QStringLiteral("DELETE FROM zapoz WHERE Indrza = ? AND Numer = ?"), {reg, correction ? oldNumber : doc.numer});
        }
        if (ctx.reg.StawkiVAT) {
            for (const ZakRateRow &r : doc.rates) {
                const bool present = (r.net && *r.net != Money()) || (r.vat && *r.vat != Money()) || (r.gross && *r.gross != Money());
                if (!present)
                    continue;
                const lists::FieldValues rate = {
                    {QStringLiteral("Indrza"), reg},
                    {QStringLiteral("Numer"), doc.numer},
                    {QStringLiteral("Indvat"), r.indvat},
                    {QStringLiteral("Inddok"), doc.inddok},
                    {QStringLiteral("Data"), dateOrNull(doc.data)},
                    {QStringLiteral("Miesiac"), doc.data.month()},
                    {QStringLiteral("Rok"), doc.data.year()},
                    {QStringLiteral("WartNetto"), moneyOrNull(r.net)},
                    {QStringLiteral("WartVAT"), moneyOrNull(r.vat)},
                    {QStringLiteral("WartBrutto"), moneyOrNull(r.gross)},
                    {QStringLiteral("Uwagi"), textOrNull(r.uwagi)},
                    {QStringLiteral("RejVAT"), yesNo(doc.rejVat)},
                    {QStringLiteral("MiesVAT"), vatMonth},
                    {QStringLiteral("RokVAT"), vatYear},
                };
                if (!lists::RstCheck(schema::catalog(), QStringLiteral("zapoz"), rate, m.dialogs()))
                    throw Stop{};
                insertRow(database, QStringLiteral("zapoz"), rate);
            }
        }
        // The links go with the document, inside the same transaction.
        if (correction && oldNumber != doc.numer)
            shell::ZrodloKasuj(database, {QStringLiteral("ZADOK"), reg, oldNumber, 0});
        if (!shell::ZrodloZapisz(database, doc.attachments, {QStringLiteral("ZADOK"), reg, doc.numer, 0}, ctx.reg.nazwa))
            throw Stop{};
        transaction.commit();
    } catch (const Stop &) {
        return result;
    } catch (const std::exception &e) {
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    doc.staryNumer = doc.numer;
    result.saved = true;
    return result;
}

ZakDeleteResult UsunDokument(const ZakDeleteRow &row, const ZakSaveContext &ctx, QString *error)
{
    const Messages m(ctx);
    if (ctx.readOnly || row.numer.isEmpty())
        return ZakDeleteResult::Nothing;
    const QString title = QStringLiteral("Komunikat");
    ui::DialogService &dialogs = m.dialogs();
    const auto refuseClosed = [&dialogs, &title] {
        dialogs.message(QString::fromUtf16(u"Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie "
                                           u"Zamknięcie miesiąca) i spróbuj ponownie."),
                        title, ui::Buttons::Ok, ui::Icon::Warning);
        return ZakDeleteResult::Nothing;
    };
    if (row.wskzam)
        return refuseClosed();
    if (ctx.editOwnOnly && row.indoso != ctx.userSymbol) {
        dialogs.message(QString::fromUtf16(
                            u"Nie masz uprawnień do usuwania dokumentów wprowadzonych przez innych użytkowników. Usunięcie zabronione."),
                        title, ui::Buttons::Ok, ui::Icon::Warning);
        return ZakDeleteResult::Nothing;
    }
    qint32 lastSequence = 0;
    QDate lastDate;
    shell::NumberingReport report;
    report.warning = [&m](const QString &text) { m.warn(text); };
    const QString last = shell::NumerOstatni(*ctx.database, shell::RegisterKind::Purchase, ctx.reg.Indrza, row.data, lastSequence,
                                             lastDate, report);
    if (last != row.numer) {
        if (!ctx.reg.NumEdycja) {
            const bool edit = dialogs.message(QString::fromUtf16(u"Usunięty może zostać tylko ostatni dokument. Możesz poprawić dokument "
                                                                 u"z niezamkniętego miesiąca. Chcesz poprawić dokument teraz?"),
                                              title, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No) == ui::Button::Yes;
            return edit ? ZakDeleteResult::EditInstead : ZakDeleteResult::Nothing;
        }
        if (dialogs.message(QString::fromUtf16(u"Ustawiona jest opcja edycji numeru przez użytkownika. Program nie może stwierdzić "
                                               u"czy usuwany dokument jest ostatnim dokumentem w rejestrze. Usunąć dokument?"),
                            title, ui::Buttons::YesNo, ui::Icon::Information, ui::Button::No) != ui::Button::Yes)
            return ZakDeleteResult::Nothing;
    }
    if (dialogs.message(QStringLiteral("Dokument: ") + row.numer + QString::fromUtf16(u" zostanie usunięty. Usunąć dokument?"), title,
                        ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes) != ui::Button::Yes)
        return ZakDeleteResult::Nothing;
    try {
        db::Transaction transaction(*ctx.database);
        // The month may have been closed since the list was read.
        if (shell::DokumentZamkniety(*ctx.database, shell::RegisterKind::Purchase, ctx.reg.Indrza, row.numer))
            return refuseClosed();
        ctx.database->execute(QStringLiteral("DELETE FROM zapoz WHERE Indrza = ? AND Numer = ?"), {ctx.reg.Indrza, row.numer});
        ctx.database->execute(QStringLiteral("DELETE FROM zadok WHERE Indrza = ? AND Numer = ?"), {ctx.reg.Indrza, row.numer});
        shell::ZrodloKasuj(*ctx.database, {QStringLiteral("ZADOK"), ctx.reg.Indrza, row.numer, 0});
        transaction.commit();
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return ZakDeleteResult::Failed;
    }
    return ZakDeleteResult::Deleted;
}

}  // namespace kv::registers
