#pragma once

// The list of the active correspondence register for the active month: the filter bar above the
// grid, the 27 columns shown by the register's options, the sums row, the copies' departments
// in the tooltip, and the window's answers to the main window's notices.

#include "lists/list_window.h"
#include "registers/correspondence/entry_list.h"
#include "shell/editors.h"

#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QMdiSubWindow;

namespace kv::controls {
class DrvCombo;
class DrvDate;
}  // namespace kv::controls
namespace kv::shell {
class WorkingState;
}

namespace kv::registers {

// What the list needs besides the list services: the working state (the active register and
// month), the user's rights and the main window's reactions.
struct KorListServices {
    shell::WorkingState *state = nullptr;
    // Whether the user may only view the register (also for id 0).
    std::function<bool(qint32 registerId)> readOnly;
    // The list became the active window (true) or stopped being it.
    std::function<void(bool active, bool sumsShown)> activation;
    // Opens the entry editor for a new entry, or for the entry of that number.
    // False where the editor loaded nothing: the document the row showed is gone (told).
    std::function<bool(shell::EditorMode mode, const QString &number, std::optional<qint64> identity)> openEditor;
    // The move between registers.
    std::function<bool()> editOwnOnly;
    std::function<bool(const QDate &)> periodDefined;
    std::function<bool(qint32 registerId)> mayEditRegister;
    // The read-only background of locked controls ("Kolor tla").
    QString readOnlyBackground;
};

class karKVKOR : public lists::ListWindow {
public:
    karKVKOR(lists::ListEnvironment env, KorListServices services, QWidget *parent = nullptr);
    ~karKVKOR() override;

    // ---- Kartoteka ----
    void BaseChange() override;
    void RejestrChange() override;
    void MonthChange() override;
    void cmdNowy_Click() override;
    void cmdPopraw_Click() override;
    void mnuDuplikuj_Click() override;
    void KarMarkedRowsMissing(const QList<shell::MarkedRow> &missing, const QString &notDone) override;
    void cmdUsun_Click() override;
    std::optional<QString> RowsCopy() override;
    std::optional<QString> AddressCopy() override;

    // Captions and visibility of the columns by the active register.
    void ShowRegisterColumns() override;
    // The departments named by the copies list of the row at that position in the grid's viewport;
    // the tooltip keeps its text off the copies column.
    void showCopiesTip(const QPoint &pos);

    // Whether the user may only view the active register, by the rights as they stand now.
    bool viewOnly() const;
    bool newEnabled() const;
    bool editEnabled() const;
    QLineEdit *numberField() const { return m_number; }
    QLineEdit *subjectField() const { return m_subject; }
    QLineEdit *nameField() const { return m_contractorName; }
    QLineEdit *documentField() const { return m_documentNumber; }
    QLineEdit *remarksField() const { return m_remarks; }
    controls::DrvDate *dateField() const { return m_data; }
    controls::DrvCombo *departmentField() const { return m_department; }
    QPushButton *chooseButton() const { return m_buttons.cmdWybierz; }

protected:
    grid::ListQuery listDefinition() const override;
    QList<lists::FilterPiece> filterBar() const override;
    bool mayEdit() const override;
    qint32 activeRegister() const override;
    bool registerReadOnly(qint32 registerId) const override;
    bool hasSums() const override { return true; }
    int defaultOrderColumn() const override { return KorNumer; }
    std::optional<QStringList> addressFields(const QVariantList &row) const override;
    std::optional<lists::MoveContext> moveContext() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void windowActivated(bool active) override;

private:
    // The editor opened in `mode` on the current row's document, the one the row showed alone
    // (ListWindow::openShownRow).
    void openShown(shell::EditorMode mode);
    void buildFilterBar();
    void load();
    QString currentNumber() const;

    KorListServices m_services;
    bool m_copying = false;
    bool m_active = false;

    QLineEdit *m_number = nullptr;
    controls::DrvDate *m_data = nullptr;
    QLineEdit *m_contractorName = nullptr;
    QLineEdit *m_documentNumber = nullptr;
    QLineEdit *m_subject = nullptr;
    controls::DrvCombo *m_department = nullptr;
    QLabel *m_departmentLabel = nullptr;
    QLineEdit *m_remarks = nullptr;
    FilterButtons m_buttons{};
};

}  // namespace kv::registers
