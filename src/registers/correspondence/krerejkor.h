/*
 * Declares the correspondence variant of RegisterWizard: the base class moves between pages and
 * calls the private overrides, which check input, write summaries and carry out the task. The
 * public accessors only hand out controls built in the constructor.
 */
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

    QLineEdit *nameField() const { return m_name; }
    controls::DrvCombo *kindField() const { return m_kind; }
    controls::DrvCombo *modifyChoice() const { return m_modifyChoice; }
    controls::DrvCombo *deleteChoice() const { return m_deleteChoice; }
    QPlainTextEdit *summary() const { return m_param; }
    QPlainTextEdit *result() const { return m_result; }

private:
    // Has to run after every change of m_kind, as the boxes it clears are stored with the
    // register.
    void kindRule();
    bool checkPage() override;
    void modify() override;
    void createRegister() override;
    void deleteRegister() override;
    void pageReached() override;
    bool insertRegister();
    bool UsunRejestr(qint32 id);

    // Held by value: modify() passes a copy on to the parameters dialog.
    KorDialogServices m_services;
    // Dereferences without a check, so the services must carry a dialog service.
    ui::DialogService &dialogs() const { return *m_services.dialogs; }

    // The widgets belong to their Qt parents; these pointers only refer to them and are not
    // deleted here.
    QLineEdit *m_name = nullptr;
    controls::DrvList *m_registers = nullptr;
    controls::DrvCombo *m_kind = nullptr;
    QCheckBox *m_workingBox = nullptr;
    QCheckBox *m_replyBox = nullptr;
    QCheckBox *m_postBox = nullptr;
    QCheckBox *m_receiptBox = nullptr;
    QLabel *m_forwardLabel = nullptr;
    controls::DrvCombo *m_department = nullptr;
    controls::DrvUpDown *m_startDot = nullptr;
    QPlainTextEdit *m_param = nullptr;
    controls::DrvCombo *m_modifyChoice = nullptr;
    controls::DrvCombo *m_deleteChoice = nullptr;
    QPlainTextEdit *m_result = nullptr;
};

}  // namespace kv::registers
