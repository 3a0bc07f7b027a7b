#pragma once

// The layout of a print template: several template names share one layout.

#include "reports/report_layout.h"

#include <QString>

#include <memory>

namespace kv::reports {

// The name of the layout that prints the template (names compared exactly); empty for none.
QString RepLayoutName(const QString &templateName);

// A fresh instance of the template's layout, as designed, with its format handlers; none for a
// template without a layout. A layout that cannot be created is reported through ErrorShow
// (with an empty procedure name) and gives none.
std::unique_ptr<ReportLayout> RepCreateDesigner(const QString &templateName, const LayoutServices &services);

}  // namespace kv::reports
