#pragma once

#include <QString>

namespace kv::db {

// A salted, slow hash of the whole UTF-8 text of a password, as one printable text:
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>".
QString hashPassword(const QString &password);

enum class PasswordCheck {
    Match,
    Mismatch,
    Malformed,  // not a hash this program writes: wrong form, or an iteration count out of range
};
// Compares a password with a stored hash. A stored hash is outside input: its iteration count
// is accepted only within a range this program could have written, so a damaged or planted hash
// never makes the check run for minutes.
PasswordCheck checkPassword(const QString &password, const QString &encoded);
// True when the password matches a text made by hashPassword.
bool verifyPassword(const QString &password, const QString &encoded);

}  // namespace kv::db
