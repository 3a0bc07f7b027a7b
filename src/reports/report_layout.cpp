/*
 * Builds a report from its definition and services, attaches the format handlers, and narrows the
 * frame sizes to 16 bits.
 */
#include "reports/report_layout.h"

#include "reports/handlers.h"

#include <cmath>
#include <limits>

namespace kv::reports {

namespace {

qint16 wholeTwips(double twips)
{
    const double rounded = std::nearbyint(twips);  // the default rounding sends halves to even
    // Clamping comes before the cast because converting an out-of-range double is undefined: 40000
    // twips is stored as 32767.
    return qint16(std::clamp(rounded, double(std::numeric_limits<qint16>::min()), double(std::numeric_limits<qint16>::max())));
}

}  // namespace

ReportLayout::ReportLayout(report::ReportDefinition definition, LayoutServices services)
    : report::Report(std::move(definition)), m_services(std::move(services))
{
    installHandlers(*this);
}

void ReportLayout::setRamkaSzer(double twips) { m_frameWidth = wholeTwips(twips); }
void ReportLayout::setRamkaWys(double twips) { m_frameHeight = wholeTwips(twips); }

}  // namespace kv::reports
