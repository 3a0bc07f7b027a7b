/*
 * Binds window shortcuts to a step of 1 or -1 and moves the tabs that way to the nearest visible,
 * enabled page, wrapping at both ends.
 */
#include "platform/ui/tab_keys.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QTabWidget>
#include <QWidget>

namespace kv::ui {

namespace {

void turn(QTabWidget &tabs, int step)
{
    const int count = tabs.count();
    for (int i = 1; i < count; ++i) {
        // Adding count * count keeps the sum from going negative before the remainder: with 4
        // pages, page 0 and step -1, the first try is 15 % 4 = 3.
        const int page = (tabs.currentIndex() + step * i + count * count) % count;
        if (tabs.isTabVisible(page) && tabs.isTabEnabled(page)) {
            tabs.setCurrentIndex(page);
            return;
        }
    }
}

}  // namespace

void turnTabsFromAnywhere(QWidget *window, QTabWidget *tabs)
{
    // The shortcuts belong to the window, which may outlive the tabs, so each press checks this
    // pointer first.
    const QPointer<QTabWidget> turned(tabs);
    const auto bind = [window, turned](const QKeySequence &keys, int step) {
        QObject::connect(new QShortcut(keys, window), &QShortcut::activated, window, [turned, step] {
            if (turned)
                turn(*turned, step);
        });
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    bind(QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1);
    // The X keyboard gives Ctrl+Shift+Tab as Backtab, which its shortcuts match as Ctrl+Shift+Tab;
    // other platforms give Ctrl+Shift+Backtab. No key matches both.
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1);
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
    bind(QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
}

}  // namespace kv::ui
