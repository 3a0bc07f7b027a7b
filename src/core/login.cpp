#include "login.h"

namespace kv::core {

bool LoginUser::needsNewPassword() const { return Indoso == u"AD" && !hasPassword(); }
std::optional<LoginUser> readLoginUser(db::Database &, const QString &) { return std::nullopt; }
QList<LoginListEntry> loginListEntries(db::Database &) { return {}; }
bool guaranteeAdministrator(db::Database &) { return false; }
bool ZapiszHaslo(db::Database &, const QString &, const QString &) { return false; }
bool silentLoginAllowed(const LoginUser &, const QString &) { return false; }
LoginPrompter &loginPrompter()
{
    struct None final : LoginPrompter {
        std::optional<QString> chooseUser(db::Database &, const QString &) override { return std::nullopt; }
        std::optional<QString> newPassword(const QString &) override { return std::nullopt; }
        std::optional<QString> databasePassword(const QString &) override { return std::nullopt; }
    };
    static None none;
    return none;
}
void setLoginPrompter(LoginPrompter *) {}
QString adminPasswordCaption() { return {}; }
bool askAdminPassword(db::Database &, const QString &) { return false; }
bool BaseLogin(db::Database &, QString &, bool) { return false; }
bool BaseSetUser(db::Database &, const QString &) { return false; }

}  // namespace kv::core
