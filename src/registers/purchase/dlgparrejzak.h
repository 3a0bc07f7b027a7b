#pragma once

// "Parametry rejestru zakupów": one purchase register's name, kind, document kinds, options,
// currency, numbering, start values and cash-program link. The kind, the continuity, the
// number's date parts and text and the working flag are locked while the register holds
// documents; Ctrl+Q on the tab strip of "Numeracja" unlocks all but the working flag until the
// next read.

#include "registers/common/register_dialog_services.h"
#include "registers/numberform/register_params.h"

#include <QDialog>
#include <QString>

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

class dlgParRejZak : public RegisterParamsWindow {
public:
    explicit dlgParRejZak(RegisterDialogServices services, QWidget *parent = nullptr);

    void RejestrChange() override;
    void BaseChange() override;
    bool Zapisz() override;

    controls::DrvCombo *kindField() const { return m_rodzaj; }
    controls::DrvListCheck *kindsList() const { return m_dok; }
    controls::DrvCombo *currencyField() const { return m_indwal; }
    controls::DrvCombo *startDocumentField() const { return m_startDok; }
    QCheckBox *workingBox() const { return m_roboczy; }
    QCheckBox *ratesBox() const { return m_stawkiVAT; }
    QRadioButton *monthlyButton() const { return m_num.monthly; }
    QGroupBox *continuityFrame() const { return m_num.continuity; }
    NumberForm *numberForm() const { return m_num.form; }
    controls::DrvCombo *cashRegisterField() const { return m_kasaIndrka; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadWindow();
    void LoadRegisterParams();
    void kindChanged();
    void kindsChanged();
    void setLocked(bool locked);

    RegisterDialogServices m_services;

    controls::DrvCombo *m_rodzaj = nullptr;
    QCheckBox *m_roboczy = nullptr;
    controls::DrvListCheck *m_dok = nullptr;
    controls::DrvCombo *m_indwal = nullptr;
    QCheckBox *m_stawkiVAT = nullptr;
    QCheckBox *m_termin = nullptr;
    QCheckBox *m_wyroznik = nullptr;
    QCheckBox *m_wyroznik2 = nullptr;
    QCheckBox *m_zatwierdzanie = nullptr;
    controls::DrvCombo *m_startDok = nullptr;
    controls::DrvCombo *m_indkom = nullptr;
    controls::DrvCombo *m_indfpl = nullptr;
    controls::DrvCombo *m_indwks = nullptr;
    controls::DrvCombo *m_startwal = nullptr;
    controls::DrvUpDown *m_startDot = nullptr;
    controls::DrvCombo *m_kasaIndrka = nullptr;
    controls::DrvCombo *m_kasaKP = nullptr;
    controls::DrvCombo *m_kasaKW = nullptr;
    QCheckBox *m_kasaAutoMod = nullptr;
};

}  // namespace kv::registers
