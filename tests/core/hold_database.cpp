// A second program on a database, for the tests of what one program does while another has the
// database open: opens it as the program does and says "open". Then each line on its input is one
// step, answered at once, none of them waiting for a lock:
// - "zapis?": "locked" when it cannot take the write lock (the first program is writing), "free"
//   when it could, the lock given back at once;
// - "zapisz": saves a row as a user does, "saved", or "locked" when the save cannot be committed;
// - "pisz": begins a write that holds the whole file until "koniec", "held" (or "locked");
// - "koniec": ends that write, writing nothing, "free".
// Any other line is answered with the number of parameters the database holds, and the program
// ends.
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Runs `step`; "locked" when another connection's lock stood in the way.
template <class Step>
const char *unlessLocked(Step step, const char *done)
{
    try {
        step();
        return done;
    } catch (const kv::db::Error &e) {
        if (e.code() != kv::db::ErrorCode::TableLocked)
            throw;
        return "locked";
    }
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    try {
        kv::db::Database database;
        database.open(QString::fromLocal8Bit(argv[1]));
        database.setBusyTimeout(0);
        std::printf("open\n");
        std::fflush(stdout);
        int saves = 0;
        std::string line;
        while (std::getline(std::cin, line)) {
            const char *answer = nullptr;
            if (line == "zapis?") {
                answer = unlessLocked(
                    [&] {
                        database.beginTrans();
                        database.rollback();
                    },
                    "free");
            } else if (line == "zapisz") {
                answer = unlessLocked(
                    [&] {
                        kv::db::Transaction save(database);
                        database.execute(QStringLiteral("INSERT INTO dbpar (Indpar, wartosc) VALUES (?, '1')"),
                                         {QStringLiteral("ZAPIS %1").arg(++saves)});
                        save.commit();
                    },
                    "saved");
            } else if (line == "pisz") {
                answer = unlessLocked([&] { database.executeScript(QStringLiteral("BEGIN EXCLUSIVE")); }, "held");
            } else if (line == "koniec") {
                database.executeScript(QStringLiteral("ROLLBACK"));
                answer = "free";
            } else {
                break;
            }
            std::printf("%s\n", answer);
            std::fflush(stdout);
        }
        database.setBusyTimeout(5000);
        const QVariant count = database.scalar(QStringLiteral("SELECT count(*) FROM dbpar"));
        std::printf("%lld\n", count.toLongLong());
        std::fflush(stdout);
        return 0;
    } catch (const std::exception &e) {
        std::printf("error %s\n", e.what());
        return 1;
    }
}
