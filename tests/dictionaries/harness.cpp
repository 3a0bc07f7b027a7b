// Shows one dictionary window on a company database, for looking at it and for screenshots:
//   dictionary_harness <database file> <window name, e.g. sloSWVAT> [rights level]
#include "dictionaries/dictionary_windows.h"
#include "platform/db/database.h"
#include "platform/ui/qt_dialogs.h"
#include "schema/schema.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QApplication>
#include <QTextStream>
#include <QWidget>

// Returns 2 when an argument is missing, 1 when no window has the given name, and otherwise the
// exit code of the event loop. The dialogs, registry and state are locals here, so they last as
// long as the loop that runs the window.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Entry 0 is the program's own name, so fewer than three entries means that the database file
    // or the window name was left out.
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        QTextStream(stderr) << "dictionary_harness <database file> <window name> [rights level]\n";
        return 2;
    }
    kv::db::Database database;
    database.open(args.at(1));
    database.setCatalog(&kv::schema::catalog());
    kv::ui::QtDialogService dialogs;
    kv::shell::WindowRegistry windows;
    kv::shell::WorkingState state;
    state.setWindows(&windows);
    const QString level = args.size() > 3 ? args.at(3) : QStringLiteral("E+W");
    const kv::dictionaries::DictionaryEnvironment environment{
        .database = database,
        .dialogs = dialogs,
        .windows = windows,
        .state = state,
        .rights =
            [&database, level] {
                // Evaluated at each call, so the read-only flag is the database's at that moment,
                // while the level stays the one read at the start ("E+W" when none was given).
                return kv::core::RightsContext{.database = &database, .Indoso = QStringLiteral("ADM"), .Poziom = level,
                                               .databaseReadOnly = database.isReadOnly()};
            },
        .readOnlyBackground = [] { return QStringLiteral("-2147483633"); },
    };
    QWidget *window = kv::dictionaries::createDictionaryWindow(args.at(2), nullptr, environment);
    if (window == nullptr) {
        QTextStream(stderr) << "no window " << args.at(2) << '\n';
        return 1;
    }
    windows.add(args.at(2), window);
    window->show();
    return QApplication::exec();
}
