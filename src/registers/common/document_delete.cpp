/*
 * Judges a listed document by the stored rules twice: first to decide which questions to ask, then
 * again inside the write, because the answers take time and others may save meanwhile. Both passes
 * go through rulesOf() and the same local checks, so they cannot disagree on what a rule means.
 * The write's callback only records in `broken` which rule failed; the user is told after
 * writeShownRow() has returned, so no dialog waits inside the callback.
 */
#include "registers/common/document_delete.h"

#include "core/rights.h"
#include "platform/db/database.h"

namespace kv::registers {

namespace {

const QString kTitle = QStringLiteral("Komunikat");

// The rules the delete reads with the stored document.
struct StoredRules {
    QDate data;
    bool closed = false;
    QString owner;
};

// rulesOf() reads these by position, so the order here and the indexes there must change together.
const QStringList kRuleColumns = {QStringLiteral("Data"), QStringLiteral("IFNULL(wskzam, 0)"), QStringLiteral("Indoso")};

StoredRules rulesOf(const lists::StoredRow &stored)
{
    StoredRules rules;
    // Only the first ten characters are parsed, so "2025-03-05 00:00:00" gives 5 March 2025. A
    // missing or unreadable value gives an invalid date.
    rules.data = QDate::fromString(stored.values.value(0).toString().left(10), Qt::ISODate);
    rules.closed = stored.values.value(1).toLongLong() != 0;
    rules.owner = stored.values.value(2).toString();
    return rules;
}

enum class Broken { None, Closed, NotOwn, NotLast };

}  // namespace

QString closedDocumentDeleteMessage()
{
    return QStringLiteral("Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie Zamknięcie "
                          "miesiąca) i spróbuj ponownie.");
}

QString notOwnDocumentDeleteMessage()
{
    return QStringLiteral("Nie masz uprawnień do usuwania dokumentów wprowadzonych przez innych użytkowników. Usunięcie "
                          "zabronione.");
}

QString editableNumbersDeleteQuestion()
{
    return QStringLiteral("Ustawiona jest opcja edycji numeru przez użytkownika. Program nie może stwierdzić czy usuwany "
                          "dokument jest ostatnim dokumentem w rejestrze. Usunąć dokument?");
}

QString documentDeleteQuestion(const QString &number)
{
    return QStringLiteral("Dokument: ") + number + QStringLiteral(" zostanie usunięty. Usunąć dokument?");
}

DocumentDeleteOutcome deleteShownDocument(const DocumentDelete &d, lists::ShownRow shown)
{
    // The register's id is taken from key.at(0) below, so a shorter key must stop here.
    if (shown.number.isEmpty() || shown.key.size() < 2)
        return DocumentDeleteOutcome::Nothing;
    db::Database &database = *d.database;
    ui::DialogService &dialogs = *d.dialogs;
    if (d.readOnly) {
        dialogs.message(core::viewOnlyDeleteMessage(), QString(), ui::Buttons::Ok, ui::Icon::Information);
        return DocumentDeleteOutcome::Nothing;
    }
    lists::ShownRowCommand command;
    command.database = &database;
    command.dialogs = &dialogs;
    command.title = kTitle;
    command.notDone = QStringLiteral("Nic nie zostało usunięte.");
    command.userSymbol = d.userSymbol;
    command.read = kRuleColumns;

    // The document as stored, with its rules in the same read: one deleted or moved meanwhile is
    // told as such, never judged by the rules of no document.
    std::optional<lists::StoredRow> asked;
    try {
        asked = lists::checkShownRow(command, shown);
        if (!asked)
            return DocumentDeleteOutcome::Changed;
    } catch (const std::exception &) {
        return DocumentDeleteOutcome::Nothing;
    }
    const StoredRules rules = rulesOf(*asked);
    const qint32 registerId = shown.key.at(0).toInt();
    // Only the returned number is used; the sequence and date that NumerOstatni() fills in are
    // dropped.
    const auto lastNumber = [&d, &database, registerId](const QDate &data, const shell::NumberingReport &report) {
        qint32 lastSequence = 0;
        QDate lastDate;
        return shell::NumerOstatni(database, d.kind, registerId, data, lastSequence, lastDate, report);
    };
    // "No" is the default button, and "Yes" does not delete: it tells the caller to open a
    // correction.
    const auto notLast = [&d, &dialogs](const QString &last) {
        return dialogs.message(d.notLastQuestion(last), kTitle, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No) ==
                       ui::Button::Yes
                   ? DocumentDeleteOutcome::EditInstead
                   : DocumentDeleteOutcome::Nothing;
    };
    // Everything but Closed gets the message on ownership, so NotLast must be sent to notLast()
    // and None must not come here.
    const auto tell = [&d, &dialogs](Broken broken) {
        if (broken == Broken::Closed)
            dialogs.message(closedDocumentDeleteMessage(), kTitle, ui::Buttons::Ok, ui::Icon::Warning);
        else
            dialogs.message(notOwnDocumentDeleteMessage(), kTitle, ui::Buttons::Ok, d.notOwnIcon);
        return DocumentDeleteOutcome::Nothing;
    };
    // The closed month is tested first, so another user's document in a closed month is reported
    // as closed. The owner counts only under editOwnOnly.
    const auto brokenBy = [&d](const StoredRules &r) {
        if (r.closed)
            return Broken::Closed;
        return d.editOwnOnly && r.owner != d.userSymbol ? Broken::NotOwn : Broken::None;
    };
    if (const Broken broken = brokenBy(rules); broken != Broken::None)
        return tell(broken);
    const QString last = lastNumber(rules.data, d.numbering);
    // Kept for the write: the last number is tested there again only if the document was the last
    // one here.
    const bool wasLast = last == shown.number;
    if (!wasLast) {
        // The period's last number was read after the document: one deleted or moved in between
        // is told as such, not as a document that is not the last.
        try {
            if (!lists::checkShownRow(command, shown))
                return DocumentDeleteOutcome::Changed;
        } catch (const std::exception &) {
            return DocumentDeleteOutcome::Nothing;
        }
        // With fixed numbers the delete ends here, so past this block a document that was not the
        // last is one whose numbers are editable and whose user agreed to go on.
        if (!d.numbersEditable)
            return notLast(last);
        if (dialogs.message(editableNumbersDeleteQuestion(), kTitle, ui::Buttons::YesNo, ui::Icon::Information, ui::Button::No) !=
            ui::Button::Yes)
            return DocumentDeleteOutcome::Nothing;
    }
    if (dialogs.message(documentDeleteQuestion(shown.number), kTitle, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes) !=
        ui::Button::Yes)
        return DocumentDeleteOutcome::Nothing;

    // Under the write lock the rules are read again with the stored document: the month may have
    // been closed, or a later document saved, while the questions waited.
    Broken broken = Broken::None;
    QString lastNow;
    const lists::ShownRowWrite written = lists::writeShownRow(command, shown, [&](const lists::StoredRow &stored) {
        const StoredRules now = rulesOf(stored);
        broken = brokenBy(now);
        // Suppose number 12 was the last when the question was shown and 13 was saved before the
        // answer: lastNow is 13, nothing is deleted and the correction is offered with 13.
        // Editable numbers skip this test, as their order proves nothing.
        if (broken == Broken::None && wasLast && !d.numbersEditable) {
            // The empty report keeps the caller's numbering callback from being called a second
            // time, now within the write.
            lastNow = lastNumber(now.data, {});
            if (lastNow != shown.number)
                broken = Broken::NotLast;
        }
        // Returning false refuses the write before deleteRows() has touched anything; `broken`
        // then holds the reason for the code after the switch.
        if (broken != Broken::None)
            return false;
        d.deleteRows(database, shown);
        return true;
    });
    switch (written) {
    case lists::ShownRowWrite::Written: return DocumentDeleteOutcome::Deleted;
    case lists::ShownRowWrite::Changed: return DocumentDeleteOutcome::Changed;
    case lists::ShownRowWrite::GaveUp: return DocumentDeleteOutcome::Nothing;
    case lists::ShownRowWrite::Refused: break;
    }
    return broken == Broken::NotLast ? notLast(lastNow) : tell(broken);
}

}  // namespace kv::registers
