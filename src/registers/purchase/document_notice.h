#pragma once

// The e-mail notice of a saved purchase document to the department it was handed to: the
// subject and body from the "Faktury" template of email.ini with its placeholders filled, or the
// built-in text, and the route chosen by the setting "Bez MAPI". No widgets here.

#include "core/email.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace kv::registers {

// The editor's fields as they are shown.
struct ZakNoticeFields {
    QString address;  // the department's e-mail address
    QString number;
    QString dataText;
    QString kindText;
    QString numdok;
    QString datawystText;
    QString subject;
    QString uwagi;
    QString netText;
    QString vatText;
    QString grossText;
    QString paymentFormText;
    QString terminText;
    QString kontrNazkon;
    QString kontrAdrkon;
    QString sellerText;  // the seller box: name, line break, address line
    QStringList paths;   // the attached files, in list order
};

enum class ZakNoticeRoute { Link, Outlook, Default };

struct ZakNotice {
    ZakNoticeRoute route = ZakNoticeRoute::Default;
    QString address;
    QString subject;
    QString body;
    QUrl link;         // route "1"
    QString pathList;  // every path followed by ";"
    QStringList paths;
};

// "1" the link, "2" Outlook, anything else ("3" too) the default route.
ZakNoticeRoute zakNoticeRoute(const QString &mailRoute);

// The notice; `templateText(section, key)` reads email.ini.
ZakNotice zakNotice(const ZakNoticeFields &fields, const QString &mailRoute,
                    const std::function<QString(const QString &section, const QString &key)> &templateText);

// Hands the notice to the desktop's mail program by its route. Failures are skipped: the save is done.
void sendZakNotice(const core::MailServices &mail, const ZakNotice &notice);

}  // namespace kv::registers
