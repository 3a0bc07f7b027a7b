#pragma once

#include <QString>

class QUrl;

namespace kv::mail {
class Desktop;
}

namespace kv::ui {
class DialogService;
}

namespace kv::core {

struct MailServices;

// The help folder: "Folder pomoc", else "Help" in the program folder.
QString helpFolder(const QString &helpSetting, const QString &programFolder);
// The program's help file: "Korvelin.html" in the help folder.
QString HelpFileSet(const QString &helpSetting, const QString &programFolder);

// Whether the file in the folder can be opened; when it cannot, the message that tells where it
// was looked for and which folders to check, and false.
bool FileOpenCheck(const QString &file, const QString &folder, const QString &hint, ui::DialogService &dialogs);
// The message shown when the desktop took no file that FileOpenCheck passed: it adds the hint.
void FileOpenFailed(const QString &file, const QString &folder, const QString &hint, ui::DialogService &dialogs);

// Opens a web page in the desktop's browser; when no browser took it, at once or when the opener
// ends after the wait, the message that names the address to open by hand.
void OpenWebPage(mail::Desktop &desktop, ui::DialogService &dialogs, const QUrl &page);

// The hints that name what must be installed to open the help and the manual.
QString helpHint();
QString manualHint();

// The address of the program's support service and its display name.
QString supportAddress();
QString supportDisplayName();

// The subject of a question to the support service for the route of "Bez MAPI": the link of
// route "1" has no suite name, the others begin "Pytanie Welkar ".
QString questionSubject(const QString &mailRoute, const QString &title, const QString &version);
// Opens a new message with a question to the support service through the mail route of
// "Bez MAPI"; the user writes and sends it from the mail program.
void QuestionSend(const MailServices &mail, const QString &mailRoute, const QString &title, const QString &version);

}  // namespace kv::core
