#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace kv::core {

// A row of push buttons aligned to the right, created in the given order on `parent`; each is
// stored through its pointer and the first is the default button (Enter).
QHBoxLayout *buttonRow(QWidget *parent, std::initializer_list<std::pair<QPushButton **, QString>> buttons);

}  // namespace kv::core
