/*
 * Builds the mail notice for a purchase document from texts already formatted for display, then
 * hands it over by one of three routes. zakNotice fills every part of the notice whatever the
 * route, so sendZakNotice only chooses which parts to pass on. The link carries its own fixed
 * short text and never the template's, while the other two routes share the subject and body. The
 * attached paths travel in three forms: link fields, one joined string and a list.
 */
#include "registers/purchase/document_notice.h"

#include "core/email.h"
#include "platform/mail/mailto.h"

namespace kv::registers {

ZakNoticeRoute zakNoticeRoute(const QString &mailRoute)
{
    if (mailRoute == u"1")
        return ZakNoticeRoute::Link;
    if (mailRoute == u"2")
        return ZakNoticeRoute::Outlook;
    return ZakNoticeRoute::Default;
}

ZakNotice zakNotice(const ZakNoticeFields &f, const QString &mailRoute,
                    const std::function<QString(const QString &section, const QString &key)> &templateText)
{
    ZakNotice n;
    n.route = zakNoticeRoute(mailRoute);
    n.address = f.address;
    n.paths = f.paths;
    for (const QString &p : f.paths)
        n.pathList += p + u';';
    const QString section = QStringLiteral("Faktury");
    n.subject = QStringLiteral("Nowy dokument zakupu");
    n.body = templateText ? templateText(section, QStringLiteral("Tresc")) : QString();
    // An empty body counts as no template: the key "Temat" is then not read and the fixed subject
    // stays. The other branch is reached only with a body that templateText returned, so the
    // function is known to be set where it is called again for the subject.
    if (n.body.isEmpty()) {
        const QString crlf = QStringLiteral("\r\n");
        n.body = QStringLiteral("Nowy dokument ") + f.kindText + crlf + crlf + QStringLiteral("Dotyczy: ") + f.subject + crlf + crlf +
                 QStringLiteral("Nadawca: ") + crlf + QStringLiteral("            ") + f.sellerText + crlf + QStringLiteral("Uwagi: ") +
                 f.uwagi + crlf + crlf + QString::fromUtf16(u"(wiadomość wysłana automatycznie przez program Welkar Korvelin") +
                 crlf + QString::fromUtf16(u" - nie należy na nią odpowiadać)");
    } else {
        core::EmailFields v;
        v.RejestrNumer = f.number;
        v.RejestrData = f.dataText;
        v.DokumentNazwa = section;
        v.DokumentNumer = f.numdok;
        v.DokumentData = f.datawystText;
        v.DokumentDotyczy = f.subject;
        v.KontrahentNazwa = f.kontrNazkon;
        v.KontrahentAdres = f.kontrAdrkon;
        v.DokumentUwagi = f.uwagi;
        v.DokumentNetto = f.netText;
        v.DokumentVAT = f.vatText;
        v.DokumentWartosc = f.grossText;
        v.PlatnoscForma = f.paymentFormText;
        v.PlatnoscTermin = f.terminText;
        n.subject = core::WstawPolaEmail(templateText(section, QStringLiteral("Temat")), v);
        n.body = core::WstawPolaEmail(n.body, v);
    }
    QList<mail::HeaderField> fields = {
        {QStringLiteral("subject"), QStringLiteral(">> ") + f.kindText + QStringLiteral(" - ") + f.subject},
        {QStringLiteral("body"), QStringLiteral("Dokument zakupu do odbioru, kontrahent: ") + f.sellerText},
    };
    // One field per file, so two paths give two "attachment" entries, each written as a file URL
    // instead of a plain path.
    for (const QString &p : f.paths)
        fields << mail::HeaderField{QStringLiteral("attachment"), QUrl::fromLocalFile(p).toString()};
    n.link = mail::mailtoUrl(f.address, fields);
    return n;
}

void sendZakNotice(const core::MailServices &mail, const ZakNotice &n)
{
    switch (n.route) {
    case ZakNoticeRoute::Link:
        core::OpenMailLink(mail, n.link);
        break;
    case ZakNoticeRoute::Outlook:
        core::SendOutlookMail(mail, n.subject, n.address, n.body, n.pathList);
        break;
    case ZakNoticeRoute::Default:
        core::SendDefaultMail(mail, n.subject, n.address, n.body, n.paths);
        break;
    }
}

}  // namespace kv::registers
