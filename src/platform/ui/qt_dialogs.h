#pragma once

#include "platform/ui/dialogs.h"

class QWidget;

namespace kv::ui {

// The window a dialog stands over: the active one; right after another dialog closed, before
// the desktop has made a window active again, the program's visible main window (not the middle
// of the screen).
QWidget *dialogOwner();

// The dialog service of the running program: Qt's message box, input dialog and file dialogs,
// with Polish button captions, over the active window.
class QtDialogService final : public DialogService {
public:
    Button message(const QString &text, const QString &title, Buttons buttons, Icon icon,
                   std::optional<Button> defaultButton) override;
    std::optional<QString> inputPassword(const QString &prompt, const QString &title) override;
    std::optional<QString> inputText(const QString &prompt, const QString &title,
                                     const QString &defaultText) override;
    std::optional<QString> openFileName(const QString &title, const QString &folder,
                                        const QString &fileName, const QString &filter) override;
    std::optional<QString> saveFileName(const QString &title, const QString &folder,
                                        const QString &fileName, const QString &filter) override;
    std::optional<QString> folder(const QString &title, const QString &startFolder) override;
    std::optional<QString> printerSetup(const QString &title, const QString &printer) override;
    std::optional<PrintChoice> printChoice(const QString &title, const QString &printer, int minPage,
                                           int maxPage) override;
};

}  // namespace kv::ui
