#pragma once

// "Dokument zakupu": the editor of one purchase document of the active purchase register. It lays
// itself out for the register (which rows it shows, the currency, the captions), keeps the rate
// rows, totals, dates and payment terms in step while the user types, takes the seller from the
// contractor picker, keeps the attached files and saves through ZapiszDokument. New, correction
// and duplicate are an explicit mode set by the list that opens it.

#include "core/clock.h"
#include "registers/purchase/document_save.h"
#include "registers/purchase/document.h"
#include "registers/purchase/document_notice.h"
#include "shell/attachment_view.h"
#include "shell/editors.h"
#include "shell/numbering.h"
#include "shell/pickers.h"
#include "shell/working_state.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace kv::controls {
class DrvCombo;
class DrvDate;
class DrvGrid;
class DrvNumber;
}  // namespace kv::controls
namespace kv::mail {
class Desktop;
}
namespace kv::shell {
class WorkingState;
}
namespace kv::ui {
class DialogService;
}

namespace kv::registers {

struct ZakEditorServices {
    db::Database *database = nullptr;
    ui::DialogService *dialogs = nullptr;
    mail::Desktop *desktop = nullptr;
    QString title;  // the program's title, for messages
    shell::WorkingState *state = nullptr;
    std::function<bool(qint32 registerId)> readOnly;
    std::function<bool()> editOwnOnly;
    std::function<QString()> userSymbol;
    const core::Clock *clock = &core::kSystemClock;
    // A program option ("Nie zamykaj", "Bez MAPI").
    std::function<QString(const QString &name, const QString &fallback)> option;
    // The purchase list's row refresh after a save, when the list is open.
    std::function<void(const QString &opcja, const QString &number, const QDate &data)> refreshList;
    std::function<void(const QString &procedure)> errorShow;
    // A window made by name (the contractor picker "dajSWKON"), owned by `owner`.
    std::function<QWidget *(const QString &name, QWidget *owner)> makeWindow;
    // Whether the program has the scanning window "dlgScaner".
    std::function<bool()> scanAvailable;
    // Opens a dictionary modally over the editor ("sloSWFPL", "sloSWDNI", "sloSWWKS", "sloSWDZA").
    std::function<void(const QString &name, QWidget *owner)> openDictionary;
    // The pop-up menu of the attachment list.
    shell::AttachmentMenu attachmentMenu;
    // Sends the notice of a saved document.
    std::function<void(const ZakNoticeFields &fields)> notify;
    QString readOnlyBackground;
    QString documentsFolder;
};

// Which parts the editor shows for a register and how tall it is at first (twips).
struct ZakEditorLayout {
    bool saleDate = true;
    bool netAndVat = true;
    bool terms = false;
    bool rates = false;
    bool marker1 = false;
    bool marker2 = false;
    bool approvals = false;
    int height = 8800;
};
ZakEditorLayout zakEditorLayout(const QString &kind, bool termin, bool stawkiVAT, bool wyroznik, bool wyroznik2,
                                bool zatwierdzanie);

class dokZADOK : public QDialog, public shell::DocumentEditor, public shell::PickerReceiver {
public:
    explicit dokZADOK(ZakEditorServices services, QWidget *parent = nullptr);
    ~dokZADOK() override;

    // ---- shell::DocumentEditor ----
    bool closeWithQuestion() override;
    void setKarParent(const QString &listName) override { m_parentList = listName; }
    void setMode(shell::EditorMode mode) override;
    // The stored document is the one the opener showed alone (PoprawZADOK).
    bool setDocument(const QVariant &key, const shell::OpenerRow &shown = {}) override;
    shell::EditorMode mode() const override { return m_mode; }
    void BaseChange() override;
    void RejestrChange() override;
    void ZrodloNowy() override;
    void ZrodloUsun() override;
    void ZrodloPlik() override;
    void renameAttachment() override;

    // ---- shell::PickerReceiver ----
    void WpiszSWKON(qint32 indkon) override;

    // Proposes the number of a new document and opens the number box by the register.
    void UstawNumer();
    // Clears the editor for the next document, keeping the registration date.
    void ResetForNext();
    // Loads a stored document (its number) of the active register, the one `shown` names, with
    // its rates and attachments, in one read with the check that it is that document; false where
    // it is not (told) or cannot be read (reported), with nothing of the editor changed.
    bool PoprawZADOK(const QString &number, const shell::OpenerRow &shown = {});
    // "&Zapisz": true when the document was saved.
    bool ZapiszDokument();
    // The document as the boxes hold it.
    ZakDocument document() const;
    bool changed() const { return m_changed; }
    // Opened in a register the user may only view: every box, the save, the attachment and scan
    // commands and the seller picker are locked; the document can be read, its attachments
    // opened, and the window closed without a question.
    bool viewing() const;
    const ZakEditorLayout &layoutForRegister() const { return m_layout; }

    // ---- boxes, for the tests ----
    QLineEdit *numberBox() const { return m_number; }
    controls::DrvDate *dateBox() const { return m_data; }
    QComboBox *subjectBox() const { return m_subject; }
    controls::DrvCombo *kindBox() const { return m_inddok; }
    QLineEdit *documentNumberBox() const { return m_documentNumber; }
    controls::DrvDate *issueDateBox() const { return m_datawyst; }
    controls::DrvDate *saleDateBox() const { return m_datasprz; }
    controls::DrvCombo *paymentFormBox() const { return m_indfpl; }
    QComboBox *daysBox() const { return m_days; }
    controls::DrvDate *dueDateBox() const { return m_terplat; }
    controls::DrvGrid *rateGrid() const { return m_grid; }
    controls::DrvNumber *netTotalBox() const { return m_netTotal; }
    controls::DrvNumber *vatTotalBox() const { return m_vatTotal; }
    controls::DrvNumber *grossTotalBox() const { return m_grossTotal; }
    controls::DrvCombo *currencyBox() const { return m_indwal; }
    controls::DrvCombo *departmentBox() const { return m_department; }
    QPlainTextEdit *remarksBox() const { return m_remarks; }
    QCheckBox *notifyBox() const { return m_mail; }
    QCheckBox *vatRegisterBox() const { return m_vatRegisterBox; }
    controls::DrvCombo *vatMonthBox() const { return m_vatMonth; }
    QCheckBox *approvalMeritBox() const { return m_approvalMerit; }
    QLabel *approvalMeritLabel() const { return m_approvalMeritLabel; }
    QPushButton *saveButton() const { return m_save; }
    QWidget *termsRow() const { return m_termsRow; }
    QWidget *markersRow() const { return m_markersRow; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void load();
    void ArrangeForRegister();
    void FillRateGrid();
    void ApplyDocumentKind(const QVariant &code);
    void markChanged();
    void lockForViewing();
    void lockIfViewOnly();
    bool userEdit() const { return m_filling == 0; }
    void onRateCellEdited(int row, int column);
    void onTotalsTyped();
    void onVatRegisterClicked();
    void onDateLeft();
    void onIssueDateChanged();
    void onSaleDateChanged();
    void onPaymentFormChanged();
    void onDaysChanged();
    void onDueDateChanged();
    void onDepartmentChanged();
    void onApprovalClicked(QCheckBox *box, QLabel *label);
    void pickSeller();
    void scanPage();
    void showSeller();
    void showAttachments();
    void showDocument(const ZakDocument &doc);
    void saveClicked();
    void focusField(ZakField field);
    ZakSaveContext saveContext() const;
    bool isNew() const { return m_mode != shell::EditorMode::Edit; }
    QString kindCaption() const;

    ZakEditorServices m_services;
    mutable shell::NumberingMemo m_numbering;  // kept between the saves (saveContext)
    mutable shell::OpenMonthMemo m_openMonth;  // the same
    ZakEditorLayout m_layout;
    shell::EditorMode m_mode = shell::EditorMode::New;
    QString m_parentList;
    bool m_changed = false;
    int m_filling = 0;  // fills by the editor itself in progress: they are no change by the user
    bool m_closing = false;
    QList<ZakRateRow> m_rateRows;
    QHash<qint64, QString> m_departmentMail;
    // The register the editor was laid out for: the active one when it was opened.
    shell::PurchaseRegister m_register;
    ZakDocument m_kept;  // what the editor keeps besides its boxes: seller, owner, old number

    QLineEdit *m_number = nullptr;
    controls::DrvDate *m_data = nullptr;
    QComboBox *m_subject = nullptr;
    controls::DrvCombo *m_inddok = nullptr;
    QLineEdit *m_documentNumber = nullptr;
    controls::DrvDate *m_datawyst = nullptr;
    QWidget *m_saleDate = nullptr;
    controls::DrvDate *m_datasprz = nullptr;
    QPlainTextEdit *m_contractorName = nullptr;
    QPushButton *m_enterContractor = nullptr;
    QWidget *m_termsRow = nullptr;
    controls::DrvCombo *m_indfpl = nullptr;
    QComboBox *m_days = nullptr;
    controls::DrvDate *m_terplat = nullptr;
    controls::DrvGrid *m_grid = nullptr;
    QWidget *m_netBox = nullptr;
    QWidget *m_vatBox = nullptr;
    controls::DrvNumber *m_netTotal = nullptr;
    controls::DrvNumber *m_vatTotal = nullptr;
    controls::DrvNumber *m_grossTotal = nullptr;
    QLabel *m_netLabel = nullptr;
    QLabel *m_labVat = nullptr;
    QLabel *m_grossLabel = nullptr;
    controls::DrvCombo *m_indwal = nullptr;
    controls::DrvCombo *m_department = nullptr;
    QTabWidget *m_tabs = nullptr;
    QPlainTextEdit *m_remarks = nullptr;
    QTreeWidget *m_attachments = nullptr;
    QWidget *m_markersRow = nullptr;
    QWidget *m_marker1 = nullptr;
    QWidget *m_marker2 = nullptr;
    controls::DrvCombo *m_indwks = nullptr;
    controls::DrvCombo *m_indwks2 = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_openButton = nullptr;
    QPushButton *m_save = nullptr;
    QCheckBox *m_wymwyj = nullptr;
    QCheckBox *m_mail = nullptr;
    QCheckBox *m_ledgerBox = nullptr;
    QCheckBox *m_vatRegisterBox = nullptr;
    QWidget *m_vatMonthRow = nullptr;
    controls::DrvCombo *m_vatMonth = nullptr;
    QGroupBox *m_approvalGroup = nullptr;
    QCheckBox *m_approvalMerit = nullptr;
    QLabel *m_approvalMeritLabel = nullptr;
    QCheckBox *m_approvalPayment = nullptr;
    QLabel *m_approvalPaymentLabel = nullptr;
};

}  // namespace kv::registers
