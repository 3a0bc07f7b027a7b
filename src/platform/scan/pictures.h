#pragma once

#include <QString>

namespace kv::scan {

// Pictures are written only into files made for them: never over a file there, never through a
// link (one pointing nowhere included), so nothing outside the folder is ever written.
// True when anything has that name, a link pointing nowhere too.
bool nameTaken(const QString &path);
// A new file at path, opened for writing; -1 (with errno) when the name is taken.
int createNewFile(const QString &path);

// Writes the picture of a BMP file as a new GIF file (reduced to 256 colours); the BMP stays.
// False when the BMP cannot be read, the GIF's name is taken or the GIF cannot be written.
bool BmpToGif(const QString &bmpPath, const QString &gifPath);
// Writes the picture of a BMP file as a new JPEG file of the given quality (0 to 100); the BMP
// stays. False as for the GIF.
bool BmpToJpeg(const QString &bmpPath, const QString &jpgPath, int quality);

}  // namespace kv::scan
