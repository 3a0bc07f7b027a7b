/*
 * Defines the note list of one register, turns the user's filter into SQL conditions, and changes
 * or deletes a note picked from the list. Every write goes through lists::writeShownRow with the
 * row as it was shown, and its result is mapped to a NoteChange by outcomeOf. noteCommand prepares
 * the command these writes share, and storedNote reads back the fields that command asks for.
 */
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
    // On the status's key: a note has one status or, its status gone, is not listed.
    q.joinsOnlyDrop = true;
    // The column constants used below index this list, so its order must match theirs. The date
    // appears twice, once as a date and once as the weekday's name.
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
    // One width for each column, in the order above: a new column needs its width at the same
    // place, or the later ones shift.
    const int widths[] = {50, 80, 100, 80, 90, 60, 65, 300, 75, 200, 70};
    for (int i = 0; i < CardColumnCount; ++i)
        q.columns[i].width = widths[i];
    q.columns[ColRegister].visible = false;
    for (int i : {ColRegister, ColNumber, ColStatus, ColDate, ColDay})
        q.columns[i].notNull = true;
    // The number column's total is a count of notes, not a sum of their numbers.
    q.columns[ColNumber].sum = QStringLiteral("count(*)");
    // The number is enough as a key here because the condition below holds the list to one
    // register. The writes further down name both register and number.
    q.key = {QStringLiteral("kvter.Numer")};
    // Read with the page: the note a row showed, told from a note stored under its number later,
    // and its version, which a command finds the note in or tells that it changed.
    q.carried = {QStringLiteral("kvter.Ident"), lists::shownVersionExpression(noteVersions(), QStringLiteral("kvter"))};
    q.defaultOrder = QString::fromLatin1(kDefaultOrder);
    q.conditions = {{QStringLiteral("kvter.Indrte = ?"), {indrte}}};
    return q;
}

std::optional<DateRange> dateRange(const QString &code, const QDate &today)
{
    // Monday is day 1 in Qt, so a Sunday (7) goes back six days and belongs to the week that began
    // before it.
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
    // An unknown or empty code means no limit on the date, and filterParts then adds no part for
    // it.
    return std::nullopt;
}

QList<FilterPart> filterParts(const CardFilter &filter, const QDate &today)
{
    // Each part pairs a caption and a readable value with the condition and its bound values, so
    // what the user reads and what the query tests are made together. An unset filter adds
    // nothing.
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
    // The period needs both numbers: a month without a year, or a year without a month, is passed
    // over.
    if (filter.month > 0 && filter.year > 0) {
        parts << FilterPart{QStringLiteral("Okres obliczeniowy"), QString::number(filter.month) + u'.' + QString::number(filter.year),
                              {QStringLiteral("kvter.Miesiac = ? AND kvter.Rok = ?"), {filter.month, filter.year}}};
    }
    return parts;
}

QString noNoteChosenMessage()
{
    return QStringLiteral("Brak notatki nr  w kartotece dokumentów. Sprawdź numer dokumentu i spróbuj ponownie.");
}

std::optional<QString> deleteRefusal(bool readOnly, bool closed, const QString &author, const QString &user)
{
    // The first reason that applies is the one told: view-only rights, then the closed month, then
    // another author. A note without an author passes the last test, so any user who gets that far
    // may delete it.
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

lists::ShownRowCommand noteCommand(db::Database &database, ui::DialogService &dialogs, const QString &user,
                                   const QString &notDone)
{
    lists::ShownRowCommand command;
    // The command holds plain pointers to the database and the dialogs, so both must outlive it.
    command.database = &database;
    command.dialogs = &dialogs;
    command.title = QStringLiteral("Komunikat");
    command.notDone = notDone;
    command.userSymbol = user;
    // storedNote reads these by position, so the two must change together. A null closed mark is
    // read as 0, that is, open.
    command.read = {QStringLiteral("Tresc"), QStringLiteral("Indoso"), QStringLiteral("IFNULL(wskzam, 0)")};
    return command;
}

StoredNote storedNote(const lists::StoredRow &stored)
{
    // value() gives an empty variant for a missing position, so a short row reads as empty texts
    // and an open note.
    return {stored.values.value(0).toString(), stored.values.value(1).toString(), stored.values.value(2).toLongLong() != 0};
}

namespace {

NoteChange outcomeOf(lists::ShownRowWrite written, NoteChange refused)
{
    // There is no default branch, so compilers that check enum switches can point out a new result
    // that is not handled. Refused carries no reason of its own; the caller supplies it in
    // `refused`.
    switch (written) {
    case lists::ShownRowWrite::Written: return NoteChange::Done;
    case lists::ShownRowWrite::Changed: return NoteChange::Changed;
    case lists::ShownRowWrite::GaveUp: return NoteChange::GaveUp;
    case lists::ShownRowWrite::Refused: break;
    }
    return refused;
}

// Writes `sql` (its last two parameters the register and the number, after `values`) on the shown
// note, once it is found as shown.
NoteChange updateShownNote(const lists::ShownRowCommand &command, const lists::ShownRow &shown, const QString &sql,
                           db::Params values)
{
    // The key goes in after the caller's values because the WHERE clause with register and number
    // ends each statement. `values` is a copy, so the caller's list is left alone.
    values << shown.key;
    // The callback does not refuse, so there is no reason to hand to outcomeOf and Done only fills
    // the argument.
    return outcomeOf(lists::writeShownRow(command, shown,
                                          [&](const lists::StoredRow &) {
                                              command.database->execute(sql, values);
                                              return true;
                                          }),
                     NoteChange::Done);
}

}  // namespace

NoteChange deleteShownNote(const lists::ShownRowCommand &command, const lists::ShownRow &shown)
{
    // Set inside the callback and read after the write returns, since the callback itself can only
    // answer yes or no.
    NoteChange refused = NoteChange::Done;
    const lists::ShownRowWrite written = lists::writeShownRow(command, shown, [&](const lists::StoredRow &stored) {
        // The closed mark is no part of the version: a closing since the question is read here.
        const StoredNote note = storedNote(stored);
        // Repeats the closed and owner tests of deleteRefusal on the stored row, as the note may
        // differ by now from what the user was asked about. Closed comes first in both, and an
        // empty owner again blocks nobody.
        if (note.closed)
            refused = NoteChange::Closed;
        else if (!note.owner.isEmpty() && note.owner != command.userSymbol)
            refused = NoteChange::NotOwn;
        // Returning false before the DELETE leaves the note in place, and `refused` then tells the
        // caller why.
        if (refused != NoteChange::Done)
            return false;
        command.database->execute(QStringLiteral("DELETE FROM kvter WHERE Indrte = ? AND Numer = ?"), shown.key);
        return true;
    });
    return outcomeOf(written, refused);
}

NoteChange setShownNoteStatus(const lists::ShownRowCommand &command, const lists::ShownRow &shown, qint32 indstt,
                              const std::optional<QDateTime> &savedAt)
{
    // With a time given, Datazap is written in the same statement as the status, so the two cannot
    // come apart. Without one, Datazap keeps its old value.
    if (savedAt)
        return updateShownNote(
            command, shown, QStringLiteral("UPDATE kvter SET Indstt = ?, Datazap = ? WHERE Indrte = ? AND Numer = ?"),
            {indstt, *savedAt});
    return updateShownNote(command, shown, QStringLiteral("UPDATE kvter SET Indstt = ? WHERE Indrte = ? AND Numer = ?"), {indstt});
}

NoteChange setShownNoteDate(const lists::ShownRowCommand &command, const lists::ShownRow &shown, const QDate &data)
{
    // Month and year are stored beside the date and must move with it, because the period filter
    // in filterParts tests them and not Data. For 3 March 2025 they become 3 and 2025.
    return updateShownNote(command, shown,
                           QStringLiteral("UPDATE kvter SET Data = ?, Miesiac = ?, Rok = ? WHERE Indrte = ? AND Numer = ?"),
                           {data, data.month(), data.year()});
}

QList<NoteStatus> noteStatuses(db::Database &database)
{
    QList<NoteStatus> statuses;
    // Sorted by name, so the ids come in no particular order and a status should be looked up by
    // its id, not by its place.
    database.forEachRow(QStringLiteral("SELECT Indstt, Nazwa FROM swstt ORDER BY Nazwa"), {}, [&statuses](const QVariantList &row) {
        statuses << NoteStatus{row.at(0).toInt(), row.at(1).toString()};
        return true;
    });
    return statuses;
}

}  // namespace kv::scheduler
