#pragma once

#include <QString>
#include <QtGlobal>

namespace kv::core {

// The user logged in to the open database. Only BaseSetUser writes it.
struct CurrentUserRecord {
    QString Indoso;        // the user's symbol; "AD" is the built-in administrator
    QString ImieNazwisko;  // first name, a blank, surname
    bool Admin = false;
    qint16 Indkom = 0;     // the user's department, 0 when none
    QString Poziom;        // rights level: "E+W", "EDW", "P+W" or "P"; letters are tested
};
CurrentUserRecord &CurrentUser();

// The password typed at the last successful login through the login list during this run. Held
// in memory only; the silent login to a further database checks it against that database's
// stored hash.
QString &LoginPassword();

}  // namespace kv::core
