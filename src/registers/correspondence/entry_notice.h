#pragma once

// The e-mail notice to the department that received a letter: the subject and body from the
// "Korespondencja" templates of "email.ini" or the fixed texts, the attached files, and the
// route the setting "Bez MAPI" chooses. No widgets here.

#include "core/email.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace kv::registers {

// What the editor shows after the save.
struct KorNoticeInput {
    QString number;
    QString data;  // as shown
    QString numdok;
    QString datadok;
    QString subject;
    QString nazwa;
    QString address;
    QString uwagi;
    QString wartosc;
    QStringList attachments;  // stored locations, in list order
    QString recipient;   // the department's address
    QString documentsFolder;
    // The templates' texts; an empty body means the fixed texts.
    QString templateSubject;
    QString templateBody;
};

struct KorNotice {
    core::MailRoute route = core::MailRoute::Default;
    QString recipient;
    QString subject;
    QString body;
    QStringList attachments;  // files of this system
    QUrl link;                // the "mailto:" route's link
};

// The notice for the "Bez MAPI" value.
KorNotice buildKorNotice(const KorNoticeInput &input, const QString &mailRoute);

// Hands the notice to its route. Without a recipient the link and the two named senders send
// nothing. False when nothing took it.
bool sendKorNotice(const core::MailServices &mail, const KorNotice &notice);

}  // namespace kv::registers
