/*
 * Hands a typed e-mail or web address to the desktop. Mail goes out by the route the setting
 * selects; web text is first turned into a checked URL, and only a valid one is opened.
 */
#include "contractors/contact.h"

#include "core/email.h"
#include "core/help.h"
#include "platform/mail/desktop_mail.h"
#include "platform/mail/mailto.h"
#include "platform/ui/busy_cursor.h"

#include <QRegularExpression>

namespace kv::contractors {

void sendMailTo(ui::DialogService &dialogs, mail::Desktop *desktop, const QString &address, const QString &mailRoute)
{
    const QString to = address.trimmed();
    // Text of blanks alone is empty after trimming, so no message is started.
    if (to.isEmpty())
        return;
    ui::BusyCursor busy;
    const core::MailServices mail{dialogs, desktop ? *desktop : mail::desktop()};
    switch (core::MailRouteFor(mailRoute)) {
    case core::MailRoute::Mailto: core::OpenMailLink(mail, mail::mailtoUrl(to, {})); break;
    case core::MailRoute::Outlook: core::SendOutlookMail(mail, QString(), to, QString(), QString()); break;
    case core::MailRoute::Outlook2010: core::SendOutlook2010Mail(mail, QString(), to, QString(), QString()); break;
    case core::MailRoute::Default: core::SendDefaultMail(mail, QString(), to, QString(), {}); break;
    }
}

QUrl webAddress(const QString &text)
{
    QString address = text.trimmed();
    if (address.isEmpty())
        return {};
    // A scheme is letters (and + - .) before ":"; "www.firma.pl:8080" has a port, not a scheme.
    const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch match = scheme.match(address);
    if (match.hasMatch() && !match.captured(1).contains(u'.')) {
        const QString name = match.captured(1).toLower();
        if (name != u"http" && name != u"https")
            return {};
    } else {
        address.prepend(QStringLiteral("http://"));
    }
    // Strict parsing rejects a blank inside the path instead of encoding it.
    const QUrl url(address, QUrl::StrictMode);
    // "https:firma.pl" passes the scheme test but parses as a path without a host.
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return {};
    return url;
}

bool openWebAddress(const QString &text, ui::DialogService &dialogs, mail::Desktop &desktop)
{
    const QUrl url = webAddress(text);
    if (!url.isValid())
        return false;
    ui::BusyCursor busy;
    core::OpenWebPage(desktop, dialogs, url);
    // True means an address was handed over, not that a browser took it.
    return true;
}

}  // namespace kv::contractors
