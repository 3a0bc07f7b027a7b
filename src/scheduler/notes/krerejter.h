#pragma once

// "Zudidov rejestru terminarza": creates a scheduler register page by page, opens the parameters
// dialog for one, or deletes one with its notes. Nothing is written before the last page.

#include "scheduler/notes/srodowisko.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace kv::controls {
class DrvCombo;
class DrvList;
class DrvListCheck;
class DrvUpDown;
}  // namespace kv::controls

namespace kv::registers {
class NumberForm;
}

namespace kv::scheduler {

class PoleGodziny;

class kreRejter final : public QDialog {
public:
    explicit kreRejter(const SrodowiskoTerminarza &srodowisko, QWidget *parent = nullptr);

    // The page shown: "Start", "Nowy", "Modyfikuj", "Usun", "Dokumenty", "Godziny",
    // "NumCiaglosc", "NumSklad", "Poczatkowe", "Sprawdz", "SprawdzUsun"; "Koniec" after a
    // creation or deletion.
    QString plansza() const { return m_plansza; }
    void cmdDalej_Click();
    void cmdWstecz_Click();

    // The controls, by their names, for the window's tests.
    QLabel *labTytul = nullptr;
    QRadioButton *opNowy = nullptr;
    QRadioButton *opModyfikuj = nullptr;
    QRadioButton *opUsun = nullptr;
    QLineEdit *txtNazwa = nullptr;
    controls::DrvList *lstRejestry = nullptr;
    controls::DrvCombo *cmbRejestrMod = nullptr;
    controls::DrvCombo *cmbRejestrUsun = nullptr;
    controls::DrvCombo *cmbRodzaj = nullptr;
    controls::DrvListCheck *lstIndoso = nullptr;
    PoleGodziny *txtGodzod = nullptr;
    PoleGodziny *txtGodzdo = nullptr;
    PoleGodziny *txtGodzodstep = nullptr;
    controls::DrvUpDown *txtWysWiersza = nullptr;
    QCheckBox *cbNumAuto = nullptr;
    QCheckBox *cbNumEdycja = nullptr;
    QRadioButton *obNumMiesieczna = nullptr;
    QRadioButton *obNumRoczna = nullptr;
    registers::NumberForm *fraSposob = nullptr;
    QLabel *labPrzykNum = nullptr;
    controls::DrvCombo *cmbIndstt = nullptr;
    controls::DrvCombo *cmbIndrnt = nullptr;
    controls::DrvCombo *cmbStartctn = nullptr;
    QPlainTextEdit *txtParam = nullptr;
    QPlainTextEdit *txtKoniec = nullptr;
    QPushButton *cmdWstecz = nullptr;
    QPushButton *cmdDalej = nullptr;
    QPushButton *cmdAnuluj = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void load();
    void pokaz(const QString &plansza, const QString &tytul, bool wstecz = true);
    void ZmianaRodzaju();
    void WypelnijCzasTrwania();
    void ShowNumberExamples();
    bool sprawdzPlansze();
    bool Utworz();
    bool UsunRejestr(qint32 indrte);
    void koniec(const QString &tekst);
    void otworzParametry();
    void info(const QString &tekst);
    void odswiezRejestry();

    SrodowiskoTerminarza m_s;
    QString m_plansza;
    qint32 m_liczbaNotatek = 0;
    QStackedWidget *m_strony = nullptr;
};

}  // namespace kv::scheduler
