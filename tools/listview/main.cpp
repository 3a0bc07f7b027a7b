// A look at the list window on a generated register: a correspondence-like list of one register
// with its filter field, sums row, sorting and copies.
//   kv_listview [rows] [database]   (default 100000 rows in a temporary database)
// Ctrl+Z opens the search dialog, Ctrl+F the saved filters (kept in the settings of the user).
#include "lists/dlgfiltrustaw.h"
#include "lists/dlgznajdz.h"
#include "lists/list_window.h"
#include "platform/settings/registry.h"
#include "shell/window_registry.h"
#include "platform/db/database.h"
#include "platform/grid/copy_text.h"
#include "platform/ui/qt_dialogs.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QProgressBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace kv;

namespace {

// Shows a list window on a database it can generate itself, to try filtering, sums, sorting and
// copying on many rows. generate fills a new file, and DemoList supplies the query, the filter and
// the address fields through overrides of its ListWindow base. main creates and fills the database
// before it constructs DemoList, because that constructor already loads the list. The window
// registry and ListHost then present the list as the active window to the search and filter
// dialogs.
void generate(db::Database &d, int rows)
{
    // The rows below use Indkom 1 and 2 in turn and the list joins swkom with an INNER JOIN, so
    // without these departments the rows would drop out of the list.
    d.execute(QStringLiteral("INSERT INTO swkom (Indkom, nazwa) VALUES (1, 'Sekretariat'), (2, 'Księgowość')"));
    d.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj, Roboczy, NumAuto) VALUES (1, 'Przychodzące', 'O', -1, -1)"));
    db::Transaction t(d);
    // m spreads the rows over 24 months by integer division, from 0 to at most 23. Of 100000 rows,
    // n = 50000 gives m = 11, so number 50001/2025 dated 2025-12-21. Days stop at 28, which is
    // valid in each month. The recursion starts from n = 0 without a condition, so even a count of
    // 0 makes one row.
    d.execute(QStringLiteral(
                  "WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n + 1 < ?1), "
                  "p AS (SELECT n, n * 24 / (?1 + 1) AS m FROM s) "
                  "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Dotyczy, Indkom, Nazkon, Adrkon, Indoso, Datazap, Wartosc) "
                  "SELECT 1, (n + 1) || '/' || (2025 + m / 12), printf('%04d-%02d-%02d', 2025 + m / 12, 1 + m % 12, 1 + n % 28), "
                  "2025 + m / 12, 1 + m % 12, CASE n % 3 WHEN 0 THEN 'Oferta handlowa' WHEN 1 THEN 'Zapytanie o cenę' ELSE 'Faktura ' || n END, "
                  "1 + n % 2, 'Przedsiębiorstwo Handlowe ' || (n % 50), '00-950 Warszawa' || char(160) || 'Długa ' || (n % 90), 'AD', "
                  "'2026-12-14 10:00:00', 10000 * (1 + n % 500) FROM p"),
              {rows});
    t.commit();
}

class DemoList : public lists::ListWindow {
public:
    DemoList(lists::ListEnvironment env) : ListWindow(std::move(env), QStringLiteral("karKVKOR"), QStringLiteral("Korespondencja"),
                                                      QStringLiteral("Korespondencja"))
    {
        auto *bar = new QHBoxLayout;
        bar->setContentsMargins(4, 4, 4, 4);
        bar->addWidget(new QLabel(QStringLiteral("Dotyczy:")));
        m_dotyczy = new QLineEdit;
        m_dotyczy->setObjectName(QStringLiteral("txtDotyczy"));
        bar->addWidget(m_dotyczy, 1);
        topLayout()->addLayout(bar);
        // Enter refreshes the list; typing alone does not.
        connect(m_dotyczy, &QLineEdit::returnPressed, this, [this] { KarRefresh(true); });
        // Called last, when the filter field exists. In this constructor the overrides below are
        // already in force, which they would not be in the base constructor.
        KarLoad();
    }

protected:
    grid::ListQuery listDefinition() const override
    {
        grid::ListQuery q;
        q.from = QStringLiteral("kvkor");
        q.joins = {QStringLiteral("INNER JOIN swkom ON swkom.Indkom = kvkor.Indkom")};
        // Column positions matter: the sums and widths below, addressFields and defaultOrderColumn
        // address columns by index, so moving one means changing those as well.
        q.columns = {{QStringLiteral("kvkor.Numer"), QStringLiteral("Numer")},
                     {QStringLiteral("kvkor.Data"), QStringLiteral("Data"), QStringLiteral("dd.MM.yyyy")},
                     {QStringLiteral("kvkor.Dotyczy"), QStringLiteral("Dotyczy")},
                     {QStringLiteral("kvkor.Nazkon"), QStringLiteral("Kontrahent")},
                     {QStringLiteral("kvkor.Adrkon"), QStringLiteral("Adres")},
                     {QStringLiteral("swkom.Nazwa"), QStringLiteral("Dział")},
                     {QStringLiteral("kvkor.Wartosc"), QStringLiteral("Wartość"), QStringLiteral("#,##0.00")}};
        q.columns[0].sum = QStringLiteral("count(*)");
        q.columns[6].sum = QStringLiteral("sum(kvkor.Wartosc)");
        q.columns[2].width = 220;
        q.columns[3].width = 260;
        q.columns[4].width = 220;
        q.key = {QStringLiteral("kvkor.Numer")};
        // Numer is text, in which 10/2025 sorts before 9/2025; the order goes by NumerVal within
        // year and month instead.
        q.defaultOrder = QStringLiteral("kvkor.Rok DESC, kvkor.Miesiac DESC, kvkor.NumerVal DESC ");
        q.conditions = {{QStringLiteral("kvkor.Indrko = ?"), {1}}};
        return q;
    }
    QList<lists::FilterPiece> filterBar() const override
    {
        // An empty field adds no condition at all. The null check covers a call made before the
        // constructor has created the field.
        if (!m_dotyczy || m_dotyczy->text().isEmpty())
            return {};
        return {{QStringLiteral("Dotyczy"), m_dotyczy->text(), grid::likeCondition(QStringLiteral("kvkor.Dotyczy"), m_dotyczy->text())}};
    }
    bool hasSums() const override { return true; }
    int defaultOrderColumn() const override { return 0; }
    std::optional<QStringList> addressFields(const QVariantList &row) const override
    {
        // Takes the contractor's name from column 3 and the address part from column 4, split at
        // tabs into separate fields.
        return QStringList{row.at(3).toString()} + grid::correspondenceAddressPart(row.at(4).toString(), 0, {}).split(u'\t');
    }

private:
    QLineEdit *m_dotyczy = nullptr;
};

// A host reduced to one answer: it shows and activates nothing, and names the list as the active
// window whatever has the focus. The list pointer must be set before the host is used.
class ListHost : public shell::WindowHost {
public:
    void showChild(QWidget *) override {}
    void activateChild(QWidget *) override {}
    QWidget *activeWindow() const override { return list; }
    QWidget *list = nullptr;
};

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir temp;
    QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.filePath(QStringLiteral("lista.kvb"));
    // Checked before the file is created, since afterwards it would exist in both cases. An
    // existing database is opened as it stands, and the row count is then ignored.
    const bool fresh = !QFile::exists(path);
    if (fresh)
        schema::createDatabase(path);
    db::Database d;
    d.open(path);
    d.setCatalog(&schema::catalog());
    if (fresh)
        generate(d, rows);

    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Korvelin - lista"));
    auto *progress = new QProgressBar;
    progress->setMaximumWidth(200);
    main.statusBar()->addPermanentWidget(progress);
    ui::QtDialogService dialogs;
    lists::ListEnvironment env;
    env.database = &d;
    env.dialogs = &dialogs;
    env.progress = progress;
    env.status = [&main](const QString &text) { main.statusBar()->showMessage(text); };
    env.filterStatus = [&main](const QString &name, QWidget *) {
        main.statusBar()->showMessage(name.isEmpty() ? QString() : QStringLiteral("Filtr: ") + name);
    };
    auto *list = new DemoList(env);
    main.setCentralWidget(list);

    settings::Registry registry;
    shell::WindowRegistry windows;
    ListHost host;
    host.list = list;
    windows.setHost(&host);
    windows.add(QStringLiteral("karKVKOR"), list, QStringLiteral("kartoteka"));
    // Options live in this map and are gone when the program ends.
    QMap<QString, QString> options;
    lists::FindEnvironment find;
    find.windows = &windows;
    find.database = &d;
    find.dialogs = &dialogs;
    find.catalog = d.catalog();
    find.registry = &registry;
    find.filtersKey = QStringLiteral("SOFTWARE\\Dravik Software\\Welkar Firma\\Filtry");
    find.readOption = [&options](const QString &name, const QString &fallback) { return options.value(name, fallback); };
    find.saveOption = [&options](const QString &name, const QString &value) { options[name] = value; };
    // The search dialog is modeless, so the registry is asked first: while one is registered,
    // another Ctrl+Z opens no second dialog.
    QObject::connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+Z")), &main), &QShortcut::activated, &main, [&] {
        if (!windows.find(QStringLiteral("dlgZnajdz"))) {
            auto *dlg = new lists::dlgZnajdz(find, &main);
            windows.add(QStringLiteral("dlgZnajdz"), dlg);
            dlg->show();
        }
    });
    QObject::connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+F")), &main), &QShortcut::activated, &main, [&] {
        // Runs modally, so unlike the search dialog it needs no registry entry to stay single.
        auto *dlg = new lists::dlgFiltrUstaw(find, &main);
        dlg->exec();
    });
    main.resize(1100, 600);
    main.show();
    if (app.arguments().contains(QStringLiteral("--sumy")))
        list->KarSumuj(true);
    return app.exec();
}
