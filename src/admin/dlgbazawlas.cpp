/*
 * Builds and runs the properties window of one database: its name, size and path, the program
 * structures in it, read-only mode and password, and the settings for copying and defragmenting.
 * The constructor takes the host, builds the tabs, then fills them, and the handlers work on that
 * same host through its callbacks. Settings and the read-only box are applied only by "OK",
 * settings first; a rename, a password change and a copy act at once, so "Anuluj" does not undo
 * them. After a rename the host is taken again, because name and path have changed.
 */
#include "admin/dlgbazawlas.h"

#include "admin/known_databases.h"
#include "core/maintenance.h"
#include "lists/form_helpers.h"
#include "platform/controls/drvclick.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv::admin {

namespace {

QLineEdit *lockedBox(QWidget *parent, const QString &readOnlyBackground)
{
    auto *box = new QLineEdit(parent);
    box->setReadOnly(true);
    lists::ControlEnable(*box, false, readOnlyBackground);
    return box;
}

// The label is created in the buddy's parent, so the buddy must already have its page when this is
// called.
QLabel *labelFor(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text, buddy->parentWidget());
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// Divides by 1024 twice and keeps two decimals. QString::number writes a point whatever the
// locale, so it is replaced by a comma: 1572864 bytes give "1,50".
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 2).replace(u'.', u',');
}

dlgBazaWlas::dlgBazaWlas(AdminEnvironment env, QWidget *parent) : QDialog(parent), m_env(std::move(env))
{
    // Qt deletes the dialog when it closes, so it must be created with new, and its pointer must
    // not be used after accept or reject.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Must run before the boxes are filled below: they read the name and path from the host and
    // dereference its read-only flag and password.
    takeHost();

    tabBazaWlas = new QTabWidget(this);
    tabBazaWlas->addTab(buildGeneral(), QStringLiteral("&Ogólne"));
    tabBazaWlas->addTab(buildSecurity(), QStringLiteral("&Zabezpieczenia"));
    // Has to exist before the next two tabs are built, since buildCopy and buildDefragmentation
    // each move one of its frames onto their page.
    boxes = std::make_unique<MaintenanceBoxes>(this, QStringLiteral(" przy starcie programu"), m_env.readOnlyBackground);
    tabBazaWlas->addTab(buildCopy(), QStringLiteral("&Kopia bazy"));
    tabBazaWlas->addTab(buildDefragmentation(), QStringLiteral("&Defragmentacja"));
    // Replicas are not made by this program: their tab is not offered.

    cmbOk = new QPushButton(QStringLiteral("OK"), this);
    cbAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    cmbOk->setDefault(true);
    // An auto-default button becomes the default one while it has focus. Switching that off here
    // and on the command buttons of the tabs keeps Enter with "OK".
    cbAnuluj->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmbOk);
    buttons->addWidget(cbAnuluj);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabBazaWlas, 1);
    layout->addLayout(buttons);

    // Both steps must succeed for the window to close. When the settings are saved but the access
    // change returns false, the window stays open and the saved settings stay written.
    connect(cmbOk, &QPushButton::clicked, this, [this] {
        if (!ZapiszParametry())
            return;
        if (DostepZmiana())
            accept();
    });
    connect(cbAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdZmienNazwe, &QPushButton::clicked, this, &dlgBazaWlas::renameDatabase);
    connect(cmdHaslo, &QPushButton::clicked, this, &dlgBazaWlas::HasloZmiana);
    connect(cmdKopiuj, &QPushButton::clicked, this, [this] { copyNow(false); });
    connect(cmbDefrag, &QPushButton::clicked, this, [this] { copyNow(true); });
    // A cancelled folder choice gives no value and leaves the box as it was.
    connect(boxes->txtKopiaFolder, &controls::DrvClick::buttonClicked, this, [this] {
        if (const std::optional<QString> folder =
                m_env.dialogs->folder(QStringLiteral("Wybierz folder"), boxes->txtKopiaFolder->Text()))
            boxes->txtKopiaFolder->setText(*folder);
    });

    ui::BusyCursor busy;
    cbTylkoOdczyt->setChecked(*m_host.readOnly);
    // Must be set before OdczytParametry, which finds the settings by entryName, that is by the
    // text of this box.
    txtNazwaBazy->setText(m_host.name);
    txtSciezkaBazy->setText(m_host.path);
    OdczytRozmiar();
    OdczytProgramy();
    HasloStan();
    OdczytParametry();
}

dlgBazaWlas::~dlgBazaWlas() = default;

// Fetches the open database from the environment and makes sure that both pointers in the host can
// be dereferenced. It is called by the constructor and again after a rename, when the old copy of
// the host would still carry the former name and path.
void dlgBazaWlas::takeHost()
{
    if (m_env.openDatabase)
        m_host = m_env.openDatabase(this);
    // A host without its own password or read-only flag gets the dialog's members, so the other
    // methods read both without a null check.
    if (!m_host.password)
        m_host.password = &m_password;
    if (!m_host.readOnly)
        m_host.readOnly = &m_readOnly;
    setWindowTitle(QStringLiteral("Właściwości: ") + m_host.name);
}

QWidget *dlgBazaWlas::buildGeneral()
{
    // The page has no parent yet; addTab in the constructor gives it one, and with it an owner.
    // The other build methods rely on the same.
    auto *page = new QWidget;
    txtNazwaBazy = lockedBox(page, m_env.readOnlyBackground);
    // Enabled but still read-only: the name can be selected and copied, yet changed only through
    // the rename button. The path box below is treated the same way.
    txtNazwaBazy->setEnabled(true);
    cmdZmienNazwe = new QPushButton(QStringLiteral("Zmień nazwę..."), page);
    cmdZmienNazwe->setToolTip(QStringLiteral("Zmień nazwę bazy danych"));
    cmdZmienNazwe->setAutoDefault(false);
    lstProgramy = new QListWidget(page);
    lstProgramy->setMaximumHeight(80);
    txtRozBazy = lockedBox(page, m_env.readOnlyBackground);
    txtRozWolne = lockedBox(page, m_env.readOnlyBackground);
    for (QLineEdit *box : {txtRozBazy, txtRozWolne})
        box->setAlignment(Qt::AlignRight);
    txtSciezkaBazy = lockedBox(page, m_env.readOnlyBackground);
    txtSciezkaBazy->setEnabled(true);

    auto *grid = new QGridLayout(page);
    grid->addWidget(labelFor(QStringLiteral("Nazwa bazy"), txtNazwaBazy), 0, 0);
    grid->addWidget(txtNazwaBazy, 0, 1, 1, 2);
    grid->addWidget(cmdZmienNazwe, 0, 3);
    grid->addWidget(labelFor(QStringLiteral("Struktura danych dla programów"), lstProgramy), 1, 0, Qt::AlignTop);
    grid->addWidget(lstProgramy, 1, 1, 1, 3);
    grid->addWidget(labelFor(QStringLiteral("Rozmiar bazy [MB]"), txtRozBazy), 2, 0);
    grid->addWidget(txtRozBazy, 2, 1);
    grid->addWidget(labelFor(QStringLiteral("Wolny obszar [MB]"), txtRozWolne), 3, 0);
    grid->addWidget(txtRozWolne, 3, 1);
    grid->addWidget(labelFor(QStringLiteral("Lokalizacja bazy"), txtSciezkaBazy), 4, 0);
    grid->addWidget(txtSciezkaBazy, 4, 1, 1, 3);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

QWidget *dlgBazaWlas::buildSecurity()
{
    auto *page = new QWidget;
    cbTylkoOdczyt = new QCheckBox(QStringLiteral("Baza archiwalna - dostęp w trybie \"tylko odczyt\""), page);
    labHasloBrak = new QLabel(QStringLiteral("Baza nie jest zabezpieczona hasłem"), page);
    labHasloJest = new QLabel(QStringLiteral("Baza jest zabezpieczona hasłem"), page);
    QFont bold = labHasloJest->font();
    bold.setBold(true);
    labHasloJest->setFont(bold);
    // Hidden until HasloStan, called at the end of the constructor, shows one of the two labels
    // according to the password.
    labHasloJest->hide();
    cmdHaslo = new QPushButton(QStringLiteral("Wprowadź hasło..."), page);
    cmdHaslo->setAutoDefault(false);
    auto *warningLabel = new QLabel(QStringLiteral("Uwaga !"), page);
    warningLabel->setFont(bold);
    warningLabel->setStyleSheet(QStringLiteral("color: darkblue"));
    // The password is checked by the programs of the suite; the file itself is not encrypted.
    auto *label3 = new QLabel(QStringLiteral("Powyższe ustawienia dotyczą wszystkich programów pakietu Welkar Firma "
                                             "korzystających z bazy. Hasło chroni dostęp do bazy w tych programach; "
                                             "nie szyfruje pliku bazy, który inne programy mogą odczytać bez hasła. "
                                             "Plik bazy chronią prawa dostępu do jego folderu."),
                              page);
    label3->setWordWrap(true);
    auto *label4 = new QLabel(QStringLiteral(" W przypadku utraty hasła dostęp do bazy będzie niemożliwy!"), page);
    // A label does not paint its own background by default; without this the highlight colour set
    // below would not show, only the text colour.
    label4->setAutoFillBackground(true);
    QPalette palette = label4->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Highlight));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::HighlightedText));
    label4->setPalette(palette);

    auto *password = new QHBoxLayout;
    password->addWidget(labHasloBrak);
    password->addWidget(labHasloJest);
    password->addStretch();
    password->addWidget(cmdHaslo);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(cbTylkoOdczyt);
    layout->addSpacing(8);
    layout->addLayout(password);
    layout->addSpacing(8);
    layout->addWidget(warningLabel);
    layout->addWidget(label3);
    layout->addWidget(label4);
    layout->addStretch();
    return page;
}

QWidget *dlgBazaWlas::buildCopy()
{
    auto *page = new QWidget;
    boxes->fraArchiw->setParent(page);
    cbKopiadzien = new QCheckBox(QStringLiteral("Twórz dzienne pliki kopii"), page);
    cmdKopiuj = new QPushButton(QStringLiteral("Kopiuj bazę..."), page);
    cmdKopiuj->setAutoDefault(false);
    auto *daily = new QHBoxLayout;
    daily->addWidget(cbKopiadzien);
    daily->addWidget(new QLabel(QStringLiteral("- nazwa pliku: Kopia bazy xxx z dnia xx-xx-xxxx.kvb"), page));
    daily->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdKopiuj);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(boxes->fraArchiw);
    layout->addLayout(daily);
    layout->addStretch();
    layout->addLayout(buttons);
    return page;
}

QWidget *dlgBazaWlas::buildDefragmentation()
{
    auto *page = new QWidget;
    boxes->fraDefrag->setParent(page);
    cmbDefrag = new QPushButton(QStringLiteral("Defragmentuj..."), page);
    cmbDefrag->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmbDefrag);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(boxes->fraDefrag);
    layout->addStretch();
    layout->addLayout(buttons);
    return page;
}

// The key under which the settings are read and saved. It follows the name box, not the host, so
// the box must hold the current name before either is done.
QString dlgBazaWlas::entryName() const { return txtNazwaBazy->text(); }

// An unknown size is shown as an empty box, not as zero: the file size when the path is not an
// existing file, the free space when the path is empty or freeSpace gives no value.
void dlgBazaWlas::OdczytRozmiar()
{
    const QFileInfo file(m_host.path);
    txtRozBazy->setText(file.isFile() ? megabytes(file.size()) : QString());
    const std::optional<qint64> free = m_host.path.isEmpty() ? std::nullopt : freeSpace(m_host.path);
    txtRozWolne->setText(free ? megabytes(*free) : QString());
}

// Adds one line per row of dbprg, such as "ABC w. 3.2" for the name ABC and versions 3 and 2.
// Without a database the list stays empty. An exception is reported and goes no further, so the
// window still opens, with the rows added before it.
void dlgBazaWlas::OdczytProgramy()
{
    lstProgramy->clear();
    if (!m_host.database)
        return;
    try {
        m_host.database().forEachRow(QStringLiteral("SELECT Nazwa, VerMajor, VerMinor FROM dbprg"), {},
                                     [this](const QList<QVariant> &row) {
                                         lstProgramy->addItem(row.at(0).toString() + QStringLiteral(" w. ") +
                                                              row.at(1).toString() + u'.' + row.at(2).toString());
                                         return true;
                                     });
    } catch (const std::exception &) {
        if (m_env.errorShow)
            m_env.errorShow(windowTitle() + QStringLiteral(":OdczytProgramy"));
    }
}

// An empty password means that there is none. The same test decides the button's text here and
// what the button does in HasloZmiana, so this must be called after each password change to keep
// the two in step.
void dlgBazaWlas::HasloStan()
{
    const bool none = m_host.password->isEmpty();
    labHasloBrak->setVisible(none);
    labHasloJest->setVisible(!none);
    cmdHaslo->setText(none ? QStringLiteral("Wprowadź hasło...") : QStringLiteral("Usuń hasło..."));
}

void dlgBazaWlas::OdczytParametry()
{
    if (!m_env.registry)
        return;
    ui::BusyCursor busy;
    const EntrySettings values = readEntrySettings(*m_env.registry, entryName());
    boxes->show(values, m_env.archiveFolder);
    cbKopiadzien->setChecked(flagOn(values.KopiaDzienna));
    // Keeps the settings as read together with what the boxes give back for them right after being
    // filled. ZapiszParametry passes this pair on as the state that the user was shown, so it must
    // be taken before he can edit anything.
    m_shownSettings = {values, shownValues()};
}

// The maintenance boxes supply all but the daily-copy flag, whose check box belongs to this dialog
// and is added here.
EntrySettings dlgBazaWlas::shownValues() const
{
    EntrySettings values = boxes->values();
    values.KopiaDzienna = flagText(cbKopiadzien->isChecked());
    return values;
}

// False keeps the window open. Without a registry there is nothing to save, and true lets "OK" go
// on to the access change.
bool dlgBazaWlas::ZapiszParametry()
{
    if (!m_env.registry)
        return true;
    const EntrySettings values = shownValues();
    // Another copy of the program (this user's, sharing his settings) may have saved them since
    // the window read them: written over only on a Yes.
    return writeShownEntrySettings(*m_env.registry, entryName(), values, m_shownSettings, true, [this] {
        // "Nie" is the default button, so pressing Enter without reading does not overwrite the
        // newer settings.
        return m_env.dialogs->message(entrySettingsSavedQuestion(), windowTitle(), ui::Buttons::YesNo, ui::Icon::Question,
                                      ui::Button::No)
               == ui::Button::Yes;
    });
}

bool dlgBazaWlas::DostepZmiana()
{
    // Without a connection the read-only box has nothing to act on; true still lets "OK" close the
    // window.
    if (!m_host.connect)
        return true;
    ui::BusyCursor busy;
    // The namespace is needed: the bare name would find this member function, which hides the free
    // one. The same holds for the call in HasloZmiana.
    return admin::DostepZmiana(m_host, cbTylkoOdczyt->isChecked());
}

void dlgBazaWlas::HasloZmiana()
{
    if (!m_host.connect)
        return;
    QString newPassword;
    // One button serves both cases. With no password set, a new one is asked for, and a cancelled
    // prompt changes nothing. With one set, a Yes is needed to remove it, and newPassword then
    // stays empty, which is how the removal is passed on.
    if (m_host.password->isEmpty()) {
        std::optional<QString> typed;
        if (m_env.askPassword)
            typed = m_env.askPassword(this, QStringLiteral("Wprowadź hasło bazy"));
        if (!typed)
            return;
        newPassword = *typed;
    } else if (m_env.dialogs->message(QStringLiteral("Zabezpieczenie bazy hasłem zostanie usunięte. Usunąć hasło bazy "
                                                     "danych?"),
                                      QStringLiteral("Zapisanie nowego hasła"), ui::Buttons::YesNo, ui::Icon::Question,
                                      ui::Button::No) != ui::Button::Yes) {
        return;
    }
    ui::BusyCursor busy;
    const PasswordChange result = admin::HasloZmiana(m_host, newPassword, [this] {
        if (m_env.errorShow)
            m_env.errorShow(windowTitle() + QStringLiteral(":HasloZmiana"));
    });
    // The normal cursor has to be back before the message below waits for the user.
    busy.restore();
    if (result == PasswordChange::NotExclusive)
        m_env.dialogs->message(
            core::aloneRefusal(QStringLiteral("Hasło bazy nie zostało zmienione."), QStringLiteral("zmiana hasła")),
            QStringLiteral("Zapisanie nowego hasła"), ui::Buttons::Ok, ui::Icon::Warning);
    // Run whatever the result, since it reads the password the host now holds, not the one typed.
    HasloStan();
}

// Goes from the cheapest check to the one that disturbs the user most: the name is asked for and
// checked before other windows are closed, and the rename comes last. Each refusal on the way
// returns with the database's name unchanged.
void dlgBazaWlas::renameDatabase()
{
    const std::optional<QString> name = m_env.dialogs->inputText(QStringLiteral("Podaj nazwę bazy danych"),
                                                                 QStringLiteral("Zmiana nazwy bazy danych"), m_host.name);
    // Cancelling and an empty name are treated alike: no message and no change.
    if (!name || name->isEmpty())
        return;
    if (!acceptableDatabaseName(*name)) {
        m_env.dialogs->message(QStringLiteral("Nazwa bazy zawiera niedozwolone znaki."), windowTitle(), ui::Buttons::Ok,
                               ui::Icon::Warning);
        return;
    }
    // Where the host offers no such callback, the rename goes on without the question.
    if (m_host.closeOtherWindows &&
        !m_host.closeOtherWindows(QStringLiteral("Aby zmienić nazwę bazy wymagane jest zamknięcie wszystkich okien "
                                                 "programu. Zamknąć okna i kontynuować?"),
                                  QStringLiteral("Komunikat")))
        return;
    if (!m_env.renameDatabase || !m_env.renameDatabase(m_host.name, *name))
        return;
    // The database now has its new name and path: the dialog shows them, and what it does next
    // (the password, the copy, the archive mode) acts on the file under its new name.
    takeHost();
    // From here on entryName gives the new name, so "OK" saves the settings under it.
    txtNazwaBazy->setText(*name);
    txtSciezkaBazy->setText(m_host.path);
    OdczytRozmiar();
}

// Serves both buttons: false for "Kopiuj bazę...", true for "Defragmentuj...". Only the host and
// this flag are passed on; settings changed in the boxes are not saved first, that happens with
// "OK".
void dlgBazaWlas::copyNow(bool compact)
{
    if (!m_host.connect)
        return;
    maintainNow(m_host, compact);
}

}  // namespace kv::admin
