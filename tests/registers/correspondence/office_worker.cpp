// Does one piece of office work on a company database from a process of its own, through the
// program's own rules, waiting up to a minute for another program's write lock:
//   kv_office_worker <file> move <register> <number> <target>   moves a correspondence entry
//                                                             into another register, dated
//                                                             5 March 2024;
//   kv_office_worker <file> close <month> <year>              closes a month of the
//                                                             correspondence registers;
//   kv_office_worker <file> backup <copy>                     copies the database.
// Prints "done <ms>", how long the work took once the file was open; exits 1 when it failed.
#include "admin/period_closing.h"
#include "lists/move_register.h"
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    using namespace kv;
    try {
        db::Database database;
        database.open(args[1]);
        database.setBusyTimeout(60000);
        QElapsedTimer clock;
        clock.start();
        const QString &work = args[2];
        if (work == u"move" && args.size() == 6) {
            lists::MoveRequest r;
            r.list = lists::DocumentList::Correspondence;
            r.sourceRegister = args[3].toInt();
            r.number = args[4];
            r.targetRegister = args[5].toInt();
            r.today = QDate(2024, 3, 5);
            r.userSymbol = QStringLiteral("AD");
            r.mayEditRegister = [](qint32) { return true; };
            r.periodDefined = [](const QDate &) { return true; };
            const lists::MoveResult moved = lists::PrzeniesDoRejestru(database, r);
            if (!moved.done) {
                QTextStream(stderr) << "not moved: " << moved.refusal << moved.error << '\n';
                return 1;
            }
        } else if (work == u"close" && args.size() == 5) {
            admin::Period month;
            month.month = quint8(args[3].toInt());
            month.year = qint16(args[4].toInt());
            if (admin::setPeriodClosed(database, admin::PeriodUnit::Month, QStringLiteral("K"), month, true) == 0) {
                QTextStream(stderr) << "nothing closed\n";
                return 1;
            }
        } else if (work == u"backup") {
            database.close();
            db::copyDatabase(args[1], args[3]);
        } else {
            return 2;
        }
        std::printf("done %.1f\n", double(clock.nsecsElapsed()) / 1e6);
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << '\n';
        return 1;
    }
    return 0;
}
