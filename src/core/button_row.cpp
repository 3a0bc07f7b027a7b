/*
 * Builds a row of push buttons in a new layout and hands each button back through the caller's
 * pointer.
 */
#include "core/button_row.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace kv::core {

QHBoxLayout *buttonRow(QWidget *parent, std::initializer_list<std::pair<QPushButton **, QString>> buttons)
{
    auto *row = new QHBoxLayout;
    // Added before the buttons, the stretch takes the spare width and pushes them right.
    row->addStretch();
    bool first = true;
    for (const auto &[button, text] : buttons) {
        *button = new QPushButton(text, parent);
        (*button)->setDefault(first);
        first = false;
        row->addWidget(*button);
    }
    return row;
}

}  // namespace kv::core
