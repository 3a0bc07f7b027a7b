#pragma once

#include "lists/window_row.h"
#include "scheduler/notes/register_params.h"
#include "scheduler/notes/environment.h"
#include "shell/editors.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kv::controls {
class DrvColor;
class DrvCombo;
class DrvListCheck;
class DrvUpDown;
}  // namespace kv::controls

namespace kv::registers {
class NumberForm;
}

namespace kv::scheduler {

class HourBox;
struct RegisterControls;

// "Parametry rejestru terminarza": one scheduler register's name, kind and users, the calendar
// grid's hours and row height, the numbering of its notes, the start values of a new note, and
// the current user's background register for it with the colour of its notes.
class dlgParRejTer final : public QDialog, public shell::RegisterParamsDialog {
    Q_OBJECT
public:
    explicit dlgParRejTer(const SchedulerEnvironment &environment, QWidget *parent = nullptr);

    // ---- shell::RegisterParamsDialog ----
    void setNumRejestr(qint32 id) override { m_registerId = id; }
    qint32 NumRejestr() const override { return m_registerId; }
    // Shows the active register's name, then loads register NumRejestr.
    void RejestrChange() override;
    // Another database was opened: the lists are read again and the register reloaded.
    void BaseChange() override;

    // Checks and writes the register; true when its row was written.
    bool Zapisz();

    // The controls, by their names, for the window's tests.
    QLineEdit *txtNazdzial = nullptr;
    QTabWidget *tabRej = nullptr;
    controls::DrvCombo *cmbRodzaj = nullptr;
    controls::DrvListCheck *lstIndoso = nullptr;
    HourBox *txtGodzod = nullptr;
    HourBox *txtGodzdo = nullptr;
    HourBox *txtGodzodstep = nullptr;
    controls::DrvUpDown *txtWysWiersza = nullptr;
    QGroupBox *fraCiaglosc = nullptr;
    registers::NumberForm *fraSposob = nullptr;
    QRadioButton *obNumMiesieczna = nullptr;
    QRadioButton *obNumRoczna = nullptr;
    QCheckBox *cbNumAuto = nullptr;
    controls::DrvCombo *cmbNumS1 = nullptr;
    controls::DrvCombo *cmbNumS2 = nullptr;
    controls::DrvCombo *cmbNumS3 = nullptr;
    QLineEdit *txtNumPo = nullptr;
    QCheckBox *cbNumEdycja = nullptr;
    controls::DrvCombo *cmbIndstt = nullptr;
    controls::DrvCombo *cmbIndrnt = nullptr;
    controls::DrvCombo *cmbStartctn = nullptr;
    controls::DrvCombo *cmbPodklad = nullptr;
    controls::DrvColor *kolPodklad = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdZamknij = nullptr;
    QPushButton *cmdZastosuj = nullptr;

private:
    QWidget *generalPage();
    QWidget *numberingPage();
    QWidget *settingsPage();
    QWidget *backgroundPage();
    void connectSignals();
    void Load();
    void LoadRegisterParams();
    void showRegister(const SchedulerRegisterParams &p);
    void lock(bool empty);
    void kindChanged();
    void WypelnijCzasTrwania();
    RegisterControls registerControls() const;
    SchedulerRegisterParams gather() const;
    void enable(QWidget *control, bool on);
    void zmiana();
    QString symbol() const;

    SchedulerEnvironment m_s;
    qint32 m_registerId = 0;
    // The register's row as the dialog showed it; its save writes nothing over another version.
    lists::VersionedTable m_versions;
    lists::WindowRow m_shown;
};

}  // namespace kv::scheduler
