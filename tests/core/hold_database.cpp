// A second program on a database, for the tests of what one program does while another has the
// database open: opens it as the program does and says "open". Then each line "zapis?" on its
// input is answered "locked" when it cannot take the write lock at once (the first program is
// writing) or "free" when it could, the lock given back at once; any other line is answered with
// the number of parameters the database holds, and the program ends.
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

const char *writeLock(kv::db::Database &database)
{
    try {
        database.beginTrans();
        database.rollback();
        return "free";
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
        std::string line;
        while (std::getline(std::cin, line) && line == "zapis?") {
            std::printf("%s\n", writeLock(database));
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
