#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::ui {

// The sets of buttons a message box offers, in the order they are shown.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

// The button that closed a message box.
enum class Button { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

enum class Icon { None, Information, Warning, Critical, Question };

// The buttons of a set, in the order they are shown.
QList<Button> buttonList(Buttons buttons);
// The button Enter presses: `wanted` when it belongs to the set, else the first button.
Button defaultButtonOf(Buttons buttons, std::optional<Button> wanted);
// The Polish caption of a button: "OK", "Anuluj", "Tak", "Nie", "Ponów", "Przerwij", "Ignoruj".
QString buttonText(Button button);

// Qt name filters from a filter in the form "description|patterns|description|patterns"
// ("Baza danych (*.db)|*.db|Wszystkie pliki (*.*)|*.*"; several patterns are separated by ";").
// A description that does not already end with its patterns in brackets gets them appended,
// since Qt takes the patterns from the brackets. A text without "|" is taken as one Qt filter.
QStringList nameFilters(const QString &filter);

// What the system's print dialog returned: the copies, their collation and, when the user chose
// one, the page range.
struct PrintChoice {
    int copies = 1;
    bool collate = true;
    bool pageRange = false;
    int fromPage = 1;
    int toPage = 1;
};

// Every message box, input box and file or folder chooser of the program goes through this
// interface, so that tests can answer them without a modal window. Each unit is handed the one it uses.
class DialogService {
public:
    virtual ~DialogService() = default;

    // A message box. An empty title stands for the application's title. `defaultButton` is the
    // button that Enter presses (see defaultButtonOf).
    virtual Button message(const QString &text, const QString &title, Buttons buttons = Buttons::Ok,
                           Icon icon = Icon::None,
                           std::optional<Button> defaultButton = std::nullopt) = 0;

    // One line of text; nothing when the box was cancelled.
    virtual std::optional<QString> inputText(const QString &prompt, const QString &title,
                                             const QString &defaultText = QString()) = 0;

    // A secret (a password): the box shows no typed character and proposes nothing; nothing when
    // cancelled.
    virtual std::optional<QString> inputPassword(const QString &prompt, const QString &title) = 0;

    // An existing file to open; nothing when cancelled. `fileName` is the name proposed in the
    // box (a pattern such as "*.db" or a plain name); `filter` as for nameFilters().
    virtual std::optional<QString> openFileName(const QString &title, const QString &folder,
                                                const QString &fileName, const QString &filter) = 0;

    // A file to write; nothing when cancelled. The box asks nothing about an existing file:
    // the caller decides what to do with one.
    virtual std::optional<QString> saveFileName(const QString &title, const QString &folder,
                                                const QString &fileName, const QString &filter) = 0;

    // An existing folder; nothing when cancelled.
    virtual std::optional<QString> folder(const QString &title, const QString &startFolder) = 0;

    // The printer set-up: the installed printers offered with `printer` chosen; the device name
    // chosen, nothing when cancelled. A service that shows no window answers as a cancel.
    virtual std::optional<QString> printerSetup(const QString &title, const QString &printer)
    {
        (void)title, (void)printer;
        return std::nullopt;
    }

    // The print dialog before printing on `printer`: copies, collation and a page range within
    // minPage..maxPage (no selection offered); nothing when cancelled. A service that shows no
    // window answers as a cancel.
    virtual std::optional<PrintChoice> printChoice(const QString &title, const QString &printer, int minPage,
                                                   int maxPage)
    {
        (void)title, (void)printer, (void)minPage, (void)maxPage;
        return std::nullopt;
    }
};

// A service that asks nobody: every input box and chooser is cancelled and noted in the log.
// What becomes of a message is the service's own.
class CancellingDialogs : public DialogService {
public:
    std::optional<QString> inputText(const QString &prompt, const QString &title, const QString &defaultText) override;
    std::optional<QString> inputPassword(const QString &prompt, const QString &title) override;
    std::optional<QString> openFileName(const QString &title, const QString &folder, const QString &fileName,
                                        const QString &filter) override;
    std::optional<QString> saveFileName(const QString &title, const QString &folder, const QString &fileName,
                                        const QString &filter) override;
    std::optional<QString> folder(const QString &title, const QString &startFolder) override;

protected:
    // Notes in the log that the box `title` asking `prompt` (empty for a chooser) was cancelled.
    virtual void logCancelled(const QString &title, const QString &prompt) const = 0;
};

// A service that shows no window: it logs every text and answers as Enter or Cancel would. The
// stand-in of a session that was given no dialog service.
class NoWindowDialogs final : public CancellingDialogs {
public:
    Button message(const QString &text, const QString &title, Buttons buttons, Icon icon,
                   std::optional<Button> defaultButton) override;

protected:
    void logCancelled(const QString &title, const QString &prompt) const override;
};

}  // namespace kv::ui
