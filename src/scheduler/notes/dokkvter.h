#pragma once

#include "scheduler/notes/note_save.h"
#include "scheduler/notes/environment.h"
#include "shell/editors.h"
#include "shell/pickers.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kv::controls {
class DrvCombo;
class DrvDate;
}  // namespace kv::controls

namespace kv::scheduler {

class HourBox;

// The note editor: a new note, a correction of a stored note or a copy of one, with its date,
// hour, duration, kind, status, texts and, for a new note, a recurring entry between two dates.
// A chosen contractor's or representative's data are appended to the remarks.
class dokKVTER final : public QWidget, public shell::NoteEditor, public shell::PickerReceiver {
    Q_OBJECT
public:
    explicit dokKVTER(const SchedulerEnvironment &environment, QWidget *parent = nullptr);

    // ---- shell::NoteEditor ----
    void UstawDokument(qint32 indrte) override;
    bool PoprawKVTER(qint32 indrte, const QString &numer, const shell::OpenerRow &shown = {}) override;
    bool copyNote(qint32 indrte, const QString &numer, const QDate &today, const shell::OpenerRow &shown = {}) override;
    void setData(const QDate &data) override;
    void setHour(const QString &hour) override;
    void setbZmiana(bool zmiana) override { m_changed = zmiana; }
    void focusField(shell::NoteField field) override;
    bool closeWithQuestion() override;
    shell::EditorMode mode() const override;
    // Another database was opened: the editor closes.
    void BaseChange() override;
    // A new note of the same register.
    void RejestrChange() override { UstawDokument(m_activeRegister); }

    // ---- shell::PickerReceiver ----
    void WpiszSWKON(qint32 indkon) override;
    void WpiszSWPKO(qint32 indpko) override;

    qint32 aktRejestr() const { return m_activeRegister; }
    bool bZmiana() const { return m_changed; }
    NoteMode noteMode() const { return m_mode; }
    // Checks and saves the note; true when it was saved or there was nothing to save.
    // True when the note loaded for correction is no longer stored under its number.
    bool goneSinceLoaded() const;
    bool Zapisz();
    // Empties the editor for a next note, keeping the date.
    void WyczyscDokument();

    // The controls, by their names, for the window's tests.
    controls::DrvDate *txtData = nullptr;
    HourBox *txtGodz = nullptr;
    controls::DrvCombo *cmbCzasTrw = nullptr;
    controls::DrvCombo *cmbRodzaj = nullptr;
    controls::DrvCombo *cmbStatus = nullptr;
    QTabWidget *SSTab1 = nullptr;
    QPlainTextEdit *txtTresc = nullptr;
    QPlainTextEdit *txtUwagi = nullptr;
    QPlainTextEdit *txtOpis = nullptr;
    QPushButton *cmdWpiszKon = nullptr;
    QPushButton *cmdWpiszPrzed = nullptr;
    QCheckBox *cbcykl = nullptr;
    QWidget *fraCykl = nullptr;
    controls::DrvDate *txtDataod = nullptr;
    controls::DrvDate *txtDatado = nullptr;
    controls::DrvCombo *cmbDzien = nullptr;
    QLabel *labIndoso = nullptr;
    QLineEdit *txtNumer = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdZamknij = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void connectSignals();
    void Load();
    void setTitle();
    void UstawNumerNotatki();
    void UstawWartosciStartowe();
    // The stored note the opener showed, read in one read with the check that it is that note, in
    // an editor prepared for its register (UstawDokument); false where it is not (told) or
    // cannot be read (reported), with nothing of the editor changed.
    bool load(qint32 indrte, const QString &numer, const shell::OpenerRow &shown);
    void lock(bool locked);
    void recurringClicked(bool enabled);
    void droppedDate();
    void openPicker(const QString &name);
    void appended(const std::optional<QString> &data, bool contractor);
    void openDictionary(const QString &name);
    Note gather() const;
    void showRefusal(const Refusal &refusal);
    void afterSave(const SaveResult &result);
    void enable(QWidget *control, bool on);
    QString numberForDay(const QDate &data);
    shell::NumberingReport report() const;
    QString symbol() const;
    // The user may only view the scheduler: the editor is locked for viewing.
    bool viewOnly() const;

    SchedulerEnvironment m_s;
    qint32 m_activeRegister = 0;
    QString m_registerName;  // as the title shows it
    QByteArray m_registerStored;  // the register's row as the title read it (shell::readRegisterVersion)
    bool m_changed = false;
    NoteMode m_mode = NoteMode::New;
    QString m_loadedNumber;
    lists::RowVersion m_loaded;  // the note under correction as loaded, for the save's check
    bool m_locked = false;
    QVariant m_storedOwner;
};

}  // namespace kv::scheduler
