#pragma once

// "Drukuj...": the one window through which every printout is made. The opener gives it two
// catalogue codes (document and report templates), a caption and up to eight parameters; the
// user picks a printer, the kind and the template, fills the parameters and prints, previews,
// exports or sends the report. While it is open the main window takes no input.

#include "reports/print_environment.h"
#include "reports/report_layout.h"
#include "reports/report_params.h"
#include "shell/pickers.h"
#include "shell/report_service.h"

#include <QDate>
#include <QDialog>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace kv::controls {
class DrvList;
class DrvParam;
class DrvUpDown;
}

namespace kv::reports {

class rapPrint : public QDialog, public shell::PickerReceiver {
    Q_OBJECT

public:
    // Loading: the printers listed, the program's printer noted (and put back on closing), the
    // parameter table empty. The dialog deletes itself when closed.
    rapPrint(PrintEnvironment env, QWidget *owner);
    ~rapPrint() override;

    // The catalogue codes of the document and report templates, and the one shown now.
    QString MasSzabDok;
    QString MasSzabRap;
    QString MasSzab;
    // ParRap1 to ParRap8; a parameter the opener left out is missing (nullopt).
    std::array<std::optional<QVariant>, 8> ParRap;
    // The opener's current row's identity, as its list read it (ReportRequest::currentIdentity).
    std::optional<qint64> CurrentIdentity;
    QVariant parRap(int number) const;

    // The parameters and the templates' papers and column descriptions of the kind shown.
    ReportParams params;
    // The report of the latest run; kept for the preview until the next run builds one, a run
    // fails or the dialog closes.
    std::unique_ptr<ReportLayout> objReport;

    // Fills the template list and the parameter grid with "Dokument" or "Raport" templates.
    void UstawPrintSzablony(const QString &opcja);
    // The picked contractor into the current parameter row: its key as the value, its symbol as
    // the text.
    void WpiszSWKON(qint32 indkon) override;

    // The template chosen, its paper and column description.
    QString selectedTemplate() const;
    QString selectedPaper() const;
    QString selectedColumns() const;
    int copies() const;

    const PrintEnvironment &environment() const { return m_env; }
    // Tells the user that this printing path is not available in this build.
    void notAvailable() const;

    QComboBox *cmbPrinter = nullptr;
    QPushButton *cmdUstaw = nullptr;
    QToolButton *cmdUstawMenu = nullptr;
    QTabWidget *tabPrint = nullptr;
    std::array<QToolButton *, 3> toolRap{};
    controls::DrvList *lstSzablon = nullptr;
    controls::DrvParam *parParam = nullptr;
    controls::DrvUpDown *upLiczbaKopi = nullptr;
    QProgressBar *barDruk = nullptr;
    QPushButton *cmdWyslij = nullptr;
    QPushButton *cmdExport = nullptr;
    QPushButton *cmdPodglad = nullptr;
    QPushButton *cmdDrukuj = nullptr;
    QPushButton *cmdAnuluj = nullptr;
    QMenu *mnuUstaw = nullptr;
    QAction *mnuUstawDruk = nullptr;
    QAction *mnuUstawMarg = nullptr;
    QAction *mnuUstawStyl = nullptr;
    QAction *mnuUstawIdent = nullptr;
    QAction *mnuUstawPamietaj = nullptr;

    // The handlers of the buttons and menu entries.
    void cmbPrinter_Click();
    void cmdUstaw_Click();
    void cmdDrukuj_Click();
    void cmdPodglad_Click();
    void cmdExport_Click();
    void cmdWyslij_Click();
    void mnuUstawIdent_Click();
    void mnuUstawPamietaj_Click();
    // Opens a settings window registered by name ("rapParMargin", "rapParStyl") modally.
    void openSettings(const QString &name);

    bool printerInstalled() const { return m_printerInstalled; }

    // Closing: the program's printer put back, the tables emptied.
    void done(int result) override;

private:
    void layOut();
    void connectControls();
    void showSettingsMenu(const QPoint &where);
    void unload();
    void readGridBack();

    PrintEnvironment m_env;
    QString m_savedPrinter;
    bool m_loading = false;
    bool m_printerInstalled = false;
    bool m_unloaded = false;
};

// The dialog's template list and parameter grid, filled for the code in MasSzab.
void RepClearTemplates(rapPrint &dialog);
void RepAddTemplate(rapPrint &dialog, const QString &name, const QString &paper, const QString &columns);
void RepCatalogueFill(rapPrint &dialog);
// Shows "Parametry" when there are parameters, selects the remembered template and enables
// printing, preview, export and identifiers when a template is offered.
void RepDialogEnable(rapPrint &dialog);

// The parameter rows, remembered values restored from "Raporty" + "\" + caption.
void RepParamsToGrid(ReportParams &params, controls::DrvParam &grid, const settings::Registry &registry,
                     const QString &caption);
// What the grid shows back into the table: each row's value and text.
void RepParamsFromGrid(ReportParams &params, controls::DrvParam &grid);
// Reads the grid back and stores the remembered parameters' values under the caption.
void RepParamsSave(ReportParams &params, controls::DrvParam &grid, settings::Registry &registry,
                   const QString &caption);

// Opens the contractor picker for the parameter row "Kontrahent"; other rows open nothing.
void RepPickContractor(rapPrint &dialog, const QString &catalogueCode, const QString &rowTitle);

// The entry of every printout: loads the dialog for the request and shows it over `owner`
// (unless the request says not to). Returns the dialog, null when it could not be prepared
// (the failure is reported as "ReportPrint" and the dialog closed again).
rapPrint *ReportPrint(PrintEnvironment env, QWidget *owner, const shell::ReportRequest &request);

// Installs the print dialog as the print service of `windows`, the main window's registry.
void installReportPrintService(shell::WindowRegistry &windows, PrintEnvironment env);

// Copies the open calendar window's grid into the table its printouts read (an empty table when
// no calendar is open): for the weekly printout the grid of the week that holds `first`, in
// whichever view the calendar shows; false, reported as "GridPRTERToTab", when the copy failed.
bool CalendarGridToTab(const PrintEnvironment &env, const QString &templateName, const QDate &first);
// The open calendar window's column headers after the band labels' column; none when no
// calendar is open.
QStringList CalendarColumnHeaders(const PrintEnvironment &env);

}  // namespace kv::reports
