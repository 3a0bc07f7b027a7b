#include "platform/mail/mailto.h"

namespace kv::mail {

QByteArray percentEncode(const QString &text, const QByteArray &keep)
{
    return QUrl::toPercentEncoding(text, keep);
}

QUrl mailtoUrl(const QString &recipient, const QList<HeaderField> &fields)
{
    QByteArray link = "mailto:" + percentEncode(recipient.trimmed(), "@,");
    char separator = '?';
    for (const HeaderField &field : fields) {
        if (field.value.isEmpty())
            continue;
        link += separator + percentEncode(field.name) + '=' + percentEncode(field.value);
        separator = '&';
    }
    // Strict parsing keeps every escape as it is: the link reaches the desktop byte for byte.
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

}  // namespace kv::mail
