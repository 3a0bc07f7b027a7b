// Saves a number of notes into a register of a company database: notesaver <file> <register> <count>.
#include "platform/db/database.h"
#include "scheduler/notes/note_save.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name counts as an argument, so 4 means three operands. Exit code 2 marks
    // wrong usage, 1 a note that was not saved.
    if (args.size() != 4)
        return 2;
    kv::db::Database database;
    database.open(args[1]);
    database.setBusyTimeout(60000);
    kv::scheduler::Note n;
    n.indrte = args[2].toInt();
    n.numer = QStringLiteral("?");
    n.data = QDate(2024, 3, 4);
    n.indstt = 1;
    n.owner = QStringLiteral("AB");
    const int count = args[3].toInt();
    // Each round passes the same Note and noon of its own date; the first refusal or exception
    // ends the run with code 1.
    for (int i = 0; i < count; ++i) {
        try {
            if (!kv::scheduler::saveNote(database, n, {false, n.owner.toString(), false}, QDateTime(n.data, QTime(12, 0))).saved)
                return 1;
        } catch (const std::exception &e) {
            QTextStream(stderr) << e.what() << '\n';
            return 1;
        }
    }
    return 0;
}
