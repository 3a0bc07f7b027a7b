// The korvelin program.
#include "app/startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvelin"));
    QApplication::setApplicationVersion(QStringLiteral(KORVELIN_VERSION));
    return kv::app::Main(app);
}
