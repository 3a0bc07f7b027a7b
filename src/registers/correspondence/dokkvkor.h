#pragma once

// The correspondence entry editor: a new letter, a correction of a stored one, or a new letter
// filled from a stored one (duplicate), laid out for the register it was opened for (its kind
// and options), with the contractor from the picker, departments and copies, reply links, a
// serial entry, the deadline, the receipt stamp, attachments and scans. The checks and the
// writing are the save unit's (entry_save.h); the window gathers its controls and shows the
// outcome.

#include "core/clock.h"
#include "registers/correspondence/entry_save.h"
#include "shell/attachments.h"
#include "shell/editors.h"
#include "shell/pickers.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace kv::controls {
class DrvCombo;
class DrvDate;
class DrvListCheck;
class DrvNumber;
}  // namespace kv::controls
namespace kv::db {
class Catalog;
class Database;
}  // namespace kv::db
namespace kv::shell {
class WindowRegistry;
class WorkingState;
}  // namespace kv::shell
namespace kv::ui {
class DialogService;
}
namespace kv::mail {
class Desktop;
}

namespace kv::registers {

// What the editor works with, handed to it by its creator.
struct KorEditorServices {
    db::Database *database = nullptr;
    const db::Catalog *catalog = nullptr;
    ui::DialogService *dialogs = nullptr;
    mail::Desktop *desktop = nullptr;  // opens attached files
    shell::WindowRegistry *windows = nullptr;
    shell::WorkingState *state = nullptr;  // the active register when the editor opens
    QString userSymbol;
    qint32 userDepartment = 0;
    std::function<bool(qint32 registerId)> readOnly;
    std::function<bool()> editOwnOnly;
    // A database parameter (KVOTRZYM, KVPRZEKAZ) with its default.
    std::function<QString(const QString &name, const QString &fallback)> parameter;
    // The program settings "Nie zamykaj", "Bez MAPI" and "Folder dokumenty".
    std::function<QString()> nieZamykaj;
    std::function<QString()> mailRoute;
    std::function<QString()> documentsFolder;
    // A text of the "Korespondencja" section of the e-mail templates ("Temat", "Tresc").
    std::function<QString(const QString &key)> emailTemplate;
    std::function<void(const QString &procedure)> errorShow;
    const core::Clock *clock = &core::kSystemClock;
    // Makes the window of that name ("dajSWKON", "dlgScaner") owned by `owner`; null when the
    // program has none. `available` tells beforehand.
    std::function<QWidget *(const QString &name, QWidget *owner)> createWindow;
    std::function<bool(const QString &name)> available;
    // Runs a command of the main window ("mnuSloKomorki").
    std::function<void(const QString &name)> command;
    // Opens a dictionary window ("sloSWKOM") modally over the editor.
    std::function<void(const QString &name, QWidget *owner)> openDictionary;
    // The main window's attachment pop-up ("mnuZrodlo").
    std::function<QMenu *()> attachmentMenu;
    QString readOnlyBackground = QStringLiteral("1");
};

class dokKVKOR final : public QWidget, public shell::DocumentEditor, public shell::PickerReceiver {
    Q_OBJECT
public:
    explicit dokKVKOR(KorEditorServices services, QWidget *parent = nullptr);

    // ---- shell::DocumentEditor ----
    bool closeWithQuestion() override;
    void setKarParent(const QString &listName) override { m_parentList = listName; }
    void setMode(shell::EditorMode mode) override { m_mode = mode; }
    // Opens the entry for the mode set: a new entry of today, or the stored entry of that
    // number for a correction or a duplicate, the one the opener showed alone (PoprawKVKOR).
    bool setDocument(const QVariant &key, const shell::OpenerRow &shown = {}) override;
    shell::EditorMode mode() const override { return m_mode; }
    // The program asked about unsaved changes before it opened another database: the editor
    // closes without asking again.
    void BaseChange() override;
    void RejestrChange() override { ArrangeForRegister(); }
    void ZrodloNowy() override;
    void ZrodloUsun() override;
    void ZrodloPlik() override;
    void renameAttachment() override;

    // ---- shell::PickerReceiver ----
    void WpiszSWKON(qint32 indkon) override;

    void UstawNumer();
    // Loads the stored entry of that number, the one `shown` names, with its attachments, in one
    // read with the check that it is that entry; false where it is not (told) or cannot be read
    // (reported), with nothing of the editor changed.
    bool PoprawKVKOR(const QString &number, const shell::OpenerRow &shown = {});
    void ArrangeForRegister();
    void LoadStartValues();
    void ResetForNext();
    // Saves; true when saved or there was nothing to save.
    bool ZapiszDokument();
    bool changed() const { return m_changed; }
    // Opened in a register the user may only view: every field, the save, the attachment and
    // scan commands and the contractor picker are locked; the entry can be read, its
    // attachments opened, and the window closed without a question.
    bool viewing() const;
    QString tag() const { return m_tag; }
    const KorSaveRegister &registerOpened() const { return m_reg; }
    const shell::AttachmentList &attachments() const { return m_attachments; }
    qint32 currentIndkon() const { return m_currentIndkon; }

    // The controls, by their names.
    QLineEdit *txtNumer = nullptr;
    controls::DrvDate *txtData = nullptr;
    QLineEdit *txtNumdok = nullptr;
    controls::DrvDate *txtDatadok = nullptr;
    QComboBox *txtDotyczy = nullptr;
    QLabel *labIndkom = nullptr;
    controls::DrvCombo *cmbIndkom = nullptr;
    QTabWidget *tabAdres = nullptr;
    QPlainTextEdit *txtNazwa = nullptr;
    QPlainTextEdit *txtAdres = nullptr;
    QPushButton *cmdWpiszKon = nullptr;
    QCheckBox *cbcykl = nullptr;
    controls::DrvCombo *cmbSeriaRodzaj = nullptr;
    controls::DrvCombo *cmbSeriaGrupa = nullptr;
    QLineEdit *txtLiczba = nullptr;
    controls::DrvListCheck *lstKopie = nullptr;
    QTabWidget *tabUwagi = nullptr;
    QPlainTextEdit *txtUwagi = nullptr;
    controls::DrvNumber *txtWartosc = nullptr;
    controls::DrvNumber *txtWaga = nullptr;
    controls::DrvNumber *txtPobranie = nullptr;
    QLineEdit *txtNumnad = nullptr;
    controls::DrvNumber *txtOplata = nullptr;
    controls::DrvCombo *cmbIndrpp = nullptr;
    QTreeWidget *lstZrodlo = nullptr;
    QPushButton *cmdZrodloDodaj = nullptr;
    QPushButton *cmdSkanerDodaj = nullptr;
    QPushButton *cmdZrodloPodglad = nullptr;
    QWidget *replyRow = nullptr;
    controls::DrvCombo *cmbOdpowiedz = nullptr;
    QCheckBox *cbWymOdp = nullptr;
    QLineEdit *txtWymOdp = nullptr;
    QGroupBox *grpSprawa = nullptr;
    QComboBox *cmbDni = nullptr;
    controls::DrvDate *txtTermspra = nullptr;
    controls::DrvDate *txtDataspra = nullptr;
    QCheckBox *cbZalatwiona = nullptr;
    QPushButton *cmdZamknij = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QCheckBox *cbWymwyj = nullptr;
    QCheckBox *cbMail = nullptr;
    QCheckBox *cbAkceptacja = nullptr;
    QLabel *labAkceptacja = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *buildAddressTab();
    QWidget *buildSerialTab();
    QWidget *buildDispatchTab();
    QWidget *buildAttachmentsTab();
    void connectControls();
    void Load();
    void takeRegister();
    void departmentChanged();
    void LoadDepartmentMail();
    void FillReplyCombo();
    void serialClicked(bool ticked);
    void serialKindChanged();
    void daysChanged();
    void deadlineChanged();
    void receiptClicked(bool ticked);
    void dateLeft();
    void openPicker();
    void scan();
    void showAttachments();
    void openAttachment();
    QString folder() const;
    void saveClicked();
    void focusTabPage(QTabWidget *tabs);
    void afterSave(const KorSaveResult &result, const KorEntryForm &form);
    void sendNotice();
    KorEntryForm gather() const;
    void enable(QWidget *control, bool on);
    void report(const QString &procedure);
    shell::NumberingReport numbering();
    QString nextNumber();
    bool numberEditable() const;
    void markChanged() { m_changed = !viewing(); }
    void lockForViewing();

    KorEditorServices m_s;
    KorSaveRegister m_reg;
    shell::EditorMode m_mode = shell::EditorMode::New;
    QString m_tag = QStringLiteral("Nowy");
    QString m_parentList;
    QString m_previousNumber;
    lists::RowVersion m_loaded;  // the entry under correction as loaded, for the save's check
    QString m_previousIndoso;
    QString m_previousWymIndrko;
    QString m_previousWymNumer;
    qint32 m_currentIndkon = 0;
    QHash<qint32, QString> m_departmentAddresses;
    shell::AttachmentList m_attachments;
    bool m_changed = false;
    bool m_autoNumbering = false;
    bool m_numbersEditable = false;
};

}  // namespace kv::registers
