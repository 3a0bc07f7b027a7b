#pragma once

#include "admin/admin_environment.h"
#include "shell/scan_dialog.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kv::admin {

// The folder scans are kept in: "Folder dokumenty", else "Skany" in the program's data folder
// (created when missing), never the temporary folder, which the system clears.
QString scanFolder(const QString &documentsFolder, const QString &dataFolder);
// The program's data folder under the user's XDG data folder.
QString programDataFolder();

// "Skanowany dokument (podgląd)": scans one page, shows it and keeps it as a JPG or GIF file in
// the scan folder. The caller proposes the file name (property "fileName") and reads the kept
// file's path (property "plik_skan", empty when nothing was kept) after the dialog returns; the
// editors reach both through the scanning window protocol.
class dlgScaner : public QDialog, public shell::ScanDialog {
    Q_OBJECT
    Q_PROPERTY(QString plik_skan READ plik_skan)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName)
public:
    explicit dlgScaner(AdminEnvironment env, QWidget *parent = nullptr);
    ~dlgScaner() override;

    QString plik_skan() const { return m_scanFile; }
    QString fileName() const;
    void setFileName(const QString &name);
    // The scanning window protocol.
    void setNazwaPlik(const QString &name) override { setFileName(name); }
    void showModal() override { exec(); }
    QString plikSkan() const override { return plik_skan(); }
    QString folder() const { return m_folder; }

    void scan();
    void Zapisz();
    void Anuluj();
    // "Źródło": the scanner chosen, remembered for the next scans.
    void setSource(const QString &device);

    QLabel *imgScan = nullptr;
    QLineEdit *txtNazwaPlik = nullptr;
    QPushButton *cmdSkanuj = nullptr;
    QPushButton *cmbZapisz = nullptr;
    QPushButton *cmdAnuluj = nullptr;
    QPushButton *cmdZrodlo = nullptr;
    QRadioButton *rbjpg = nullptr;
    QRadioButton *rbGIF = nullptr;

private:
    void chooseSource();
    QString basePath() const;
    void report(const QString &text);
    // Tells the user and gives true when the name of a picture to be written is taken.
    bool refuseTaken(const QString &path);

    AdminEnvironment m_env;
    QString m_folder;
    QString m_base;
    QString m_scanFile;
};

}  // namespace kv::admin
