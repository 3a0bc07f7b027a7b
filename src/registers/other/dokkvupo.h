#pragma once

// The other-document editor: one document of the active register, new, corrected or duplicated,
// with its contractor, department, approvals, attached files and its content made from a template
// whose "@" fields take the document's values. The rules are in document and document_save.

#include "registers/other/document.h"
#include "registers/other/document_save.h"
#include "registers/other/window_services.h"
#include "shell/attachments.h"
#include "shell/editors.h"
#include "shell/number_template.h"
#include "shell/pickers.h"
#include "shell/working_state.h"

#include <QHash>
#include <QWidget>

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

namespace kv::controls {
class DrvCombo;
class DrvDate;
}  // namespace kv::controls
namespace kv::richtext {
class RichTextEdit;
}

namespace kv::registers {

class dokKVUPO final : public QWidget, public shell::DocumentEditor, public shell::PickerReceiver {
    Q_OBJECT
public:
    explicit dokKVUPO(UpoServices services, QWidget *parent = nullptr);

    // ---- shell::DocumentEditor ----
    // Closing asks nothing: unsaved input is dropped.
    bool closeWithQuestion() override;
    void setKarParent(const QString &listName) override { m_parentList = listName; }
    void setMode(shell::EditorMode mode) override { m_mode = mode; }
    // New: a new document of the active register dated today; Edit: the stored document of that
    // number; Duplicate: the stored document as a new one, dated today, without its approvals.
    // The stored document is the one the opener showed alone (PoprawKVUPO).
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

    // Proposes the number of a new document and unlocks the box where the user may write it.
    void UstawNumer();
    // Loads the stored document for correction, the one `shown` names, with its attachments, in
    // one read with the check that it is that document; false where it is not (told) or cannot be
    // read (reported), with nothing of the editor changed.
    bool PoprawKVUPO(const QString &number, const shell::OpenerRow &shown = {});
    // Checks and saves the document; true when it was saved or there was nothing to save.
    // True when the document loaded for correction is no longer stored under its number.
    bool goneSinceLoaded() const;
    bool ZapiszDokument();
    // Empties the editor for the next new document, keeping the date.
    void ResetForNext();
    // The Click of "&Zapisz": saves, then closes or stays open for the next document.
    void cmdZapisz_Click();

    QString tag() const { return m_tag; }
    bool bEdycja() const { return m_editing; }
    bool bZmianaPol() const { return m_fieldsChanged; }
    QString content() const { return m_content; }
    const shell::AttachmentList &files() const { return m_files; }
    // The file name a scan would be proposed under.
    QString scanName() const;
    // Hands the content to the rich-text window with its fields filled; `edit` plays the user
    // there (tests), true when the edit was kept.
    void editContent(const std::function<bool(QWidget &window)> &edit = {});
    // Opened in a register the user may only view: every box, the save, the content editor, the
    // attachment and scan commands and the contractor picker are locked; the document and its
    // content can be read and its attachments opened.
    bool viewing() const;

    // The controls, by their names, for the window's tests.
    QLineEdit *txtNumer = nullptr;
    controls::DrvDate *txtData = nullptr;
    QLabel *labData = nullptr;
    QLineEdit *txtNumdok = nullptr;
    QLabel *labNumdok = nullptr;
    controls::DrvDate *txtDatawaz = nullptr;
    QLabel *labDatawaz = nullptr;
    controls::DrvCombo *cmbIndszu = nullptr;
    QComboBox *txtDotyczy = nullptr;
    QLabel *labIndkom = nullptr;
    controls::DrvCombo *cmbIndkom = nullptr;
    QGroupBox *fraKontrahent = nullptr;
    QLabel *labOsoba = nullptr;
    QComboBox *cmbOsoba = nullptr;
    QLineEdit *txtNIP = nullptr;
    QPlainTextEdit *txtNazwa = nullptr;
    QPlainTextEdit *txtAdres = nullptr;
    QPushButton *cmdWpiszKon = nullptr;
    QTabWidget *tabUwagi = nullptr;
    QPlainTextEdit *txtUwagi = nullptr;
    richtext::RichTextEdit *txtTresc = nullptr;
    QPushButton *cmdEdytTresc = nullptr;
    QTreeWidget *lstZrodlo = nullptr;
    QPushButton *cmdZrodloDodaj = nullptr;
    QPushButton *cmdSkanerDodaj = nullptr;
    QPushButton *cmdZrodloPodglad = nullptr;
    QPushButton *cmdZamknij = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QCheckBox *cbMail = nullptr;
    QGroupBox *fraZatwierdzam = nullptr;
    QCheckBox *cbZatwMer = nullptr;
    QCheckBox *cbZatwZap = nullptr;
    QLabel *labZatwMer = nullptr;
    QLabel *labZatwzap = nullptr;

protected:
    // The first time it is shown the editor stands over the main window, whole on the screen.
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void connectAll();
    void Load();
    // Takes the active register as the editor's own, lays the editor out for it.
    void ArrangeForRegister();
    void layOutForActiveRegister();
    void takeRegister();
    void LoadStartValues();
    void loadDepartmentMail();
    void templateChanged();
    void setContent(const QString &rtf);
    void showFiles();
    void setFiles(const shell::AttachmentList &files);
    void openPicker();
    void openDictionary(const QString &name);
    void scan();
    void fieldChanged();
    void dateLeft();
    void stamp(QCheckBox *box, QLabel *label);
    void newCaption();
    void sendNotice();
    bool isChanged() const;
    void lockForViewing();
    qint32 registerId() const;
    QString registerKind() const;
    QString userSymbol() const;
    PlaceholderValues placeholders() const;
    UpoDocument gather() const;
    shell::NumberingReport report() const;
    ui::DialogService &dialogs() const;
    void enable(QWidget *control, bool on);
    void refuse(const UpoRefusal &refusal);
    void showError(const QString &procedure);

    UpoServices m_s;
    // The register the editor was laid out for: the active one when it was opened, kept when
    // another user deletes it meanwhile.
    shell::OtherRegister m_register;
    shell::EditorMode m_mode = shell::EditorMode::New;
    QString m_parentList;
    QString m_tag = QStringLiteral("Nowy");
    shell::NumerSzablon m_numberTemplate;
    QString m_previousNumber;
    lists::RowVersion m_loaded;  // the document under correction as loaded, for the save's check
    QString m_currentIndoso;
    qint32 m_currentContractor = 0;
    bool m_fieldsChanged = false;
    bool m_placed = false;
    bool m_editing = false;
    bool m_loading = false;
    QString m_content;
    shell::AttachmentList m_files;
    shell::AttachmentList m_loadedFiles;
    QHash<qint32, QString> m_departmentEmail;
};

}  // namespace kv::registers
