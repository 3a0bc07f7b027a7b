#include "platform/scan/pictures.h"

#include <QFile>
#include <QImage>
#include <QVector>

#include <gif_lib.h>

#include <memory>

namespace kv::scan {

bool BmpToGif(const QString &bmpPath, const QString &gifPath)
{
    QImage picture;
    if (!picture.load(bmpPath, "BMP"))
        return false;
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QVector<QRgb> table = indexed.colorTable();
    // GIF colour maps hold a power of two entries.
    int size = 2;
    while (size < table.size())
        size *= 2;
    table.resize(size, qRgb(0, 0, 0));
    ColorMapObject *map = GifMakeMapObject(size, nullptr);
    if (!map)
        return false;
    for (int i = 0; i < size; ++i)
        map->Colors[i] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])), GifByteType(qBlue(table[i]))};

    int error = 0;
    GifFileType *gif = EGifOpenFileName(QFile::encodeName(gifPath).constData(), false, &error);
    bool written = gif != nullptr;
    if (written) {
        written = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK &&
                  EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
        for (int y = 0; written && y < indexed.height(); ++y) {
            // The line is only read by the library.
            auto *line = const_cast<GifByteType *>(indexed.constScanLine(y));
            written = EGifPutLine(gif, line, indexed.width()) == GIF_OK;
        }
        if (EGifCloseFile(gif, &error) != GIF_OK)
            written = false;
    }
    GifFreeMapObject(map);
    if (!written)
        QFile::remove(gifPath);
    return written;
}

bool BmpToJpeg(const QString &bmpPath, const QString &jpgPath, int quality)
{
    QImage picture;
    if (!picture.load(bmpPath, "BMP"))
        return false;
    return picture.save(jpgPath, "JPG", quality);
}

}  // namespace kv::scan
