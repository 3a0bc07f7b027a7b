#include "registers/purchase/document_save.h"

#include "core/clock.h"
#include "core/locked_retry.h"
#include "core/period_check.h"
#include "core/rights.h"
#include "lists/records.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/held_messages.h"
#include "registers/common/document_delete.h"
#include "schema/schema.h"
#include "shell/numbering.h"
#include "shell/stored_register.h"

#include <algorithm>

namespace kv::registers {

namespace {

using shell::RegisterKind;

QVariant textOrNull(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }
QVariant dateOrNull(const QDate &date) { return date.isValid() ? QVariant(db::storedDate(date)) : QVariant(); }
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

// The period of the document's date is defined and its month is open in the register; the field
// to go back to when not, after the refusal has been said on `dialogs`. Under the write lock the
// answer may come from `kept` and is kept there.
std::optional<ZakField> periodRefused(const ZakDocument &doc, const ZakSaveContext &ctx, ui::DialogService &dialogs,
                                      shell::OpenMonthMemo *kept = nullptr)
{
    if (kept && kept->open(*ctx.database, RegisterKind::Purchase, ctx.reg.Indrza, doc.data))
        return std::nullopt;
    qint16 year = 0;
    quint8 month = 0;
    if (!core::OkresCheck(*ctx.database, dialogs, doc.data, year, month))
        return ZakField::Data;
    if (shell::ZamknietyRejestr(*ctx.database, RegisterKind::Purchase, ctx.reg.Indrza, quint8(doc.data.month()),
                                qint16(doc.data.year()))) {
        dialogs.message(shell::closedPeriodMessage(*ctx.database, RegisterKind::Purchase, ctx.reg.Indrza, doc.data), ctx.title,
                        ui::Buttons::Ok, ui::Icon::Warning, std::nullopt);
        return ZakField::None;
    }
    if (kept)
        kept->keep(*ctx.database, RegisterKind::Purchase, ctx.reg.Indrza, doc.data);
    return std::nullopt;
}

// The checks before anything is written; the field to go back to when one fails. When none of
// the checks that follow the period's would speak, the period is left to the write, which
// checks it under the write lock (`periodChecked` stays false); otherwise it is checked here,
// so that the messages come in their order.
std::optional<ZakField> refused(const ZakDocument &doc, const ZakSaveContext &ctx, const Messages &m, bool &periodChecked)
{
    if (ctx.readOnly) {
        m.info(core::viewOnlySaveMessage());
        return ZakField::None;
    }
    if (!shell::isValidNumber(doc.number)) {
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
    const bool paymentFormMissing = ctx.reg.termin && (doc.indfpl.isNull() || !doc.indfpl.isValid());
    periodChecked = doc.subject.trimmed().isEmpty() || paymentFormMissing || doc.indwal.isEmpty();
    if (periodChecked) {
        if (const std::optional<ZakField> field = periodRefused(doc, ctx, m.dialogs()))
            return field;
    }
    if (doc.subject.trimmed().isEmpty() &&
        !m.ask(QString::fromUtf16(u"Dokument nie ma wypełnionego pola: Dotyczy. Chcesz zapisać dokument?"), ui::Button::No))
        return ZakField::Dotyczy;
    if (paymentFormMissing) {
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

// The INSERT of a row of these fields, its values bound in their order.
QString insertSql(const QString &table, const lists::FieldValues &values)
{
    // The table and the column names are the program's own. The text is laid out at once.
    const QStringView head = u"INSERT INTO ", open = u" (", comma = u", ", marks = u") VALUES (?", mark = u", ?";
    qsizetype length = head.size() + table.size() + open.size() + marks.size() + 1;
    for (const auto &field : values)
        length += field.first.size() + comma.size() + mark.size();
    QString sql(length, Qt::Uninitialized);
    QChar *out = sql.data();
    const auto put = [&out](QStringView text) { out = std::copy(text.begin(), text.end(), out); };
    put(head);
    put(table);
    put(open);
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            put(comma);
        put(values.at(i).first);
    }
    put(marks);
    for (qsizetype i = 1; i < values.size(); ++i)
        put(mark);
    put(u")");
    sql.truncate(out - sql.constData());
    return sql;
}

void insertRow(db::Database &database, const QString &table, const lists::FieldValues &values)
{
    database.executeFields(insertSql(table, values), values);
}

// What the questions of a save rest on, read under the write lock: the stored row of a
// correction; for a new document the same seller's document of that number and the date of the
// register's last document.
struct ZakProbe {
    // The register as the editor took it: where another user deleted it or saved it since,
    // nothing is read or written further.
    shell::RegisterCheck reg;
    bool correction = false;
    lists::RowVersion version;  // the stored row's
    // The corrected document is no longer stored under the number it was loaded by: moved into
    // another register, given another number or deleted since. Nothing is written; it is looked
    // up by its identity once the transaction has ended (lists::findGoneRow).
    bool gone = false;
    bool numberTaken = false;  // another document is stored under the loaded number
    bool closed = false;
    QString closedText;  // the refusal of a closed stored row, naming its closed day or month
    QString owner;
    QString sameNumber;  // the register number of the same seller's document; empty for none
    QDate sameIssued;
    QDate lastDate;
    // Under the lock, for a register that numbers by itself: the number to take, proposed without
    // a lookup; the row's key refuses it when it is taken, and the next free one is looked up.
    QString next;
};

bool takesNumber(const ZakDocument &doc, const ZakSaveContext &ctx)
{
    return ctx.reg.NumAuto && !ctx.reg.NumEdycja && !doc.numberEditable;
}

// The number a new document of a register that numbers by itself takes, under the write lock,
// read through the editor's kept settings or (none given) a memo that reads them this once; the
// date of the period's last document comes back in `lastDate`. ByKey leaves the first number
// proposed to the row's key.
QString nextNumber(db::Database &database, const ZakDocument &doc, const ZakSaveContext &ctx, shell::FreeNumber check,
                   QDate &lastDate)
{
    qint32 lastSequence = 0;
    shell::NumberingMemo once;
    const QString next = shell::NumerNastepny(database, RegisterKind::Purchase, ctx.reg.Indrza, doc.data, lastSequence, lastDate,
                                              ctx.numbering ? *ctx.numbering : once, {}, check);
    if (!shell::isValidNumber(next))
        throw db::Error(db::ErrorCode::Other, QStringLiteral("NumerNastepny"));
    return next;
}

// `loaded`: the version of the document loaded for correction. Another document stored under its
// number since it was deleted is none of this save's: the loaded document is gone. Once the user
// agreed to save a deleted document again, it is a new one.
ZakProbe probeDocument(db::Database &database, const ZakDocument &doc, const ZakSaveContext &ctx, const lists::RowVersion &loaded)
{
    ZakProbe p;
    const qint32 reg = ctx.reg.Indrza;
    p.reg = shell::checkRegister(database, RegisterKind::Purchase, reg, ctx.reg.stored);
    if (!p.reg.holds())
        return p;
    if (!doc.staryNumer.isEmpty() && !loaded.againAsNew) {
        p.version = readDocumentVersion(database, reg, doc.staryNumer);
        p.numberTaken = lists::anotherRow(loaded, p.version);
        if (p.numberTaken)
            p.version = {};
        if (lists::deletedSince(loaded, p.version)) {
            p.gone = true;
            return p;
        }
    }
    if (!p.version.isNull()) {
        database.forEachRow(QStringLiteral("SELECT wskzam, IFNULL(Indoso, '') FROM zadok WHERE Indrza = ? AND Numer = ?"),
                            {reg, doc.staryNumer}, [&p](const QVariantList &row) {
                                p.correction = true;
                                p.closed = row.at(0).toLongLong() != 0;
                                p.owner = row.at(1).toString();
                                return false;
                            });
    }
    if (p.closed)
        p.closedText = shell::closedDocumentMessage(database, RegisterKind::Purchase, reg, doc.staryNumer);
    if (p.correction)
        return p;
    database.forEachRow(QStringLiteral("SELECT Numer, Datawyst FROM zadok WHERE Indrza = ? AND Numdok = ? AND Indkon = ? "
                                       "AND substr(Datawyst, 1, 4) = ? LIMIT 1"),
                        {reg, doc.numdok, doc.kontrIndkon, QString::number(doc.datawyst.year())}, [&p](const QVariantList &row) {
                            p.sameNumber = row.at(0).toString();
                            p.sameIssued = QDate::fromString(row.at(1).toString().left(10), Qt::ISODate);
                            return false;
                        });
    if (takesNumber(doc, ctx) || (loaded.againAsNew && ctx.reg.NumAuto)) {
        // Taken under the write lock: another user may save meanwhile.
        p.next = nextNumber(database, doc, ctx, shell::FreeNumber::ByKey, p.lastDate);
    } else {
        qint32 lastSequence = 0;
        shell::NumberingMemo once;
        shell::NumerOstatni(database, RegisterKind::Purchase, reg, doc.data, lastSequence, p.lastDate,
                            ctx.numbering ? *ctx.numbering : once);
    }
    return p;
}

std::optional<QString> closedOrNotOwn(const ZakProbe &p, const ZakDocument &doc, const ZakSaveContext &ctx, ui::Icon &icon)
{
    if (!p.correction)
        return std::nullopt;
    if (p.closed) {
        icon = ui::Icon::Warning;
        return p.closedText;
    }
    if (ctx.editOwnOnly && ctx.userSymbol != doc.wlascIndoso && ctx.userSymbol != p.owner) {
        icon = ui::Icon::Information;
        return QString::fromUtf16(u"Nie masz uprawnień do edycji dokumentów wprowadzonych przez innych użytkowników. Zapis zabroniony.");
    }
    return std::nullopt;
}

struct ZakQuestion {
    enum class Kind { SameDocument, EarlierDate, SavedSince, Deleted };
    Kind kind;
    QString sameNumber;
    QDate date;
    lists::RowVersion version;  // SavedSince: the stored row's
    bool numberTaken = false;   // Deleted: another document is stored under its number
};

// Whether a correction keeps the remarks stored (another user's settlement's) where it writes over
// another user's save: unless the user changed them here.
bool keepsRemarks(const ZakDocument &doc) { return doc.uwagi == doc.uwagiLoaded; }

// What the user has agreed to so far.
struct ZakAnswers {
    QString sameNumber;  // saving beside the same seller's document of this register number
    QDate earlierThan;   // saving before the last document of this date (or an earlier one)
    // The corrected document as loaded, with the user's Yes to writing over another user's save
    // since (lists::askWriteOver keeps it).
    lists::RowVersion loaded;
    void accept(const ZakQuestion &q)
    {
        if (q.kind == ZakQuestion::Kind::SameDocument)
            sameNumber = q.sameNumber;
        else if (q.kind == ZakQuestion::Kind::EarlierDate)
            earlierThan = q.date;
        else if (q.kind == ZakQuestion::Kind::Deleted)
            loaded = lists::savedAgainAsNew();  // never over what is stored under its number
    }
};

std::optional<ZakQuestion> questionOf(const ZakProbe &p, const ZakDocument &doc, const ZakAnswers &a, const ZakSaveContext &ctx)
{
    if (p.correction) {
        if (lists::mustAskWriteOver(lists::RowKind::Document, doc.staryNumer, a.loaded, p.version, ctx.userSymbol,
                                    keepsRemarks(doc)))
            return ZakQuestion{ZakQuestion::Kind::SavedSince, {}, {}, p.version};
        return std::nullopt;
    }
    if (!doc.staryNumer.isEmpty() && lists::deletedSince(a.loaded, p.version))
        return ZakQuestion{ZakQuestion::Kind::Deleted, {}, {}, {}, p.numberTaken};
    if (!p.sameNumber.isEmpty() && p.sameNumber != a.sameNumber)
        return ZakQuestion{ZakQuestion::Kind::SameDocument, p.sameNumber, p.sameIssued, {}};
    if (p.lastDate.isValid() && doc.data < p.lastDate && !(a.earlierThan.isValid() && p.lastDate <= a.earlierThan))
        return ZakQuestion{ZakQuestion::Kind::EarlierDate, {}, p.lastDate, {}};
    return std::nullopt;
}

// A Yes to writing over another user's save is kept with `a.loaded`.
bool ask(const Messages &m, const ZakQuestion &q, const ZakDocument &doc, ZakAnswers &a, const ZakSaveContext &ctx)
{
    if (q.kind == ZakQuestion::Kind::SavedSince)
        return lists::askWriteOver(m.dialogs(), ctx.title, lists::RowKind::Document, doc.staryNumer, a.loaded, q.version,
                                   ctx.userSymbol, keepsRemarks(doc));
    if (q.kind == ZakQuestion::Kind::Deleted)
        return lists::askSaveDeleted(m.dialogs(), ctx.title, lists::RowKind::Document, doc.staryNumer, q.numberTaken);
    if (q.kind == ZakQuestion::Kind::SameDocument)
        return m.ask(QStringLiteral("Dokument o numerze: ") + doc.numdok + QStringLiteral(" od kontrahenta: ") + doc.kontrNazkon +
                         QString::fromUtf16(u" istnieje w bazie danych, został zapisany pod numerem rejestru: ") + q.sameNumber +
                         QStringLiteral(", z dnia: ") + q.date.toString(QStringLiteral("dd.MM.yyyy")) +
                         QString::fromUtf16(u" - Zapisać dokument?"),
                     ui::Button::Yes);
    return m.ask(QString::fromUtf16(u"Data dokumentu jest wcześniejsza od daty ostanio zapisanego dokumentu. Ostatni dokument "
                                    u"zapisano z datą: ") +
                     q.date.toString(QStringLiteral("dd.MM.yyyy")) + QString::fromUtf16(u". Zapisać dokument?"),
                 ui::Button::No);
}

// One try at writing under the write lock. Nothing here waits for the user: what the record
// check would say is held and said once the lock is given back.
struct ZakAttempt {
    enum class Step { Written, Recheck, Refused, Locked, Failed };
    Step step = Step::Failed;
    ZakProbe probe;
    QString number;
    lists::RowVersion version;  // Written: the document written
    QString error;
    ZakField focus = ZakField::None;  // refused: the field to go back to
    ui::HeldMessages held;
};

// `storedData` is the document's date as dateOrNull gives it, `number` the number it is written under.
lists::FieldValues rateFields(const ZakDocument &doc, const QString &number, const QVariant &storedData, const ZakRateRow &r,
                              qint32 reg, int vatMonth, int vatYear)
{
    lists::FieldValues fields;
    fields.reserve(14);
    fields.emplaceBack(QStringLiteral("Indrza"), reg);
    fields.emplaceBack(QStringLiteral("Numer"), number);
    fields.emplaceBack(QStringLiteral("Indvat"), r.indvat);
    fields.emplaceBack(QStringLiteral("Inddok"), doc.inddok);
    fields.emplaceBack(QStringLiteral("Data"), storedData);
    fields.emplaceBack(QStringLiteral("Miesiac"), doc.data.month());
    fields.emplaceBack(QStringLiteral("Rok"), doc.data.year());
    fields.emplaceBack(QStringLiteral("WartNetto"), moneyOrNull(r.net));
    fields.emplaceBack(QStringLiteral("WartVAT"), moneyOrNull(r.vat));
    fields.emplaceBack(QStringLiteral("WartBrutto"), moneyOrNull(r.gross));
    fields.emplaceBack(QStringLiteral("Uwagi"), textOrNull(r.uwagi));
    fields.emplaceBack(QStringLiteral("RejVAT"), yesNo(doc.rejVat));
    fields.emplaceBack(QStringLiteral("MiesVAT"), vatMonth);
    fields.emplaceBack(QStringLiteral("RokVAT"), vatYear);
    return fields;
}

// The rate rows of a corrected document brought to what the editor holds: rows that differ are
// updated, rows no longer there deleted, new ones added; rows alike are left alone.
void writeRatesByDifference(db::Database &database, qint32 reg, const QString &number, const QList<lists::FieldValues> &wanted)
{
    QHash<QString, QVariantList> stored;
    database.forEachRow(QStringLiteral("SELECT Indvat, Indrza, Numer, Indvat, Inddok, Data, Miesiac, Rok, WartNetto, WartVAT, "
                                       "WartBrutto, Uwagi, RejVAT, MiesVAT, RokVAT FROM zapoz WHERE Indrza = ? AND Numer = ?"),
                        {reg, number}, [&stored](const QVariantList &row) {
                            stored.insert(row.at(0).toString(), row.mid(1));
                            return true;
                        });
    const auto same = [](const QVariant &a, const QVariant &b) {
        return a.isNull() == b.isNull() && (a.isNull() || a.toString() == b.toString());
    };
    for (const lists::FieldValues &row : wanted) {
        const QString indvat = row.at(2).second.toString();
        const auto it = stored.constFind(indvat);
        if (it == stored.constEnd()) {
            insertRow(database, QStringLiteral("zapoz"), row);
            continue;
        }
        bool alike = true;
        for (qsizetype i = 0; i < row.size() && alike; ++i)
            alike = same(row.at(i).second, it->at(i));
        if (!alike) {
            QStringList sets;
            db::Params params;
            for (const auto &[name, value] : row) {
                sets << name + QStringLiteral(" = ?");
                params << value;
            }
            database.execute(QStringLiteral("UPDATE zapoz SET ") + sets.join(u", ") +
                                 QStringLiteral(" WHERE Indrza = ? AND Numer = ? AND Indvat = ?"),
                             params + db::Params{reg, number, indvat});
        }
        stored.remove(indvat);
    }
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        database.execute(QStringLiteral("DELETE FROM zapoz WHERE Indrza = ? AND Numer = ? AND Indvat = ?"), {reg, number, it.key()});
}

ZakAttempt writeDocument(const ZakDocument &doc, const ZakSaveContext &ctx, const ZakAnswers &answers, bool periodChecked)
{
    ZakAttempt a;
    db::Database &database = *ctx.database;
    const qint32 reg = ctx.reg.Indrza;
    const QString oldNumber = doc.staryNumer;
    try {
        db::Transaction transaction(database);
        // Checked again for every try: another user may close the month while a question waits.
        if (!periodChecked) {
            if (const std::optional<ZakField> field = periodRefused(doc, ctx, a.held, ctx.openMonth)) {
                a.step = ZakAttempt::Step::Refused;
                a.focus = *field;
                return a;
            }
        }
        ZakProbe p = probeDocument(database, doc, ctx, answers.loaded);
        ui::Icon icon = ui::Icon::None;
        if (!p.reg.holds() || p.gone || closedOrNotOwn(p, doc, ctx, icon) || questionOf(p, doc, answers, ctx)) {
            a.step = ZakAttempt::Step::Recheck;
            a.probe = std::move(p);
            return a;
        }
        const bool correction = p.correction;
        // The number the document is written under.
        QString number = correction || p.next.isEmpty() ? doc.number : p.next;
        const bool settlesAtOnce =
            !correction && ctx.reg.termin && OdczytAutoRozlicz(database, leadingDays(doc.dni), doc.indfpl);
        const auto [vatMonth, vatYear] = vatPeriodSplit(doc.okresVat);

        // A correction keeps what the register's present options do not show: the old row is
        // updated in place, so the fields the editor does not write keep their stored values.
        lists::FieldValues values;
        values.reserve(36);
        const auto add = [&values](const QString &name, QVariant value) { values.emplaceBack(name, std::move(value)); };
        add(QStringLiteral("Indrza"), reg);
        add(QStringLiteral("Numer"), textOrNull(number));
        const QVariant storedData = dateOrNull(doc.data);  // the row, its rate rows and the numbering
        add(QStringLiteral("Data"), storedData);
        add(QStringLiteral("Miesiac"), doc.data.month());
        add(QStringLiteral("Rok"), doc.data.year());
        add(QStringLiteral("Dotyczy"), textOrNull(doc.subject));
        add(QStringLiteral("Wymwyj"), yesNo(doc.wymwyj));
        add(QStringLiteral("Inddok"), doc.inddok);
        add(QStringLiteral("Numdok"), textOrNull(doc.numdok));
        add(QStringLiteral("Datawyst"), dateOrNull(doc.datawyst));
        add(QStringLiteral("WartNetto"), moneyOrZero(doc.net));
        add(QStringLiteral("WartVAT"), moneyOrZero(doc.vat));
        add(QStringLiteral("WartBrutto"), moneyOrZero(doc.gross));
        add(QStringLiteral("Indwal"), doc.indwal);
        add(QStringLiteral("Indkon"), doc.kontrIndkon);
        add(QStringLiteral("Nazkon"), doc.kontrNazkon);
        add(QStringLiteral("Adrkon"), doc.kontrAdrkon);
        add(QStringLiteral("Idekon"), doc.kontrIdekon);
        add(QStringLiteral("Indkom"), doc.indkom.isValid() ? doc.indkom : QVariant());
        // A correction that keeps another user's settlement made since the document was loaded
        // keeps the remarks it wrote, unless the user changed them here (the question said which,
        // and the user's Yes covers this very version of the row).
        if (!(correction && lists::settledSince(answers.loaded, p.version) && keepsRemarks(doc)))
            add(QStringLiteral("Uwagi"), doc.uwagi);
        add(QStringLiteral("Indoso"), ctx.userSymbol);
        add(QStringLiteral("Datazap"), db::storedDateTime(ctx.now));
        add(QStringLiteral("ZatwMer"), doc.zatwMer);
        add(QStringLiteral("ZatwZap"), doc.zatwZap);
        add(QStringLiteral("Zalacznik"), doc.attachments.items.isEmpty() ? QVariant() : QVariant(doc.attachments.items.size()));
        if (doc.saleDateShown)
            add(QStringLiteral("Datasprz"), dateOrNull(doc.datasprz));
        // A correction leaves what was paid and when as they stand at the save: the settlement
        // writes them, another user's perhaps since the editor loaded the document.
        if (!correction) {
            add(QStringLiteral("Zaplacono"), settlesAtOnce ? moneyOrZero(doc.gross) : QVariant(0));
            add(QStringLiteral("Datazaplaty"), settlesAtOnce ? dateOrNull(doc.datawyst) : QVariant());
        }
        if (ctx.reg.termin) {
            add(QStringLiteral("Indfpl"), doc.indfpl.isValid() ? doc.indfpl : QVariant());
            add(QStringLiteral("TerPlat"), dateOrNull(doc.terplat));
        }
        if (ctx.reg.wyroznik) {
            add(QStringLiteral("Indwks"), doc.indwks.isValid() ? doc.indwks : QVariant());
            add(QStringLiteral("Ksiega"), yesNo(doc.ksiega));
            add(QStringLiteral("RejVAT"), yesNo(doc.rejVat));
            add(QStringLiteral("MiesVAT"), doc.rejVat ? vatMonth : 0);
            add(QStringLiteral("RokVAT"), doc.rejVat ? vatYear : 0);
        }
        if (ctx.reg.wyroznik2)
            add(QStringLiteral("Indwks2"), doc.indwks2.isValid() ? doc.indwks2 : QVariant());
        if (!lists::RstCheck(schema::catalog(), QStringLiteral("zadok"), values, a.held)) {
            a.step = ZakAttempt::Step::Refused;
            return a;
        }
        QList<lists::FieldValues> rates;
        if (ctx.reg.StawkiVAT) {
            for (const ZakRateRow &r : doc.rates) {
                const bool present = (r.net && *r.net != Money()) || (r.vat && *r.vat != Money()) || (r.gross && *r.gross != Money());
                if (!present)
                    continue;
                rates << rateFields(doc, number, storedData, r, reg, vatMonth, vatYear);
                if (!lists::RstCheck(schema::catalog(), QStringLiteral("zapoz"), rates.last(), a.held)) {
                    a.step = ZakAttempt::Step::Refused;
                    return a;
                }
            }
        }

        const bool renumbered = correction && oldNumber != number;
        // A renumbered document's rate rows go before its row changes number; they are written
        // again below. A register that keeps no rate rows leaves a correction's stored rows alone.
        if (renumbered && ctx.reg.StawkiVAT)
            database.execute(QStringLiteral("DELETE FROM zapoz WHERE Indrza = ? AND Numer = ?"), {reg, oldNumber});
        qint64 inserted = 0;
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
            try {
                insertRow(database, QStringLiteral("zadok"), values);
                inserted = database.lastInsertId();
            } catch (const db::Error &e) {
                // The number proposed was taken: typed by hand, or repeated from another period
                // by a template that leaves the period out. The refused row left nothing behind.
                if (p.next.isEmpty() || e.code() != db::ErrorCode::Duplicate)
                    throw;
                QDate lastDate;
                number = nextNumber(database, doc, ctx, shell::FreeNumber::LookedUp, lastDate);
                const auto renumber = [&number](lists::FieldValues &row) {
                    for (auto &[name, value] : row) {
                        if (name == QLatin1String("Numer"))
                            value = number;
                    }
                };
                renumber(values);
                for (lists::FieldValues &rate : rates)
                    renumber(rate);
                insertRow(database, QStringLiteral("zadok"), values);
                inserted = database.lastInsertId();
            }
        }
        if (correction && !renumbered && ctx.reg.StawkiVAT) {
            writeRatesByDifference(database, reg, number, rates);
        } else {
            // A new row has no rate rows yet: they hang on it and go with it. Their fields are
            // alike (rateFields): one text serves them all.
            const QString sql = rates.isEmpty() ? QString() : insertSql(QStringLiteral("zapoz"), rates.first());
            for (const lists::FieldValues &rate : std::as_const(rates))
                database.executeFields(sql, rate);
        }
        // The links go with the document, inside the same transaction.
        if (renumbered)
            shell::ZrodloKasuj(database, {QStringLiteral("ZADOK"), reg, oldNumber, 0});
        shell::ZrodloZapisz(database, doc.attachments, {QStringLiteral("ZADOK"), reg, number, 0}, ctx.reg.nazwa);
        // A new document's row is read by the rowid its insert gave.
        a.version = correction ? readDocumentVersion(database, reg, number) : readDocumentVersionAt(database, inserted);
        transaction.commit();
        // Of the register's documents this commit wrote only the new one (a correction may have
        // moved or renumbered its document).
        if (ctx.numbering && correction)
            ctx.numbering->saved(database);
        else if (ctx.numbering)
            ctx.numbering->saved(database, RegisterKind::Purchase, reg, doc.data, number, storedData);
        if (ctx.openMonth)
            ctx.openMonth->saved(database);
        a.step = ZakAttempt::Step::Written;
        a.number = number;
        a.probe = std::move(p);
    } catch (const std::exception &e) {
        a.step = core::lockedByAnotherUser(e) ? ZakAttempt::Step::Locked : ZakAttempt::Step::Failed;
        a.error = QString::fromUtf8(e.what());
    }
    return a;
}

}  // namespace

ZakSaveResult ZapiszDokument(ZakDocument &doc, const ZakSaveContext &ctx)
{
    ZakSaveResult result;
    const Messages m(ctx);
    bool periodChecked = false;
    if (const std::optional<ZakField> field = refused(doc, ctx, m, periodChecked)) {
        result.focus = *field;
        return result;
    }
    // One transaction finds what the questions rest on and writes when none is to be asked; a
    // question gives the lock back first, is asked, and the next transaction checks again what
    // it rested on, asking again when that changed.
    ZakAnswers answers;
    answers.loaded = doc.loaded;
    // Whatever the outcome, the editor holds from here on the version it loaded with the user's
    // Yes to writing over another user's save, if given, or the one written.
    struct HandBack {
        ZakDocument &doc;
        const ZakAnswers &answers;
        ~HandBack() { doc.loaded = answers.loaded; }
    } handBack{doc, answers};
    std::optional<ZakProbe> seen;
    for (;;) {
        if (seen) {
            if (!seen->reg.holds()) {
                m.info(seen->reg.atSaveMessage(ctx.reg.nazwa));
                result.registerGone = true;
                return result;
            }
            result.operation = seen->correction ? QStringLiteral("Popraw") : QStringLiteral("Nowy");
            if (seen->gone) {
                lists::GoneRow gone;
                try {
                    gone = findGoneDocument(*ctx.database, answers.loaded, ctx.reg.Indrza, doc.staryNumer);
                } catch (const std::exception &e) {
                    if (!core::lockedByAnotherUser(e)) {
                        result.error = QString::fromUtf8(e.what());
                        return result;
                    }
                    if (!core::askRetryLocked(m.dialogs(), ctx.title))
                        return result;
                    continue;
                }
                if (gone.fate == lists::GoneRow::Fate::Back) {
                    seen.reset();
                    continue;
                }
                if (gone.fate == lists::GoneRow::Fate::Moved) {
                    lists::tellMovedSince(m.dialogs(), ctx.title, lists::RowKind::Document, doc.staryNumer, gone.place);
                    result.moved = true;
                    return result;
                }
            }
            ui::Icon icon = ui::Icon::None;
            if (const std::optional<QString> text = closedOrNotOwn(*seen, doc, ctx, icon)) {
                icon == ui::Icon::Warning ? m.warn(*text) : m.info(*text);
                return result;
            }
            if (const std::optional<ZakQuestion> question = questionOf(*seen, doc, answers, ctx)) {
                if (!ask(m, *question, doc, answers, ctx)) {
                    if (question->kind != ZakQuestion::Kind::SavedSince && question->kind != ZakQuestion::Kind::Deleted)
                        result.focus = ZakField::Data;
                    return result;
                }
                answers.accept(*question);
            }
        }
        ZakSaveContext tried = ctx;
        if (ctx.clock)
            tried.now = ctx.clock->now();
        ZakAttempt attempt = writeDocument(doc, tried, answers, periodChecked);
        attempt.held.showOn(m.dialogs());
        switch (attempt.step) {
        case ZakAttempt::Step::Written:
            result.operation = attempt.probe.correction ? QStringLiteral("Popraw") : QStringLiteral("Nowy");
            if (answers.loaded.againAsNew)
                lists::tellSavedAgain(m.dialogs(), ctx.title, lists::RowKind::Document, doc.staryNumer, attempt.number);
            doc.number = attempt.number;
            doc.staryNumer = doc.number;
            answers.loaded = attempt.version;
            result.saved = true;
            return result;
        case ZakAttempt::Step::Recheck:
            seen = std::move(attempt.probe);
            continue;
        case ZakAttempt::Step::Locked:
            if (!core::askRetryLocked(m.dialogs(), ctx.title))
                return result;
            seen.reset();
            continue;
        case ZakAttempt::Step::Failed:
            result.error = attempt.error;
            return result;
        case ZakAttempt::Step::Refused:
            result.focus = attempt.focus;
            return result;
        }
    }
}

ZakDeleteResult deleteDocument(const lists::ShownRow &row, const ZakSaveContext &ctx, QString *error)
{
    const Messages m(ctx);
    DocumentDelete d;
    d.database = ctx.database;
    d.dialogs = &m.dialogs();
    d.kind = RegisterKind::Purchase;
    d.readOnly = ctx.readOnly;
    d.numbersEditable = ctx.reg.NumEdycja;
    d.editOwnOnly = ctx.editOwnOnly;
    d.userSymbol = ctx.userSymbol;
    d.notLastQuestion = [](const QString &) {
        return QString::fromUtf16(u"Usunięty może zostać tylko ostatni dokument. Możesz poprawić dokument z niezamkniętego miesiąca. "
                                  u"Chcesz poprawić dokument teraz?");
    };
    d.notOwnIcon = ui::Icon::Warning;
    d.numbering.warning = [&m](const QString &text) { m.warn(text); };
    d.deleteRows = [](db::Database &database, const lists::ShownRow &shown) {
        database.execute(QStringLiteral("DELETE FROM zapoz WHERE Indrza = ? AND Numer = ?"), shown.key);
        database.execute(QStringLiteral("DELETE FROM zadok WHERE Indrza = ? AND Numer = ?"), shown.key);
        shell::ZrodloKasuj(database, {QStringLiteral("ZADOK"), shown.key.at(0).toInt(), shown.number, 0});
    };
    try {
        switch (deleteShownDocument(d, row)) {
        case DocumentDeleteOutcome::Deleted: return ZakDeleteResult::Deleted;
        case DocumentDeleteOutcome::EditInstead: return ZakDeleteResult::EditInstead;
        case DocumentDeleteOutcome::Changed: return ZakDeleteResult::Changed;
        case DocumentDeleteOutcome::Nothing: break;
        }
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return ZakDeleteResult::Failed;
    }
    return ZakDeleteResult::Nothing;
}

}  // namespace kv::registers
