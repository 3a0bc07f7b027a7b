#pragma once

// The contractor editor: one contractor entered or corrected on four tabs, with the contractor's
// representatives on the "Kontakt" tab, each looked at, corrected, added or deleted in place.
// An opener (the contractor list or picker) shows it for a new or a stored contractor; after a
// save the editor tells the opener that asked last.

#include "contractors/contractor_store.h"
#include "contractors/record_list.h"
#include "shell/editors.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kv::controls {
class DrvClick;
class DrvCombo;
class DrvList;
}  // namespace kv::controls

namespace kv::contractors {

class dokSWKON : public QWidget, public shell::RecordEditor {
public:
    explicit dokSWKON(ContractorEnvironment env, QWidget *parent = nullptr);

    // ---- the record editor protocol ----
    bool openRecord(shell::EditorMode mode, qint32 id, QWidget *opener, QWidget *owner) override;
    // The changes question, then the editor closes; false when it stays open.
    bool closeWithQuestion() override { return close(); }
    // Another database is open: the editor closes without a question and saves nothing.
    void BaseChange() override;
    // A new contractor's group, when the name is still empty.
    void presetGroup(const QVariant &group);

    // Fills the window for a new contractor ("Nowy") or for the stored one of `m_id`.
    void KarOdczyt(const QString &opcja);
    // Saves the shown contractor, with its representative where that was added or changed in the
    // boxes, and tells the opener; `opcja` becomes "Nowy" when the contractor has no id yet.
    bool KarZapisz(QString &opcja);
    // "&Zapisz" and Ctrl+Enter.
    void Zapisz();
    // "Anuluj" and Esc: the changes question, then the window hides.
    void Anuluj();

    qint32 id() const { return m_id; }
    shell::EditorMode mode() const { return m_mode; }
    // The record the boxes hold.
    ContractorRecord record() const;

    // ---- controls ----
    QTabWidget *tabs() const { return tabSWKON; }
    QLineEdit *symbolBox() const { return txtSymbol; }
    QPlainTextEdit *nameBox() const { return txtNazwa; }
    QLineEdit *shortNameBox() const { return txtSkrot; }
    QLineEdit *numIdeBox() const { return txtNumIde; }
    controls::DrvCombo *groupCombo() const { return cmbGrupa; }
    QComboBox *termCombo() const { return cmbTerDni; }
    controls::DrvClick *wwwBox() const { return txtWww; }
    controls::DrvClick *emailBox() const { return txtEmail; }
    QPushButton *saveButton() const { return cmdZapisz; }
    QPushButton *cancelButton() const { return cmdAnuluj; }
    // The inline representatives.
    controls::DrvList *representatives() const { return lstSWPKO; }
    QGroupBox *entryFrame() const { return fraPrzed; }
    QLineEdit *entryFirstName() const { return txtPImie; }
    QLineEdit *entrySurname() const { return txtPNazwisko; }
    QLineEdit *entryTitle() const { return txtPStanowisko; }
    QLineEdit *entryPhone() const { return txtPTelefon; }
    controls::DrvClick *entryEmail() const { return txtPEmail; }
    QPushButton *entryNewButton() const { return cmdPNowy; }
    QPushButton *entryDeleteButton() const { return cmdPUsun; }

    // ---- the inline representatives ----
    // The list's selection: the boxes show the selected representative, or are emptied.
    void representativeChosen();
    void PNowy();
    void PUsun();
    // Writes the new representative typed in the boxes, of the stored contractor (a stored one
    // changed in the boxes is written with the contractor's save).
    void ZapiszPrzed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void load();
    void fill(const ContractorRecord &r);
    void emptyEntry();
    void readRepresentatives();
    void hideWindow();
    bool readOnly() const;
    bool entryChanged() const;
    InlineRepresentative typedEntry() const;
    // The representative just written: the list read again, on it, and the boxes showing it.
    void representativeWritten(qint32 indpko);
    // The changes question; true when the window may go.
    bool askChanges();
    StoreServices services() const;
    void openDictionary(const QString &name);
    void populateTerms();
    void enableEntry(bool enabled);

    ContractorEnvironment m_env;
    QPointer<QWidget> m_opener;
    shell::EditorMode m_mode = shell::EditorMode::New;
    qint32 m_id = 0;
    lists::RowVersion m_loaded;  // the contractor as loaded, for the save's check
    lists::RowVersion m_entryLoaded;  // the representative in the boxes as loaded, likewise
    bool m_closeAfterSave = true;
    bool m_entryNew = false;  // the frame shows "Nowy wpis"
    bool m_silentClose = false;

    QCheckBox *cbAktywny = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdAnuluj = nullptr;
    QTabWidget *tabSWKON = nullptr;
    QLineEdit *txtIndkon = nullptr;
    QLineEdit *txtSymbol = nullptr;
    controls::DrvCombo *cmbGrupa = nullptr;
    QPlainTextEdit *txtNazwa = nullptr;
    QLineEdit *txtSkrot = nullptr;
    controls::DrvCombo *cmbSymIde = nullptr;
    QLineEdit *txtNumIde = nullptr;
    QLineEdit *txtKod = nullptr;
    QLineEdit *txtMiejscowosc = nullptr;
    QLineEdit *txtUlica = nullptr;
    QLineEdit *txtNrdomu = nullptr;
    QLineEdit *txtTelefon = nullptr;
    QLineEdit *txtFaks = nullptr;
    controls::DrvClick *txtWww = nullptr;
    controls::DrvClick *txtEmail = nullptr;
    controls::DrvList *lstSWPKO = nullptr;
    QGroupBox *fraPrzed = nullptr;
    QLineEdit *txtPImie = nullptr;
    QLineEdit *txtPNazwisko = nullptr;
    QLineEdit *txtPStanowisko = nullptr;
    QLineEdit *txtPTelefon = nullptr;
    controls::DrvClick *txtPEmail = nullptr;
    QPushButton *cmdPNowy = nullptr;
    QPushButton *cmdPUsun = nullptr;
    QLineEdit *txtBank = nullptr;
    QLineEdit *txtRachLk = nullptr;
    QLineEdit *txtRachBank = nullptr;
    QLineEdit *txtRachunek = nullptr;
    controls::DrvCombo *cmbForma = nullptr;
    QComboBox *cmbTerDni = nullptr;
    QComboBox *cmbTerPlat = nullptr;
    controls::DrvCombo *cmbPoziom = nullptr;
    QLineEdit *txtNumZew = nullptr;
    QPlainTextEdit *txtUwagi = nullptr;
};

}  // namespace kv::contractors
