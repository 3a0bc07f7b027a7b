/*
 * Supplies the SQL side of the note list: the columns and joins of its query, the conditions made
 * from the filter fields, and the statements that delete a note or change its status or date. The
 * filter parts carry a caption and a readable value next to each condition, with the values bound
 * as parameters. A note is addressed by register and number together, so the writes always take
 * both.
 */
#include "scheduler/notes/kartoteka.h"

#include "platform/db/database.h"
#include "platform/ui/formats.h"
#include "shell/numbering.h"

namespace kv::scheduler {

grid::ListQuery definicjaKartoteki(qint32 indrte)
{
    grid::ListQuery q;
    q.from = QStringLiteral("kvter");
    // An inner join: a note whose Indstt has no row in swstt does not appear in the list.
    q.joins = {QStringLiteral("INNER JOIN swstt ON swstt.Indstt = kvter.Indstt")};
    // kvter.Data appears twice on purpose, once formatted as a date and once as the name of the
    // weekday. The order has to match the Kol... indices used below.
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
    // Widths go by position, one for each of the eleven columns above. A column added or moved
    // needs its width put in the same place and LiczbaKolumnKartoteki kept in step.
    const int widths[] = {50, 80, 100, 80, 90, 60, 65, 300, 75, 200, 70};
    for (int i = 0; i < LiczbaKolumnKartoteki; ++i)
        q.columns[i].width = widths[i];
    // The condition below fixes the register, so this column would repeat one value in every row.
    q.columns[KolRejestr].visible = false;
    for (int i : {KolRejestr, KolNumer, KolStatus, KolData, KolDzien})
        q.columns[i].notNull = true;
    q.columns[KolNumer].sum = QStringLiteral("count(*)");
    q.key = {QStringLiteral("kvter.Numer")};
    q.defaultOrder = QString::fromLatin1(kPorzadekDomyslny);
    q.conditions = {{QStringLiteral("kvter.Indrte = ?"), {indrte}}};
    return q;
}

std::optional<ZakresDat> zakresDat(const QString &kod, const QDate &dzis)
{
    // Qt numbers the days from Monday = 1 to Sunday = 7, so a Thursday goes back 1 - 4 = -3 days
    // and a Sunday -6. Weeks therefore run from Monday to Sunday.
    const auto poniedzialek = [](const QDate &d) { return d.addDays(1 - d.dayOfWeek()); };
    const auto tydzien = [&](const QDate &d) { return ZakresDat{poniedzialek(d), poniedzialek(d).addDays(6)}; };
    const auto dzien = [&](int dni) { return ZakresDat{dzis.addDays(dni), dzis.addDays(dni)}; };
    if (kod == u"dzisiaj")
        return dzien(0);
    if (kod == u"jutro")
        return dzien(1);
    if (kod == u"pojutrze")
        return dzien(2);
    if (kod == u"wczoraj")
        return dzien(-1);
    if (kod == u"przedwczoraj")
        return dzien(-2);
    if (kod == u"tydzien")
        return tydzien(dzis);
    if (kod == u"tydzien+1")
        return tydzien(dzis.addDays(7));
    if (kod == u"tydzien-1")
        return tydzien(dzis.addDays(-7));
    return std::nullopt;
}

QList<CzescFiltru> czesciFiltru(const FiltrKartoteki &filtr, const QDate &dzis)
{
    QList<CzescFiltru> czesci;
    // An empty or unknown code gives no range, and then no date condition is added. Both ends
    // belong to the range, so "dzisiaj" has the same day twice.
    if (const std::optional<ZakresDat> z = zakresDat(filtr.zakres, dzis)) {
        czesci << CzescFiltru{QStringLiteral("Od dnia"), ui::formatDate(z->od) + QStringLiteral(" do dnia ") + ui::formatDate(z->do_),
                              {QStringLiteral("kvter.Data >= ? AND kvter.Data <= ?"), {z->od, z->do_}}};
    }
    // Only a null value switches the filter off; a value of 0 would still be compared.
    if (!filtr.rodzaj.isNull())
        czesci << CzescFiltru{QStringLiteral("Rodzaj notatki"), filtr.rodzajTekst, {QStringLiteral("kvter.Indrnt = ?"), {filtr.rodzaj}}};
    if (!filtr.status.isNull())
        czesci << CzescFiltru{QStringLiteral("Status"), filtr.statusTekst, {QStringLiteral("kvter.Indstt = ?"), {filtr.status}}};
    // The text filters find the notes that begin with what was typed.
    if (!filtr.tresc.isEmpty())
        czesci << CzescFiltru{QStringLiteral("Treść notatki"), filtr.tresc, grid::likeCondition(QStringLiteral("kvter.Tresc"), filtr.tresc + u'*')};
    if (!filtr.uwagi.isEmpty())
        czesci << CzescFiltru{QStringLiteral("Uwagi"), filtr.uwagi, grid::likeCondition(QStringLiteral("kvter.Uwagi"), filtr.uwagi + u'*')};
    // Month and year count only together: 3 and 2024 give the text "3.2024" and a condition on
    // both columns, while a zero in either drops the part.
    if (filtr.miesiac > 0 && filtr.rok > 0) {
        czesci << CzescFiltru{QStringLiteral("Okres obliczeniowy"), QString::number(filtr.miesiac) + u'.' + QString::number(filtr.rok),
                              {QStringLiteral("kvter.Miesiac = ? AND kvter.Rok = ?"), {filtr.miesiac, filtr.rok}}};
    }
    return czesci;
}

// There are three kinds of result: nothing means the delete may go on, an empty text is a refusal
// without a message, and any other text is the refusal to show. Callers must therefore test the
// optional itself and not whether the text is empty. A closed month is reported ahead of a foreign
// author.
std::optional<QString> odmowaUsuniecia(bool tylkoDoOdczytu, bool zamknieta, const QString &autor, const QString &uzytkownik)
{
    if (tylkoDoOdczytu)
        return QString();  // a view-only user deletes nothing, and is told nothing more
    if (zamknieta) {
        return QStringLiteral("Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie Zamknięcie "
                              "miesiąca) i spróbuj ponownie.");
    }
    // A note without a recorded author may be deleted by any user who got past the checks above.
    if (!autor.isEmpty() && autor != uzytkownik)
        return QStringLiteral("Notatka została wpisana przez innego użytkownika. Możesz usunąć tylko własne notatki.");
    return std::nullopt;
}

bool usunNotatke(db::Database &baza, qint32 indrte, const QString &numer)
{
    // The check and the delete share one transaction. The early return leaves it uncommitted, with
    // nothing written.
    db::Transaction t(baza);
    if (shell::DokumentZamkniety(baza, shell::RegisterKind::Scheduler, indrte, numer))
        return false;
    baza.execute(QStringLiteral("DELETE FROM kvter WHERE Indrte = ? AND Numer = ?"), {indrte, numer});
    t.commit();
    // True says that the note was not closed, not that a row was found: a number that does not
    // exist gives true as well.
    return true;
}

bool zmienStatusNotatki(db::Database &baza, qint32 indrte, const QString &numer, qint32 indstt)
{
    // False means that no row was updated, for example because the note has been deleted in the
    // meantime.
    return baza.execute(QStringLiteral("UPDATE kvter SET Indstt = ? WHERE Indrte = ? AND Numer = ?"), {indstt, indrte, numer}) > 0;
}

bool zmienDateNotatki(db::Database &baza, qint32 indrte, const QString &numer, const QDate &data)
{
    // Miesiac and Rok have to move together with Data, because the period filter tests those two
    // columns and not the date. A note moved from 31 January to 1 February would otherwise still
    // be listed under January.
    return baza.execute(QStringLiteral("UPDATE kvter SET Data = ?, Miesiac = ?, Rok = ? WHERE Indrte = ? AND Numer = ?"),
                        {data, data.month(), data.year(), indrte, numer}) > 0;
}

QString brakNotatki(const QString &numer)
{
    return QStringLiteral("Brak notatki nr ") + numer +
           QStringLiteral(" w kartotece dokumentów. Sprawdź numer dokumentu i spróbuj ponownie.");
}

QList<StatusNotatki> statusyNotatek(db::Database &baza)
{
    QList<StatusNotatki> statusy;
    baza.forEachRow(QStringLiteral("SELECT Indstt, Nazwa FROM swstt ORDER BY Nazwa"), {}, [&statusy](const QVariantList &row) {
        statusy << StatusNotatki{row.at(0).toInt(), row.at(1).toString()};
        return true;
    });
    return statusy;
}

}  // namespace kv::scheduler
