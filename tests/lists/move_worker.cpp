// Moves correspondence entries of a company database between registers from a process of its
// own, dated 14 December 2026 by user "AD":
//   kv_move_worker <file> copy       copies entry 5/2025 of register 1 into register 2 twenty times;
//   kv_move_worker <file> pingpong   moves the entry about "Umowa" back and forth between registers
//                                    1 and 2, printing "moved" after each move, until killed.
// Exits 1 when a move fails, 2 on wrong arguments.
#include "lists/move_register.h"
#include "platform/db/database.h"
#include "schema/schema.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

using namespace kv;

bool moved(db::Database &d, const lists::MoveRequest &r)
{
    const lists::MoveResult result = lists::PrzeniesDoRejestru(d, r);
    if (!result.done)
        QTextStream(stderr) << "not moved: " << result.refusal << result.error << '\n';
    return result.done;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[2] != u"copy" && args[2] != u"pingpong"))
        return 2;
    try {
        db::Database d;
        d.open(args[1]);
        d.setCatalog(&schema::catalog());
        lists::MoveRequest r;
        r.list = lists::DocumentList::Correspondence;
        r.today = QDate(2026, 12, 14);
        r.userSymbol = QStringLiteral("AD");
        r.mayEditRegister = [](qint32) { return true; };
        if (args[2] == u"copy") {
            r.sourceRegister = 1;
            r.number = QStringLiteral("5/2025");
            r.targetRegister = 2;
            r.move = false;
            for (int i = 0; i < 20; ++i)
                if (!moved(d, r))
                    return 1;
            return 0;
        }
        r.move = true;
        for (;;) {
            r.number = d.scalar(QStringLiteral("SELECT Numer FROM kvkor WHERE Dotyczy = 'Umowa'")).toString();
            r.sourceRegister = d.scalar(QStringLiteral("SELECT Indrko FROM kvkor WHERE Dotyczy = 'Umowa'")).toInt();
            r.targetRegister = 3 - r.sourceRegister;
            if (!moved(d, r))
                return 1;
            // One line a move, so the test kills this process only after it has moved the entry.
            std::fputs("moved\n", stdout);
            std::fflush(stdout);
        }
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << '\n';
        return 1;
    }
}
