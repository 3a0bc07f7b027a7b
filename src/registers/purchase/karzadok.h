#pragma once

// The list of the purchase documents of the active purchase register for the active month: the
// filter bar, the 34 columns shown by the register's kind and options, the amounts per VAT rate of
// the current document under the grid, the sums row, and the window's answers to the main
// window's notices.

#include "lists/list_window.h"
#include "registers/purchase/document_list.h"
#include "shell/editors.h"

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QTableView;

namespace kv::controls {
class DrvCombo;
}
namespace kv::grid {
class ListModel;
}
namespace kv::shell {
class WorkingState;
}
namespace kv::ui {
class DialogService;
}

namespace kv::registers {

// What the list needs besides the list services.
struct ZakListServices {
    shell::WorkingState *state = nullptr;
    ui::DialogService *dialogs = nullptr;
    QString title;  // the program's title, for messages
    // Whether the user may only view the register (also for id 0).
    std::function<bool(qint32 registerId)> readOnly;
    // The list became the active window (true) or stopped being it.
    std::function<void(bool active, bool sumsShown)> activation;
    // Sets the main window's month chooser to no month; every list then gets MonthChange.
    std::function<void()> clearMonth;
    // The move between registers.
    std::function<bool()> editOwnOnly;
    std::function<bool(const QDate &)> periodDefined;
    std::function<bool(qint32 registerId)> mayEditRegister;
    // The document commands: the register guard (false when no register is active; it offers
    // the wizard), the VAT rates dictionary, the editor and the settlement of a row.
    std::function<bool()> checkRegister;
    std::function<void()> openVatRates;
    // False where the editor loaded nothing: the document the row showed is gone (told).
    std::function<bool(shell::EditorMode mode, const QString &number, std::optional<qint64> identity)> openEditor;
    // `identity`: the document's as the list showed it.
    std::function<void(const QString &column, const QString &inddok, const QString &number, const QDate &data,
                       std::optional<qint64> identity)>
        settle;
};

class karZADOK : public lists::ListWindow {
public:
    karZADOK(lists::ListEnvironment env, ZakListServices services, QWidget *parent = nullptr);
    ~karZADOK() override;

    // ---- Kartoteka ----
    void KarRefresh(bool useFilter, const grid::Condition &query = {}, const QString &queryHaving = {},
                    const QString &opisFiltr = {}, const QString &nazwaFiltr = {}) override;
    // After a save, a settlement or a delete: a document dated in another month than the active
    // one clears the month choice first (all months listed, the saved filter dropped).
    void KarRefreshRow(const QString &opcja, const QVariant &key, const QDate &data = {}) override;
    void KarSumuj(bool wskSuma) override;
    void GridRefresh() override;
    void BaseChange() override;
    void RejestrChange() override;
    void MonthChange() override;
    void cmdNowy_Click() override;
    void cmdPopraw_Click() override;
    void mnuDuplikuj_Click() override;
    void cmdUsun_Click() override;

    // The columns and the rates grid by the active register's kind and options.
    void ShowRegisterColumns() override;
    // The amounts per VAT rate of the current document.
    void PozRefresh();

    bool newEnabled() const;
    bool editEnabled() const;
    const ZakListLayout &registerLayout() const { return m_layout; }
    QTableView *ratesGrid() const { return m_rates; }
    grid::ListModel *ratesModel() const { return m_ratesModel.get(); }
    controls::DrvCombo *kindField() const { return m_documentKind; }
    controls::DrvCombo *paymentField() const { return m_paymentForm; }
    controls::DrvCombo *departmentField() const { return m_department; }
    QLineEdit *documentField() const { return m_documentNumber; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *subjectField() const { return m_subject; }
    QLineEdit *remarksField() const { return m_remarks; }
    QPushButton *chooseButton() const { return m_buttons.cmdWybierz; }

protected:
    grid::ListQuery listDefinition() const override;
    QList<lists::FilterPiece> filterBar() const override;
    bool mayEdit() const override;
    qint32 activeRegister() const override;
    bool registerReadOnly(qint32 registerId) const override;
    void loadRegisterFilters() override;
    bool hasSums() const override { return true; }
    int defaultOrderColumn() const override { return ZakNumer; }
    std::optional<lists::MoveContext> moveContext() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void windowActivated(bool active) override;
    void gridDoubleClicked(int column) override;

private:
    // The editor opened in `mode` on the current row's document, the one the row showed alone
    // (ListWindow::openShownRow).
    void openShown(shell::EditorMode mode);
    void buildFilterBar();
    void load();
    void fillKinds();
    ZakListRegister listRegister() const;
    QString currentNumber() const;
    QDate currentDate() const;

    ZakListServices m_services;
    ZakListLayout m_layout;
    bool m_active = false;

    controls::DrvCombo *m_documentKind = nullptr;
    QLineEdit *m_documentNumber = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_subject = nullptr;
    controls::DrvCombo *m_paymentForm = nullptr;
    controls::DrvCombo *m_department = nullptr;
    QLineEdit *m_remarks = nullptr;
    FilterButtons m_buttons{};
    QTableView *m_rates = nullptr;
    std::unique_ptr<grid::ListModel> m_ratesModel;
};

}  // namespace kv::registers
