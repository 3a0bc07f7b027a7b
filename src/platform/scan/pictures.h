#pragma once

#include <QString>

namespace kv::scan {

// Writes the picture of a BMP file as a GIF file (reduced to 256 colours); the BMP stays. False
// when the BMP cannot be read or the GIF written.
bool BmpToGif(const QString &bmpPath, const QString &gifPath);
// Writes the picture of a BMP file as a JPEG file of the given quality (0 to 100); the BMP stays.
bool BmpToJpeg(const QString &bmpPath, const QString &jpgPath, int quality);

}  // namespace kv::scan
