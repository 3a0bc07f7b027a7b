// The printout of the correspondence list's marked rows: every one printed, or nothing goes out
// and the list is told which are gone; every row where all are marked; a replace by another desk
// falling after the dialog opened, or between the printout's order and its reading of the rows.
#include "platform/controls/drvparam.h"
#include "platform/db/database.h"
#include "platform/report/report.h"
#include "platform/settings/registry.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/marked_rows.h"
#include "reports/print_run.h"
#include "reports/rapprint.h"
#include "schema/schema.h"
#include "shell/kartoteka.h"
#include "shell/window_registry.h"
#include "correspondence_list_fake.h"
#include "support/test_dirs.h"

#include <QDialog>
#include <QPointer>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::reports;

namespace {

class MarkedRowsTest : public ::testing::Test {
protected:
    MarkedRowsTest() : registry(dir.file(QStringLiteral("registry.json")))
    {
        path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        db.open(path);
        db.setCatalog(&schema::catalog());
        db.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj) VALUES (1, 'Przychodząca', 'O')"));
        db.execute(QStringLiteral("INSERT INTO swkom (Indkom, nazwa) VALUES (1, 'Sekretariat')"));
        for (int n = 1; n <= 5; ++n)
            store(db, QString::number(n), QStringLiteral("Adresat %1").arg(n));
        windows.add(QStringLiteral("karKVKOR"), &list, QString::fromUtf16(shell::kTagListWindow));
        env.database = &db;
        env.registry = &registry;
        env.dialogs = &dialogs;
        env.report = &report;
        env.run = &pipeline;
        env.windows = &windows;
        env.printers = [] { return QStringList{QStringLiteral("Biuro")}; };
        env.errorShow = [this](const QString &procedure) { errors << procedure; };
        env.printOut = [this](report::Report &layout, int, bool, int first, int last) {
            printed << QStringLiteral("%1 stron, %2-%3").arg(layout.pageCount()).arg(first).arg(last);
        };
        env.showPreview = [this](QDialog &) { ++previews; };
        report.printer = QStringLiteral("Biuro");
    }
    ~MarkedRowsTest() override { delete dialog.data(); }

    static void store(db::Database &d, const QString &number, const QString &name)
    {
        d.execute(QStringLiteral("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Nazkon, Adrkon, Indoso, Datazap) "
                                 "VALUES (1, ?, '2024-03-05', 2024, 3, 1, ?, 'ul. Polna 3', 'AD', '2024-03-05 10:00:00')"),
                  {number, name});
    }
    // Another desk deletes entry `number` and stores another one under its number.
    void replace(const QString &number)
    {
        db::Database other;
        other.open(path);
        other.execute(QStringLiteral("DELETE FROM kvkor WHERE Indrko = 1 AND Numer = ?"), {number});
        store(other, number, QStringLiteral("Inny adresat"));
    }
    // The entries of those numbers as the list marked them, with their identities.
    shell::MarkedRows marked(const QStringList &numbers)
    {
        shell::MarkedRows rows;
        for (const QString &number : numbers)
            rows.rows << shell::MarkedRow{number, db.scalar(QStringLiteral("SELECT Ident FROM kvkor WHERE Numer = ?"), {number}).toLongLong()};
        return rows;
    }
    // The print dialog over the list with those rows marked and entry 1 current, its envelope
    // chosen with "Zakres drukowania" "Z".
    void open(const shell::MarkedRows &rows)
    {
        delete dialog.data();
        shell::ReportRequest request;
        request.documentCode = QStringLiteral("KVDOK");
        request.reportCode = QStringLiteral("KVKOR");
        request.caption = QStringLiteral("Wydruk - Korespondencja");
        request.parRap = {QVariant(1), QVariant(QStringLiteral("1")), QVariant(0), QVariant(QStringLiteral("Adresat 1")),
                          QVariant(QStringLiteral("ul. Polna 3")), QVariant(QString()), QVariant::fromValue(rows), {}};
        request.noShow = 1;
        dialog = ReportPrint(env, &owner, request);
        ASSERT_TRUE(dialog);
        dialog->parParam->setValue(1, QStringLiteral("Z"));
    }
    bool print(const char *action)
    {
        RepParamsFromGrid(dialog->params, *dialog->parParam);
        return pipeline.RepPrint(*dialog, QString::fromLatin1(action), QStringLiteral("rapKVDOK1"));
    }

    test::TempDir dir;
    QString path;
    db::Database db;
    settings::Registry registry;
    ui::ScriptedDialogs dialogs;
    ReportState report;
    PrintPipeline pipeline;
    shell::WindowRegistry windows;
    test::FakeCorrespondenceList list;
    PrintEnvironment env;
    QWidget owner;
    QPointer<rapPrint> dialog;
    QStringList printed;
    QStringList errors;
    int previews = 0;
};

// Each marked entry gets its envelope, every page printed; with nothing marked the current entry's
// envelope prints once; with every row marked, every entry of the list prints. An entry another
// desk replaced after the dialog opened stops the printout, the preview and the export before
// anything goes out, and the list tells what became of it.
TEST_F(MarkedRowsTest, EachMarkedRowPrintsOrNothingGoesOut)
{
    open(marked({QStringLiteral("2"), QStringLiteral("4")}));
    ASSERT_TRUE(print("Drukuj"));
    open({});
    ASSERT_TRUE(print("Drukuj"));
    shell::MarkedRows all;
    all.all = true;
    open(all);
    ASSERT_TRUE(print("Drukuj"));
    EXPECT_EQ(printed, (QStringList{QStringLiteral("2 stron, 1-0"), QStringLiteral("1 stron, 1-1"), QStringLiteral("5 stron, 1-0")}));

    open(marked({QStringLiteral("2"), QStringLiteral("4")}));
    replace(QStringLiteral("4"));
    for (const char *action : {"Drukuj", "Podglad", "Export"})
        EXPECT_FALSE(print(action)) << action;
    EXPECT_EQ(printed.size(), 3);
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(list.told, (QStringList{QStringLiteral("4: Nic nie zostało wydrukowane."),
                                      QStringLiteral("4: Podgląd wydruku nie został otwarty."),
                                      QStringLiteral("4: Raport nie został zapisany do pliku.")}));
    EXPECT_FALSE(dialog->objReport);
    // Every row marked: the entry stored now prints with the others.
    open(all);
    ASSERT_TRUE(print("Drukuj"));
    EXPECT_EQ(printed.last(), QStringLiteral("5 stron, 1-0"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u' ').toStdString();
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(u'\n').toStdString();
}

// Another desk replaces a marked entry once the printout took its rows' order and before it read
// them: the reading ends by naming it, where it gave the other rows alone.
TEST_F(MarkedRowsTest, AReplaceBetweenTheOrderAndTheRowsIsFound)
{
    const shell::MarkedRows rows = marked({QStringLiteral("2"), QStringLiteral("4")});
    grid::SteppedStatement statement;
    statement.columns = {QStringLiteral("kvkor.Numer"), QStringLiteral("kvkor.Nazkon")};
    statement.table = QStringLiteral("kvkor");
    statement.where = {QStringLiteral("kvkor.Numer IN ('2', '4')"), {}};
    statement.order = {{QStringLiteral("kvkor.Data"), false, {}}};
    const MarkedCheck check{QStringLiteral("kvkor.Ident"), rows.rows, QStringLiteral("karKVKOR")};

    MarkedRowsRead whole(db, statement, check);
    while (!whole.prepare(1000)) {
    }
    EXPECT_EQ(whole.columnNames(), (QStringList{QStringLiteral("Numer"), QStringLiteral("Nazkon")}));
    EXPECT_EQ(whole.next(10), (QList<QList<QVariant>>{{QStringLiteral("2"), QStringLiteral("Adresat 2")},
                                                      {QStringLiteral("4"), QStringLiteral("Adresat 4")}}));

    MarkedRowsRead raced(db, statement, check);
    while (!raced.prepare(1000)) {
    }
    replace(QStringLiteral("4"));
    try {
        raced.next(10);
        ADD_FAILURE() << "the replaced entry was not found gone";
    } catch (const MarkedRowsGone &gone) {
        ASSERT_EQ(gone.missing().size(), 1);
        EXPECT_EQ(gone.missing().constFirst().text, QStringLiteral("4"));
    }
}

}  // namespace
