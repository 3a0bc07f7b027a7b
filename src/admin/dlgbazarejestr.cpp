/*
 * Shows the databases held in the settings registry with a tick for each, and edits the
 * maintenance settings of the current one. Loading runs in a fixed order: the rows, then the
 * current entry's settings, then the programs found in its file. Ticks are stored as soon as they
 * change, while edited settings wait for a row change or for OK. m_rows, m_ticks and the list
 * widget share one index and are rebuilt together in OdczytListy. m_shown names the entry whose
 * values fill the fields, which for a moment during a row change is not the current row.
 */
#include "admin/dlgbazarejestr.h"

#include "core/base_list.h"
#include "core/program_info.h"
#include "lists/form_helpers.h"
#include "platform/controls/drvclick.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "schema/structure.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv::admin {

namespace {

const QString kCaption = QStringLiteral("Podręczna lista baz");

}  // namespace

dlgBazaRejestr::dlgBazaRejestr(AdminEnvironment env, QWidget *parent) : QDialog(parent), m_env(std::move(env))
{
    setWindowTitle(kCaption);
    // Qt deletes the window once it closes, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    lbBazy = new controls::DrvListCheck(this);
    lbBazy->setMinimumWidth(220);
    lstProgramy = new QListWidget(this);
    lstProgramy->setMaximumHeight(90);
    auto *programs = new QLabel(QStringLiteral("Struktury danych dla programów"), this);
    programs->setBuddy(lstProgramy);

    tabWlas = new QTabWidget(this);
    tabWlas->addTab(buildGeneral(), QStringLiteral("&Ogólne"));
    m_replicaTab = tabWlas->addTab(buildReplica(), QStringLiteral("&Replika bazy"));
    // Stays hidden until OdczytProgramyBazy finds a matching program in the current database.
    tabWlas->setTabVisible(m_replicaTab, false);
    labNieAktywna = new QLabel(QStringLiteral("Wskazanie do bazy nieaktywne. Baza nie będzie otwierana przy "
                                              "uruchamianiu programów pakietu Welkar Firma."),
                               this);
    labNieAktywna->setWordWrap(true);
    labNieAktywna->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    labNieAktywna->hide();

    cmdDodaj = new QPushButton(QStringLiteral("&Dodaj"), this);
    cmdUsun = new QPushButton(QStringLiteral("&Usuń"), this);
    cmdZapisz = new QPushButton(QStringLiteral("&OK"), this);
    cmdZamknij = new QPushButton(QStringLiteral("Anuluj"), this);
    // Enter means OK. An auto-default button would take Enter over while it had the focus, so the
    // other three give that up.
    cmdZapisz->setDefault(true);
    for (QPushButton *b : {cmdDodaj, cmdUsun, cmdZamknij})
        b->setAutoDefault(false);

    auto *left = new QVBoxLayout;
    left->addWidget(lbBazy, 1);
    left->addWidget(programs);
    left->addWidget(lstProgramy);
    auto *right = new QVBoxLayout;
    right->addWidget(labNieAktywna);
    right->addWidget(tabWlas, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 2);
    top->addLayout(right, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdDodaj);
    buttons->addWidget(cmdUsun);
    buttons->addStretch();
    buttons->addWidget(cmdZapisz);
    buttons->addWidget(cmdZamknij);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(lbBazy, &QListWidget::currentRowChanged, this, &dlgBazaRejestr::rowChanged);
    connect(lbBazy, &controls::DrvListCheck::valueChanged, this, &dlgBazaRejestr::ticksChanged);
    connect(cmdDodaj, &QPushButton::clicked, this, &dlgBazaRejestr::addDatabase);
    connect(cmdUsun, &QPushButton::clicked, this, &dlgBazaRejestr::Usun);
    connect(cmdZapisz, &QPushButton::clicked, this, [this] {
        ZapiszParametry();
        accept();
    });
    // Cancel drops just the pending edits of the entry on show: ticks, added and removed entries,
    // and settings written by an earlier row change are already stored.
    connect(cmdZamknij, &QPushButton::clicked, this, &QDialog::reject);

    // Comes last because the load touches widgets on both tab pages.
    fill();
}

dlgBazaRejestr::~dlgBazaRejestr() = default;

QWidget *dlgBazaRejestr::buildGeneral()
{
    auto *page = new QWidget;
    txtFolderBazy = new QLineEdit(page);
    txtFolderBazy->setReadOnly(true);
    lists::ControlEnable(*txtFolderBazy, false, m_env.readOnlyBackground);
    // Enabled again after ControlEnable, so that the path can still be selected and copied
    // although the field is read-only.
    txtFolderBazy->setEnabled(true);
    boxes = std::make_unique<MaintenanceBoxes>(page, QString(), m_env.readOnlyBackground);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Plik bazy"), page));
    layout->addWidget(txtFolderBazy);
    layout->addWidget(boxes->fraArchiw);
    layout->addWidget(boxes->fraDefrag);
    layout->addStretch();
    // clicked comes from the user and not from setChecked, so showing an entry does not put the
    // default folder in. A folder already entered is kept.
    connect(boxes->cbKopia, &QCheckBox::clicked, this, [this] {
        if (boxes->txtKopiaFolder->Text().isEmpty())
            boxes->txtKopiaFolder->setText(m_env.archiveFolder);
    });
    connect(boxes->txtKopiaFolder, &controls::DrvClick::buttonClicked, this,
            [this] { browse(boxes->txtKopiaFolder); });
    return page;
}

QWidget *dlgBazaRejestr::buildReplica()
{
    auto *page = new QWidget;
    auto *frame = new QGroupBox(page);
    cbReplika = new QCheckBox(QStringLiteral("Twórz replikę bazy na dysku lokalnym komputera"), frame);
    txtReplikaFolder = new controls::DrvClick(frame);
    txtReplikaFolder->setToolbuttext(QStringLiteral("Przeglądaj..."));
    cbRepAutoOtworz = new QCheckBox(QStringLiteral("Otwieraj replikę, gdy baza jest niedostępna"), frame);
    cbRepAutoZapis = new QCheckBox(QStringLiteral("Automatycznie twórz replikę bazy podczas zamykania programu"), frame);
    cbRepAutoZapisPot = new QCheckBox(QStringLiteral("Wymagaj potwierdzenia operacji"), frame);
    cbRepAutoAktual = new QCheckBox(
        QStringLiteral("Automatycznie aktualizuj bazę danymi z repliki podczas uruchamiania programu "), frame);
    cbRepAutoAktualPot = new QCheckBox(QStringLiteral("Wymagaj potwierdzenia operacji"), frame);
    auto *grid = new QGridLayout(frame);
    grid->addWidget(cbReplika, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Utwórz replikę w folderze"), frame), 1, 0, 1, 2);
    grid->addWidget(txtReplikaFolder, 2, 0, 1, 2);
    grid->addWidget(cbRepAutoOtworz, 3, 0, 1, 2);
    grid->addWidget(cbRepAutoZapis, 4, 0, 1, 2);
    grid->addWidget(cbRepAutoZapisPot, 5, 1);
    grid->addWidget(cbRepAutoAktual, 6, 0, 1, 2);
    grid->addWidget(cbRepAutoAktualPot, 7, 1);
    grid->setColumnMinimumWidth(0, 20);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(frame);
    layout->addStretch();
    // These three boxes decide whether other controls are available; the rest have nothing
    // depending on them.
    for (QCheckBox *box : {cbReplika, cbRepAutoZapis, cbRepAutoAktual})
        connect(box, &QCheckBox::toggled, this, &dlgBazaRejestr::replicaRule);
    connect(txtReplikaFolder, &controls::DrvClick::buttonClicked, this, [this] { browse(txtReplikaFolder); });
    replicaRule();
    return page;
}

// Changes what is enabled and leaves the ticks alone. With cbReplika and cbRepAutoZapis ticked and
// cbRepAutoAktual not, cbRepAutoZapisPot is available and cbRepAutoAktualPot is not; unticking
// cbReplika disables everything below it.
void dlgBazaRejestr::replicaRule()
{
    const bool on = cbReplika->isChecked();
    lists::ControlEnable(*txtReplikaFolder, on, m_env.readOnlyBackground);
    txtReplikaFolder->setEnabled(on);
    for (QCheckBox *box : {cbRepAutoAktual, cbRepAutoOtworz, cbRepAutoZapis})
        box->setEnabled(on);
    cbRepAutoAktualPot->setEnabled(on && cbRepAutoAktual->isChecked());
    cbRepAutoZapisPot->setEnabled(on && cbRepAutoZapis->isChecked());
}

// The dialog starts from the folder in the box. When it returns no folder, the text stays as it
// was.
void dlgBazaRejestr::browse(controls::DrvClick *box)
{
    if (const std::optional<QString> folder = m_env.dialogs->folder(QStringLiteral("Wybierz folder"), box->Text()))
        box->setText(*folder);
}

// Gives a row that is a valid index into m_rows, or -1 when nothing is current or the widget's row
// has no counterpart there. Callers index m_rows without another check.
int dlgBazaRejestr::currentRow() const
{
    const int row = lbBazy->currentRow();
    return row >= 0 && row < m_rows.size() ? row : -1;
}

void dlgBazaRejestr::fill()
{
    ui::BusyCursor busy;
    {
        // Blocked across both reads so that rowChanged cannot write or read an entry halfway
        // through. The blocker inside OdczytListy puts back this blocked state when it ends, so
        // nesting them is harmless.
        const QSignalBlocker block(lbBazy);
        OdczytListy();
        OdczytParametry();
    }
    const int row = currentRow();
    // rowChanged did not run because of the blocker, so the programs are listed here.
    OdczytProgramyBazy(row >= 0 ? m_rows.at(row).path : QString());
}

void dlgBazaRejestr::OdczytListy()
{
    const QSignalBlocker block(lbBazy);
    m_rows = m_env.registry ? readKnownDatabases(*m_env.registry) : QList<KnownDatabase>();
    lbBazy->Clear();
    QString ticked;
    int current = -1;
    m_ticks.clear();
    // The last active entry becomes current. With rows A active, B inactive and C active, ticked
    // ends as "A;C;" (by path) and current as 2; with none active, current stays -1 and nothing is
    // selected.
    for (int i = 0; i < m_rows.size(); ++i) {
        lbBazy->AddEntry(m_rows.at(i).path, m_rows.at(i).name);
        m_ticks.append(m_rows.at(i).active);
        if (m_rows.at(i).active) {
            ticked += m_rows.at(i).path + u';';
            current = i;
        }
    }
    lbBazy->setValue(ticked);
    lbBazy->setCurrentRow(current);
    if (current < 0)
        lbBazy->clearSelection();
}

void dlgBazaRejestr::OdczytParametry()
{
    const int row = currentRow();
    if (row < 0 || !m_env.registry)
        return;
    ui::BusyCursor busy;
    const KnownDatabase &entry = m_rows.at(row);
    // From here on the fields belong to this entry, and ZapiszParametry writes to this name.
    m_shown = entry.name;
    txtFolderBazy->setText(entry.path);
    const EntrySettings values = readEntrySettings(*m_env.registry, entry.name);
    boxes->show(values, m_env.archiveFolder);
    // The replica values stay as they are: replicas are not made by this program.
    replicaRule();
    // Keeps both the stored values and what the boxes give back straight after showing them, so
    // that a later write can tell a user's edit from a difference that the display itself made.
    m_shownSettings = {values, boxes->values()};
}

// Writes to the entry named by m_shown and not to the current row, which may already be the next
// one. With nothing on show or no registry it does nothing.
void dlgBazaRejestr::ZapiszParametry()
{
    if (m_shown.isEmpty() || !m_env.registry)
        return;
    // What the user changed, and only that, over what another copy of the program saved since the
    // window showed the entry only on a Yes.
    writeShownEntrySettings(*m_env.registry, m_shown, boxes->values(), m_shownSettings, false, [this] {
        return m_env.dialogs->message(entrySettingsSavedQuestion(), windowTitle(), ui::Buttons::YesNo, ui::Icon::Question,
                                      ui::Button::No)
               == ui::Button::Yes;
    });
}

void dlgBazaRejestr::rowChanged()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const bool active = lbBazy->item(row)->checkState() == Qt::Checked;
    tabWlas->setVisible(active);
    labNieAktywna->setVisible(!active);
    // The order matters: the write needs m_shown and the fields of the entry being left, and
    // OdczytParametry replaces both.
    ZapiszParametry();
    OdczytParametry();
    OdczytProgramyBazy(m_rows.at(row).path);
}

void dlgBazaRejestr::ticksChanged()
{
    if (!m_env.registry)
        return;
    // The handler is not told which row changed, so it compares them with m_ticks. If m_ticks is
    // {true, false} and the second row is now ticked, just row 1 is written.
    for (int i = 0; i < m_rows.size() && i < lbBazy->count(); ++i) {
        const bool ticked = lbBazy->item(i)->checkState() == Qt::Checked;
        if (ticked != m_ticks.at(i)) {
            m_ticks[i] = ticked;
            setEntryActive(*m_env.registry, m_rows.at(i).name, ticked);
        }
    }
}

// Tries the file without asking first. If the password is refused, checkDatabase gets a chance to
// obtain it and the file is read again with the result.
void dlgBazaRejestr::OdczytProgramyBazy(const QString &path)
{
    if (path.isEmpty())
        return;
    lstProgramy->clear();
    ui::BusyCursor busy;
    bool wrongPassword = false;
    std::optional<QStringList> programs = databasePrograms(path, QString(), &wrongPassword);
    if (!programs && wrongPassword && m_env.checkDatabase) {
        QString password;
        // Gives the normal cursor back before a check that may put a question to the user.
        busy.restore();
        if (m_env.checkDatabase(path, password))
            programs = databasePrograms(path, password);
    }
    // With no programs read, the list stays empty and the replica tab keeps its previous
    // visibility.
    if (!programs || programs->isEmpty())
        return;
    lstProgramy->addItems(*programs);
    bool projects = false;
    // One program beginning with "Projekty w. " is enough to show the replica tab, unless
    // "Replika" occurs somewhere in the path, folder names included. Both tests are
    // case-sensitive.
    for (const QString &p : *programs)
        projects = projects || p.startsWith(QStringLiteral("Projekty w. "));
    tabWlas->setTabVisible(m_replicaTab, projects && !path.contains(QStringLiteral("Replika")));
}

// Returns an empty path when no file is chosen, when the file is not a database path or when the
// check fails, so the caller has one case to test.
QString dlgBazaRejestr::WskazBaze()
{
    const QString extension = QString::fromUtf16(schema::kDatabaseExtension);
    const std::optional<QString> file = m_env.dialogs->openFileName(
        QStringLiteral("Wskaż bazę danych programu"), m_env.databaseFolder, QStringLiteral("*") + extension,
        QStringLiteral("Baza danych ") + core::programTitle() + QStringLiteral(" (*") + extension +
            QStringLiteral(")|*") + extension);
    if (!file || !core::isDatabasePath(*file))
        return {};
    QString password;
    if (m_env.checkDatabase && !m_env.checkDatabase(*file, password))
        return {};
    return *file;
}

void dlgBazaRejestr::addDatabase()
{
    const QString path = WskazBaze();
    if (path.isEmpty() || !m_env.registerDatabase)
        return;
    ui::BusyCursor busy;
    m_env.registerDatabase(core::baseShortName(path), path);
    // Rereads the rows alone. Going through fill() would load settings over edits that are still
    // pending in the fields.
    OdczytListy();
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).path == path) {
            lbBazy->setCurrentRow(i);  // as any row change: the shown entry is written first
            break;
        }
    }
}

void dlgBazaRejestr::Usun()
{
    const int row = currentRow();
    if (row < 0 || !m_env.registry)
        return;
    // A copy, because fill() replaces m_rows.
    const QString name = m_rows.at(row).name;
    if (m_env.dialogs->message(QStringLiteral("Wskazanie do bazy: ") + name +
                                   QStringLiteral(" zostanie usunięte z podręcznej listy baz programu. Usunąć "
                                                  "wskazanie do bazy danych?"),
                               core::programTitle(), ui::Buttons::YesNo, ui::Icon::Question,
                               ui::Button::No) != ui::Button::Yes)
        return;
    removeEntry(*m_env.registry, name);
    // Otherwise a later write could store settings under the removed name again.
    if (name == m_shown)
        m_shown.clear();
    fill();
}

}  // namespace kv::admin
