// A look at the purchase windows on a company database:
//   kv_zakview <database> [register id] [--przyklad] [--sumy] [--rozlicz <number>] [--dokument [number]]
//              [--wczytaj [sprzedaz]]
// --przyklad first adds a VAT register with rates and terms (id 1), sellers and 60 documents of
// March 2024 to an empty database, and two sales documents of the suite. --wczytaj shows the
// purchase document picker (or the sales one) beside the list; what it hands over is written to
// the standard error.
#include "core/clock.h"
#include "platform/db/database.h"
#include "platform/ui/qt_dialogs.h"
#include "registers/purchase/dajzadok.h"
#include "registers/purchase/dokzadok.h"
#include "registers/purchase/dokzazap.h"
#include "registers/purchase/karzadok.h"
#include "schema/schema.h"
#include "shell/working_state.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QStatusBar>

#include <cstdio>

using namespace kv;

namespace {

// Adds everything in one transaction, dictionaries first and then the rows that refer to them.
// Dictionary rows that already exist are skipped by OR IGNORE, while the register, its documents
// and the sales rows use a plain INSERT, so a key already taken there is an error.
void addSample(db::Database &d)
{
    db::Transaction t(d);
    d.execute(QStringLiteral("INSERT OR IGNORE INTO swgko (Indgko, nazwa) VALUES (1, 'Dostawcy')"));
    d.execute(QStringLiteral("INSERT OR IGNORE INTO swkon (indkon, Indgko, symbol, nazwa, SymIde, NumIde, Indoso, Datazap) VALUES "
                             "(1, 1, 'ACME', 'Acme Sp. z o.o.', 'NIP', '5210001122', 'AD', '2024-01-01 00:00:00'), "
                             "(2, 1, 'ŁĄKA', 'Łąka Hurtownia Papieru', 'NIP', '7770002233', 'AD', '2024-01-01 00:00:00')"));
    d.execute(QStringLiteral("INSERT OR IGNORE INTO swfpl (Indfpl, Nazwa) VALUES (1, 'Przelew'), (2, 'Gotówka')"));
    d.execute(QStringLiteral("INSERT OR IGNORE INTO swkom (Indkom, Nazwa, EMail) VALUES (1, 'Księgowość', 'ksiegowosc@firma.pl'), (2, 'Zarząd', NULL)"));
    d.execute(QStringLiteral("INSERT OR IGNORE INTO swwal (Indwal) VALUES ('PLN'), ('EUR')"));
    d.execute(QStringLiteral("INSERT OR IGNORE INTO swdni (Inddni) VALUES (7), (14), (30)"));
    d.execute(QStringLiteral("INSERT OR IGNORE INTO dboko (Miesiac, Rok) VALUES (2, 2024), (3, 2024)"));
    d.execute(QStringLiteral("INSERT OR IGNORE INTO swvat (Indvat, Wartosc) VALUES ('23', 23), ('8', 8), ('zw', 0)"));
    d.execute(QStringLiteral("INSERT OR IGNORE INTO swdza (Inddok, nazwa, DokVAT) VALUES ('FV', 'Faktura VAT', -1), ('FK', 'Faktura korygująca', -1)"));
    // Both document codes in the list, each closed by a semicolon, are in the dictionary filled
    // just above. The yes/no columns hold -1 for yes; main reads them back by comparing with 0.
    d.execute(QStringLiteral("INSERT INTO swrza (Indrza, nazwa, rodzaj, Dokumenty, StawkiVAT, termin, NumAuto, NumSzablon) "
                             "VALUES (1, 'Zakupy VAT', 'V', 'FV;FK;', -1, -1, -1, 'Numer/Miesiąc/Rok[4]')"));
    // The recursive query counts n from 1 to 60 and each n becomes one document. For n = 45:
    // number 45/03/2024, day 1 + 45 % 28 = 18, type FK as 45 divides by 9, subject Papier, an
    // attachment mark as it divides by 5, net 45000000, VAT 10350000, gross 55350000, paid in full
    // as it divides by 3. Odd n gives contractor 2 and the name Łąka, so the id and the copied
    // name have to change together.
    d.execute(QStringLiteral(
        "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 60) "
        "INSERT INTO zadok (Indrza, Numer, Data, Rok, Miesiac, Inddok, Numdok, Datawyst, Dotyczy, Wymwyj, Zalacznik, WartNetto, "
        "WartVAT, WartBrutto, Indwal, Zaplacono, Datazaplaty, Indfpl, TerPlat, Indkon, Nazkon, Indkom, Uwagi, Indoso, Datazap) "
        "SELECT 1, n || '/03/2024', printf('2024-03-%02d', 1 + n % 28), 2024, 3, CASE WHEN n % 9 = 0 THEN 'FK' ELSE 'FV' END, "
        "'FV/' || n || '/2024', printf('2024-03-%02d', 1 + n % 28), CASE n % 3 WHEN 0 THEN 'Papier' WHEN 1 THEN 'Toner' ELSE 'Usługa' END, "
        "CASE WHEN n % 7 = 0 THEN -1 ELSE 0 END, CASE WHEN n % 5 = 0 THEN 1 END, 1000000 * n, 230000 * n, 1230000 * n, 'PLN', "
        "CASE WHEN n % 3 = 0 THEN 1230000 * n ELSE 0 END, CASE WHEN n % 3 = 0 THEN '2024-03-28' END, 1 + n % 2, "
        "printf('2024-03-%02d', 1 + n % 28), 1 + n % 2, CASE WHEN n % 2 THEN 'Łąka Hurtownia Papieru' ELSE 'Acme Sp. z o.o.' END, "
        "1 + n % 2, NULL, 'AD', '2024-03-28 10:00:00' FROM s"));
    // One item per document carries the whole amount at the 23 rate, so items and headers add up
    // to the same sums. It reads the documents back from zadok and therefore has to come after
    // them.
    d.execute(QStringLiteral("INSERT INTO zapoz (Indrza, Numer, Indvat, Inddok, Data, Miesiac, Rok, WartNetto, WartVAT, WartBrutto) "
                             "SELECT Indrza, Numer, '23', Inddok, Data, Miesiac, Rok, WartNetto, WartVAT, WartBrutto FROM zadok"));
    d.execute(QStringLiteral("INSERT INTO swrsp (indrsp, nazwa, PodstawaVAT, SposobVAT) VALUES (1, 'Sprzedaż', 'NETTO', NULL)"));
    // The second document corrects the first, and its amounts are differences: 900000 - 1000000 =
    // -100000 net and 1107000 - 1230000 = -123000 gross.
    d.execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, Inddok, Datawyst, indkon, WartNetto, WartBrutto, Zaplacono, miesiac, rok) "
                             "VALUES (1, '1/03/2024', 'FV', '2024-03-04', 1, 1000000, 1230000, 0, 3, 2024), "
                             "(1, '2/03/2024', 'KF', '2024-03-06', 1, -100000, -123000, 0, 3, 2024)"));
    // The correction holds position 1 twice: the row with Wskkor -1 repeats the original 10 reams,
    // the row with 0 gives the corrected 9. The position alone does not identify a row there.
    d.execute(QStringLiteral("INSERT INTO fapoz (indrsp, Numer, Pozycja, Wskkor, Nazwa, Ilosc, Indjed, Cenanet, WartNetto, Indvat, WartBrutto, WartVAT) VALUES "
                             "(1, '1/03/2024', 1, 0, 'Papier A4', 10, 'ryz', 100000, 1000000, '23', 1230000, 230000), "
                             "(1, '2/03/2024', 1, -1, 'Papier A4', 10, 'ryz', 100000, 1000000, '23', 1230000, 230000), "
                             "(1, '2/03/2024', 1, 0, 'Papier A4', 9, 'ryz', 100000, 900000, '23', 1107000, 207000)"));
    t.commit();
}

// The window that asked for a document: tells what it received and takes it.
class Receiver : public QMainWindow, public shell::PickerReceiver {
public:
    // Purchase and sales documents are reported the same way, so both calls end in tell.
    bool WpiszZADOK(db::Recordset &document, db::Recordset &items, QString &mode) override { return tell(document, items, mode); }
    bool WpiszFADOK(db::Recordset &document, db::Recordset &items, QString &mode) override { return tell(document, items, mode); }

private:
    // Counts the items by walking the recordset, which leaves it past its last row. An empty one
    // gives 0 rows, and the document is accepted all the same.
    static bool tell(db::Recordset &document, db::Recordset &items, const QString &mode)
    {
        int rows = 0;
        for (items.moveFirst(); !items.eof(); items.moveNext())
            ++rows;
        std::fprintf(stderr, "%s: %s, %d rows\n", qPrintable(mode), qPrintable(document.value(QStringLiteral("Numer")).toString()), rows);
        return true;
    }
};

}  // namespace

// Prepares the database and the working state, then shows one thing: settlement, document editor
// or list, tested in that order. The first two return from within their branch, so the list is
// built only when neither applies.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 1;
    ui::QtDialogService dialogService;
    db::Database d;
    d.open(args.at(1));
    d.setCatalog(&schema::catalog());
    // Has to run before the register is read below, since it is what adds register 1 to an empty
    // database.
    if (args.contains(QStringLiteral("--przyklad")))
        addSample(d);
    // Register 1 is the default, also when the second argument is an option.
    const qint32 id = args.size() > 2 && !args.at(2).startsWith(u'-') ? args.at(2).toInt() : 1;

    shell::WorkingState state;
    state.setDatabase(&d);
    state.setUserSource([] { return shell::WorkingUser{QStringLiteral("AD"), QStringLiteral("E+W")}; });
    // The columns are read by position, so the SELECT list and the row.at() indexes must change
    // together. If no register has this id, the lambda does not run and the state keeps its
    // defaults.
    d.forEachRow(QStringLiteral("SELECT Indrza, rodzaj, Dokumenty, StawkiVAT, termin, wyroznik, wyroznik2, Roboczy, Indwal, NumAuto, NumEdycja, nazwa, "
                              "Zatwierdzanie FROM swrza WHERE Indrza = ?"),
                 {id}, [&state](const QVariantList &row) {
                     shell::PurchaseRegister &z = state.ZakRejestr;
                     z.Indrza = row.at(0).toInt();
                     z.rodzaj = row.at(1).toString();
                     z.Dokumenty = row.at(2).toString();
                     z.StawkiVAT = row.at(3).toInt() != 0;
                     z.termin = row.at(4).toInt() != 0;
                     z.wyroznik = row.at(5).toInt() != 0;
                     z.wyroznik2 = row.at(6).toInt() != 0;
                     z.Roboczy = row.at(7).toInt() != 0;
                     // A register without a currency works in PLN, and the next field records that
                     // this was the default, so it can be told from a register that names PLN
                     // itself.
                     z.Indwal = row.at(8).toString().isEmpty() ? QStringLiteral("PLN") : row.at(8).toString();
                     z.WalutaDomyslna = row.at(8).toString().isEmpty();
                     z.NumAuto = row.at(9).toInt() != 0;
                     z.NumEdycja = row.at(10).toInt() != 0;
                     z.nazwa = row.at(11).toString();
                     z.Zatwierdzanie = row.at(12).toInt() != 0;
                     return false;
                 });
    // The working period is the month of the sample documents, not the current one.
    state.AktMiesiac = 3;
    state.AktRok = 2024;

    const qsizetype settle = args.indexOf(QStringLiteral("--rozlicz"));
    // Settlement needs a document number; without one the option is passed over and the later
    // modes are tried.
    if (settle > 0 && settle + 1 < args.size()) {
        registers::ZakSettlementServices s;
        s.database = &d;
        s.dialogs = &dialogService;
        s.title = QStringLiteral("Korvelin");
        s.userSymbol = [] { return QStringLiteral("AD"); };
        s.readOnlyBackground = QStringLiteral("-2147483624");
        registers::dokZAZAP dialog(s);
        const QString numer = args.at(settle + 1);
        // FV stands only when the document is not found. In the sample, 9/03/2024 is an FK, and
        // the query puts that in its place.
        QString inddok = QStringLiteral("FV");
        d.forEachRow(QStringLiteral("SELECT Inddok FROM zadok WHERE Indrza = ? AND Numer = ?"), {id, numer}, [&inddok](const QVariantList &row) {
            inddok = row.at(0).toString();
            return false;
        });
        dialog.setParameters({id, inddok, numer, QDate(2024, 3, 5)});
        // The dialog is a local and no event loop follows, so this call has to last until the user
        // is done.
        dialog.showModal();
        return 0;
    }

    const qsizetype edit = args.indexOf(QStringLiteral("--dokument"));
    if (edit > 0) {
        registers::ZakEditorServices s;
        s.database = &d;
        s.dialogs = &dialogService;
        s.title = QStringLiteral("Korvelin");
        s.state = &state;
        s.userSymbol = [] { return QStringLiteral("AD"); };
        s.readOnlyBackground = QStringLiteral("-2147483624");
        auto *editor = new registers::dokZADOK(s);
        // Whatever follows the option is taken as the number, so a new document is asked for by
        // putting the option last.
        const QString numer = edit + 1 < args.size() ? args.at(edit + 1) : QString();
        editor->setMode(numer.isEmpty() ? shell::EditorMode::New : shell::EditorMode::Edit);
        editor->setDocument(numer);
        editor->show();
        return app.exec();
    }

    // Serves both as the main window and as the receiver of what the picker hands over.
    Receiver main;
    main.setWindowTitle(QStringLiteral("Korvelin"));
    auto *progress = new QProgressBar;
    progress->setMaximumWidth(200);
    main.statusBar()->addPermanentWidget(progress);
    auto *area = new QMdiArea;
    main.setCentralWidget(area);
    lists::ListEnvironment env;
    env.database = &d;
    env.dialogs = &dialogService;
    env.progress = progress;
    env.status = [&main](const QString &text) { main.statusBar()->showMessage(text); };
    core::Clock clock;
    // A fixed moment within the sample month, so what the list derives from its clock does not
    // depend on the day it is run.
    clock.setMoment(QDateTime(QDate(2024, 3, 20), QTime(12, 0)));
    env.clock = &clock;
    registers::ZakListServices s;
    s.state = &state;
    s.dialogs = &dialogService;
    s.title = QStringLiteral("Korvelin");
    s.readOnly = [](qint32 registerId) { return registerId <= 0; };
    // The environment is filled in before the list is made from it; the picker below gets the same
    // one, with the same clock and progress bar.
    auto *list = new registers::karZADOK(env, s);
    // The area wraps the list in a subwindow of its own, and it is this frame that has to be
    // maximized, not the list.
    QMdiSubWindow *sub = area->addSubWindow(list);
    main.resize(1300, 700);
    main.show();
    sub->showMaximized();
    if (args.contains(QStringLiteral("--sumy")))
        list->KarSumuj(true);
    const qsizetype pick = args.indexOf(QStringLiteral("--wczytaj"));
    if (pick > 0) {
        registers::DocumentPickerServices ps;
        ps.list = env;
        ps.mainGeometry = [&main] { return main.frameGeometry(); };
        registers::DocumentPicker *picker = nullptr;
        // Only the exact word after the option selects sales documents; anything else, or nothing,
        // gives the purchase picker.
        if (pick + 1 < args.size() && args.at(pick + 1) == u"sprzedaz")
            picker = new registers::dajFADOK(ps, &main);
        else
            picker = new registers::dajZADOK(ps, &main);
        // Names the window that the chosen document goes to, here the Receiver, which prints it.
        picker->setParentWindow(&main);
        picker->show();
    }
    return app.exec();
}
