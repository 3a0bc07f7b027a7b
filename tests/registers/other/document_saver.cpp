// Saves a number of new other documents into a register: kv_upo_saver <file> <register> <count>.
#include "platform/db/database.h"
#include "platform/ui/scripted_dialogs.h"
#include "registers/other/document_save.h"
#include "schema/schema.h"

#include <QCoreApplication>
#include <QTextStream>

// Exits with 2 on a wrong argument count, 1 when a save is refused or throws, and 0 once the
// requested number of saves has gone through.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    kv::db::Database d;
    d.open(args[1]);
    d.setCatalog(&kv::schema::catalog());
    // A long wait for the write lock, so that another process writing to the same file delays a
    // save instead of ending the run.
    d.setBusyTimeout(60000);
    kv::ui::ScriptedDialogs dialogs;
    kv::registers::UpoSaveInput in;
    in.Indrup = args[2].toInt();
    in.doc.Numer = QStringLiteral("1");
    in.doc.Data = QDate(2024, 3, 5);
    in.doc.Indszu = 1;
    in.doc.Indoso = QStringLiteral("AB");
    in.readOnly = false;
    in.now = QDateTime(in.doc.Data, QTime(12, 0));
    const int n = args[3].toInt();
    // The same input object is passed each time, so the later documents get their own numbers from
    // the save, not from here.
    for (int i = 0; i < n; ++i) {
        try {
            if (!kv::registers::saveUpoDocument(d, dialogs, in).saved)
                return 1;
        } catch (const std::exception &e) {
            QTextStream(stderr) << e.what() << '\n';
            return 1;
        }
    }
    return 0;
}
