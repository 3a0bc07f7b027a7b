#pragma once

// The e-mail and web buttons of the contractor and representative editors, without widgets.

#include <QString>
#include <QUrl>

namespace kv::mail {
class Desktop;
}

namespace kv::ui {
class DialogService;
}

namespace kv::contractors {

// Starts a new message to the address for the user to complete, by the route the setting
// "Bez MAPI" chooses: "1" a "mailto:" link, "2" and "3" the program's two senders, anything else
// the default route; an empty subject and body, no attachments. Nothing for an empty address.
// A failure is told through `dialogs`; a null desktop stands for the system's.
void sendMailTo(ui::DialogService &dialogs, mail::Desktop *desktop, const QString &address, const QString &mailRoute);

// The address the web button opens: only http and https; an address without a scheme
// ("www.firma.pl") gets "http://". An invalid URL for an empty text and for any other scheme.
QUrl webAddress(const QString &text);

// Opens the address in the desktop's browser; false when there was nothing to open. A browser
// that does not take it is told through `dialogs`, whenever the desktop's opener gives up.
bool openWebAddress(const QString &text, ui::DialogService &dialogs, mail::Desktop &desktop);

}  // namespace kv::contractors
