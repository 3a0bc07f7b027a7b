#pragma once

// "Parametry rejestru korespondencji": one register's name, kind, options, numbering and start
// values. The kind, the continuity, the number's date parts and text and the working flag are
// locked while the register holds entries.

#include "registers/common/register_dialog_services.h"
#include "registers/correspondence/register_row.h"
#include "registers/numberform/register_params.h"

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

class dlgParRejKor : public RegisterParamsWindow {
public:
    explicit dlgParRejKor(KorDialogServices services, QWidget *parent = nullptr);

    void RejestrChange() override;
    void BaseChange() override;
    bool Zapisz() override;

    controls::DrvCombo *kindField() const { return m_kind; }
    QCheckBox *workingBox() const { return m_workingBox; }
    QCheckBox *receiptBox() const { return m_receiptBox; }
    QCheckBox *deadlineBox() const { return m_deadlineBox; }
    QRadioButton *monthlyButton() const { return m_num.monthly; }
    QRadioButton *yearlyButton() const { return m_num.yearly; }
    QGroupBox *continuityFrame() const { return m_num.continuity; }
    NumberForm *numberForm() const { return m_num.form; }

private:
    void loadWindow();
    void LoadRegisterParams();

    KorDialogServices m_services;
    ui::DialogService &dialogs() const { return *m_services.dialogs; }
    bool m_sawEmpty = false;

    controls::DrvCombo *m_kind = nullptr;
    QCheckBox *m_workingBox = nullptr;
    QCheckBox *m_replyBox = nullptr;
    QCheckBox *m_postBox = nullptr;
    QCheckBox *m_receiptBox = nullptr;
    QCheckBox *m_deadlineBox = nullptr;
    QLabel *m_departmentCaption = nullptr;
    controls::DrvCombo *m_department = nullptr;
    controls::DrvUpDown *m_startDot = nullptr;
};

}  // namespace kv::registers
