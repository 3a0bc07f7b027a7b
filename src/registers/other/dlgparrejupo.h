#pragma once

// "Parametry rejestru dokumentów innych": one register's name, kind, templates, options, numbering
// and start values. The kind, the continuity, the number's date parts and text and the working
// flag are locked while the register holds documents.

#include "registers/numberform/formparts.h"
#include "registers/other/window_services.h"
#include "shell/editors.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kv::controls {
class DrvCombo;
class DrvListCheck;
class DrvUpDown;
}  // namespace kv::controls

namespace kv::registers {

class NumberForm;

class dlgParRejUpo : public QDialog, public shell::RegisterParamsDialog {
public:
    explicit dlgParRejUpo(UpoServices services, QWidget *parent = nullptr);

    // ---- RegisterParamsDialog ----
    void setNumRejestr(qint32 id) override { m_numRejestr = id; }
    qint32 NumRejestr() const override { return m_numRejestr; }
    void RejestrChange() override;
    void BaseChange() override;

    // Writes the register; true when the row was written.
    bool Zapisz();

    QLineEdit *txtNazdzial = nullptr;
    QTabWidget *tabRej = nullptr;
    controls::DrvCombo *cmbRodzaj = nullptr;
    controls::DrvListCheck *lstDok = nullptr;
    QPushButton *cmdDokumenty = nullptr;
    QCheckBox *cbRoboczy = nullptr;
    QRadioButton *opOtrzymane = nullptr;
    QRadioButton *opPrzekaz = nullptr;
    QCheckBox *cbZatwierdzanie = nullptr;
    QGroupBox *fraCiaglosc = nullptr;
    QRadioButton *obNumMiesieczna = nullptr;
    QRadioButton *obNumRoczna = nullptr;
    QCheckBox *cbNumAuto = nullptr;
    QCheckBox *cbNumEdycja = nullptr;
    NumberForm *fraSposob = nullptr;
    NumberingTab m_num;
    controls::DrvCombo *cmbIndszu = nullptr;
    controls::DrvUpDown *txtStartDotLinie = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdZamknij = nullptr;
    QPushButton *cmdZastosuj = nullptr;

private:
    void build();
    void Load();
    void LoadRegisterParams();
    void changed();

    UpoServices m_s;
    qint32 m_numRejestr = 0;
    bool m_sawEmpty = false;
    bool m_loading = false;
};

}  // namespace kv::registers
