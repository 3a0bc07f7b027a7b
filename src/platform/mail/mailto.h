#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

namespace kv::mail {

// One header of a "mailto:" link ("subject", "body", "cc", ...).
struct HeaderField {
    QString name;
    QString value;
};

// Percent-encodes a text as RFC 6068 wants it inside a "mailto:" link: everything but
// letters, digits and "-._~" goes out as %XX of its UTF-8 bytes, so "&", "#", "?", "%", "="
// and line breaks arrive as written. Characters listed in `keep` stay as they are.
QByteArray percentEncode(const QString &text, const QByteArray &keep = {});

// "mailto:" + the recipient (its "@" and "," kept, everything else encoded) + "?" and the
// fields joined with "&", each name and value encoded. Fields with an empty value are left out.
QUrl mailtoUrl(const QString &recipient, const QList<HeaderField> &fields);

}  // namespace kv::mail
