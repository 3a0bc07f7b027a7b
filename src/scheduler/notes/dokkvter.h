#pragma once

#include "scheduler/notes/notatka_zapis.h"
#include "scheduler/notes/srodowisko.h"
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

class PoleGodziny;

// The note editor: a new note, a correction of a stored note or a copy of one, with its date,
// hour, duration, kind, status, texts and, for a new note, a recurring entry between two dates.
// A chosen contractor's or representative's data are appended to the remarks.
class dokKVTER final : public QWidget, public shell::NoteEditor, public shell::PickerReceiver {
    Q_OBJECT
public:
    explicit dokKVTER(const SrodowiskoTerminarza &srodowisko, QWidget *parent = nullptr);

    // ---- shell::NoteEditor ----
    void UstawDokument(qint32 indrte) override;
    void PoprawKVTER(qint32 indrte, const QString &numer) override;
    void KopiujKVTER(qint32 indrte, const QString &numer, const QDate &dzis) override;
    void setData(const QDate &data) override;
    void setGodzina(const QString &godzina) override;
    void setbZmiana(bool zmiana) override { m_bZmiana = zmiana; }
    void focusField(shell::NoteField field) override;
    bool closeWithQuestion() override;
    shell::EditorMode mode() const override;
    // Another database was opened: the editor closes.
    void BaseChange() override;
    // A new note of the same register.
    void RejestrChange() override { UstawDokument(m_aktRejestr); }

    // ---- shell::PickerReceiver ----
    void WpiszSWKON(qint32 indkon) override;
    void WpiszSWPKO(qint32 indpko) override;

    qint32 aktRejestr() const { return m_aktRejestr; }
    bool bZmiana() const { return m_bZmiana; }
    TrybNotatki tryb() const { return m_tryb; }
    // Checks and saves the note; true when it was saved or there was nothing to save.
    bool Zapisz();
    // Empties the editor for a next note, keeping the date.
    void WyczyscDokument();

    // The controls, by their names, for the window's tests.
    controls::DrvDate *txtData = nullptr;
    PoleGodziny *txtGodz = nullptr;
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
    void zbuduj();
    void polacz();
    void Load();
    void ustawTytul();
    void UstawNumerNotatki();
    void UstawWartosciStartowe();
    void wczytaj(qint32 indrte, const QString &numer);
    void zablokuj(bool zablokowana);
    void cyklClick(bool wlaczony);
    void dataOpuszczona();
    void otworzWybor(const QString &nazwa);
    void dopisz(const std::optional<QString> &dane, bool kontrahent);
    void otworzSlownik(const QString &nazwa);
    Notatka zbierz() const;
    void pokazOdmowe(const Odmowa &odmowa);
    void poZapisie(const WynikZapisu &wynik);
    void enable(QWidget *control, bool on);
    QString numerNaDzien(const QDate &data);
    shell::NumberingReport raport() const;
    QString symbol() const;

    SrodowiskoTerminarza m_s;
    qint32 m_aktRejestr = 0;
    bool m_bZmiana = false;
    TrybNotatki m_tryb = TrybNotatki::Nowa;
    QString m_wczytanyNumer;
    bool m_zablokowana = false;
    QVariant m_wlascicielZapisany;
};

}  // namespace kv::scheduler
