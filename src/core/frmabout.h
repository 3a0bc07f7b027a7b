#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kv::mail {
class Desktop;
}

namespace kv::ui {
class DialogService;
}

namespace kv::core {

// The about box "O programie": the program's icon, "Welkar " + title, the suite line, the
// version and a link to the program's web page.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    // The desktop opens the web page; the dialogs tell when no browser took it.
    frmAbout(mail::Desktop &desktop, ui::DialogService &dialogs, QWidget *parent = nullptr);

    QLabel *lblTitle = nullptr;
    QLabel *lblPackage = nullptr;
    QLabel *lblWersja = nullptr;
    QLabel *lblLink = nullptr;
    QPushButton *cmdOK = nullptr;

    // Opens the web page through the desktop.
    void openWebPage();

private:
    mail::Desktop &m_desktop;
    ui::DialogService &m_dialogs;
};

}  // namespace kv::core
