#pragma once

// The settings windows of the printouts: the report identifiers and the margins per printer and
// template width.

#include "core/base_db.h"
#include "reports/print_environment.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kv::controls {
class DrvCombo;
class DrvParam;
class DrvUpDown;
}

namespace kv::reports {

// "Identyfikatory raportów": an identifier per template, kept in the database parameters under
// the template's layout name. OK stores every row in one write; "Anuluj" stores nothing. With
// `dialogs`, another user's write lock at OK offers "Ponów", and giving up keeps the window open
// with what was typed.
// The question asked before "Identyfikatory raportów" writes over another user's save of them.
QString rapIdentSavedQuestion();

class rapIdent : public QDialog, public ReportIdentifiers {
    Q_OBJECT
public:
    rapIdent(db::Database &database, QWidget *parent = nullptr, ui::DialogService *dialogs = nullptr);
    void OdczytIdent(const QString &description, const QString &templateName) override;
    void accept() override;

    controls::DrvParam *gridIdent = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdAnuluj = nullptr;

private:
    db::Database &m_database;
    ui::DialogService *m_dialogs = nullptr;
    // The identifiers as the window read them, a row each, which its save finds stored so or asks.
    core::ShownParameters m_shown;
};

class MarginSketch;

// "Marginesy": the margins per printer and template width, stored under "Drukarki", with a
// sketch of the printer's page.
class rapParMargin : public QDialog {
    Q_OBJECT
public:
    rapParMargin(PrintEnvironment env, QWidget *parent = nullptr);
    void accept() override;

    // Redraws the sketch for the chosen printer and width and shows the stored margins.
    void UstawPapier();
    void MarginesyStandard();

    QComboBox *cmbPrinter = nullptr;
    controls::DrvCombo *cmbSzerSzab = nullptr;
    controls::DrvUpDown *upGorny = nullptr;
    controls::DrvUpDown *upDolny = nullptr;
    controls::DrvUpDown *upLewy = nullptr;
    controls::DrvUpDown *upPrawy = nullptr;
    QCheckBox *cbStandard = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdAnuluj = nullptr;

private:
    void printerChosen();
    void marginsChanged();
    double templateWidth() const;

    PrintEnvironment m_env;
    MarginSketch *m_sketch = nullptr;
    std::optional<PrinterPage> m_page;
    bool m_filling = false;
};

// The page of an installed printer, from the system's print settings; nothing for an unknown one.
std::optional<PrinterPage> systemPrinterPage(const QString &printer);

// Registers the identifiers, margins and style windows by name for the main window and the print
// dialog.
void registerReportWindows(const PrintEnvironment &env);

// The right margin the margins dialog shows: the page width less the template width, in whole
// millimetres, less the left margin.
int rightMarginMm(double pageWidthTwips, double templateWidthTwips, int leftMm);

}  // namespace kv::reports
