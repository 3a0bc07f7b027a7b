/*
 * Offers the templates and parameters of one catalogue code and hands the chosen template to the
 * runner for printing, preview, export or mail. ReportPrint builds the dialog, sets its codes,
 * fills the list and grid from the catalogue, and RepDialogEnable then settles the selection and
 * the buttons. The free functions work on the dialog's public members. Two pairings hold it
 * together: grid row i is parameter i, and the paper and column lists share the index of the
 * template list. Edits live in the grid until RepParamsFromGrid copies them into the parameters,
 * so each output button does that first.
 */
#include "reports/rapprint.h"

#include "reports/catalogue.h"
#include "reports/report_helpers.h"

#include "platform/controls/drvlist.h"
#include "platform/controls/drvparam.h"
#include "platform/controls/drvupdown.h"
#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "shell/kartoteka.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace kv::reports {

namespace {

// Serve both as the tag on the buttons and as the argument UstawPrintSzablony compares, so the two
// must stay the same text.
const QString kDocumentOption = QStringLiteral("Dokument");
const QString kReportOption = QStringLiteral("Raport");
const char *const kTag = "tag";

// Asks for the hidden flag and not for isVisible(), which is false for every child until the
// dialog itself is on the screen. ReportPrint calls this before show().
bool shown(const QToolButton *button) { return !button->isHidden(); }

}  // namespace

// The order matters: layOut creates the controls, the printer list and grid are then prepared, and
// the signals are connected last, so that nothing set here runs a handler.
rapPrint::rapPrint(PrintEnvironment env, QWidget *owner) : QDialog(owner), m_env(std::move(env))
{
    // The dialog deletes itself once closed, so code that keeps a pointer to it holds a QPointer,
    // as ReportPrint and installReportPrintService do.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The main window takes no input while the dialog is open; windows the dialog opens do.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Drukuj..."));
    layOut();

    m_loading = true;
    // Kept so that unload can put it back: a printer chosen here lasts only as long as the dialog.
    m_savedPrinter = m_env.report ? m_env.report->currentPrinter() : QString();
    const QStringList printers = m_env.printers ? m_env.printers() : QStringList();
    m_printerInstalled = !printers.isEmpty();
    if (m_printerInstalled) {
        cmbPrinter->addItems(printers);
        const int current = cmbPrinter->findText(m_savedPrinter);
        // A saved printer that is not in the list gives index -1, and the first entry is shown
        // instead.
        cmbPrinter->setCurrentIndex(current >= 0 ? current : 0);
    } else {
        // Preview, export and sending need no printer.
        cmdDrukuj->setEnabled(false);
    }
    m_loading = false;
    // The grid needs the database before any row is added, because RepParamsToGrid builds its
    // paged lists from grid.Database().
    parParam->setDatabase(m_env.database);
    params.clear();
    connectControls();
}

// Covers a dialog deleted without passing through done(). After a normal close m_unloaded is
// already set and the call does nothing.
rapPrint::~rapPrint() { unload(); }

// Numbers start at 1, so parRap(8) reads ParRap[7]. A number outside the array and an entry that
// is not set both give an invalid QVariant, whose toString() is empty, so callers need no check of
// their own.
QVariant rapPrint::parRap(int number) const
{
    if (number < 1 || number > int(ParRap.size()) || !ParRap.at(std::size_t(number - 1)))
        return {};
    return *ParRap.at(std::size_t(number - 1));
}

void rapPrint::layOut()
{
    auto *labDrukarka = new QLabel(QStringLiteral("Drukarka"));
    cmbPrinter = new QComboBox;
    labDrukarka->setBuddy(cmbPrinter);
    cmdUstaw = new QPushButton(QStringLiteral("&Ustaw"));
    cmdUstaw->setAutoDefault(false);
    cmdUstawMenu = new QToolButton;
    cmdUstawMenu->setArrowType(Qt::DownArrow);
    cmdUstawMenu->setFocusPolicy(Qt::StrongFocus);

    mnuUstaw = new QMenu(QStringLiteral("Ustaw"), this);
    mnuUstawDruk = mnuUstaw->addAction(QStringLiteral("Ustaw drukarkę..."));
    mnuUstawMarg = mnuUstaw->addAction(QStringLiteral("Ustaw marginesy..."));
    mnuUstawStyl = mnuUstaw->addAction(QStringLiteral("Styl raportu..."));
    mnuUstaw->addSeparator();
    mnuUstawIdent = mnuUstaw->addAction(QStringLiteral("Identyfikatory raportów..."));
    mnuUstaw->addSeparator();
    mnuUstawPamietaj = mnuUstaw->addAction(QStringLiteral("Zapamiętaj ustawienia"));

    auto *top = new QHBoxLayout;
    top->addWidget(labDrukarka);
    top->addWidget(cmbPrinter, 1);
    top->addWidget(cmdUstaw);
    top->addWidget(cmdUstawMenu);

    // The kind of templates: one button of the three is pressed.
    const struct {
        // A reference is enough, since it is bound to the constants above, which outlive this
        // local table. The second and third buttons carry the same tag: both list the templates of
        // MasSzabRap, and only the option saved by mnuUstawPamietaj_Click tells them apart.
        const QString &tag;
        const char *tip;
        QStyle::StandardPixmap picture;
    } buttons[] = {{kDocumentOption, "Szablony dokumentów", QStyle::SP_FileIcon},
                   {kReportOption, "Szablony raportów", QStyle::SP_FileDialogContentsView},
                   {kReportOption, "Szablony wydruków z kartoteki", QStyle::SP_FileDialogDetailedView}};
    // A button group is exclusive by default, so checking one button from code also releases the
    // other two.
    auto *group = new QButtonGroup(this);
    auto *kinds = new QHBoxLayout;
    for (std::size_t i = 0; i < toolRap.size(); ++i) {
        auto *button = new QToolButton;
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setIcon(style()->standardIcon(buttons[i].picture));
        button->setToolTip(QString::fromUtf8(buttons[i].tip));
        button->setProperty(kTag, buttons[i].tag);
        group->addButton(button);
        kinds->addWidget(button);
        toolRap.at(i) = button;
    }
    kinds->addStretch(1);
    // The starting state is documents pressed and the third button hidden. ReportPrint swaps the
    // second and third by the caption.
    toolRap[0]->setChecked(true);
    toolRap[2]->setVisible(false);

    lstSzablon = new controls::DrvList;
    lstSzablon->setColumnCount(2);
    lstSzablon->header()->setStretchLastSection(true);
    lstSzablon->setColumnWidth(0, 60);
    auto *templatePage = new QWidget;
    auto *templateLayout = new QVBoxLayout(templatePage);
    templateLayout->addLayout(kinds);
    templateLayout->addWidget(lstSzablon, 1);

    parParam = new controls::DrvParam;
    parParam->setCaptions(QStringLiteral("Parametr"), QStringLiteral("Wartość"));
    parParam->horizontalHeader()->resizeSection(0, 260);
    auto *parametersPage = new QWidget;
    auto *parametersLayout = new QVBoxLayout(parametersPage);
    parametersLayout->addWidget(parParam);

    tabPrint = new QTabWidget;
    // RepDialogEnable hides the parameters page by its index 1, so the template page has to be
    // added first.
    tabPrint->addTab(templatePage, QStringLiteral("Szablon"));
    tabPrint->addTab(parametersPage, QStringLiteral("Parametry"));

    auto *labKopie = new QLabel(QStringLiteral("Liczba kopii"));
    upLiczbaKopi = new controls::DrvUpDown;
    upLiczbaKopi->setRange(1, 100);
    upLiczbaKopi->setValue(1);
    upLiczbaKopi->setMaxlength(3);
    labKopie->setBuddy(upLiczbaKopi);
    barDruk = new QProgressBar;
    barDruk->setRange(0, 100);
    barDruk->setValue(0);
    barDruk->setTextVisible(false);
    auto *copiesRow = new QHBoxLayout;
    copiesRow->addWidget(labKopie);
    copiesRow->addWidget(upLiczbaKopi);
    copiesRow->addWidget(barDruk, 1);

    cmdWyslij = new QPushButton(QStringLiteral("&Wyślij"));
    cmdWyslij->setToolTip(QStringLiteral("Wyślij jako załącznik PDF"));
    cmdExport = new QPushButton(QStringLiteral("..."));
    cmdExport->setToolTip(QStringLiteral("Zapisz do pliku, wyślij..."));
    cmdPodglad = new QPushButton(QStringLiteral("P&odgląd"));
    cmdDrukuj = new QPushButton(QStringLiteral("Drukuj"));
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"));
    // Without this, Enter on one of these buttons while it has the focus would press it. Now Enter
    // goes to the default button, which prints.
    for (QPushButton *b : {cmdWyslij, cmdExport, cmdPodglad, cmdAnuluj})
        b->setAutoDefault(false);
    cmdDrukuj->setDefault(true);
    auto *buttonsRow = new QHBoxLayout;
    buttonsRow->addWidget(cmdWyslij);
    buttonsRow->addWidget(cmdExport);
    buttonsRow->addStretch(1);
    buttonsRow->addWidget(cmdPodglad);
    buttonsRow->addWidget(cmdDrukuj);
    buttonsRow->addWidget(cmdAnuluj);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabPrint, 1);
    layout->addLayout(copiesRow);
    layout->addLayout(buttonsRow);
    resize(660, 440);

    // Follows the layout from top to bottom. It comes after the layouts are filled because
    // setTabOrder links only widgets of the same window.
    QWidget *order[] = {cmbPrinter, cmdUstaw, cmdUstawMenu, tabPrint, toolRap[0], toolRap[1], toolRap[2],
                        lstSzablon, parParam, upLiczbaKopi, cmdWyslij, cmdExport, cmdPodglad, cmdDrukuj, cmdAnuluj};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void rapPrint::connectControls()
{
    // activated comes from the user's choice only, not from setCurrentIndex, which is why
    // cmdUstaw_Click has to call cmbPrinter_Click itself.
    connect(cmbPrinter, &QComboBox::activated, this, [this] { cmbPrinter_Click(); });
    connect(cmdUstaw, &QPushButton::clicked, this, [this] { cmdUstaw_Click(); });
    connect(mnuUstawDruk, &QAction::triggered, this, [this] { cmdUstaw_Click(); });
    connect(cmdUstawMenu, &QToolButton::clicked, this,
            [this] { showSettingsMenu(cmdUstawMenu->mapToGlobal(QPoint(0, cmdUstawMenu->height()))); });
    // The right button (or the menu key) over the list or the grid opens the menu where it points.
    const auto popupAtPointer = [this](int button) {
        if (button == 2)
            showSettingsMenu(QCursor::pos());
    };
    connect(lstSzablon, &controls::DrvList::mouseButton, this, popupAtPointer);
    connect(parParam, &controls::DrvParam::mouseButton, this, popupAtPointer);
    connect(lstSzablon, &controls::DrvList::accepted, this, [this] {
        if (cmdDrukuj->isEnabled())
            cmdDrukuj->click();
    });
    for (QToolButton *button : toolRap) {
        connect(button, &QToolButton::clicked, this, [this, button] {
            skipping([&] { UstawPrintSzablony(button->property(kTag).toString()); });
        });
    }
    // Fires for any row with a button. RepPickContractor decides by the row title whether there is
    // something to open.
    connect(parParam, &controls::DrvParam::clickRow, this,
            [this] { RepPickContractor(*this, MasSzab, parParam->RowName()); });
    connect(mnuUstawMarg, &QAction::triggered, this, [this] { openSettings(QStringLiteral("rapParMargin")); });
    connect(mnuUstawStyl, &QAction::triggered, this, [this] { openSettings(QStringLiteral("rapParStyl")); });
    connect(mnuUstawIdent, &QAction::triggered, this, [this] { mnuUstawIdent_Click(); });
    connect(mnuUstawPamietaj, &QAction::triggered, this, [this] { mnuUstawPamietaj_Click(); });
    connect(cmdDrukuj, &QPushButton::clicked, this, [this] { cmdDrukuj_Click(); });
    connect(cmdPodglad, &QPushButton::clicked, this, [this] { cmdPodglad_Click(); });
    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    connect(cmdWyslij, &QPushButton::clicked, this, [this] { cmdWyslij_Click(); });
    connect(cmdAnuluj, &QPushButton::clicked, this, &QWidget::close);
}

void rapPrint::showSettingsMenu(const QPoint &where) { mnuUstaw->popup(where); }

QString rapPrint::selectedTemplate() const { return lstSzablon->Value().toString(); }

// With nothing selected the index is -1, for which value() returns an empty string instead of
// failing. selectedColumns relies on the same.
QString rapPrint::selectedPaper() const { return params.TemplatePaper.value(lstSzablon->ListIndex()); }

QString rapPrint::selectedColumns() const { return params.TemplateColumns.value(lstSzablon->ListIndex()); }

int rapPrint::copies() const { return upLiczbaKopi->Value(); }

// Clears first, because RepCatalogueFill only appends and would otherwise leave the old templates
// and parameters in front. An option that is neither constant leaves the list empty.
// RepDialogEnable comes last since it looks at what was filled.
void rapPrint::UstawPrintSzablony(const QString &opcja)
{
    ui::BusyCursor busy;
    RepClearTemplates(*this);
    if (opcja == kDocumentOption) {
        MasSzab = MasSzabDok;
        RepCatalogueFill(*this);
    } else if (opcja == kReportOption) {
        MasSzab = MasSzabRap;
        RepCatalogueFill(*this);
    }
    RepDialogEnable(*this);
}

// Reads the installed printers again and sets the report's printer only if the shown name is still
// among them. A printer removed while the dialog was open therefore leaves the previous setting in
// force.
void rapPrint::cmbPrinter_Click()
{
    if (m_loading || !m_printerInstalled || m_env.report == nullptr)
        return;
    ui::BusyCursor busy;
    const QStringList printers = m_env.printers ? m_env.printers() : QStringList();
    for (const QString &printer : printers) {
        if (printer == cmbPrinter->currentText())
            m_env.report->printer = printer;
    }
}

void rapPrint::cmdUstaw_Click()
{
    // The set-up changes the program's printer only, never the system's default.
    if (m_env.dialogs) {
        if (const std::optional<QString> chosen =
                m_env.dialogs->printerSetup(QStringLiteral("Ustawienia wydruku"), cmbPrinter->currentText())) {
            // A printer missing from the combo gives -1 and the selection stays as it was.
            const int index = cmbPrinter->findText(*chosen);
            if (index >= 0)
                cmbPrinter->setCurrentIndex(index);
        }
    }
    // Runs after a cancelled set-up too, where it only applies the shown printer again.
    cmbPrinter_Click();
}

void rapPrint::readGridBack() { RepParamsFromGrid(params, *parParam); }

void rapPrint::notAvailable() const
{
    if (m_env.dialogs)
        shell::ReportNotAvailable(*m_env.dialogs);
}

// Prints in one or more passes. With a pass count of 2, RepDocParams is asked for pass 1 and then
// for pass 2; a pass it declines prints nothing, and the next one is still tried.
void rapPrint::cmdDrukuj_Click()
{
    if (m_env.run == nullptr) {
        notAvailable();
        return;
    }
    // The window is disabled for the whole run, so that a second click cannot start another print
    // or change the grid between passes.
    setEnabled(false);
    // Read once before the loop, so all passes start from the values the user typed.
    skipping([&] { readGridBack(); });
    const int passes = RepPassCount(MasSzab, QStringLiteral("drukuj"));
    for (int pass = 1; pass <= passes; ++pass) {
        skipping([&] {
            if (RepDocParams(MasSzab, pass))
                m_env.run->RepPrint(*this, QStringLiteral("Drukuj"), selectedTemplate());
        });
    }
    setEnabled(true);
    // The caller's eighth value keeps the window open if it is exactly this text. When it is
    // missing the comparison is with an empty string, and the dialog closes. Closing stays the
    // last step because it unloads the parameters.
    if (parRap(8).toString() != u"Nie zamykaj okna")
        close();
}

// Unlike printing, this is a single run with no RepPassCount or RepDocParams, and the window stays
// open afterwards.
void rapPrint::cmdPodglad_Click()
{
    if (m_env.run == nullptr) {
        notAvailable();
        return;
    }
    setEnabled(false);
    skipping([&] { readGridBack(); });
    skipping([&] { m_env.run->RepPrint(*this, QStringLiteral("Podglad"), selectedTemplate()); });
    setEnabled(true);
}

void rapPrint::cmdExport_Click()
{
    {
        ui::BusyCursor busy;
        skipping([&] { readGridBack(); });
    }
    // The export dialog shows the normal pointer while it waits for the user.
    if (m_env.run == nullptr)
        notAvailable();
    else
        m_env.run->Export(*this);
}

void rapPrint::cmdWyslij_Click()
{
    // What the user typed counts for the mail as for the other buttons.
    skipping([&] { readGridBack(); });
    if (m_env.run == nullptr)
        notAvailable();
    else
        m_env.run->WyslijPDF(*this);
}

// Opens a settings window by its registered name. A dialog is run until it closes; another kind of
// window is made modal to the application and shown, and the call returns while it is still open.
// In both cases the window deletes itself on closing, so the pointer must not be used afterwards.
void rapPrint::openSettings(const QString &name)
{
    QWidget *window = nullptr;
    {
        ui::BusyCursor busy;
        window = m_env.createWindow ? m_env.createWindow(name, this) : nullptr;
    }
    if (window == nullptr) {
        notAvailable();
        return;
    }
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->exec();
    } else {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
    }
}

// Hands each template's description and name to the identifier window. ItemText() and Value()
// speak of the selected row, so the loop selects the rows one after another and then restores the
// user's selection.
void rapPrint::mnuUstawIdent_Click()
{
    QPointer<QWidget> window;
    {
        ui::BusyCursor busy;
        window = m_env.createWindow ? m_env.createWindow(QStringLiteral("rapIdent"), this) : nullptr;
        auto *identifiers = dynamic_cast<ReportIdentifiers *>(window.data());
        // Reached both when no window was made and when the one made lacks the ReportIdentifiers
        // interface. The latter is deleted, deleting null does nothing, and both end as not
        // available.
        if (identifiers == nullptr) {
            delete window.data();
            window = nullptr;
        } else {
            const int index = lstSzablon->ListIndex();
            // Keeps the list silent while the selection wanders. It is still in scope when the old
            // index is restored, so listeners see no change at all.
            const QSignalBlocker blocker(lstSzablon);
            for (int i = 0; i < lstSzablon->ListCount(); ++i) {
                skipping([&] {
                    lstSzablon->setListIndex(i);
                    QString description = lstSzablon->ItemText();
                    // Leaves the description without the paper: an entry text of "A4", a tab and
                    // "Lista" becomes "A4Lista" and then "Lista".
                    description.remove(u'\t');
                    const QString paper = params.TemplatePaper.value(i);
                    if (!paper.isEmpty())
                        description.remove(paper);
                    identifiers->OdczytIdent(description, lstSzablon->Value().toString());
                });
            }
            lstSzablon->setListIndex(index);
        }
    }
    if (window.isNull()) {
        notAvailable();
        return;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (auto *dialog = qobject_cast<QDialog *>(window.data()))
        dialog->exec();
    else
        window->show();
}

// Saves the template, the kind of templates and the remembered parameters under the window title.
// ReportPrint, RepDialogEnable and RepParamsToGrid read them back under the same title. The
// question defaults to No, and any answer but Yes saves nothing.
void rapPrint::mnuUstawPamietaj_Click()
{
    if (m_env.dialogs == nullptr || m_env.registry == nullptr)
        return;
    const ui::Button answer = m_env.dialogs->message(
        QStringLiteral("Wybrany szablon oraz ustawione parametry zostaną zapamiętane jako ustawienia początkowe okna. "
                       "Zapamiętać ustawienia?"),
        QString(), ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No);
    if (answer != ui::Button::Yes)
        return;
    const QString caption = windowTitle();
    RepReportKeySave(*m_env.registry, caption, QStringLiteral("Szablon"), selectedTemplate());
    // Stays empty for documents, and ReportPrint then keeps the kind it chose from the request.
    // The button tags cannot be used here because two of them are equal.
    QString opcja;
    if (shown(toolRap[1]) && toolRap[1]->isChecked())
        opcja = QStringLiteral("Raport");
    else if (shown(toolRap[2]) && toolRap[2]->isChecked())
        opcja = QStringLiteral("Kartoteka");
    RepReportKeySave(*m_env.registry, caption, QStringLiteral("Opcja"), opcja);
    RepParamsSave(params, *parParam, *m_env.registry, caption);
}

// Puts a chosen contractor into the grid: the row's value becomes the key and its text the symbol
// read from swkon. The query runs before the grid is touched, so a failing one leaves the row
// unchanged; the error is reported and goes no further.
void rapPrint::WpiszSWKON(qint32 indkon)
{
    try {
        ui::BusyCursor busy;
        if (m_env.database == nullptr)
            return;
        const QVariant symbol =
            m_env.database->scalar(QStringLiteral("SELECT Symbol FROM swkon WHERE Indkon = ?"), {indkon});
        // The row whose button opened the picker, even when another row took the focus since.
        for (int row = 1; row < parParam->Rows(); ++row) {
            if (parParam->RowTitle(row) == parParam->RowName()) {
                // setRowValue and setRowText write to the current row, so it has to be moved
                // first. The search starts at 1 because row 0 holds the captions.
                parParam->setRow(row);
                break;
            }
        }
        parParam->setRowValue(indkon);
        parParam->setRowText(symbol.toString());
    } catch (const std::exception &) {
        if (m_env.errorShow)
            m_env.errorShow(windowTitle() + QStringLiteral(":WpiszSWKON"));
    }
}

// Unloads before the base class hides the dialog and, with WA_DeleteOnClose, schedules its
// deletion.
void rapPrint::done(int result)
{
    unload();
    QDialog::done(result);
}

void rapPrint::unload()
{
    if (m_unloaded)
        return;
    // Set before the work, so that done() followed by the destructor restores the printer only
    // once. A second restore could overwrite the choice of a dialog opened in between.
    m_unloaded = true;
    ui::BusyCursor busy;
    skipping([&] {
        if (m_env.report)
            m_env.report->printer = m_savedPrinter;
    });
    params.clear();
    params.TemplatePaper.clear();
    params.TemplateColumns.clear();
    objReport.reset();
    if (QWidget *owner = parentWidget())
        owner->activateWindow();
}

// ---- template list and parameter grid ----

void RepClearTemplates(rapPrint &dialog)
{
    // The parameters, the two lists and the visible controls are emptied together, since they are
    // matched by position. The grid keeps one row, the captions.
    dialog.params.clear();
    dialog.params.TemplatePaper.clear();
    dialog.params.TemplateColumns.clear();
    dialog.lstSzablon->Clear();
    dialog.parParam->setRows(1);
}

// Expects the new entry to land at the end of the list, at index n.
void RepAddTemplate(rapPrint &dialog, const QString &name, const QString &paper, const QString &columns)
{
    // Taken before AddEntry, so it is the index of the new row. The lists are padded to n + 2
    // entries: for the first template n is 0, both grow to 2, and position 0 is written.
    const int n = dialog.lstSzablon->ListCount();
    for (QStringList *list : {&dialog.params.TemplatePaper, &dialog.params.TemplateColumns}) {
        while (list->size() < n + 2)
            list->append(QString());
    }
    dialog.params.TemplatePaper[n] = paper;
    dialog.params.TemplateColumns[n] = columns;
    dialog.lstSzablon->AddEntry(name, paper + u'\t' + columns);
}

// Appends to whatever is there, so it is called on a fresh dialog or after RepClearTemplates.
// MasSzab, ParRap and the window title must be set before, as they choose the catalogue entry,
// feed its context and name the saved values. Without a working state the register fields keep
// their defaults.
void RepCatalogueFill(rapPrint &dialog)
{
    ui::BusyCursor busy;
    const PrintEnvironment &env = dialog.environment();
    CatalogueContext context;
    if (env.state) {
        context.correspondenceKind = env.state->KorRejestr.rodzaj;
        context.correspondencePostal = env.state->KorRejestr.Poczta;
        context.correspondenceRegister = env.state->KorRejestr.Indrko;
        context.purchaseRegister = env.state->ZakRejestr.Indrza;
        context.otherRegister = env.state->UpoRejestr.Indrup;
        context.schedulerRegister = env.state->TerRejestr.Indrte;
    }
    if (env.userSymbol)
        context.userSymbol = env.userSymbol();
    context.parRap1 = dialog.parRap(1);
    const CatalogueEntry entry = RepCatalogue(dialog.MasSzab, context);
    for (const ReportParam &param : entry.params)
        dialog.params.add(param);
    if (RepHasParams(dialog.params) && env.registry)
        RepParamsToGrid(dialog.params, *dialog.parParam, *env.registry, dialog.windowTitle());
    for (const TemplateEntry &entryTemplate : entry.templates)
        skipping([&] { RepAddTemplate(dialog, entryTemplate.name, entryTemplate.paper, entryTemplate.columns); });
}

// To be called after each filling. It selects the remembered template, or the first one if that
// leaves no row selected. Printing needs both a template and an installed printer, while preview,
// export and the identifiers need only a template.
void RepDialogEnable(rapPrint &dialog)
{
    dialog.tabPrint->setTabVisible(1, RepHasParams(dialog.params));
    const PrintEnvironment &env = dialog.environment();
    const QString remembered =
        env.registry ? RegReportKeyRead(*env.registry, dialog.windowTitle(), QStringLiteral("Szablon")) : QString();
    if (!remembered.isEmpty())
        dialog.lstSzablon->setValue(remembered);
    if (dialog.lstSzablon->ListIndex() < 0 && dialog.lstSzablon->HasValues())
        dialog.lstSzablon->setListIndex(0);
    const bool offered = dialog.lstSzablon->HasValues();
    dialog.cmdDrukuj->setEnabled(offered && dialog.printerInstalled());
    dialog.cmdExport->setEnabled(offered);
    dialog.cmdPodglad->setEnabled(offered);
    dialog.mnuUstawIdent->setEnabled(offered);
}

// Adds exactly one row per parameter, in order, on a grid that holds just the caption row.
// RepParamsFromGrid depends on this when it reads row 3 as parameter 3.
void RepParamsToGrid(ReportParams &params, controls::DrvParam &grid, const settings::Registry &registry,
                     const QString &caption)
{
    ui::BusyCursor busy;
    for (int position = 1; position <= params.count(); ++position) {
        ReportParam &p = params.at(position);
        // Replaced before the row is added, so the grid already starts with the remembered value.
        // The registry entry is named by the parameter's title, as in RepParamsSave.
        if (p.Remember)
            p.Value = restoredValue(p, RegReportKeyRead(registry, caption, p.Title));
        if (p.ListPages) {
            // Nothing of it is read until the user opens the list.
            std::shared_ptr<const grid::EntryPages> pages;
            // With no database the pointer stays null, and the row is added all the same to keep
            // the positions.
            if (grid.Database())
                pages = std::make_shared<grid::QueryPages>(*grid.Database(), *p.ListPages);
            grid.RowAddPaged(p.Title, p.Kind, p.Value, p.DataType, p.RowFlags, p.Field, std::move(pages), p.NullText);
            continue;
        }
        try {
            grid.RowAdd(p.Title, p.Kind, p.Editor, p.Value, p.DataType, p.RowFlags, p.Field, p.ListSql, p.NullText,
                        p.ListParams);
        } catch (const std::exception &) {
            // A list that cannot be read still gets its row, so that row i stays parameter i.
            grid.RowAdd(p.Title, p.Kind, p.Editor, p.Value, p.DataType, p.RowFlags, p.Field, QStringLiteral("LIST "),
                        p.NullText);
        }
    }
}

// Copies both the value, which may be a key, and the text shown for it. The grid is read through
// its current row, so the row is moved along and ends on 0; callers cannot count on the user's row
// being current afterwards.
void RepParamsFromGrid(ReportParams &params, controls::DrvParam &grid)
{
    for (int position = 1; position <= params.count(); ++position) {
        grid.setRow(position);
        params.at(position).Value = grid.RowValue();
        params.at(position).ValueText = grid.RowText();
    }
    grid.setRow(0);
}

void RepParamsSave(ReportParams &params, controls::DrvParam &grid, settings::Registry &registry, const QString &caption)
{
    // Takes over what was typed but not yet read, as the save can be chosen without any print
    // before it.
    RepParamsFromGrid(params, grid);
    for (int position = 1; position <= params.count(); ++position) {
        const ReportParam &p = params.at(position);
        if (p.Remember)
            RepReportKeySave(registry, caption, p.Title, rememberedText(p.Value));
    }
}

// Acts only on the row titled "Kontrahent". The picker is shown without waiting for it, so this
// returns before anything is chosen, and the choice reaches the grid later.
void RepPickContractor(rapPrint &dialog, const QString &catalogueCode, const QString &rowTitle)
{
    (void)catalogueCode;
    if (rowTitle != u"Kontrahent")
        return;
    const PrintEnvironment &env = dialog.environment();
    skipping([&] {
        ui::BusyCursor busy;
        // An open picker is used again before a new one is created.
        QWidget *picker = env.windows ? env.windows->find(QStringLiteral("dajSWKON")) : nullptr;
        if (picker == nullptr && env.createWindow)
            picker = env.createWindow(QStringLiteral("dajSWKON"), &dialog);
        if (picker == nullptr)
            return;
        // Done for a reused picker as well, since it may have been opened for another window.
        if (auto *protocol = dynamic_cast<shell::Picker *>(picker))
            protocol->setParentWindow(&dialog);
        picker->showNormal();
        picker->raise();
        picker->activateWindow();
    });
}

// ---- the entry ----

rapPrint *ReportPrint(PrintEnvironment env, QWidget *owner, const shell::ReportRequest &request)
{
    ui::BusyCursor busy;
    // Copied before env is moved into the dialog, because the error handler below still needs it.
    const auto report = env.errorShow;
    QPointer<rapPrint> dialog = new rapPrint(std::move(env), owner);
    try {
        // Set before any filling, because the title is the name under which the remembered values
        // are looked up.
        dialog->setWindowTitle(request.caption);
        // The trailing space and the case count: "Raport kasowy" keeps the second button, while
        // "Raporty" or "raport kasowy" bring up the third in its place.
        if (!request.caption.contains(u"Raport ", Qt::CaseSensitive)) {
            dialog->toolRap[1]->setVisible(false);
            dialog->toolRap[2]->setVisible(true);
        }
        dialog->MasSzabDok = request.documentCode;
        dialog->MasSzabRap = request.reportCode;
        dialog->ParRap = request.parRap;
        dialog->CurrentIdentity = request.currentIdentity;
        // With no document code the dialog starts on the report templates and presses whichever of
        // the two report buttons is shown. Otherwise it starts on documents, and an empty report
        // code disables both report buttons.
        if (request.documentCode.isEmpty()) {
            dialog->toolRap[0]->setEnabled(false);
            for (QToolButton *button : {dialog->toolRap[1], dialog->toolRap[2]}) {
                if (shown(button))
                    button->setChecked(true);
            }
            dialog->MasSzab = request.reportCode;
            RepCatalogueFill(*dialog);
        } else {
            dialog->MasSzab = request.documentCode;
            RepCatalogueFill(*dialog);
            if (request.reportCode.isEmpty()) {
                dialog->toolRap[1]->setEnabled(false);
                dialog->toolRap[2]->setEnabled(false);
            }
        }
        const PrintEnvironment &e = dialog->environment();
        const QString opcja = e.registry ? RegReportKeyRead(*e.registry, request.caption, QStringLiteral("Opcja")) : QString();
        QToolButton *remembered = opcja == u"Raport" ? dialog->toolRap[1] : opcja == u"Kartoteka" ? dialog->toolRap[2] : nullptr;
        // A remembered kind whose button is hidden for this caption is ignored. setChecked does
        // not emit clicked, so the list is refilled by a direct call, which also clears what was
        // filled above.
        if (remembered != nullptr && shown(remembered)) {
            remembered->setChecked(true);
            dialog->UstawPrintSzablony(kReportOption);
        }
        RepDialogEnable(*dialog);
        // With noShow set, the caller gets the dialog filled and enabled but not on the screen.
        if (request.noShow == 0) {
            dialog->show();
            dialog->lstSzablon->setFocus();
        }
    } catch (const std::exception &) {
        if (report)
            report(QStringLiteral("ReportPrint"));
        // The dialog is not left loaded and hidden over a main window that takes no input.
        if (!dialog.isNull())
            dialog->close();
        // The QPointer is null if the dialog has already gone, and deleting null is harmless.
        delete dialog.data();
        return nullptr;
    }
    return dialog.data();
}

void installReportPrintService(shell::WindowRegistry &windows, PrintEnvironment env)
{
    // Shared, so that copies of the service function follow the same dialog. The QPointer turns
    // null by itself when that dialog is deleted.
    auto open = std::make_shared<QPointer<rapPrint>>();
    windows.setReportPrintService([env = std::move(env), open](QWidget *owner, const shell::ReportRequest &request) {
        // One print dialog at a time.
        if (!open->isNull())
            (*open)->close();
        *open = ReportPrint(env, owner, request);
    });
}

// ---- the calendar's grid for its printouts ----

bool CalendarGridToTab(const PrintEnvironment &env, const QString &templateName, const QDate &first)
{
    // The template "rapPRTER1" gets the week that starts at first; other templates get the grid as
    // the calendar shows it, and first is not used. Without an open calendar an empty grid is
    // passed on and the result is still true. A missing database gives false with no message, an
    // exception gives false after reporting it.
    try {
        auto *calendar = env.windows ? env.windows->findAs<shell::CalendarView>(QStringLiteral("karTETER")) : nullptr;
        if (env.database == nullptr)
            return false;
        QList<QStringList> grid;
        if (calendar)
            grid = templateName == u"rapPRTER1" ? calendar->KarWeekContents(first) : calendar->KarGridContents();
        GridPRTERToTab(*env.database, grid);
        return true;
    } catch (const std::exception &) {
        if (env.errorShow)
            env.errorShow(QStringLiteral("GridPRTERToTab"));
        return false;
    }
}

// Takes the first grid row without its leading cell, which stands above the row labels: "", "Pn",
// "Wt" gives "Pn", "Wt". No calendar or an empty grid gives an empty list.
QStringList CalendarColumnHeaders(const PrintEnvironment &env)
{
    const auto *calendar = env.windows ? env.windows->findAs<shell::CalendarView>(QStringLiteral("karTETER")) : nullptr;
    if (calendar == nullptr)
        return {};
    const QList<QStringList> grid = calendar->KarGridContents();
    return grid.isEmpty() ? QStringList() : grid.first().mid(1);
}

}  // namespace kv::reports
