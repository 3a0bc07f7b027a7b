/*
 * Scans one page through SANE and saves it as a BMP file. acquireToBmp opens a session, picks a
 * device, collects the raw frame in memory, lets go of the device and only then turns the bytes
 * into a QImage and creates the file. Its integer result is what SkanujDoPliku uses to choose
 * between a dialog and the report callback. listDevices relies on its caller holding a live
 * SaneSession.
 */
#include "platform/scan/scan.h"

#include "platform/scan/pictures.h"
#include "platform/ui/dialogs.h"

#include <QByteArray>
#include <QFile>
#include <QImage>

#include <sane/sane.h>
#include <unistd.h>

namespace kv::scan {

namespace {

// SANE for the lifetime of the object.
class SaneSession {
public:
    SaneSession() { m_ok = sane_init(nullptr, nullptr) == SANE_STATUS_GOOD; }
    ~SaneSession()
    {
        // sane_exit pairs only with a sane_init that succeeded.
        if (m_ok)
            sane_exit();
    }
    // A copy would call sane_exit a second time for one sane_init.
    SaneSession(const SaneSession &) = delete;
    SaneSession &operator=(const SaneSession &) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
};

QList<ScanDevice> listDevices()
{
    const SANE_Device **list = nullptr;
    QList<ScanDevice> devices;
    // SANE_TRUE limits the search to devices attached to this machine.
    if (sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list)
        return devices;
    // The array ends with a null pointer and belongs to SANE, so the strings are copied into
    // QStrings that outlive the session.
    for (int i = 0; list[i]; ++i) {
        const QString name = QString::fromUtf8(list[i]->name);
        devices.append({name, QString::fromUtf8(list[i]->vendor) + u' ' + QString::fromUtf8(list[i]->model) +
                                  QStringLiteral(" (") + name + u')'});
    }
    return devices;
}

// The page read from the device as a picture; a null image when its format is not one of a
// single frame.
QImage pageImage(const SANE_Parameters &p, const QByteArray &data)
{
    if (p.bytes_per_line <= 0 || p.pixels_per_line <= 0)
        return {};
    // A device may not know the page length beforehand and then gives no positive line count. The
    // count follows from the data instead: 1050 bytes at 100 a line make 10 lines, and the odd 50
    // bytes are dropped.
    const int lines = p.lines > 0 ? p.lines : int(data.size() / p.bytes_per_line);
    // A scan that delivered fewer bytes than its announced lines need is rejected whole, which
    // keeps the row copies below from running past the data.
    if (lines <= 0 || data.size() < qsizetype(lines) * p.bytes_per_line)
        return {};
    QImage image;
    if (p.format == SANE_FRAME_GRAY && p.depth == 1) {
        image = QImage(p.pixels_per_line, lines, QImage::Format_Mono);
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});  // a set bit is black
    } else if (p.format == SANE_FRAME_GRAY && (p.depth == 8 || p.depth == 16)) {
        image = QImage(p.pixels_per_line, lines, QImage::Format_Grayscale8);
    } else if (p.format == SANE_FRAME_RGB && (p.depth == 8 || p.depth == 16)) {
        image = QImage(p.pixels_per_line, lines, QImage::Format_RGB888);
    } else {
        return {};
    }
    const int channels = p.format == SANE_FRAME_RGB ? 3 : 1;
    // Rows are copied one at a time because the two strides differ: QImage pads its rows to 4
    // bytes, so 10 RGB pixels take 30 bytes of samples in a 32-byte row, while SANE rows are
    // bytes_per_line apart.
    for (int y = 0; y < lines; ++y) {
        const auto *source = reinterpret_cast<const uchar *>(data.constData()) + qsizetype(y) * p.bytes_per_line;
        uchar *target = image.scanLine(y);
        if (p.depth == 1) {
            // Eight pixels share a byte, rounded up: 10 pixels take 2 bytes.
            memcpy(target, source, size_t((p.pixels_per_line + 7) / 8));
        } else if (p.depth == 8) {
            memcpy(target, source, size_t(p.pixels_per_line * channels));
        } else {
            // 16 bits a sample in the machine's order: the high byte is kept.
            const auto *samples = reinterpret_cast<const quint16 *>(source);
            // A sample of 0xABCD becomes 0xAB, which fits the 8-bit formats chosen above.
            for (int i = 0; i < p.pixels_per_line * channels; ++i)
                target[i] = uchar(samples[i] >> 8);
        }
    }
    return image;
}

}  // namespace

QList<ScanDevice> scanDevices()
{
    SaneSession sane;
    return sane.ok() ? listDevices() : QList<ScanDevice>();
}

int acquireToBmp(const QString &device, const QString &bmpPath)
{
    // Declared first so that it is destroyed last, on each return path, after the device handle
    // has been closed.
    SaneSession sane;
    if (!sane.ok())
        return kNoScanner;
    QString name = device;
    if (name.isEmpty()) {
        const QList<ScanDevice> devices = listDevices();
        if (devices.isEmpty())
            return kNoScanner;
        name = devices.first().name;
    }
    SANE_Handle handle = nullptr;
    // When opening fails, the devices are listed again to tell a missing scanner from one that is
    // there but would not open.
    if (sane_open(name.toUtf8().constData(), &handle) != SANE_STATUS_GOOD)
        return listDevices().isEmpty() ? kNoScanner : -1;
    QByteArray data;
    SANE_Parameters parameters{};
    // One status runs through start, parameters and reading, so a failure at an early step skips
    // the later ones and reaches the check after the close.
    SANE_Status status = sane_start(handle);
    if (status == SANE_STATUS_GOOD)
        status = sane_get_parameters(handle, &parameters);
    if (status == SANE_STATUS_GOOD) {
        SANE_Byte buffer[32768];
        SANE_Int length = 0;
        // Reads until the status is no longer GOOD. The end of the frame arrives as
        // SANE_STATUS_EOF, so that is the one success here, and a cancelled or broken scan ends
        // with another status.
        while ((status = sane_read(handle, buffer, sizeof buffer, &length)) == SANE_STATUS_GOOD)
            data.append(reinterpret_cast<const char *>(buffer), length);
    }
    // SANE expects the cancel after a completed frame as well as after a failed one, and before
    // the handle is closed.
    sane_cancel(handle);
    sane_close(handle);
    if (status != SANE_STATUS_EOF)
        return -1;
    const QImage page = pageImage(parameters, data);
    if (page.isNull())
        return -3;
    // A file of its own: never an existing one, never through a link.
    const int fd = createNewFile(bmpPath);
    if (fd < 0)
        return -2;
    QFile file;
    // If QFile refuses the descriptor, both it and the empty file just created are cleaned up
    // here.
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        QFile::remove(bmpPath);
        return -2;
    }
    const bool saved = page.save(&file, "BMP");
    file.close();
    // A partly written page is removed, so the name is free for another attempt.
    if (!saved) {
        QFile::remove(bmpPath);
        return -4;
    }
    return kAcquired;
}

QString acquireErrorText(int code)
{
    switch (code) {
    case -1:
        return QStringLiteral("Acquire failed OR user cancelled File Save dialog");
    case -2:
        return QStringLiteral("File open error (invalid path or name, or access denied)");
    case -3:
        return QStringLiteral("(Weird) unable to lock DIB - probably an invalid handle.");
    case -4:
        return QStringLiteral("Writing BMP data failed, possibly output device is full.");
    // Success and kNoScanner end up here, as neither has a failure text.
    default:
        return {};
    }
}

bool SkanujDoPliku(const QString &device, const QString &path, ui::DialogService &dialogs,
                   const std::function<void(const QString &text)> &report)
{
    // The suffix is appended unconditionally: a path of "page" gives "page.bmp", and "page.bmp"
    // gives "page.bmp.bmp".
    const int code = acquireToBmp(device, path + QStringLiteral(".bmp"));
    if (code == kAcquired)
        return true;
    if (code == kNoScanner) {
        dialogs.message(QStringLiteral("Program nie znalazł zainstalowanych sterowników typu SANE. Zainstaluj sterowniki "
                                       "i spróbuj ponownie."),
                        QString(), ui::Buttons::Ok, ui::Icon::Critical);
        return false;
    }
    // The callback may be empty; the failure then shows only in the false result.
    if (report)
        report(QStringLiteral("SkanujDoPliku: ") + acquireErrorText(code));
    return false;
}

}  // namespace kv::scan
