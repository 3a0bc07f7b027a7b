#pragma once

// A loaded report layout of the program: the engine's report with the members the print run
// sets before rendering, and the format handlers of its layout.

#include "platform/report/report.h"

#include <QImage>
#include <QVariant>

#include <functional>
#include <optional>

namespace kv::db {
class Database;
}

namespace kv::reports {

// What the format handlers read besides the layout: the open database and the values of the
// print dialog's report parameters by position (Null when absent).
struct LayoutServices {
    db::Database *database = nullptr;
    std::function<QVariant(int position)> reportParam;
};

class ReportLayout : public report::Report {
public:
    ReportLayout(report::ReportDefinition definition, LayoutServices services);

    // The company logo the page header shows; unset until the style step sets it.
    std::optional<QImage> Logo;

    // The envelope's address frame in whole twips; 0 when not given. A value with a fraction is
    // rounded to the nearest whole number, a half to the even neighbour.
    qint16 RamkaSzer() const { return m_frameWidth; }
    qint16 RamkaWys() const { return m_frameHeight; }
    void setRamkaSzer(double twips);
    void setRamkaWys(double twips);

    const LayoutServices &services() const { return m_services; }

private:
    LayoutServices m_services;
    qint16 m_frameWidth = 0;
    qint16 m_frameHeight = 0;
};

}  // namespace kv::reports
