#pragma once

// "Rozliczenie zakupu": records how much of one purchase document has been paid, on which day,
// and a remark. The document's own number, issue date, gross value, currency, payment form and
// due date are shown read-only; the paid amount, the remaining amount, the payment date and the
// remarks are typed, and the delay in days follows. The rules are in settlement.h.

#include "core/clock.h"
#include "lists/shown_row_check.h"
#include "registers/purchase/settlement.h"
#include "shell/register_guards.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv::controls {
class DrvCombo;
class DrvDate;
class DrvNumber;
}  // namespace kv::controls
namespace kv::ui {
class DialogService;
}

namespace kv::registers {

struct ZakSettlementServices {
    db::Database *database = nullptr;
    ui::DialogService *dialogs = nullptr;
    QString title;  // the program's title, for messages
    std::function<bool(qint32 registerId)> readOnly;
    std::function<bool()> editOwnOnly;
    std::function<QString()> userSymbol;
    const core::Clock *clock = &core::kSystemClock;
    // The purchase list's row refresh ("popraw", number, date), when the list is open.
    std::function<void(const QString &number, const QDate &data)> refreshList;
    std::function<void(const QString &procedure)> errorShow;
    QString readOnlyBackground;
};

class dokZAZAP : public QDialog, public shell::SettlementWindow {
public:
    explicit dokZAZAP(ZakSettlementServices services, QWidget *parent = nullptr);
    ~dokZAZAP() override;

    // ---- shell::SettlementWindow ----
    void setParameters(const shell::PurchaseSettlement &parameters) override;
    // Reads the document once, then shows the window modally; a document the list showed and
    // another user deleted, replaced or moved since is told about instead, and the list read again.
    void showModal() override;

    // Reads the register's kinds and the document into the boxes.
    void LoadSettlement();
    // OK: writes the payment, asking first when another user saved the document since it was
    // read; closes on success.
    void Zapisz();

    const SettlementValues &values() const { return m_values; }
    controls::DrvCombo *kindBox() const { return m_documentKind; }
    QLineEdit *numberBox() const { return m_number; }
    controls::DrvNumber *grossBox() const { return m_gross; }
    QLineEdit *currencyBox() const { return m_currency; }
    QLineEdit *paymentFormBox() const { return m_paymentMethod; }
    controls::DrvDate *dueDateBox() const { return m_terplat; }
    controls::DrvNumber *paidBox() const { return m_paid; }
    controls::DrvDate *paymentDateBox() const { return m_paymentDate; }
    controls::DrvNumber *delayBox() const { return m_delay; }
    controls::DrvNumber *remainingBox() const { return m_remaining; }
    QPlainTextEdit *remarksBox() const { return m_remarks; }
    QCheckBox *settleAllBox() const { return m_settleAll; }
    QPushButton *okButton() const { return m_ok; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    // The boxes into the values, and the values back into the boxes (raising nothing).
    void readBoxes();
    void showValues();
    void onPaidLeft();
    void onPaidFilled();
    void onRemainingTyped();
    void onPaymentDateChanged();
    void onSettleAllClicked();

    ZakSettlementServices m_services;
    shell::PurchaseSettlement m_parameters;
    SettlementValues m_values;
    bool m_loaded = false;
    // The document as read, or as another user saved it when the user agreed to write over that
    // save; the remarks as the box showed them when the document was read.
    lists::RowVersion m_version;
    QString m_remarksRead;
    // What became of the document the list showed, found gone from its number: the window is not
    // shown.
    std::optional<lists::RowFate> m_gone;

    controls::DrvCombo *m_documentKind = nullptr;
    QLineEdit *m_number = nullptr;
    controls::DrvDate *m_datawyst = nullptr;
    controls::DrvNumber *m_gross = nullptr;
    QLineEdit *m_currency = nullptr;
    QLineEdit *m_paymentMethod = nullptr;
    controls::DrvDate *m_terplat = nullptr;
    controls::DrvNumber *m_paid = nullptr;
    controls::DrvDate *m_paymentDate = nullptr;
    controls::DrvNumber *m_delay = nullptr;
    controls::DrvNumber *m_remaining = nullptr;
    QPlainTextEdit *m_remarks = nullptr;
    QCheckBox *m_settleAll = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

}  // namespace kv::registers
