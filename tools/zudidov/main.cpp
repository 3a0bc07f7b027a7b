// The database wizard: creates company databases and brings them up to this program's
// structure. With "A|<path>" or "N|<path>" it works without a window and tells the outcome in
// the registry value "Aktualizacja status" (and the message on its standard output, or its
// error output when it failed), and how far an update is in lines of its standard output
// (schema::progressLine); without arguments it opens a small window.
#include "zudidov/wizard.h"
#include "zudidov/wizard_window.h"

#include "platform/settings/registry.h"
#include "platform/ui/qt_dialogs.h"
#include "platform/ui/qt_translations.h"

#include <QApplication>
#include <QDate>
#include <QTextStream>

#include <csignal>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc > 1) {
        QCoreApplication app(argc, argv);
        const QString argument = QCoreApplication::arguments().mid(1).join(u' ');
        kv::settings::Registry registry;
        const auto command = kv::zudidov::parseCommand(argument);
        QTextStream err(stderr);
        if (!command) {
            registry.setValue(QString::fromUtf16(kv::zudidov::kStatusKey), QString::fromUtf16(kv::zudidov::kStatusValue),
                              QStringLiteral("Error"));
            err << "Użycie: zudidov \"A|<ścieżka bazy>\" (aktualizacja) lub zudidov \"N|<ścieżka bazy>\" (nowa baza)\n";
            return 2;
        }
        // How far an update is, a line at a time, for the program that started the wizard. An
        // update once begun runs to its end also when that program no longer reads them.
        std::signal(SIGPIPE, SIG_IGN);
        QTextStream out(stdout);
        const auto progress = [&out](const kv::schema::UpdateProgress &step) {
            out << kv::schema::progressLine(step) << '\n';
            out.flush();
        };
        const auto outcome = kv::zudidov::run(*command, qEnvironmentVariable(kv::zudidov::kPasswordVariable), registry,
                                              QDate::currentDate(), progress);
        if (outcome.ok)
            out << outcome.message << '\n';
        else
            err << outcome.message << '\n';
        return outcome.ok ? 0 : 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zudidov bazy"));
    kv::ui::installPolishQtTexts(app);
    kv::ui::QtDialogService dialogs;
    kv::settings::Registry registry;
    kv::zudidov::WizardWindow window(registry, dialogs);
    window.show();
    return QApplication::exec();
}
