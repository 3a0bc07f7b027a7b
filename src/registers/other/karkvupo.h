#pragma once

// "Dokumenty inne": the documents of the active other-documents register for the active month,
// the filter bar above the grid, the count row, and New, Correction, Duplicate and Delete.

#include "lists/list_window.h"
#include "registers/other/document_list.h"
#include "shell/editors.h"

#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QMdiSubWindow;

namespace kv::controls {
class DrvCombo;
}
namespace kv::shell {
class WorkingState;
}
namespace kv::ui {
class DialogService;
}

namespace kv::registers {

// What the list needs besides the list services.
struct UpoListServices {
    shell::WorkingState *state = nullptr;
    ui::DialogService *dialogs = nullptr;
    // Whether the user may only view the register (also for id 0).
    std::function<bool(qint32 registerId)> readOnly;
    // The user may change and delete only the documents he saved.
    std::function<bool()> editOwnOnly;
    std::function<QString()> userSymbol;
    // The list became the active window (true) or stopped being it.
    std::function<void(bool active, bool sumsShown)> activation;
    // Opens the document editor for a new document, or for the document of that number.
    // False where the editor loaded nothing: the document the row showed is gone (told).
    std::function<bool(shell::EditorMode mode, const QString &number, std::optional<qint64> identity)> openEditor;
    // The move between registers.
    std::function<bool(const QDate &)> periodDefined;
    std::function<bool(qint32 registerId)> mayEditRegister;
    std::function<void(const QString &procedure)> errorShow;
    QString readOnlyBackground;
};

class karKVUPO : public lists::ListWindow {
public:
    karKVUPO(lists::ListEnvironment env, UpoListServices services, QWidget *parent = nullptr);
    ~karKVUPO() override;

    // ---- Kartoteka ----
    void BaseChange() override;
    void RejestrChange() override;
    void MonthChange() override;
    void cmdNowy_Click() override;
    void cmdPopraw_Click() override;
    void mnuDuplikuj_Click() override;
    void cmdUsun_Click() override;
    void KarMarkedRowsMissing(const QList<shell::MarkedRow> &missing, const QString &notDone) override;

    // The captions and the visible columns of the active register.
    void ShowRegisterColumns() override;

    QLineEdit *txtNumer = nullptr;
    QLineEdit *txtNazkon = nullptr;
    QLineEdit *txtNumdok = nullptr;
    QLabel *labDotyczy = nullptr;
    controls::DrvCombo *cmbIndszu = nullptr;
    controls::DrvCombo *cmbIndkom = nullptr;
    QLabel *labDzial = nullptr;
    QPushButton *cmdWybierz = nullptr;
    QPushButton *cmdNowy = nullptr;
    QPushButton *cmdPopraw = nullptr;
    QPushButton *cmdUsun = nullptr;
    QPushButton *cmdZamknij = nullptr;

protected:
    grid::ListQuery listDefinition() const override;
    QList<lists::FilterPiece> filterBar() const override;
    bool mayEdit() const override;
    qint32 activeRegister() const override;
    bool registerReadOnly(qint32 registerId) const override;
    void loadRegisterFilters() override;
    bool hasSums() const override { return true; }
    int defaultOrderColumn() const override { return UpoNumer; }
    std::optional<lists::MoveContext> moveContext() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void windowActivated(bool active) override;

private:
    // The editor opened in `mode` on the current row's document, the one the row showed alone
    // (ListWindow::openShownRow).
    void openShown(shell::EditorMode mode);
    void buildFilterBar();
    void fillTemplates();
    void load();
    QString currentNumber() const;
    UpoListRegister listRegister() const;
    ui::DialogService &dialogs() const;

    UpoListServices m_services;
    bool m_active = false;
};

}  // namespace kv::registers
