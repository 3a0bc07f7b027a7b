/*
 * Answers dialogs from m_queue without opening a window. Each request builds a Shown, compares the
 * front of the queue with the kind of answer it needs, and takes that answer only if it fits;
 * otherwise it uses a fallback and notes a problem. The record is then appended to m_shown, the
 * onShown handler runs, and after it unanswered() reports the problem, if there is one. Input
 * boxes, choosers and the printer set-up share textAnswer, while message boxes and print dialogs
 * do their own matching.
 */
#include "platform/ui/scripted_dialogs.h"

namespace kv::ui {

namespace {

QString kindName(ScriptedDialogs::Kind kind)
{
    switch (kind) {
    case ScriptedDialogs::Kind::Message: return QStringLiteral("message box");
    case ScriptedDialogs::Kind::Input: return QStringLiteral("input box");
    case ScriptedDialogs::Kind::Password: return QStringLiteral("password box");
    case ScriptedDialogs::Kind::OpenFile: return QStringLiteral("open-file chooser");
    case ScriptedDialogs::Kind::SaveFile: return QStringLiteral("save-file chooser");
    case ScriptedDialogs::Kind::Folder: return QStringLiteral("folder chooser");
    case ScriptedDialogs::Kind::PrinterSetup: return QStringLiteral("printer set-up");
    case ScriptedDialogs::Kind::Print: return QStringLiteral("print dialog");
    }
    return QString();
}

}  // namespace

void ScriptedDialogs::queue(Button button) { m_queue.emplace_back(button); }

void ScriptedDialogs::queueText(const QString &text)
{
    // A null text is stored as an empty one that is not null, so an accepted empty answer still
    // holds a string, unlike the valueless optional that queueCancel stores.
    m_queue.emplace_back(std::optional<QString>(text.isNull() ? QLatin1String("") : text));
}

// A cancel has the same variant type as a text, so textAnswer takes either without a separate
// case, and printChoice tells them apart by has_value().
void ScriptedDialogs::queueCancel() { m_queue.emplace_back(std::optional<QString>()); }

void ScriptedDialogs::queuePrint(const PrintChoice &choice) { m_queue.emplace_back(choice); }

QStringList ScriptedDialogs::messages() const
{
    QStringList texts;
    for (const Shown &s : m_shown) {
        if (s.kind == Kind::Message)
            texts.append(s.text);
    }
    return texts;
}

void ScriptedDialogs::clear()
{
    // The handlers set with onUnanswered and onShown are kept, so they go on serving dialogs asked
    // for after the reset.
    m_queue.clear();
    m_shown.clear();
    m_problems.clear();
}

void ScriptedDialogs::unanswered(const Shown &shown, const QString &why)
{
    // A message "Save?" titled "Editor" with an empty queue gives: message box "Save?" (Editor):
    // no answer queued.
    m_problems.append(kindName(shown.kind) + QStringLiteral(" \"") + shown.text
                      + QStringLiteral("\" (") + shown.title + QStringLiteral("): ") + why);
    if (m_onUnanswered)
        m_onUnanswered(shown);
}

Button ScriptedDialogs::message(const QString &text, const QString &title, Buttons buttons,
                                Icon icon, std::optional<Button> defaultButton)
{
    Shown s;
    s.kind = Kind::Message;
    s.text = text;
    s.title = title;
    s.buttons = buttons;
    s.icon = icon;
    // Resolved even when the caller named no default, because it is also the fallback answer
    // below.
    s.defaultButton = defaultButtonOf(buttons, defaultButton);

    QString problem;
    if (m_queue.empty()) {
        problem = QStringLiteral("no answer queued");
    } else if (const Button *b = std::get_if<Button>(&m_queue.front())) {
        // A button the box does not offer is left at the front, so it is tried again on the next
        // dialog and blocks the answers queued behind it.
        if (buttonList(buttons).contains(*b)) {
            // Copied before pop_front, which destroys the element b points to.
            s.button = *b;
            s.scripted = true;
            m_queue.pop_front();
        } else {
            problem = QStringLiteral("the queued button \"") + buttonText(*b)
                + QStringLiteral("\" is not offered");
        }
    } else {
        problem = QStringLiteral("another kind of answer is queued, not a button");
    }
    // From here s.button has a value on each path, which the dereference in the return relies on.
    if (!s.scripted)
        s.button = s.defaultButton;
    // Recorded with its answer before either handler runs, so a handler already finds this dialog
    // in shown() and last().
    m_shown.append(s);
    if (m_onShown)
        m_onShown(m_shown.back());
    if (!problem.isEmpty())
        unanswered(s, problem);
    return *s.button;
}

// The fallback decides what an unanswered dialog returns: input boxes pass a text, so they count
// as accepted, while choosers and the printer set-up pass nullopt, which reads as a cancel. It is
// used only when nothing was taken from the queue; a queued cancel is returned as it is.
std::optional<QString> ScriptedDialogs::textAnswer(Shown s, const std::optional<QString> &fallback)
{
    QString problem;
    if (m_queue.empty()) {
        problem = QStringLiteral("no answer queued");
    } else if (const auto *text = std::get_if<std::optional<QString>>(&m_queue.front())) {
        s.answer = *text;
        s.scripted = true;
        m_queue.pop_front();
    } else {
        problem = QStringLiteral("another kind of answer is queued, not a text");
    }
    if (!s.scripted)
        s.answer = fallback;
    m_shown.append(s);
    if (m_onShown)
        m_onShown(m_shown.back());
    if (!problem.isEmpty())
        unanswered(s, problem);
    return s.answer;
}

std::optional<QString> ScriptedDialogs::inputText(const QString &prompt, const QString &title,
                                                  const QString &defaultText)
{
    Shown s;
    s.kind = Kind::Input;
    s.text = prompt;
    s.title = title;
    s.defaultText = defaultText;
    // The fallback is never null, as with queueText, while the record keeps the default text
    // exactly as passed.
    return textAnswer(s, defaultText.isNull() ? QLatin1String("") : defaultText);
}

std::optional<QString> ScriptedDialogs::inputPassword(const QString &prompt, const QString &title)
{
    Shown s;
    s.kind = Kind::Password;
    s.text = prompt;
    s.title = title;
    return textAnswer(s, QString(QLatin1String("")));
}

std::optional<QString> ScriptedDialogs::fileChooser(Kind kind, const QString &title, const QString &folder,
                                                    const QString &fileName, const QString &filter)
{
    Shown s;
    s.kind = kind;
    s.title = title;
    s.folder = folder;
    s.defaultText = fileName;
    s.filter = filter;
    return textAnswer(s, std::nullopt);
}

std::optional<QString> ScriptedDialogs::openFileName(const QString &title, const QString &folder,
                                                     const QString &fileName, const QString &filter)
{
    return fileChooser(Kind::OpenFile, title, folder, fileName, filter);
}

std::optional<QString> ScriptedDialogs::saveFileName(const QString &title, const QString &folder,
                                                     const QString &fileName, const QString &filter)
{
    return fileChooser(Kind::SaveFile, title, folder, fileName, filter);
}

std::optional<QString> ScriptedDialogs::folder(const QString &title, const QString &startFolder)
{
    Shown s;
    s.kind = Kind::Folder;
    s.title = title;
    s.folder = startFolder;
    return textAnswer(s, std::nullopt);
}

std::optional<QString> ScriptedDialogs::printerSetup(const QString &title, const QString &printer)
{
    Shown s;
    s.kind = Kind::PrinterSetup;
    s.title = title;
    s.folder = printer;
    return textAnswer(s, std::nullopt);
}

std::optional<PrintChoice> ScriptedDialogs::printChoice(const QString &title, const QString &printer, int minPage,
                                                        int maxPage)
{
    Shown s;
    s.kind = Kind::Print;
    s.title = title;
    s.folder = printer;
    s.text = QString::number(minPage) + u'-' + QString::number(maxPage);
    // Shown has no field for a print choice, so the choice goes only to the caller. The record's
    // answer stays empty for a queued choice as well as a cancel, and scripted does not tell the
    // two apart.
    std::optional<PrintChoice> answer;
    QString problem;
    if (m_queue.empty()) {
        problem = QStringLiteral("no answer queued");
    } else if (const auto *choice = std::get_if<PrintChoice>(&m_queue.front())) {
        answer = *choice;
        s.scripted = true;
    } else if (const auto *text = std::get_if<std::optional<QString>>(&m_queue.front()); text && !text->has_value()) {
        // A queued cancel is a fitting answer that leaves the result empty. A queued text with a
        // value does not get here: it becomes a problem and stays in the queue.
        s.scripted = true;
    } else {
        problem = QStringLiteral("another kind of answer is queued, not a print choice");
    }
    // One removal serves both fitting cases, and it comes after the choice was copied out of the
    // front element.
    if (s.scripted)
        m_queue.pop_front();
    m_shown.append(s);
    if (m_onShown)
        m_onShown(m_shown.back());
    if (!problem.isEmpty())
        unanswered(s, problem);
    return answer;
}

}  // namespace kv::ui
