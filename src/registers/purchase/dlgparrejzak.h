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

// The register kind's rule ("V", "R", "O") on the kind's controls of the dialog and the wizard:
// the rates box enabled (or unticked) as the kind allows, and the document kinds of the kind
// read into the list (none without a kind; a list that cannot be read is emptied).
void applyZakKindRule(const QString &kind, QCheckBox &ratesBox, controls::DrvListCheck &kindsList);

class dlgParRejZak : public RegisterParamsWindow {
public:
    explicit dlgParRejZak(RegisterDialogServices services, QWidget *parent = nullptr);

    void RejestrChange() override;
    void BaseChange() override;
    bool Zapisz() override;

    controls::DrvCombo *kindField() const { return m_kind; }
    controls::DrvListCheck *kindsList() const { return m_kindsList; }
    controls::DrvCombo *currencyField() const { return m_indwal; }
    controls::DrvCombo *startDocumentField() const { return m_startDocument; }
    QCheckBox *workingBox() const { return m_workingBox; }
    QCheckBox *ratesBox() const { return m_ratesBox; }
    QRadioButton *monthlyButton() const { return m_num.monthly; }
    QGroupBox *continuityFrame() const { return m_num.continuity; }
    NumberForm *numberForm() const { return m_num.form; }
    controls::DrvCombo *cashRegisterField() const { return m_cashRegister; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadWindow();
    void LoadRegisterParams();
    void kindChanged();
    void kindsChanged();
    void setLocked(bool locked);

    RegisterDialogServices m_services;

    controls::DrvCombo *m_kind = nullptr;
    QCheckBox *m_workingBox = nullptr;
    controls::DrvListCheck *m_kindsList = nullptr;
    controls::DrvCombo *m_indwal = nullptr;
    QCheckBox *m_ratesBox = nullptr;
    QCheckBox *m_deadlineBox = nullptr;
    QCheckBox *m_markBox = nullptr;
    QCheckBox *m_mark2Box = nullptr;
    QCheckBox *m_approvalBox = nullptr;
    controls::DrvCombo *m_startDocument = nullptr;
    controls::DrvCombo *m_department = nullptr;
    controls::DrvCombo *m_indfpl = nullptr;
    controls::DrvCombo *m_indwks = nullptr;
    controls::DrvCombo *m_startCurrency = nullptr;
    controls::DrvUpDown *m_startDot = nullptr;
    controls::DrvCombo *m_cashRegister = nullptr;
    controls::DrvCombo *m_cashReceiptKind = nullptr;
    controls::DrvCombo *m_cashPaymentKind = nullptr;
    QCheckBox *m_cashAutoBox = nullptr;
};

}  // namespace kv::registers
