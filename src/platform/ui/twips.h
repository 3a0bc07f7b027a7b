#pragma once

#include <Qt>

namespace kv::ui {

// Twips are the unit the program's stored layouts use: 1440 to the inch. A pixel is
// 1440 / dpi twips, with the screen's logical dots per inch (96 on a screen at 100 %).

constexpr int kTwipsPerInch = 1440;

// Pure conversions for a given number of dots per inch; results rounded half away from zero.
double twipsPerPixel(double dpi);
int twipsToPixels(double twips, double dpi);
int pixelsToTwips(double pixels, double dpi);

// The logical dots per inch of the primary screen in one direction (96 when there is no screen).
double screenDpi(Qt::Orientation orientation = Qt::Horizontal);

// The same conversions with the primary screen's logical dots per inch.
int twipsToPixels(double twips, Qt::Orientation orientation = Qt::Horizontal);
int pixelsToTwips(double pixels, Qt::Orientation orientation = Qt::Horizontal);

}  // namespace kv::ui
