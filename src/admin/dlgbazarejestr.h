#pragma once

#include "admin/admin_environment.h"
#include "admin/known_databases.h"
#include "admin/maintenance_boxes.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace kv::controls {
class DrvClick;
class DrvListCheck;
}  // namespace kv::controls

namespace kv::admin {

// "Podręczna lista baz": the databases known to the user's programs, whether each is opened at
// start, and the scheduled copy and compacting of each. Only the settings store is changed.
class dlgBazaRejestr : public QDialog {
    Q_OBJECT
public:
    explicit dlgBazaRejestr(AdminEnvironment env, QWidget *parent = nullptr);
    ~dlgBazaRejestr() override;

    void OdczytListy();
    void OdczytParametry();
    void ZapiszParametry();
    // Lists the programs of the database file; an empty path changes nothing.
    void OdczytProgramyBazy(const QString &path);
    // "Dodaj": chooses and checks a database file and registers it.
    void addDatabase();
    // "Usuń": removes the current entry after asking; the file stays.
    void Usun();
    // The entry whose values are on show; empty when none.
    QString shownEntry() const { return m_shown; }

    controls::DrvListCheck *lbBazy = nullptr;
    QListWidget *lstProgramy = nullptr;
    QTabWidget *tabWlas = nullptr;
    QLabel *labNieAktywna = nullptr;
    QLineEdit *txtFolderBazy = nullptr;
    std::unique_ptr<MaintenanceBoxes> boxes;
    QCheckBox *cbReplika = nullptr;
    controls::DrvClick *txtReplikaFolder = nullptr;
    QCheckBox *cbRepAutoOtworz = nullptr;
    QCheckBox *cbRepAutoZapis = nullptr;
    QCheckBox *cbRepAutoZapisPot = nullptr;
    QCheckBox *cbRepAutoAktual = nullptr;
    QCheckBox *cbRepAutoAktualPot = nullptr;
    QPushButton *cmdDodaj = nullptr;
    QPushButton *cmdUsun = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdZamknij = nullptr;

private:
    QWidget *buildGeneral();
    QWidget *buildReplica();
    void rowChanged();
    void ticksChanged();
    void replicaRule();
    void browse(controls::DrvClick *box);
    QString WskazBaze();
    int currentRow() const;
    void fill();

    AdminEnvironment m_env;
    QList<KnownDatabase> m_rows;
    QList<bool> m_ticks;
    QString m_shown;
    ShownEntrySettings m_shownSettings;  // the shown entry's settings as the window showed them
    int m_replicaTab = 1;
};

}  // namespace kv::admin
