#pragma once

// The representative editor: one representative entered or corrected, with the contractor the
// person belongs to chosen through the contractor picker. An opener (the representative list or
// picker) shows it for a new or a stored representative; after a save the editor tells the opener
// that asked last.

#include "contractors/contractor_store.h"
#include "contractors/record_list.h"
#include "shell/editors.h"
#include "shell/pickers.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kv::controls {
class DrvClick;
class DrvCombo;
}  // namespace kv::controls

namespace kv::contractors {

class dokSWPKO : public QWidget, public shell::RecordEditor, public shell::PickerReceiver {
public:
    explicit dokSWPKO(ContractorEnvironment env, QWidget *parent = nullptr);

    // ---- the record editor protocol ----
    // A new representative belongs to no contractor until one is chosen.
    bool openRecord(shell::EditorMode mode, qint32 id, QWidget *opener, QWidget *owner) override;
    // The changes question, then the editor closes; false when it stays open.
    bool closeWithQuestion() override { return close(); }
    // Another database is open: the editor closes without a question and saves nothing.
    void BaseChange() override;
    // Empties every box for a new representative of the group (the picker's New).
    void startEmpty(const QVariant &group);

    void KarOdczyt(const QString &opcja);
    bool KarZapisz(QString &opcja);
    // "&Zapisz" and Ctrl+Enter: saved, the window hides.
    void Zapisz();
    // "Anuluj" and Esc: the changes question, then the window hides.
    void Anuluj();
    // The contractor picker's hand-over.
    void WpiszSWKON(qint32 indkon) override;
    // Opens the contractor picker on the current contractor.
    void WpiszKon();

    qint32 id() const { return m_id; }
    qint32 aktIndkon() const { return m_aktIndkon; }
    RepresentativeRecord record() const;

    QTabWidget *tabs() const { return tabSWPKO; }
    controls::DrvCombo *groupCombo() const { return cmbIndgpk; }
    QLineEdit *titleBox() const { return txtStanowisko; }
    QLineEdit *firstNameBox() const { return txtImie; }
    QLineEdit *surnameBox() const { return txtNazwisko; }
    QPlainTextEdit *contractorNameBox() const { return txtNazwa; }
    QLineEdit *contractorTownBox() const { return txtMiejscowosc; }
    QPushButton *saveButton() const { return cmdZapisz; }
    QPushButton *pickButton() const { return cmdWpiszKon; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // The close box asks about unsaved changes as "Anuluj" does; Cancel keeps the window open.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void load();
    void showContractor();
    void hideWindow();
    // The changes question; true when the changes may go.
    bool askChanges();
    bool readOnly() const;
    StoreServices services() const;

    ContractorEnvironment m_env;
    QPointer<QWidget> m_opener;
    shell::EditorMode m_mode = shell::EditorMode::New;
    qint32 m_id = 0;
    lists::RowVersion m_loaded;  // the representative as loaded, for the save's check
    qint32 m_aktIndkon = 0;
    bool m_silentClose = false;

    QTabWidget *tabSWPKO = nullptr;
    QLineEdit *txtIndpko = nullptr;
    controls::DrvCombo *cmbIndgpk = nullptr;
    QLineEdit *txtStanowisko = nullptr;
    QLineEdit *txtImie = nullptr;
    QLineEdit *txtNazwisko = nullptr;
    QLineEdit *txtTelefon = nullptr;
    controls::DrvClick *txtEmail = nullptr;
    QPushButton *cmdWpiszKon = nullptr;
    QPlainTextEdit *txtNazwa = nullptr;
    QLineEdit *txtKod = nullptr;
    QLineEdit *txtMiejscowosc = nullptr;
    QLineEdit *txtUlica = nullptr;
    QLineEdit *txtNrdomu = nullptr;
    QLineEdit *txtTelkon = nullptr;
    QPlainTextEdit *txtUwagi = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdAnuluj = nullptr;
};

}  // namespace kv::contractors
