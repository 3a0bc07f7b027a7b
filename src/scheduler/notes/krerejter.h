#pragma once

// "Zudidov rejestru terminarza": creates a scheduler register page by page, opens the parameters
// dialog for one, or deletes one with its notes. Nothing is written before the last page.

#include "registers/numberform/register_wizard.h"
#include "scheduler/notes/environment.h"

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
}

namespace kv::scheduler {

class HourBox;
struct RegisterControls;

class kreRejter final : public registers::RegisterWizard {
public:
    explicit kreRejter(const SchedulerEnvironment &environment, QWidget *parent = nullptr);

    // The page shown: "Start", "Nowy", "Modyfikuj", "Usun", "Dokumenty", "Godziny",
    // "NumCiaglosc", "NumSklad", "Poczatkowe", "Sprawdz", "SprawdzUsun"; "Koniec" after a
    // creation or deletion.
    QString board() const { return page(); }

    // The controls, by their names, for the window's tests.
    QLabel *labTytul = nullptr;
    QRadioButton *opNowy = nullptr;
    QRadioButton *opModyfikuj = nullptr;
    QRadioButton *opUsun = nullptr;
    QLineEdit *txtNazwa = nullptr;
    controls::DrvList *lstRejestry = nullptr;
    controls::DrvCombo *cmbRejestrMod = nullptr;
    controls::DrvCombo *cmbRejestrUsun = nullptr;
    controls::DrvCombo *cmbRodzaj = nullptr;
    controls::DrvListCheck *lstIndoso = nullptr;
    HourBox *txtGodzod = nullptr;
    HourBox *txtGodzdo = nullptr;
    HourBox *txtGodzodstep = nullptr;
    controls::DrvUpDown *txtWysWiersza = nullptr;
    QCheckBox *cbNumAuto = nullptr;
    QCheckBox *cbNumEdycja = nullptr;
    QRadioButton *obNumMiesieczna = nullptr;
    QRadioButton *obNumRoczna = nullptr;
    registers::NumberForm *fraSposob = nullptr;
    QLabel *labPrzykNum = nullptr;
    controls::DrvCombo *cmbIndstt = nullptr;
    controls::DrvCombo *cmbIndrnt = nullptr;
    controls::DrvCombo *cmbStartctn = nullptr;
    QPlainTextEdit *txtParam = nullptr;
    QPlainTextEdit *txtKoniec = nullptr;
    QPushButton *cmdWstecz = nullptr;
    QPushButton *cmdDalej = nullptr;
    QPushButton *cmdAnuluj = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void load();
    RegisterControls registerControls() const;
    void kindChanged();
    void WypelnijCzasTrwania();
    void ShowNumberExamples();
    bool checkPage() override;
    void modify() override;
    void createRegister() override;
    void deleteRegister() override;
    void pageReached() override;
    bool insertRegister();
    bool UsunRejestr(qint32 indrte);
    void info(const QString &text);
    void refreshRegisters();

    SchedulerEnvironment m_s;
};

}  // namespace kv::scheduler
