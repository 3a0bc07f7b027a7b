// The other user of the tests of rights changed while a program runs: an administrator's work on
// a company database from a process of its own, through the program's own rules, waiting up to a
// minute for another program's write lock:
//   kv_rights_admin <file> access <user> <table> <register> <e|p|x|->   the user's access to a
//        register as "Dostęp użytkownika do rejestrów" stores it ("-": as the rights level says);
//   kv_rights_admin <file> level <user> <level>     the user's rights level as "Użytkownicy"
//        stores it;
//   kv_rights_admin <file> register <swrko|swrte> <name>   a correspondence register, or a public
//        scheduler register, as their wizards write them.
// Prints "done"; exits 1 when the work failed.
#include "core/db_users.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "registers/correspondence/register_row.h"
#include "scheduler/notes/register_wizard.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

using namespace kv;

bool setAccess(db::Database &database, const QString &user, const QString &table, qint64 id, const QString &access)
{
    const QString program = QString::fromUtf16(schema::kProgramCode);
    QList<core::TableAccess> tables = core::readRegisterAccess(database, user, program);
    bool found = false;
    for (core::TableAccess &t : tables) {
        if (t.table.table != table)
            continue;
        for (core::RegisterRow &r : t.registers) {
            if (r.id == id) {
                r.access = access == u"-" ? QString() : access;
                found = true;
            }
        }
    }
    return found && core::saveRegisterAccess(database, user, tables);
}

bool createRegister(db::Database &database, const QString &table, const QString &name)
{
    if (table == u"swrko") {
        registers::KorRegisterRow row;
        row.nazwa = name;
        row.rodzaj = QStringLiteral("O");
        ui::NoWindowDialogs dialogs;
        qint32 id = 0;
        return registers::createKorRegister(database, row, dialogs, &id) == registers::KorWrite::Done;
    }
    if (table == u"swrte") {
        scheduler::SchedulerRegisterParams p;
        p.nazwa = name;
        p.rodzaj = QStringLiteral("P");
        p.indoso = QString::fromUtf16(scheduler::kEveryone);
        p.hourFrom = QStringLiteral("08:00");
        p.hourTo = QStringLiteral("16:00");
        p.hourStep = QStringLiteral("01:00");
        p.rowHeightMm = 5;
        p.numberTemplate = QStringLiteral("Numer/Rok[4]");
        p.startDuration = QStringLiteral("(brak)");
        return scheduler::createSchedulerRegister(database, p).result == scheduler::Creation::Created;
    }
    return false;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 2;
    try {
        db::Database database;
        database.open(args[1]);
        database.setCatalog(&schema::catalog());
        database.setBusyTimeout(60000);
        const QString &work = args[2];
        bool done = false;
        if (work == u"access" && args.size() == 7)
            done = setAccess(database, args[3], args[4], args[5].toLongLong(), args[6]);
        else if (work == u"level" && args.size() == 5) {
            core::ZapiszUpraw(database, args[3], QString::fromUtf16(schema::kProgramCode), args[4]);
            done = true;
        } else if (work == u"register" && args.size() == 5)
            done = createRegister(database, args[3], args[4]);
        else
            return 2;
        if (!done) {
            QTextStream(stderr) << "not done: " << args.join(u' ') << '\n';
            return 1;
        }
        std::printf("done\n");
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << '\n';
        return 1;
    }
    return 0;
}
