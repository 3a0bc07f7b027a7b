/*
 * Keeps the user and the login password in function-local statics, created at the first call and
 * shared by all callers.
 */
#include "core/currentuser.h"

namespace kv::core {

CurrentUserRecord &CurrentUser()
{
    static CurrentUserRecord user;
    return user;
}

QString &LoginPassword()
{
    static QString password;
    return password;
}

}  // namespace kv::core
