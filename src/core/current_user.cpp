/*
 * Both accessors return references into the current session, so writing through them changes the
 * session itself.
 */
#include "core/current_user.h"

#include "core/session.h"

namespace kv::core {

CurrentUserRecord &CurrentUser() { return currentSession().user; }

QString &LoginPassword() { return currentSession().loginPassword; }

}  // namespace kv::core
