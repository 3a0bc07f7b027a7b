/*
 * Builds the notice about received mail in one step and hands it over in a second, so the finished
 * KorNotice can be inspected in between. Building fills a message for the mail senders and a
 * separate link with wording of its own, whichever route is chosen. Sending looks only at the
 * stored route and uses either the link or the message. Nothing here touches a database or a
 * window.
 */
#include "registers/correspondence/entry_notice.h"

#include "platform/mail/mailto.h"
#include "shell/attachments.h"

namespace kv::registers {

namespace {

const QString kSubject = QStringLiteral("Nowa korespondencja do odbioru");
const QString kLine = QStringLiteral("\r\n");

QString fixedBody(const KorNoticeInput &in)
{
    const QString indent(12, u' ');
    return kSubject + kLine + kLine + QStringLiteral("Dotyczy: ") + in.subject + kLine + kLine + QStringLiteral("Nadawca: ") + kLine +
           indent + in.nazwa + kLine + indent + in.address + kLine + kLine + QStringLiteral("Uwagi: ") + in.uwagi + kLine + kLine +
           QStringLiteral("Wiadomość wysłana automatycznie przez program Welkar Korvelin") + kLine +
           QStringLiteral(" - nie należy na nią odpowiadać");
}

core::EmailFields fields(const KorNoticeInput &in)
{
    core::EmailFields f;
    f.RejestrNumer = in.number;
    f.RejestrData = in.data;
    f.DokumentNazwa = QStringLiteral("Korespondencja");
    f.DokumentNumer = in.numdok;
    f.DokumentData = in.datadok;
    f.DokumentDotyczy = in.subject;
    f.DokumentUwagi = in.uwagi;
    f.DokumentNetto = in.wartosc;
    f.DokumentVAT = in.wartosc;
    f.DokumentWartosc = in.wartosc;
    f.KontrahentNazwa = in.nazwa;
    f.KontrahentAdres = in.address;
    return f;
}

}  // namespace

KorNotice buildKorNotice(const KorNoticeInput &in, const QString &mailRoute)
{
    KorNotice n;
    n.route = core::MailRouteFor(mailRoute);
    n.recipient = in.recipient;
    // The template body alone decides: with an empty body a filled template subject is ignored
    // too, so subject and body come from the same source.
    if (!in.templateBody.isEmpty()) {
        n.subject = core::WstawPolaEmail(in.templateSubject, fields(in));
        n.body = core::WstawPolaEmail(in.templateBody, fields(in));
    } else {
        n.subject = kSubject;
        n.body = fixedBody(in);
    }
    QString linkFiles;
    for (const QString &location : in.attachments) {
        const QString file = shell::resolveAttachmentLocation(location, in.documentsFolder);
        n.attachments << file;
        linkFiles += QStringLiteral("file://") + file + u';';
    }
    QList<mail::HeaderField> link{{QStringLiteral("subject"), QStringLiteral(">> Poczta: ") + in.subject},
                                  {QStringLiteral("body"), QStringLiteral("Korespondencja do odbioru, kontrahent: ") + in.nazwa}};
    // Without files the link carries no attachment field at all, rather than an empty one.
    if (!linkFiles.isEmpty())
        link << mail::HeaderField{QStringLiteral("attachment"), linkFiles};
    n.link = mail::mailtoUrl(in.recipient, link);
    return n;
}

bool sendKorNotice(const core::MailServices &mail, const KorNotice &n)
{
    switch (n.route) {
    case core::MailRoute::Mailto:
        return !n.recipient.isEmpty() && core::OpenMailLink(mail, n.link);
    case core::MailRoute::Outlook:
    case core::MailRoute::Outlook2010: {
        if (n.recipient.isEmpty())
            return false;
        // These two senders take the files as one string, each path followed by ";", while the
        // default sender takes the list itself.
        QString files;
        for (const QString &f : n.attachments)
            files += f + u';';
        return n.route == core::MailRoute::Outlook ? core::SendOutlookMail(mail, n.subject, n.recipient, n.body, files)
                                                   : core::SendOutlook2010Mail(mail, n.subject, n.recipient, n.body, files);
    }
    // Leaves the switch for the default sender, the one route that is tried even with an empty
    // recipient.
    case core::MailRoute::Default: break;
    }
    return core::SendDefaultMail(mail, n.subject, n.recipient, n.body, n.attachments);
}

}  // namespace kv::registers
