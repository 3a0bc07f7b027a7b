#pragma once

// "Zapisz, wyślij raport": the print dialog's chosen report written to a file in one of the
// export formats and, when asked, mailed as an attachment. An existing file is replaced only by
// a finished export; a failed export leaves it and the remembered choices as they were.

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace kv::controls {
class DrvClick;
class DrvCombo;
class PagedCombo;
}

namespace kv::reports {

class rapExppar;
class rapPrint;

class rapExport : public QDialog {
    Q_OBJECT

public:
    // Loading: the proposed file from the remembered folder and format, the remembered boxes,
    // the addressees.
    explicit rapExport(rapPrint &print);
    ~rapExport() override;

    // Presets the addressee from the contractor `par_indmail` ("swkon" only) or, without an
    // address, from the first of its representatives that has one.
    void ExpUstawEmail(const QString &par_opcja, qint32 par_indmail);

    int formatCode() const;
    // The base of the proposed name and the mail's subject.
    QString reportName() const { return m_reportName; }
    // The parameters window while it is loaded.
    rapExppar *exppar() const;

    void cmbFormat_Change();
    void txtPlik_Browse();
    void cmdParametry_Click();
    void cmdOK_Click();

    controls::DrvCombo *cmbFormat = nullptr;
    QPushButton *cmdParametry = nullptr;
    controls::DrvClick *txtPlik = nullptr;
    QCheckBox *cbBezLogo = nullptr;
    QGroupBox *fraMail = nullptr;
    QCheckBox *cbMail = nullptr;
    // Every representative and contractor with an e-mail address, read as the user opens the list.
    controls::PagedCombo *cmbAdresat = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdAnuluj = nullptr;

    void done(int result) override;

    // A failed export shows the dialog again: the opener shows it once more while this holds.
    bool comesBack() const { return m_comeBack; }
    void clearComeBack() { m_comeBack = false; }

private:
    void layOut();
    bool exportFile(const QString &path);
    int showModal(QDialog &dialog);

    rapPrint &m_print;
    QString m_reportName;
    QPointer<rapExppar> m_exppar;
    bool m_comeBack = false;
};

}  // namespace kv::reports
