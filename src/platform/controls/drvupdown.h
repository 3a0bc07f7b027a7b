#pragma once

#include <QSpinBox>

namespace kv::controls {

// A whole number within the design-time minimum and maximum (`max`), changed by typing, the
// arrow keys, Page Up/Down or the arrows of the box. Value is the number; valueChanged(int) is
// raised by the user and when code sets Value.
class DrvUpDown : public QSpinBox {
    Q_OBJECT

public:
    explicit DrvUpDown(QWidget *parent = nullptr);

    int Value() const { return value(); }
    // The most digits the user may type.
    void setMaxlength(int characters);
};

}  // namespace kv::controls
