#pragma once

#include "core/login.h"

namespace kv::core {

class Session;

// The login's questions asked through the program's windows: the login list, dlgBazaHaslo for a
// new password and for a database password. A login through the list sets the session's login
// password.
class DialogLoginPrompter final : public LoginPrompter {
public:
    explicit DialogLoginPrompter(Session &session) : m_session(session) {}

    std::optional<QString> chooseUser(db::Database &database, const QString &preselect) override;
    std::optional<QString> newPassword(const QString &caption) override;
    std::optional<QString> databasePassword(const QString &name) override;

private:
    Session &m_session;
};

}  // namespace kv::core
