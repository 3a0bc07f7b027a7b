// The start procedure of Korvelin.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvelin"));
    QApplication::setApplicationVersion(QStringLiteral(KORVELIN_VERSION));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Korvelin"));
    window.resize(1024, 700);
    window.show();
    return QApplication::exec();
}
