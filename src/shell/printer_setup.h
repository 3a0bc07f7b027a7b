#pragma once

#include <QDialog>
#include <QPageLayout>

class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;

namespace kv::shell {

// "&Drukarkę...": the printer the program prints on and its page (size, orientation, margins).
// It prints nothing: OK keeps the choice in the given printer, "Anuluj" leaves it as it was.
class PrinterSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrinterSetupDialog(QPrinter &printer, QWidget *parent = nullptr);

    void accept() override;

    QComboBox *cmbDrukarka = nullptr;
    QLabel *lblStrona = nullptr;
    QPushButton *cmdStrona = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdAnuluj = nullptr;

private:
    void choosePage();
    void showPage();

    QPrinter &m_printer;
    QPageLayout m_layout;
};

}  // namespace kv::shell
