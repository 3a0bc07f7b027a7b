/*
 * Reads a purchase document, keeps the settlement boxes consistent and writes the payment back.
 * The steps share one SettlementValues: settlementStart fills it, settleAllStep ends in
 * remainingStep, and delayStep has to be run separately once the payment date has changed.
 * saveSettlement repeats writeSettlement, which compares versions and updates in one transaction,
 * and searches for a vanished document only after that transaction has ended.
 */
#include "registers/purchase/settlement.h"

#include "platform/db/database.h"
#include "registers/purchase/document.h"
#include "registers/purchase/register_rules.h"

namespace kv::registers {

namespace {

// Null stays distinct from a stored zero: an empty amount keeps the box cleared, while 0 takes
// part in the comparisons. The column holds Money's raw integer, the form writeSettlement stores.
std::optional<Money> moneyOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return Money::fromRaw(v.toLongLong());
}

QDate dateOf(const QVariant &v)
{
    // Only the first ten characters are parsed, so "2024-05-07 00:00:00" gives its date; a text
    // that is not an ISO date gives an invalid date, which counts as an empty box.
    return v.isNull() ? QDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QString textOf(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

}  // namespace

std::optional<SettlementDocument> readSettlementDocument(db::Database &database, qint32 indrza, const QString &inddok,
                                                         const QString &number)
{
    std::optional<SettlementDocument> out;
    // The left join keeps a document without a payment form, or with one absent from swfpl; its
    // form name is then empty.
    database.forEachRow(
        QStringLiteral("SELECT zadok.Datawyst, zadok.WartBrutto, zadok.Zaplacono, zadok.Datazaplaty, zadok.TerPlat, swfpl.Nazwa, "
                       "zadok.Numdok, zadok.Uwagi, zadok.Indwal FROM zadok LEFT JOIN swfpl ON zadok.Indfpl = swfpl.Indfpl "
                       "WHERE zadok.Indrza = ? AND zadok.Inddok = ? AND zadok.Numer = ?"),
        {indrza, inddok, number}, [&out](const QList<QVariant> &row) {
            SettlementDocument d;
            d.Datawyst = dateOf(row.at(0));
            d.Wartbrutto = moneyOf(row.at(1));
            d.Zaplacono = moneyOf(row.at(2));
            d.Datazaplaty = dateOf(row.at(3));
            d.Terplat = dateOf(row.at(4));
            d.formaNazwa = textOf(row.at(5));
            d.numdok = textOf(row.at(6));
            d.uwagi = textOf(row.at(7));
            d.indwal = zakCurrency(row.at(8));
            out = d;
            return false;
        });
    return out;
}

std::optional<QString> settlementKinds(db::Database &database, qint32 indrza)
{
    // Two kinds of absence: nothing means no such register, an empty text a register whose list is
    // Null or empty, for which zakKindAllowed refuses every kind.
    std::optional<QString> out;
    database.forEachRow(QStringLiteral("SELECT Dokumenty FROM swrza WHERE Indrza = ?"), {indrza},
                        [&out](const QList<QVariant> &row) {
                            out = textOf(row.at(0));
                            return false;
                        });
    return out;
}

void remainingStep(SettlementValues &v, const QDate &today)
{
    if (v.gross)
        v.remaining = zakRemaining(*v.gross, v.paid);
    else
        v.remaining.reset();
    // Gross 100 with 120 paid counts as settled, with -20 remaining. The date is set only when the
    // box goes from cleared to ticked, so running the step again on a settled document keeps a
    // date typed by hand.
    const bool all = v.gross && v.paid && *v.gross <= *v.paid;
    // Not the steps of a click: those would put the gross in place of an overpayment, or zero a
    // part payment typed over a full one.
    if (all && !v.settleAll)
        v.paymentDate = today;
    v.settleAll = all;
}

void settleAllStep(SettlementValues &v, const QDate &today)
{
    // Ticked before the amounts are set: with gross -50, clearing would make paid 0, and
    // remainingStep would tick the box over a remainder of -50. This way paid becomes -50 and
    // nothing remains.
    if (!v.settleAll && v.gross && *v.gross <= Money())
        v.settleAll = true;
    if (v.settleAll) {
        v.paid = v.gross;
        v.paymentDate = today;
    } else {
        v.paid = Money();
        v.paymentDate = QDate();
    }
    // Comes last because it works from the paid amount just set. It also clears the box again when
    // the gross is empty, since paid is then empty too.
    remainingStep(v, today);
}

void remainingTyped(SettlementValues &v)
{
    // Gross 100 with 30 typed gives 70 paid; an emptied box gives 100.
    if (v.gross)
        v.paid = *v.gross - v.remaining.value_or(Money());
    else
        v.paid.reset();
}

void delayStep(SettlementValues &v)
{
    // The text decides whether there is a due date and the date gives the count, so the two must
    // be set together. Due on the 10th and paid on the 7th gives -3.
    if (!v.dueDateText.isEmpty() && v.paymentDate.isValid()) {
        // A payment before the due date shows its days as a negative delay.
        if (v.dueDate.isValid())
            v.delay = v.dueDate.daysTo(v.paymentDate);
        return;
    }
    v.delay.reset();
}

SettlementValues settlementStart(const std::optional<SettlementDocument> &document, const QDate &today)
{
    SettlementValues v;
    if (document) {
        v.gross = document->Wartbrutto;
        v.paid = document->Zaplacono;
        const bool somethingPaid = v.paid && *v.paid > Money();
        v.paymentDate = somethingPaid ? document->Datazaplaty : today;
        v.dueDate = document->Terplat;
        v.dueDateText = v.dueDate.isValid() ? v.dueDate.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    // settleAll is still false here, so remainingStep takes a document already paid in full for
    // one just settled and dates it today. The stored date is put aside and restored below.
    const QDate remembered = v.paymentDate;
    remainingStep(v, today);
    if (v.paid && *v.paid > Money()) {
        if (remembered.isValid())
            v.paymentDate = remembered;
    } else {
        v.paymentDate = today;
    }
    // Needs the final payment date: an unpaid document due five days ago opens with a delay of 5.
    delayStep(v);
    return v;
}

namespace {

// One try under the write lock; nothing when the document read is no longer stored under its
// register and number (moved or deleted since), to be looked up once the lock is given back, with
// what is stored under the number now in `now`.
std::optional<SettlementResult> writeSettlement(db::Database &database, const SettlementWrite &w, lists::RowVersion *stored,
                                                lists::RowVersion &now)
{
    const db::Params where = {w.indrza, w.inddok, w.number};
    // The version is read in the same transaction as the update, so no other save can come between
    // the comparison and the write. Each refusal returns before the commit.
    db::Transaction transaction(database);
    now = readDocumentVersion(database, w.indrza, w.number);
    // Another document stored under the number since the one read was deleted is not it.
    if (lists::deletedSince(w.expected, now))
        return std::nullopt;
    // Checked before the saved-since question, so that a user who would be refused anyway is not
    // asked to confirm.
    if (w.editOwnOnly) {
        // IFNULL turns a missing owner into an empty text, so Null here means that no row matched.
        const QVariant owner =
            database.scalar(QStringLiteral("SELECT IFNULL(Indoso, '') FROM zadok WHERE Indrza = ? AND Inddok = ? AND Numer = ?"), where);
        if (owner.isNull())
            return SettlementResult::Missing;
        if (owner.toString() != w.userSymbol)
            return SettlementResult::NotOwn;
    }
    // Asked unless the user's Yes kept with the version read covers this very question.
    if (lists::savedSince(w.expected, now) && !lists::agreedTo(w.expected, now, settlementSavedSinceQuestion(w, now))) {
        if (stored)
            *stored = now;
        return SettlementResult::SavedSince;
    }
    // The remarks only when the user changed them here: another user's remarks saved since stay.
    QString sets = QStringLiteral("Zaplacono = ?, Datazaplaty = ?, Indoso = ?, Datazap = ?");
    // The values follow the order of the placeholders: the remarks are added to both the text and
    // the list before the three keys.
    db::Params params{w.paid ? QVariant(w.paid->raw()) : QVariant(),
                      w.paymentDate.isValid() ? QVariant(w.paymentDate.toString(Qt::ISODate)) : QVariant(), w.userSymbol,
                      w.now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
    if (w.writesRemarks()) {
        sets += QStringLiteral(", Uwagi = ?");
        params << w.uwagi;
    }
    const int changed = database.execute(
        QStringLiteral("UPDATE zadok SET ") + sets + QStringLiteral(" WHERE Indrza = ? AND Inddok = ? AND Numer = ?"), params + where);
    // The version above is read without the kind, so a number stored under another kind is found
    // out here unless the owner check already did.
    if (changed == 0)
        return SettlementResult::Missing;
    transaction.commit();
    return SettlementResult::Saved;
}

}  // namespace

SettlementResult saveSettlement(db::Database &database, const SettlementWrite &w, lists::RowVersion *stored,
                                lists::RowFate *fate)
{
    // Only a document found back under its register and number starts another try; any other fate
    // ends in Gone.
    for (;;) {
        lists::RowVersion now;
        if (const std::optional<SettlementResult> result = writeSettlement(database, w, stored, now))
            return *result;
        // The document read may have been moved into another register (found by its identity).
        const lists::GoneRow gone = findGoneDocument(database, w.expected, w.indrza, w.number);
        if (gone.fate == lists::GoneRow::Fate::Back)
            continue;
        if (fate) {
            using Kind = lists::RowFate::Kind;
            if (gone.fate == lists::GoneRow::Fate::Moved)
                *fate = {Kind::Moved, gone.place};
            else
                *fate = {lists::anotherRow(w.expected, now) ? Kind::Replaced : Kind::Deleted};
        }
        return SettlementResult::Gone;
    }
}

QString settlementSavedSinceQuestion(const SettlementWrite &w, const lists::RowVersion &stored)
{
    // The user's Yes is matched against this text in writeSettlement, so it must depend on nothing
    // but the write and the stored version; otherwise an agreed question would be asked again.
    const bool settled = lists::settledSince(w.expected, stored);
    const bool remarks = w.writesRemarks() && w.expected.shared() != stored.shared();
    bool byUser = false;
    QString text = lists::savedSinceStatement(lists::RowKind::Document, w.number, w.expected, stored, w.userSymbol,
                                              lists::documentWrittenSince(w.expected, stored), &byUser);
    text += settled ? QStringLiteral("Zapisać to rozliczenie w miejsce tamtego") : QStringLiteral("Zapisać rozliczenie");
    if (remarks)
        text += byUser ? QStringLiteral(" i zastąpić tamte uwagi") : QStringLiteral(" i zastąpić uwagi tego użytkownika");
    return text + u'?';
}

QString settlementMissingMessage(const QString &number)
{
    return QStringLiteral("Brak dokumentu nr ") + number +
           QString::fromUtf16(u" w kartotece dokumentów zakupu. Sprawdź numer dokumentu i spróbuj ponownie.");
}

QString settlementNotOwnMessage()
{
    return QString::fromUtf16(
        u"Nie masz uprawnień do edycji dokumentów wprowadzonych przez innych użytkowników. Zapis zabroniony.");
}

}  // namespace kv::registers
