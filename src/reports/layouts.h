#pragma once

// The 51 report layouts of the program, each built anew on every request from the data below.

#include "platform/report/definition.h"

#include <QStringList>

#include <optional>

namespace kv::reports {

// The names of the layouts, in catalogue order.
QStringList layoutNames();
// The layout of that name (exact case), as designed; none for an unknown name.
std::optional<report::ReportDefinition> layoutDefinition(const QString &name);

}  // namespace kv::reports
