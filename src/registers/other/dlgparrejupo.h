#pragma once

// "Parametry rejestru dokumentów innych": one register's name, kind, templates, options, numbering
// and start values. The kind, the continuity, the number's date parts and text and the working
// flag are locked while the register holds documents.

#include "registers/numberform/register_params.h"
#include "registers/other/window_services.h"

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

class dlgParRejUpo : public RegisterParamsWindow {
public:
    explicit dlgParRejUpo(UpoServices services, QWidget *parent = nullptr);

    void RejestrChange() override;
    void BaseChange() override;
    bool Zapisz() override;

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
    controls::DrvCombo *cmbIndszu = nullptr;
    controls::DrvUpDown *txtStartDotLinie = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdZamknij = nullptr;
    QPushButton *cmdZastosuj = nullptr;

private:
    void build();
    void Load();
    void LoadRegisterParams();

    UpoServices m_s;
    bool m_sawEmpty = false;
};

}  // namespace kv::registers
