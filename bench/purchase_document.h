#pragma once

// A new purchase document as the editor hands it to its save: an invoice of 14 March 2026 from the
// seller 1, with two rate rows (the register's first two rates) and one linked file, its amounts
// varying with `n`.

#include "registers/purchase/document.h"
#include "shell/attachments.h"

namespace kv::bench {

inline registers::ZakDocument purchaseDocument(int n, const QList<registers::ZakRateRow> &rates)
{
    registers::ZakDocument doc;
    doc.number = QStringLiteral("0/2026");
    doc.data = QDate(2026, 3, 14);
    doc.inddok = QStringLiteral("FV");
    doc.numdok = QStringLiteral("FV/") + QString::number(n);
    doc.datawyst = doc.data;
    doc.datasprz = doc.data;
    doc.subject = QStringLiteral("Materiały biurowe");
    doc.indfpl = 1;
    doc.dni = QStringLiteral("14");
    doc.terplat = doc.data.addDays(14);
    doc.indwal = QStringLiteral("PLN");
    doc.kontrIndkon = 1;
    doc.kontrNazkon = QStringLiteral("Acme");
    doc.rates = rates;
    shell::ZrodloDodajPozycje(doc.attachments, 0, QStringLiteral("skan"), QStringLiteral("/srv/dokumenty/skan%1.pdf").arg(n));
    doc.rates[0].net = Money::fromUnits(100 + n % 900);
    doc.rates[1].net = Money::fromUnits(10 + n % 90);
    for (registers::ZakRateRow &r : doc.rates)
        registers::rateRowChanged(r, true);
    registers::rateTotals(doc);
    return doc;
}

}  // namespace kv::bench
