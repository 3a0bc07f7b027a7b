/*
 * Turns a delimited text file into rows of a dictionary in two stages: a simulation that parses
 * the file into a grid, then an import that stores those rows in the database. Symulacja settles
 * the encoding, lets the parser append rows to the SimulatedRows store and announces them to
 * ImportGridModel in batches. ImportKontrahentow then reads the same store, not the text file, so
 * the import button is enabled only after a complete simulation whose encoding is not in doubt.
 * m_running guards the simulation, because it lets user events through; changing the dictionary
 * drops the rows and demands a new simulation.
 */
#include "admin/dlgimport.h"

#include "core/program_info.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvparam.h"
#include "platform/db/database.h"
#include "platform/db/file_reads.h"
#include "platform/db/open_files.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/tab_keys.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

namespace kv::admin {

namespace {

// Used as the window title and as the prefix of the place named in error reports, such as
// ":Symulacja".
const QString kCaption = QStringLiteral("Import danych słownikowych");
// Key of the contractors' entry in the dictionary combo. The parameter rows, the difference check
// and the import are all chosen by comparing slownik() with it.
const QString kContractors = QStringLiteral("swkon");
// Events are let through at most this often while the simulation or the import runs.
constexpr qint64 kEventsEveryMs = 50;

QLabel *wrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

// ---- the grid's model ----

ImportGridModel::ImportGridModel(const SimulatedRows &rows, QObject *parent) : QAbstractTableModel(parent), m_rows(rows) {}

// Resets the grid to new columns and shows no rows. The store itself is not touched here, so a
// caller that wants the old rows gone has to clear it as well.
void ImportGridModel::setColumns(const QStringList &headers)
{
    beginResetModel();
    // The row number's column is not in this list and is added by columnCount: three headers give
    // four columns, and an empty list gives two, the number's and a blank one.
    m_headers = headers.isEmpty() ? QStringList{QString()} : headers;
    m_shown = 0;
    endResetModel();
}

// Hides the rows before their store is emptied. In the other order the view could still ask data()
// for a row that m_rows no longer has.
void ImportGridModel::clear()
{
    // With nothing shown there is nothing to take back, so the views are spared a reset.
    if (m_shown == 0)
        return;
    beginResetModel();
    m_shown = 0;
    endResetModel();
}

// Brings m_shown up to the size of the store. Rows appended since the last call stay invisible to
// the views until then, which lets the simulation add many rows and repaint once.
void ImportGridModel::showAdded()
{
    const int count = m_rows.size();
    if (count <= m_shown)
        return;
    // Both ends of the range are inclusive: with 120 rows shown and 150 stored, rows 120 to 149
    // are announced. The early return above keeps the last index from falling below the first.
    beginInsertRows({}, m_shown, count - 1);
    m_shown = count;
    endInsertRows();
}

// A table has no child rows, so a valid parent gives 0. The count is m_shown and not the size of
// the store, which may already be ahead of it.
int ImportGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_shown; }

int ImportGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size()) + 1;
}

// Answers from the store on each call and keeps no copy of the rows. Roles that need no row are
// settled first, so asking for the alignment or an unused role does not fetch one.
QVariant ImportGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole)
        return {};
    const ImportRow row = m_rows.at(index.row());
    if (index.column() == 0)
        return row.number;
    // Grid column 1 is cell 0 of the row. A row with fewer cells than there are headers shows
    // empty text in the remaining columns.
    const int cell = index.column() - 1;
    if (cell >= row.cells.size())
        return QString();
    // A cell of several lines shows them on one, each line break as "↵".
    QString text = row.cells.at(cell);
    return text.replace(u'\n', QChar(0x21B5));
}

QVariant ImportGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return kImportNumberHeader;
    // Section 1 takes header 0, one less because of the number's column. A section past the list
    // gets an empty text.
    return section - 1 < m_headers.size() ? m_headers.at(section - 1) : QString();
}

// ---- the window ----

dlgImport::dlgImport(AdminEnvironment env, QWidget *parent)
    : QDialog(parent), m_env(std::move(env)), m_rows(std::make_unique<SimulatedRows>(core::cacheFolder()))
{
    setWindowTitle(kCaption);
    // The window deletes itself once closed, so it has to be created with new and not used by its
    // creator after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    labSlownik = new QLabel(QStringLiteral("Słownik"), this);
    cmbSlownik = new controls::DrvCombo(this);
    cmbSlownik->setCanbenull(true);
    cmbSlownik->setNullstring(QStringLiteral("(brak)"));
    labSlownik->setBuddy(cmbSlownik);
    auto *label1 = new QLabel(QStringLiteral("Plik tekstowy (txt, csv)"), this);
    txtPlik = new QLineEdit(this);
    label1->setBuddy(txtPlik);
    cmdPrzegladaj = new QPushButton(QStringLiteral("Przeglądaj..."), this);
    auto *label6 = new QLabel(QStringLiteral("Separator:"), this);
    rbPrzecinek = new QRadioButton(QStringLiteral("Przecinek"), this);
    rbSrednik = new QRadioButton(QStringLiteral("Średnik"), this);
    rbTabulator = new QRadioButton(QStringLiteral("Tabulator"), this);
    rbInny = new QRadioButton(QStringLiteral("Inny:"), this);
    txtSeparator = new QLineEdit(this);
    txtSeparator->setMaximumWidth(60);

    SSTab1 = new QTabWidget(this);
    // The build functions create cbRoznice, tabParam, cmbEncoding, cmdStop, cmdSymulacja and the
    // model, so they must run before the connections and the first UstawSlownik below.
    SSTab1->addTab(buildRemarks(), QStringLiteral("Uwagi - Przygotowanie pliku"));
    SSTab1->addTab(buildParameters(), QStringLiteral("Parametry importu"));
    SSTab1->addTab(buildSimulation(), QStringLiteral("Symulacja - Import"));
    SSTab1->setMinimumSize(760, 390);

    cbUsun = new QCheckBox(QStringLiteral("Usuń dane ze słownika przed importem"), this);
    // Matches cbRoznice, which buildParameters ticks before its signal is connected, so
    // applyDifferences does not run for that first tick. The two starting states have to be kept
    // in step by hand.
    cbUsun->setEnabled(false);
    cmdImport = new QPushButton(QStringLiteral("Importuj"), this);
    cmdImport->setEnabled(false);
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    // Together with the default set on cmdStop this keeps Enter from opening the file dialog,
    // starting the import or closing the window.
    for (QPushButton *button : {cmdPrzegladaj, cmdImport, cmdAnuluj})
        button->setAutoDefault(false);

    auto *top = new QGridLayout;
    top->addWidget(labSlownik, 0, 0);
    top->addWidget(cmbSlownik, 0, 1);
    top->addWidget(label1, 1, 0);
    top->addWidget(txtPlik, 1, 1);
    top->addWidget(cmdPrzegladaj, 1, 2);
    auto *separators = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{rbPrzecinek, rbSrednik, rbTabulator, rbInny, txtSeparator})
        separators->addWidget(w);
    separators->addStretch();
    top->addWidget(label6, 2, 0);
    top->addLayout(separators, 2, 1, 1, 2);
    top->setColumnStretch(1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(cbUsun);
    bottom->addStretch();
    bottom->addWidget(cmdImport);
    bottom->addWidget(cmdAnuluj);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(bottom);
    // Fixes the window at the size its layout asks for, which the minimum size of the tabs largely
    // decides.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The tabs turn from anywhere in the window, also from inside the parameter grid.
    ui::turnTabsFromAnywhere(this, SSTab1);
    connect(cmbSlownik, &controls::DrvCombo::valueChanged, this, &dlgImport::UstawSlownik);
    connect(cbRoznice, &QCheckBox::toggled, this, &dlgImport::applyDifferences);
    connect(cmdPrzegladaj, &QPushButton::clicked, this, &dlgImport::browse);
    connect(cmdSymulacja, &QPushButton::clicked, this, &dlgImport::Symulacja);
    // Only raises a flag. The simulation reads it after each line and ends itself, so the rows
    // read so far stay in the grid.
    connect(cmdStop, &QPushButton::clicked, this, [this] { m_stop = true; });
    connect(cmdImport, &QPushButton::clicked, this, &dlgImport::runImport);
    // The activated signal comes only from the user, so setting the combo in code does not count
    // as a choice. It also comes when the entry already shown is picked again, which lets the user
    // confirm a doubtful encoding.
    connect(cmbEncoding, &QComboBox::activated, this, &dlgImport::encodingChosen);
    connect(cmdAnuluj, &QPushButton::clicked, this, &dlgImport::reject);

    tabParam->setDatabase(m_env.database);
    rbPrzecinek->setChecked(true);
    // The first entry is chosen quietly and the dictionary laid out once, directly.
    cmbSlownik->AddEntry(kContractors, QStringLiteral("Kontrahenci"));
    {
        // Without this scope valueChanged could run UstawSlownik here and the direct call below
        // would lay everything out a second time.
        const controls::BlockClickScope quiet(*cmbSlownik);
        cmbSlownik->setValue(kContractors);
    }
    UstawSlownik();
}

QWidget *dlgImport::buildRemarks()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(wrappedLabel(
        QStringLiteral("1. Program importuje dane wyłącznie z plików tekstowych. Jedna linia (wiersz) w pliku tekstowym "
                       "odpowiada jednemu rekordowi importowanych danych. Dane w wierszu oddzielone są dowolnum znakiem "
                       "(separatorem). Znakiem separującym cześć dziesiętną w danych liczbowych jest kropka, można "
                       "stosować również przecinek, ale wtedy separatorem danych nie może być przecinek. Daty należy "
                       "umieszczać w formacie rrrr-mm-dd."),
        page));
    layout->addWidget(wrappedLabel(
        QStringLiteral("2. Karta Parametry, zawiera dane powiązane relacją z danymi słownikowymi. Dane te muszą być "
                       "wprowadzone do odpowiednich słownikow przed importem. Jeżeli importowane dane wymagają różnych "
                       "ustawień parametrów to import należy przeprowadzić porcjami, ustawiając parametry oddzielnie "
                       "dla każdej porcji danych."),
        page));
    layout->addWidget(wrappedLabel(
        QStringLiteral("3. Kolejność kolumn w importowanym pliku musi odpowiadać kolejności kolumn w tablicy symulacji "
                       "(karta: Symulacja - Import). W nawiasach kwadratowych, w nagłówkach kolumn podana została "
                       "maksymalna długość danych. Dane o większej długości zostaną obcięte. Kolumny oznaczone "
                       "gwiazdką muszą zawierać dane."),
        page));
    layout->addWidget(wrappedLabel(
        QStringLiteral("4. Przed importem danych musi zostać przeprowadzona symulacja. Tablica symulacji zawiera dane, "
                       "które zostaną umieszczone w słowniku. Przejście symulacji bez błędów odblokowuje przycisk "
                       "Importuj."),
        page));
    layout->addStretch();
    return page;
}

QWidget *dlgImport::buildParameters()
{
    auto *page = new QWidget;
    auto *label2 = new QLabel(QStringLiteral("Powiązane dane z innych słowników lub inne wymagane"), page);
    tabParam = new controls::DrvParam(page);
    tabParam->setCaptions(QStringLiteral("Parametr"), QStringLiteral("Wartość"));
    tabParam->horizontalHeader()->setStretchLastSection(true);
    tabParam->setColumnWidth(0, 260);
    cbRoznice = new QCheckBox(
        QStringLiteral("Importuj tylko różnice (rekordy o numerach zewnętrznych nie występujących w słowniku)"), page);
    cbRoznice->setChecked(true);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label2);
    layout->addWidget(tabParam, 1);
    layout->addWidget(cbRoznice);
    return page;
}

// Builds the simulation page. The model keeps a reference to the object m_rows points to, so that
// object may be cleared but must not be replaced while the model is in use.
QWidget *dlgImport::buildSimulation()
{
    auto *page = new QWidget;
    auto *labEncoding = new QLabel(QStringLiteral("Kodowanie pliku:"), page);
    cmbEncoding = new QComboBox(page);
    for (const ImportEncoding e : kImportEncodings)
        cmbEncoding->addItem(importEncodingName(e), int(e));
    labEncoding->setBuddy(cmbEncoding);
    m_model = new ImportGridModel(*m_rows, this);
    gridSym = new QTableView(page);
    gridSym->setModel(m_model);
    gridSym->verticalHeader()->hide();
    // One height for all rows, taken from the font. It suits data(), which folds a cell of several
    // lines into one.
    gridSym->verticalHeader()->setDefaultSectionSize(gridSym->fontMetrics().height() + 6);
    gridSym->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridSym->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridSym->setWordWrap(false);
    labLicznik = new QLabel(page);
    progress = new QProgressBar(page);
    progress->setTextVisible(false);
    progress->setMaximumHeight(labLicznik->fontMetrics().height());
    // A range of 0 to 0 would make the bar show an endless busy animation, so an idle bar gets 0
    // to 1 with the value 0.
    progress->setRange(0, 1);
    progress->setValue(0);
    cmdStop = new QPushButton(QStringLiteral("Przerwij"), page);
    cmdStop->setEnabled(false);
    // While a simulation runs, Enter can stop it; at other times this button is disabled and Enter
    // starts nothing.
    cmdStop->setDefault(true);
    cmdSymulacja = new QPushButton(QStringLiteral("Symuluj import danych"), page);
    cmdSymulacja->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addWidget(labLicznik, 1);
    row->addWidget(progress, 1);
    row->addWidget(cmdStop);
    row->addWidget(cmdSymulacja);
    labKodowanie = new QLabel(page);
    labKodowanie->setWordWrap(true);
    auto *encodingRow = new QHBoxLayout;
    encodingRow->addWidget(labEncoding);
    encodingRow->addWidget(cmbEncoding);
    encodingRow->addWidget(labKodowanie, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(encodingRow);
    layout->addWidget(gridSym, 1);
    layout->addLayout(row);
    return page;
}

QString dlgImport::slownik() const { return cmbSlownik->Value().toString(); }

ImportEncoding dlgImport::encoding() const { return ImportEncoding(cmbEncoding->currentData().toInt()); }

void dlgImport::encodingChosen()
{
    // The encoding chosen is kept: for the file simulated, which is read again in it, or for the
    // next file simulated, whose encoding is then not looked for.
    m_doubtful = false;
    // The path must still be the one whose encoding was settled. Symulacja then skips the search
    // for that path, so the encoding just picked stays in the combo. With another path typed in,
    // the choice waits in m_encodingChosen.
    if (!m_running && !m_encodingFile.isEmpty() && m_encodingFile == txtPlik->text()) {
        m_chosenByHand = true;
        Symulacja();
    } else {
        m_encodingChosen = true;
    }
}

// Lays out the window for the chosen dictionary and drops whatever was simulated. It does nothing
// during a simulation, whose rows are being written to the same store.
void dlgImport::UstawSlownik()
{
    if (m_running)
        return;
    tabParam->setRows(1);
    // This takes the rows out of the grid before the next line empties their store.
    m_model->setColumns({});
    m_rows->clear();
    cmdImport->setEnabled(false);
    if (slownik().isEmpty()) {
        cbRoznice->hide();
        return;
    }
    if (slownik() == kContractors) {
        try {
            // ImportKontrahentow reads these parameters by position: 1 is the group, 2 the form of
            // payment and 3 the identifier. A row added or moved here has to be followed there.
            tabParam->RowAdd(QStringLiteral("Grupa kontrahentów"), QStringLiteral("indgrk"), QStringLiteral("COMBO"),
                             QVariant(), QStringLiteral("NUMBER"), 0, QStringLiteral("indgrk"),
                             QStringLiteral("SELECT Indgko, Nazwa FROM swgko ORDER BY Nazwa"), QString());
            tabParam->RowAdd(QStringLiteral("Preferowana forma płatności"), QStringLiteral("indfpl"),
                             QStringLiteral("COMBO"), QVariant(), QStringLiteral("NUMBER"), 0, QStringLiteral("indfpl"),
                             QStringLiteral("SELECT Indfpl, Nazwa FROM swfpl ORDER BY Nazwa"), QStringLiteral("(brak)"));
            // The contractor editor's code of the statistical number is "REGON".
            tabParam->RowAdd(QStringLiteral("Identyfikator"), QStringLiteral("symide"), QStringLiteral("COMBO"),
                             QVariant(), QStringLiteral("TEXT"), 0, QStringLiteral("symide"),
                             QStringLiteral("LIST NIP;NIP|REGON;Regon|PESEL;PESEL"), QStringLiteral("(brak)"));
        } catch (const std::exception &) {
            // A failure leaves out the parameter rows not yet added, but the grid columns below
            // are still laid out.
            if (m_env.errorShow)
                m_env.errorShow(kCaption + QStringLiteral(":UstawSlownik"));
        }
        QStringList headers;
        const QList<ImportColumn> columns = contractorImportColumns();
        for (const ImportColumn &c : columns)
            headers.append(c.header);
        m_model->setColumns(headers);
        // Each column is as wide as its header's text at least.
        const QHeaderView *header = gridSym->horizontalHeader();
        gridSym->setColumnWidth(0, ui::twipsToPixels(kImportNumberWidth));
        fitNumberColumn();
        for (int i = 0; i < columns.size(); ++i)
            gridSym->setColumnWidth(i + 1,
                                    std::max(ui::twipsToPixels(columns.at(i).width), header->sectionSizeHint(i + 1)));
        cbRoznice->show();
    }
}

void dlgImport::fitNumberColumn()
{
    // The column shows the highest number whole ("12345", where it showed "1…"): as wide as its
    // cell needs and the grid line beside it.
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    // The last row stands for the widest number, as rows are shown in the order they were added.
    // The column is only widened, so a width the user has enlarged is kept.
    const int needed = gridSym->sizeHintForIndex(m_model->index(rows - 1, 0)).width() + (gridSym->showGrid() ? 1 : 0);
    if (gridSym->columnWidth(0) < needed)
        gridSym->setColumnWidth(0, needed);
}

// Importing only differences and emptying the dictionary first exclude each other. Ticking the one
// clears and locks the other; unticking it only unlocks cbUsun and leaves the tick to the user.
void dlgImport::applyDifferences()
{
    if (cbRoznice->isChecked()) {
        cbUsun->setChecked(false);
        cbUsun->setEnabled(false);
    } else {
        cbUsun->setEnabled(true);
    }
}

QString dlgImport::separator() const
{
    if (rbTabulator->isChecked())
        return QStringLiteral("\t");
    if (rbSrednik->isChecked())
        return QStringLiteral(";");
    // The text is taken as typed and may be empty, which Symulacja refuses before it opens the
    // file.
    if (rbInny->isChecked())
        return txtSeparator->text();
    return QStringLiteral(",");
}

void dlgImport::inform(const QString &text)
{
    if (m_env.dialogs)
        m_env.dialogs->message(text, QString(), ui::Buttons::Ok, ui::Icon::Information);
}

// No is the default button, and without a dialog service the answer is no as well, so nothing is
// written or deleted unconfirmed.
bool dlgImport::ask(const QString &text)
{
    return m_env.dialogs
        && m_env.dialogs->message(text, QString(), ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No)
        == ui::Button::Yes;
}

void dlgImport::browse()
{
    if (!m_env.dialogs)
        return;
    const QString start = txtPlik->text().isEmpty() ? QString() : QFileInfo(txtPlik->text()).absolutePath();
    const std::optional<QString> chosen = m_env.dialogs->openFileName(
        QStringLiteral("Wskaż plik importowanych danych"), start, QStringLiteral("*.csv"),
        QStringLiteral("Pliki csv (*.csv)|*.csv|Pliki tekstowe (*.txt)|*.txt|Wszystkie pliki(*.*)|*.*"));
    // A cancelled dialog leaves the path already entered as it was.
    if (chosen && !chosen->isEmpty())
        txtPlik->setText(*chosen);
}

// Without a row the label keeps its text. The column shown is one less than the row's used count,
// so 5 gives "kolumna: 4".
void dlgImport::showCounter(const ImportRow *last)
{
    if (last)
        labLicznik->setText(QStringLiteral("Symulacja importu, wiersz: ") + QString::number(last->number)
                            + QStringLiteral(", kolumna: ") + QString::number(last->used - 1));
}

// Checks the separator and the file before it changes anything, so a refusal leaves the grid and
// the import button as they were. After that it locks the controls, parses the file while letting
// events through, and decides by the outcome whether the import may follow.
void dlgImport::Symulacja()
{
    if (m_running)
        return;
    const QString sep = separator();
    if (sep.isEmpty()) {
        inform(QStringLiteral("Nieokreślany separator danych pliku importu. Wskaż separator i spróbuj ponownie"));
        txtPlik->setFocus();
        return;
    }
    // The path is copied because the field stays editable while events are let through during the
    // run.
    const QString path = txtPlik->text();
    QFile file;
    // The file is read a line at a time, whatever its size.
    const db::ReadStatus opened = db::openForReading(file, path, db::kAnySize);
    // These three results have a message of their own that gives the reason. Other failures are
    // reported below as a missing file.
    if (opened == db::ReadStatus::Refused || opened == db::ReadStatus::NotAFile || opened == db::ReadStatus::NoProc) {
        inform(db::readFailureMessage(path, opened, db::kAnySize));
        txtPlik->setFocus();
        return;
    }
    if (opened != db::ReadStatus::Read) {
        inform(QStringLiteral("Brak pliku importu. Wskaż plik z danymi do importu i spróbuj ponownie"));
        txtPlik->setFocus();
        return;
    }
    // The path alone decides this. Simulating the same path again keeps the encoding in the combo,
    // which is how a choice made by hand survives the second run.
    if (path != m_encodingFile) {
        // The encoding is decided for the whole file; a choice made before is kept, and the window
        // says what the file tells where it differs.
        {
            ui::BusyCursor busy;
            m_found = findImportEncoding(file);
        }
        m_chosenByHand = m_encodingChosen;
        m_doubtful = !m_chosenByHand && m_found.doubtful;
        if (!m_chosenByHand)
            cmbEncoding->setCurrentIndex(cmbEncoding->findData(int(m_found.encoding)));
        // The choice is spent on this file, so the next new path is searched for its encoding
        // again.
        m_encodingChosen = false;
        m_encodingFile = path;
    }
    const ImportEncoding readAs = encoding();
    // An empty file counts as one byte, so the progress calculation below does not divide by zero.
    const qint64 size = std::max<qint64>(1, file.size());

    m_model->clear();
    m_rows->clear();
    // The counter tells of this simulation alone: nothing until it gives a row.
    labLicznik->clear();
    cmdImport->setEnabled(false);
    cmdStop->setEnabled(true);
    cmdSymulacja->setEnabled(false);
    cmbSlownik->setEnabled(false);
    cmbEncoding->setEnabled(false);
    m_stop = false;
    // Set before any event is let through. From here on Symulacja, UstawSlownik and runImport
    // return at once, and reject only asks for a stop.
    m_running = true;
    constexpr int kSteps = 1000;
    progress->setRange(0, kSteps);
    progress->setValue(0);

    // Only the number and the used count are filled in, enough for the counter without copying the
    // cells.
    ImportRow last;
    QElapsedTimer timer;
    timer.start();
    // The rows are announced first, because the column is fitted to the last row the model shows
    // and the scrolling needs the new end of the grid.
    const auto flush = [this] {
        m_model->showAdded();
        fitNumberColumn();
        gridSym->scrollToBottom();
    };
    SimulationHooks hooks;
    db::Database *database = m_env.database;
    // The hook is set only for contractors with the differences box ticked and a database at hand;
    // otherwise it stays unset. The box is read once, at the start of the run.
    if (cbRoznice->isChecked() && slownik() == kContractors && database)
        hooks.SprawdzRoznice = [database](const QString &number) { return admin::SprawdzRoznice(*database, number); };
    hooks.rowAdded = [this, &last](const ImportRow &row) {
        m_rows->append(row);
        last.number = row.number;
        last.used = row.used;
    };
    hooks.afterLine = [&](int, qint64 bytesRead) {
        if (timer.elapsed() >= kEventsEveryMs) {
            flush();
            // Progress goes by bytes, as the number of lines is not known beforehand: 500,000 of
            // 2,000,000 bytes gives 250 of 1000 steps.
            progress->setValue(int(std::min<qint64>(kSteps, bytesRead * kSteps / size)));
            showCounter(last.number > 0 ? &last : nullptr);
            QCoreApplication::processEvents();
            timer.restart();
        }
        // Read after processEvents, so a click on Stop or Cancel handled just above takes effect
        // at this very line.
        return m_stop;
    };
    SimulationResult result;
    try {
        result = admin::Symulacja(file, readAs, sep, hooks, &m_found);
    } catch (const FolderRefused &refused) {
        if (m_env.dialogs)
            m_env.dialogs->message(refused.why(), QString(), ui::Buttons::Ok, ui::Icon::Warning);
        // An interrupted run counts as incomplete, which keeps the import disabled, while the rows
        // stored before it remain visible.
        result.complete = false;
    } catch (const std::exception &) {
        if (m_env.errorShow)
            m_env.errorShow(kCaption + QStringLiteral(":Symulacja"));
        result.complete = false;
    }
    file.close();
    m_simulated = result;
    m_simulatedEncoding = readAs;
    // Shows the rows added since the last timed flush; a short file may not have had one at all.
    flush();
    progress->setValue(result.complete ? progress->maximum() : progress->value());
    showCounter(last.number > 0 ? &last : nullptr);
    m_running = false;
    // A page in doubt is the user's to choose before anything is stored.
    cmdImport->setEnabled(result.complete && !m_doubtful);
    cmdStop->setEnabled(false);
    cmdSymulacja->setEnabled(true);
    cmbSlownik->setEnabled(true);
    cmbEncoding->setEnabled(true);
    applyDifferences();
    // Cancel was pressed during the run. QDialog::reject closes the window directly, and the notes
    // and messages below are skipped.
    if (m_closeWhenDone) {
        QDialog::reject();
        return;
    }
    labKodowanie->setText(encodingNote(m_found, readAs, m_chosenByHand));
    // The remarks are gathered so that the user gets one message box for the run, and none when
    // there is nothing to say.
    QStringList told;
    if (m_doubtful)
        told << doubtfulPageMessage(m_found);
    else if (m_chosenByHand && !result.notUtf16)
        told << otherEncodingMessage(m_found, readAs);
    told.removeAll(QString());
    if (const QString skipped = skippedLinesMessage(result, readAs); !skipped.isEmpty())
        told << skipped;
    if (!told.isEmpty())
        inform(told.join(u'\n'));
}

// Asks for confirmation and passes on to the import of the chosen dictionary. ImportKontrahentow
// does not ask this question itself, so a direct call goes without it.
void dlgImport::runImport()
{
    if (m_running)
        return;
    if (!ask(QStringLiteral("Dane z tablicy symulacji zostaną wczytane do słownika: ") + cmbSlownik->ItemText()
             + QStringLiteral(". Wczytać dane?")))
        return;
    if (slownik() == kContractors)
        ImportKontrahentow();
}

void dlgImport::ImportKontrahentow()
{
    ImportParameters params;
    params.indgko = tabParam->Value(1);
    // The group is required. An unset value, a null and an empty text all count as no group
    // chosen.
    if (!params.indgko.isValid() || params.indgko.isNull() || params.indgko.toString().isEmpty()) {
        inform(importNoGroupMessage());
        return;
    }
    params.indfpl = tabParam->Value(2);
    params.symIde = tabParam->Value(3);
    params.usun = cbUsun->isChecked();
    // Deleting the present data needs a second consent beyond the one in runImport; a refusal ends
    // the whole import, not just the deletion.
    if (params.usun
        && !ask(QStringLiteral("Usunąć przed importem dane ze słownika: ") + cmbSlownik->ItemText() + u'?'))
        return;
    if (!m_env.database)
        return;
    params.userSymbol = m_env.userSymbol;
    // The clock of the environment has to be set by the time an import runs.
    params.today = m_env.clock->today();
    QElapsedTimer timer;
    timer.start();
    params.progress = [this, &timer](int done, int total) {
        // Reports closer together than 50 ms are dropped, except the last one: 300 of 1000 may be
        // skipped, 1000 of 1000 is drawn, so the bar ends full.
        if (timer.elapsed() < kEventsEveryMs && done < total)
            return;
        progress->setRange(0, std::max(1, total));
        progress->setValue(done);
        labLicznik->setText(QStringLiteral("Import danych, rekord: ") + QString::number(done));
        // Only drawing: the window takes no input while the rows are written.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        timer.restart();
    };
    ImportResult result;
    {
        ui::BusyCursor busy;
        result = admin::ImportKontrahentow(*m_env.database, *m_rows, params);
    }
    switch (result.outcome) {
    case ImportResult::Outcome::NoGroup:
        inform(importNoGroupMessage());
        return;
    case ImportResult::Outcome::Failed:
        // Nothing was reported as stored, so the rows and the enabled import button stay for
        // another try.
        return;
    case ImportResult::Outcome::Stored:
        break;
    }
    // The last simulation is passed along so that the message can name the lines it left out,
    // which the stored rows alone do not tell.
    inform(importResultMessage(result, m_simulated, m_simulatedEncoding));
    if (m_env.refreshList)
        m_env.refreshList(QStringLiteral("karSWKON"));
    // The rows are now in the dictionary. Another simulation is needed before the button works
    // again, so the same rows are not stored twice by a repeated click.
    cmdImport->setEnabled(false);
}

void dlgImport::reject()
{
    // A running simulation ends first; the window closes when it has.
    if (m_running) {
        // The simulation's loop is still using this window's widgets and rows, so closing is left
        // to the end of Symulacja, which sees m_closeWhenDone.
        m_stop = true;
        m_closeWhenDone = true;
        return;
    }
    QDialog::reject();
}

}  // namespace kv::admin
