/*
 * A right-aligned spin box that steps faster while an arrow is held and can limit the typed
 * length.
 */
#include "platform/controls/drvupdown.h"

#include <QLineEdit>

namespace kv::controls {

DrvUpDown::DrvUpDown(QWidget *parent) : QSpinBox(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAccelerated(true);
}

void DrvUpDown::setMaxlength(int characters) { lineEdit()->setMaxLength(characters); }

}  // namespace kv::controls
