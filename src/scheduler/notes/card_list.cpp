#include "scheduler/notes/card_list.h"

#include "core/rights.h"
#include "platform/db/database.h"
#include "platform/ui/formats.h"
#include "scheduler/notes/note.h"

namespace kv::scheduler {

grid::ListQuery cardListDefinition(qint32 indrte)
{
    grid::ListQuery q;
    q.from = QStringLiteral("kvter");
    q.joins = {QStringLiteral("INNER JOIN swstt ON swstt.Indstt = kvter.Indstt")};
    q.columns = {
        {QStringLiteral("kvter.Indrte"), QStringLiteral("Rejestr")},
        {QStringLiteral("kvter.Numer"), QStringLiteral("Lp.")},
        {QStringLiteral("swstt.Nazwa"), QStringLiteral("Status")},
        {QStringLiteral("kvter.Data"), QStringLiteral("Data"), QStringLiteral("dd.MM.yyyy")},
        {QStringLiteral("kvter.Data"), QStringLiteral("Dzień"), QStringLiteral("dddd")},
        {QStringLiteral("kvter.Godz"), QStringLiteral("Godzina"), QStringLiteral("h:mm")},
        {QStringLiteral("kvter.CzasTrw"), QStringLiteral("Czas trw."), QStringLiteral("0.00")},
        {QStringLiteral("kvter.Tresc"), QStringLiteral("Treść")},
        {QStringLiteral("kvter.Indoso"), QStringLiteral("Wprowadził")},
        {QStringLiteral("kvter.Uwagi"), QStringLiteral("Uwagi")},
        {QStringLiteral("kvter.wskzam"), QStringLiteral("Zamknięty"), QStringLiteral("Yes/No")},
    };
    const int widths[] = {50, 80, 100, 80, 90, 60, 65, 300, 75, 200, 70};
    for (int i = 0; i < CardColumnCount; ++i)
        q.columns[i].width = widths[i];
    q.columns[ColRegister].visible = false;
    for (int i : {ColRegister, ColNumber, ColStatus, ColDate, ColDay})
        q.columns[i].notNull = true;
    q.columns[ColNumber].sum = QStringLiteral("count(*)");
    q.key = {QStringLiteral("kvter.Numer")};
    // Read with the page: the note a row showed, told from a note stored under its number later.
    q.carried = {QStringLiteral("kvter.Ident")};
    q.defaultOrder = QString::fromLatin1(kDefaultOrder);
    q.conditions = {{QStringLiteral("kvter.Indrte = ?"), {indrte}}};
    return q;
}

std::optional<DateRange> dateRange(const QString &code, const QDate &today)
{
    const auto monday = [](const QDate &d) { return d.addDays(1 - d.dayOfWeek()); };
    const auto week = [&](const QDate &d) { return DateRange{monday(d), monday(d).addDays(6)}; };
    const auto dayRange = [&](int days) { return DateRange{today.addDays(days), today.addDays(days)}; };
    if (code == u"dzisiaj")
        return dayRange(0);
    if (code == u"jutro")
        return dayRange(1);
    if (code == u"pojutrze")
        return dayRange(2);
    if (code == u"wczoraj")
        return dayRange(-1);
    if (code == u"przedwczoraj")
        return dayRange(-2);
    if (code == u"tydzien")
        return week(today);
    if (code == u"tydzien+1")
        return week(today.addDays(7));
    if (code == u"tydzien-1")
        return week(today.addDays(-7));
    return std::nullopt;
}

QList<FilterPart> filterParts(const CardFilter &filter, const QDate &today)
{
    QList<FilterPart> parts;
    if (const std::optional<DateRange> z = dateRange(filter.range, today)) {
        parts << FilterPart{QStringLiteral("Od dnia"), ui::formatDate(z->from) + QStringLiteral(" do dnia ") + ui::formatDate(z->to),
                              {QStringLiteral("kvter.Data >= ? AND kvter.Data <= ?"), {z->from, z->to}}};
    }
    if (!filter.kind.isNull())
        parts << FilterPart{QStringLiteral("Rodzaj notatki"), filter.kindText, {QStringLiteral("kvter.Indrnt = ?"), {filter.kind}}};
    if (!filter.status.isNull())
        parts << FilterPart{QStringLiteral("Status"), filter.statusText, {QStringLiteral("kvter.Indstt = ?"), {filter.status}}};
    // The text filters find the notes that begin with what was typed.
    if (!filter.tresc.isEmpty())
        parts << FilterPart{QStringLiteral("Treść notatki"), filter.tresc, grid::likeCondition(QStringLiteral("kvter.Tresc"), filter.tresc + u'*')};
    if (!filter.uwagi.isEmpty())
        parts << FilterPart{QStringLiteral("Uwagi"), filter.uwagi, grid::likeCondition(QStringLiteral("kvter.Uwagi"), filter.uwagi + u'*')};
    if (filter.month > 0 && filter.year > 0) {
        parts << FilterPart{QStringLiteral("Okres obliczeniowy"), QString::number(filter.month) + u'.' + QString::number(filter.year),
                              {QStringLiteral("kvter.Miesiac = ? AND kvter.Rok = ?"), {filter.month, filter.year}}};
    }
    return parts;
}

std::optional<QString> deleteRefusal(bool readOnly, bool closed, const QString &author, const QString &user)
{
    if (readOnly)
        return core::viewOnlyDeleteMessage();
    if (closed) {
        return QStringLiteral("Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie Zamknięcie "
                              "miesiąca) i spróbuj ponownie.");
    }
    if (!author.isEmpty() && author != user)
        return QStringLiteral("Notatka została wpisana przez innego użytkownika. Możesz usunąć tylko własne notatki.");
    return std::nullopt;
}

namespace {

// The shown note as stored under its number now, read with its version in one statement; nothing
// where the number holds another note or none.
std::optional<StoredNote> storedShownNote(db::Database &database, const ShownNote &shown)
{
    StoredNote stored;
    stored.version = readNoteVersion(database, shown.indrte, shown.numer);
    if (stored.version.isNull() || stored.version.identity != shown.identity)
        return std::nullopt;
    database.forEachRow(QStringLiteral("SELECT Tresc, Indoso, wskzam FROM kvter WHERE Indrte = ? AND Numer = ?"),
                        {shown.indrte, shown.numer}, [&stored](const QVariantList &row) {
                            stored.tresc = row.at(0).toString();
                            stored.owner = row.at(1).toString();
                            stored.closed = row.at(2).toLongLong() != 0;
                            return false;
                        });
    return stored;
}

// Inside the write's transaction: whether the note stored under the shown number is the shown one
// as `asked` read it; the stored note in `stored`.
NoteChange checkShownNote(db::Database &database, const ShownNote &shown, const lists::RowVersion &asked,
                          std::optional<StoredNote> &stored)
{
    stored = storedShownNote(database, shown);
    if (!stored)
        return NoteChange::Gone;
    return stored->version.fingerprint == asked.fingerprint ? NoteChange::Done : NoteChange::Changed;
}

// Writes `sql` (its last two parameters the register and the number, after `values`) on the shown
// note, once it is found as `asked` read it.
NoteChange updateShownNote(db::Database &database, const ShownNote &shown, const lists::RowVersion &asked,
                           const QString &sql, db::Params values)
{
    db::Transaction transaction(database);
    std::optional<StoredNote> stored;
    if (const NoteChange found = checkShownNote(database, shown, asked, stored); found != NoteChange::Done)
        return found;
    values << shown.indrte << shown.numer;
    database.execute(sql, values);
    transaction.commit();
    return NoteChange::Done;
}

}  // namespace

std::optional<StoredNote> readShownNote(db::Database &database, const ShownNote &shown)
{
    return storedShownNote(database, shown);
}

NoteChange deleteShownNote(db::Database &database, const ShownNote &shown, const lists::RowVersion &asked,
                           const QString &user)
{
    db::Transaction transaction(database);
    std::optional<StoredNote> stored;
    if (const NoteChange found = checkShownNote(database, shown, asked, stored); found != NoteChange::Done)
        return found;
    // The closed mark is no part of the version: a closing since the question is read here.
    if (stored->closed)
        return NoteChange::Closed;
    if (!stored->owner.isEmpty() && stored->owner != user)
        return NoteChange::NotOwn;
    database.execute(QStringLiteral("DELETE FROM kvter WHERE Indrte = ? AND Numer = ?"), {shown.indrte, shown.numer});
    transaction.commit();
    return NoteChange::Done;
}

NoteChange setShownNoteStatus(db::Database &database, const ShownNote &shown, const lists::RowVersion &asked,
                              qint32 indstt)
{
    return updateShownNote(database, shown, asked, QStringLiteral("UPDATE kvter SET Indstt = ? WHERE Indrte = ? AND Numer = ?"),
                           {indstt});
}

NoteChange setShownNoteDate(db::Database &database, const ShownNote &shown, const lists::RowVersion &asked,
                            const QDate &data)
{
    return updateShownNote(database, shown, asked,
                           QStringLiteral("UPDATE kvter SET Data = ?, Miesiac = ?, Rok = ? WHERE Indrte = ? AND Numer = ?"),
                           {data, data.month(), data.year()});
}

QString shownNoteGoneMessage(db::Database &database, const ShownNote &shown)
{
    const QString subject = QStringLiteral("Notatka nr ") + shown.numer;
    const QString since = QStringLiteral(" (przez innego użytkownika lub w innym oknie) po odczytaniu listy");
    const QString nothing = QStringLiteral(" Nic nie zostało zmienione.");
    lists::RowVersion loaded;
    loaded.identity = shown.identity;
    if (shown.identity) {
        // Where the note went, by its identity: once the transaction is over.
        const lists::GoneRow gone = findGoneNote(database, loaded, shown.indrte, shown.numer);
        if (gone.fate == lists::GoneRow::Fate::Moved) {
            return subject + QStringLiteral(" została przeniesiona") + since + QStringLiteral(" i jest teraz notatką nr ")
                   + gone.place.number + QStringLiteral(" w rejestrze „") + gone.place.registerName + QStringLiteral("”.")
                   + nothing;
        }
        if (gone.fate == lists::GoneRow::Fate::Back)
            return shownNoteChangedMessage(shown.numer);
    }
    return subject + QStringLiteral(" została usunięta") + since + u'.' + nothing;
}

QString shownNoteChangedMessage(const QString &numer)
{
    return QStringLiteral("Notatka nr ") + numer
           + QStringLiteral(" została zapisana przez innego użytkownika po odczytaniu listy. Nic nie zostało zmienione: "
                            "sprawdź ją na liście i spróbuj ponownie.");
}

QList<NoteStatus> noteStatuses(db::Database &database)
{
    QList<NoteStatus> statuses;
    database.forEachRow(QStringLiteral("SELECT Indstt, Nazwa FROM swstt ORDER BY Nazwa"), {}, [&statuses](const QVariantList &row) {
        statuses << NoteStatus{row.at(0).toInt(), row.at(1).toString()};
        return true;
    });
    return statuses;
}

}  // namespace kv::scheduler
