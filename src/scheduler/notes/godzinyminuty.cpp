/*
 * Adds clock times held as hours.minutes floats, where 1.30 is one hour thirty minutes, and
 * converts them to and from text. Sums go through whole minutes, so 0.45 plus 0.30 gives 1.15. The
 * duration lists repeat that addition, while typed hours are checked purely as text.
 */
#include "scheduler/notes/godzinyminuty.h"

#include <QStringList>

#include <cmath>

namespace kv::scheduler {

namespace {

// The minutes a non-negative or negative hours.minutes value stands for.
qint64 minuty(float wartosc)
{
    const double v = wartosc;
    const double godziny = std::floor(v);
    // Rounding is needed because a float holds 10.15 slightly low, so the fraction times 100 falls
    // just under 15 and truncation would give 14.
    return qint64(godziny) * 60 + std::llround((v - godziny) * 100.0);
}

float zMinut(qint64 lacznie)
{
    // Hours round down for negatives too, keeping the remainder within 0 to 59 so that minuty can
    // read the result back: -30 gives hour -1 and 30 minutes, held as -0.70.
    const qint64 godziny = lacznie >= 0 ? lacznie / 60 : -((-lacznie + 59) / 60);
    const qint64 reszta = lacznie - godziny * 60;
    // One division of an exact whole number, so 10.15 comes out as the float nearest to 10.15.
    return float(double(godziny * 100 + reszta) / 100.0);
}

bool sameCyfry(const QString &tekst)
{
    if (tekst.isEmpty() || tekst.size() > 2)
        return false;
    for (const QChar c : tekst)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

}  // namespace

float DodajCzas(float czas, float trwanie)
{
    // A negative duration is mirrored because minuty floors: -0.30 must take away 30 minutes,
    // while minuty(-0.30) would give +10.
    const qint64 doDodania = trwanie >= 0 ? minuty(trwanie) : -minuty(-trwanie);
    return zMinut(minuty(czas) + doDodania);
}

QString CzasNaTekst(float wartosc)
{
    if (!std::isfinite(wartosc))
        return QStringLiteral("0:00");
    return QString::number(double(wartosc), 'f', 2).replace(u'.', u':');
}

float tekstNaGodziny(const QString &tekst)
{
    bool ok = false;
    const float v = QString(tekst).replace(u':', u'.').trimmed().toFloat(&ok);
    return ok ? v : 0.0f;
}

QString godzinyNaTekst(float wartosc) { return QString::number(double(wartosc), 'g', 6); }

std::optional<QString> normalizujGodzine(const QString &tekst, const ZasadyGodziny &zasady)
{
    if (tekst.isEmpty())
        return QString();
    QString s = tekst;
    s.replace(u'.', u':').replace(u',', u':');
    // Without a separator the first two characters are the hour: 0930 becomes 09:30, but 930
    // becomes 93:0 and is refused below.
    if (!s.contains(u':'))
        s = s.left(2) + u':' + s.mid(2, 2);
    if (s.endsWith(u':'))
        s += QStringLiteral("00");
    // Under this rule a lone minute digit counts as tens: 9:3 gives 09:30, otherwise 09:03.
    if (zasady.dopelnijMinute) {
        const qsizetype dwukropek = s.indexOf(u':');
        if (s.size() - dwukropek - 1 == 1)
            s += u'0';
    }
    if (zasady.koniecDnia && s == u"24:00")
        s = QStringLiteral("23:59");
    // A time of day: hours and minutes, and the seconds a stored time may bring along.
    const QStringList czesci = s.split(u':');
    if (czesci.size() < 2 || czesci.size() > 3)
        return std::nullopt;
    for (const QString &c : czesci)
        if (!sameCyfry(c))
            return std::nullopt;
    const int godzina = czesci[0].toInt();
    const int minuta = czesci[1].toInt();
    if (godzina > 23 || minuta > 59 || (czesci.size() == 3 && czesci[2].toInt() > 59))
        return std::nullopt;
    return QStringLiteral("%1:%2").arg(godzina, 2, 10, QChar(u'0')).arg(minuta, 2, 10, QChar(u'0'));
}

QList<CzasTrwania> czasyTrwaniaNotatki(float koniecDnia, float krok)
{
    constexpr int kNajwiecej = 200;
    QList<CzasTrwania> lista;
    float t = 0;
    // The size limit ends the loop when a zero or negative step never reaches koniecDnia. The last
    // entry may pass it: steps of 0.45 towards 1.00 end at 1.30.
    while (t < koniecDnia && lista.size() < kNajwiecej) {
        t = DodajCzas(t, krok);
        lista.append({CzasNaTekst(t), t});
    }
    if (lista.size() == kNajwiecej && t < koniecDnia)
        lista.append({CzasNaTekst(koniecDnia), koniecDnia});
    return lista;
}

QList<CzasTrwania> czasyTrwaniaStartowe(float krok)
{
    QList<CzasTrwania> lista;
    float t = 0;
    for (int i = 0; i < 10; ++i) {
        t = DodajCzas(t, krok);
        lista.append({CzasNaTekst(t), t});
    }
    return lista;
}

}  // namespace kv::scheduler
