/*
 * Lets the user pick a printer and a page layout, and applies both to the caller's QPrinter on
 * acceptance. Until then the page lives in m_layout, a copy taken at construction, and the printer
 * choice in the combo box. choosePage replaces the copy and showPage displays it; accept is where
 * the caller's printer is changed.
 */
#include "shell/printer_setup.h"

#include "core/button_row.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::shell {

// The printer is held by reference, so it must outlive the dialog.
PrinterSetupDialog::PrinterSetupDialog(QPrinter &printer, QWidget *parent)
    : QDialog(parent), m_printer(printer), m_layout(printer.pageLayout())
{
    setWindowTitle(QStringLiteral("Ustawienia drukarki"));
    cmbDrukarka = new QComboBox(this);
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    if (printers.isEmpty()) {
        cmbDrukarka->addItem(QStringLiteral("(w systemie nie ma żadnej drukarki)"));
        // The disabled state also records that there is no printer: choosePage, accept and the
        // initial focus test it, so the placeholder text is never used as a printer name.
        cmbDrukarka->setEnabled(false);
    } else {
        cmbDrukarka->addItems(printers);
        const QString current = printer.printerName().isEmpty() ? QPrinterInfo::defaultPrinterName() : printer.printerName();
        // indexOf gives -1 for a printer that is not in the list; max turns that into 0, the first
        // entry.
        cmbDrukarka->setCurrentIndex(std::max(0, int(printers.indexOf(current))));
    }
    lblStrona = new QLabel(this);
    cmdStrona = new QPushButton(QStringLiteral("&Strona..."), this);
    auto *pageRow = new QHBoxLayout;
    pageRow->addWidget(lblStrona, 1);
    pageRow->addWidget(cmdStrona);

    auto *form = new QFormLayout;
    auto *printerLabel = new QLabel(QStringLiteral("&Drukarka:"), this);
    printerLabel->setBuddy(cmbDrukarka);
    form->addRow(printerLabel, cmbDrukarka);
    form->addRow(QStringLiteral("Papier:"), pageRow);
    // The row fills in cmdOk and cmdAnuluj, so it has to be built before they are connected.
    QHBoxLayout *buttons = core::buttonRow(this, {{&cmdOk, QStringLiteral("OK")}, {&cmdAnuluj, QStringLiteral("Anuluj")}});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(cmdStrona, &QPushButton::clicked, this, &PrinterSetupDialog::choosePage);
    // accept is virtual, so this reaches the override below, which stores the choice.
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(420);
    showPage();
    (cmbDrukarka->isEnabled() ? static_cast<QWidget *>(cmbDrukarka) : cmdOk)->setFocus();
}

void PrinterSetupDialog::showPage()
{
    const QString orientation =
        m_layout.orientation() == QPageLayout::Landscape ? QStringLiteral("poziomo") : QStringLiteral("pionowo");
    lblStrona->setText(m_layout.pageSize().name() + QStringLiteral(", ") + orientation);
}

void PrinterSetupDialog::choosePage()
{
    // The page is chosen on a copy, so that "Anuluj" here still leaves the printer untouched.
    QPrinter draft;
    if (cmbDrukarka->isEnabled())
        draft.setPrinterName(cmbDrukarka->currentText());
    // Set after the printer name, so that the layout has the last word over whatever a change of
    // printer does to the page.
    draft.setPageLayout(m_layout);
    QPageSetupDialog dialog(&draft, this);
    dialog.setWindowTitle(QStringLiteral("Ustawienia strony"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_layout = draft.pageLayout();
    showPage();
}

void PrinterSetupDialog::accept()
{
    if (cmbDrukarka->isEnabled())
        m_printer.setPrinterName(cmbDrukarka->currentText());
    // The layout is stored even when there is no printer to name.
    m_printer.setPageLayout(m_layout);
    QDialog::accept();
}

}  // namespace kv::shell
