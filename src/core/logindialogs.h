#pragma once

#include "core/login.h"

namespace kv::core {

// The login's questions asked through the program's windows: the login list, dlgBazaHaslo for a
// new password and for a database password.
class DialogLoginPrompter final : public LoginPrompter {
public:
    std::optional<QString> chooseUser(db::Database &database, const QString &preselect) override;
    std::optional<QString> newPassword(const QString &caption) override;
    std::optional<QString> databasePassword(const QString &name) override;
};

}  // namespace kv::core
