#pragma once

// "Rozliczenie zakupu": records how much of one purchase document has been paid, on which day,
// and a remark. The document's own number, issue date, gross value, currency, payment form and
// due date are shown read-only; the paid amount, the remaining amount, the payment date and the
// remarks are typed, and the delay in days follows. The rules are in settlement.h.

#include "core/clock.h"
#include "registers/purchase/settlement.h"
#include "shell/registerguards.h"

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
    std::function<void(const QString &numer, const QDate &data)> refreshList;
    std::function<void(const QString &procedure)> errorShow;
    QString readOnlyBackground;
};

class dokZAZAP : public QDialog, public shell::SettlementWindow {
public:
    explicit dokZAZAP(ZakSettlementServices services, QWidget *parent = nullptr);
    ~dokZAZAP() override;

    // ---- shell::SettlementWindow ----
    void setParameters(const shell::PurchaseSettlement &parameters) override;
    // Reads the document once, then shows the window modally.
    void showModal() override;

    // Reads the register's kinds and the document into the boxes.
    void LoadSettlement();
    // OK: writes the payment; closes on success.
    void Zapisz();

    const SettlementValues &values() const { return m_values; }
    controls::DrvCombo *kindBox() const { return m_dokum; }
    QLineEdit *numberBox() const { return m_numer; }
    controls::DrvNumber *grossBox() const { return m_brutto; }
    QLineEdit *currencyBox() const { return m_waluta; }
    QLineEdit *paymentFormBox() const { return m_sposob; }
    controls::DrvDate *dueDateBox() const { return m_terplat; }
    controls::DrvNumber *paidBox() const { return m_zaplacono; }
    controls::DrvDate *paymentDateBox() const { return m_datazaplaty; }
    controls::DrvNumber *delayBox() const { return m_zwloka; }
    controls::DrvNumber *remainingBox() const { return m_dozaplaty; }
    QPlainTextEdit *remarksBox() const { return m_uwagi; }
    QCheckBox *settleAllBox() const { return m_wszystko; }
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

    controls::DrvCombo *m_dokum = nullptr;
    QLineEdit *m_numer = nullptr;
    controls::DrvDate *m_datawyst = nullptr;
    controls::DrvNumber *m_brutto = nullptr;
    QLineEdit *m_waluta = nullptr;
    QLineEdit *m_sposob = nullptr;
    controls::DrvDate *m_terplat = nullptr;
    controls::DrvNumber *m_zaplacono = nullptr;
    controls::DrvDate *m_datazaplaty = nullptr;
    controls::DrvNumber *m_zwloka = nullptr;
    controls::DrvNumber *m_dozaplaty = nullptr;
    QPlainTextEdit *m_uwagi = nullptr;
    QCheckBox *m_wszystko = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_anuluj = nullptr;
};

}  // namespace kv::registers
