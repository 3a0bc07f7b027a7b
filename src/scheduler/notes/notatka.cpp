/*
 * Decides who owns and may change a note, and builds the texts for its remarks and author label.
 * The result of notatkaZablokowana is what wlascicielZapisu takes as its first argument, and the
 * text from daneKontrahenta or danePrzedstawiciela is meant for dopiszDoUwag. When that returns
 * nothing, pytanieOUwagi words the question and dopiszDoUwagObcinajac serves the answer that keeps
 * the remarks. No state is kept between calls.
 */
#include "scheduler/notes/notatka.h"

#include "platform/db/database.h"

#include <QDateTime>

namespace kv::scheduler {

namespace {

// The line break of the text boxes.
const QString kNowaLinia = QStringLiteral("\n");

QString dolacz(const QString &uwagi, const QString &dane) { return uwagi + kNowaLinia + dane; }

}  // namespace

bool notatkaZablokowana(TrybNotatki tryb, const QVariant &wlasciciel, const QString &symbolUzytkownika,
                        bool administrator)
{
    if (tryb != TrybNotatki::Poprawa || administrator)
        return false;
    // A null owner reads as an empty string, so a note without an owner is locked for a user whose
    // symbol is not empty.
    return wlasciciel.toString() != symbolUzytkownika;
}

QVariant wlascicielZapisu(bool zablokowana, const QVariant &wlascicielZapisany, const QString &symbolUzytkownika)
{
    // A null owner stays null instead of turning into an empty string.
    if (zablokowana)
        return wlascicielZapisany.isNull() ? QVariant() : QVariant(wlascicielZapisany.toString());
    return symbolUzytkownika;
}

QString etykietaAutora(const QDateTime &datazap, const QVariant &wlasciciel)
{
    return datazap.toString(QStringLiteral("dd.MM.yyyy HH:mm")) + u' ' + wlasciciel.toString();
}

std::optional<QString> daneKontrahenta(db::Database &baza, qint32 indkon)
{
    db::Recordset rs = baza.openRecordset(
        QStringLiteral("SELECT Nazwa, Kod, Miejscowosc, Ulica, Nrdomu, Telefon FROM swkon WHERE Indkon = ?"), {indkon});
    if (rs.eof())
        return std::nullopt;
    // Null fields read as empty strings, but the spaces and line breaks between them stay.
    QString tekst = rs.field(0).toString() + kNowaLinia + rs.field(1).toString() + u' ' + rs.field(2).toString() +
                    u' ' + rs.field(3).toString() + u' ' + rs.field(4).toString() + kNowaLinia;
    if (const QString telefon = rs.field(5).toString(); !telefon.isEmpty())
        tekst += QStringLiteral(", tel. ") + telefon;
    return tekst;
}

std::optional<QString> danePrzedstawiciela(db::Database &baza, qint32 indpko)
{
    db::Recordset rs = baza.openRecordset(
        QStringLiteral("SELECT Imie, Nazwisko, Telefon, Email FROM swpko WHERE Indpko = ?"), {indpko});
    if (rs.eof())
        return std::nullopt;
    QString tekst = rs.field(0).toString() + u' ' + rs.field(1).toString() + kNowaLinia;
    if (const QString telefon = rs.field(2).toString(); !telefon.isEmpty())
        tekst += QStringLiteral("tel. ") + telefon + kNowaLinia;
    tekst += rs.field(3).toString();
    return tekst;
}

std::optional<QString> dopiszDoUwag(const QString &uwagi, const QString &dane)
{
    if (uwagi.isEmpty())
        return dane;
    const QString razem = dolacz(uwagi, dane);
    // The line break counts too: 250 characters of remarks take 3 of data (250 + 1 + 3 = 254),
    // while 4 give nothing.
    if (razem.size() <= kNajdluzszeUwagi)
        return razem;
    return std::nullopt;
}

QString dopiszDoUwagObcinajac(const QString &uwagi, const QString &dane)
{
    // The cut falls at the end, so the data lose their tail first: after 250 characters of remarks
    // and the line break, 3 characters of data remain.
    return dolacz(uwagi, dane).left(kNajdluzszeUwagi);
}

QString pytanieOUwagi(bool kontrahent)
{
    return kontrahent ? QStringLiteral("Pole uwagi nie może pomieścić wszystkich danych. Wyczyścić zawartość pola "
                                       "przed wpisaniem danych kontrahenta?")
                      : QStringLiteral("Pole uwagi nie może pomieścić wszystkich danych. Wyczyścić zawartość pola "
                                       "przed wpisaniem danych?");
}

}  // namespace kv::scheduler
