// Every report of the print catalogue on generated registers, as the print run makes it: the
// statement of its parameters (or of the list it is printed from), the rows bound as the pages
// need them, the style and the finishing applied; then the first page drawn in the preview's
// viewer, and the PDF file. Medians of interleaved runs, the processor time beside the elapsed
// time (on a busy machine the elapsed time includes the waits for a core).
//   bench_report [rows] [samples folder|-] [template or its prefix] [runs]    (10000 rows, 3 runs)
// Each register holds `rows` documents (the correspondence registers, an incoming one and an
// outgoing one with postal data, a purchase register, an other-documents register and a
// scheduler register), with as many contractors, each with a representative, and as many rows of
// the calendar's printout. The list reports print their list of every month.
// With a samples folder, the PDF of every report is written there, the correspondence list report
// in every other export format too, and the generated database is kept there.
//   bench_report --saves [entries] [file]    (100000 entries)
// Another process saves a row every 20 ms: with nothing read (the disk's own pace), beside the
// statement of the correspondence list report of `entries` entries run alone, while that report
// is previewed, built in the viewer page after page as the window does, to its last page, and
// while it is opened and closed after its first page. The saves' waits (median and
// longest) and failures in each part. A file given keeps the generated database for the next run.
//   bench_report --race [entries] [runs]    (20000 entries, 10 runs): see report_race.h.
//   bench_report --logo [rows] [runs] [folder]    (10000 rows, 3 runs)
// The correspondence list report exported to ODT and RTF with the company logo in its page header
// and without it (elapsed time, medians); the files stay in a folder given.
#include "report_race.h"

#include "contractors/contractor_store.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/report/memory_ahead.h"
#include "platform/reportview/report_viewer.h"
#include "registers/correspondence/entry_list.h"
#include "registers/other/document_list.h"
#include "registers/purchase/document_list.h"
#include "reports/catalogue.h"
#include "reports/designer.h"
#include "reports/finishing.h"
#include "reports/report_sql.h"
#include "reports/report_style.h"
#include "reports/stepped_rows.h"
#include "scheduler/notes/card_list.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPixmap>
#include <QTemporaryDir>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv;

namespace {

const QDate kToday(2026, 12, 31);

double processorMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// `rows` of each register and list; numbers and dates spread over 2026.
void fill(db::Database &db, int rows)
{
    db::Transaction t(db);
    const auto run = [&db](const char *sql, const db::Params &values = {}) { db.execute(QString::fromUtf8(sql), values); };
    run("INSERT INTO swrko (Indrko, nazwa, rodzaj) VALUES (1, 'Przychodząca', 'O'), (2, 'Wychodząca', 'W')");
    run("INSERT INTO swkom (Indkom, nazwa) VALUES (1, 'Sekretariat'), (2, 'Księgowość'), (3, 'Zarząd')");
    run("INSERT INTO swrpp (Indrpp, nazwa) VALUES (1, 'Polecony'), (2, 'Priorytet'), (3, 'Paczka')");
    run("INSERT INTO swgko (Indgko, nazwa) VALUES (1, 'Dostawcy'), (2, 'Odbiorcy')");
    run("INSERT INTO swfpl (Indfpl, nazwa) VALUES (1, 'przelew'), (2, 'gotówka')");
    run("INSERT INTO swrza (Indrza, nazwa, rodzaj) VALUES (1, 'Faktury zakupu', 'Z')");
    run("INSERT INTO swrup (Indrup, nazwa, rodzaj) VALUES (1, 'Umowy', 'U')");
    run("INSERT INTO swszu (Indszu, nazwa, Tresc) VALUES (1, 'Umowa', ?)",
        {QStringLiteral("{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}}\\f0 Umowa zlecenia zawarta w dniu "
                        "@UpowaznienieData mi\\'eadzy @KontrahentNazwa a firm\\'b9.\\par}")});
    run("INSERT INTO swrte (Indrte, nazwa, rodzaj, Indoso) VALUES (1, 'Firma', 'P', '--;')");
    run("INSERT INTO swstt (Indstt, nazwa) VALUES (1, 'Nowa'), (2, 'Zakończona')");

    // n(i) counts 1 to `rows`; d(i, day) spreads them over the year.
    const char *numbers = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ";
    const auto many = [&](const char *rest) { db.execute(QString::fromUtf8(numbers) + QString::fromUtf8(rest), {rows}); };
    const char *town = "CASE i % 6 WHEN 0 THEN 'Warszawa' WHEN 1 THEN 'Kraków' WHEN 2 THEN 'Łódź' WHEN 3 THEN 'Wrocław' "
                       "WHEN 4 THEN 'Poznań' ELSE 'Gdańsk' END";
    many(QByteArray("INSERT INTO swkon (indkon, Indgko, symbol, nazwa, Skrot, SymIde, NumIde, Kod, Miejscowosc, Ulica, Nrdomu, "
                    "Telefon, Faks, Email, Www, Bank, RachLk, RachBank, Rachunek, Uwagi, Indoso, Datazap) "
                    "SELECT i, 1 + i % 2, printf('K%05d', i), 'Przedsiębiorstwo Handlowe „Żuraw ' || i || '” Sp. z o.o.', "
                    "'Żuraw ' || i, 'NIP', printf('526-%03d-%02d-%02d', i % 1000, i % 97, i % 89), "
                    "printf('%02d-950', 10 + i % 90), " + QByteArray(town) + ", 'ul. Świętokrzyska', i, "
                    "'22 555 ' || (1000 + i % 9000), '22 556 ' || (1000 + i % 9000), 'biuro' || i || '@zuraw.pl', "
                    "'www.zuraw' || i || '.pl', 'Bank Polski S.A.', 'PL', '10201010', printf('0000 1111 2222 %04d', i % 10000), "
                    "CASE WHEN i % 5 = 0 THEN 'stały dostawca' END, 'AD', '2026-01-05 10:00:00' FROM n")
             .constData());
    many("INSERT INTO swpko (Indkon, nazwisko, Imie, Stanowisko, Telefon, Email, Indoso, Datazap) "
         "SELECT i, CASE i % 4 WHEN 0 THEN 'Nowak' WHEN 1 THEN 'Kowalska' WHEN 2 THEN 'Wiśniewski' ELSE 'Żak' END, "
         "CASE i % 3 WHEN 0 THEN 'Anna' WHEN 1 THEN 'Jan' ELSE 'Łucja' END, 'Kierownik działu zakupów', "
         "'601 200 ' || (100 + i % 900), 'osoba' || i || '@zuraw.pl', 'AD', '2026-01-05 10:00:00' FROM n");
    // The incoming register's entries, a copy for another department every third; the outgoing
    // register's with their postal data.
    for (int reg = 1; reg <= 2; ++reg) {
        db.execute(QString::fromUtf8(numbers) +
                       QStringLiteral(
                           "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Dotyczy, Indkom, Kopie, Indkon, Nazkon, Adrkon, "
                           "Numdok, Datadok, Uwagi, Wartosc, Waga, Oplata, Pobranie, NumNad, Indrpp, Indoso, Datazap) "
                           "SELECT ?, i, d, 2026, CAST(strftime('%m', d) AS INTEGER), "
                           "CASE WHEN i % 7 = 0 THEN 'Zapytanie ofertowe na dostawę materiałów biurowych, papieru i tonerów "
                           "do drukarek na drugie półrocze' ELSE 'Faktura za usługi nr ' || i END, 1 + i % 2, "
                           "CASE WHEN i % 3 = 0 THEN '3;' END, i, "
                           "'Przedsiębiorstwo Handlowe „Żuraw ' || i || '” Sp. z o.o.', "
                           "printf('%02d-950 ', 10 + i % 90) || %1 || char(160) || 'ul. Świętokrzyska ' || i, "
                           "'FV/' || i || '/2026', date(d, '-3 days'), CASE WHEN i % 5 = 0 THEN 'pilne' END, "
                           "(i % 13) * 125000, 0.02 * (i % 9 + 1), (i % 4 + 1) * 42500, "
                           "CASE WHEN i % 11 = 0 THEN 150000 END, 'RR' || (100000000 + i) || 'PL', 1 + i % 3, 'AD', "
                           "'2026-01-05 10:00:00' "
                           "FROM (SELECT i, date('2026-01-02', '+' || (i * 364 / ?) || ' days') AS d FROM n)")
                           .arg(QString::fromUtf8(town)),
                   {rows, reg, rows});
    }
    db.execute(QString::fromUtf8(numbers) +
                   QStringLiteral(
                       "INSERT INTO zadok (Indrza, Numer, Data, Miesiac, Rok, Inddok, Numdok, Datawyst, Datasprz, Dotyczy, WartNetto, "
                       "WartVAT, WartBrutto, Indwal, Zaplacono, Datazaplaty, Indfpl, TerPlat, Ksiega, RejVAT, MiesVAT, RokVAT, "
                       "Indkon, Nazkon, Adrkon, Indkom, Uwagi, Indoso, Datazap, wskzam) "
                       "SELECT 1, i, d, CAST(strftime('%m', d) AS INTEGER), 2026, 'FV', 'FV/' || i || '/2026', date(d, '-3 days'), "
                       "date(d, '-3 days'), 'Dostawa materiałów biurowych i tonerów', (i % 50 + 1) * 1000000, "
                       "(i % 50 + 1) * 230000, (i % 50 + 1) * 1230000, 'PLN', CASE WHEN i % 3 = 0 THEN (i % 50 + 1) * 1230000 "
                       "ELSE 0 END, CASE WHEN i % 3 = 0 THEN date(d, '+10 days') END, 1 + i % 2, date(d, '+14 days'), -1, -1, "
                       "CAST(strftime('%m', d) AS INTEGER), 2026, i, 'Przedsiębiorstwo Handlowe „Żuraw ' || i || '” Sp. z o.o.', "
                       "printf('%02d-950 ', 10 + i % 90) || 'Kraków, ul. Świętokrzyska ' || i, 1 + i % 3, "
                       "CASE WHEN i % 5 = 0 THEN 'do wyjaśnienia' END, 'AD', '2026-01-05 10:00:00', 0 "
                       "FROM (SELECT i, date('2026-01-02', '+' || (i * 364 / ?) || ' days') AS d FROM n)"),
               {rows, rows});
    db.execute(QString::fromUtf8(numbers) +
                   QStringLiteral(
                       "INSERT INTO kvupo (Indrup, Numer, Data, Miesiac, Rok, Indszu, Numdok, Datawaz, Dotyczy, Indkon, Osokon, "
                       "Nazkon, Adrkon, Indkom, Tresc, Uwagi, Indoso, Datazap, wskzam, Edycja) "
                       "SELECT 1, i, d, CAST(strftime('%m', d) AS INTEGER), 2026, 1, 'U/' || i || '/2026', date(d, '+1 year'), "
                       "'Umowa zlecenia na obsługę biura', i, 'Jan Kowalski', "
                       "'Przedsiębiorstwo Handlowe „Żuraw ' || i || '” Sp. z o.o.', 'ul. Świętokrzyska ' || i, 1 + i % 3, "
                       "(SELECT Tresc FROM swszu WHERE Indszu = 1), CASE WHEN i % 5 = 0 THEN 'oryginał w teczce' END, 'AD', "
                       "'2026-01-05 10:00:00', 0, 0 "
                       "FROM (SELECT i, date('2026-01-02', '+' || (i * 364 / ?) || ' days') AS d FROM n)"),
               {rows, rows});
    db.execute(QString::fromUtf8(numbers) +
                   QStringLiteral(
                       "INSERT INTO kvter (Indrte, Numer, Data, Godz, CzasTrw, Indstt, Miesiac, Rok, Tresc, Uwagi, Indoso, Datazap) "
                       "SELECT 1, i, d, printf('%02d:%02d:00', 8 + i % 9, (i % 4) * 15), 1.3, 1 + i % 2, "
                       "CAST(strftime('%m', d) AS INTEGER), 2026, 'Spotkanie z klientem w sprawie umowy nr ' || i, "
                       "CASE WHEN i % 5 = 0 THEN 'przygotować dokumenty' END, 'AD', '2026-01-05 10:00:00' "
                       "FROM (SELECT i, date('2026-01-02', '+' || (i * 364 / ?) || ' days') AS d FROM n)"),
               {rows, rows});
    many("INSERT INTO rptmp (lp, rejestr, nazwa, Pn, Wt, Sr, Cz, Pt, So, Nd) "
         "SELECT i, 1, CASE WHEN i % 3 = 1 THEN 'Firma' END, '08:00 Spotkanie z klientem Żuraw', NULL, "
         "'09:00 Telefon do banku', NULL, 'Zamknięcie miesiąca; sprawdzić faktury zakupu i przelewy', NULL, "
         "CASE WHEN i % 7 = 0 THEN 'Urlop' END FROM n");
    t.commit();
}

// Where the reports of a catalogue code read: the catalogue's context, the opener's parameters,
// and the list windows open.
struct Source {
    const char *code;
    reports::CatalogueContext context;
    QHash<int, QVariant> parRap;
};

// Shows the report's first page in the viewer, as the preview window does.
QPixmap showFirstPage(reportview::ReportViewer &viewer, reports::ReportLayout *layout)
{
    viewer.resize(900, 1200);
    viewer.setReportSource(layout);
    viewer.ViewReport();
    return viewer.grab();
}

struct Run {
    double elapsed = 0;  // ms
    double processor = 0;
};

struct Measured {
    QString code;
    reports::TemplateEntry entry;
    Source source;
    std::vector<double> preview;  // processor ms to the first page drawn
    std::vector<Run> pdf;
    int rows = 0;
    int pages = 0;
    QString read;  // how the rows' order was taken
};

class Bench {
public:
    Bench(db::Database &db, int rows) : m_db(db)
    {
        reports::RepStyleRead(db, m_style);
        registers::KorListRegister incoming;
        incoming.Indrko = 1;
        incoming.rodzaj = QStringLiteral("O");
        registers::KorListRegister outgoing;
        outgoing.Indrko = 2;
        outgoing.rodzaj = QStringLiteral("W");
        registers::ZakListRegister purchase;
        purchase.Indrza = 1;
        registers::UpoListRegister other;
        other.Indrup = 1;
        const auto list = [](grid::ListQuery q) {
            if (q.order.isEmpty())
                q.order = q.defaultOrder;
            return reports::ListSource{q, {}};
        };
        m_lists[QStringLiteral("karKVKOR:1")] = list(registers::korListQuery(incoming, 0, 0, kToday));
        m_lists[QStringLiteral("karKVKOR:2")] = list(registers::korListQuery(outgoing, 0, 0, kToday));
        m_lists[QStringLiteral("karZADOK")] = list(registers::zakListQuery(purchase, 0, 0, {}, kToday));
        m_lists[QStringLiteral("karKVUPO")] = list(registers::upoListQuery(other, 0, 0));
        m_lists[QStringLiteral("karSWKON")] = list(contractors::contractorListQuery(false));
        m_lists[QStringLiteral("karSWPKO")] = list(contractors::representativeListQuery());
        m_lists[QStringLiteral("karKVTER")] = list(scheduler::cardListDefinition(1));
        Q_UNUSED(rows)
    }

    // The statement of the report, as the print run makes it; the parameters stay for the layout.
    reports::ReportQuery statement(Measured &m)
    {
        // The parameters stay while the layout does: its handlers read them as the pages are laid out.
        m_params.clear();
        reports::ReportParams &params = m_params;
        for (const reports::ReportParam &p : reports::RepCatalogue(m.code, m.source.context).params)
            params.add(p);
        // "Zakres drukowania": every row of the list.
        if (params.count() > 0 && params.at(1).Title == u"Zakres drukowania") {
            params.at(1).Value = QStringLiteral("W");
            params.at(1).ValueText = QStringLiteral("W");
        }
        for (auto it = m_paramValues.cbegin(); it != m_paramValues.cend(); ++it) {
            params.at(it.key()).Value = it.value();
            params.at(it.key()).ValueText = it.value().toString();
        }
        const QHash<int, QVariant> parRap = m.source.parRap;
        const qint64 correspondence = parRap.value(1).toLongLong();
        reports::ReportInput input;
        input.database = &m_db;
        input.params = &params;
        input.parRap = [&parRap](int n) { return parRap.value(n); };
        input.list = [this, correspondence](const QString &name) -> std::optional<reports::ListSource> {
            const QString key = name == u"karKVKOR" ? name + u':' + QString::number(correspondence ? correspondence : 1) : name;
            if (!m_lists.contains(key))
                return std::nullopt;
            return m_lists.value(key);
        };
        input.today = kToday;
        return reports::RepStatement(input, m.entry.name);
    }

    // The report laid out for its first pages, ready for the preview or an export.
    std::unique_ptr<reports::ReportLayout> prepare(Measured &m, const QString &action)
    {
        const reports::ReportQuery query = statement(m);
        if (query.sql.isEmpty())
            return nullptr;
        reports::ReportParams &params = m_params;
        const QHash<int, QVariant> parRap = m.source.parRap;
        auto rows = std::make_unique<reports::SteppedRows>(m_db, query.rows);
        m_lastRows = rows.get();
        auto layout = reports::RepCreateDesigner(m.entry.name, {&m_db, [&params](int p) { return params.value(p); }});
        if (!layout)
            return nullptr;
        layout->SetDataSource(m_wrap ? m_wrap(std::move(rows), query) : std::move(rows));
        reports::StyleContext styleContext;
        styleContext.programLine = QStringLiteral("Welkar");
        const QString logo = m_logoPath;
        if (!logo.isEmpty())
            styleContext.logoPath = [logo] { return logo; };
        reports::RepSetStyle(*layout, m_style, query.headerLines, query.filterText, m.entry.columns, m.entry.paper, QVariant(),
                             logo.isEmpty(), styleContext);
        reports::FinishContext finish;
        finish.params = &params;
        finish.parRap1 = parRap.value(1);
        finish.parRap2 = parRap.value(2);
        finish.parRap6 = parRap.value(6);
        finish.correspondenceName = m.source.context.correspondenceKind == u"W" ? QStringLiteral("Wychodząca")
                                                                                : QStringLiteral("Przychodząca");
        finish.correspondenceKind = m.source.context.correspondenceKind;
        finish.purchaseName = QStringLiteral("Faktury zakupu");
        finish.otherName = QStringLiteral("Umowy");
        finish.schedulerName = QStringLiteral("Firma");
        finish.database = &m_db;
        finish.correspondenceRegisterKind = [this](qint32 id) { return reports::RepCorrespondenceKind(m_db, id); };
        finish.message = [](const QString &) {};
        reports::RepFinishReport(finish, *layout, m.entry.name, action);
        return layout;
    }

    // The processor time from the statement to the first page drawn in the viewer.
    void preview(Measured &m)
    {
        const double start = processorMs();
        std::unique_ptr<reports::ReportLayout> layout = prepare(m, QStringLiteral("Podglad"));
        if (!layout)
            return;
        reportview::ReportViewer viewer;
        const QPixmap shown = showFirstPage(viewer, layout.get());
        m.preview.push_back(processorMs() - start);
        if (shown.isNull())
            std::printf("%s: the first page was not drawn\n", qPrintable(m.entry.name));
    }

    // From the statement to the PDF file.
    void pdf(Measured &m, const QString &path)
    {
        QElapsedTimer timer;
        timer.start();
        const double start = processorMs();
        std::unique_ptr<reports::ReportLayout> layout = prepare(m, QStringLiteral("Export"));
        if (!layout)
            return;
        layout->ExportOptions().FormatType = 31;
        layout->ExportOptions().DestinationType = 1;
        layout->ExportOptions().PDFExportAllPages = true;
        layout->ExportOptions().DiskFileName = path;
        layout->Export(false);
        m.pdf.push_back({double(timer.nsecsElapsed()) / 1e6, processorMs() - start});
        static const char *const ways[] = {"-", "walk", "spans", "whole", "read"};
        const int way = int(m_lastRows->way());
        m.read = QString::fromLatin1(way < 5 ? ways[way] : "?");
        m.rows = layout->recordCount();
        m.pages = layout->pageCount();
    }

    // The correspondence list report in every export format other than PDF.
    void otherFormats(Measured &m, const QString &folder)
    {
        std::unique_ptr<reports::ReportLayout> layout = prepare(m, QStringLiteral("Export"));
        const struct {
            int code;
            const char *file;
        } formats[] = {{5, ".csv"}, {6, ".tsv"}, {7, "-znak.txt"}, {9, ".ttx"}, {2, ".dif"}, {8, "-dos.txt"},
                       {30, ".xlsx"}, {24, ".html"}, {35, ".rtf"}, {14, ".odt"}};
        for (const auto &f : formats) {
            report::ExportOptionSet &o = layout->ExportOptions();
            o.FormatType = f.code;
            o.DestinationType = 1;
            o.DiskFileName = QDir(folder).filePath(m.entry.name + QString::fromLatin1(f.file));
            o.CharFieldDelimiter = f.code == 7 ? QStringLiteral(";") : f.code == 6 ? QStringLiteral("\t") : QStringLiteral(",");
            o.CharStringDelimiter = QStringLiteral("\"");
            o.CharHasColumnHeadings = true;
            o.ExcelTabHasColumnHeadings = true;
            layout->Export(false);
        }
    }

    // The company logo the page header shows; none when empty.
    void setLogo(const QString &path) { m_logoPath = path; }
    // The list `name` in the order of its column `expression`, as a click on its header gives.
    void sortList(const QString &name, const QString &expression)
    {
        grid::ListQuery &q = m_lists[name].query;
        for (qsizetype c = 0; c < q.columns.size(); ++c) {
            if (q.columns.at(c).expression == expression)
                q.order = QString::number(c + 1) + QStringLiteral(" ASC");
        }
    }
    // Values of the report's parameters by position, set over the catalogue's.
    void setParams(QHash<int, QVariant> values) { m_paramValues = std::move(values); }
    // What the layout reads its rows through: `wrap` given the report's rows and its statement.
    using Wrap = std::function<std::unique_ptr<report::RowSource>(std::unique_ptr<report::RowSource>, const reports::ReportQuery &)>;
    void setRowsWrap(Wrap wrap) { m_wrap = std::move(wrap); }

private:
    db::Database &m_db;
    QString m_logoPath;
    reports::ReportStyle m_style;
    QHash<QString, reports::ListSource> m_lists;
    reports::ReportParams m_params;
    reports::SteppedRows *m_lastRows = nullptr;  // of the report prepared last
    QHash<int, QVariant> m_paramValues;
    Wrap m_wrap;
};

std::vector<Source> sources()
{
    reports::CatalogueContext incoming;
    incoming.correspondenceKind = QStringLiteral("O");
    incoming.correspondenceRegister = 1;
    incoming.purchaseRegister = 1;
    incoming.otherRegister = 1;
    incoming.schedulerRegister = 1;
    incoming.userSymbol = QStringLiteral("AD");
    incoming.parRap1 = 1;
    reports::CatalogueContext postal = incoming;
    postal.correspondenceKind = QStringLiteral("W");
    postal.correspondencePostal = true;
    postal.correspondenceRegister = 2;
    postal.parRap1 = 2;
    reports::CatalogueContext purchase = incoming;
    purchase.parRap1 = 1;
    return {
        {"KVKOR", incoming, {{1, 1}}},
        {"KVKOR", postal, {{1, 2}}},
        {"KVDOK", incoming, {{1, 1}}},
        {"RPKOR", incoming, {}},
        {"RPKOR", postal, {}},
        {"ZADOK", purchase, {{1, 1}}},
        {"RPZAK", incoming, {}},
        {"ZAKON", incoming, {}},
        {"KVUPO", incoming, {}},
        {"RPUPO", incoming, {}},
        {"DOUPO", incoming, {{1, 1}, {2, QStringLiteral("1")}}},
        {"KVTER", incoming, {}},
        {"RPTER", incoming, {}},
        // The calendar's printouts name their day or the Monday of their week.
        {"PRTED", incoming, {{2, QDate(2026, 3, 2)}}},
        {"PRTER", incoming, {{2, QDate(2026, 3, 2)}}},
        {"SWKON", incoming, {}},
        {"WIKON", incoming, {}},
        {"SWPKO", incoming, {}},
        {"WIPKO", incoming, {}},
    };
}

// The templates of the catalogue whose names start with `only` (that one alone when `only` is a
// whole name), each once with the paper the catalogue first offers it on.
std::vector<Measured> chosen(const QString &only)
{
    std::vector<Measured> reports;
    for (const Source &source : sources()) {
        const QString code = QString::fromLatin1(source.code);
        for (const reports::TemplateEntry &entry : reports::RepCatalogue(code, source.context).templates) {
            const bool seen = std::any_of(reports.begin(), reports.end(), [&entry](const Measured &m) {
                return m.entry.name == entry.name && m.entry.paper == entry.paper;
            });
            if (!seen && entry.name.startsWith(only))
                reports.push_back({code, entry, source, {}, {}, 0, 0, {}});
        }
    }
    if (std::any_of(reports.begin(), reports.end(), [&only](const Measured &m) { return m.entry.name == only; }))
        reports.erase(std::remove_if(reports.begin(), reports.end(), [&only](const Measured &m) { return m.entry.name != only; }),
                      reports.end());
    return reports;
}

// A database of `rows` documents a register in `path`, made unless the file is there.
void makeDatabase(const QString &path, int rows)
{
    if (QFile::exists(path))
        return;
    schema::createDatabase(path);
    db::Database db;
    db.open(path);
    db.setCatalog(&schema::catalog());
    fill(db, rows);
}

// A report of the catalogue (the correspondence list report of the incoming register unless
// another is named), on the database of `path`.
struct ListReport {
    ListReport(const QString &path, int rows, const QString &templateName = QStringLiteral("rapKVKOR1"))
    {
        db.open(path);
        db.setCatalog(&schema::catalog());
        bench = std::make_unique<Bench>(db, rows);
        list = chosen(templateName);
    }
    db::Database db;
    std::unique_ptr<Bench> bench;
    std::vector<Measured> list;
};

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The other desk, in a process of its own: from each 'g' on `commands` to the next byte there, a
// row of a dictionary saved every 20 ms (the write lock taken, the row changed, the commit), and
// then the number of saves, of those that failed and the time of each written to `results`.
[[noreturn]] void saver(const QString &path, int commands, int results)
{
    db::Database db;
    db.open(path);
    char command = 0;
    int n = 0;
    while (read(commands, &command, 1) == 1 && command == 'g') {
        fcntl(commands, F_SETFL, O_NONBLOCK);
        std::vector<double> waits;
        int failed = 0;
        auto next = std::chrono::steady_clock::now();
        char stop = 0;
        while (read(commands, &stop, 1) != 1) {
            const auto start = std::chrono::steady_clock::now();
            try {
                db::Transaction t(db);
                db.execute(QStringLiteral("UPDATE swkom SET nazwa = ? WHERE Indkom = 3"), {QStringLiteral("Zarząd %1").arg(++n)});
                t.commit();
            } catch (const std::exception &) {
                ++failed;
            }
            waits.push_back(msSince(start));
            next = std::max(next + std::chrono::milliseconds(20), std::chrono::steady_clock::now());
            std::this_thread::sleep_until(next);
        }
        fcntl(commands, F_SETFL, 0);
        const int head[2] = {int(waits.size()), failed};
        if (write(results, head, sizeof head) != ssize_t(sizeof head)
            || write(results, waits.data(), waits.size() * sizeof(double)) != ssize_t(waits.size() * sizeof(double)))
            _exit(1);
    }
    _exit(0);
}

struct Saves {
    std::vector<double> waits;
    int failed = 0;
};

bool readAll(int fd, void *to, size_t size)
{
    auto *at = static_cast<char *>(to);
    while (size > 0) {
        const ssize_t got = read(fd, at, size);
        if (got <= 0)
            return false;
        at += got;
        size -= size_t(got);
    }
    return true;
}

Saves takeSaves(int commands, int results)
{
    Saves s;
    int head[2] = {0, 0};
    if (write(commands, "s", 1) != 1 || !readAll(results, head, sizeof head))
        return s;
    s.waits.resize(size_t(head[0]));
    s.failed = head[1];
    if (!readAll(results, s.waits.data(), s.waits.size() * sizeof(double)))
        s.waits.clear();
    return s;
}

void printSaves(const char *part, double ms, const Saves &s)
{
    const double longest = s.waits.empty() ? 0 : *std::max_element(s.waits.begin(), s.waits.end());
    std::printf("%-34s %9.0f %6zu %7d %12.1f %12.1f\n", part, ms, s.waits.size(), s.failed, median(s.waits), longest);
}

int savesMode(int argc, char **argv)
{
    const int rows = argc > 2 ? std::atoi(argv[2]) : 100000;
    QTemporaryDir dir;
    const QString path = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QDir(dir.path()).filePath(QStringLiteral("raport.kvb"));
    makeDatabase(path, rows);
    int toSaver[2], fromSaver[2];
    if (pipe(toSaver) != 0 || pipe(fromSaver) != 0)
        return 1;
    const pid_t child = fork();
    if (child == 0) {
        close(toSaver[1]);
        close(fromSaver[0]);
        saver(path, toSaver[0], fromSaver[1]);
    }
    close(toSaver[0]);
    close(fromSaver[1]);
    const int commands = toSaver[1], results = fromSaver[0];

    QApplication app(argc, argv);
    ListReport report(path, rows);
    if (report.list.empty())
        return 1;
    db::Database &db = report.db;
    Bench &bench = *report.bench;
    Measured &m = report.list.front();
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); };

    std::printf("%d entries a register; another process saves every 20 ms; waits in ms\n", rows);
    std::printf("%-34s %9s %6s %7s %12s %12s\n", "while", "ms", "saves", "failed", "wait median", "wait longest");
    // The saves alone, for the disk's own pace; then beside the report's statement alone, run to
    // its end on this process's connection.
    if (write(commands, "g", 1) != 1)
        return 1;
    std::this_thread::sleep_for(std::chrono::seconds(5));
    printSaves("nothing read", 5000, takeSaves(commands, results));
    if (write(commands, "g", 1) != 1)
        return 1;
    settle();
    auto start = std::chrono::steady_clock::now();
    const reports::ReportQuery query = bench.statement(m);
    int read = 0;
    db.forEachRow(query.sql, query.values, [&read](const QList<QVariant> &) { return ++read > 0; });
    double ms = msSince(start);
    settle();
    printSaves(qPrintable(QStringLiteral("the statement alone (%1 rows)").arg(read)), ms, takeSaves(commands, results));

    // The whole preview, laid out page after page behind its first one as the window does.
    if (write(commands, "g", 1) != 1)
        return 1;
    settle();
    start = std::chrono::steady_clock::now();
    int pages = 0;
    {
        std::unique_ptr<reports::ReportLayout> layout = bench.prepare(m, QStringLiteral("Podglad"));
        reportview::ReportViewer viewer;
        showFirstPage(viewer, layout.get());
        while (!viewer.pageCountKnown() && viewer.lastError().isEmpty())
            app.processEvents();
        pages = viewer.pageCount();
    }
    ms = msSince(start);
    settle();
    printSaves(qPrintable(QStringLiteral("preview to its last page (%1)").arg(pages)), ms, takeSaves(commands, results));

    // The preview closed as soon as its first page shows.
    if (write(commands, "g", 1) != 1)
        return 1;
    settle();
    start = std::chrono::steady_clock::now();
    {
        std::unique_ptr<reports::ReportLayout> layout = bench.prepare(m, QStringLiteral("Podglad"));
        reportview::ReportViewer viewer;
        showFirstPage(viewer, layout.get());
        const double shown = msSince(start);
        const auto closing = std::chrono::steady_clock::now();
        viewer.setReportSource(nullptr);
        layout.reset();
        std::printf("first page shown after %.0f ms, closed in %.0f ms\n", shown, msSince(closing));
    }
    ms = msSince(start);
    settle();
    printSaves("preview closed after its first page", ms, takeSaves(commands, results));
    close(commands);
    waitpid(child, nullptr, 0);
    return 0;
}

// The company logo of the page header: a picture of a logo's usual size with shades and a name.
QString writeLogo(const QString &folder)
{
    QImage logo(900, 300, QImage::Format_RGB32);
    QPainter p(&logo);
    for (int x = 0; x < logo.width(); ++x) {
        p.setPen(QColor::fromHsv(x * 300 / logo.width(), 160, 230));
        p.drawLine(x, 0, x, logo.height());
    }
    p.setPen(Qt::black);
    QFont font = p.font();
    font.setPixelSize(90);
    p.setFont(font);
    p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("Żuraw S.A."));
    p.end();
    const QString path = QDir(folder).filePath(QStringLiteral("logo.png"));
    logo.save(path, "PNG");
    return path;
}

int logoMode(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    QTemporaryDir dir;
    // The files of the last run stay in a folder given.
    const QString folder = argc > 4 ? QString::fromLocal8Bit(argv[4]) : dir.path();
    QDir().mkpath(folder);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("raport.kvb"));
    makeDatabase(path, rows);
    db::Database db;
    db.open(path);
    db.setCatalog(&schema::catalog());
    // The company header, which holds the logo.
    db.execute(QStringLiteral("INSERT INTO dbfir (nazwa, Naglowek1, Naglowek2) VALUES ('Żuraw S.A.', "
                              "'Przedsiębiorstwo Handlowe „Żuraw” S.A.', 'ul. Świętokrzyska 1, 00-950 Warszawa')"));
    Bench bench(db, rows);
    std::vector<Measured> list = chosen(QStringLiteral("rapKVKOR1"));
    if (list.empty())
        return 1;
    Measured &m = list.front();
    const QString logo = writeLogo(dir.path());
    const struct {
        int format;
        const char *name;
    } formats[] = {{14, "odt"}, {35, "rtf"}};
    std::map<std::pair<int, bool>, std::vector<double>> times;
    std::map<std::pair<int, bool>, qint64> sizes;
    int pages = 0;
    for (int run = 0; run < runs; ++run) {
        for (const auto &f : formats) {
            for (const bool withLogo : {false, true}) {
                bench.setLogo(withLogo ? logo : QString());
                std::unique_ptr<reports::ReportLayout> layout = bench.prepare(m, QStringLiteral("Export"));
                pages = layout->pageCount();  // laid out before the clock starts: the writer alone is timed
                report::ExportOptionSet &o = layout->ExportOptions();
                o.FormatType = f.format;
                o.DestinationType = 1;
                o.DiskFileName = QDir(folder).filePath((withLogo ? QStringLiteral("z-logo.") : QStringLiteral("bez-logo.")) +
                                                       QString::fromLatin1(f.name));
                QElapsedTimer timer;
                timer.start();
                layout->Export(false);
                times[{f.format, withLogo}].push_back(double(timer.nsecsElapsed()) / 1e6);
                sizes[{f.format, withLogo}] = QFileInfo(o.DiskFileName).size();
            }
        }
    }
    std::printf("%s, %d rows, %d pages; export alone (pages laid out before), medians of %d runs\n",
                qPrintable(m.entry.name), rows, pages, runs);
    std::printf("%-6s %-8s %12s %12s\n", "format", "logo", "elapsed ms", "file bytes");
    for (const auto &f : formats) {
        for (const bool withLogo : {false, true})
            std::printf("%-6s %-8s %12.1f %12lld\n", f.name, withLogo ? "with" : "without", median(times[{f.format, withLogo}]),
                        static_cast<long long>(sizes[{f.format, withLogo}]));
    }
    return 0;
}


// The resident memory of this process, now and at its peak since the peak was last set back, in
// megabytes (the system's own accounting).
struct Resident {
    double now = 0;
    double peak = 0;
};

Resident resident()
{
    Resident r;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return r;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2 && parts.at(0) == "VmRSS:")
            r.now = parts.at(1).toDouble() / 1024;
        else if (parts.size() >= 2 && parts.at(0) == "VmHWM:")
            r.peak = parts.at(1).toDouble() / 1024;
    }
    return r;
}

void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// What the print run does once a preview closes: the report stays, without what its reading held.
void closed(reports::ReportLayout &layout)
{
    layout.rest();
    report::giveMemoryBack();
}

// The report exported to `format` from its statement to its file, every page: a line of its processor
// and elapsed time and of the resident memory before, at its peak and after the export lets go of what
// the report's reading held.
void exported(Bench &bench, Measured &m, const QString &folder, int format, const char *label, const char *file)
{
    const Resident before = resident();
    resetPeak();
    const double cpu = processorMs();
    QElapsedTimer timer;
    timer.start();
    const QString path = QDir(folder).filePath(QString::fromLatin1(file));
    int pages = 0;
    {
        std::unique_ptr<reports::ReportLayout> layout = bench.prepare(m, QStringLiteral("Export"));
        report::ExportOptionSet &o = layout->ExportOptions();
        o.FormatType = format;
        o.DestinationType = 1;
        o.PDFExportAllPages = true;
        o.RTFExportAllPages = true;
        o.DiskFileName = path;
        layout->Export(false);
        pages = layout->pageCount();
        closed(*layout);
    }
    const Resident after = resident();
    std::printf("%-28s %10.1f %10.1f %8d %10.0f %10.0f %10.0f   (%.0f MB file)\n", label, processorMs() - cpu,
                double(timer.nsecsElapsed()) / 1e6, pages, before.now, after.peak, after.now,
                double(QFileInfo(path).size()) / 1048576);
    QFile::remove(path);
}

// The report of `[entries] [file] [template]` (the correspondence list report unless a template is
// named) handed to `measure` with a folder for its files, under the heading of the memory lines.
int withListReport(int argc, char **argv,
                   const std::function<int(QApplication &, Bench &, Measured &, const QString &)> &measure)
{
    const int rows = argc > 2 ? std::atoi(argv[2]) : 100000;
    QTemporaryDir dir;
    const QString path = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QDir(dir.path()).filePath(QStringLiteral("raport.kvb"));
    makeDatabase(path, rows);
    QApplication app(argc, argv);
    ListReport report(path, rows, argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("rapKVKOR1"));
    if (report.list.empty())
        return 1;
    Measured &m = report.list.front();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it comes
    std::printf("%s, %d entries a register; resident memory in MB\n", qPrintable(m.entry.name), rows);
    std::printf("%-28s %10s %10s %8s %10s %10s %10s\n", "", "cpu ms", "ms", "pages", "at start", "peak", "after");
    return measure(app, *report.bench, m, dir.path());
}

int memoryMode(int argc, char **argv)
{
    return withListReport(argc, argv, [](QApplication &app, Bench &bench, Measured &m, const QString &folder) {
        const Resident start = resident();
        resetPeak();
        double cpu = processorMs();
        QElapsedTimer timer;
        timer.start();
        {
            std::unique_ptr<reports::ReportLayout> layout = bench.prepare(m, QStringLiteral("Podglad"));
            {
                reportview::ReportViewer viewer;
                showFirstPage(viewer, layout.get());
                const Resident first = resident();
                std::printf("%-28s %10.1f %10.1f %8d %10.0f %10.0f %10.0f\n", "preview, first page", processorMs() - cpu,
                            double(timer.nsecsElapsed()) / 1e6, viewer.pageCount(), start.now, first.peak, first.now);
                while (!viewer.pageCountKnown() && viewer.lastError().isEmpty())
                    app.processEvents();
                viewer.ShowLastPage();
                viewer.grab();
                const int pages = viewer.pageCount();
                viewer.setReportSource(nullptr);
                closed(*layout);
                const Resident whole = resident();
                std::printf("%-28s %10.1f %10.1f %8d %10.0f %10.0f %10.0f\n", "preview, to its last page", processorMs() - cpu,
                            double(timer.nsecsElapsed()) / 1e6, pages, start.now, whole.peak, whole.now);
            }
        }
        exported(bench, m, folder, 31, "PDF", "raport.pdf");
        return 0;
    });
}

// The same report's RTF, ODT and XLSX exports, measured as its PDF is.
int exportsMode(int argc, char **argv)
{
    return withListReport(argc, argv, [](QApplication &, Bench &bench, Measured &m, const QString &folder) {
        exported(bench, m, folder, 35, "RTF", "raport.rtf");
        exported(bench, m, folder, 14, "ODT", "raport.odt");
        exported(bench, m, folder, 30, "XLSX", "raport.xlsx");
        return 0;
    });
}

// The correspondence list report exported to CSV from its statement to its file, as --race asks.
int raceMode(int argc, char **argv)
{
    QApplication app(argc, argv);
    return bench::raceMode(argc, argv, makeDatabase,
                           [](const QString &path, const QString &from, const QString &to, const bench::Printed &printed) {
                               ListReport report(path, 0);
                               if (report.list.empty())
                                   return false;
                               Bench &bench = *report.bench;
                               bench.setParams({{2, from}, {3, to}});
                               bench.sortList(QStringLiteral("karKVKOR:1"), QStringLiteral("kvkor.Nazkon"));
                               bench.setRowsWrap([&printed](std::unique_ptr<report::RowSource> rows, const reports::ReportQuery &q) {
                                   return bench::recordedRows(std::move(rows), int(q.rows.columns.indexOf(QStringLiteral("kvkor.Numer"))),
                                                              int(q.rows.columns.indexOf(QStringLiteral("kvkor.Data"))), printed);
                               });
                               QTemporaryDir dir;
                               std::unique_ptr<reports::ReportLayout> layout = bench.prepare(report.list.front(), QStringLiteral("Export"));
                               if (!layout)
                                   return false;
                               report::ExportOptionSet &o = layout->ExportOptions();
                               o.FormatType = 5;
                               o.DestinationType = 1;
                               o.DiskFileName = QDir(dir.path()).filePath(QStringLiteral("raport.csv"));
                               o.CharFieldDelimiter = QStringLiteral(",");
                               o.CharStringDelimiter = QStringLiteral("\"");
                               o.CharHasColumnHeadings = true;
                               try {
                                   layout->Export(false);
                               } catch (const std::exception &e) {
                                   std::printf("    %s\n", e.what());
                                   return false;
                               }
                               return QFileInfo::exists(o.DiskFileName);
                           });
}

}  // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && QByteArray(argv[1]) == "--saves")
        return savesMode(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--memory")
        return memoryMode(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--exports")
        return exportsMode(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--logo")
        return logoMode(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--race")
        return raceMode(argc, argv);
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const QString samples = argc > 2 && QByteArray(argv[2]) != "-" ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString only = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
    QTemporaryDir dir;
    if (!samples.isEmpty())
        QDir().mkpath(samples);
    const QString folder = samples.isEmpty() ? dir.path() : samples;
    const QString path = QDir(folder).filePath(QStringLiteral("raport.kvb"));
    QFile::remove(path);
    schema::createDatabase(path);
    db::Database db;
    db.open(path);
    db.setCatalog(&schema::catalog());
    fill(db, rows);

    // Every template once, with the paper the catalogue first offers it on.
    std::vector<Measured> reports = chosen(only);

    Bench bench(db, rows);
    for (int run = 0; run < runs; ++run) {
        for (Measured &m : reports) {
            bench.preview(m);
            const QString paper = m.entry.paper.contains(u"<->") ? QStringLiteral("-poziomo") : QString();
            bench.pdf(m, QDir(folder).filePath(m.entry.name + paper + QStringLiteral(".pdf")));
        }
    }

    std::printf("%d rows a register, %d interleaved runs, medians; processor time in ms, elapsed in ms\n", rows, runs);
    std::printf("%-11s %-6s %-5s %-5s %7s %6s %13s %13s %13s\n", "template", "code", "paper", "read", "rows", "pages",
                "preview cpu", "pdf elapsed", "pdf cpu");
    double worstPreview = 0, worstPdf = 0, worstPdfCpu = 0;
    QString worstPreviewName, worstPdfName;
    for (const Measured &m : reports) {
        std::vector<double> elapsed, processor;
        for (const Run &r : m.pdf) {
            elapsed.push_back(r.elapsed);
            processor.push_back(r.processor);
        }
        const double p = median(m.preview), e = median(elapsed), c = median(processor);
        std::printf("%-11s %-6s %-5s %-5s %7d %6d %13.1f %13.1f %13.1f\n", qPrintable(m.entry.name), qPrintable(m.code),
                    m.entry.paper.contains(u"<->") ? "land" : "A4", qPrintable(m.read), m.rows, m.pages, p, e, c);
        if (p > worstPreview) {
            worstPreview = p;
            worstPreviewName = m.entry.name;
        }
        if (e > worstPdf) {
            worstPdf = e;
            worstPdfName = m.entry.name;
        }
        worstPdfCpu = std::max(worstPdfCpu, c);
    }
    std::printf("slowest first preview page: %.1f ms processor (%s); slowest PDF: %.1f ms elapsed (%s), "
                "most processor time of a PDF: %.1f ms\n",
                worstPreview, qPrintable(worstPreviewName), worstPdf, qPrintable(worstPdfName), worstPdfCpu);

    if (!samples.isEmpty()) {
        for (Measured &m : reports) {
            if (m.entry.name == u"rapKVKOR1")
                bench.otherFormats(m, samples);
        }
    }
    return 0;
}
