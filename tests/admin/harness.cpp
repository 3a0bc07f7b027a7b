// Shows one administration window on a company database, for looking at it and for screenshots:
//   admin_harness <database file> <dlgBazaUzyt | dlgBazaDostep | dlgBazaFirma | dlgBazaRejestr | dlgBazaWlas | dlgScaner | dlgImport |
//                 dlgZamDzien | dlgZamMies> [user symbol | import file]
#include "admin/dlgbazadostep.h"
#include "admin/dlgbazafirma.h"
#include "admin/dlgbazarejestr.h"
#include "admin/known_databases.h"
#include "core/base_list.h"
#include "platform/settings/registry.h"
#include "admin/dlgbazauzyt.h"
#include "admin/dlgbazawlas.h"
#include "admin/dlgimport.h"
#include "admin/dlgscaner.h"
#include "admin/dlgzamokres.h"
#include "platform/db/database.h"
#include "platform/ui/qt_dialogs.h"
#include "schema/schema.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTextStream>

// Sets up an environment from local objects, builds the window named by the second argument and
// runs the event loop. Returns 2 when arguments are missing and 1 for an unknown window name,
// otherwise the loop's own result.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Taken from Qt rather than argv, because QApplication first removes the options it handles
    // itself, such as -platform.
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        QTextStream(stderr) << "admin_harness <database file> <window name> [user symbol]\n";
        return 2;
    }
    // A file that does not exist yet is made a company database of its own.
    if (!QFile::exists(args.at(1)))
        kv::schema::createDatabase(args.at(1));
    kv::db::Database database;
    database.open(args.at(1));
    database.setCatalog(&kv::schema::catalog());
    kv::ui::QtDialogService dialogs;
    kv::admin::AdminEnvironment env;
    // env points to locals of main, which stay alive until the event loop has ended.
    env.database = &database;
    env.dialogs = &dialogs;
    env.readOnlyBackground = QStringLiteral("-2147483633");
    env.errorShow = [](const QString &procedure) { QTextStream(stderr) << "error in " << procedure << '\n'; };
    // The user's settings (XDG_CONFIG_HOME), with the database file among the known ones.
    kv::settings::Registry registry;
    const QString name = kv::core::baseShortName(args.at(1));
    // Written only when the name has no folder yet, so an entry already in the user's settings
    // keeps its path, even if this file lies elsewhere.
    if (!registry.value(kv::admin::entryKey(name), QStringLiteral("Folder")))
        registry.setValue(kv::admin::entryKey(name), QStringLiteral("Folder"), args.at(1));
    env.registry = &registry;
    // Accepts any database without looking at it.
    env.checkDatabase = [](const QString &, QString &) { return true; };
    // Declared outside the lambda because host carries pointers to them; they outlive a single
    // openDatabase call, and a value put there is still present at the next one.
    QString password;
    bool readOnly = false;
    // Makes a new host for each call. Connecting, disconnecting and messages really work; the
    // steps that would need the main program, such as setting the user or closing other windows,
    // are empty or simply agree.
    env.openDatabase = [&](QWidget *) {
        kv::admin::OpenDatabaseHost host;
        host.name = name;
        host.path = args.at(1);
        host.password = &password;
        host.readOnly = &readOnly;
        host.closeOtherWindows = [](const QString &, const QString &) { return true; };
        host.connect = [&database](const QString &file, const QString &pw, bool ro) {
            try {
                // Reopens the same Database object that env.database points to, so the window goes
                // on with the new connection. A failure becomes false instead of an exception.
                database.open(file, {pw, ro, false});
                return true;
            } catch (const kv::db::Error &) {
                return false;
            }
        };
        host.connectAlone = [&database](const QString &file, const QString &pw, bool &elsewhere) {
            try {
                database.open(file, {pw, false, true});
                return true;
            } catch (const kv::db::Error &e) {
                // Set on failure only: true when the file is locked, false for another error.
                // After a success the caller's value is unchanged.
                elsewhere = e.code() == kv::db::ErrorCode::FileLocked;
                return false;
            }
        };
        host.disconnect = [&database] { database.close(); };
        host.database = [&database]() -> kv::db::Database & { return database; };
        host.setUser = [](const QString &) {};
        host.maintain = [](bool) {};
        host.databaseChanged = [] {};
        host.closeAll = [] {};
        host.message = [&dialogs](const QString &text, const QString &title) { static_cast<kv::ui::DialogService &>(dialogs).message(text, title); };
        host.dialogs = &dialogs;
        return host;
    };
    QDialog *window = nullptr;
    if (args.at(2) == u"dlgBazaUzyt") {
        window = new kv::admin::dlgBazaUzyt(env);
    } else if (args.at(2) == u"dlgScaner") {
        // Set before the window is built, so the constructor already finds the key in env; the
        // same goes for userSymbol below.
        env.programKey = QStringLiteral("SOFTWARE\\Korvelin harness");
        auto *scanner = new kv::admin::dlgScaner(env);
        scanner->setFileName(QStringLiteral("kor1_1_s1"));
        window = scanner;
    } else if (args.at(2) == u"dlgImport") {
        env.userSymbol = QStringLiteral("AD");
        auto *import = new kv::admin::dlgImport(env);
        if (args.size() > 3)
            import->txtPlik->setText(args.at(3));
        window = import;
    } else if (args.at(2) == u"dlgZamDzien") {
        window = new kv::admin::dlgZamDzien(env);
    } else if (args.at(2) == u"dlgZamMies") {
        window = new kv::admin::dlgZamMies(env);
    } else if (args.at(2) == u"dlgBazaWlas") {
        window = new kv::admin::dlgBazaWlas(env);
    } else if (args.at(2) == u"dlgBazaRejestr") {
        window = new kv::admin::dlgBazaRejestr(env);
    } else if (args.at(2) == u"dlgBazaFirma") {
        window = new kv::admin::dlgBazaFirma(env);
    } else if (args.at(2) == u"dlgBazaDostep") {
        auto *access = new kv::admin::dlgBazaDostep(env);
        const QString symbol = args.size() > 3 ? args.at(3) : QStringLiteral("AD");
        // The third argument is a list entry built from the symbol: for the default AD it is
        // "AD(A)", a tab and "Administrator".
        access->Odczyt(QStringLiteral("KV"), symbol, symbol + QStringLiteral("(A)\tAdministrator"));
        window = access;
    } else {
        QTextStream(stderr) << "no window " << args.at(2) << '\n';
        return 1;
    }
    // show() returns at once, so the loop below drives the window; by Qt's default the program
    // ends when the last window closes.
    window->show();
    return QApplication::exec();
}
