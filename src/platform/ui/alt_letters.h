#pragma once

// Alt with a letter or digit is a mnemonic or a menu key. One that nothing takes reaches the
// focused text box as its plain letter ("Złoty polski" + Alt+M became "Złoty polskim"); the
// guard drops it there. Characters typed with the right Alt (AltGr: ą, ł, ż) are no plain
// letter and pass.

#include <QObject>

class QCoreApplication;

namespace kv::ui {

class AltLetterGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Installs one guard on the application, owned by it.
void guardAltLetters(QCoreApplication &app);

}  // namespace kv::ui
