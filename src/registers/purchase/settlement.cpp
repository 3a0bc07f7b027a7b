#include "registers/purchase/settlement.h"

#include "platform/db/database.h"
#include "registers/purchase/register_rules.h"

namespace kv::registers {

namespace {

std::optional<Money> moneyOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return Money::fromRaw(v.toLongLong());
}

QDate dateOf(const QVariant &v)
{
    return v.isNull() ? QDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QString textOf(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

}  // namespace

std::optional<SettlementDocument> readSettlementDocument(db::Database &database, qint32 indrza, const QString &inddok,
                                                         const QString &number)
{
    std::optional<SettlementDocument> out;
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
    const bool all = v.gross && v.paid && *v.gross <= *v.paid;
    if (all != v.settleAll) {
        v.settleAll = all;
        settleAllStep(v, today);
    }
}

void settleAllStep(SettlementValues &v, const QDate &today)
{
    if (v.settleAll) {
        v.paid = v.gross;
        v.paymentDate = today;
    } else {
        v.paid = Money();
        v.paymentDate = QDate();
    }
    remainingStep(v, today);
}

void remainingTyped(SettlementValues &v)
{
    if (v.gross)
        v.paid = *v.gross - v.remaining.value_or(Money());
    else
        v.paid.reset();
}

void delayStep(SettlementValues &v)
{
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
    const QDate remembered = v.paymentDate;
    remainingStep(v, today);
    if (v.paid && *v.paid > Money()) {
        if (remembered.isValid())
            v.paymentDate = remembered;
    } else {
        v.paymentDate = today;
    }
    delayStep(v);
    return v;
}

SettlementResult saveSettlement(db::Database &database, const SettlementWrite &w)
{
    const db::Params where = {w.indrza, w.inddok, w.number};
    if (w.editOwnOnly) {
        const QVariant owner =
            database.scalar(QStringLiteral("SELECT IFNULL(Indoso, '') FROM zadok WHERE Indrza = ? AND Inddok = ? AND Numer = ?"), where);
        if (owner.isNull())
            return SettlementResult::Missing;
        if (owner.toString() != w.userSymbol)
            return SettlementResult::NotOwn;
    }
    const int changed = database.execute(
        QStringLiteral("UPDATE zadok SET Zaplacono = ?, Datazaplaty = ?, Uwagi = ?, Indoso = ?, Datazap = ? "
                       "WHERE Indrza = ? AND Inddok = ? AND Numer = ?"),
        db::Params{w.paid ? QVariant(w.paid->raw()) : QVariant(),
                   w.paymentDate.isValid() ? QVariant(w.paymentDate.toString(Qt::ISODate)) : QVariant(), w.uwagi,
                   w.userSymbol, w.now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))} +
            where);
    return changed > 0 ? SettlementResult::Saved : SettlementResult::Missing;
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
