// A correspondence report on generated entries: from binding the rows to the first page drawn in
// the preview's viewer, and from binding the rows to the PDF file (medians of interleaved runs);
// then the correspondence reports as the print run makes them, from the statement of their
// parameters to the PDF file (medians of interleaved runs too). With a samples folder, also writes
// PDFs of a few other layouts there and in every other export format, and keeps the generated
// database there.
//   bench_report [rows] [samples folder]      (default 10000 rows)
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/report/render.h"
#include "platform/reportview/report_viewer.h"
#include "reports/catalogue.h"
#include "reports/designer.h"
#include "reports/finishing.h"
#include "reports/report_sql.h"
#include "reports/report_style.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace kv;

namespace {

// The 28 correspondence fields in their order.
const QString kCorrespondence = QStringLiteral(
    "SELECT k.Indrko, k.Numer, k.Data, k.Dotyczy, k.Termspr, "
    "CASE WHEN k.Dataspr IS NULL THEN NULL ELSE julianday(k.Dataspr) - julianday(k.Data) END, k.Dataspr, k.Indkon, "
    "k.Nazkon, k.Adrkon, k.Numdok, k.Datadok, swkom.Nazwa, k.Akceptacja, k.Kopie, k.OdpNumer, k.WymOdp, k.WymNumer, "
    "k.Uwagi, k.Wartosc, k.Waga, k.Pobranie, k.NumNad, k.Oplata, swrpp.Nazwa, k.Indoso, k.wskzam, "
    "CASE WHEN k.Kopie IS NULL OR k.Kopie = '' THEN 'Oryginał' ELSE 'Oryginał/Kopia' END "
    "FROM kvkor k LEFT JOIN swkom ON swkom.Indkom = k.Indkom LEFT JOIN swrpp ON swrpp.Indrpp = k.Indrpp "
    "WHERE k.Indrko = 1 ORDER BY k.Data, val(k.Numer)");

const QString kContractors = QStringLiteral(
    "SELECT k.indkon, k.Aktywny, g.nazwa, k.SymIde, k.NumIde, k.symbol, k.nazwa, k.Kod, k.Miejscowosc, k.Ulica, "
    "k.Nrdomu, k.Telefon, k.Faks, k.Email, k.Www, k.Uwagi, k.Bank, "
    "trim(IFNULL(k.RachLk, '') || ' ' || IFNULL(k.RachBank, '') || ' ' || IFNULL(k.Rachunek, '')) "
    "FROM swkon k JOIN swgko g ON g.Indgko = k.Indgko ORDER BY g.nazwa, k.nazwa");

const QString kEnvelopes = QStringLiteral(
    "SELECT k.indkon, k.Aktywny, g.nazwa, k.SymIde, k.NumIde, k.symbol, k.nazwa, k.Kod, k.Miejscowosc, k.Ulica, "
    "k.Nrdomu, k.Telefon, k.Faks, k.Email, k.Www, k.Bank, k.Rachunek, NULL, NULL, NULL, NULL, NULL "
    "FROM swkon k JOIN swgko g ON g.Indgko = k.Indgko ORDER BY k.nazwa LIMIT 2");

const QString kPurchases = QStringLiteral(
    "SELECT 1, 'FV ' || k.indkon, '2026-03-01', 0, 0, NULL, NULL, NULL, 'FV', 'FV/' || k.indkon || '/2026', "
    "'2026-02-27', NULL, 'Dostawa materiałów biurowych', 1000000, 230000, 1230000, 'PLN', k.indkon, k.symbol, "
    "k.nazwa, 0, 1230000, '2026-03-15', 14, 'przelew', NULL, NULL, NULL, NULL, NULL, 3, 2026, 'AD', 0 "
    "FROM swkon k ORDER BY k.indkon LIMIT 4");

const QString kWeek = QStringLiteral(
    "SELECT 1, '08:00', 'Spotkanie z klientem Żuraw', NULL, 'Przegląd umowy', NULL, NULL, NULL, NULL "
    "UNION ALL SELECT 1, '09:00', NULL, 'Telefon do banku', NULL, 'Zamknięcie miesiąca; sprawdzić faktury zakupu i przelewy', NULL, NULL, NULL "
    "UNION ALL SELECT 1, '10:00', NULL, NULL, NULL, NULL, 'Urlop', 'Urlop', 'Urlop'");

void fill(db::Database &db, int rows)
{
    db::Transaction t(db);
    db.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj) VALUES (1, 'Przychodząca', 'O')"));
    db.execute(QStringLiteral("INSERT INTO swkom (Indkom, nazwa) VALUES (1, 'Sekretariat'), (2, 'Księgowość')"));
    db.execute(QStringLiteral("INSERT INTO swrpp (Indrpp, nazwa) VALUES (1, 'Polecony'), (2, 'Priorytet')"));
    db.execute(QStringLiteral("INSERT INTO swgko (Indgko, nazwa) VALUES (1, 'Dostawcy'), (2, 'Odbiorcy')"));
    const QString contractor = QStringLiteral(
        "INSERT INTO swkon (indkon, Indgko, symbol, nazwa, SymIde, NumIde, Kod, Miejscowosc, Ulica, Nrdomu, Telefon, "
        "Email, Bank, RachLk, RachBank, Rachunek, Indoso, Datazap) "
        "VALUES (?, ?, ?, ?, 'NIP', ?, ?, ?, ?, ?, ?, ?, ?, 'PL', '10201010', ?, 'AD', '2026-01-05 10:00:00')");
    const char *const towns[] = {"Warszawa", "Kraków", "Łódź", "Wrocław", "Poznań", "Gdańsk"};
    for (int i = 1; i <= 40; ++i)
        db.execute(contractor, {i, 1 + i % 2, QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')),
                                QStringLiteral("Przedsiębiorstwo Handlowe „Żuraw %1” Sp. z o.o.").arg(i),
                                QStringLiteral("526-%1-00-00").arg(i, 3, 10, QLatin1Char('0')),
                                QStringLiteral("%1-950").arg(i % 90 + 10), QString::fromUtf8(towns[i % 6]),
                                QStringLiteral("ul. Świętokrzyska"), QString::number(i), QStringLiteral("22 555 %1").arg(1000 + i),
                                QStringLiteral("biuro%1@zuraw.pl").arg(i), QStringLiteral("Bank Polski S.A."),
                                QStringLiteral("0000 1111 2222 %1").arg(1000 + i)});
    const QString insert = QStringLiteral(
        "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Dotyczy, Indkom, Kopie, Indkon, Nazkon, Adrkon, Numdok, "
        "Datadok, Uwagi, Wartosc, Waga, Oplata, Pobranie, NumNad, Indrpp, Indoso, Datazap) "
        "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'AD', '2026-01-05 10:00:00')");
    const QDate start(2026, 1, 2);
    for (int i = 1; i <= rows; ++i) {
        const QDate date = start.addDays(i * 365 / std::max(rows, 1));
        const int k = i % 40 + 1;
        db.execute(insert, {QString::number(i), date.toString(Qt::ISODate), date.year(), date.month(),
                            i % 7 == 0 ? QStringLiteral("Zapytanie ofertowe na dostawę materiałów biurowych, papieru i tonerów do drukarek na drugie półrocze")
                                       : QStringLiteral("Faktura za usługi nr %1").arg(i),
                            1 + i % 2, i % 3 == 0 ? QStringLiteral("2;") : QString(), k,
                            QStringLiteral("Przedsiębiorstwo Handlowe „Żuraw %1” Sp. z o.o.").arg(k),
                            QStringLiteral("%1-950 %2, ul. Świętokrzyska %3").arg(k % 90 + 10).arg(QString::fromUtf8(towns[k % 6])).arg(k),
                            QStringLiteral("FV/%1/2026").arg(i), date.addDays(-3).toString(Qt::ISODate),
                            i % 5 == 0 ? QStringLiteral("pilne") : QString(), qint64(i % 13) * 125000, 0.02 * (i % 9 + 1),
                            qint64(i % 4 + 1) * 42500, i % 11 == 0 ? QVariant(qint64(150000)) : QVariant(),
                            QStringLiteral("RR%1PL").arg(100000000 + i), 1 + i % 2});
    }
    t.commit();
}

std::unique_ptr<reports::ReportLayout> run(db::Database &db, const QString &templateName, const QString &sql,
                                           QHash<int, QVariant> params = {})
{
    auto layout = reports::RepCreateDesigner(templateName, {&db, [params](int p) { return params.value(p); }});
    // As the print run binds them: read as the pages need them.
    layout->SetDataSource(db.openRecordset(sql, {}, db::RecordsetType::ForwardOnly));
    layout->object(QStringLiteral("nagRap1")).SetText(QStringLiteral("Przedsiębiorstwo Wzorcowe Sp. z o.o."));
    layout->object(QStringLiteral("nagRap2")).SetText(QStringLiteral("00-950 Warszawa, ul. Marszałkowska 1"));
    layout->object(QStringLiteral("nagRap3")).SetText(QStringLiteral("NIP 526-000-00-00"));
    if (layout->hasObject(QStringLiteral("ptyRejestr")))
        layout->object(QStringLiteral("ptyRejestr")).SetText(QStringLiteral("Rejestr: Przychodząca"));
    return layout;
}

void exportPdf(report::Report &layout, const QString &path)
{
    layout.ExportOptions().FormatType = 31;
    layout.ExportOptions().DiskFileName = path;
    layout.Export(false);
}

struct PdfRun {
    double elapsed = 0;    // ms
    double processor = 0;  // ms
    int rows = 0;
    int pages = 0;
    qint64 opened = 0;
    qint64 finished = 0;
};

// The print run's steps on one register's correspondence report: the statement of the
// parameters, the rows bound, the style and the finishing applied, the pages written to a PDF.
PdfRun reportToPdf(db::Database &db, const QString &templateName, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    reports::ReportParams params;
    for (const reports::ReportParam &p : reports::RepCatalogue(QStringLiteral("RPKOR"), {}).params)
        params.add(p);
    params.at(1).Value = 1;
    params.at(1).ValueText = QStringLiteral("Przychodząca");
    reports::ReportInput input;
    input.database = &db;
    input.params = &params;
    input.today = QDate(2026, 12, 31);
    const reports::ReportQuery query = reports::RepStatement(input, templateName);
    db::Recordset rows = db.openRecordset(query.sql, query.values, db::RecordsetType::ForwardOnly);
    const qint64 opened = timer.elapsed();
    auto layout = reports::RepCreateDesigner(templateName, {&db, [&params](int p) { return params.value(p); }});
    layout->SetDataSource(std::move(rows));
    reports::ReportStyle style;
    reports::RepStyleRead(db, style);
    reports::StyleContext styleContext;
    styleContext.programLine = QStringLiteral("Welkar");
    reports::RepSetStyle(*layout, style, query.headerLines, query.filterText, QString(), QStringLiteral("A4<->"), QVariant(),
                         false, styleContext);
    reports::FinishContext finish;
    finish.params = &params;
    finish.database = &db;
    finish.correspondenceName = QStringLiteral("Przychodząca");
    finish.correspondenceKind = QStringLiteral("O");
    reports::RepFinishReport(finish, *layout, templateName, QStringLiteral("Export"));
    const qint64 finished = timer.elapsed();
    exportPdf(*layout, path);
    // The processor time too: on a busy machine the elapsed time includes the waits for a core.
    return {double(timer.nsecsElapsed()) / 1e6, double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC,
            layout->recordCount(), layout->pageCount(), opened, finished};
}

}  // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const QString samples = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir dir;
    // With a samples folder the generated database stays there too, for a look at the print dialog.
    if (!samples.isEmpty())
        QDir().mkpath(samples);
    const QString path = samples.isEmpty() ? dir.filePath(QStringLiteral("raport.kvb")) : QDir(samples).filePath(QStringLiteral("raport.kvb"));
    QFile::remove(path);
    schema::createDatabase(path);
    db::Database db;
    db.open(path);
    db.setCatalog(&schema::catalog());
    fill(db, rows);

    // Interleaved: the first preview page of a freshly bound report, then the PDF of another.
    constexpr int kRuns = 7;
    std::vector<double> bound, preview, pdf, previewCpu, pdfCpu;
    // The processor time too: on a busy machine the elapsed time includes the waits for a core.
    const auto cpuMs = [](std::clock_t since) { return double(std::clock() - since) * 1000.0 / CLOCKS_PER_SEC; };
    int pages = 0;
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::unique_ptr<reports::ReportLayout> layout;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        std::clock_t cpu = std::clock();
        layout = run(db, QStringLiteral("rapKVKOR1"), kCorrespondence);
        bound.push_back(double(timer.nsecsElapsed()) / 1e6);
        {
            reportview::ReportViewer viewer;
            viewer.resize(900, 1200);
            viewer.setReportSource(layout.get());
            viewer.ViewReport();
            const QPixmap shown = viewer.grab();
            preview.push_back(double(timer.nsecsElapsed()) / 1e6);
            previewCpu.push_back(cpuMs(cpu));
            if (shown.isNull())
                std::printf("the first page was not drawn\n");
        }
        timer.restart();
        cpu = std::clock();
        layout = run(db, QStringLiteral("rapKVKOR1"), kCorrespondence);
        exportPdf(*layout, dir.filePath(QStringLiteral("raport.pdf")));
        pdf.push_back(double(timer.nsecsElapsed()) / 1e6);
        pdfCpu.push_back(cpuMs(cpu));
        pages = layout->pageCount();
    }
    std::printf("rows %d, pages %d, %d interleaved runs\n", rows, pages, kRuns);
    std::printf("rows bound:          median %7.1f ms (the first rows; the rest as the pages need them)\n", median(bound));
    std::printf("first preview page:  median %7.1f ms, processor %7.1f ms (binding included; the rest laid out behind it)\n",
                median(preview), median(previewCpu));
    std::printf("report to PDF:       median %7.1f ms, processor %7.1f ms (binding included)\n", median(pdf), median(pdfCpu));
    // rapRPKOR7 lists each entry once; rapRPKOR1 adds a row for each copy. Interleaved too: a
    // single run swings with the load of the machine.
    constexpr int kReportRuns = 3;
    const char *const names[] = {"rapRPKOR7", "rapRPKOR1"};
    std::vector<PdfRun> runs[2];
    for (int i = 0; i < kReportRuns; ++i)
        for (int n = 0; n < 2; ++n)
            runs[n].push_back(reportToPdf(db, QString::fromLatin1(names[n]),
                                          QDir(samples.isEmpty() ? dir.path() : samples)
                                              .filePath(QString::fromLatin1(names[n]) + QStringLiteral(".pdf"))));
    for (int n = 0; n < 2; ++n) {
        std::vector<double> elapsed, processor;
        for (const PdfRun &r : runs[n]) {
            elapsed.push_back(r.elapsed);
            processor.push_back(r.processor);
        }
        const PdfRun &last = runs[n].back();
        std::printf("%-10s statement to PDF: median %7.1f ms, processor %7.1f ms of %d runs (%d rows, %d pages; "
                    "statement %lld ms, bound and finished %lld ms)\n",
                    names[n], median(elapsed), median(processor), kReportRuns, last.rows, last.pages,
                    static_cast<long long>(last.opened), static_cast<long long>(last.finished));
    }

    if (!samples.isEmpty()) {
        QDir().mkpath(samples);
        exportPdf(*layout, QDir(samples).filePath(QStringLiteral("rapKVKOR1.pdf")));
        // The same report in every other export format, for opening with other programs: the
        // record formats with the column headings, the character-separated text with ";".
        const struct {
            int code;
            const char *file;
        } formats[] = {{5, "rapKVKOR1.csv"}, {6, "rapKVKOR1.tsv"}, {7, "rapKVKOR1-znak.txt"}, {9, "rapKVKOR1.ttx"},
                       {2, "rapKVKOR1.dif"}, {8, "rapKVKOR1-dos.txt"}, {30, "rapKVKOR1.xlsx"}, {24, "rapKVKOR1.html"},
                       {35, "rapKVKOR1.rtf"}, {14, "rapKVKOR1.odt"}};
        for (const auto &f : formats) {
            report::ExportOptionSet &o = layout->ExportOptions();
            o.FormatType = f.code;
            o.DiskFileName = QDir(samples).filePath(QString::fromLatin1(f.file));
            o.CharFieldDelimiter = f.code == 7 ? QStringLiteral(";") : f.code == 6 ? QStringLiteral("\t") : QStringLiteral(",");
            o.CharHasColumnHeadings = true;
            o.ExcelTabHasColumnHeadings = true;
            o.UseReportDateFormat = false;
            o.UseReportNumberFormat = false;
            layout->Export(false);
        }
        const struct {
            const char *templateName;
            const QString *sql;
        } more[] = {{"rapKVKOR3", &kCorrespondence}, {"rapKVKOR6", &kCorrespondence}, {"rapSWKON3", &kContractors},
                    {"rapKOKON1", &kEnvelopes}, {"rapWIKON2", &kEnvelopes}, {"rapZADOK14", &kPurchases},
                    {"rapPRTER1", &kWeek}};
        for (const auto &m : more) {
            QString sql = *m.sql;
            if (QByteArray(m.templateName) == "rapWIKON2")
                sql.replace(QStringLiteral("k.Rachunek, NULL"), QStringLiteral("k.Rachunek, k.Uwagi, NULL"));
            auto other = run(db, QString::fromLatin1(m.templateName), sql, {{2, QStringLiteral("DL")}});
            exportPdf(*other, QDir(samples).filePath(QString::fromLatin1(m.templateName) + QStringLiteral(".pdf")));
            std::printf("%s: %d pages\n", m.templateName, other->pageCount());
        }
    }
    return 0;
}
