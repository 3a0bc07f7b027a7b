#pragma once

#include "platform/ui/dialogs.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::core {

// The one-line input window: a prompt, a text box, "OK" and "Anuluj". InputOk tells whether it
// was closed with "OK"; Esc, "Anuluj" and the close box count as cancelling.
class frmInput : public QDialog {
    Q_OBJECT
public:
    explicit frmInput(QWidget *parent = nullptr);

    // Caption, prompt and proposed text, then shown modally: the text, or nothing when cancelled.
    static std::optional<QString> ask(const QString &prompt, const QString &title, const QString &defaultText,
                                      QWidget *parent = nullptr);

    bool InputOk = false;
    QLabel *labOpis = nullptr;
    QLineEdit *txtInput = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdAnuluj = nullptr;

public Q_SLOTS:
    void done(int result) override;
};

// The program's dialog service: the input box is frmInput, everything else goes to `inner`.
class InputBoxDialogs final : public ui::DialogService {
public:
    explicit InputBoxDialogs(ui::DialogService &inner) : m_inner(inner) {}

    ui::Button message(const QString &text, const QString &title, ui::Buttons buttons, ui::Icon icon,
                       std::optional<ui::Button> defaultButton) override
    {
        return m_inner.message(text, title, buttons, icon, defaultButton);
    }
    std::optional<QString> inputText(const QString &prompt, const QString &title,
                                     const QString &defaultText) override;
    std::optional<QString> inputPassword(const QString &prompt, const QString &title) override
    {
        return m_inner.inputPassword(prompt, title);
    }
    std::optional<QString> openFileName(const QString &title, const QString &folder, const QString &fileName,
                                        const QString &filter) override
    {
        return m_inner.openFileName(title, folder, fileName, filter);
    }
    std::optional<QString> saveFileName(const QString &title, const QString &folder, const QString &fileName,
                                        const QString &filter) override
    {
        return m_inner.saveFileName(title, folder, fileName, filter);
    }
    std::optional<QString> folder(const QString &title, const QString &startFolder) override
    {
        return m_inner.folder(title, startFolder);
    }
    std::optional<QString> printerSetup(const QString &title, const QString &printer) override
    {
        return m_inner.printerSetup(title, printer);
    }

private:
    ui::DialogService &m_inner;
};

}  // namespace kv::core
