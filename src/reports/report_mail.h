#pragma once

// A report file sent as a mail attachment by the program's mail route.

#include "core/email.h"

#include <QString>
#include <QUrl>

namespace kv::reports {

// The "mailto:" link of route "1": the addressee (none for the user to fill in), the subject and
// the file as a file URL, every part encoded.
QUrl reportMailLink(const QString &recipient, const QString &subject, const QString &path);

// Hands the file to the mail program by the route `mailRoute` names ("1" the link, "2" and "3"
// the composer with the body "Poczta z załącznikiem", anything else the composer without a
// body). False when no mail program took it; the route has shown its own message then. A mail
// program closed without sending is no failure.
bool RepMailFile(const core::MailServices &mail, const QString &mailRoute, const QString &recipient, const QString &subject, const QString &path);

}  // namespace kv::reports
