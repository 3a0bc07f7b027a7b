#include "core/email.h"

#include "core/error_report.h"
#include "core/program_info.h"
#include "platform/ini/ini_file.h"
#include "platform/mail/desktop_mail.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace kv::core {

namespace {

// The number shown when the composer itself cannot be started: the composer's own number for a
// missing tool.
constexpr int kComposerMissing = 3;

// A template value is read as into a buffer of 250 characters.
constexpr qsizetype kTemplateValueLength = 249;

// Fails when an attachment is not a readable file: the composer would refuse it.
void checkAttachments(const QStringList &files)
{
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable())
            throw RuntimeError(53, QStringLiteral("Nie można odnaleźć pliku załącznika: %1").arg(file));
    }
}

// What the user is told when no mail program took a message, now or when the composer ends: the
// number is the composer's own, or the one for a missing tool when it could not start.
mail::Refused mailRefused(ui::DialogService &dialogs)
{
    return [&dialogs](const mail::LaunchResult &ended) {
        MailFailureMessage(dialogs, ended.status == mail::LaunchResult::Status::FailedToStart ? kComposerMissing
                                                                                             : ended.exitCode);
    };
}

// `procedure` names the sender that reports a failed message itself (the two senders of routes
// "2" and "3"); without it the failure only gives false, and the caller decides: the notices of
// the register editors ignore every failure of the default route.
bool compose(const MailServices &mail, const QString &procedure, const mail::Message &message)
{
    try {
        checkAttachments(message.attachments);
    } catch (const std::exception &) {
        if (!procedure.isEmpty())
            ErrorShow(procedure);
        return false;
    }
    return mail::composeMessage(mail.desktop, message, mailRefused(mail.dialogs));
}

}  // namespace

MailRoute MailRouteFor(const QString &mailRoute)
{
    if (mailRoute == QLatin1String("1"))
        return MailRoute::Mailto;
    if (mailRoute == QLatin1String("2"))
        return MailRoute::Outlook;
    if (mailRoute == QLatin1String("3"))
        return MailRoute::Outlook2010;
    return MailRoute::Default;
}

QStringList AttachmentPaths(const QString &text)
{
    if (text.isEmpty())
        return {};
    if (!text.contains(QLatin1Char(';')))
        return {text};
    QStringList pieces = text.split(QLatin1Char(';'));
    pieces.removeLast();
    return pieces;
}

void MailFailureMessage(ui::DialogService &dialogs, int number)
{
    dialogs.message(
        QStringLiteral("Nie udało się przekazać wiadomości do programu pocztowego: żaden program pocztowy nie "
                       "odpowiedział. Wskaż domyślny program pocztowy w ustawieniach pulpitu albo zmień sposób "
                       "wysyłania poczty (menu Narzędzia, polecenie Parametry programu, zakładka Aplikacja, pole "
                       "\"Uruchom pocztę elektroniczną używając\") i spróbuj ponownie."),
        QStringLiteral("Błąd nr ") + QString::number(number), ui::Buttons::Ok, ui::Icon::Critical);
}

bool OpenMailLink(const MailServices &mail, const QUrl &link)
{
    return mail::handOverUrl(mail.desktop, link, mailRefused(mail.dialogs));
}

bool SendOutlookMail(const MailServices &mail, const QString &subject, const QString &recipient, const QString &body,
                     const QString &attachments)
{
    return compose(mail, QStringLiteral("SendOutlookMail"), {subject, recipient, body, AttachmentPaths(attachments)});
}

bool SendOutlook2010Mail(const MailServices &mail, const QString &subject, const QString &recipient,
                         const QString &body, const QString &attachments)
{
    const QString to = recipient.contains(QLatin1Char('@')) ? recipient : QString();
    return compose(mail, QStringLiteral("SendOutlook2010Mail"), {subject, to, body, AttachmentPaths(attachments)});
}

bool SendDefaultMail(const MailServices &mail, const QString &subject, const QString &recipient, const QString &body,
                     const QStringList &attachments)
{
    return compose(mail, QString(), {subject, recipient, body, attachments});
}

// ---- templates ----

QString emailTemplatePath() { return QDir(programFolder()).filePath(QStringLiteral("email.ini")); }

QString OdczytSzablonEmail(const QString &section, const QString &key)
{
    const QString path = emailTemplatePath();
    if (!QFileInfo(path).isFile())
        return QString();
    const std::optional<ini::IniDocument> doc = ini::IniDocument::load(path);
    if (!doc)
        return QString();
    auto read = [&](const QString &name) {
        return doc->value(section, name, QString()).left(kTemplateValueLength).trimmed();
    };
    const QString value = read(key);
    if (!value.isEmpty())
        return value;
    if (key != QLatin1String("Tresc"))
        return QString();
    QString text;
    for (int n = 1; n <= 30; ++n) {
        QString line = read(QStringLiteral("TrescLinia%1").arg(n, 2, 10, QLatin1Char('0')));
        if (line.isEmpty())
            continue;
        if (line == QLatin1String("."))
            line = QStringLiteral(" ");
        text += line + QStringLiteral("\r\n");
    }
    return text;
}

QString WstawPolaEmail(const QString &text, const EmailFields &values)
{
    const std::array<std::pair<QLatin1String, const QString *>, 15> fields = {{
        {QLatin1String("@RejestrNumer"), &values.RejestrNumer},
        {QLatin1String("@RejestrData"), &values.RejestrData},
        {QLatin1String("@DokumentNazwa"), &values.DokumentNazwa},
        {QLatin1String("@DokumentNumer"), &values.DokumentNumer},
        {QLatin1String("@DokumentData"), &values.DokumentData},
        {QLatin1String("@DokumentDotyczy"), &values.DokumentDotyczy},
        {QLatin1String("@DokumentUwagi"), &values.DokumentUwagi},
        {QLatin1String("@DokumentNetto"), &values.DokumentNetto},
        {QLatin1String("@DokumentVAT"), &values.DokumentVAT},
        {QLatin1String("@DokumentWartosc"), &values.DokumentWartosc},
        {QLatin1String("@DokumentBrutto"), &values.DokumentWartosc},
        {QLatin1String("@PlatnoscForma"), &values.PlatnoscForma},
        {QLatin1String("@PlatnoscTermin"), &values.PlatnoscTermin},
        {QLatin1String("@KontrahentNazwa"), &values.KontrahentNazwa},
        {QLatin1String("@KontrahentAdres"), &values.KontrahentAdres},
    }};
    QString result;
    result.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype at = text.indexOf(QLatin1Char('@'), pos);
        if (at < 0) {
            result += QStringView(text).mid(pos);
            break;
        }
        result += QStringView(text).mid(pos, at - pos);
        // The longest placeholder written at this place, exactly as spelt.
        const std::pair<QLatin1String, const QString *> *match = nullptr;
        for (const auto &field : fields) {
            if (QStringView(text).mid(at).startsWith(field.first) && (!match || field.first.size() > match->first.size()))
                match = &field;
        }
        if (match) {
            result += *match->second;
            pos = at + match->first.size();
        } else {
            result += QLatin1Char('@');
            pos = at + 1;
        }
    }
    return result;
}

}  // namespace kv::core
