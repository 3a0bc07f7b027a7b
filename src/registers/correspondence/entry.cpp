/*
 * Converts a correspondence entry between its in-memory form and its kvkor row. Small helpers map
 * empty texts, invalid dates and unset optionals to Null and back; korEntryFields uses them to
 * name the values for writing, while readKorEntry takes one row by position in the order of
 * kColumns. The two directions must agree on formats and on the meaning of Null, or an entry read
 * and saved again would change. The version description at the end is shared with the list query,
 * which carries a row's version along.
 */
#include "registers/correspondence/entry.h"

#include "platform/db/database.h"

namespace kv::registers {

namespace {

QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); }
// The ISO text is also what the list's date filter compares with by equality, so both must keep
// the same form.
QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(); }
// A text the list shows empty rather than Null.
QVariant shownText(const QString &s) { return QVariant(s.isNull() ? QStringLiteral("") : s); }
// True is stored as -1, so code and queries must test for nonzero, not for 1.
QVariant yesNo(bool b) { return b ? -1 : 0; }
template <class T>
QVariant optional(const std::optional<T> &v)
{
    // Unset stays apart from zero: a set 0 is written as 0, an unset value as Null.
    return v ? QVariant::fromValue(*v) : QVariant();
}
// The raw integer is in ten-thousandths, so 12.50 is written as 125000 and optMoney takes it back
// through fromRaw without rounding.
QVariant money(const std::optional<Money> &m) { return m ? QVariant(m->raw()) : QVariant(); }
// Taking ten characters drops a time part: "2024-03-05 00:00:00" reads as 5 March 2024. Text that
// does not parse gives an invalid date, which dateOrNull would write back as Null.
QDate date(const QVariant &v) { return v.isNull() ? QDate() : QDate::fromString(v.toString().left(10), Qt::ISODate); }
std::optional<qint32> optInt(const QVariant &v) { return v.isNull() ? std::nullopt : std::optional<qint32>(v.toInt()); }
std::optional<Money> optMoney(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<Money>(Money::fromRaw(v.toLongLong()));
}

// The order is a contract with readKorEntry, which reads by position: a column added, removed or
// moved here needs the same change there, or the fields after it silently take a neighbour's
// value. wskzam stands last and has no counterpart in korEntryFields.
const QStringList kColumns = {
    QStringLiteral("Indrko"),    QStringLiteral("Numer"),    QStringLiteral("Data"),      QStringLiteral("Rok"),
    QStringLiteral("Miesiac"),   QStringLiteral("Numdok"),   QStringLiteral("Datadok"),   QStringLiteral("Dotyczy"),
    QStringLiteral("Wymwyj"),    QStringLiteral("Indkom"),   QStringLiteral("Kopie"),     QStringLiteral("Termspr"),
    QStringLiteral("Dataspr"),   QStringLiteral("Indkon"),   QStringLiteral("Nazkon"),    QStringLiteral("Adrkon"),
    QStringLiteral("Uwagi"),     QStringLiteral("Wartosc"),  QStringLiteral("Waga"),      QStringLiteral("Pobranie"),
    QStringLiteral("NumNad"),    QStringLiteral("Oplata"),   QStringLiteral("Indrpp"),    QStringLiteral("OdpIndrko"),
    QStringLiteral("OdpNumer"),  QStringLiteral("WymIndrko"), QStringLiteral("WymNumer"), QStringLiteral("WymOdp"),
    QStringLiteral("Indoso"),    QStringLiteral("Akceptacja"), QStringLiteral("Datazap"), QStringLiteral("Zalacznik"),
    QStringLiteral("wskzam"),
};

}  // namespace

// Rok and Miesiac are derived from Data, so they cannot disagree with it: 2024-03-05 gives 2024
// and 3, and an invalid date gives Null in all three columns. An Indkom or Zalacznik of zero or
// less becomes Null, which readKorEntry turns back into 0.
lists::FieldValues korEntryFields(const KorEntry &e, const KorEntryOptions &o)
{
    // With the option off the dispatch fields come out as Null even when the entry holds values,
    // so writing them clears what the row had.
    const bool post = o.Poczta;
    // The reply links follow the same rule, but WymOdp becomes 0 instead of Null, because the list
    // query declares that column as not null.
    const bool reply = o.Odpowiedz;
    return {
        {QStringLiteral("Indrko"), e.Indrko},
        {QStringLiteral("Numer"), textOrNull(e.Numer)},
        {QStringLiteral("Data"), dateOrNull(e.Data)},
        {QStringLiteral("Rok"), e.Data.isValid() ? QVariant(e.Data.year()) : QVariant()},
        {QStringLiteral("Miesiac"), e.Data.isValid() ? QVariant(e.Data.month()) : QVariant()},
        {QStringLiteral("Numdok"), textOrNull(e.Numdok)},
        {QStringLiteral("Datadok"), dateOrNull(e.Datadok)},
        {QStringLiteral("Dotyczy"), shownText(e.Dotyczy)},
        {QStringLiteral("Wymwyj"), yesNo(e.Wymwyj)},
        {QStringLiteral("Indkom"), e.Indkom > 0 ? QVariant(e.Indkom) : QVariant()},
        {QStringLiteral("Kopie"), shownText(e.Kopie)},
        {QStringLiteral("Termspr"), dateOrNull(e.Termspr)},
        {QStringLiteral("Dataspr"), dateOrNull(e.Dataspr)},
        {QStringLiteral("Indkon"), optional(e.Indkon)},
        {QStringLiteral("Nazkon"), shownText(e.Nazkon)},
        {QStringLiteral("Adrkon"), shownText(e.Adrkon)},
        {QStringLiteral("Uwagi"), textOrNull(e.Uwagi)},
        {QStringLiteral("Wartosc"), post ? money(e.Wartosc) : QVariant()},
        {QStringLiteral("Waga"), post ? optional(e.Waga) : QVariant()},
        {QStringLiteral("Pobranie"), post ? money(e.Pobranie) : QVariant()},
        {QStringLiteral("NumNad"), post ? textOrNull(e.NumNad) : QVariant()},
        {QStringLiteral("Oplata"), post ? money(e.Oplata) : QVariant()},
        {QStringLiteral("Indrpp"), post ? optional(e.Indrpp) : QVariant()},
        {QStringLiteral("OdpIndrko"), reply ? optional(e.OdpIndrko) : QVariant()},
        {QStringLiteral("OdpNumer"), reply ? textOrNull(e.OdpNumer) : QVariant()},
        {QStringLiteral("WymIndrko"), reply ? optional(e.WymIndrko) : QVariant()},
        {QStringLiteral("WymNumer"), reply ? textOrNull(e.WymNumer) : QVariant()},
        {QStringLiteral("WymOdp"), yesNo(reply && e.WymOdp)},
        {QStringLiteral("Indoso"), shownText(e.Indoso)},
        {QStringLiteral("Akceptacja"), shownText(e.Akceptacja)},
        {QStringLiteral("Datazap"), e.Datazap.isValid() ? QVariant(e.Datazap.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                                                        : QVariant()},
        {QStringLiteral("Zalacznik"), e.Zalacznik > 0 ? QVariant(e.Zalacznik) : QVariant()},
    };
}

// The callback copies the row it is given into the result, which stays empty when no row has this
// register and number.
std::optional<KorEntry> readKorEntry(db::Database &database, qint32 indrko, const QString &number)
{
    std::optional<KorEntry> out;
    database.forEachRow(QStringLiteral("SELECT ") + kColumns.join(u", ") + QStringLiteral(" FROM kvkor WHERE Indrko = ? AND Numer = ?"),
                        {indrko, number}, [&out](const QList<QVariant> &r) {
                            KorEntry e;
                            int i = 0;
                            // Moves on by one column per call, so the calls below must keep the
                            // order of kColumns.
                            const auto next = [&r, &i] { return r.at(i++); };
                            e.Indrko = next().toInt();
                            e.Numer = next().toString();
                            e.Data = date(next());
                            i += 2;  // Rok, Miesiac follow the date
                            e.Numdok = next().toString();
                            e.Datadok = date(next());
                            e.Dotyczy = next().toString();
                            // Testing for nonzero accepts the -1 that yesNo writes as well as a 1.
                            e.Wymwyj = next().toLongLong() != 0;
                            e.Indkom = next().toInt();
                            e.Kopie = next().toString();
                            e.Termspr = date(next());
                            e.Dataspr = date(next());
                            e.Indkon = optInt(next());
                            e.Nazkon = next().toString();
                            e.Adrkon = next().toString();
                            e.Uwagi = next().toString();
                            e.Wartosc = optMoney(next());
                            // Held in a variable because both the null test and the conversion
                            // need it; a second next() would take Pobranie instead and shift the
                            // fields after it.
                            const QVariant weight = next();
                            e.Waga = weight.isNull() ? std::nullopt : std::optional<double>(weight.toDouble());
                            e.Pobranie = optMoney(next());
                            e.NumNad = next().toString();
                            e.Oplata = optMoney(next());
                            e.Indrpp = optInt(next());
                            e.OdpIndrko = optInt(next());
                            e.OdpNumer = next().toString();
                            e.WymIndrko = optInt(next());
                            e.WymNumer = next().toString();
                            e.WymOdp = next().toLongLong() != 0;
                            e.Indoso = next().toString();
                            e.Akceptacja = next().toString();
                            // This must stay the format korEntryFields writes. Text of another
                            // shape, such as one with fractions of a second, gives an invalid
                            // time, which would be written back as Null.
                            e.Datazap = QDateTime::fromString(next().toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                            e.Zalacznik = next().toInt();
                            e.wskzam = next().toLongLong() != 0;
                            out = e;
                            return false;
                        });
    return out;
}

namespace {

// The links between entries follow the entries they name (a reply saved, an entry renumbered or
// moved) without the entry's own save, which carries them over; the closing of a day or month
// marks the entry (wskzam), which the save checks on its own. Neither is another user's save of
// the entry.
const lists::VersionedTable kEntryVersions{QStringLiteral("kvkor"),
                                           {QStringLiteral("Indrko"), QStringLiteral("Numer")},
                                           QStringLiteral("Indoso"),
                                           QStringLiteral("Datazap"),
                                           {QStringLiteral("OdpIndrko"), QStringLiteral("OdpNumer"),
                                            QStringLiteral("WymIndrko"), QStringLiteral("WymNumer"),
                                            QStringLiteral("wskzam")},
                                           {},
                                           {},
                                           QStringLiteral("swrko")};

}  // namespace

// The object has static storage, so callers may keep the reference for as long as the program
// runs.
const lists::VersionedTable &korEntryVersions() { return kEntryVersions; }

}  // namespace kv::registers
