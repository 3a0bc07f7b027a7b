/*
 * Keeps the pointer to the session that the program's procedures work on. SessionScope swaps it
 * and puts the former one back, so nested scopes must end in reverse order.
 */
#include "core/session.h"

#include "platform/mail/desktop_mail.h"
#include "platform/ui/dialogs.h"

namespace kv::core {

namespace {
Session *g_current = nullptr;
}  // namespace

Session::Session() = default;

Session::~Session()
{
    // Without this, currentSession would return a destroyed object.
    if (g_current == this)
        g_current = nullptr;
}

mail::Desktop &Session::mailDesktop() { return desktop ? *desktop : mail::desktop(); }

Session &currentSession()
{
    if (g_current)
        return *g_current;
    static Session empty;
    return empty;
}

SessionScope::SessionScope(Session &session) : m_previous(g_current) { g_current = &session; }

SessionScope::~SessionScope() { g_current = m_previous; }

}  // namespace kv::core
