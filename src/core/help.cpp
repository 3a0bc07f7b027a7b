/*
 * Locates the help files, tells the user when a file or web page cannot be opened, and starts a
 * mail with a question to support. FileOpenCheck covers a file that is missing or unreadable,
 * FileOpenFailed one that exists but that no program opened. QuestionSend and questionSubject both
 * ask MailRouteFor about the same setting, so the subject always suits the route taken.
 */
#include "core/help.h"

#include "core/email.h"
#include "platform/mail/desktop_mail.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace kv::core {

namespace {

QString missingFileText(const QString &file, const QString &folder)
{
    return QStringLiteral("Sprawdź czy plik: ") + QDir::toNativeSeparators(QDir(folder).filePath(file)) +
           QStringLiteral(" jest dostępny. Sprawdź foldery programu - menu Narzędzia, polecenie Parametry programu.");
}

const QString kOpenErrorTitle = QStringLiteral("Błąd otwarcia pliku");

}  // namespace

// A setting is used as it stands, without a check that the folder exists. With no setting, a
// program folder "C:/Prog" gives "C:/Prog/Help", to which HelpFileSet adds the name of the start
// page.
QString helpFolder(const QString &helpSetting, const QString &programFolder)
{
    if (!helpSetting.isEmpty())
        return helpSetting;
    return QDir(programFolder).filePath(QStringLiteral("Help"));
}

QString HelpFileSet(const QString &helpSetting, const QString &programFolder)
{
    return QDir(helpFolder(helpSetting, programFolder)).filePath(QStringLiteral("Korvelin.html"));
}

bool FileOpenCheck(const QString &file, const QString &folder, const QString &hint, ui::DialogService &dialogs)
{
    Q_UNUSED(hint);
    // filePath returns an absolute `file` unchanged, so `folder` counts only for a relative name.
    const QFileInfo info(QDir(folder).filePath(file));
    // A folder that bears the file's name does not pass, nor does a file the user has no right to
    // read.
    if (info.isFile() && info.isReadable())
        return true;
    dialogs.message(missingFileText(file, folder), kOpenErrorTitle, ui::Buttons::Ok, ui::Icon::Information);
    return false;
}

// The path is made absolute, so the user can find the file even when `folder` is relative. The
// hint is put between the path and the closing advice and should be a full sentence.
void FileOpenFailed(const QString &file, const QString &folder, const QString &hint, ui::DialogService &dialogs)
{
    // The file is there: the user learns where, to open it by hand.
    dialogs.message(QStringLiteral("Żaden program nie otworzył pliku: ") +
                        QDir::toNativeSeparators(QFileInfo(QDir(folder).filePath(file)).absoluteFilePath()) +
                        QStringLiteral(". ") + hint + QStringLiteral(" Plik można otworzyć w przeglądarce samodzielnie."),
                    kOpenErrorTitle, ui::Buttons::Ok, ui::Icon::Information);
}

void OpenWebPage(mail::Desktop &desktop, ui::DialogService &dialogs, const QUrl &page)
{
    const QString address = page.toString();
    // The callback holds its own copy of the address and so does not depend on this function's
    // locals. The dialog service is held by reference and must still exist whenever the callback
    // runs.
    mail::handOverUrl(desktop, page, [&dialogs, address](const mail::LaunchResult &) {
        dialogs.message(QStringLiteral("Żaden program nie otworzył strony: ") + address +
                            QStringLiteral(". Aby otworzyć stronę wymagana jest przeglądarka internetowa. Stronę można "
                                           "otworzyć w przeglądarce samodzielnie."),
                        QStringLiteral("Błąd otwarcia strony"), ui::Buttons::Ok, ui::Icon::Information);
    });
}

QString helpHint()
{
    return QStringLiteral("Aby otworzyć pliki pomocy wymagana jest przeglądarka internetowa.");
}

QString manualHint()
{
    return QStringLiteral("Aby otworzyć podręcznik użytkownika wymagana jest przeglądarka plików PDF.");
}

QString supportAddress() { return QStringLiteral("pomoc@korvelin.pl"); }

QString supportDisplayName() { return QStringLiteral("Pomoc techniczna Korvelin"); }

// For title "X" and version "2.1" the link route gives "Pytanie X wersja 2.1"; the other routes
// put the suite's name before the title.
QString questionSubject(const QString &mailRoute, const QString &title, const QString &version)
{
    const QString tail = title + QStringLiteral(" wersja ") + version;
    if (MailRouteFor(mailRoute) == MailRoute::Mailto)
        return QStringLiteral("Pytanie ") + tail;
    return QStringLiteral("Pytanie Welkar ") + tail;
}

void QuestionSend(const MailServices &mail, const QString &mailRoute, const QString &title, const QString &version)
{
    const QString subject = questionSubject(mailRoute, title, version);
    // Only the two named senders get this prompt: the link carries a subject alone, and the
    // default route is given an empty body.
    const QString body = QStringLiteral("<Tutaj wpisz treść pytania>");
    switch (MailRouteFor(mailRoute)) {
    case MailRoute::Mailto: {
        // The query is set through QUrl, which encodes the spaces of the subject.
        QUrl link(QStringLiteral("mailto:") + supportAddress());
        link.setQuery(QStringLiteral("subject=") + subject);
        OpenMailLink(mail, link);
        return;
    }
    case MailRoute::Outlook:
        SendOutlookMail(mail, subject, supportAddress(), body, QString());
        return;
    case MailRoute::Outlook2010:
        SendOutlook2010Mail(mail, subject, supportAddress(), body, QString());
        return;
    case MailRoute::Default:
        SendDefaultMail(mail, subject, supportAddress(), QString(), {});
        return;
    }
}

}  // namespace kv::core
