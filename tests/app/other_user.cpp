// Another user's program writing into a company database: opens it as the program does, runs
// the statements given (separated by ";") in one transaction of their own, waiting up to a minute
// for the write lock, and prints "done"; exits 1 when it failed.
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    try {
        kv::db::Database database;
        database.open(args[1]);
        database.setBusyTimeout(60000);
        kv::db::Transaction transaction(database);
        database.executeScript(args[2]);
        transaction.commit();
        std::printf("done\n");
        return 0;
    } catch (const std::exception &e) {
        std::printf("error %s\n", e.what());
        return 1;
    }
}
