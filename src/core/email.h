#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace kv::mail {
class Desktop;
}

namespace kv::ui {
class DialogService;
}

namespace kv::core {

// The mail route the program setting "Bez MAPI" selects: "1" a "mailto:" link, "2" and "3" the
// two senders named after the mail programs the setting once chose, any other value the default
// route. All but the link hand the message to the desktop's mail program through its composer;
// every route shows the message to the user, who sends it from the mail program.
enum class MailRoute { Default, Mailto, Outlook, Outlook2010 };
MailRoute MailRouteFor(const QString &mailRoute);

// The files of an attachment text: empty for none; the whole text when it holds no ";";
// otherwise the pieces before the last ";" (a list is written as paths each followed by ";").
QStringList AttachmentPaths(const QString &text);

// What a message goes through: the desktop's mail program, and the dialogs that tell a failure.
struct MailServices {
    ui::DialogService &dialogs;
    mail::Desktop &desktop;
};

// The message shown when no mail program took a message, titled "Błąd nr " + number: it says that
// nothing answered the hand-over and where the mail program and the mail route are set.
void MailFailureMessage(ui::DialogService &dialogs, int number);

// Each route shows the failure message when no mail program took the message: at once (and gives
// false), or when a composer or opener still running after the wait ends without a mail program.
// Route "1": opens the link with the desktop's mail program.
bool OpenMailLink(const MailServices &mail, const QUrl &link);
// Route "2": hands subject, recipient, body and attachments to the mail program.
bool SendOutlookMail(const MailServices &mail, const QString &subject, const QString &recipient, const QString &body,
                     const QString &attachments);
// Route "3": the same, with the recipient only when it holds "@" (else the user fills it in).
bool SendOutlook2010Mail(const MailServices &mail, const QString &subject, const QString &recipient,
                         const QString &body, const QString &attachments);
// The default route, for callers with a list of files. A file that cannot be read gives false
// without a report: the caller decides whether that is worth a message.
bool SendDefaultMail(const MailServices &mail, const QString &subject, const QString &recipient, const QString &body,
                     const QStringList &attachments);

// ---- templates of notices ----

// "email.ini" in the program folder.
QString emailTemplatePath();
// A template text from "email.ini": the key's value (at most 249 characters, trimmed); for
// "Tresc" without a value, the lines "TrescLinia01" to "TrescLinia30" that have one, each
// followed by CR LF ("." stands for an empty line). An empty text when there is nothing.
QString OdczytSzablonEmail(const QString &section, const QString &key);

// The values a template's placeholders take, as the editor shows them.
struct EmailFields {
    QString RejestrNumer;      // "@RejestrNumer"
    QString RejestrData;       // "@RejestrData"
    QString DokumentNazwa;     // "@DokumentNazwa"
    QString DokumentNumer;     // "@DokumentNumer"
    QString DokumentData;      // "@DokumentData"
    QString DokumentDotyczy;   // "@DokumentDotyczy"
    QString KontrahentNazwa;   // "@KontrahentNazwa"
    QString KontrahentAdres;   // "@KontrahentAdres"
    QString DokumentUwagi;     // "@DokumentUwagi"
    QString DokumentNetto;     // "@DokumentNetto"
    QString DokumentVAT;       // "@DokumentVAT"
    QString DokumentWartosc;   // "@DokumentWartosc" and "@DokumentBrutto"
    QString PlatnoscForma;     // "@PlatnoscForma"
    QString PlatnoscTermin;    // "@PlatnoscTermin"
};
// The text with every placeholder replaced by its value, in one pass: a value put in is never
// searched again. Other words beginning with "@" stay as they are.
QString WstawPolaEmail(const QString &text, const EmailFields &values);

}  // namespace kv::core
