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
    controls::DrvCombo *kindField() const { return m_rodzaj; }
    QRadioButton *monthlyButton() const { return m_miesieczna; }
    QCheckBox *editBox() const { return m_numEdycja; }
    NumberForm *numberForm() const { return m_form; }
    controls::DrvCombo *modifyChoice() const { return m_rejestrMod; }
    controls::DrvCombo *deleteChoice() const { return m_rejestrUsun; }
    QLabel *examples() const { return m_przykNum; }
    QLabel *title() const { return m_frame.title; }
    QPlainTextEdit *summary() const { return m_param; }
    QPlainTextEdit *result() const { return m_koniec; }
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
    bool Utworz();
    bool UsunRejestr(qint32 id, qint32 count);

    KorDialogServices m_services;
    ui::DialogService &dialogs() const { return *m_services.dialogs; }
    qint32 m_deleteCount = 0;

    QLineEdit *m_name = nullptr;
    controls::DrvList *m_rejestry = nullptr;
    controls::DrvCombo *m_rodzaj = nullptr;
    QCheckBox *m_roboczy = nullptr;
    QCheckBox *m_odpowiedz = nullptr;
    QCheckBox *m_poczta = nullptr;
    QCheckBox *m_akceptacja = nullptr;
    QRadioButton *m_miesieczna = nullptr;
    QRadioButton *m_roczna = nullptr;
    QCheckBox *m_numAuto = nullptr;
    QCheckBox *m_numEdycja = nullptr;
    NumberForm *m_form = nullptr;
    QLabel *m_przykNum = nullptr;
    QLabel *m_labPrzekaz = nullptr;
    controls::DrvCombo *m_indkom = nullptr;
    controls::DrvUpDown *m_startDot = nullptr;
    QPlainTextEdit *m_param = nullptr;
    controls::DrvCombo *m_rejestrMod = nullptr;
    controls::DrvCombo *m_rejestrUsun = nullptr;
    QPlainTextEdit *m_koniec = nullptr;
};

}  // namespace kv::registers
