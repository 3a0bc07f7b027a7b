/*
 * Adapts the common document deletion to correspondence entries. korDeleteEntry copies the
 * caller's services into a DocumentDelete, adds the question text and the statements specific to
 * kvkor, and hands over to deleteShownDocument, which drives the rest and gives the outcome.
 */
#include "registers/correspondence/entry_delete.h"

#include "platform/db/database.h"
#include "registers/correspondence/entry_save.h"
#include "shell/attachments.h"

namespace kv::registers {

QString closedEntryDeleteMessage() { return closedDocumentDeleteMessage(); }

KorDeleteOutcome korDeleteEntry(const KorDeleteServices &s, const lists::ShownRow &entry)
{
    DocumentDelete d;
    d.database = s.database;
    d.dialogs = s.dialogs;
    d.kind = shell::RegisterKind::Correspondence;
    d.readOnly = s.readOnly;
    d.numbersEditable = s.numbersEditable;
    d.editOwnOnly = s.editOwnOnly;
    d.userSymbol = s.userSymbol;
    d.numbering = s.numbering;
    // The number of the last document goes between the brackets; the text then offers to correct
    // the entry instead of deleting it.
    d.notLastQuestion = [](const QString &last) -> QString {
        return QStringLiteral("Usunięty może zostać tylko ostatni dokument (") + last +
               QStringLiteral("). Możesz poprawić dokument z niezamkniętego miesiąca. Chcesz poprawić dokument teraz?");
    };
    // The key must hold Indrko first and Numer second, matching the placeholders. Both kinds of
    // link are cleared, or other entries would go on naming a deleted one.
    d.deleteRows = [](db::Database &database, const lists::ShownRow &shown) {
        database.execute(QStringLiteral("DELETE FROM kvkor WHERE Indrko = ? AND Numer = ?"), shown.key);
        database.execute(QStringLiteral("UPDATE kvkor SET OdpIndrko = NULL, OdpNumer = NULL WHERE OdpIndrko = ? AND OdpNumer = ?"),
                         shown.key);
        database.execute(QStringLiteral("UPDATE kvkor SET WymIndrko = NULL, WymNumer = NULL WHERE WymIndrko = ? AND WymNumer = ?"),
                         shown.key);
        shell::ZrodloKasuj(database, {QStringLiteral("KVKOR"), shown.key.at(0).toInt(), shown.number, 0});
    };
    try {
        // An exception ends here: it is reported if a handler is set, and the caller gets Nothing.
        return deleteShownDocument(d, entry);
    } catch (const std::exception &) {
        if (s.errorShow)
            s.errorShow();
    }
    return KorDeleteOutcome::Nothing;
}

}  // namespace kv::registers
