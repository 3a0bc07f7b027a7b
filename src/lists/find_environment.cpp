/*
 * Picks the window a search serves by walking the loaded windows in the registry's order, with the
 * host's active window as fallback.
 */
#include "lists/find_environment.h"

#include "shell/window_registry.h"

namespace kv::lists {

QWidget *chooseTarget(const shell::WindowRegistry &windows)
{
    for (const shell::LoadedWindow &entry : windows.windows()) {
        if (entry.window && entry.name.startsWith(QStringLiteral("daj")) && entry.window->isVisible())
            return entry.window;
    }
    return windows.host() ? windows.host()->activeWindow() : nullptr;
}

}  // namespace kv::lists
