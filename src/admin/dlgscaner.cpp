/*
 * Takes a page from the scanner through a chain of files that share one base path: the scan yields
 * a .bmp, the .bmp is turned into a .gif for the preview, and saving keeps either that .gif or a
 * .jpg made from the .bmp. scan() sets m_base and Zapisz() works from it, so there is nothing to
 * save before a scan. Zapisz() leaves the kept file's path in m_scanFile before it ends the
 * dialog, where the caller picks it up. The device and the format live in the registry under the
 * environment's program key and so outlast the dialog.
 */
#include "admin/dlgscaner.h"

#include "platform/db/file_reads.h"
#include "platform/scan/pictures.h"
#include "platform/scan/scan.h"
#include "platform/settings/registry.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <stdexcept>

namespace kv::admin {

namespace {

const QString kFormat = QStringLiteral("Format skanu");
const QString kSource = QStringLiteral("Skaner");

}  // namespace

QString programDataFolder()
{
    // GenericDataLocation carries no application name, so the program's own subfolder is appended
    // here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/korvelin");
}

QString scanFolder(const QString &documentsFolder, const QString &dataFolder)
{
    if (!documentsFolder.isEmpty())
        return documentsFolder;
    const QString folder = dataFolder + QStringLiteral("/Skany");
    // mkpath also makes missing parents and accepts a folder that already exists, so this can run
    // at every opening of the dialog.
    QDir().mkpath(folder);
    return folder;
}

dlgScaner::dlgScaner(AdminEnvironment env, QWidget *parent) : QDialog(parent), m_env(std::move(env))
{
    setWindowTitle(QStringLiteral("Skanowany dokument (podgląd)"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    imgScan = new QLabel(this);
    imgScan->setFrameShape(QFrame::StyledPanel);
    imgScan->setMinimumSize(300, 400);
    imgScan->setScaledContents(true);
    txtNazwaPlik = new QLineEdit(this);
    auto *name = new QLabel(QStringLiteral("Nazwa pliku"), this);
    name->setBuddy(txtNazwaPlik);
    cmdSkanuj = new QPushButton(QStringLiteral("Skanuj"), this);
    cmbZapisz = new QPushButton(QStringLiteral("Zapisz"), this);
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    cmdZrodlo = new QPushButton(QStringLiteral("Źródło"), this);
    cmdSkanuj->setDefault(true);
    // Push buttons in a QDialog are auto-default, and a focused one would take Enter for itself;
    // with this off, Enter stays with cmdSkanuj.
    for (QPushButton *b : {cmbZapisz, cmdAnuluj, cmdZrodlo})
        b->setAutoDefault(false);
    cmbZapisz->setEnabled(false);
    auto *format = new QGroupBox(QStringLiteral("w formacie"), this);
    rbjpg = new QRadioButton(QStringLiteral("JPG"), format);
    rbGIF = new QRadioButton(QStringLiteral("GIF"), format);
    auto *formats = new QVBoxLayout(format);
    formats->addWidget(rbjpg);
    formats->addWidget(rbGIF);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdSkanuj);
    buttons->addWidget(cmbZapisz);
    buttons->addWidget(cmdAnuluj);
    buttons->addSpacing(12);
    buttons->addWidget(format);
    buttons->addWidget(cmdZrodlo);
    buttons->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(imgScan, 1);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(name);
    layout->addWidget(txtNazwaPlik);

    connect(cmdSkanuj, &QPushButton::clicked, this, &dlgScaner::scan);
    connect(cmbZapisz, &QPushButton::clicked, this, &dlgScaner::Zapisz);
    connect(cmdAnuluj, &QPushButton::clicked, this, &dlgScaner::Anuluj);
    connect(cmdZrodlo, &QPushButton::clicked, this, &dlgScaner::chooseSource);

    // The folder is settled once, here; basePath() builds every later path on it. env has been
    // moved from, so the code below reads m_env only.
    m_folder = scanFolder(m_env.documentsFolder, programDataFolder());
    QString chosen = QStringLiteral("jpg");
    if (m_env.registry) {
        // With no stored format, jpg is chosen and written back. A stored value other than exactly
        // "jpg" selects GIF, and without a registry the choice is jpg.
        if (const std::optional<QString> stored = m_env.registry->value(m_env.programKey, kFormat))
            chosen = *stored;
        else
            m_env.registry->setValue(m_env.programKey, kFormat, chosen);
    }
    (chosen == u"jpg" ? rbjpg : rbGIF)->setChecked(true);
}

// The radio buttons can still be read here, because Qt deletes child widgets only in the base
// destructor, after this body has run.
dlgScaner::~dlgScaner()
{
    // Whoever closes the dialog, the format chosen is the one offered next time.
    if (m_env.registry)
        m_env.registry->setValue(m_env.programKey, kFormat, rbjpg->isChecked() ? QStringLiteral("jpg") : QStringLiteral("gif"));
}

QString dlgScaner::fileName() const { return txtNazwaPlik->text(); }

void dlgScaner::setFileName(const QString &name) { txtNazwaPlik->setText(name); }

// The path has no extension; callers append it. Folder "/d/Skany" and name "umowa" give
// "/d/Skany/umowa", from which come umowa.bmp, umowa.gif and umowa.jpg.
QString dlgScaner::basePath() const { return QDir(m_folder).filePath(txtNazwaPlik->text()); }

void dlgScaner::report(const QString &text)
{
    if (!m_env.errorShow)
        return;
    try {
        // Thrown and caught on the spot so that errorShow runs while an exception is being
        // handled, as it does when called from a real catch block.
        throw std::runtime_error(text.toStdString());
    } catch (const std::exception &) {
        m_env.errorShow(text);
    }
}

void dlgScaner::setSource(const QString &device)
{
    if (m_env.registry)
        m_env.registry->setValue(m_env.programKey, kSource, device);
}

void dlgScaner::chooseSource()
{
    QList<scan::ScanDevice> devices;
    {
        // The inner scope ends the busy cursor before the message or the menu waits for the user.
        ui::BusyCursor busy;
        devices = scan::scanDevices();
    }
    if (devices.isEmpty()) {
        m_env.dialogs->message(QStringLiteral("Program nie znalazł zainstalowanych sterowników typu SANE. Zainstaluj "
                                              "sterowniki i spróbuj ponownie."),
                               QString(), ui::Buttons::Ok, ui::Icon::Critical);
        return;
    }
    const QString current = m_env.registry ? m_env.registry->value(m_env.programKey, kSource, QString()) : QString();
    QMenu menu(this);
    for (const scan::ScanDevice &d : devices) {
        QAction *action = menu.addAction(d.label);
        action->setData(d.name);
        action->setCheckable(true);
        action->setChecked(d.name == current);
    }
    // exec() gives null when the menu is dismissed, and the remembered device then stays as it
    // was.
    if (QAction *chosen = menu.exec(cmdZrodlo->mapToGlobal(QPoint(0, cmdZrodlo->height()))))
        setSource(chosen->data().toString());
}

namespace {

const QStringList kScanExtensions = {QStringLiteral(".bmp"), QStringLiteral(".gif"), QStringLiteral(".jpg")};

bool scanNameTaken(const QString &base)
{
    // The .jpg counts although scanning does not write one: it may be a document kept earlier, and
    // saving under the same base would need its name.
    for (const QString &extension : kScanExtensions) {
        if (scan::nameTaken(base + extension))
            return true;
    }
    return false;
}

}  // namespace

// Serves both as the check before writing and, after a failed conversion, to tell a taken name
// from another failure.
bool dlgScaner::refuseTaken(const QString &path)
{
    if (!scan::nameTaken(path))
        return false;
    m_env.dialogs->message(QStringLiteral("W folderze dokumentów jest już plik lub dowiązanie o nazwie ") + path
                               + QStringLiteral(". Skan nie zostanie zapisany w jego miejsce; zeskanuj dokument ponownie."),
                           QString(), ui::Buttons::Ok, ui::Icon::Warning);
    return true;
}

void dlgScaner::scan()
{
    ui::BusyCursor busy;
    // The base is frozen for this scan. Zapisz() uses m_base and not the text field, so editing
    // the name after scanning does not part it from the files on disk.
    m_base = basePath();
    if (scanNameTaken(m_base)) {
        // A taken name gets a suffix from 0 to 99, shown in the field: "umowa" may become
        // "umowa_#37". The new name can be taken as well, hence the second check on its .bmp.
        txtNazwaPlik->setText(txtNazwaPlik->text() + QStringLiteral("_#") +
                              QString::number(QRandomGenerator::global()->bounded(100)));
        m_base = basePath();
        if (scan::nameTaken(m_base + QStringLiteral(".bmp"))) {
            busy.restore();
            if (m_env.dialogs->message(QStringLiteral("Plik tymczasowy o nazwie ") + m_base +
                                           QStringLiteral(".bmp istnieje na dysku. Zastapić istniejący plik?"),
                                       QString(), ui::Buttons::YesNo, ui::Icon::Question) != ui::Button::Yes)
                return;
            // Replaced by new files: the names go (a link goes itself, never what it points at).
            QFile::remove(m_base + QStringLiteral(".bmp"));
            // The .gif goes along with the .bmp it was made from; left behind, it would make the
            // refuseTaken loop below stop the scan.
            QFile::remove(m_base + QStringLiteral(".gif"));
        }
    }
    // The pictures are written only into new files of their own.
    for (const QString &extension : {QStringLiteral(".bmp"), QStringLiteral(".gif")}) {
        if (refuseTaken(m_base + extension)) {
            // An empty base makes Zapisz() return at once, so a save button left enabled by an
            // earlier scan cannot act on files this scan did not make.
            m_base.clear();
            return;
        }
    }
    const QString device = m_env.registry ? m_env.registry->value(m_env.programKey, kSource, QString()) : QString();
    if (!scan::SkanujDoPliku(device, m_base, *m_env.dialogs, [this](const QString &text) { report(text); }))
        return;
    raise();
    activateWindow();
    // The preview is made from the .gif, so this conversion runs whichever format is selected; the
    // format matters only when saving.
    if (!scan::BmpToGif(m_base + QStringLiteral(".bmp"), m_base + QStringLiteral(".gif"))) {
        busy.restore();
        // If the name turns out to be taken, refuseTaken has already told the user and the
        // conversion error is not reported on top.
        if (!refuseTaken(m_base + QStringLiteral(".gif")))
            report(QStringLiteral("SkanujDoPliku: Błąd konwersji pliku bmp na gif"));
        return;
    }
    QPixmap scanned;
    // When the file cannot be read within the limit, the pixmap stays null and the preview is
    // blank.
    if (const std::optional<QByteArray> gif = db::readFile(m_base + QStringLiteral(".gif"), db::kScanLimit))
        scanned.loadFromData(*gif, "GIF");
    imgScan->setPixmap(scanned);
    cmbZapisz->setEnabled(true);
}

void dlgScaner::Zapisz()
{
    if (m_base.isEmpty())
        return;
    ui::BusyCursor busy;
    if (rbjpg->isChecked()) {
        // The .jpg comes from the .bmp and not from the .gif, whose palette holds at most 256
        // colours. The sources are deleted only after this succeeds, so after a failure the user
        // can save again or switch to GIF.
        if (!scan::BmpToJpeg(m_base + QStringLiteral(".bmp"), m_base + QStringLiteral(".jpg"), 70)) {
            busy.restore();
            if (!refuseTaken(m_base + QStringLiteral(".jpg")))
                report(QStringLiteral("SkanujDoPliku: Błąd konwersji pliku bmp na jpg"));
            return;
        }
        QFile::remove(m_base + QStringLiteral(".bmp"));
        m_scanFile = m_base + QStringLiteral(".jpg");
        QFile::remove(m_base + QStringLiteral(".gif"));
    } else {
        // The .gif already exists from the scan, so keeping it only means dropping the .bmp.
        QFile::remove(m_base + QStringLiteral(".bmp"));
        m_scanFile = m_base + QStringLiteral(".gif");
    }
    accept();
}

void dlgScaner::Anuluj()
{
    // An empty path is how the caller learns that nothing was kept.
    m_scanFile.clear();
    reject();
}

}  // namespace kv::admin
