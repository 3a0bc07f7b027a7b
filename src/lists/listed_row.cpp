/*
 * Decides what became of a document that a list row showed and puts it into words for the user.
 * The row now stored under the key is first compared with the identity the list carried; if they
 * differ, the identity is looked up to tell a move from a deletion. The resulting fate then
 * selects the sentence of the message.
 */
#include "lists/listed_row.h"

namespace kv::lists {

bool listedDocumentGone(const RowVersion &stored, std::optional<qint64> shown)
{
    // With 7 shown and 9 stored the document is gone; with nothing shown and 9 stored it is not.
    return stored.isNull() || (shown && stored.identity != shown);
}

ListedDocumentFate listedDocumentFate(const GoneRow &gone, const RowVersion &stored)
{
    ListedDocumentFate fate;
    // Tested before the key's present content: a document that moved and whose old number was
    // reused is reported as moved, not as replaced. When neither branch applies, the fate keeps
    // its default, Deleted.
    if (gone.fate == GoneRow::Fate::Moved) {
        fate.kind = ListedDocumentFate::Kind::Moved;
        fate.place = gone.place;
    } else if (!stored.isNull()) {
        fate.kind = ListedDocumentFate::Kind::Replaced;
    }
    return fate;
}

ListedDocumentFate findListedDocument(db::Database &database, const VersionedTable &table, std::optional<qint64> shown,
                                      const RowVersion &stored, const db::Params &key)
{
    // Only the identity is filled in, since the lookup is for wherever that document stands now.
    RowVersion listed;
    listed.identity = shown;
    return listedDocumentFate(findGoneRow(database, table, listed, key), stored);
}

QString listedDocumentMessage(const QString &number, const ListedDocumentFate &fate, QStringView notDone)
{
    using Kind = ListedDocumentFate::Kind;
    const QString subject = QStringLiteral("Dokument nr ") + number;
    const QString who = QStringLiteral(" (przez innego użytkownika lub w innym oknie) po odczytaniu listy");
    QString text;
    switch (fate.kind) {
    case Kind::Deleted:
        text = subject + QStringLiteral(" został usunięty") + who + QStringLiteral(". ");
        break;
    case Kind::Replaced:
        text = subject + QStringLiteral(" został usunięty") + who + QStringLiteral(", a pod jego numerem zapisano inny dokument. ");
        break;
    case Kind::Moved:
        text = subject + QStringLiteral(" został przeniesiony") + who + QStringLiteral(" i jest teraz dokumentem nr ") +
               fate.place.number + QStringLiteral(" w rejestrze „") + fate.place.registerName + QStringLiteral("”. ");
        break;
    // listedDocumentFate does not produce this kind; a caller that finds a later save sets it
    // itself.
    case Kind::Saved:
        text = subject + QStringLiteral(" został zapisany przez innego użytkownika (lub w innym oknie) po odczytaniu listy. ");
        break;
    }
    return text + notDone.toString() + QStringLiteral(" Lista pokazuje teraz dokumenty takie, jakie są zapisane.");
}

}  // namespace kv::lists
