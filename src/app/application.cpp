/*
 * Runs Qt's event delivery inside a catch-all, so an exception from a handler is logged with the
 * receiver's name instead of ending the program.
 */
#include "app/application.h"

#include "core/error_report.h"

#include <exception>

namespace kv::app {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        core::ErrorUnhandled(receiver ? receiver->objectName() : QString());
        return false;
    }
}

}  // namespace kv::app
