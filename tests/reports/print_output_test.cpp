/*
 * Drives the print pipeline from its option records up to its dialogs, with the outside world
 * replaced by recording callbacks. The first tests check plain functions: export settings per
 * format code, file names, delimited text. The rest use a fixture with a temporary database; a
 * print dialog is opened without being shown, its parameters are filled, and RepPrint, WyslijPDF
 * or an export window then runs on it. Results are read from the recorded print jobs, the scripted
 * messages, the links and launches the desktop object collects, and the files written to the
 * temporary folder.
 */
#include "core/core_fixture.h"
#include "core/maintenance.h"
#include "core/program_info.h"
#include "core/sys_reg.h"
#include "platform/controls/drvclick.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvparam.h"
#include "platform/controls/paged_combo.h"
#include "platform/controls/drvupdown.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/report/exporters.h"
#include "platform/reportview/report_viewer.h"
#include "platform/settings/registry.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/export_formats.h"
#include "reports/export_settings.h"
#include "reports/print_run.h"
#include "reports/rapexport.h"
#include "reports/rapexppar.h"
#include "reports/rapprint.h"
#include "reports/rapview.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "shell/kartoteka.h"
#include "shell/window_registry.h"
#include "support/statement_log.h"
#include "support/test_dirs.h"
#include "platform/report/zip_read.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

using namespace kv;
using namespace kv::reports;

namespace {

// ---- the export record and the format rules ----

TEST(ExportRecord, EachFormatFillsItsOwnFieldsFromTheWindowOrTheDefaults)
{
    // One record serves the whole test: what a format leaves alone must still hold the value an
    // earlier call put there, so the order of the calls below matters.
    ExportSettings s;
    // PDF without the parameters window: every page.
    ExpUstawOpcje(s, 31, std::nullopt, QStringLiteral("/tmp/r.pdf"));
    EXPECT_EQ(std::tuple(s.FormatType, s.PDFExportAllPages, s.PDFFirstPageNumber, s.PDFLastPageNumber),
              std::tuple(31, true, 1, 100));
    ExportParameters window;
    window.allPages = false;
    window.firstPage = 3;
    window.lastPage = 5;
    ExpUstawOpcje(s, 31, window, QString());
    EXPECT_EQ(std::tuple(s.PDFExportAllPages, s.PDFFirstPageNumber, s.PDFLastPageNumber), std::tuple(false, 3, 5));

    // CSV: the window's flags; code 7 takes the separators and leaves the flags alone.
    window.separator = QStringLiteral(";");
    window.formatDates = true;
    ExpUstawOpcje(s, 5, window, QString());
    EXPECT_EQ(s.CharFieldDelimiter, QStringLiteral(";"));
    EXPECT_TRUE(s.UseReportDateFormat);
    EXPECT_FALSE(s.UseReportNumberFormat);
    ExpUstawOpcje(s, 7, std::nullopt, QString());
    EXPECT_EQ(s.CharFieldDelimiter, QStringLiteral(","));
    EXPECT_EQ(s.CharStringDelimiter, QStringLiteral("\""));
    EXPECT_TRUE(s.UseReportDateFormat);

    // The column headings reach every record format; TSV keeps its tab unless another
    // separator than the starting comma is typed.
    const struct {
        int code;
        const char *separator;
        bool headings;
        const char *expected;
    } records[] = {{6, ",", true, "\t"}, {6, "", false, "\t"}, {6, ";", true, ";"}, {5, ";", true, ";"},
                   {2, ";", true, ";"}, {7, "|", true, "|"}, {9, "#", true, "|"}};
    // The last row types "#" and expects "|", the value the row before it left in the shared
    // record: code 9 takes the headings but not the separator.
    for (const auto &c : records) {
        SCOPED_TRACE(c.code);
        ExportParameters format;
        format.separator = QString::fromUtf8(c.separator);
        format.textHeadings = c.headings;
        ExpUstawOpcje(s, c.code, format, QString());
        EXPECT_EQ(s.CharFieldDelimiter, QString::fromUtf8(c.expected));
        EXPECT_EQ(s.CharHasColumnHeadings, c.headings);
        // A fresh report for each row, so the headings flag can only have come through
        // RepSetExportOptions.
        report::Report target{report::ReportDefinition{}};
        RepSetExportOptions(s, target);
        EXPECT_EQ(target.ExportOptions().CharHasColumnHeadings, c.headings);
    }
    // Without a window TSV goes back to its own tab and clears the headings flag that the last row
    // had set.
    ExpUstawOpcje(s, 6, std::nullopt, QString());
    EXPECT_EQ(s.CharFieldDelimiter, QStringLiteral("\t"));
    EXPECT_FALSE(s.CharHasColumnHeadings);

    // Excel: a width of 0 keeps the width of the export before.
    ExpUstawOpcje(s, 30, std::nullopt, QString());
    EXPECT_EQ(s.ExcelConstantColumnWidth, 10);
    window.constantWidth = true;
    window.columnWidth = 0;
    ExpUstawOpcje(s, 30, window, QString());
    EXPECT_TRUE(s.ExcelUseConstantColumnWidth);
    EXPECT_EQ(s.ExcelConstantColumnWidth, 10);

    // HTML names the export file.
    ExpUstawOpcje(s, 32, std::nullopt, QStringLiteral("/tmp/r.html"));
    EXPECT_EQ(s.HTMLFileName, QStringLiteral("/tmp/r.html"));
}

// "Separator danych" shows what the format writes: a tab for TSV, a comma for the others, and a
// separator typed for one format stays for the next.
TEST(ExportRecord, TheSeparatorShownIsTheOneWritten)
{
    rapExppar window(nullptr);
    const struct {
        int code;
        const char *typed;
        const char *shown;
        const char *written;
    } steps[] = {
        {5, nullptr, ",", ","}, {6, nullptr, "Tabulator", "\t"}, {2, nullptr, ",", ","}, {6, ",", ",", ","},
        {5, nullptr, ",", ","}, {6, ";", ";", ";"},               {5, nullptr, ";", ";"}, {5, "tabulator", "tabulator", "\t"},
    };
    ExportSettings s;
    // One window goes through the steps in turn, so each starts from what the step before left.
    // The comma typed while TSV is shown is written as a comma, although the starting comma shown
    // for CSV turns into Tabulator when TSV is chosen. The word "tabulator", in small letters too,
    // is written as a tab.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.code);
        window.UstawOkno(step.code);
        // A null entry means the user typed nothing, and the box keeps what UstawOkno put there.
        if (step.typed)
            window.txtSeparator->setText(QString::fromLatin1(step.typed));
        EXPECT_EQ(window.txtSeparator->text(), QString::fromLatin1(step.shown));
        ExpUstawOpcje(s, step.code, window.values(), QString());
        EXPECT_EQ(s.CharFieldDelimiter, QString::fromLatin1(step.written));
    }
    // Shown for CSV and confirmed, then TSV chosen without showing them again: TSV's own tab.
    rapExppar csv(nullptr);
    // The value is the CSV comma, never typed for TSV, so it does not replace the tab; in the
    // fourth step above a comma typed under TSV did.
    csv.UstawOkno(5);
    ExpUstawOpcje(s, 6, csv.values(), QString());
    EXPECT_EQ(s.CharFieldDelimiter, QStringLiteral("\t"));
}

TEST(ExportRecord, HtmlOptionsReachTheReportOnlyForHtml)
{
    const struct {
        int code;
        bool file;
        bool pages;
    } cases[] = {{24, true, true}, {25, true, true}, {32, true, false}, {31, false, false}};
    for (const auto &c : cases) {
        report::Report target{report::ReportDefinition{}};
        ExportSettings s;
        // The record is filled directly, with HTML options set even for PDF, so
        // RepSetExportOptions alone decides what passes. Codes 24 and 25 get the file name, the
        // navigator and separate pages; 32 gets the first two; 31 gets none.
        s.FormatType = c.code;
        s.HTMLFileName = QStringLiteral("/tmp/r.html");
        s.HTMLEnableSeparatedPages = true;
        s.HTMLHasPageNavigator = true;
        RepSetExportOptions(s, target);
        const report::ExportOptionSet &o = target.ExportOptions();
        EXPECT_EQ(o.HTMLFileName.isEmpty(), !c.file) << c.code;
        EXPECT_EQ(o.HTMLHasPageNavigator, c.file) << c.code;
        EXPECT_EQ(o.HTMLEnableSeparatedPages, c.pages) << c.code;
    }
}

TEST(ExportFormats, ListPatternsAndProposedNames)
{
    const QList<ExportFormat> formats = exportFormats();
    QList<int> codes;
    for (const ExportFormat &f : formats)
        codes.append(f.code);
    // Codes 22 and 28 are not offered in the list but still resolve, to an XLSX entry and pattern,
    // so a choice remembered under such a code can be opened.
    EXPECT_FALSE(codes.contains(22));
    EXPECT_FALSE(codes.contains(28));
    EXPECT_EQ(exportFormat(22).entry, QStringLiteral("Excel (XLSX)"));
    EXPECT_EQ(exportFormat(28).pattern, QStringLiteral("*.xlsx"));
    EXPECT_EQ(exportFormat(14).entry, QStringLiteral("OpenDocument (ODT)"));

    QString pattern = QStringLiteral("keep");
    QString filter;
    // The result is separate from the pattern: code 14 returns false yet fills in "*.odt". An
    // unknown code such as 99 returns true and leaves the pattern as it was, which is why it is
    // set to "keep" first.
    EXPECT_FALSE(ExpUstawFiltr(14, pattern, filter));
    EXPECT_EQ(pattern, QStringLiteral("*.odt"));
    EXPECT_FALSE(ExpUstawFiltr(8, pattern, filter));
    EXPECT_TRUE(ExpUstawFiltr(31, pattern, filter));
    EXPECT_EQ(filter, QStringLiteral("Acrobat Portable Document (*.pdf)|*.pdf"));
    pattern = QStringLiteral("keep");
    EXPECT_TRUE(ExpUstawFiltr(99, pattern, filter));
    EXPECT_EQ(pattern, QStringLiteral("keep"));

    const struct {
        const char *path;
        const char *pattern;
        const char *expected;
    } cases[] = {
        {"/tmp/Raport.pdf", "*.xlsx", "/tmp/Raport.xlsx"},
        {"/tmp/Raport.2024.pdf", "*.html", "/tmp/Raport.html"},
        {"/tmp/Raport", "*.pdf", "/tmp/Raport"},
        {"/tmp/a.b/", "*.pdf", "/tmp/a.b/"},
    };
    // The name is cut at its first dot, so "Raport.2024.pdf" becomes "Raport.html". A dot in a
    // folder name does not count, and a name with no extension gets none here.
    for (const auto &c : cases)
        EXPECT_EQ(withExtension(QString::fromUtf8(c.path), QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected))
            << c.path;
    // A slash and a doubled backslash each become one dash; the single backslash before x stays.
    EXPECT_EQ(exportReportName(QStringLiteral("Raport/2024\\\\marzec\\x")), QStringLiteral("Raport-2024-marzec\\x"));

    // At the export the name takes the format's extension, whatever was typed.
    const struct {
        const char *path;
        const char *pattern;
        const char *expected;
    } typed[] = {
        {"/tmp/Raport.odt", "*.xlsx", "/tmp/Raport.xlsx"},
        {"/tmp/Raport.2024.PDF", "*.pdf", "/tmp/Raport.2024.PDF"},
        {"/tmp/Raport.2024", "*.pdf", "/tmp/Raport.pdf"},
        {"/tmp/Raport", "*.pdf", "/tmp/Raport.pdf"},
        {"/tmp/Raport.odt", "*.*", "/tmp/Raport.odt"},
        {"/tmp/", "*.pdf", "/tmp/"},
    };
    // Unlike withExtension, this one adds a missing extension. One that already matches is kept
    // whatever its case, so "Raport.2024.PDF" stays whole, while "Raport.2024" loses ".2024" to
    // ".pdf". The pattern "*.*" and a path without a file name change nothing.
    for (const auto &c : typed)
        EXPECT_EQ(withFormatExtension(QString::fromUtf8(c.path), QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected))
            << c.path;

    // The proposed folder: the remembered one, "Folder raport", "Folder dokumenty", the user's documents.
    const QString r = QStringLiteral("/r"), f = QStringLiteral("/f"), d = QStringLiteral("/d"), none, blank = QStringLiteral(" ");
    const QString own = QStringLiteral("/home/u/Dokumenty");
    EXPECT_EQ(proposedExportFolder(r, f, d, own), r);
    EXPECT_EQ(proposedExportFolder(none, f, d, own), f);
    EXPECT_EQ(proposedExportFolder(none, none, d, own), d);
    // A folder setting of a single blank counts as unset.
    EXPECT_EQ(proposedExportFolder(none, none, blank, own), own);
}

TEST(RecordFormats, DatesAndNumbersAsTheReportPrintsThemOrPlain)
{
    report::Document doc;
    report::DetailRow row;
    // The raw amount counts ten-thousandths: 17345000 is 1734.5. The row holds the values and the
    // printed texts side by side, and the two flags choose between them, one for dates and one for
    // numbers.
    row.values = {QDate(2024, 3, 5), QVariant::fromValue(Money::fromRaw(17345000)), QStringLiteral("Acme")};
    row.texts = {QStringLiteral("05.03.2024"), QStringLiteral("1 734,50"), QStringLiteral("Acme")};
    doc.addRow(row);
    const auto csv = [&doc](bool dates, bool numbers) {
        return QString::fromUtf8(report::delimitedText(doc, QStringLiteral(";"), QString(), false, {dates, numbers}));
    };
    EXPECT_EQ(csv(true, true), QStringLiteral("05.03.2024;1 734,50;Acme\r\n"));
    EXPECT_EQ(csv(false, false), QStringLiteral("2024-03-05;1734.5;Acme\r\n"));
    EXPECT_EQ(csv(false, true), QStringLiteral("2024-03-05;1 734,50;Acme\r\n"));
}

// ---- the print run over a scheduler report of many pages ----

int pdfPages(const QString &path)
{
    // Counts the page objects in the raw bytes. The character class after "/Page" leaves out the
    // "/Pages" tree node, which would add to the count. A file that cannot be opened gives -1, so
    // it cannot pass for a PDF of no pages.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(file.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// Gives an empty array both for a missing and for an empty file, so a check has to look for known
// bytes, such as "%PDF", to prove that a file was written.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A print environment whose printer, dialogs, working folder and desktop are all replaced, over a
// database with the one register and the one status that the notes refer to. The members' order
// counts: the temporary folder is declared first, because the registry's path is taken from it,
// and so it is destroyed after everything that keeps files in it.
class PrintOutputTest : public ::testing::Test {
protected:
    // One print job as handed to printOut. Pages 1 to 0 mean the whole report; a chosen range
    // carries its real numbers, such as 2 to 4.
    struct Printed {
        int copies;
        bool collate;
        int first;
        int last;
        bool operator==(const Printed &) const = default;
    };

    PrintOutputTest() : registry(dir.file(QStringLiteral("registry.json")))
    {
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        db.open(path);
        db.setCatalog(&schema::catalog());
        db.execute(QStringLiteral("INSERT INTO swrte (Indrte, nazwa, rodzaj) VALUES (1, 'Firma', 'P')"));
        db.execute(QStringLiteral("INSERT INTO swstt (Indstt, nazwa) VALUES (1, 'Nowa')"));
        env.database = &db;
        env.registry = &registry;
        env.dialogs = &dialogs;
        env.report = &report;
        env.run = &pipeline;
        env.printers = [] { return QStringList{QStringLiteral("Biuro")}; };
        env.userSymbol = [] { return QStringLiteral("AD"); };
        env.errorShow = [this](const QString &procedure) { errors.append(procedure); };
        env.printOut = [this](report::Report &, int copies, bool collate, int first, int last) {
            printed.append({copies, collate, first, last});
        };
        // The preview is handed to the test's handler, and the call returns when the handler does.
        // Without a handler the preview is skipped.
        env.showPreview = [this](QDialog &preview) {
            if (onPreview)
                onPreview(*qobject_cast<rapView *>(&preview));
        };
        // Without a handler a modal window counts as cancelled.
        env.showModal = [this](QDialog &window) { return onModal ? onModal(window) : int(QDialog::Rejected); };
        env.workingFolder = [this] { return dir.path(); };
        // Reads the member at each call, so a test can change the route after the dialog is open.
        env.mailRoute = [this] { return mailRoute; };
        env.desktop = &desktop;
    }
    // Deletes the dialog while the database, registry and environment it was opened with still
    // exist. The QPointer makes this harmless when the dialog is already gone.
    ~PrintOutputTest() override { delete dialog.data(); }

    // Notes of 2024, enough for several pages.
    void addNotes(int count)
    {
        db::Transaction t(db);
        // The day 1 + i % 28 stays between 1 and 28, so the dates are valid for any count: note 1
        // falls on 2 March, note 27 on the 28th and note 28 on the 1st.
        for (int i = 1; i <= count; ++i) {
            db.execute(QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Indstt, Miesiac, Rok, Tresc, Indoso, Datazap) "
                                      "VALUES (1, ?, ?, 1, 3, 2024, 'Spotkanie', 'AD', '2024-03-01 10:00:00')"),
                       {QString::number(i), QDate(2024, 3, 1 + i % 28).toString(Qt::ISODate)});
        }
        t.commit();
    }

    // Opens the scheduler report's dialog without showing it, for notes from the given date to the
    // end of 2024. The dates go into the grid and are then copied to dialog->params by
    // RepParamsFromGrid; a test that changes the grid later repeats that copy. Call it once per
    // test: the QPointer does not own the dialog, and the destructor deletes just the last one.
    rapPrint *open(const QDate &from = QDate(2024, 1, 1))
    {
        shell::ReportRequest request;
        request.reportCode = QStringLiteral("RPTER");
        request.caption = QStringLiteral("Raport - Terminarz");
        request.noShow = 1;
        dialog = ReportPrint(env, &owner, request);
        dialog->parParam->setValue(2, from);
        dialog->parParam->setValue(3, QDate(2024, 12, 31));
        RepParamsFromGrid(dialog->params, *dialog->parParam);
        return dialog.data();
    }

    test::TempDir dir;
    db::Database db;
    settings::Registry registry;
    ui::ScriptedDialogs dialogs;
    test::FakeDesktop desktop;
    // Declared after desktop, so it is destroyed before the object it refers to.
    mail::DesktopOverride useDesktop{desktop};
    ReportState report;
    PrintPipeline pipeline;
    PrintEnvironment env;
    QWidget owner;
    QPointer<rapPrint> dialog;
    QStringList errors;
    QList<Printed> printed;
    QString mailRoute = QStringLiteral("1");
    std::function<void(rapView &)> onPreview;
    std::function<int(QDialog &)> onModal;
};

TEST_F(PrintOutputTest, RunShowsItsProgressAndStopsWithItsMessages)
{
    addNotes(3);
    open();
    // The steps are taken from the bar's valueChanged signal; the closing 0 shows that the bar is
    // reset after a finished run.
    QList<int> progress;
    QObject::connect(dialog->barDruk, &QProgressBar::valueChanged, [&progress](int v) { progress.append(v); });
    EXPECT_TRUE(pipeline.RepPrint(*dialog, QStringLiteral("Drukuj"), QStringLiteral("rapRPTER1")));
    EXPECT_EQ(progress, (QList<int>{1, 5, 10, 20, 30, 50, 55, 60, 80, 100, 0}));
    ASSERT_TRUE(dialog->objReport);
    // Kept to compare addresses: a run that stops before it has a new report must leave this very
    // object in the dialog.
    const ReportLayout *earlier = dialog->objReport.get();

    // No rows: the message with its two blanks; the earlier report stays for the preview.
    dialog->parParam->setValue(2, QDate(2025, 1, 1));
    RepParamsFromGrid(dialog->params, *dialog->parParam);
    EXPECT_FALSE(pipeline.RepPrint(*dialog, QStringLiteral("Podglad"), QStringLiteral("rapRPTER1")));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Brak danych  - nie można utworzyć raportu."));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Błąd tworzenia raportu"));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Information);
    EXPECT_EQ(dialog->objReport.get(), earlier);

    // A template without a statement, and an export that cannot be written: reported, the
    // report dropped.
    EXPECT_FALSE(pipeline.RepPrint(*dialog, QStringLiteral("Drukuj"), QStringLiteral("rapSWKON1")));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Nieokreślona komenda SQL raportu dla szablonu: rapSWKON1"));
    EXPECT_EQ(dialog->objReport.get(), earlier);
    // The dates find rows again, so the failure that follows comes from the file: its folder
    // "brak" was never created.
    dialog->parParam->setValue(2, QDate(2024, 1, 1));
    RepParamsFromGrid(dialog->params, *dialog->parParam);
    setPdfExport(report.exportSettings, dir.file(QStringLiteral("brak/r.pdf")));
    EXPECT_FALSE(pipeline.RepPrint(*dialog, QStringLiteral("Export"), QStringLiteral("rapRPTER1")));
    EXPECT_EQ(errors, QStringList{QStringLiteral("RepPrint:Export")});
    EXPECT_FALSE(dialog->objReport);
    EXPECT_EQ(dialog->barDruk->value(), 0);
    // Of the four runs, only the first reached the printer.
    EXPECT_TRUE(printed == (QList<Printed>{{1, true, 1, 0}}));
}

TEST_F(PrintOutputTest, PreviewPagesZoomsAndPrintsTheChosenPages)
{
    addNotes(300);
    open();
    // The handler's checks count only if it runs, and this flag proves after the click that it
    // did. An ASSERT that fails inside leaves the handler, not the test.
    bool shown = false;
    onPreview = [&](rapView &view) {
        shown = true;
        // The print dialog is locked while its preview is open; the reject at the end unlocks it.
        EXPECT_FALSE(dialog->isEnabled());
        EXPECT_EQ(view.txtStrona->text(), QStringLiteral("1"));
        view.ViewToolbarClick(QStringLiteral("Next"));
        EXPECT_EQ(view.txtStrona->text(), QStringLiteral("2"));
        // The last page waits for the rest of the layout; the page count shows then.
        view.ViewToolbarClick(QStringLiteral("Last"));
        ASSERT_TRUE(view.CRView->pageCountKnown());
        const int last = view.CRView->pageCount();
        ASSERT_GT(last, 4);
        EXPECT_EQ(view.txtStrona->text(), QString::number(last));
        EXPECT_EQ(view.labStron->text(), QStringLiteral("z %1").arg(last));
        view.ViewToolbarClick(QStringLiteral("First"));

        // The page box: only a number above 0 moves; beyond the end shows the last page.
        for (const char *typed : {"0", "-1", "abc", ""}) {
            view.txtStrona->setText(QString::fromUtf8(typed));
            view.txtStrona_Enter();
            EXPECT_EQ(view.CRView->GetCurrentPageNumber(), 1) << typed;
        }
        view.txtStrona->setText(QStringLiteral("3"));
        view.txtStrona_Enter();
        EXPECT_EQ(view.CRView->GetCurrentPageNumber(), 3);
        view.txtStrona->setText(QStringLiteral("99999"));
        view.txtStrona_Enter();
        EXPECT_EQ(view.txtStrona->text(), QString::number(last));

        // The whole page empties the zoom box; a typed zoom releases the button.
        view.button(QStringLiteral("Page"))->trigger();
        EXPECT_TRUE(view.cmbZoom->currentText().isEmpty());
        EXPECT_EQ(view.CRView->zoomLevel(), reportview::ReportViewer::WholePage);
        view.cmbZoom->setEditText(QStringLiteral("150"));
        view.cmbZoom_Enter();
        EXPECT_FALSE(view.button(QStringLiteral("Page"))->isChecked());
        EXPECT_EQ(view.CRView->zoomLevel(), 150);
        // The link runs the other way too: a zoom set in the viewer shows in the box.
        view.CRView->Zoom(75);
        EXPECT_EQ(view.cmbZoom->currentText(), QStringLiteral("75"));

        // Printing: a range prints those pages; every page ignores the range; a cancel prints
        // nothing. The preview keeps showing its own report.
        dialogs.queuePrint({2, false, true, 2, 4});
        view.button(QStringLiteral("Print"))->trigger();
        // A queued answer gives the copies, the collation, whether a range was chosen, and its
        // bounds. This one still carries 2 to 4 but without the range flag, so the job goes out as
        // 1 to 0.
        dialogs.queuePrint({1, true, false, 2, 4});
        view.button(QStringLiteral("Print"))->trigger();
        dialogs.queueCancel();
        view.button(QStringLiteral("Print"))->trigger();
        EXPECT_TRUE(printed == (QList<Printed>{{2, false, 2, 4}, {1, true, 1, 0}})) << printed.size();
        view.ViewToolbarClick(QStringLiteral("Last"));
        EXPECT_EQ(view.CRView->GetCurrentPageNumber(), last);

        view.reject();
        EXPECT_TRUE(dialog->isEnabled());
    };
    // The click runs the whole preview, handler included, before it returns.
    dialog->cmdPodglad->click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u' ').toStdString();

    // Drukuj with three in the count box: three collated copies of every page.
    printed.clear();
    dialog->upLiczbaKopi->setValue(3);
    EXPECT_TRUE(pipeline.RepPrint(*dialog, QStringLiteral("Drukuj"), dialog->selectedTemplate()));
    EXPECT_TRUE(printed == (QList<Printed>{{3, true, 1, 0}}));
}

// A format handler that fails is reported once through the error path, and the printout goes
// on with every page.
TEST_F(PrintOutputTest, FailingFormatHandlerIsReportedOnceAndPrintingGoesOn)
{
    addNotes(300);
    const auto failing = [](report::Report &layout) {
        // Throws whenever Section3 is formatted; a single entry in errors for a printout of more
        // than four pages shows that repeats are dropped.
        layout.onFormat(QStringLiteral("Section3"),
                        [](report::Report &, const report::FormatInfo &) { throw std::runtime_error("brak danych"); });
    };
    int pages = 0;
    env.printOut = [&](report::Report &layout, int, bool, int, int) {
        failing(layout);
        // Asking for the page count lays out the whole report, which is what makes the handler
        // run. The count is kept for the preview below, which must reach the same last page
        // although the handler fails there too.
        pages = layout.pageCount();
    };
    open();
    EXPECT_TRUE(pipeline.RepPrint(*dialog, QStringLiteral("Drukuj"), QStringLiteral("rapRPTER1")));
    EXPECT_GT(pages, 4);
    EXPECT_EQ(errors, QStringList{QStringLiteral("rapKVTER1:Format")});

    // In the preview, when the last page is laid out.
    errors.clear();
    onPreview = [&](rapView &view) {
        failing(*view.CRView->reportSource());
        // The report is shown anew so that its layout runs with the handler attached.
        view.showReport();
        view.ViewToolbarClick(QStringLiteral("Last"));
        EXPECT_EQ(view.CRView->GetCurrentPageNumber(), pages);
        // Going back and returning to the last page must not report the failure a second time.
        view.ViewToolbarClick(QStringLiteral("First"));
        view.ViewToolbarClick(QStringLiteral("Last"));
        view.reject();
    };
    EXPECT_TRUE(pipeline.RepPrint(*dialog, QStringLiteral("Podglad"), QStringLiteral("rapRPTER1")));
    EXPECT_EQ(errors, QStringList{QStringLiteral("rapKVTER1:Format")});
}

TEST_F(PrintOutputTest, PdfIsMailedFromTheWorkingFolder)
{
    addNotes(3);
    open();
    const struct {
        std::size_t button;
        const char *file;
    } cases[] = {{1, "Raport.pdf"}, {0, "Dokument.pdf"}};
    for (const auto &c : cases) {
        // The checked button decides the file name: button 1 gives Raport.pdf and button 0 gives
        // Dokument.pdf.
        dialog->toolRap.at(c.button)->setChecked(true);
        pipeline.WyslijPDF(*dialog);
        const QString path = dir.file(QString::fromUtf8(c.file));
        // The row's index plus one: one send, one link.
        ASSERT_EQ(desktop.urls.size(), qsizetype(&c - cases + 1));
        const QUrl link = desktop.urls.back();
        EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
        // No recipient is filled in. The file travels as a file URL in the "attachment" item.
        EXPECT_TRUE(link.path().isEmpty());
        const QUrlQuery query(link);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded), QString::fromUtf8(c.file));
        EXPECT_EQ(QUrl(query.queryItemValue(QStringLiteral("attachment"), QUrl::FullyDecoded)).toLocalFile(), path);
        EXPECT_TRUE(contents(path).startsWith("%PDF"));
    }
    // The default route hands the file to the composer.
    mailRoute = QStringLiteral("0");
    // Button 0 is still checked from the last row, so Dokument.pdf is expected.
    pipeline.WyslijPDF(*dialog);
    ASSERT_EQ(desktop.launches.size(), 1);
    EXPECT_TRUE(desktop.launches.front().arguments.contains(dir.file(QStringLiteral("Dokument.pdf"))));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u' ').toStdString();
}

// Without a working folder that is the user's alone the PDF does not go into a folder others can
// write to or swap, where a link of its fixed name could send it over another file: it goes, under
// the same name, into a folder only the user can enter, made new there. Where that folder cannot be
// the user's alone the send is refused with a message that says why, and nothing is changed.
TEST_F(PrintOutputTest, MailedPdfGoesToAPrivateFolderWhenTheWorkingFolderIsShared)
{
    addNotes(3);
    // The environment calls through this variable, so each row can swap the folder after the
    // dialog was opened.
    std::function<QString()> workingFolder;
    env.workingFolder = [&workingFolder] { return workingFolder(); };
    open();
    // The planted links lead to this file; its text staying the same proves that no PDF was
    // written through a link.
    const QString victim = dir.file(QStringLiteral("cudzy.txt"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("cudze dane");
    }
    // A folder with links of both names planted.
    const auto planted = [&victim](const QString &folder, mode_t mode) {
        EXPECT_TRUE(QDir().mkpath(folder));
        // The mode is set with chmod, since the rights mkpath gives depend on the umask.
        EXPECT_EQ(chmod(QFile::encodeName(folder).constData(), mode), 0);
        for (const char *name : {"Dokument.pdf", "Raport.pdf"}) {
            // The private folder may already hold a file of this name, and a link cannot be made
            // over it.
            QFile::remove(QDir(folder).filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(QFile::link(victim, QDir(folder).filePath(QString::fromLatin1(name))));
        }
        return folder;
    };
    // The system's temporary folder, open to every user; a folder the user's group may write into;
    // the user's folder inside another user's, who may swap it; the private folder, found open.
    const QString shared = planted(dir.file(QStringLiteral("tmp")), 01777);
    const QString group = planted(dir.file(QStringLiteral("grupa")), 0770);
    const QString other = dir.file(QStringLiteral("obcy"));
    const QString underOther = planted(other + QStringLiteral("/roboczy"), 0700);
    // Giving a folder to another user takes root rights; without them the test stops here.
    ASSERT_EQ(chown(QFile::encodeName(other).constData(), 4242, 4242), 0);
    planted(QDir(core::cacheFolder()).filePath(QStringLiteral("poczta")), 0777);
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    // Qt takes the temporary folder from TMPDIR, so it becomes the one open to every user. The old
    // value is put back after the loop, or the variable is removed if it was not set.
    qputenv("TMPDIR", QFile::encodeName(shared));
    core::ProgramSettings settings;  // no working folder set

    const struct {
        const char *name;
        std::function<QString()> workingFolder;
        std::size_t button;
        const char *file;
    } cases[] = {
        {"unset: the temporary folder", [&settings] { return core::workingFolder(settings, QString()); }, 0, "Dokument.pdf"},
        {"unset: the temporary folder", [&settings] { return core::workingFolder(settings, QString()); }, 1, "Raport.pdf"},
        {"a folder open to everyone", [shared] { return shared; }, 1, "Raport.pdf"},
        {"a folder the group may write into", [group] { return group; }, 0, "Dokument.pdf"},
        {"a folder inside another user's", [underOther] { return underOther; }, 1, "Raport.pdf"},
        {"none", [] { return QString(); }, 0, "Dokument.pdf"},
    };
    // The folder changes but the outcome must not: the same private "poczta" folder, the right
    // name, one link sent. That folder starts with mode 0777 and links inside, so the first two
    // rounds also show that it is closed and both links are replaced.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        desktop.urls.clear();
        workingFolder = c.workingFolder;
        dialog->toolRap.at(c.button)->setChecked(true);
        pipeline.WyslijPDF(*dialog);
        ASSERT_EQ(desktop.urls.size(), 1u) << dialogs.messages().join(u' ').toStdString();
        const QUrlQuery query(desktop.urls.back());
        EXPECT_EQ(query.queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded), QString::fromUtf8(c.file));
        const QString path = QUrl(query.queryItemValue(QStringLiteral("attachment"), QUrl::FullyDecoded)).toLocalFile();
        const QFileInfo written(path);
        EXPECT_EQ(written.fileName(), QString::fromUtf8(c.file));
        EXPECT_EQ(written.absolutePath(), QDir(core::cacheFolder()).filePath(QStringLiteral("poczta")));
        EXPECT_FALSE(written.isSymLink());
        EXPECT_TRUE(contents(path).startsWith("%PDF"));
        const QFileInfo folder(written.absolutePath());
        EXPECT_FALSE(folder.isSymLink());
        EXPECT_EQ(folder.ownerId(), geteuid());
        // Qt reports the current user's rights in separate User flags as well; those are masked
        // out so that the comparison sees owner, group and others. What is left has to be exactly
        // mode 0700.
        EXPECT_EQ(folder.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(contents(victim), QByteArray("cudze dane"));
    }
    if (tmpBefore.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpBefore);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u' ').toStdString();
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(u' ').toStdString();

    // The cache folder in a folder open to all, where another user's link leads the program's
    // folder into one of the user's folders.
    const QByteArray cacheBefore = qgetenv("XDG_CACHE_HOME");
    // A guard rather than a line at the end, because a failing ASSERT below leaves the test early.
    const auto restore = qScopeGuard([&cacheBefore] { qputenv("XDG_CACHE_HOME", cacheBefore); });
    const QString open = dir.file(QStringLiteral("wspolny"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(chmod(QFile::encodeName(open).constData(), 0777), 0);
    const QString documents = dir.file(QStringLiteral("dokumenty"));
    ASSERT_TRUE(QDir().mkpath(documents + QStringLiteral("/poczta")));
    ASSERT_TRUE(QFile::link(documents, open + QStringLiteral("/korvelin")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(open));
    desktop.urls.clear();
    workingFolder = [shared] { return shared; };
    pipeline.WyslijPDF(*dialog);
    EXPECT_TRUE(desktop.urls.isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u' ').toStdString();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().front().contains(QStringLiteral("mogą zapisywać także inni użytkownicy")))
        << dialogs.messages().front().toStdString();
    // The user's own folder behind the link keeps its rights: the execute bit for others would be
    // gone if the program had closed the folder through the link.
    EXPECT_EQ(QFileInfo(documents + QStringLiteral("/poczta")).permissions() & QFileDevice::ExeOther,
              QFileDevice::ExeOther);
    EXPECT_TRUE(QDir(documents + QStringLiteral("/poczta")).isEmpty());
}

// The calendar's registers view shows a column per register; its printout holds each of them,
// every register under its own name with its notes.
TEST_F(PrintOutputTest, RegistersViewPrintsEveryRegisterShown)
{
    // Both a widget, as the window registry takes, and the view the report asks for its cells. The
    // grid can be changed between printouts.
    struct Calendar : QWidget, shell::CalendarView {
        QList<QStringList> KarGridContents() const override { return grid; }
        bool registersView() const override { return true; }
        QList<QStringList> grid;
    } calendar;
    const QString day = QStringLiteral("\r\n16.12.2026 - środa");
    // The first row holds the captions and the first column the times; the rows marked "...<" and
    // ">..." carry no notes here.
    calendar.grid = {
        {QString(), QStringLiteral("Biuro") + day, QStringLiteral("Szef") + day},
        {QStringLiteral("...<"), QString(), QString()},
        {QStringLiteral("9:00"), QStringLiteral("9:00 Przegląd poczty"), QString()},
        {QStringLiteral("11:00"), QString(), QStringLiteral("11:00 Spotkanie z bankiem")},
        {QStringLiteral(">..."), QString(), QString()},
    };
    shell::WindowRegistry windows;
    windows.add(QStringLiteral("karTETER"), &calendar);
    env.windows = &windows;
    // The captions and the notes of the register columns, left to right and top to bottom.
    QStringList captions;
    QStringList notes;
    QString filter;
    // Boxes without text are skipped, so register columns left empty do not appear. Captions are
    // the boxes whose names begin with "kol", notes those that begin with "txt"; kolNazwa and
    // txtNazwa are left out of both lists.
    env.printOut = [&](report::Report &layout, int, bool, int, int) {
        for (const report::PageItem &item : layout.page(0).items) {
            if (item.text.isEmpty())
                continue;
            if (item.name == u"rapFiltr")
                filter = item.text;
            else if (item.name.startsWith(u"kol") && item.name != u"kolNazwa")
                captions << item.text;
            else if (item.name.startsWith(u"txt") && item.name != u"txtNazwa")
                notes << item.text;
        }
    };
    shell::ReportRequest request;
    request.reportCode = QStringLiteral("PRTED");
    request.caption = QStringLiteral(" Terminarz");
    request.parRap[0] = QString();
    request.parRap[1] = QDate(2026, 12, 16);
    request.noShow = 1;
    dialog = ReportPrint(env, &owner, request);
    ASSERT_TRUE(dialog);

    EXPECT_TRUE(pipeline.RepPrint(*dialog, QStringLiteral("Drukuj"), QStringLiteral("rapPRTED1")));
    // The date of the caption cell is printed in words: "16.12.2026 - środa" becomes "środa, 16
    // grudnia 2026".
    EXPECT_EQ(captions.join(u'|').toStdString(), "Biuro\nśroda, 16 grudnia 2026|Szef\nśroda, 16 grudnia 2026");
    EXPECT_EQ(notes.join(u'|').toStdString(), "9:00 Przegląd poczty|11:00 Spotkanie z bankiem");
    EXPECT_EQ(filter.toStdString(), "z dnia 16.12.2026");

    // Nine registers: the seven the calendar rows carry, and the printout says so.
    for (QStringList &row : calendar.grid) {
        // Just the caption row has an empty first cell, so R3 to R9 get a caption there and empty
        // cells elsewhere. The same dialog prints the wider grid, which means the calendar is read
        // at each printout, not once when the dialog opens.
        for (int n = 3; n <= 9; ++n)
            row << (row.first().isEmpty() ? QStringLiteral("R%1").arg(n) + day : QString());
    }
    captions.clear();
    notes.clear();
    EXPECT_TRUE(pipeline.RepPrint(*dialog, QStringLiteral("Drukuj"), QStringLiteral("rapPRTED1")));
    EXPECT_EQ(captions.size(), 7);
    EXPECT_EQ(captions.last().toStdString(), "R7\nśroda, 16 grudnia 2026");
    EXPECT_EQ(filter.toStdString(), "z dnia 16.12.2026 (7 z 9 rejestrów)");
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u' ').toStdString();
    windows.remove(&calendar);
}

TEST_F(PrintOutputTest, ExportChecksTheFileAndReplacesItOnlyAfterSuccess)
{
    addNotes(300);
    open();
    // The window is used without being shown: the test sets its fields and calls its handlers
    // directly.
    rapExport window(*dialog);
    // Nothing remembered and no folder set: the user's own documents folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString proposed = documents.isEmpty() ? QDir::homePath() : documents;
    EXPECT_EQ(window.txtPlik->Text(), proposed + QStringLiteral("/Raport.pdf"));
    EXPECT_EQ(window.formatCode(), 31);
    EXPECT_TRUE(window.cmdParametry->isEnabled());
    EXPECT_FALSE(window.cbMail->isChecked());
    window.cmbFormat->setValue(14);
    // Changing the format swaps the extension of the proposed name. The parameters button goes off
    // for code 14 and comes back for PDF.
    EXPECT_EQ(window.txtPlik->Text(), proposed + QStringLiteral("/Raport.odt"));
    EXPECT_FALSE(window.cmdParametry->isEnabled());
    window.cmbFormat->setValue(31);

    // Browsing: a cancel changes nothing; a chosen file becomes the name.
    dialogs.queueCancel();
    window.txtPlik_Browse();
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Zapisz raport jako..."));
    EXPECT_EQ(dialogs.last().folder, proposed);
    EXPECT_EQ(dialogs.last().filter, QStringLiteral("Acrobat Portable Document (*.pdf)|*.pdf"));
    EXPECT_EQ(window.txtPlik->Text(), proposed + QStringLiteral("/Raport.pdf"));
    dialogs.queueText(dir.file(QStringLiteral("wybrany.pdf")));
    window.txtPlik_Browse();
    EXPECT_EQ(window.txtPlik->Text(), dir.file(QStringLiteral("wybrany.pdf")));

    // No name; a missing folder refused; an existing file not to be replaced.
    window.txtPlik->setText(dir.path() + u'/');
    // The path ends in a slash, so it has a folder but no file name.
    window.cmdOK_Click();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Wprowadź nazwę pliku."));
    window.txtPlik->setText(dir.file(QStringLiteral("nowy/r.odt")));  // typed with another format's extension
    dialogs.queue(ui::Button::No);
    window.cmdOK_Click();
    // The extension is corrected before the folder question is asked, and it stays corrected after
    // the refusal.
    EXPECT_EQ(window.txtPlik->Text(), dir.file(QStringLiteral("nowy/r.pdf")));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Folder: ") + dir.file(QStringLiteral("nowy")) +
                                       QStringLiteral(" nie istnieje. Utworzyć nowy folder?"));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("nowy"))));
    const QString path = dir.file(QStringLiteral("r.pdf"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("stary plik");
    }
    window.txtPlik->setText(path);
    dialogs.queue(ui::Button::No);
    window.cmdOK_Click();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Plik: ") + path + QStringLiteral(" istnieje na dysku. Zastąpić istniejący plik?"));
    // No is the preset button of the question, so a hasty Enter keeps the file.
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::No);
    EXPECT_EQ(contents(path), QByteArray("stary plik"));

    // A failed export keeps the old file and the remembered choices; the dialog comes back.
    dialog->parParam->setValue(2, QDate(2025, 1, 1));
    RepParamsFromGrid(dialog->params, *dialog->parParam);
    dialogs.queue(ui::Button::Yes);
    // The replacement was agreed to, yet the old text stays: the target is not touched unless the
    // export succeeds. With no notes in 2025 the run ends before anything is written.
    window.cmdOK_Click();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Brak danych  - nie można utworzyć raportu."));
    EXPECT_EQ(contents(path), QByteArray("stary plik"));
    EXPECT_TRUE(readExportChoices(registry).format.isEmpty());
    EXPECT_TRUE(window.comesBack());
    EXPECT_TRUE(desktop.urls.isEmpty());

    // Then it succeeds: every page, mailed with the report name, remembered.
    dialog->parParam->setValue(2, QDate(2024, 1, 1));
    RepParamsFromGrid(dialog->params, *dialog->parParam);
    window.cbMail->setChecked(true);
    dialogs.queue(ui::Button::Yes);
    window.cmdOK_Click();
    ASSERT_TRUE(dialog->objReport);
    EXPECT_EQ(pdfPages(path), dialog->objReport->pageCount());
    EXPECT_GT(pdfPages(path), 5);
    ASSERT_EQ(desktop.urls.size(), 1);
    EXPECT_EQ(QUrlQuery(desktop.urls.front()).queryItemValue(QStringLiteral("Subject")), QStringLiteral("Raport"));
    const ExportChoices remembered = readExportChoices(registry);
    EXPECT_EQ(remembered.format, QStringLiteral("31"));
    EXPECT_EQ(remembered.folder, dir.path());
    EXPECT_TRUE(remembered.mail);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u' ').toStdString();
}

// The word-processor document and the RTF of a report carry the company logo as the PDF of the
// same report does, on every page, unless "Nie załączaj logo firmy" is ticked: in the document the
// picture is one entry of the package, listed in its manifest and framed in its content at the
// size the printout gives it; in the RTF a picture of that size on each page.
TEST_F(PrintOutputTest, TheWordProcessorExportsCarryTheLogoUnlessItIsLeftOut)
{
    addNotes(300);
    // This heading is printed on each page, so counting it in an export counts the pages, with the
    // logo or without.
    db.execute(QStringLiteral("INSERT INTO dbfir (nazwa, Naglowek1) VALUES ('Firma', 'Hurtownia Papieru')"));
    const QString logoFile = dir.file(QStringLiteral("logo.png"));
    // The 170 by 65 pixels set the expected size: fitted to a box 1700 twips wide the picture is
    // 650 high, and at 20 twips to the point that gives 85 by 32.5 points.
    QImage logo(170, 65, QImage::Format_RGB32);
    logo.fill(QColor(200, 30, 30));
    ASSERT_TRUE(logo.save(logoFile));
    env.logoPath = [logoFile] { return logoFile; };
    open();

    const auto exported = [this](int format, const QString &name, bool withoutLogo) {
        // A new window per export. The format is set before the name, because changing the format
        // rewrites the name's extension.
        rapExport window(*dialog);
        window.cmbFormat->setValue(format);
        window.txtPlik->setText(dir.file(name));
        window.cbBezLogo->setChecked(withoutLogo);
        window.cmdOK_Click();
        EXPECT_EQ(window.result(), QDialog::Accepted) << dialogs.messages().join(u'|').toStdString();
        return dir.file(name);
    };
    EXPECT_TRUE(contents(exported(31, QStringLiteral("z-logo.pdf"), false)).contains("/Subtype /Image"));
    EXPECT_FALSE(contents(exported(31, QStringLiteral("bez-logo.pdf"), true)).contains("/Subtype /Image"));

    const QString withLogo = exported(14, QStringLiteral("z-logo.odt"), false);
    ASSERT_TRUE(dialog->objReport);
    // One count serves all the exports that follow: leaving out the logo must not change the
    // number of pages.
    const int pages = dialog->objReport->pageCount();
    ASSERT_GT(pages, 5);
    const QByteArray manifest = test::zipEntry(withLogo, QStringLiteral("META-INF/manifest.xml"));
    // The picture's name inside the package is taken from the manifest, not assumed, and then used
    // to find the entry itself and its uses in content.xml.
    const QRegularExpressionMatch listed =
        QRegularExpression(QStringLiteral("full-path=\"(Pictures/[^\"]+)\"")).match(QString::fromUtf8(manifest));
    ASSERT_TRUE(listed.hasMatch()) << manifest.constData();
    const QString picture = listed.captured(1);
    EXPECT_EQ(manifest.count("Pictures/"), 1) << manifest.constData();
    // The decoded picture is brought to the pixel format of the original, since images in
    // different formats compare as unequal even with the same pixels.
    EXPECT_EQ(QImage::fromData(test::zipEntry(withLogo, picture)).convertToFormat(QImage::Format_RGB32), logo);
    // Every page shows that one file, 1700 by 650 twips as in the printout's box of 1700 by 1300.
    const QString content = QString::fromUtf8(test::zipEntry(withLogo, QStringLiteral("content.xml")));
    EXPECT_EQ(content.count(QStringLiteral("xlink:href=\"") + picture + u'"'), pages);
    EXPECT_TRUE(content.contains(QStringLiteral("svg:width=\"85pt\" svg:height=\"32.5pt\"")))
        << content.left(2000).toStdString();
    EXPECT_EQ(content.count(QStringLiteral("Hurtownia Papieru")), pages);

    const QString withoutLogo = exported(14, QStringLiteral("bez-logo.odt"), true);
    EXPECT_FALSE(test::zipEntry(withoutLogo, QStringLiteral("META-INF/manifest.xml")).contains("Pictures/"));
    const QString plain = QString::fromUtf8(test::zipEntry(withoutLogo, QStringLiteral("content.xml")));
    EXPECT_FALSE(plain.contains(QStringLiteral("draw:image")));
    EXPECT_EQ(plain.count(QStringLiteral("Hurtownia Papieru")), pages);

    // The RTF shows it on every page as a PNG picture of the same size.
    const QString rtf = QString::fromLatin1(contents(exported(35, QStringLiteral("z-logo.rtf"), false)));
    const QRegularExpression pictureGroup(
        QStringLiteral(R"(\{\\pict\\pngblip\\picw170\\pich65\\picwgoal1700\\pichgoal650([0-9a-f\r\n]+)\})"));
    EXPECT_EQ(rtf.count(pictureGroup), pages) << rtf.left(2000).toStdString();
    QString hex = pictureGroup.match(rtf).captured(1);
    // The picture data may be broken into lines; the breaks are removed to leave plain hex for
    // decoding.
    hex.remove(u'\r').remove(u'\n');
    EXPECT_EQ(QImage::fromData(QByteArray::fromHex(hex.toLatin1())).convertToFormat(QImage::Format_RGB32), logo);
    EXPECT_EQ(rtf.count(QStringLiteral("Hurtownia Papieru")), pages);
    const QByteArray rtfWithout = contents(exported(35, QStringLiteral("bez-logo.rtf"), true));
    EXPECT_FALSE(rtfWithout.contains("\\pict"));
    EXPECT_EQ(rtfWithout.count("Hurtownia Papieru"), pages);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u' ').toStdString();
}

// A mail hand-over of the exported file that no mail program takes is told, at once or when the
// composer or the link's opener gives up after the wait, by every route; the file stays written.
TEST_F(PrintOutputTest, AMailHandOverOfTheExportThatFailsIsTold)
{
    addNotes(3);
    open();
    const mail::LaunchResult failed{mail::LaunchResult::Status::FailedToStart, 0};
    const mail::LaunchResult running{mail::LaunchResult::Status::StillRunning, 0};
    const struct {
        const char *route;
        bool late;
        const char *title;
    } cases[] = {
        {"1", false, "Błąd nr 3"}, {"1", true, "Błąd nr 4"},  // the "mailto:" link
        {"0", false, "Błąd nr 3"}, {"0", true, "Błąd nr 4"},  // the composer
        {"3", true, "Błąd nr 4"},
    };
    for (const auto &c : cases) {
        const QString label = QString::fromLatin1(c.route) + (c.late ? u" late" : u" at once");
        mailRoute = QString::fromLatin1(c.route);
        // Both kinds of hand-over get the same outcome, so the row holds whether its route opens a
        // link or launches a program.
        desktop.urlResult = c.late ? running : failed;
        desktop.launchResult = c.late ? running : failed;
        // Cleared so that the callback fetched below belongs to this row.
        desktop.lateEnds.clear();
        // Each row writes a new name, for example poczta10.pdf and poczta11.pdf, so no question
        // about replacing a file adds to the messages counted.
        const QString path = dir.file(QStringLiteral("poczta%1%2.pdf").arg(QString::fromLatin1(c.route)).arg(int(c.late)));
        const qsizetype before = dialogs.shown().size();
        rapExport window(*dialog);
        window.txtPlik->setText(path);
        window.cbMail->setChecked(true);
        window.cmdOK_Click();
        EXPECT_TRUE(contents(path).startsWith("%PDF")) << label.toStdString();
        if (c.late) {
            EXPECT_EQ(dialogs.shown().size(), before) << label.toStdString() << ": nothing while the program runs";
            ASSERT_EQ(desktop.lateEnds.size(), 1) << label.toStdString();
            // Ends the waiting program by hand, with exit code 4; the one new message has to come
            // from this callback.
            desktop.lateEnds.front()({mail::LaunchResult::Status::Finished, 4});
        }
        ASSERT_EQ(dialogs.shown().size(), before + 1) << label.toStdString();
        EXPECT_EQ(dialogs.shown().back().title, QString::fromUtf8(c.title)) << label.toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u' ').toStdString();
}

// "Parametry" on the "Format" tab: the typed separator and the column headings reach the CSV file.
TEST_F(PrintOutputTest, CsvTakesTheSeparatorAndHeadingsOfItsParameters)
{
    addNotes(3);
    open();
    rapExport window(*dialog);
    window.cmbFormat->setValue(5);
    const QString path = dir.file(QStringLiteral("terminarz.csv"));
    window.txtPlik->setText(path);
    // Runs when cmdParametry_Click shows the window, so it has to be set before that call. The
    // tabs follow the chosen format: for code 5 Format is there and Excel is not.
    onModal = [](QDialog &shown) {
        auto *parameters = qobject_cast<rapExppar *>(&shown);
        EXPECT_TRUE(parameters->tabParam->isTabVisible(rapExppar::Format));
        EXPECT_FALSE(parameters->tabParam->isTabVisible(rapExppar::Excel));
        parameters->txtSeparator->setText(QStringLiteral(";"));
        parameters->cbNaglowkiFormat->setChecked(true);
        parameters->cmdOK->click();
        return parameters->result();
    };
    window.cmdParametry_Click();
    window.cmdOK_Click();
    ASSERT_TRUE(dialog->objReport);
    const QStringList headings = dialog->objReport->document().headings;
    ASSERT_FALSE(headings.isEmpty());
    const QByteArray csv = contents(path);
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF")) << csv.left(40).toHex(' ').constData();
    // The first three bytes are the UTF-8 byte order mark, cut off so that it does not stick to
    // the first heading.
    const QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0), u'"' + headings.join(QStringLiteral("\";\"")) + u'"');
    EXPECT_EQ(lines.size(), 5);  // headings, three notes and the empty rest after the last line end
    // Note 1 falls on 2 March. The date is plain ISO because the report's own date format was not
    // ticked.
    EXPECT_TRUE(lines.value(1).contains(QStringLiteral("\"2024-03-02\""))) << qPrintable(lines.value(1));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u' ').toStdString();
}

// The addressees are read as the user opens their list, not when the dialog opens; the preset
// comes from the contractor or its representatives.
TEST_F(PrintOutputTest, AddresseeComesFromTheContractorOrItsRepresentatives)
{
    db.execute(QStringLiteral("INSERT INTO swgko (Indgko, nazwa) VALUES (1, 'Dostawcy')"));
    db.execute(QStringLiteral("INSERT INTO swkon (indkon, symbol, nazwa, Indgko, Indoso, Datazap, Email) "
                              "VALUES (5, 'ACME', 'Acme', 1, 'AD', '2024-01-01 10:00:00', NULL), "
                              "(6, 'BIURO', 'Biuro Rachunkowe', 1, 'AD', '2024-01-01 10:00:00', 'biuro@br.pl')"));
    // Three representatives of the same name, one without an address, entered in this order. Acme
    // itself has no address either, so neither it nor the first representative appears in the list
    // below.
    for (const char *address : {"", "jan@acme.pl", "ewa@acme.pl"}) {
        db.execute(QStringLiteral("INSERT INTO swpko (Indkon, nazwisko, Imie, Email, Indoso, Datazap) "
                                  "VALUES (5, 'Nowak', 'Jan', ?, 'AD', '2024-01-01 10:00:00')"),
                   {QString::fromUtf8(address)});
    }
    open();
    // Starts after the print dialog is open, so the statements it holds are the export window's.
    test::StatementLog log(db);
    rapExport window(*dialog);
    EXPECT_EQ(log.matching(QStringLiteral("FROM sw(kon|pko)"), false), QStringList());
    window.show();
    window.cmbAdresat->showPopup();
    const QAbstractItemView *list = window.cmbAdresat->popupList();
    ASSERT_NE(list, nullptr);
    QStringList shown;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        shown << list->model()->index(row, 0).data().toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("(brak) - wybór z książki adresowej"), QStringLiteral("Biuro Rachunkowe [biuro@br.pl]"),
                                  QStringLiteral("Nowak Jan [ewa@acme.pl]"), QStringLiteral("Nowak Jan [jan@acme.pl]")}));
    window.cmbAdresat->hidePopup();
    window.hide();

    // Neither a table name in capitals nor the number 0 sets an addressee.
    window.ExpUstawEmail(QStringLiteral("SWKON"), 5);
    window.ExpUstawEmail(QStringLiteral("swkon"), 0);
    EXPECT_FALSE(window.cmbAdresat->Value().isValid());
    window.ExpUstawEmail(QStringLiteral("swkon"), 5);
    // Acme has no address of its own, so a representative's is taken: jan, entered before ewa,
    // although the list puts ewa first.
    EXPECT_EQ(window.cmbAdresat->Value().toString(), QStringLiteral("jan@acme.pl"));
    EXPECT_EQ(window.cmbAdresat->ItemText(), QStringLiteral("Nowak Jan [jan@acme.pl]"));
}

TEST_F(PrintOutputTest, ExportParametersChoosePagesAndCancelWritesNothing)
{
    addNotes(300);
    open();
    // Must come before the window is made, which takes the remembered format and folder as it
    // opens.
    saveExportChoices(registry, 22, dir.path(), false, false);
    {
        rapExport window(*dialog);
        // A remembered older Excel code selects the XLSX entry.
        EXPECT_EQ(window.formatCode(), 30);
        EXPECT_EQ(window.txtPlik->Text(), dir.file(QStringLiteral("Raport.xlsx")));
        window.cmbFormat->setValue(31);
        onModal = [](QDialog &shown) {
            auto *parameters = qobject_cast<rapExppar *>(&shown);
            EXPECT_TRUE(parameters->tabParam->isTabVisible(rapExppar::Pages));
            EXPECT_FALSE(parameters->tabParam->isTabVisible(rapExppar::Excel));
            EXPECT_FALSE(parameters->txtOdStrony->isEnabled());
            parameters->obZakres->setChecked(true);
            EXPECT_TRUE(parameters->txtOdStrony->isEnabled());
            parameters->txtOdStrony->setValue(3);
            parameters->txtDostrony->setValue(5);
            parameters->cmdOK->click();
            return parameters->result();
        };
        window.cmdParametry_Click();
        ASSERT_TRUE(window.exppar());
        window.cmdOK_Click();
        // Pages 3 to 5, both included.
        EXPECT_EQ(pdfPages(dir.file(QStringLiteral("Raport.pdf"))), 3);
        // The confirmed parameters serve one export and are dropped after it.
        EXPECT_FALSE(window.exppar());
    }
    {
        // "Anuluj" after changing everything writes nothing.
        rapExport window(*dialog);
        window.cmbFormat->setValue(5);
        window.cbMail->setChecked(true);
        window.cbBezLogo->setChecked(true);
        window.txtPlik->setText(dir.file(QStringLiteral("inny/x.csv")));
        // The remembered values read below are those of the PDF export above: code 31, no mail,
        // logo kept. Neither the CSV format nor the two ticks may replace them.
        window.cmdAnuluj->click();
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("inny"))));
        const ExportChoices remembered = readExportChoices(registry);
        EXPECT_EQ(remembered.format, QStringLiteral("31"));
        EXPECT_FALSE(remembered.mail);
        EXPECT_FALSE(remembered.withoutLogo);
    }

    // Through the print dialog: a failed export shows the dialog again until it is closed.
    dialog->parParam->setValue(2, QDate(2025, 1, 1));
    RepParamsFromGrid(dialog->params, *dialog->parParam);
    int shownTimes = 0;
    onModal = [&](QDialog &shown) {
        auto *window = qobject_cast<rapExport *>(&shown);
        // The first showing confirms: Raport.pdf already exists in the remembered folder, hence
        // the queued Yes, and the run then finds no rows. The second showing cancels, which ends
        // the repetition.
        if (++shownTimes == 1) {
            dialogs.queue(ui::Button::Yes);
            window->cmdOK->click();
        } else {
            window->cmdAnuluj->click();
        }
        return window->result();
    };
    pipeline.Export(*dialog);
    EXPECT_EQ(shownTimes, 2);
}

}  // namespace
