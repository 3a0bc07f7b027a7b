#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace kv::ui {
class DialogService;
}

namespace kv::scan {

// A scanner SANE offers: its device name ("test:0") and a text to show.
struct ScanDevice {
    QString name;
    QString label;
};
// The scanners SANE finds; empty when there are none or SANE cannot start.
QList<ScanDevice> scanDevices();

// Results of one acquisition.
inline constexpr int kAcquired = 0;
inline constexpr int kNoScanner = 1;  // no scanner is installed
// -1 the scan failed or was cancelled, -2 the file cannot be written, -3 the page came back
// unreadable, -4 writing the BMP data failed.
int acquireToBmp(const QString &device, const QString &bmpPath);
// The text of a failure code; empty for a code of its own.
QString acquireErrorText(int code);

// Scans one page into path + ".bmp" from the device (the first one SANE finds when empty),
// without the device's own dialog. Without a scanner it says so and gives false; a failed scan
// goes to `report` with "SkanujDoPliku: " and the failure's text, and gives false.
bool SkanujDoPliku(const QString &device, const QString &path, ui::DialogService &dialogs,
                   const std::function<void(const QString &text)> &report);

}  // namespace kv::scan
