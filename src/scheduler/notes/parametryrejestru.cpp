/*
 * Reads a register's settings from swrte, checks them and writes them back. Hours are numbers in
 * the table but texts in ParametryRejestruTer: wczytajRejestrTer turns them into text, and the
 * checks and wierszRejestruTer parse them again. zapiszRejestrTer does not run sprawdzRejestrTer,
 * so the caller does that first. The remaining functions build keys per register and user, and
 * list the other registers open to a user.
 */
#include "scheduler/notes/parametryrejestru.h"

#include "platform/db/database.h"
#include "scheduler/notes/godzinyminuty.h"

#include <cmath>

namespace kv::scheduler {

namespace {

// Null gives no value, so a stored 0 is not mistaken for a missing id; idLubNull turns it back on
// the way to the table.
std::optional<qint32> idLubBrak(const db::Field &f)
{
    return f.isNull() ? std::nullopt : std::optional<qint32>(f.toInt());
}

QVariant idLubNull(const std::optional<qint32> &id) { return id ? QVariant(*id) : QVariant(); }

// Keeps two decimals: 7.3333 becomes 733.33, rounds to 733 and is stored as 7.33.
double dwaMiejsca(float v) { return std::round(double(v) * 100.0) / 100.0; }

}  // namespace

std::optional<ParametryRejestruTer> wczytajRejestrTer(db::Database &baza, qint32 indrte)
{
    db::Recordset rs = baza.openRecordset(QStringLiteral("SELECT * FROM swrte WHERE Indrte = ?"), {indrte});
    if (rs.eof())
        return std::nullopt;
    ParametryRejestruTer p;
    p.nazwa = rs.field(QStringLiteral("nazwa")).toString();
    p.rodzaj = rs.field(QStringLiteral("rodzaj")).toString();
    p.indoso = rs.field(QStringLiteral("Indoso")).toString();
    auto godziny = [&rs](const QString &pole) {
        const db::Field f = rs.field(pole);
        // Null becomes an empty text, which keeps it apart from a stored 0.
        return f.isNull() ? QString() : godzinyNaTekst(float(f.toDouble()));
    };
    p.godzOd = godziny(QStringLiteral("Godzod"));
    p.godzDo = godziny(QStringLiteral("Godzdo"));
    p.godzKrok = godziny(QStringLiteral("Godzodstep"));
    p.wysWiersza = rs.field(QStringLiteral("WysWiersza")).toInt();
    p.numAuto = rs.field(QStringLiteral("NumAuto")).toBool();
    p.numEdycja = rs.field(QStringLiteral("NumEdycja")).toBool();
    p.numSzablon = rs.field(QStringLiteral("NumSzablon")).toString();
    p.numMiesieczna = rs.field(QStringLiteral("NumMiesieczna")).toBool();
    p.startStt = idLubBrak(rs.field(QStringLiteral("Startstt")));
    p.startRnt = idLubBrak(rs.field(QStringLiteral("Startrnt")));
    const db::Field ctn = rs.field(QStringLiteral("Startctn"));
    p.startCtn = ctn.isNull() ? QString() : CzasNaTekst(float(ctn.toDouble()));
    return p;
}

std::optional<OdmowaRejestru> sprawdzRejestrTer(const ParametryRejestruTer &p)
{
    // The match is exact, slash and capital included: a template with "/miesiąc" is refused while
    // monthly numbering is on.
    if (p.numMiesieczna && !p.numSzablon.contains(QStringLiteral("/Miesiąc")))
        return OdmowaRejestru{QStringLiteral("Jeżeli ustawiona jest miesięczna numeracja dokumentów wymagane jest aby "
                                             "w numerze dokumentu zawarty był numer miesiąca. Zmień sposób numeracji "
                                             "i spróbuj ponownie."),
                              PoleRejestru::NumS2};
    const float od = tekstNaGodziny(p.godzOd);
    const float doGodz = tekstNaGodziny(p.godzDo);
    const float krok = tekstNaGodziny(p.godzKrok);
    // A start of 0 passes, so the grid may begin at midnight, while the end and the step have to
    // be above 0.
    if (od < 0)
        return OdmowaRejestru{QStringLiteral("Wprowadź godzinę początkową siatki."), PoleRejestru::GodzOd};
    if (!(doGodz > 0))
        return OdmowaRejestru{QStringLiteral("Wprowadź godzinę końcową siatki."), PoleRejestru::GodzDo};
    if (!(krok > 0))
        return OdmowaRejestru{QStringLiteral("Wprowadź odstęp godzinowy siatki."), PoleRejestru::GodzKrok};
    if (!(doGodz > od))
        return OdmowaRejestru{QStringLiteral("Błędna godzina początkowa lub końcowa. Godzina końcowa mysi być wieksza "
                                             "od godziny początkowej."),
                              PoleRejestru::GodzDo};
    return std::nullopt;
}

bool duzoOczekSiatki(const ParametryRejestruTer &p)
{
    const float krok = tekstNaGodziny(p.godzKrok);
    // The step is tested first to keep the division from a zero. From 7 to 20 with a step of 0.25
    // there are 52 cells, which is over 50; with 0.5 there are 26. Exactly 50 does not count as
    // many.
    return krok > 0 && (tekstNaGodziny(p.godzDo) - tekstNaGodziny(p.godzOd)) / krok > 50;
}

QString komunikatDuzoOczek()
{
    return QStringLiteral("Zdefiniowana została duża liczba oczek siatki. Wyświetlane dane mogą być nieczytelne.");
}

// For kind "P" the entered user list is not written: kWszyscy takes its place.
Wiersz wierszRejestruTer(const ParametryRejestruTer &p)
{
    return {
        {QStringLiteral("nazwa"), p.nazwa},
        {QStringLiteral("rodzaj"), p.rodzaj},
        {QStringLiteral("Indoso"), p.rodzaj == u"P" ? QString::fromUtf16(kWszyscy) : p.indoso},
        {QStringLiteral("Godzod"), dwaMiejsca(tekstNaGodziny(p.godzOd))},
        {QStringLiteral("Godzdo"), dwaMiejsca(tekstNaGodziny(p.godzDo))},
        {QStringLiteral("Godzodstep"), dwaMiejsca(tekstNaGodziny(p.godzKrok))},
        {QStringLiteral("WysWiersza"), p.wysWiersza},
        {QStringLiteral("NumAuto"), p.numAuto},
        {QStringLiteral("NumEdycja"), p.numEdycja},
        {QStringLiteral("NumSzablon"), p.numSzablon},
        {QStringLiteral("NumMiesieczna"), p.numMiesieczna},
        {QStringLiteral("Startstt"), idLubNull(p.startStt)},
        {QStringLiteral("Startrnt"), idLubNull(p.startRnt)},
        {QStringLiteral("Startctn"), dwaMiejsca(tekstNaGodziny(p.startCtn))},
    };
}

WynikZapisuRejestru zapiszRejestrTer(db::Database &baza, qint32 indrte, const ParametryRejestruTer &p,
                                     const SprawdzWiersz &sprawdz)
{
    Wiersz w = wierszRejestruTer(p);
    // The key has to be the first entry: the update loop starts at 1 to keep it out of the SET
    // list.
    w.prepend({QStringLiteral("Indrte"), indrte});
    db::Transaction transakcja(baza);
    // An UPDATE that matches no row is no error in SQL, so without this test a register deleted
    // meanwhile would be reported as saved.
    if (baza.scalar(QStringLiteral("SELECT 1 FROM swrte WHERE Indrte = ?"), {indrte}).isNull())
        return {ZapisRejestru::BrakWiersza, {}};
    if (sprawdz) {
        if (std::optional<QString> blad = sprawdz(QStringLiteral("swrte"), w))
            return {ZapisRejestru::Odmowa, *blad};
    }
    QStringList przypisania;
    db::Params wartosci;
    for (qsizetype i = 1; i < w.size(); ++i) {
        przypisania << w[i].first + QStringLiteral(" = ?");
        wartosci << w[i].second;
    }
    // Bound last, because the WHERE placeholder follows those of the SET list.
    wartosci << indrte;
    baza.execute(QStringLiteral("UPDATE swrte SET %1 WHERE Indrte = ?").arg(przypisania.join(u", ")), wartosci);
    transakcja.commit();
    return {ZapisRejestru::Zapisano, {}};
}

QString kluczTerPodRejestr(qint32 indrte, const QString &symbol)
{
    // Register 12 and symbol AB give "TerPodRejestr12AB". Stored settings are found by this exact
    // text, so a change of its form loses them.
    return QStringLiteral("TerPodRejestr") + QString::number(indrte) + symbol;
}

QString kluczTerPodKolor(qint32 indrte, const QString &symbol)
{
    return QStringLiteral("TerPodKolor") + QString::number(indrte) + symbol;
}

bool uzytkownikNaLiscie(const QString &lista, const QString &symbol)
{
    // A list ending in ";" splits into a last empty entry, which an empty symbol would match.
    if (symbol.isEmpty())
        return false;
    // Whole entries are compared, trimmed and without case: "AB; cd" contains "CD" but not "A".
    const QStringList wpisy = lista.split(u';');
    for (const QString &w : wpisy)
        if (w.trimmed().compare(symbol, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<RejestrNaLiscie> rejestryPodkladowe(db::Database &baza, qint32 bezRejestru, const QString &symbol)
{
    QList<RejestrNaLiscie> lista;
    db::Recordset rs = baza.openRecordset(
        QStringLiteral("SELECT Indrte, nazwa, rodzaj, Indoso FROM swrte WHERE Indrte <> ? ORDER BY nazwa"), {bezRejestru});
    for (; !rs.eof(); rs.moveNext()) {
        // Kind "P" is enough by itself; a register of another kind is listed only when its Indoso
        // list names the user.
        const bool publiczny = rs.field(2).toString().trimmed().compare(u"P", Qt::CaseInsensitive) == 0;
        if (publiczny || uzytkownikNaLiscie(rs.field(3).toString(), symbol))
            lista.append({rs.field(0).toInt(), rs.field(1).toString()});
    }
    return lista;
}

}  // namespace kv::scheduler
