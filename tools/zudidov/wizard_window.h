#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace kv::settings {
class Registry;
}

namespace kv::ui {
class DialogService;
}

namespace kv::zudidov {

// A small window: a database file, "Aktualizuj, napraw bazę" and "Nowa baza".
class WizardWindow : public QWidget {
    Q_OBJECT
public:
    explicit WizardWindow(settings::Registry &registry, ui::DialogService &dialogs, QWidget *parent = nullptr);

    QLineEdit *pathEdit() const { return m_path; }
    QLabel *statusLabel() const { return m_status; }
    void updateDatabase();
    void createDatabase();

protected:
    // Shown the first time, it stands in the middle of the screen: a desktop without a window
    // manager would leave it over the main window's menu.
    void showEvent(QShowEvent *event) override;

private:
    void choose();
    QString startFolder() const;
    bool runAction(bool create);

    settings::Registry &m_registry;
    ui::DialogService &m_dialogs;
    QLineEdit *m_path;
    QLabel *m_status;
    bool m_placed = false;
};

}  // namespace kv::zudidov
