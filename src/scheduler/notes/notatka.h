#pragma once

// A scheduler note as its editor gathers it, and the editor's rules that need no window: who may
// change what, the texts a chosen contractor or representative adds to the remarks, and how they
// fit the remarks.

#include <QDate>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::scheduler {

// How the editor was opened. A copy is a new note of the user who makes it.
enum class TrybNotatki { Nowa, Poprawa, Kopia };

// A note of the table kvter as the editor hands it to the save.
struct Notatka {
    TrybNotatki tryb = TrybNotatki::Nowa;
    qint32 indrte = 0;          // the register
    QString numer;              // the number box
    QString wczytanyNumer;      // the number a corrected note is stored under
    QDate data;
    QString godz;               // "hh:mm", or empty for no hour
    std::optional<float> czasTrw;
    std::optional<qint32> indstt;
    std::optional<qint32> indrnt;
    QString tresc;
    QString uwagi;
    QString opis;
    QVariant wlasciciel;        // the owner written (Indoso); null for none
    // A recurring entry: one note per date of the series.
    bool cykl = false;
    QDate dataOd;
    QDate dataDo;
    std::optional<int> kodDnia;
};

// The note of another user is locked for a user who is no administrator: only its status, kind,
// remarks and number may change, and it keeps its owner. A copy is never locked.
bool notatkaZablokowana(TrybNotatki tryb, const QVariant &wlasciciel, const QString &symbolUzytkownika,
                        bool administrator);

// The owner a save writes: the stored one for a locked note, otherwise the user.
QVariant wlascicielZapisu(bool zablokowana, const QVariant &wlascicielZapisany, const QString &symbolUzytkownika);

// The author label: the user's symbol for a new note; the moment of the last save and the owner
// for a stored one ("05.03.2024 14:07 AB").
QString etykietaAutora(const QDateTime &datazap, const QVariant &wlasciciel);

// The text a contractor (swkon) or a representative (swpko) adds to the remarks. Missing rows
// give nothing.
std::optional<QString> daneKontrahenta(db::Database &baza, qint32 indkon);
std::optional<QString> danePrzedstawiciela(db::Database &baza, qint32 indpko);

// The longest remarks that take appended data.
inline constexpr int kNajdluzszeUwagi = 254;

// The remarks with the data appended on a line of their own (lines end with "\n", as the text
// boxes keep them); nothing when they do not fit and the
// user has to be asked first.
std::optional<QString> dopiszDoUwag(const QString &uwagi, const QString &dane);
// The answer "No" to that question: the joined text cut to what fits.
QString dopiszDoUwagObcinajac(const QString &uwagi, const QString &dane);

// The question asked when the data do not fit.
QString pytanieOUwagi(bool kontrahent);

}  // namespace kv::scheduler
