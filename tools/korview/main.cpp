// A look at the correspondence windows on a company database:
//   kv_korview <database> [register id] [--kreator | --parametry | --nowy]
// In the list, Insert, F4 and Enter open the entry editor; --nowy opens it for a new entry.
#include "platform/db/database.h"
#include "platform/mail/desktop_mail.h"
#include "platform/ui/qt_dialogs.h"
#include "registers/correspondence/dlgparrejkor.h"
#include "registers/correspondence/dokkvkor.h"
#include "registers/correspondence/karkvkor.h"
#include "registers/correspondence/krerejkor.h"
#include "schema/schema.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QStatusBar>

using namespace kv;

// Opens a company database given by its path and shows the correspondence list of one register,
// the register wizard or the parameters dialog. The register row is copied into the working state,
// which the list and the entry editor share. With --kreator or --parametry the dialog runs modally
// and its result becomes the exit code, so the main window is not built. Otherwise the list and
// the --nowy switch both reach the editor through one function, openEditor, which uses the same
// window registry and services.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 1;
    ui::QtDialogService dialogService;
    db::Database d;
    d.open(args.at(1));
    d.setCatalog(&schema::catalog());
    const qint32 id = args.size() > 2 ? args.at(2).toInt() : 1;

    shell::WorkingState state;
    state.setDatabase(&d);
    state.setUserSource([] { return shell::WorkingUser{QStringLiteral("AD"), QStringLiteral("E+W")}; });
    // When no such register is found, the working state keeps its initial KorRejestr and the
    // program goes on.
    if (const std::optional<registers::KorRegisterRow> row = registers::readKorRegister(d, id)) {
        shell::CorrespondenceRegister &k = state.KorRejestr;
        k.Indrko = row->Indrko;
        k.nazwa = row->nazwa;
        k.rodzaj = row->rodzaj;
        k.Roboczy = row->Roboczy;
        k.Poczta = row->Poczta;
        k.Odpowiedz = row->Odpowiedz;
        k.Akceptacja = row->Akceptacja;
        k.Sprawa = row->Sprawa;
        k.NumAuto = row->NumAuto;
        k.NumEdycja = row->NumEdycja;
    }
    state.AktMiesiac = 3;
    state.AktRok = 2024;

    registers::KorDialogServices ds;
    ds.database = &d;
    ds.dialogs = &dialogService;
    ds.title = QStringLiteral("Korvelin");
    ds.readOnlyBackground = QStringLiteral("-2147483624");
    if (args.contains(QStringLiteral("--kreator"))) {
        registers::kreRejkor wizard(ds);
        // The wizard lives on the stack, so Qt must not delete it when it closes.
        wizard.setAttribute(Qt::WA_DeleteOnClose, false);
        return wizard.exec();
    }
    if (args.contains(QStringLiteral("--parametry"))) {
        registers::dlgParRejKor dialog(ds);
        // Kept from deleting itself for the same reason as the wizard: it is a local object.
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        // The number is set first, so that RejestrChange runs with the chosen register already in
        // place.
        dialog.setNumRejestr(id);
        dialog.RejestrChange();
        return dialog.exec();
    }

    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Korvelin"));
    auto *progress = new QProgressBar;
    progress->setMaximumWidth(200);
    main.statusBar()->addPermanentWidget(progress);
    auto *area = new QMdiArea;
    main.setCentralWidget(area);
    lists::ListEnvironment env;
    env.database = &d;
    env.dialogs = &dialogService;
    env.progress = progress;
    env.status = [&main](const QString &text) { main.statusBar()->showMessage(text); };
    shell::WindowRegistry windows;
    registers::KorEditorServices es;
    es.database = &d;
    es.catalog = &schema::catalog();
    es.dialogs = &dialogService;
    es.desktop = &mail::desktop();
    es.windows = &windows;
    es.state = &state;
    es.userSymbol = QStringLiteral("AD");
    // Register numbers from 1 up can be edited; zero and below are read-only. The list gets the
    // same rule further down, and the two should stay alike.
    es.readOnly = [](qint32 registerId) { return registerId <= 0; };
    es.editOwnOnly = [] { return false; };
    // Hands back the caller's fallback, so the editor runs on default parameters.
    es.parameter = [](const QString &, const QString &fallback) { return fallback; };
    es.nieZamykaj = [] { return QStringLiteral("1"); };
    es.mailRoute = [] { return QStringLiteral("1"); };
    es.documentsFolder = [] { return QString(); };
    es.available = [](const QString &) { return false; };
    // One editor window serves repeated calls: it is looked up by name and built just when the
    // registry has none. The mode is set before the document is loaded. If setDocument refuses,
    // the result is false and the window is neither shown nor raised, though a newly built one has
    // been registered by then.
    const auto openEditor = [&main, &windows, &es](shell::EditorMode mode, const QString &numer,
                                                   std::optional<qint64> identity) {
        QWidget *window = windows.find(QStringLiteral("dokKVKOR"));
        if (!window) {
            window = new registers::dokKVKOR(es, &main);
            windows.add(QStringLiteral("dokKVKOR"), window);
        }
        auto *editor = dynamic_cast<registers::dokKVKOR *>(window);
        editor->setKarParent(QStringLiteral("karKVKOR"));
        editor->setMode(mode);
        if (!editor->setDocument(numer, {identity}))
            return false;
        window->show();
        window->raise();
        window->activateWindow();
        return true;
    };
    registers::KorListServices s;
    s.state = &state;
    s.readOnly = [](qint32 registerId) { return registerId <= 0; };
    s.openEditor = openEditor;
    auto *list = new registers::karKVKOR(env, s);
    windows.add(QStringLiteral("karKVKOR"), list, QString::fromUtf16(shell::kTagListWindow));
    QMdiSubWindow *sub = area->addSubWindow(list);
    main.resize(1300, 700);
    main.show();
    sub->showMaximized();
    if (args.contains(QStringLiteral("--sumy")))
        list->KarSumuj(true);
    // A new entry has neither a number nor an identity yet, hence the empty string and nullopt.
    if (args.contains(QStringLiteral("--nowy")))
        openEditor(shell::EditorMode::New, QString(), std::nullopt);
    return app.exec();
}
