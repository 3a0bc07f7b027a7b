// Another desk racing this program's commands on a company database, from a process of its own:
// reads a command a line from its input, waits the milliseconds it names, runs it as the other
// desk's program does and prints one line of what happened.
//   drop <register> <number> <date> <ms>   the calendar's drop of the note onto the date: reads the
//                                          note as the calendar shows it, waits, moves it; prints
//                                          "moved <date read>" or "told <date read>"
//   list <register> <number>                 the card list of the register read, its row of the note
//                                          current; prints "ready"
//   shift <days> <ms>                        waits, then the card list's "Przesuń" of that row by
//                                          the days from today; prints "moved" or "told"
//   sql <ms> <statements>                    waits, then runs the statements in one transaction;
//                                          prints "done <rows changed>"
// Prints "error <text>" where a step failed. Exits when its input ends.
#include "core/current_user.h"
#include "lists/list_environment.h"
#include "platform/db/database.h"
#include "platform/ui/scripted_dialogs.h"
#include "scheduler/calendar/note_commands.h"
#include "scheduler/notes/karkvter.h"
#include "scheduler/notes/note.h"
#include "schema/schema.h"
#include "shell/working_state.h"

#include <QApplication>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

using namespace kv;

void say(const QString &line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2)
        return 2;
    db::Database database;
    database.open(args[1]);
    database.setCatalog(&schema::catalog());
    ui::ScriptedDialogs dialogs;
    core::CurrentUserRecord user;
    user.Indoso = QStringLiteral("XY");
    user.Poziom = QStringLiteral("A");
    shell::WorkingState state;
    state.setDatabase(&database);
    state.setUserSource([&user] { return shell::WorkingUser{user.Indoso, user.Poziom}; });
    scheduler::SchedulerEnvironment s;
    s.database = &database;
    s.state = &state;
    s.dialogs = &dialogs;
    s.user = &user;
    s.readOnly = [] { return false; };
    std::unique_ptr<scheduler::karKVTER> cards;
    QString cardNumber;

    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList w = QString::fromStdString(line).split(u' ');
        try {
            if (w.value(0) == u"drop" && w.size() == 5) {
                scheduler::NoteKey key{w.at(1).toInt(), w.at(2), scheduler::readNoteVersion(database, w.at(1).toInt(), w.at(2))};
                const QString read =
                    database.scalar(QStringLiteral("SELECT Data FROM kvter WHERE Indrte = ? AND Numer = ?"), {key.indrte, key.numer})
                        .toString()
                        .left(10);
                QThread::msleep(w.at(4).toULong());
                const scheduler::MoveResult moved = scheduler::MoveNote(
                    database, {key, QDate::fromString(w.at(3), Qt::ISODate), QString(), 0}, scheduler::CalendarHours{}, user.Indoso);
                say((moved.moved ? QStringLiteral("moved ") : QStringLiteral("told ")) + read);
            } else if (w.value(0) == u"list" && w.size() == 3) {
                state.TerRejestr.Indrte = w.at(1).toInt();
                cardNumber = w.at(2);
                if (!cards) {
                    lists::ListEnvironment env;
                    env.database = &database;
                    env.dialogs = &dialogs;
                    cards = std::make_unique<scheduler::karKVTER>(s, env);
                }
                cards->KarRefresh(false);
                for (int row = 0; row < cards->model()->rowCount(); ++row) {
                    if (cards->model()->value(row, scheduler::ColNumber).toString() == cardNumber)
                        cards->setCurrentRow(row);
                }
                say(cards->KarCurrentText(scheduler::ColNumber) == cardNumber ? QStringLiteral("ready")
                                                                               : QStringLiteral("error no row"));
            } else if (w.value(0) == u"shift" && w.size() == 3 && cards) {
                QThread::msleep(w.at(2).toULong());
                dialogs.clear();
                cards->ZmienDate(w.at(1).toInt());
                say(dialogs.messages().isEmpty() ? QStringLiteral("moved") : QStringLiteral("told"));
            } else if (w.value(0) == u"sql" && w.size() >= 3) {
                QThread::msleep(w.at(1).toULong());
                db::Transaction transaction(database);
                const int before = database.scalar(QStringLiteral("SELECT total_changes()")).toInt();
                database.executeScript(w.mid(2).join(u' '));
                const int changed = database.scalar(QStringLiteral("SELECT total_changes()")).toInt() - before;
                transaction.commit();
                say(QStringLiteral("done ") + QString::number(changed));
            } else {
                say(QStringLiteral("error ") + QString::fromStdString(line));
            }
        } catch (const std::exception &e) {
            say(QStringLiteral("error ") + QString::fromLocal8Bit(e.what()));
        }
    }
    return 0;
}
