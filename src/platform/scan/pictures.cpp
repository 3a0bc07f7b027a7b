/*
 * Converts a scanned BMP picture into a GIF or JPEG file. Both converters read and decode the BMP
 * before creating their output, so an unreadable picture leaves no file behind. The output comes
 * from createNewFile as a raw descriptor, which is then handed to giflib or QFile. A failure after
 * that point removes the new file.
 */
#include "platform/scan/pictures.h"

#include "platform/db/file_reads.h"

#include <QFile>
#include <QImage>
#include <QVector>

#include <gif_lib.h>

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::scan {

bool nameTaken(const QString &path)
{
    struct stat st {};
    // lstat looks at the link itself, so a dangling link counts as taken. So does a failure other
    // than ENOENT, such as a folder that may not be searched.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 || errno != ENOENT;
}

int createNewFile(const QString &path)
{
    int fd;
    do {
        // O_CREAT with O_EXCL checks the name and creates the file in one step, so nothing can
        // take the name in between.
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

namespace {

// The picture of a BMP file; a null picture when it cannot be read.
QImage readBmp(const QString &path)
{
    const std::optional<QByteArray> bytes = db::readFile(path, db::kScanLimit);
    return bytes ? QImage::fromData(*bytes, "BMP") : QImage();
}

}  // namespace

bool BmpToGif(const QString &bmpPath, const QString &gifPath)
{
    const QImage picture = readBmp(bmpPath);
    if (picture.isNull())
        return false;
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QVector<QRgb> table = indexed.colorTable();
    // GIF colour maps hold a power of two entries.
    int size = 2;
    // Rounds up to the next power of two: 200 colours give 256 entries, and the added ones are
    // black.
    while (size < table.size())
        size *= 2;
    table.resize(size, qRgb(0, 0, 0));
    ColorMapObject *map = GifMakeMapObject(size, nullptr);
    if (!map)
        return false;
    for (int i = 0; i < size; ++i)
        map->Colors[i] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])), GifByteType(qBlue(table[i]))};

    const int fd = createNewFile(gifPath);
    if (fd < 0) {
        GifFreeMapObject(map);
        return false;
    }
    int error = 0;
    // The library owns the descriptor from here and closes it with the file.
    GifFileType *gif = EGifOpenFileHandle(fd, &error);
    // Without a GIF handle the descriptor still belongs to this function.
    if (!gif)
        ::close(fd);
    bool written = gif != nullptr;
    if (written) {
        written = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK &&
                  EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
        for (int y = 0; written && y < indexed.height(); ++y) {
            // The line is only read by the library.
            auto *line = const_cast<GifByteType *>(indexed.constScanLine(y));
            written = EGifPutLine(gif, line, indexed.width()) == GIF_OK;
        }
        // Closing also writes the end of the file, so its failure counts, and it must run after a
        // failed line too.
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
    const QImage picture = readBmp(bmpPath);
    if (picture.isNull())
        return false;
    const int fd = createNewFile(jpgPath);
    if (fd < 0)
        return false;
    QFile file;
    bool written = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) && picture.save(&file, "JPG", quality);
    // A QFile that did not open has not taken over the descriptor.
    if (!file.isOpen())
        ::close(fd);
    file.close();
    if (!written)
        QFile::remove(jpgPath);
    return written;
}

}  // namespace kv::scan
