/*
 * Stores a grid's column widths and row height in the settings and puts them back later. A flag
 * under the program key says whether a layout is remembered; the measures lie in a subkey for the
 * layout's name and the screen width, so each width of screen has its own set. Saving writes the
 * flag first and then the measures, and restoring reads nothing unless the flag is "1".
 */
#include "scheduler/notes/siatkaukladu.h"

#include "platform/settings/registry.h"

#include <cmath>

namespace kv::scheduler {

namespace {

constexpr int kNajnizszyWiersz = 226;

QString flagaNazwy(const QString &nazwa) { return QStringLiteral("Kol ") + nazwa; }

QString kluczSzerokosci(const MiejsceUkladu &m, const QString &nazwa)
{
    // With the program key P, the name X and a screen 1920 wide this gives P\Ter Kol X\1920.
    return m.kluczProgramu + QStringLiteral("\\Ter Kol ") + nazwa + u'\\' + QString::number(m.szerokoscEkranu);
}

QString wartoscKolumny(int kolumna) { return QStringLiteral("Kol %1 Width").arg(kolumna); }

const QString kWysokoscWiersza = QStringLiteral("Row Height");

// A stored measure rounded to a whole number; `brak` when it is missing or no number.
int miara(const settings::Registry &rejestr, const QString &klucz, const QString &nazwa, int brak)
{
    const std::optional<QString> tekst = rejestr.value(klucz, nazwa);
    if (!tekst)
        return brak;
    bool ok = false;
    // A decimal comma is accepted as well as a point: "1234,5" becomes 1234.5 and is rounded to
    // 1235.
    const double v = QString(*tekst).replace(u',', u'.').trimmed().toDouble(&ok);
    return ok ? int(std::lround(v)) : brak;
}

}  // namespace

bool ColumnsFGridSaveWidth(const SiatkaUkladu &siatka, const MiejsceUkladu &miejsce, const QString &nazwa,
                           const QString &flaga)
{
    settings::Registry &r = miejsce.rejestr;
    bool ok = r.setValue(miejsce.kluczProgramu, flagaNazwy(nazwa), flaga);
    if (ok && flaga == u"1") {
        const QString klucz = kluczSzerokosci(miejsce, nazwa);
        for (int c = 0; ok && c < siatka.columnCount(); ++c)
            ok = r.setValue(klucz, wartoscKolumny(c), QString::number(siatka.columnWidth(c)));
        ok = ok && r.setValue(klucz, kWysokoscWiersza, QString::number(siatka.rowHeight()));
    }
    // After a failed write the flag goes back to "0", so that a half-written layout is not
    // restored.
    if (!ok)
        r.setValue(miejsce.kluczProgramu, flagaNazwy(nazwa), QStringLiteral("0"));
    return ok;
}

void ColumnsFGridSetWidth(SiatkaUkladu &siatka, const MiejsceUkladu &miejsce, const QString &nazwa)
{
    const settings::Registry &r = miejsce.rejestr;
    if (r.value(miejsce.kluczProgramu, flagaNazwy(nazwa), QStringLiteral("0")) != u"1")
        return;
    const QString klucz = kluczSzerokosci(miejsce, nazwa);
    for (int c = 0; c < siatka.columnCount(); ++c) {
        // -1 marks a missing or unreadable width and leaves the column alone, while 0 is a real
        // value that is passed on.
        const int szerokosc = miara(r, klucz, wartoscKolumny(c), -1);
        if (szerokosc >= 0)
            siatka.setColumnWidth(c, szerokosc);
    }
    // A missing height reads as 0 and fails the test below, as does 226 itself; 227 is the lowest
    // height applied.
    const int wysokosc = miara(r, klucz, kWysokoscWiersza, 0);
    if (wysokosc > kNajnizszyWiersz)
        siatka.setRowHeight(wysokosc);
}

}  // namespace kv::scheduler
