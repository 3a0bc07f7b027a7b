#pragma once

// "Zudidov rejestru dokumentów zakupu": creates a purchase register page by page, hands one over
// to the parameters dialog, or deletes one with its documents. The page moves, the summary and
// the writes are in zakregister_admin; the window keeps the pages, their checks and messages.

#include "registers/common/register_dialog_services.h"
#include "registers/numberform/register_wizard.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace kv::controls {
class DrvCombo;
class DrvList;
class DrvListCheck;
class DrvUpDown;
}  // namespace kv::controls

namespace kv::registers {

class NumberForm;

class kreRejzak : public RegisterWizard {
public:
    explicit kreRejzak(RegisterDialogServices services, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    controls::DrvCombo *kindField() const { return m_kind; }
    controls::DrvListCheck *kindsList() const { return m_kindsList; }
    controls::DrvCombo *currencyField() const { return m_currency; }
    QCheckBox *ratesBox() const { return m_ratesBox; }
    controls::DrvCombo *startDocumentField() const { return m_inddok; }
    controls::DrvCombo *modifyChoice() const { return m_modifyChoice; }
    controls::DrvCombo *deleteChoice() const { return m_deleteChoice; }
    QPlainTextEdit *summary() const { return m_param; }
    QPlainTextEdit *result() const { return m_result; }

private:
    void kindRule();
    void fillStartDocuments();
    bool checkPage() override;
    void modify() override;
    void createRegister() override;
    void deleteRegister() override;
    void pageReached() override;
    bool insertRegister();
    bool UsunRejestr(qint32 id);
    void info(const QString &text);

    RegisterDialogServices m_services;

    QLineEdit *m_name = nullptr;
    controls::DrvList *m_registers = nullptr;
    controls::DrvCombo *m_modifyChoice = nullptr;
    controls::DrvCombo *m_deleteChoice = nullptr;
    controls::DrvCombo *m_kind = nullptr;
    controls::DrvListCheck *m_kindsList = nullptr;
    QCheckBox *m_workingBox = nullptr;
    controls::DrvCombo *m_currency = nullptr;
    QCheckBox *m_ratesBox = nullptr;
    QCheckBox *m_deadlineBox = nullptr;
    QCheckBox *m_markBox = nullptr;
    QCheckBox *m_mark2Box = nullptr;
    QCheckBox *m_approvalBox = nullptr;
    controls::DrvCombo *m_inddok = nullptr;
    controls::DrvCombo *m_indfpl = nullptr;
    controls::DrvUpDown *m_startDot = nullptr;
    QPlainTextEdit *m_param = nullptr;
    QPlainTextEdit *m_result = nullptr;
};

}  // namespace kv::registers
