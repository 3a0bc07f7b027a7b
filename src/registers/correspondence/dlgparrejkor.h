#pragma once

// "Parametry rejestru korespondencji": one register's name, kind, options, numbering and start
// values. The kind, the continuity, the number's date parts and text and the working flag are
// locked while the register holds entries.

#include "registers/common/registerdialogservices.h"
#include "registers/correspondence/register_row.h"
#include "registers/numberform/formparts.h"
#include "shell/editors.h"

#include <QDate>
#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QGroupBox;

namespace kv::controls {
class DrvCombo;
class DrvUpDown;
}  // namespace kv::controls
namespace kv::shell {
class WindowRegistry;
class WorkingState;
}  // namespace kv::shell

namespace kv::registers {

class NumberForm;

// What the register dialogs work with.
using KorDialogServices = RegisterDialogServices;

class dlgParRejKor : public QDialog, public shell::RegisterParamsDialog {
public:
    explicit dlgParRejKor(KorDialogServices services, QWidget *parent = nullptr);

    // ---- RegisterParamsDialog ----
    void setNumRejestr(qint32 id) override { m_numRejestr = id; }
    qint32 NumRejestr() const override { return m_numRejestr; }
    void RejestrChange() override;
    void BaseChange() override;

    // Writes the register; true when the row was written.
    bool Zapisz();
    QTabWidget *tabs() const { return m_tabs; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *applyButton() const { return m_apply; }
    QLineEdit *nameField() const { return m_nazwa; }
    controls::DrvCombo *kindField() const { return m_rodzaj; }
    QCheckBox *workingBox() const { return m_roboczy; }
    QCheckBox *receiptBox() const { return m_akceptacja; }
    QCheckBox *deadlineBox() const { return m_sprawa; }
    QRadioButton *monthlyButton() const { return m_num.miesieczna; }
    QRadioButton *yearlyButton() const { return m_num.roczna; }
    QGroupBox *continuityFrame() const { return m_num.ciaglosc; }
    NumberForm *numberForm() const { return m_num.form; }

private:
    void loadWindow();
    void LoadRegisterParams();
    void changed() ;

    KorDialogServices m_services;
    ui::DialogService &dialogs() const { return *m_services.dialogs; }
    qint32 m_numRejestr = 0;
    bool m_sawEmpty = false;
    bool m_loading = false;

    QLineEdit *m_nazwa = nullptr;
    QTabWidget *m_tabs = nullptr;
    controls::DrvCombo *m_rodzaj = nullptr;
    QCheckBox *m_roboczy = nullptr;
    QCheckBox *m_odpowiedz = nullptr;
    QCheckBox *m_poczta = nullptr;
    QCheckBox *m_akceptacja = nullptr;
    QCheckBox *m_sprawa = nullptr;
    NumberingTab m_num;
    QLabel *m_labKomorka = nullptr;
    controls::DrvCombo *m_indkom = nullptr;
    controls::DrvUpDown *m_startDot = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_apply = nullptr;
};

}  // namespace kv::registers
