#pragma once

#include "admin/admin_environment.h"
#include "admin/company_data.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kv::controls {
class DrvCombo;
class DrvDate;
class DrvParam;
}  // namespace kv::controls

namespace kv::admin {

// "Dane firmy": the company's row with its logo and the three parameters kept with it. A user
// who may only view sees everything and saves nothing.
class dlgBazaFirma : public QDialog {
    Q_OBJECT
public:
    explicit dlgBazaFirma(AdminEnvironment env, QWidget *parent = nullptr);

    void OdczytFirma();
    void OdczytPar();
    // Adapts the form to a natural person or a firm.
    void UstawOsoba();
    // "Wczytaj...": a picture file for the logo.
    void WczytajLogo();
    // "Usuń": the logo is removed by the next save.
    void removeLogo();
    // Saves the row, the parameters and the logo; false after a report.
    bool Zapisz();

    // The controls' values as a save writes them.
    CompanyData company() const;
    CompanyParameters parameters() const;

    QTabWidget *tabDane = nullptr;
    QRadioButton *obOsoba = nullptr;
    QRadioButton *obFirma = nullptr;
    QLineEdit *txtNazwa = nullptr;
    QLineEdit *txtSkrot = nullptr;
    QLineEdit *txtNIP = nullptr;
    QLineEdit *txtNIPU = nullptr;
    QLineEdit *txtRegon = nullptr;
    QLineEdit *txtPESEL = nullptr;
    controls::DrvDate *txtDataur = nullptr;
    controls::DrvCombo *cmbDokRodzaj = nullptr;
    QLineEdit *txtDokNumer = nullptr;
    QLineEdit *txtKraj = nullptr;
    QLineEdit *txtWojewodztwo = nullptr;
    QLineEdit *txtPowiat = nullptr;
    QLineEdit *txtGmina = nullptr;
    QLineEdit *txtUlica = nullptr;
    QLineEdit *txtNrdomu = nullptr;
    QLineEdit *txtNrlokalu = nullptr;
    QLineEdit *txtKod = nullptr;
    QLineEdit *txtMiejscowosc = nullptr;
    QLineEdit *txtPoczta = nullptr;
    controls::DrvCombo *cmbIndusk = nullptr;
    QLineEdit *txtTelefon = nullptr;
    QLineEdit *txtFaks = nullptr;
    QLineEdit *txtWww = nullptr;
    QLineEdit *txtEmail = nullptr;
    QLineEdit *txtNaglowek1 = nullptr;
    QLineEdit *txtNaglowek2 = nullptr;
    QLineEdit *txtNaglowek3 = nullptr;
    QLabel *picLogo = nullptr;
    QPushButton *cmdWczytaj = nullptr;
    QPushButton *cmdUsun = nullptr;
    QPlainTextEdit *txtSygnatura = nullptr;
    controls::DrvParam *parParam = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdZamknij = nullptr;
    QPushButton *cmdZastosuj = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildIdentification();
    QWidget *buildAddress();
    QWidget *buildContact();
    QWidget *buildHeader();
    QWidget *buildOther();
    void changed();
    bool readOnly() const;

    AdminEnvironment m_env;
    QLabel *m_nameLabel = nullptr;
    QList<QLineEdit *> m_texts;
    LogoChange m_logo;
    // The company data as shown: a save writes nothing over another user's save since unless the
    // user agrees.
    CompanyShown m_shown;
};

}  // namespace kv::admin
