/*
 * Converts between twips and pixels through one ratio, twipsPerPixel(); the overloads taking an
 * orientation ask the primary screen for its dpi at each call and keep nothing.
 */
#include "platform/ui/twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace kv::ui {

namespace {

constexpr double kFallbackDpi = 96.0;

int rounded(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

// A dpi of zero or less counts as 96, so the division stays defined. At 96 dpi a pixel is 1440 /
// 96 = 15 twips, and 100 twips give 6.67, rounded to 7 pixels.
double twipsPerPixel(double dpi) { return kTwipsPerInch / (dpi > 0 ? dpi : kFallbackDpi); }

int twipsToPixels(double twips, double dpi) { return rounded(twips / twipsPerPixel(dpi)); }

int pixelsToTwips(double pixels, double dpi) { return rounded(pixels * twipsPerPixel(dpi)); }

double screenDpi(Qt::Orientation orientation)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return kFallbackDpi;
    const double dpi = orientation == Qt::Horizontal ? screen->logicalDotsPerInchX()
                                                     : screen->logicalDotsPerInchY();
    return dpi > 0 ? dpi : kFallbackDpi;
}

int twipsToPixels(double twips, Qt::Orientation orientation)
{
    return twipsToPixels(twips, screenDpi(orientation));
}

int pixelsToTwips(double pixels, Qt::Orientation orientation)
{
    return pixelsToTwips(pixels, screenDpi(orientation));
}

}  // namespace kv::ui
