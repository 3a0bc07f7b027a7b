#pragma once

// "Zudidov rejestru dokumentów innych": creates an other-documents register page by page, hands
// one over to its parameters dialog, or deletes one with its documents. Modeless; every use of
// the command opens a window of its own.

#include "registers/numberform/register_wizard.h"
#include "registers/other/window_services.h"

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
}  // namespace kv::controls

namespace kv::registers {

class NumberForm;

class kreRejupo : public RegisterWizard {
public:
    explicit kreRejupo(UpoServices services, QWidget *parent = nullptr);

    QLabel *labTytul = nullptr;
    QRadioButton *opNowy = nullptr;
    QRadioButton *opModyfikuj = nullptr;
    QRadioButton *opUsun = nullptr;
    QLineEdit *txtNazwa = nullptr;
    controls::DrvList *lstRejestry = nullptr;
    controls::DrvCombo *cmbRodzaj = nullptr;
    QCheckBox *cbRoboczy = nullptr;
    QRadioButton *opOtrzymane = nullptr;
    QRadioButton *opPrzekaz = nullptr;
    controls::DrvListCheck *lstDokumenty = nullptr;
    controls::DrvCombo *cmbIndszu = nullptr;
    QPlainTextEdit *txtParam = nullptr;
    controls::DrvCombo *cmbRejestrMod = nullptr;
    controls::DrvCombo *cmbRejestrUsun = nullptr;
    QPlainTextEdit *txtKoniec = nullptr;
    QPushButton *cmdWstecz = nullptr;
    QPushButton *cmdDalej = nullptr;
    QPushButton *cmdAnuluj = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    bool checkPage() override;
    void modify() override;
    void createRegister() override;
    void deleteRegister() override;
    void pageReached() override;
    void fillStartTemplates();
    bool insertRegister();
    bool UsunRejestr(qint32 id);
    void afterDelete(qint32 id);
    void finish(const QString &text);
    ui::DialogService &dialogs() const;
    void info(const QString &text) const;

    UpoServices m_s;
    QStackedWidget *m_pages = nullptr;
};

}  // namespace kv::registers
