/*
 * Turns a mail route into either a mailto link or a call to the default mail composer, with the
 * report file attached. Only the link route needs the file encoded as a URL; the others pass the
 * plain path.
 */
#include "reports/report_mail.h"

#include "core/email.h"

#include <QStringList>

namespace kv::reports {

QUrl reportMailLink(const QString &recipient, const QString &subject, const QString &path)
{
    QUrl link;
    link.setScheme(QStringLiteral("mailto"));
    link.setPath(recipient);
    // Each part is encoded before joining, so an "&" in the subject cannot start a new field. The
    // path is encoded twice: a space becomes %20 in the file URL and %2520 here.
    const QByteArray query = "Subject=" + QUrl::toPercentEncoding(subject) + "&attachment=" +
                             QUrl::toPercentEncoding(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    link.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return link;
}

bool RepMailFile(const core::MailServices &mail, const QString &mailRoute, const QString &recipient, const QString &subject, const QString &path)
{
    const QString body = QStringLiteral("Poczta z załącznikiem");
    switch (core::MailRouteFor(mailRoute)) {
    case core::MailRoute::Mailto:
        return core::OpenMailLink(mail, reportMailLink(recipient, subject, path));
    case core::MailRoute::Outlook:
        return core::SendDefaultMail(mail, subject, recipient, body, {path});
    case core::MailRoute::Outlook2010:
        // Without an address the user fills the recipient in.
        return core::SendDefaultMail(mail, subject, recipient.contains(u'@') ? recipient : QString(), body, {path});
    case core::MailRoute::Default:
        break;
    }
    return core::SendDefaultMail(mail, subject, recipient, QString(), {path});
}

}  // namespace kv::reports
