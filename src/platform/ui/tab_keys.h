#pragma once

// Ctrl+Tab and Ctrl+Page Down turn a window's tabs to the next page, Ctrl+Shift+Tab and
// Ctrl+Page Up to the page before, wherever the focus is in the window: also from a field above
// the tabs or from a grid that keeps Tab for itself, where the tabs themselves never hear the key.

class QTabWidget;
class QWidget;

namespace kv::ui {

// The keys belong to the window; pages that are hidden or disabled are passed over.
void turnTabsFromAnywhere(QWidget *window, QTabWidget *tabs);

}  // namespace kv::ui
