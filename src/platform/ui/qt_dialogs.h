#pragma once

#include "platform/ui/dialogs.h"

class QWidget;

namespace kv::ui {

// The window a dialog stands over, so that the window manager keeps the window that asks, and
// the windows over it, in front: the window asking (AskingWindow) while it is on the screen, else
// the active window, either while no modal window of another blocks it; else the modal window;
// right after another dialog closed, before the desktop has made a window active again, the
// window that dialog stood over while it is on the screen (a question that follows another
// belongs to the same window), else the program's visible main window (not the middle of the
// screen).
QWidget *dialogOwner();

// While it lives, the dialogs asked stand over `window`: a window that asks because another one
// made it (an editor told by its list to follow another row, or to close).
class AskingWindow {
public:
    explicit AskingWindow(QWidget &window);
    ~AskingWindow();
    AskingWindow(const AskingWindow &) = delete;
    AskingWindow &operator=(const AskingWindow &) = delete;
};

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
