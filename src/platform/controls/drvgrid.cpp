#include "platform/controls/drvgrid.h"

namespace kv::controls {

DrvGrid::DrvGrid(QWidget *parent) : QTableWidget(parent) {}

void DrvGrid::CmbRefresh() { Q_EMIT listsReloaded(); }

}  // namespace kv::controls
