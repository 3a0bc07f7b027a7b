#pragma once

#include "admin/admin_environment.h"
#include "admin/database_properties.h"
#include "admin/known_databases.h"
#include "admin/maintenance_boxes.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace kv::admin {

// "Właściwości: " + the database's name: what the open database is and where, its archive mode
// and password, and the scheduled copy and compacting of its entry. The settings and the archive
// mode are applied by "OK"; renaming, the password, the copy and the compacting act at once.
class dlgBazaWlas : public QDialog {
    Q_OBJECT
public:
    explicit dlgBazaWlas(AdminEnvironment env, QWidget *parent = nullptr);
    ~dlgBazaWlas() override;

    void OdczytRozmiar();
    void OdczytProgramy();
    void HasloStan();
    void OdczytParametry();
    // Writes the copy and compacting settings; false where they were saved elsewhere since the
    // window read them and the user would not write over that (nothing written).
    bool ZapiszParametry();
    // Applies the archive choice; true when the dialog may close.
    bool DostepZmiana();
    void HasloZmiana();
    void renameDatabase();
    void copyNow(bool compact);
    // The entry's name the settings are written under.
    QString entryName() const;
    // The settings as the boxes show them now.
    EntrySettings shownValues() const;

    QTabWidget *tabBazaWlas = nullptr;
    QLineEdit *txtNazwaBazy = nullptr;
    QPushButton *cmdZmienNazwe = nullptr;
    QListWidget *lstProgramy = nullptr;
    QLineEdit *txtRozBazy = nullptr;
    QLineEdit *txtRozWolne = nullptr;
    QLineEdit *txtSciezkaBazy = nullptr;
    QCheckBox *cbTylkoOdczyt = nullptr;
    QLabel *labHasloBrak = nullptr;
    QLabel *labHasloJest = nullptr;
    QPushButton *cmdHaslo = nullptr;
    std::unique_ptr<MaintenanceBoxes> boxes;
    QCheckBox *cbKopiadzien = nullptr;
    QPushButton *cmdKopiuj = nullptr;
    QPushButton *cmbDefrag = nullptr;
    QPushButton *cmbOk = nullptr;
    QPushButton *cbAnuluj = nullptr;

private:
    // The open database as the main window has it now, and the caption that names it.
    void takeHost();
    QWidget *buildGeneral();
    QWidget *buildSecurity();
    QWidget *buildCopy();
    QWidget *buildDefragmentation();

    AdminEnvironment m_env;
    OpenDatabaseHost m_host;
    QString m_password;
    bool m_readOnly = false;
    // The settings as the window showed them.
    ShownEntrySettings m_shownSettings;
};

// A size in megabytes as the dialog shows it: two decimals with a decimal comma.
QString megabytes(qint64 bytes);

}  // namespace kv::admin
