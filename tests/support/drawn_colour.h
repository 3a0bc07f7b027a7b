#pragma once

#include <QColor>
#include <QImage>
#include <QMap>
#include <QWidget>

#include <algorithm>
#include <string>

// The colour most of a box's inside, its frame left out, is drawn in, as "#rrggbb".
inline std::string mostDrawnColour(QWidget &box)
{
    const QImage image = box.grab().toImage();
    QMap<QRgb, int> counts;
    for (int y = 4; y < image.height() - 4; ++y) {
        for (int x = 4; x < image.width() - 4; ++x)
            ++counts[image.pixel(x, y)];
    }
    const auto most = std::max_element(counts.cbegin(), counts.cend());
    return most == counts.cend() ? std::string() : QColor(most.key()).name().toStdString();
}
