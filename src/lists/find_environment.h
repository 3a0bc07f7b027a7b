#pragma once

// What the search dialog and the saved-filter dialogs are given by the window that makes them,
// and the list window they serve: the first visible picker ("daj..."), else the active window.

#include "core/clock.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>

namespace kv::db {
class Catalog;
class Database;
}  // namespace kv::db
namespace kv::settings {
class Registry;
}
namespace kv::shell {
class WindowRegistry;
}
namespace kv::ui {
class DialogService;
}

namespace kv::lists {

struct FindEnvironment {
    shell::WindowRegistry *windows = nullptr;  // the loaded windows; its host knows the active one
    db::Database *database = nullptr;          // the open database, which the lists read
    const db::Catalog *catalog = nullptr;      // the tables' columns and their types
    ui::DialogService *dialogs = nullptr;
    settings::Registry *registry = nullptr;
    QString filtersKey;                          // the key of the saved filters
    QString readOnlyBackground = QStringLiteral("1");  // "Kolor tla" of locked controls
    std::function<void(const QString &procedure)> errorShow;
    const core::Clock *clock = &core::kSystemClock;
    std::function<QString(const QString &name, const QString &fallback)> readOption;  // the options cache
    std::function<void(const QString &name, const QString &value)> saveOption;
};

// The first loaded window whose name begins with "daj" and that is visible; else the active
// window; null without either.
QWidget *chooseTarget(const shell::WindowRegistry &windows);

}  // namespace kv::lists
