#pragma once

#include "platform/ui/dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <variant>

namespace kv::ui {

// A dialog service for tests: answers come from a queue, and every dialog asked for is recorded
// with its texts. No window is shown.
//
// Answers are taken in order: a Button answers the next message box, a text (or a cancel)
// answers the next input box or file or folder chooser. A dialog without a fitting answer at the
// head of the queue gets what Enter would give (the default button; the proposed text of an
// input box) or, for a file or folder chooser, a cancel; it is marked `scripted = false`, listed
// in problems() and passed to the handler set with onUnanswered(). An answer of the wrong kind
// stays in the queue.
class ScriptedDialogs final : public DialogService {
public:
    enum class Kind { Message, Input, Password, OpenFile, SaveFile, Folder, PrinterSetup, Print };

    struct Shown {
        Kind kind = Kind::Message;
        QString text;   // the message, or the prompt of an input box
        QString title;  // as passed: an empty title is not replaced
        Buttons buttons = Buttons::Ok;       // message boxes
        Icon icon = Icon::None;              // message boxes
        Button defaultButton = Button::Ok;   // message boxes: the button Enter presses
        QString defaultText;                 // input box: proposed text; file choosers: proposed name
        QString folder;                      // file and folder choosers: the start folder; printer set-up: the printer
        QString filter;                      // file choosers
        std::optional<Button> button;        // the answer to a message box
        std::optional<QString> answer;       // the answer to the other kinds; nothing = cancelled
        bool scripted = false;               // the answer came from the queue
    };

    void queue(Button button);
    void queueText(const QString &text);
    void queueCancel();
    // Answers the next print dialog; a queued cancel cancels it.
    void queuePrint(const PrintChoice &choice);

    // Every dialog asked for, in order.
    const QList<Shown> &shown() const { return m_shown; }
    // The texts of the message boxes alone, in order.
    QStringList messages() const;
    // The last dialog asked for; must not be called before one was.
    const Shown &last() const { return m_shown.back(); }
    // Answers queued and not taken yet.
    qsizetype pending() const { return static_cast<qsizetype>(m_queue.size()); }
    // One line for every dialog that found no fitting answer.
    const QStringList &problems() const { return m_problems; }
    // Called for every dialog that found no fitting answer (a test may fail there).
    void onUnanswered(std::function<void(const Shown &)> handler) { m_onUnanswered = std::move(handler); }
    // Called for every dialog as it is answered (a test may check what holds while it waits).
    void onShown(std::function<void(const Shown &)> handler) { m_onShown = std::move(handler); }
    // Forgets the queue, the record and the problems.
    void clear();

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
    // Answered by a queued text (the printer chosen) or a cancel.
    std::optional<QString> printerSetup(const QString &title, const QString &printer) override;
    // Answered by a queued choice or a cancel; the record's text is "minPage-maxPage".
    std::optional<PrintChoice> printChoice(const QString &title, const QString &printer, int minPage,
                                           int maxPage) override;

private:
    using Answer = std::variant<Button, std::optional<QString>, PrintChoice>;
    std::optional<QString> textAnswer(Shown shown, const std::optional<QString> &fallback);
    std::optional<QString> fileChooser(Kind kind, const QString &title, const QString &folder, const QString &fileName,
                                       const QString &filter);
    void unanswered(const Shown &shown, const QString &why);

    std::deque<Answer> m_queue;
    QList<Shown> m_shown;
    QStringList m_problems;
    std::function<void(const Shown &)> m_onUnanswered;
    std::function<void(const Shown &)> m_onShown;
};

}  // namespace kv::ui
