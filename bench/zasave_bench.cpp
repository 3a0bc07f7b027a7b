// Saving purchase documents: 10,000 new documents of two rate rows each saved through the
// editor's save (its checks, the number taken under the write lock, the document, its rate rows
// and its links in one transaction each) against the same rows written by plain inserts, one
// transaction per document.
//   bench_zasave [documents] [folder]      (default 10000, the system's temporary folder)
#include "platform/db/database.h"
#include "platform/ui/scripteddialogs.h"
#include "registers/purchase/document_save.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace kv;

namespace {

void prepare(db::Database &d)
{
    d.execute(QStringLiteral("INSERT INTO swgko (Indgko, nazwa) VALUES (1, 'Dostawcy')"));
    d.execute(QStringLiteral("INSERT INTO swkon (indkon, Indgko, symbol, nazwa, Indoso, Datazap) "
                             "VALUES (1, 1, 'ACME', 'Acme', 'AD', '2026-01-01 00:00:00')"));
    d.execute(QStringLiteral("INSERT INTO swfpl (Indfpl, Nazwa) VALUES (1, 'Przelew')"));
    d.execute(QStringLiteral("INSERT INTO swvat (Indvat, Wartosc) VALUES ('23', 23), ('8', 8)"));
    d.execute(QStringLiteral("INSERT INTO swdza (Inddok, nazwa, DokVAT) VALUES ('FV', 'Faktura VAT', -1)"));
    d.execute(QStringLiteral("INSERT INTO dboko (Miesiac, Rok) VALUES (3, 2026)"));
    d.execute(QStringLiteral("INSERT INTO swrza (Indrza, nazwa, rodzaj, Dokumenty, StawkiVAT, termin, NumAuto, NumSzablon) "
                             "VALUES (1, 'Zakupy', 'V', 'FV;', -1, -1, -1, 'Numer/Rok[4]'), "
                             "(2, 'Wzorzec', 'V', 'FV;', -1, -1, -1, 'Numer/Rok[4]')"));
}

registers::ZakDocument document(int n, const QList<registers::ZakRateRow> &rates)
{
    registers::ZakDocument doc;
    doc.numer = QStringLiteral("0/2026");
    doc.data = QDate(2026, 3, 14);
    doc.inddok = QStringLiteral("FV");
    doc.numdok = QStringLiteral("FV/") + QString::number(n);
    doc.datawyst = doc.data;
    doc.datasprz = doc.data;
    doc.dotyczy = QStringLiteral("Materiały biurowe");
    doc.indfpl = 1;
    doc.dni = QStringLiteral("14");
    doc.terplat = doc.data.addDays(14);
    doc.indwal = QStringLiteral("PLN");
    doc.kontrIndkon = 1;
    doc.kontrNazkon = QStringLiteral("Acme");
    doc.rates = rates;
    doc.rates[0].net = Money::fromUnits(100 + n % 900);
    doc.rates[1].net = Money::fromUnits(10 + n % 90);
    for (registers::ZakRateRow &r : doc.rates)
        registers::rateRowChanged(r, true);
    registers::rateTotals(doc);
    return doc;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/kvzasave-XXXXXX")
                                : QDir::tempPath() + QStringLiteral("/kvzasave-XXXXXX"));
    const QString path = temp.filePath(QStringLiteral("zakupy.kvb"));
    schema::createDatabase(path);
    db::Database d;
    d.open(path);
    d.setCatalog(&schema::catalog());
    prepare(d);
    const QList<registers::ZakRateRow> rates = registers::zakRateRows(d);

    ui::ScriptedDialogs dialogs;
    registers::ZakSaveContext ctx;
    ctx.database = &d;
    ctx.dialogs = &dialogs;
    ctx.reg = {1, QStringLiteral("Zakupy"), true, true, false, false, true, false};
    ctx.userSymbol = QStringLiteral("AD");
    ctx.now = QDateTime(QDate(2026, 3, 14), QTime(10, 0));

    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < count; ++n) {
        registers::ZakDocument doc = document(n, rates);
        if (!registers::ZapiszDokument(doc, ctx).saved) {
            std::printf("save %d refused: %s\n", n, qPrintable(dialogs.messages().join(u" | ")));
            return 1;
        }
    }
    const double saveS = double(timer.nsecsElapsed()) / 1e9;

    // The same rows by plain inserts into the second register, one transaction per document.
    timer.restart();
    for (int n = 0; n < count; ++n) {
        const registers::ZakDocument doc = document(n, rates);
        const QString numer = QString::number(n + 1) + QStringLiteral("/2026");
        db::Transaction t(d);
        d.execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, Data, Miesiac, Rok, Inddok, Numdok, Datawyst, Datasprz, Dotyczy, "
                                 "WartNetto, WartVAT, WartBrutto, Indwal, Zaplacono, Indfpl, TerPlat, Indkon, Nazkon, Indoso, Datazap) "
                                 "VALUES (2, ?, '2026-03-14', 3, 2026, 'FV', ?, '2026-03-14', '2026-03-14', ?, ?, ?, ?, 'PLN', 0, 1, "
                                 "'2026-03-28', 1, 'Acme', 'AD', '2026-03-14 10:00:00')"),
                  {numer, doc.numdok, doc.dotyczy, doc.netto->raw(), doc.vat->raw(), doc.brutto->raw()});
        for (const registers::ZakRateRow &r : doc.rates)
            d.execute(QStringLiteral("INSERT INTO zapoz (Indrza, Numer, Indvat, Inddok, Data, Miesiac, Rok, WartNetto, WartVAT, WartBrutto) "
                                     "VALUES (2, ?, ?, 'FV', '2026-03-14', 3, 2026, ?, ?, ?)"),
                      {numer, r.indvat, r.net->raw(), r.vat->raw(), r.gross->raw()});
        t.commit();
    }
    const double rawS = double(timer.nsecsElapsed()) / 1e9;
    std::printf("purchase document save: %d documents of two rate rows\n", count);
    std::printf("  through the save      %8.3f s (%8.0f documents/s)\n", saveS, count / saveS);
    std::printf("  plain inserts         %8.3f s (%8.0f documents/s)\n", rawS, count / rawS);
    std::printf("  speed against plain inserts %.2f (goal >= 0.8)\n", rawS / saveS);
    return 0;
}
