/*
 * Asks for a format, a file and mail options, then writes the report to disk and, if wanted, mails
 * it. The constructor fills the window from remembered choices; cmdOK_Click checks the path, hides
 * the window and calls exportFile, which puts the settings into env.report and starts the Export
 * action of the print run. Mailing, remembering the choices and closing follow only after a
 * successful export. On failure m_comeBack asks the loop in PrintPipeline::Export to show the
 * window again. The separate parameters window stays alive while accepted, as exportFile reads its
 * values.
 */
#include "reports/rapexport.h"

#include "core/base_db.h"
#include "platform/controls/drvclick.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/paged_combo.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "reports/export_addressees.h"
#include "reports/export_formats.h"
#include "reports/rapexppar.h"
#include "reports/rapprint.h"
#include "reports/report_helpers.h"
#include "reports/report_mail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace kv::reports {

// Qt gives an empty string where the platform names no documents folder; the home folder then
// stands in.
QString userDocuments()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

// The order matters: layOut creates the controls the rest fills, and both the file name and the
// format must be set before cmbFormat_Change adjusts the extension.
rapExport::rapExport(rapPrint &print) : QDialog(&print), m_print(print)
{
    setWindowTitle(QStringLiteral("Zapisz, wyślij raport"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    layOut();

    const PrintEnvironment &env = m_print.environment();
    ExportChoices remembered;
    skipping([&] {
        if (env.registry)
            remembered = readExportChoices(*env.registry);
    });
    const QString folder = proposedExportFolder(remembered.folder, env.reportFolder ? env.reportFolder() : QString(),
                                                env.documentsFolder ? env.documentsFolder() : QString(), userDocuments());
    // Stands as the name when there is no database to read one from.
    m_reportName = QStringLiteral("Raport");
    skipping([&] {
        if (env.database) {
            // The name is kept per user: symbol "AB" reads "rapABExpPlik", and without a symbol
            // the key is "rapExpPlik".
            const QString user = env.userSymbol ? env.userSymbol() : QString();
            m_reportName = exportReportName(
                core::BaseParRead(*env.database, QStringLiteral("rap") + user + QStringLiteral("ExpPlik"), QStringLiteral("Raport")));
        }
    });
    // The extension is provisional; cmbFormat_Change below fits it to the selected format.
    txtPlik->setText(folder + u'/' + m_reportName + QStringLiteral(".pdf"));
    {
        controls::BlockClickScope quiet(*cmbFormat);
        for (const ExportFormat &f : exportFormats())
            cmbFormat->AddEntry(f.code, f.entry);
    }
    // Without a remembered format the code is 31. Otherwise the stored text is looked up as a
    // number, 0 if it is not one, and the code of the entry found is used.
    const int code = remembered.format.isEmpty() ? 31 : exportFormat(remembered.format.toInt()).code;
    {
        controls::BlockClickScope quiet(*cmbFormat);
        cmbFormat->setValue(code);
    }
    // Called by hand because the format was set inside a BlockClickScope; it brings the extension
    // and the Parametry button in line with it.
    cmbFormat_Change();
    cbMail->setChecked(remembered.mail);
    cbBezLogo->setChecked(remembered.withoutLogo);
    if (env.database)
        cmbAdresat->setPages(std::make_shared<ExportAddressees>(*env.database));
}

// m_exppar turns null when its window is deleted, and deleting null does nothing, so this works
// whether or not done() has run before.
rapExport::~rapExport() { delete m_exppar.data(); }

void rapExport::layOut()
{
    // The widgets are created without a parent; adding them to the layouts gives them to the group
    // boxes and this window, which then own them.
    auto *fraZapisz = new QGroupBox(QStringLiteral("Zapisz raport"));
    cmbFormat = new controls::DrvCombo;
    cmdParametry = new QPushButton(QStringLiteral("&Parametry"));
    txtPlik = new controls::DrvClick;
    txtPlik->setToolbuttext(QStringLiteral("Przeglądaj..."));
    cbBezLogo = new QCheckBox(QStringLiteral("Nie załączaj &logo firmy"));
    auto *labForma = new QLabel(QStringLiteral("&Forma pliku:"));
    labForma->setBuddy(cmbFormat);
    auto *labNazwa = new QLabel(QStringLiteral("&Nazwa pliku:"));
    labNazwa->setBuddy(txtPlik);
    auto *save = new QGridLayout(fraZapisz);
    save->addWidget(labForma, 0, 0);
    save->addWidget(cmbFormat, 0, 1);
    save->addWidget(cmdParametry, 0, 2);
    save->addWidget(labNazwa, 1, 0);
    save->addWidget(txtPlik, 1, 1, 1, 2);
    save->addWidget(cbBezLogo, 2, 1, 1, 2);
    save->setColumnStretch(1, 1);

    cbMail = new QCheckBox(QStringLiteral("Wyślij pocztą jako &załącznik wiadomości"));
    fraMail = new QGroupBox;
    cmbAdresat = new controls::PagedCombo;
    // Null is a valid choice here, shown as the text below; cmdOK_Click passes it on as an empty
    // addressee.
    cmbAdresat->setCanbenull(true);
    cmbAdresat->setNullstring(QStringLiteral("(brak) - wybór z książki adresowej"));
    auto *labAdresat = new QLabel(QStringLiteral("&Adresat:"));
    labAdresat->setBuddy(cmbAdresat);
    auto *mail = new QGridLayout(fraMail);
    mail->addWidget(cbMail, 0, 0, 1, 2);
    mail->addWidget(labAdresat, 1, 0);
    mail->addWidget(cmbAdresat, 1, 1);
    mail->setColumnStretch(1, 1);

    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"));
    // A push button in a dialog becomes the default when it gets the focus; with that off, Enter
    // still means OK while Parametry is focused.
    cmdParametry->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAnuluj);

    auto *box = new QVBoxLayout(this);
    box->addWidget(fraZapisz);
    box->addWidget(fraMail);
    box->addLayout(buttons);
    cmbFormat->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // 6750 x 4035 twips as designed, widened to the longest format's name.
    resize(600, 290);

    connect(cmbFormat, &controls::DrvCombo::valueChanged, this, [this] { cmbFormat_Change(); });
    connect(cmdParametry, &QPushButton::clicked, this, [this] { cmdParametry_Click(); });
    connect(txtPlik, &controls::DrvClick::buttonClicked, this, [this] { txtPlik_Browse(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // reject() ends in done(), so cancelling drops the parameters window too.
    connect(cmdAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(cmbFormat, cmdParametry);
    setTabOrder(cmdParametry, txtPlik);
    setTabOrder(txtPlik, cbBezLogo);
    setTabOrder(cbBezLogo, cbMail);
    setTabOrder(cbMail, cmbAdresat);
    setTabOrder(cmbAdresat, cmdOK);
    setTabOrder(cmdOK, cmdAnuluj);
    cmbFormat->setFocus();
}

int rapExport::formatCode() const { return cmbFormat->Value().toInt(); }

rapExppar *rapExport::exppar() const { return m_exppar.data(); }

// Presets the addressee from the contractor's own address or, if that is empty, from the first
// non-empty one in swpko, in rowid order. Another option or an id of 0 or less leaves the field as
// it is.
void rapExport::ExpUstawEmail(const QString &par_opcja, qint32 par_indmail)
{
    if (par_opcja != u"swkon" || par_indmail <= 0)
        return;
    skipping([&] {
        db::Database *database = m_print.environment().database;
        if (database == nullptr)
            return;
        QString address = database->scalar(QStringLiteral("SELECT Email FROM swkon WHERE indkon = ?"), {par_indmail}).toString();
        if (address.isEmpty()) {
            database->forEachRow(QStringLiteral("SELECT Email FROM swpko WHERE Indkon = ? ORDER BY rowid"), {par_indmail},
                                 [&address](const QList<QVariant> &row) {
                                     address = row.value(0).toString();
                                     // True only while no address has been found, which asks for
                                     // the next row.
                                     return address.isEmpty();
                                 });
        }
        if (!address.isEmpty())
            cmbAdresat->setValue(address);
    });
}

void rapExport::cmbFormat_Change()
{
    QString pattern;
    QString filter;
    // The result of ExpUstawFiltr tells whether the format has parameters to set; the call also
    // fills the pattern used for the extension.
    cmdParametry->setEnabled(ExpUstawFiltr(formatCode(), pattern, filter));
    if (!pattern.isEmpty())
        txtPlik->setText(withExtension(txtPlik->Text(), pattern));
}

// Every inner window goes through here, so an environment can replace exec() with its own way of
// showing it; the result is read as a dialog code either way.
int rapExport::showModal(QDialog &dialog)
{
    const PrintEnvironment &env = m_print.environment();
    return env.showModal ? env.showModal(dialog) : dialog.exec();
}

void rapExport::txtPlik_Browse()
{
    const PrintEnvironment &env = m_print.environment();
    if (env.dialogs == nullptr)
        return;
    try {
        QString pattern;
        QString filter;
        ExpUstawFiltr(formatCode(), pattern, filter);
        const std::optional<QString> chosen = env.dialogs->saveFileName(
            QStringLiteral("Zapisz raport jako..."), splitPath(txtPlik->Text()).folder, txtPlik->Text(), filter);
        // A cancelled choice leaves the typed path alone. The extension is not corrected here but
        // in cmdOK_Click.
        if (chosen && !chosen->isEmpty())
            txtPlik->setText(*chosen);
    } catch (const std::exception &) {
        if (env.errorShow)
            env.errorShow(QStringLiteral("Eksport:Plik"));
    }
}

void rapExport::cmdParametry_Click()
{
    {
        // The inner block ends the busy cursor before the window starts waiting for the user.
        ui::BusyCursor busy;
        // A loaded window keeps its values.
        if (m_exppar.isNull())
            m_exppar = new rapExppar(this);
        // Runs on every opening, since the format may have changed while the window was kept.
        m_exppar->UstawOkno(formatCode());
    }
    // An accepted window is only hidden, and exportFile reads its values later. A cancelled one is
    // deleted, so the export goes without its values and the next opening starts anew.
    if (showModal(*m_exppar) != QDialog::Accepted)
        delete m_exppar.data();
}

bool rapExport::exportFile(const QString &path)
{
    const PrintEnvironment &env = m_print.environment();
    if (env.report == nullptr || env.run == nullptr)
        return false;
    ExportSettings &settings = env.report->exportSettings;
    // Stays empty if the parameters window was never accepted.
    std::optional<ExportParameters> window;
    if (m_exppar)
        window = m_exppar->values();
    ExpUstawOpcje(settings, formatCode(), window, path);
    // Set after ExpUstawOpcje, so the destination and path hold whatever that call wrote.
    settings.DestinationType = 1;
    settings.DiskFileName = path;
    // The print run takes the path and format from env.report, so the settings must be complete
    // before this call.
    return env.run->RepPrint(m_print, QStringLiteral("Export"), m_print.selectedTemplate(), cbBezLogo->isChecked());
}

// All checks and questions come first, while the window is still open; each return up to hide()
// leaves it there with the choices untouched and nothing written.
void rapExport::cmdOK_Click()
{
    const PrintEnvironment &env = m_print.environment();
    ui::DialogService &dialogs = *env.dialogs;
    // The file takes the chosen format's extension, whatever extension was typed.
    QString pattern;
    QString filter;
    ExpUstawFiltr(formatCode(), pattern, filter);
    const QString path = withFormatExtension(txtPlik->Text().trimmed(), pattern);
    if (path != txtPlik->Text().trimmed())
        txtPlik->setText(path);
    try {
        const PathParts parts = splitPath(path);
        // A name needs its folder: a file is never written relative to wherever the program runs.
        if (parts.name.isEmpty() || !QDir::isAbsolutePath(path)) {
            dialogs.message(QStringLiteral("Wprowadź nazwę pliku."), QString(), ui::Buttons::Ok, ui::Icon::Warning);
            txtPlik->setFocus();
            return;
        }
        // An absolute path with an empty folder part lies in the root, and an empty string would
        // not pass as a folder below.
        const QString folder = parts.folder.isEmpty() ? QStringLiteral("/") : parts.folder;
        if (!QFileInfo(folder).isDir()) {
            if (dialogs.message(QStringLiteral("Folder: ") + folder + QStringLiteral(" nie istnieje. Utworzyć nowy folder?"),
                                QString(), ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes) != ui::Button::Yes)
                return;
            // mkpath also creates missing parent folders.
            if (!QDir().mkpath(folder)) {
                dialogs.message(QStringLiteral("Błąd tworzenia folderu: ") + folder, QString(), ui::Buttons::Ok,
                                ui::Icon::Warning);
                return;
            }
        }
        const QFileInfo file(path);
        if (file.exists()) {
            // No is the default button, so a quick Enter does not replace a file.
            if (dialogs.message(QStringLiteral("Plik: ") + path + QStringLiteral(" istnieje na dysku. Zastąpić istniejący plik?"),
                                QString(), ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No) != ui::Button::Yes)
                return;
            // The file stays until the new one is written; it must be replaceable then.
            if (file.isDir() || !file.isWritable() || !QFileInfo(folder).isWritable()) {
                dialogs.message(QStringLiteral("Brak dostępu do pliku: ") + path +
                                    QStringLiteral(". Sprawdź czy plik nie jest otwarty przez inny program / użytkownika. "
                                                   "Usuń przyczynę błędu lub zmień nazwę pliku i spróbuj ponownie."),
                                QString(), ui::Buttons::Ok, ui::Icon::Information);
                return;
            }
        }
    } catch (const std::exception &) {
        if (env.errorShow)
            env.errorShow(QStringLiteral("Eksport:OK"));
        return;
    }

    // Hiding also ends the exec() the window runs in, once this handler returns; Export then looks
    // at comesBack() to decide whether to show it again.
    hide();
    QCoreApplication::processEvents();
    // Stays false if exportFile throws, so an exception takes the same way back as a failed run.
    bool exported = false;
    try {
        exported = exportFile(path);
    } catch (const std::exception &) {
        if (env.errorShow)
            env.errorShow(QStringLiteral("Eksport:OK"));
    }
    if (!exported) {
        // Nothing is mailed or remembered; the choices come back as they were.
        m_comeBack = true;
        show();
        return;
    }
    // Comes after the export because the file at path is what gets attached.
    if (cbMail->isChecked()) {
        ui::BusyCursor busy;
        skipping([&] {
            const QString route = env.mailRoute ? env.mailRoute() : QString();
            RepMailFile(mailServices(env), route, cmbAdresat->Value().toString(), m_reportName, path);
        });
    }
    skipping([&] {
        // Keeps the folder of the path actually written, with any corrected extension, but not the
        // file name.
        if (env.registry)
            saveExportChoices(*env.registry, formatCode(), splitPath(path).folder, cbMail->isChecked(), cbBezLogo->isChecked());
    });
    // Goes through done(), which clears m_comeBack and so ends the loop in Export.
    accept();
}

// OK and Cancel both end here, after exportFile has read the parameter values, so they can be
// dropped. A failed export does not come this way, which is how its values survive for the next
// try.
void rapExport::done(int result)
{
    // Closing unloads the parameters window with its values.
    m_comeBack = false;
    delete m_exppar.data();
    QDialog::done(result);
}

}  // namespace kv::reports
