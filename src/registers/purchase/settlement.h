#pragma once

// Settling a purchase document: what the settlement window shows of the document, how the paid
// amount, the remaining amount, the "settle all" box, the payment date and the delay follow one
// another, and the write of the payment. No widgets here: the window keeps its boxes in a
// SettlementValues and runs the steps below on it.

#include "lists/row_version.h"
#include "platform/db/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::registers {

// The document as the window reads it: addressed by register, kind and number.
struct SettlementDocument {
    QDate Datawyst;
    std::optional<Money> Wartbrutto;
    std::optional<Money> Zaplacono;
    QDate Datazaplaty;
    QDate Terplat;
    QString formaNazwa;  // the payment form's name; empty without one
    QString numdok;
    QString uwagi;
    QString indwal;  // "PLN" for a document without a currency
};

// The document; nothing when the register holds no such document. Throws db::Error.
std::optional<SettlementDocument> readSettlementDocument(db::Database &database, qint32 indrza, const QString &inddok,
                                                         const QString &number);
// The kinds the register allows ("FV;RK;"); nothing when there is no such register. Throws db::Error.
std::optional<QString> settlementKinds(db::Database &database, qint32 indrza);

// The window's boxes. An empty box is an empty optional or an invalid date.
struct SettlementValues {
    std::optional<Money> gross;
    std::optional<Money> paid;
    std::optional<Money> remaining;
    QDate paymentDate;
    QDate dueDate;
    // The due date box's text: a text that is no date keeps the delay as it is.
    QString dueDateText;
    std::optional<qint64> delay;  // days, negative when paid before the due date
    bool settleAll = false;       // "&Rozlicz wszystko"
};

// Remaining = gross − paid (an empty paid amount counts as 0; an empty gross leaves it empty); the
// box is ticked while gross ≤ paid (either empty clears it). The amount stays as typed: the box
// ticked by it sets the payment date to today, the box cleared by it leaves the date alone.
void remainingStep(SettlementValues &v, const QDate &today);
// The user ticked or cleared the box: ticked, paid = gross and the payment date today; cleared,
// paid = 0 and no payment date; then the remaining-amount step. A document of gross 0 or less
// cannot stay cleared: it is ticked again at once.
void settleAllStep(SettlementValues &v, const QDate &today);
// The user typed the remaining amount: paid = gross − remaining (empty counting as 0); the box is
// left alone until the paid box loses the focus.
void remainingTyped(SettlementValues &v);
// Days from the due date to the payment date, negative for a payment before the due date;
// cleared without either date.
void delayStep(SettlementValues &v);
// The boxes of a document as the window opens on it; an empty SettlementValues (with the payment
// date today) for a document not found.
SettlementValues settlementStart(const std::optional<SettlementDocument> &document, const QDate &today);

// What OK writes, and for whom.
struct SettlementWrite {
    qint32 indrza = 0;
    QString inddok;
    QString number;
    std::optional<Money> paid;  // Null when empty
    QDate paymentDate;          // Null when invalid
    QString uwagi;
    QString uwagiRead;          // the remarks as the window showed them when it read the document
    QString userSymbol;
    bool editOwnOnly = false;   // the user may change only the documents he entered
    QDateTime now;
    // The document as the window read it, with the user's Yes to writing over another user's save
    // since where given (lists::keepAgreement); null: no check (the window found no document).
    lists::RowVersion expected;
    bool writesRemarks() const { return uwagi != uwagiRead; }
};

enum class SettlementResult {
    Saved,
    Missing,     // no such document (the window found none)
    Gone,        // the document read is not stored under its number any more: `fate` says where it went
    NotOwn,
    SavedSince,
};

// Writes the payment, the remarks when the user changed them and the audit stamp of the document
// in one statement, under the write lock. A user limited to his own documents is refused another
// user's document; a document another user saved since `expected` gives SavedSince with its
// stored version in `stored`, unless the user's Yes kept with `expected` covers that version and
// the question due; a document deleted since (another one stored under its number or none), or
// moved into another register (found by its identity once the write lock is given back) gives
// Gone with what became of it in `fate`: nothing is written in any of these cases. Throws
// db::Error.
SettlementResult saveSettlement(db::Database &database, const SettlementWrite &write, lists::RowVersion *stored = nullptr,
                                lists::RowFate *fate = nullptr);

// The question asked when another user saved the document since the window read it: what that
// user did (saved it, settled it, or both), and what OK writes over (that settlement, and the
// remarks when the user changed them here and so did the other user).
QString settlementSavedSinceQuestion(const SettlementWrite &write, const lists::RowVersion &stored);

// "Brak dokumentu nr <numer> w kartotece dokumentów zakupu. Sprawdź numer dokumentu i spróbuj ponownie."
QString settlementMissingMessage(const QString &number);
// The refusal of another user's document.
QString settlementNotOwnMessage();

}  // namespace kv::registers
