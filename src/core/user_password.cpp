/*
 * Makes the stored form of a password and checks typed text against it; empty stored text means no
 * password.
 */
#include "core/user_password.h"

#include "platform/db/password.h"

namespace kv::core {

QString PasswordScramble(const QString &password)
{
    return password.isEmpty() ? QString() : db::hashPassword(password);
}

bool PasswordMatches(const QString &typed, const QString &stored)
{
    return HasPassword(stored) && db::verifyPassword(typed, stored);
}

}  // namespace kv::core
