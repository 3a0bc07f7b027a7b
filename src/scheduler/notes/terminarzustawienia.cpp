/*
 * Loads and saves the scheduler's settings record and decodes the text that describes a status's
 * look. Two fixed lists drive both directions: one pairs record fields with value names and
 * defaults, the other names the dictionaries whose rows each have a look of their own. The looks
 * are held in the record by row id but stored under a prefix and the row's name, so the database
 * is read on saving as well as on loading. Exceptions end in the caller's reporting function and
 * do not leave the load or the save.
 */
#include "scheduler/notes/terminarzustawienia.h"

#include "platform/db/database.h"
#include "platform/settings/registry.h"

#include <QList>

namespace kv::scheduler {

namespace {

// Ties a member of the record to its value name, so that loading and saving go through the same
// list and a setting is added in one place.
struct Pole {
    QString TerminarzUstawienia::*pole;
    const char16_t *nazwa;
    const char16_t *domyslna;
};

// The single values in the order they are read and written.
const QList<Pole> &pola()
{
    using T = TerminarzUstawienia;
    static const QList<Pole> lista = {
        {&T::KolorSobota, u"Kolor Sobota", u"0"},
        {&T::KolorNiedziela, u"Kolor Niedziela", u"0"},
        {&T::KolorObcy, u"Kolor Obcy", u"1"},
        {&T::KolorWiersz, u"Kolor Wiersz", u"0"},
        {&T::AktualnyDzien, u"Aktualny dzien", u"0"},
        {&T::AktualnaGodzina, u"Aktualna godzina", u"0"},
        {&T::ZawszeGodzina, u"Zawsze godzina", u"0"},
        {&T::ZalegleStatus, u"Zalegle - status", u""},
        {&T::ZalegleRodzaj, u"Zalegle - rodzaj", u""},
        {&T::Przypominaj, u"Przypominaj", u"0"},
        {&T::PrzypominajRodzaj, u"Przypominaj rodzaj", u""},
        {&T::PrzypominajStatus, u"Przypominaj status", u""},
        {&T::PrzypominajPlik, u"Przypominaj plik", u""},
        {&T::PrzypominajPrzed, u"Przypominaj przed", u"10"},
        {&T::MinimalizujDoIkony, u"Minimalizuj do ikony", u"0"},
    };
    return lista;
}

// The two look tables: the dictionary, its key and the prefix of the value names.
struct Slownik {
    const char16_t *tabela;
    const char16_t *klucz;
    const char16_t *prefiks;
    // The map in the record, from row id to look, that this dictionary fills.
    QMap<qint32, QString> TerminarzUstawienia::*wyglad;
};

const QList<Slownik> &slowniki()
{
    static const QList<Slownik> lista = {
        {u"swstt", u"Indstt", u"Status ", &TerminarzUstawienia::StatusWyglad},
        {u"swrnt", u"Indrnt", u"Rodzaj ", &TerminarzUstawienia::RodzajWyglad},
    };
    return lista;
}

// A missing value gives the default, written there when the key exists.
QString czytaj(settings::Registry &rejestr, const QString &klucz, const QString &nazwa, const QString &domyslna)
{
    // A stored empty text counts as present and is returned as it is, without the default.
    if (std::optional<QString> v = rejestr.value(klucz, nazwa))
        return *v;
    // ExistingOnly keeps a mere read from creating the key.
    rejestr.setValue(klucz, nazwa, domyslna, settings::Registry::KeyCreation::ExistingOnly);
    return domyslna;
}

struct Wpis {
    qint32 id;
    QString nazwa;
};

// The rows of a dictionary; the table and key come from the fixed list above.
QList<Wpis> wpisy(db::Database &baza, const Slownik &s)
{
    QList<Wpis> lista;
    db::Recordset rs = baza.openRecordset(QStringLiteral("SELECT %1, nazwa FROM %2")
                                              .arg(QString::fromUtf16(s.klucz), QString::fromUtf16(s.tabela)));
    for (; !rs.eof(); rs.moveNext())
        lista.append({rs.field(0).toInt(), rs.field(1).toString()});
    return lista;
}

}  // namespace

void TerminarzKeyOpen(const MiejsceUstawien &miejsce, db::Database &baza, TerminarzUstawienia &u,
                      const ZglosBlad &zglos)
{
    try {
        const QString klucz = miejsce.klucz();
        // Fields are assigned as they are read, so after an exception the earlier ones hold new
        // values and the later ones their old values.
        for (const Pole &p : pola())
            u.*p.pole = czytaj(miejsce.rejestr, klucz, QString::fromUtf16(p.nazwa), QString::fromUtf16(p.domyslna));
        // An empty text can come from the store, where czytaj() does not replace it, so the
        // default is applied here again.
        if (u.PrzypominajPrzed.isEmpty())
            u.PrzypominajPrzed = QStringLiteral("10");
        for (const Slownik &s : slowniki()) {
            const QList<Wpis> lista = wpisy(baza, s);
            if (lista.isEmpty())
                continue;  // an empty dictionary keeps the looks as they were
            // The new map replaces the old one whole, which drops the looks of rows no longer in
            // the dictionary. A row "Nowy" of swstt is looked up as "Status Nowy".
            QMap<qint32, QString> wyglad;
            for (const Wpis &w : lista)
                wyglad.insert(w.id, czytaj(miejsce.rejestr, klucz, QString::fromUtf16(s.prefiks) + w.nazwa,
                                           QStringLiteral("0")));
            u.*s.wyglad = wyglad;
        }
    } catch (const std::exception &) {
        // Called inside the handler, while the exception is still the current one, because the
        // reporting function takes only the procedure's name.
        if (zglos)
            zglos(QStringLiteral("TerminarzKeyOpen"));
    }
}

bool TerminarzKeySave(const MiejsceUstawien &miejsce, db::Database &baza, const TerminarzUstawienia &u,
                      const ZglosBlad &zglos)
{
    try {
        const QString klucz = miejsce.klucz();
        for (const Pole &p : pola())
            miejsce.rejestr.setValue(klucz, QString::fromUtf16(p.nazwa), u.*p.pole);
        for (const Slownik &s : slowniki()) {
            const QMap<qint32, QString> &wyglad = u.*s.wyglad;
            // The rows are read afresh, so a row added since loading has no look in the map and is
            // written with an empty text.
            for (const Wpis &w : wpisy(baza, s))
                miejsce.rejestr.setValue(klucz, QString::fromUtf16(s.prefiks) + w.nazwa, wyglad.value(w.id));
        }
        return true;
    } catch (const std::exception &) {
        if (zglos)
            zglos(QStringLiteral("TerminarzKeySave"));
        return false;
    }
}

// Splits a look into a leading colour number and style letters. "-255BI" gives the colour -255,
// bold and italic; "BU" has no digits in front, so the colour is 0, with bold and underline.
WygladStatusu wygladStatusu(const QString &zapis)
{
    WygladStatusu w;
    qsizetype i = 0;
    if (i < zapis.size() && zapis[i] == u'-')
        ++i;
    while (i < zapis.size() && zapis[i].isDigit())
        ++i;
    w.kolor = zapis.left(i).toLongLong();
    // The letters are capitals and may stand anywhere in the text, in whatever order.
    w.pogrubienie = zapis.contains(u'B');
    w.kursywa = zapis.contains(u'I');
    w.podkreslenie = zapis.contains(u'U');
    w.przekreslenie = zapis.contains(u'S');
    return w;
}

}  // namespace kv::scheduler
