// A second process for the maintenance tests: opens a database as the program does, says
// "open", waits for a line on its input, then reads the database and prints how many
// parameters it holds.
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    try {
        kv::db::Database database;
        database.open(QString::fromLocal8Bit(argv[1]));
        std::printf("open\n");
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        const QVariant count = database.scalar(QStringLiteral("SELECT count(*) FROM dbpar"));
        std::printf("%lld\n", count.toLongLong());
        std::fflush(stdout);
        return 0;
    } catch (const std::exception &e) {
        std::printf("error %s\n", e.what());
        return 1;
    }
}
