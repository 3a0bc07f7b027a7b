#pragma once

// The shown top-level window of a type: a modeless window opened by a command is in no list of
// open windows.

#include <QApplication>
#include <QWidget>

namespace kv::test {

template <class T>
T *shownWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *found = dynamic_cast<T *>(w); found && w->isVisible())
            return found;
    }
    return nullptr;
}

}  // namespace kv::test
