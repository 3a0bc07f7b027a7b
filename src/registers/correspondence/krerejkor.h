#pragma once

// "Zudidov rejestru korespondencji": creates a correspondence register page by page, opens the
// parameters dialog for one, or deletes one with its entries.

#include "registers/correspondence/dlgparrejkor.h"
#include "registers/numberform/register_wizard.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace kv::controls {
class DrvCombo;
class DrvList;
class DrvUpDown;
}  // namespace kv::controls

namespace kv::registers {

class kreRejkor : public RegisterWizard {
public:
    explicit kreRejkor(KorDialogServices services, QWidget *parent = nullptr);

    QRadioButton *newOption() const { return m_start.create; }
    QRadioButton *modifyOption() const { return m_start.modify; }
    QRadioButton *deleteOption() const { return m_start.remove; }
    QLineEdit *nameField() const { return m_name; }
    controls::DrvCombo *kindField() const { return m_kind; }
    QRadioButton *monthlyButton() const { return m_monthly; }
    QCheckBox *editBox() const { return m_numbersEditable; }
    NumberForm *numberForm() const { return m_form; }
    controls::DrvCombo *modifyChoice() const { return m_modifyChoice; }
    controls::DrvCombo *deleteChoice() const { return m_deleteChoice; }
    QLabel *examples() const { return m_examples; }
    QLabel *title() const { return m_frame.title; }
    QPlainTextEdit *summary() const { return m_param; }
    QPlainTextEdit *result() const { return m_result; }
    QPushButton *nextButton() const { return m_buttons.next; }
    QPushButton *backButton() const { return m_buttons.back; }
    QPushButton *cancelButton() const { return m_buttons.cancel; }

    void ShowNumberExamples();

private:
    void kindRule();
    bool checkPage() override;
    void modify() override;
    void createRegister() override;
    void deleteRegister() override;
    void pageReached() override;
    bool insertRegister();
    bool UsunRejestr(qint32 id, qint32 count);

    KorDialogServices m_services;
    ui::DialogService &dialogs() const { return *m_services.dialogs; }
    qint32 m_deleteCount = 0;

    QLineEdit *m_name = nullptr;
    controls::DrvList *m_registers = nullptr;
    controls::DrvCombo *m_kind = nullptr;
    QCheckBox *m_workingBox = nullptr;
    QCheckBox *m_replyBox = nullptr;
    QCheckBox *m_postBox = nullptr;
    QCheckBox *m_receiptBox = nullptr;
    QRadioButton *m_monthly = nullptr;
    QRadioButton *m_yearly = nullptr;
    QCheckBox *m_autoNumbering = nullptr;
    QCheckBox *m_numbersEditable = nullptr;
    NumberForm *m_form = nullptr;
    QLabel *m_examples = nullptr;
    QLabel *m_forwardLabel = nullptr;
    controls::DrvCombo *m_department = nullptr;
    controls::DrvUpDown *m_startDot = nullptr;
    QPlainTextEdit *m_param = nullptr;
    controls::DrvCombo *m_modifyChoice = nullptr;
    controls::DrvCombo *m_deleteChoice = nullptr;
    QPlainTextEdit *m_result = nullptr;
};

}  // namespace kv::registers
