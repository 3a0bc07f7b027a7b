#pragma once

#include <QString>

namespace kv::core {

// The stored form of a user's password (dboso.haslo): a salted slow hash of the whole text, so
// every letter, Polish ones too, counts. An empty password stores nothing (Null).
QString PasswordScramble(const QString &password);
// True when the typed text is the password behind a stored form. A user without a stored form
// has no password: nothing matches it.
bool PasswordMatches(const QString &typed, const QString &stored);
// A stored form means the user has a password.
inline bool HasPassword(const QString &stored) { return !stored.isEmpty(); }

}  // namespace kv::core
