#pragma once

#include "zudidov/wizard.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace kv::settings {
class Registry;
}

namespace kv::ui {
class DialogService;
}

namespace kv::zudidov {

// A small window: a database file, "Aktualizuj, napraw bazę" and "Nowa baza". The work runs in
// a thread of its own while the window shows how far an update is and takes no clicks or keys.
class WizardWindow : public QWidget {
    Q_OBJECT
public:
    explicit WizardWindow(settings::Registry &registry, ui::DialogService &dialogs, QWidget *parent = nullptr);

    QLineEdit *pathEdit() const { return m_path; }
    QLabel *statusLabel() const { return m_status; }
    // Where an update is: the table and its rows, with a bar; hidden while nothing runs.
    QLabel *progressLabel() const { return m_progressText; }
    QProgressBar *progressBar() const { return m_progress; }
    void updateDatabase();
    void createDatabase();

protected:
    // Shown the first time, it stands in the middle of the screen: a desktop without a window
    // manager would leave it over the main window's menu.
    void showEvent(QShowEvent *event) override;
    // Not while the work runs: it is never cut short.
    void closeEvent(QCloseEvent *event) override;

private:
    void choose();
    QString startFolder() const;
    bool runAction(bool create);
    // Carries out the command in a thread of its own, the window drawing meanwhile.
    Outcome carryOutAside(const Command &command, const QString &password);
    void showProgress(const schema::UpdateProgress &progress);

    settings::Registry &m_registry;
    ui::DialogService &m_dialogs;
    QLineEdit *m_path;
    QLabel *m_status;
    QLabel *m_progressText;
    QProgressBar *m_progress;
    QWidget *m_buttons;
    QPushButton *m_choose;
    bool m_placed = false;
    bool m_working = false;
};

}  // namespace kv::zudidov
