/*
 * Reads a list's row again from the database before a command acts on it, and writes only while
 * that row is still stored as the user was asked about it. readShownRow gives the stored version;
 * the caller asks its questions and passes that version to writeShownRow, which compares it again
 * inside its transaction. Both leave it to tellGone to say where a missing row went, and look
 * again when the row has meanwhile come back.
 */
#include "lists/list_row_check.h"

#include "core/locked_retry.h"
#include "lists/listed_row.h"
#include "platform/ui/dialogs.h"

namespace kv::lists {

namespace {

void tell(const ShownRowCommand &c, const QString &number, const ListedDocumentFate &fate)
{
    c.dialogs->message(listedDocumentMessage(number, fate, c.notDone), c.title, ui::Buttons::Ok, ui::Icon::Information);
}

// Once no transaction is open: where the row shown went, told. False where it is back under its
// key (moved away and back meanwhile): the caller looks again.
bool tellGone(const ShownRowCommand &c, const ShownRow &shown, const RowVersion &stored)
{
    RowVersion loaded;
    loaded.identity = shown.identity;
    const GoneRow gone = findGoneRow(*c.database, *c.table, loaded, shown.key());
    if (gone.fate == GoneRow::Fate::Back)
        return false;
    tell(c, shown.number, listedDocumentFate(gone, stored));
    return true;
}

}  // namespace

std::optional<RowVersion> readShownRow(const ShownRowCommand &command, const ShownRow &shown)
{
    // An empty result means the user has already been told; a row found back under its key goes
    // round again without a message.
    for (;;) {
        RowVersion stored = readRowVersion(*command.database, *command.table, shown.key());
        if (!listedDocumentGone(stored, shown.identity))
            return stored;
        if (tellGone(command, shown, stored))
            return std::nullopt;
    }
}

ShownRowWrite writeShownRow(const ShownRowCommand &c, const ShownRow &shown, const RowVersion &asked,
                            const std::function<bool(const RowVersion &stored)> &write)
{
    enum class Found { Written, Refused, Gone, Saved };
    for (;;) {
        Found found = Found::Written;
        // Declared outside the try block because tellGone needs it after the transaction has
        // ended.
        RowVersion stored;
        try {
            db::Transaction transaction(*c.database);
            stored = readRowVersion(*c.database, *c.table, shown.key());
            if (listedDocumentGone(stored, shown.identity)) {
                found = Found::Gone;
            } else if (stored.fingerprint != asked.fingerprint) {
                // Identity is compared first: another row under the same key would differ in
                // fingerprint too, and would be told as saved instead of gone.
                found = Found::Saved;
            } else if (!write(stored)) {
                found = Found::Refused;
            } else {
                transaction.commit();
            }
        } catch (const std::exception &e) {
            if (!core::lockedByAnotherUser(e))
                throw;
            if (core::askRetryLocked(*c.dialogs, c.title))
                continue;
            return ShownRowWrite::GaveUp;
        }
        // What is said waits for the rollback.
        switch (found) {
        case Found::Written: return ShownRowWrite::Written;
        case Found::Refused: return ShownRowWrite::Refused;
        case Found::Gone:
            // Here `continue` belongs to the for loop, so the row is checked again in a new
            // transaction.
            if (!tellGone(c, shown, stored))
                continue;
            return ShownRowWrite::Changed;
        case Found::Saved:
            tell(c, shown.number, {ListedDocumentFate::Kind::Saved, {}});
            return ShownRowWrite::Changed;
        }
    }
}

}  // namespace kv::lists
