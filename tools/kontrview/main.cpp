// A look at the contractor and representative windows on a company database:
//   kv_kontrview <database> [karSWKON | karSWPKO | dajSWKON | dajSWPKO | dokSWKON | dokSWPKO] [id]
// A list is shown in a main window; a picker or an editor over it (an editor on the record `id`,
// or a new one without it).
#include "contractors/contractor_windows.h"
#include "platform/db/database.h"
#include "platform/ui/qt_dialogs.h"
#include "schema/schema.h"
#include "shell/editors.h"
#include "shell/mdi_menu_commands.h"
#include "shell/window_registry.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

using namespace kv;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 1;
    const QString name = args.size() > 2 ? args.at(2) : QStringLiteral("karSWKON");
    const qint32 id = args.size() > 3 ? args.at(3).toInt() : 0;
    ui::QtDialogService dialogService;
    db::Database d;
    d.open(args.at(1));
    d.setCatalog(&schema::catalog());

    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Korvelin"));
    auto *area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(1400, 800);

    shell::WindowRegistry windows;
    contractors::ContractorEnvironment env;
    env.list.database = &d;
    env.list.dialogs = &dialogService;
    env.list.status = [&main](const QString &text) { main.statusBar()->showMessage(text); };
    env.dialogs = &dialogService;
    env.windows = &windows;
    env.userSymbol = [] { return QStringLiteral("AD"); };
    env.readOnlyBackground = [] { return QStringLiteral("-2147483624"); };
    env.mainGeometry = [&main] { return main.frameGeometry(); };
    contractors::registerContractorWindows(env);

    main.show();
    QWidget *window = windows.create(name, &main);
    if (name.startsWith(u"kar")) {
        QMdiSubWindow *sub = area->addSubWindow(window);
        sub->showMaximized();
    } else if (auto *editor = dynamic_cast<shell::RecordEditor *>(window)) {
        editor->openRecord(id > 0 ? shell::EditorMode::Edit : shell::EditorMode::New, id, nullptr, &main);
    } else {
        window->show();
    }
    return app.exec();
}
