// Saves correspondence entries into a company database from a process of its own:
//   kv_kor_saver <file> <register> <count>           saves count new entries of 5 March 2024 and
//                                                    prints how long the saves took ("saved <ms>");
//   kv_kor_saver <file> <register> hang <reply key>  saves one entry answering that entry, with an
//                                                attachment, and stops at its commit, printing
//                                                "ready", until it is killed;
//   kv_kor_saver <file> <register> correct <number> <subject> <answers>
//                                                loads the entry for correction as user "JK" and
//                                                prints "loaded"; each line "save" on its input
//                                                then saves it with that subject at 15:30 of
//                                                20 March 2024, answering the questions from
//                                                <answers> ("T" Tak, "N" Nie, in turn), and prints
//                                                each question ("asked <text>") and then "saved"
//                                                or "kept".
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/scripted_dialogs.h"
#include "registers/correspondence/entry_save.h"
#include "registers/correspondence/register_row.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// A correction kept in the editor, saved on each "save" line as the editor saves it.
int correct(kv::db::Database &database, const kv::registers::KorSaveRegister &reg, const QStringList &args)
{
    using namespace kv;
    const QString number = args.value(4);
    registers::KorEntryForm form;
    form.correction = true;
    form.loaded = registers::readKorEntryVersion(database, reg.Indrko, number);
    const std::optional<registers::KorEntry> stored = registers::readKorEntry(database, reg.Indrko, number);
    if (!stored)
        return 1;
    form.entry = *stored;
    form.staryNumer = number;
    form.currentIndkon = stored->Indkon.value_or(0);
    form.entry.Dotyczy = args.value(5);
    form.changed = true;
    ui::ScriptedDialogs dialogs;
    for (const QChar answer : args.value(6))
        dialogs.queue(answer == u'T' ? ui::Button::Yes : ui::Button::No);
    registers::KorSaveServices services;
    services.database = &database;
    services.dialogs = &dialogs;
    services.userSymbol = QStringLiteral("JK");
    services.now = QDateTime(QDate(2024, 3, 20), QTime(15, 30));
    services.errorShow = [] { QTextStream(stderr) << "save failed\n"; };
    std::printf("loaded\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line) && line == "save") {
        const qsizetype asked = dialogs.shown().size();
        const registers::KorSaveResult result = registers::ZapiszDokument(services, reg, form);
        form.loaded = result.loaded;
        for (qsizetype i = asked; i < dialogs.shown().size(); ++i)
            std::printf("asked %s\n", dialogs.shown().at(i).text.toUtf8().constData());
        std::printf("%s\n", result.written ? "saved" : "kept");
        std::fflush(stdout);
    }
    return 0;
}

int stopAtCommit(void *)
{
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;)
        pause();
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    using namespace kv;
    db::Database database;
    database.open(args[1]);
    database.setBusyTimeout(60000);
    const registers::KorRegisterRow r = *registers::readKorRegister(database, args[2].toInt());
    const registers::KorSaveRegister reg{r.Indrko, r.nazwa, r.rodzaj, r.Poczta, r.Odpowiedz, r.Sprawa, r.Akceptacja, r.NumAuto, r.NumEdycja};

    registers::KorEntryForm form;
    form.changed = true;
    form.entry.Numer = QStringLiteral("1");
    form.entry.Data = QDate(2024, 3, 5);
    form.entry.Dotyczy = QStringLiteral("Zamówienie");
    form.entry.Indkom = 1;
    form.entry.Nazkon = QStringLiteral("Alfa");
    registers::KorSaveServices services;
    services.database = &database;
    ui::NoWindowDialogs dialogs;
    services.dialogs = &dialogs;
    services.userSymbol = QStringLiteral("AB");
    services.now = QDateTime(form.entry.Data, QTime(12, 0));
    services.errorShow = [] { QTextStream(stderr) << "save failed\n"; };

    if (args[3] == u"correct")
        return correct(database, reg, args);
    const bool hang = args[3] == u"hang";
    if (hang) {
        form.replyKey = args.value(4);
        form.attachments.items = {{0, QStringLiteral("skan"), QStringLiteral("/tmp/skan.pdf")}};
        sqlite3_commit_hook(database.handle(), stopAtCommit, nullptr);
    }
    const int count = hang ? 1 : args[3].toInt();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        if (!registers::ZapiszDokument(services, reg, form).ok)
            return 1;
    }
    std::printf("saved %.1f\n", double(timer.nsecsElapsed()) / 1e6);
    return 0;
}
