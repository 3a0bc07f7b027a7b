// A program that keeps a database in a static and leaves it open when it ends: the database
// closes after main returns, when other statics of the program may have gone already. Opens the
// file given and ends at once; a clean end is exit code 0 with nothing on the error output.
#include "platform/db/database.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

kv::db::Database held;

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    {
        QCoreApplication app(argc, argv);
        try {
            held.create(QString::fromLocal8Bit(argv[1]));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    return 0;
}
