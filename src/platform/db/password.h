#pragma once

#include <QString>

namespace kv::db {

// A salted, slow hash of the whole UTF-8 text of a password, as one printable text:
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>".
QString hashPassword(const QString &password);
// True when the password matches a text made by hashPassword.
bool verifyPassword(const QString &password, const QString &encoded);

}  // namespace kv::db
