// Saves purchase documents into register 1 of a company database from a process of its own:
//   kv_zak_saver <file> <name> <count>   saves count new documents of 10 March 2024, numbered by
//                                        the register, their document numbers "<name>/<i>", and
//                                        prints how long the saves took ("saved <ms>").
// Exits 1 when a save fails, 2 on wrong arguments.
#include "platform/db/database.h"
#include "platform/ui/scripted_dialogs.h"
#include "registers/purchase/document_save.h"
#include "schema/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    using namespace kv;
    try {
        db::Database d;
        d.open(args[1]);
        d.setCatalog(&schema::catalog());
        d.setBusyTimeout(60000);
        ui::ScriptedDialogs dialogs;
        registers::ZakSaveContext ctx;
        ctx.database = &d;
        ctx.dialogs = &dialogs;
        ctx.reg = {1, QStringLiteral("Zakupy VAT"), false, false, false, false, true, false};
        ctx.userSymbol = QStringLiteral("AD");
        ctx.now = QDateTime(QDate(2024, 3, 20), QTime(10, 0));
        const int saves = args[3].toInt();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < saves; ++i) {
            registers::ZakDocument doc;
            doc.number = QStringLiteral("0/03/2024");
            doc.data = QDate(2024, 3, 10);
            doc.inddok = QStringLiteral("FV");
            doc.numdok = args[2] + u'/' + QString::number(i);
            doc.datawyst = doc.data;
            doc.subject = QStringLiteral("Papier");
            doc.indwal = QStringLiteral("PLN");
            doc.kontrIndkon = 1;
            if (!registers::ZapiszDokument(doc, ctx).saved) {
                QTextStream(stderr) << "not saved: " << dialogs.messages().join(u'|') << '\n';
                return 1;
            }
        }
        std::printf("saved %.1f\n", double(timer.nsecsElapsed()) / 1e6);
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << '\n';
        return 1;
    }
    return 0;
}
