// The korvelin program.
#include "app/application.h"
#include "app/startup.h"

#include "core/error_report.h"

int main(int argc, char **argv)
{
    kv::app::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvelin"));
    QApplication::setApplicationVersion(QStringLiteral(KORVELIN_VERSION));
    // What escapes Main itself ends the program with code 1; exceptions from event handlers are
    // already stopped in Application::notify and do not get here.
    try {
        return kv::app::Main(app);
    } catch (...) {
        kv::core::ErrorUnhandled(QStringLiteral("Main"));
        return 1;
    }
}
