#pragma once

#include <QString>

namespace kv::shell {

// The scanning dialog as a document editor uses it to attach a scanned page: the editor proposes
// a file name (no folder, no extension), shows the dialog modally and reads the kept file.
class ScanDialog {
public:
    virtual ~ScanDialog() = default;
    virtual void setNazwaPlik(const QString &name) = 0;
    // Shows the dialog modally; returns when it closes.
    virtual void showModal() = 0;
    // The full path of the kept scan; empty when the user cancelled or nothing was scanned.
    virtual QString plikSkan() const = 0;
};

}  // namespace kv::shell
