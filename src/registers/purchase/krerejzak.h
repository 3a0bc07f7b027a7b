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

    void ShowNumberExamples();

    QRadioButton *newOption() const { return m_start.create; }
    QRadioButton *modifyOption() const { return m_start.modify; }
    QRadioButton *deleteOption() const { return m_start.remove; }
    QLineEdit *nameField() const { return m_nazwa; }
    controls::DrvCombo *kindField() const { return m_rodzaj; }
    controls::DrvListCheck *kindsList() const { return m_dokumenty; }
    controls::DrvCombo *currencyField() const { return m_waluta; }
    QCheckBox *ratesBox() const { return m_stawkiVAT; }
    QRadioButton *monthlyButton() const { return m_miesieczna; }
    NumberForm *numberForm() const { return m_form; }
    controls::DrvCombo *startDocumentField() const { return m_inddok; }
    controls::DrvCombo *modifyChoice() const { return m_rejestrMod; }
    controls::DrvCombo *deleteChoice() const { return m_rejestrUsun; }
    QLabel *examples() const { return m_przykNum; }
    QLabel *title() const { return m_frame.title; }
    QPlainTextEdit *summary() const { return m_param; }
    QPlainTextEdit *result() const { return m_koniec; }
    QPushButton *nextButton() const { return m_buttons.next; }
    QPushButton *backButton() const { return m_buttons.back; }
    QPushButton *cancelButton() const { return m_buttons.cancel; }

private:
    void kindRule();
    void fillStartDocuments();
    bool checkPage() override;
    void modify() override;
    void createRegister() override;
    void deleteRegister() override;
    void pageReached() override;
    bool Utworz();
    bool UsunRejestr(qint32 id);
    void info(const QString &text);

    RegisterDialogServices m_services;
    qint32 m_deleteCount = 0;

    QLineEdit *m_nazwa = nullptr;
    controls::DrvList *m_rejestry = nullptr;
    controls::DrvCombo *m_rejestrMod = nullptr;
    controls::DrvCombo *m_rejestrUsun = nullptr;
    controls::DrvCombo *m_rodzaj = nullptr;
    controls::DrvListCheck *m_dokumenty = nullptr;
    QCheckBox *m_roboczy = nullptr;
    controls::DrvCombo *m_waluta = nullptr;
    QCheckBox *m_stawkiVAT = nullptr;
    QCheckBox *m_termin = nullptr;
    QCheckBox *m_wyroznik = nullptr;
    QCheckBox *m_wyroznik2 = nullptr;
    QCheckBox *m_zatwierdzanie = nullptr;
    QCheckBox *m_numAuto = nullptr;
    QCheckBox *m_numEdycja = nullptr;
    QRadioButton *m_miesieczna = nullptr;
    QRadioButton *m_roczna = nullptr;
    NumberForm *m_form = nullptr;
    QLabel *m_przykNum = nullptr;
    controls::DrvCombo *m_inddok = nullptr;
    controls::DrvCombo *m_indfpl = nullptr;
    controls::DrvUpDown *m_startDot = nullptr;
    QPlainTextEdit *m_param = nullptr;
    QPlainTextEdit *m_koniec = nullptr;
};

}  // namespace kv::registers
