#pragma once

#include <QApplication>

namespace kv::app {

// The program's application object: an exception that no procedure caught on its way out of an
// event handler is logged there, and the event loop goes on.
class Application final : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

}  // namespace kv::app
