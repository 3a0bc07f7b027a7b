#include "import_fixture.h"

#include "admin/import_text.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QStringDecoder>
#include <QStyle>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include <sys/stat.h>

namespace kv::test::import {
namespace {

TEST_F(ImportTest, SimulationSplitsCleansAndCutsTheFields)
{
    const QString longName(300, u'x');
    QByteArray file = "Firma;;;00-950;Warszawa\n"
                      "\n"
                      "bez separatora\n"
                      "\"ABC\";a\"b;\"\n";
    file += longName.toUtf8() + ";skrot\n" + fields(18).replace(u',', u';').toUtf8() + "\n";
    auto w = simulated(file.replace("\n", "\r\n"), &admin::dlgImport::rbSrednik);
    const QList<admin::ImportRow> rows = rowsOf(*w);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0).number, 1);
    QStringList first(admin::kImportColumns);
    first[0] = QStringLiteral("Firma");
    first[3] = QStringLiteral("00-950");
    first[4] = QStringLiteral("Warszawa");
    EXPECT_EQ(rows.at(0).cells, first);
    // The lines skipped take no number.
    EXPECT_EQ(rows.at(1).number, 2);
    EXPECT_EQ(rows.at(1).line, 4);
    EXPECT_EQ(cells(rows.at(1), 3), (QStringList{QStringLiteral("ABC"), QStringLiteral("a\"b"), QString()}));
    EXPECT_EQ(rows.at(2).cells.at(0), QString(255, u'x'));
    EXPECT_EQ(rows.at(3).cells.last(), QStringLiteral("f17"));
    EXPECT_EQ(rows.at(3).cells.size(), admin::kImportColumns);
    EXPECT_EQ(w->grid().data(w->grid().index(3, 0)).toInt(), 4);
    EXPECT_EQ(w->grid().headerData(17, Qt::Horizontal).toString(), QStringLiteral("Q.Oznaczenie zewnętrzne kontrahenta [20]"));
    // A line without a separator is named, the empty one just skipped; the quote that ends line 4
    // opens a field that no line closes.
    EXPECT_EQ(
        dialogs.messages(),
        QStringList{QStringLiteral("Wiersze pliku bez separatora danych zostały pominięte. Numery wierszy: 3.\n"
                                   "Wiersze pliku z niezamkniętym cudzysłowem zostały wczytane bez niego, a wiersze po "
                                   "nich osobno. Numery wierszy: 4.")});
    EXPECT_TRUE(w->cmdImport->isEnabled());
    EXPECT_FALSE(w->cmdStop->isEnabled());
    EXPECT_TRUE(w->cmdSymulacja->isEnabled());
}

// A spreadsheet saved as CSV puts a field holding the separator in double quotes, and doubles a
// quote within it.
TEST_F(ImportTest, AQuotedFieldKeepsTheSeparatorsInIt)
{
    const struct {
        const char *name;
        QString separator;
        QByteArray line;
        QStringList fields;
    } cases[] = {
        {"a name with a comma", QStringLiteral(","), "\"Kowalski, Jan\",\"ul. \"\"D\xC5\x82uga\"\" 5\",x,Warszawa",
         {QStringLiteral("Kowalski, Jan"), QStringLiteral("ul. \"Długa\" 5"), QStringLiteral("x"), QStringLiteral("Warszawa")}},
        {"empty and quote-only fields", QStringLiteral(","), "\"\",\"\"\"\"\"\",\"a\"\"\"",
         {QString(), QStringLiteral("\"\""), QStringLiteral("a\"")}},
        {"text after the closing quote", QStringLiteral(","), "\"A\" B,c", {QStringLiteral("A B"), QStringLiteral("c")}},
        {"a quote never closed quotes nothing", QStringLiteral(","), "\"Nowak, Anna,x",
         {QStringLiteral("Nowak"), QStringLiteral(" Anna"), QStringLiteral("x")}},
        {"a quote within a field", QStringLiteral(","), "a\"b,c", {QStringLiteral("a\"b"), QStringLiteral("c")}},
        {"a semicolon", QStringLiteral(";"), "\"x;y\";z", {QStringLiteral("x;y"), QStringLiteral("z")}},
        {"a separator of several characters", QStringLiteral("||"), "\"a||b\"||c", {QStringLiteral("a||b"), QStringLiteral("c")}},
        {"a separator holding a quote", QStringLiteral("\""), "a\"b", {QStringLiteral("a"), QStringLiteral("b")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.line + "\r\n";
        QBuffer file(&bytes);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QList<admin::ImportRow> rows;
        admin::SimulationHooks hooks;
        hooks.rowAdded = [&rows](const admin::ImportRow &row) { rows << row; };
        const admin::SimulationResult result = admin::Symulacja(file, admin::ImportEncoding::Utf8, c.separator, hooks);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.at(0).used, c.fields.size());
        EXPECT_EQ(cells(rows.at(0), int(c.fields.size())), c.fields);
    }
}

// A spreadsheet writes a cell of several lines in quotes with its line breaks: its second line
// used to become a contractor of its own.
TEST_F(ImportTest, ACellOfSeveralLinesStaysOneField)
{
    QStringList first(admin::kImportColumns);
    first[0] = QStringLiteral("\"Hurtownia Alfa\nlinia 2\"");
    first[15] = QStringLiteral("\"pierwsza\r\ndruga\r\n\"\"trzecia\"\"\"");
    first[16] = QStringLiteral("N1");
    auto w = simulated(first.join(u',').toUtf8() + "\r\nBeta,y\r\n");
    EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(u'\n'));
    const QList<admin::ImportRow> rows = rowsOf(*w);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).cells.at(0), QStringLiteral("Hurtownia Alfa\nlinia 2"));
    EXPECT_EQ(rows.at(0).cells.at(15), QStringLiteral("pierwsza\ndruga\n\"trzecia\""));
    EXPECT_EQ(rows.at(0).cells.at(16), QStringLiteral("N1"));
    EXPECT_EQ(rows.at(0).line, 1);
    // The grid shows both lines, the break marked.
    EXPECT_EQ(w->grid().data(w->grid().index(0, 1)).toString(), QStringLiteral("Hurtownia Alfa↵linia 2"));
    EXPECT_EQ(rows.at(1).number, 2);
    EXPECT_EQ(rows.at(1).line, 5);
    EXPECT_EQ(cells(rows.at(1), 2), (QStringList{QStringLiteral("Beta"), QStringLiteral("y")}));
    chooseParameters(*w);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Hurtownia Alfa\nlinia 2"), QStringLiteral("Beta")}));
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Dane zostały poprawnie zaimportowane."));
}

// A stray quote that no later line closes, or that a later line closes with text after it, or
// that would take more than the longest line, quotes nothing: its line is read as it stands, the
// lines after it on their own, and the user is told.
TEST_F(ImportTest, AQuoteNoLineClosesQuotesNothingAndIsNamed)
{
    QByteArray longer = "\"Nowak,x\n";
    for (int i = 0; i < 2000; ++i)
        longer += "Kowal " + QByteArray(600, 'k') + ",y\n";
    longer += "koniec\",z\n";
    const struct {
        const char *name;
        QByteArray file;
        int rows;
        QStringList first;  // the first cells of the first rows, with their lines
    } cases[] = {
        {"never closed", "\"Nowak, Anna,x\nKowal,y\n", 2, {QStringLiteral("Nowak@1"), QStringLiteral("Kowal@2")}},
        {"closed with text after the quote",
         "\"Nowak, Anna,x\nKowal,y\n\"ABC\" D,z\n",
         3,
         {QStringLiteral("Nowak@1"), QStringLiteral("Kowal@2"), QStringLiteral("ABC D@3")}},
        {"closed beyond the longest line",
         longer,
         2002,
         {QStringLiteral("Nowak@1"), QStringLiteral("Kowal ") + QString(249, u'k') + QStringLiteral("@2")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.file;
        QBuffer file(&bytes);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList first;
        int count = 0;
        admin::SimulationHooks hooks;
        hooks.rowAdded = [&](const admin::ImportRow &row) {
            if (count++ < c.first.size())
                first << row.cells.at(0) + u'@' + QString::number(row.line);
        };
        const admin::SimulationResult result =
            admin::Symulacja(file, admin::ImportEncoding::Utf8, QStringLiteral(","), hooks);
        EXPECT_TRUE(result.complete);
        EXPECT_EQ(count, c.rows);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(
            admin::skippedLinesMessage(result, admin::ImportEncoding::Utf8),
            QStringLiteral("Wiersze pliku z niezamkniętym cudzysłowem zostały wczytane bez niego, a wiersze po nich "
                           "osobno. Numery wierszy: 1."));
    }
}

// NUL and other control characters used to be stored in the names: a line holding one is named
// and left out, as a line with a byte outside its page is. A tab is text, in a quoted cell and
// out of one, and so is a line break within a quoted cell.
TEST_F(ImportTest, ALineHoldingAControlCharacterIsNamedAndLeftOut)
{
    const char bytes[] = "Firma A,x\n"
                         "Fir\0ma B,y\n"
                         "\x01"
                         "Firma C,z\n"
                         "Firma\tD,w\n"
                         "\"Firma\nE\",v\n"
                         "\"Firma\nF\x7F\",u\n"
                         "Firma G,t\n";
    auto w = simulated(QByteArray(bytes, sizeof bytes - 1));
    EXPECT_EQ(namesAtLines(*w), (QStringList{QStringLiteral("Firma A@1"), QStringLiteral("Firma\tD@4"),
                                             QStringLiteral("Firma\nE@5"), QStringLiteral("Firma G@9")}));
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral(
                  "Wiersze pliku ze znakami sterującymi zostały pominięte. Numery wierszy: 2, 3, 7.")});
    chooseParameters(*w);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Firma A"), QStringLiteral("Firma\tD"), QStringLiteral("Firma\nE"),
                                    QStringLiteral("Firma G")}));
    EXPECT_EQ(dialogs.messages().last(),
              QStringLiteral("Zaimportowano rekordów: 4.\nPominięto wiersze pliku ze znakami sterującymi: 3. Numery "
                             "wierszy: 2, 3, 7."));
    dialogs.clear();

    // with the tab as the separator
    w = simulated("Firma H\tx\n\"Firma\tI\"\ty\n", &admin::dlgImport::rbTabulator);
    EXPECT_EQ(w->grid().rowCount(), 2);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(u'\n'));
}

// A spreadsheet saved as CSV puts a cell holding a tab in quotes: the record used to be named as
// holding a control character and left out, in every page, where the same cell in a tab-separated
// file was stored.
TEST_F(ImportTest, ATabInAQuotedCellIsTheCellsText)
{
    const QString sheet = QStringLiteral("\"Hurtownia\tŁąka\"%1\"Źródlana\t5\"%1x\r\n"
                                         "Gęśla Jaźń%1\"ulica\"%1y\r\n"
                                         "\"Zażółć\t\"\"gęślą\"\"\"%1Żółw%1z\r\n");
    const QStringList expected{QStringLiteral("Hurtownia\tŁąka"), QStringLiteral("Gęśla Jaźń"),
                               QStringLiteral("Zażółć\t\"gęślą\"")};
    for (const char *page : {"UTF-8", "windows-1250", "ISO-8859-2"}) {
        for (const char *separator : {",", ";"}) {
            SCOPED_TRACE(std::string(page) + " " + separator);
            database.execute(QStringLiteral("DELETE FROM swkon"));
            QStringEncoder encoder(page);
            auto w = simulated(encoder.encode(sheet.arg(QLatin1String(separator))),
                               *separator == ';' ? &admin::dlgImport::rbSrednik : nullptr);
            EXPECT_EQ(w->cmbEncoding->currentText().toLower(), QString::fromLatin1(page).toLower());
            EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(u'\n'));
            ASSERT_EQ(w->grid().rowCount(), 3);
            EXPECT_EQ(w->grid().row(0).cells.at(1), QStringLiteral("Źródlana\t5"));
            chooseParameters(*w);
            dialogs.queue(ui::Button::Yes);
            w->cmdImport->click();
            EXPECT_EQ(names(), expected);
            EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Dane zostały poprawnie zaimportowane."));
            dialogs.clear();
        }
    }
}

// Older spreadsheet programs end the lines of a CSV file with CR alone: such a file used to give
// one contractor. CR alone, LF and CR LF each end a line, also mixed in one file, and a quoted
// cell runs over any of them.
TEST_F(ImportTest, ALineEndsWithCrLfOrBoth)
{
    const struct {
        const char *name;
        QByteArray file;
    } cases[] = {
        {"CR alone", "Alfa,a\r\"Beta\rdruga\",b\r\rGamma,c\rDelta,d"},
        {"LF", "Alfa,a\n\"Beta\ndruga\",b\n\nGamma,c\nDelta,d\n"},
        {"CR LF", "Alfa,a\r\n\"Beta\r\ndruga\",b\r\n\r\nGamma,c\r\nDelta,d\r\n"},
        {"mixed", "Alfa,a\r\"Beta\r\ndruga\",b\n\r\nGamma,c\r\nDelta,d\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = simulated(c.file);
        EXPECT_EQ(namesAtLines(*w), (QStringList{QStringLiteral("Alfa@1"), QStringLiteral("Beta\ndruga@2"),
                                                 QStringLiteral("Gamma@5"), QStringLiteral("Delta@6")}));
        EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(dialogs.messages().join(u'\n'));
    }
}

// A file over 64 MB used to be refused, though the import reads it a line at a time; a folder or
// a named pipe is still refused at once.
TEST_F(ImportTest, AFileOfAnySizeIsReadButNoFolderOrPipe)
{
    const QString large = dir.file(QStringLiteral("duzy.csv"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Firma,x\n");
        ASSERT_TRUE(file.resize((qint64(64) << 20) + 1));  // sparse: a line of NUL bytes
        ASSERT_TRUE(file.seek(file.size()));
        file.write("\nKoniec,y\n");
    }
    const QString pipe = dir.file(QStringLiteral("potok.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    auto w = std::make_unique<admin::dlgImport>(env);
    w->txtPlik->setText(large);
    w->cmdSymulacja->click();
    EXPECT_EQ(namesAtLines(*w), (QStringList{QStringLiteral("Firma@1"), QStringLiteral("Koniec@3")}));
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Wiersze pliku dłuższe niż 1 MB zostały pominięte. Numery wierszy: 2.")});
    EXPECT_TRUE(w->cmdImport->isEnabled());
    for (const QString &path : {pipe, dir.path()}) {
        dialogs.clear();
        w->txtPlik->setText(path);
        w->cmdSymulacja->click();
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral("%1 nie jest zwykłym plikiem (to folder, potok lub "
                                             "urządzenie) i nie może być wczytany. Wskaż inny plik.")
                                  .arg(path)});
        EXPECT_EQ(w->grid().rowCount(), 2);
    }
}

// The grid's headers used to be cut ("C.Symbol [1(", "H.NI"): every column is as wide as its
// header's text at least.
TEST_F(ImportTest, TheGridShowsEveryHeaderWhole)
{
    admin::dlgImport w(env);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    const QHeaderView *header = w.gridSym->horizontalHeader();
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    ASSERT_EQ(w.grid().columnCount(), admin::kImportColumns + 1);
    for (int c = 1; c < w.grid().columnCount(); ++c) {
        const QString text = w.grid().headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(w.gridSym->columnWidth(c), header->fontMetrics().horizontalAdvance(text) + margins)
            << qPrintable(text);
    }
}

TEST_F(ImportTest, SeparatorsAndTheMissingSeparatorOrFile)
{
    struct Case {
        const char *name;
        QRadioButton *admin::dlgImport::*option;
        QString typed;
        QByteArray line;
    };
    const Case cases[] = {
        {"comma", &admin::dlgImport::rbPrzecinek, {}, "a,b"},
        {"tab", &admin::dlgImport::rbTabulator, {}, "a\tb"},
        {"several characters as a whole", &admin::dlgImport::rbInny, QStringLiteral("||"), "a||b|c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = std::make_unique<admin::dlgImport>(env);
        w->txtSeparator->setText(c.typed);
        (w.get()->*c.option)->setChecked(true);
        w->txtPlik->setText(writeFile(c.line + "\n"));
        w->Symulacja();
        ASSERT_EQ(w->grid().rowCount(), 1);
        EXPECT_EQ(cells(w->grid().row(0), 2), (QStringList{QStringLiteral("a"), c.typed.isEmpty() ? QStringLiteral("b") : QStringLiteral("b|c")}));
    }
    auto w = std::make_unique<admin::dlgImport>(env);
    w->rbInny->setChecked(true);
    w->txtPlik->setText(writeFile("a,b\n"));
    w->Symulacja();
    w->rbPrzecinek->setChecked(true);
    w->txtPlik->setText(dir.file(QStringLiteral("brak.csv")));
    w->Symulacja();
    EXPECT_EQ(dialogs.messages(),
              (QStringList{QStringLiteral("Nieokreślany separator danych pliku importu. Wskaż separator i spróbuj ponownie"),
                           QStringLiteral("Brak pliku importu. Wskaż plik z danymi do importu i spróbuj ponownie")}));
    EXPECT_EQ(w->grid().rowCount(), 0);
    EXPECT_FALSE(w->cmdImport->isEnabled());
}

TEST_F(ImportTest, ImportWritesTheRowsWithTheParameters)
{
    addContractor(QStringLiteral("Znany"), QStringLiteral("Z1"));
    auto w = simulated("Nowy A,,,,,,,,,,,,30,,,,N2\n"
                       "Znany again,,,,,,,,,,,,,,,,Z1\n"
                       "Nowy B,,,,,,,,,,,,trzydzieści,,,,N2\n"
                       "Bez numeru,skr\n");
    EXPECT_EQ(w->grid().rowCount(), 3);
    EXPECT_EQ(w->grid().row(1).number, 2);
    chooseParameters(*w, QStringLiteral("REGON"));
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Dane zostały poprawnie zaimportowane."));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Znany"), QStringLiteral("Nowy A"), QStringLiteral("Nowy B"),
                                    QStringLiteral("Bez numeru")}));
    EXPECT_EQ(refreshed, QStringList{QStringLiteral("karSWKON")});
    EXPECT_FALSE(w->cmdImport->isEnabled());
    const auto row = [this](const QString &name) {
        QList<QVariant> values;
        database.forEachRow(QStringLiteral("SELECT TerDni, Skrot, NumZew, SymIde, Indfpl, Indgko, Aktywny, Indoso, "
                                           "Datazap, TerPlat FROM swkon WHERE nazwa = ?"),
                            {name}, [&values](const QList<QVariant> &r) {
                                values = r;
                                return false;
                            });
        return values;
    };
    const QList<QVariant> a = row(QStringLiteral("Nowy A"));
    ASSERT_EQ(a.size(), 10);
    EXPECT_EQ(a.at(0).toInt(), 30);
    EXPECT_TRUE(a.at(1).isNull());  // an empty cell is Null, not an empty text
    EXPECT_EQ(a.at(2).toString(), QStringLiteral("N2"));
    EXPECT_EQ(a.at(3).toString(), QStringLiteral("REGON"));
    EXPECT_EQ(a.at(4).toLongLong(), payment);
    EXPECT_EQ(a.at(5).toLongLong(), group);
    EXPECT_EQ(a.at(6).toInt(), -1);
    EXPECT_EQ(a.at(7).toString(), QStringLiteral("AD"));
    EXPECT_EQ(a.at(8).toString(), QStringLiteral("2024-03-15 00:00:00"));
    EXPECT_EQ(a.at(9).toString(), QStringLiteral("[data]"));
    EXPECT_EQ(row(QStringLiteral("Nowy B")).at(0).toInt(), 0);
    EXPECT_EQ(row(QStringLiteral("Bez numeru")).at(0).toInt(), 0);
    EXPECT_TRUE(row(QStringLiteral("Bez numeru")).at(2).isNull());
}

TEST_F(ImportTest, WithoutAGroupNothingIsWritten)
{
    auto w = simulated("Nowy,x\n");
    w->tabParam->setValue(2, payment);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(dialogs.messages().last(),
              QStringLiteral("Ustaw parametry importu i spróbuj ponownie. Jeżeli pole jest puste zdefiniuj parametry w "
                             "odpowiednim słowniku."));
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(w->cmdImport->isEnabled());
}

TEST_F(ImportTest, DeletingFirstIsOfferedOnlyWithoutTheDifferenceTest)
{
    addContractor(QStringLiteral("Stary"), QString());
    auto w = simulated("Nowy,x\n");
    EXPECT_FALSE(w->cbUsun->isEnabled());
    w->cbRoznice->setChecked(false);
    EXPECT_TRUE(w->cbUsun->isEnabled());
    w->cbUsun->setChecked(true);
    chooseParameters(*w);
    // No to the deletion stops the import with nothing changed.
    dialogs.queue(ui::Button::Yes);
    dialogs.queue(ui::Button::No);
    w->cmdImport->click();
    EXPECT_EQ(names(), QStringList{QStringLiteral("Stary")});
    dialogs.queue(ui::Button::Yes);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(dialogs.shown().at(dialogs.shown().size() - 2).text,
              QStringLiteral("Usunąć przed importem dane ze słownika: Kontrahenci?"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Nowy")});
    w->cbRoznice->setChecked(true);
    EXPECT_FALSE(w->cbUsun->isChecked());
    EXPECT_FALSE(w->cbUsun->isEnabled());
}

// Deleting first used to take every contractor, also those documents and representatives name.
TEST_F(ImportTest, DeletingFirstKeepsTheContractorsInUseAndSaysHowMany)
{
    addContractor(QStringLiteral("Na fakturze"), QString());
    const qint64 onInvoice = database.lastInsertId();
    addContractor(QStringLiteral("Z przedstawicielem"), QString());
    const qint64 withRepresentative = database.lastInsertId();
    addContractor(QStringLiteral("Nieużywany"), QString());
    database.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    database.execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, indkon) VALUES (1, 'F/1', ?)"), {onInvoice});
    // a document without a contractor names none
    database.execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, indkon) VALUES (1, 'F/2', NULL)"));
    database.execute(QStringLiteral("INSERT INTO swpko (Indkon, nazwisko, Indoso, Datazap) "
                                    "VALUES (?, 'Nowak', 'AD', '2024-01-01 00:00:00')"),
                     {withRepresentative});
    auto w = simulated("Nowy,x\n");
    importDeletingFirst(*w);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Na fakturze"), QStringLiteral("Z przedstawicielem"), QStringLiteral("Nowy")}));
    EXPECT_EQ(dialogs.messages().last(),
              QStringLiteral("Dane zostały poprawnie zaimportowane.\nNie usunięto kontrahentów, do których odwołują się "
                             "dokumenty lub przedstawiciele: 2."));
}

// A database error mid-way used to leave the deletion and the rows before it, and a retry
// duplicated them.
TEST_F(ImportTest, ADatabaseErrorLeavesTheContractorsAsTheyWere)
{
    addContractor(QStringLiteral("Stary"), QString());
    database.execute(QStringLiteral("CREATE TRIGGER zly BEFORE INSERT ON swkon WHEN NEW.nazwa = 'Zły' "
                                    "BEGIN SELECT RAISE(ABORT, 'odmowa'); END"));
    auto w = simulated("Dobry,x\n\nZły,y\nInny,z\n");
    importDeletingFirst(*w);
    EXPECT_EQ(names(), QStringList{QStringLiteral("Stary")});
    EXPECT_EQ(errors.procedures(), QStringList{QStringLiteral("Błąd importu danych, rekord: 2, wiersz pliku: 3")});
    EXPECT_NE(dialogs.messages().last(), QStringLiteral("Dane zostały poprawnie zaimportowane."));
    EXPECT_TRUE(w->cmdImport->isEnabled());
    EXPECT_TRUE(refreshed.isEmpty());
}

// Rows the field checks refused were skipped with a box each and the import still reported
// success.
TEST_F(ImportTest, RefusedRowsAreNamedByTheirLineAndNoSuccessIsClaimed)
{
    QByteArray file;
    for (int line = 1; line <= 8; ++line)
        file += (line == 7 ? QByteArray(",bez nazwy") : "Firma " + QByteArray::number(line) + ",x") + "\n";
    auto w = simulated(file);
    chooseParameters(*w);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages().last(),
              QStringLiteral("Zaimportowano rekordów: 7. Pominięto rekordy, których dane nie przeszły kontroli (1):\n"
                             "wiersz pliku 7: pole [NAZWA] bez danych"));
    EXPECT_EQ(count(), 7);
}

// A long simulation lets events through: "Przerwij" stops it after the line in hand, a second
// start is refused meanwhile, and the import stays locked.
TEST_F(ImportTest, PrzerwijStopsARunningSimulation)
{
    QByteArray file;
    for (int i = 0; i < 100000; ++i)
        file += "Firma,x\n";
    auto w = std::make_unique<admin::dlgImport>(env);
    w->txtPlik->setText(writeFile(file));
    bool stopEnabled = false;
    bool startEnabled = true;
    qsizetype rowsMeanwhile = -1;
    QTimer::singleShot(0, w.get(), [&] {
        stopEnabled = w->cmdStop->isEnabled();
        startEnabled = w->cmdSymulacja->isEnabled();
        rowsMeanwhile = w->grid().rowCount();
        w->Symulacja();
        w->cmdStop->click();
    });
    w->cmdSymulacja->click();
    EXPECT_TRUE(stopEnabled);
    EXPECT_FALSE(startEnabled);
    EXPECT_GT(rowsMeanwhile, 0);
    EXPECT_LT(w->grid().rowCount(), 100000);
    EXPECT_GE(w->grid().rowCount(), rowsMeanwhile);
    EXPECT_FALSE(w->cmdImport->isEnabled());
    EXPECT_FALSE(w->cmdStop->isEnabled());
    EXPECT_TRUE(w->cmdSymulacja->isEnabled());
    EXPECT_FALSE(w->running());
}

TEST_F(ImportTest, StoppingTheSimulationKeepsTheRowsSoFar)
{
    QByteArray bytes = "a,1\nb,2\nc,3\n";
    QBuffer file(&bytes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<admin::ImportRow> rows;
    admin::SimulationHooks hooks;
    hooks.rowAdded = [&rows](const admin::ImportRow &row) { rows << row; };
    hooks.afterLine = [](int line, qint64) { return line == 2; };
    const admin::SimulationResult result =
        admin::Symulacja(file, admin::ImportEncoding::Utf8, QStringLiteral(","), hooks);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(rows.size(), 2);
}

// The rows wait in a temporary file; the grid reads them back a page at a time, also while more
// are being added, and the import reads them in order.
TEST_F(ImportTest, SimulatedRowsReadBackAsTheyWereAdded)
{
    admin::SimulatedRows store(dir.file(QStringLiteral("rows")));
    const auto rowAt = [](int i) {
        admin::ImportRow row;
        row.number = i + 1;
        row.line = 2 * i + 1;
        row.used = 2 + i % 15;
        row.cells = QStringList(admin::kImportColumns);
        row.cells[0] = QStringLiteral("Firma ł %1").arg(i);
        row.cells[16] = QString(i % 21, u'ż');
        return row;
    };
    const auto same = [&](int i) {
        const admin::ImportRow row = store.at(i);
        const admin::ImportRow expected = rowAt(i);
        return row.number == expected.number && row.line == expected.line && row.used == expected.used
            && row.cells == expected.cells;
    };
    for (int i = 0; i < 10; ++i)
        store.append(rowAt(i));
    EXPECT_TRUE(same(5));
    // the page read with ten rows in it grows
    for (int i = 10; i < 1000; ++i)
        store.append(rowAt(i));
    for (int i : {9, 10, 63, 64, 999, 0, 500, 700, 130, 260, 390, 520, 650, 780, 910, 5})
        EXPECT_TRUE(same(i)) << i;
    EXPECT_EQ(store.size(), 1000);
    int read = 0;
    store.forEach([&](const admin::SimulatedRows::Cells &row) {
        const admin::ImportRow expected = rowAt(read++);
        EXPECT_EQ(row.number, expected.number);
        EXPECT_EQ(row.line, expected.line);
        EXPECT_EQ(QString::fromUtf8(row.cells[16]), expected.cells[16]);
        return true;
    });
    EXPECT_EQ(read, 1000);
    store.clear();
    EXPECT_EQ(store.size(), 0);
    EXPECT_TRUE(store.at(0).cells.isEmpty());
}

// The simulated rows are kept in files of the cache folder; where another user could change that
// folder, they went into it all the same, and a planted link there would have taken them.
TEST_F(ImportTest, TheSimulatedRowsAreKeptOnlyInAFolderThatIsTheUsersAlone)
{
    const QString open = dir.file(QStringLiteral("otwarty"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    const QString cache = open + QStringLiteral("/cache");
    EnvOverride sharedCache{"XDG_CACHE_HOME", cache};
    auto w = simulated("Firma,x\nDruga,y\n");
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Program nie zapisze pliku w folderze %1/korvelin: do folderu %2 mogą zapisywać "
                                         "także inni użytkownicy. Swoje pliki program zapisuje tylko w folderze, który "
                                         "należy do użytkownika i do którego nikt inny nie może zapisywać. Ten folder "
                                         "wskazuje zmienna środowiskowa XDG_CACHE_HOME (gdy nie jest ustawiona: "
                                         "%3/.cache): ustaw w niej inny folder albo popraw właściciela i prawa dostępu "
                                         "folderów na tej ścieżce.")
                              .arg(cache, open, QDir::homePath())});
    EXPECT_TRUE(reported.isEmpty()) << qPrintable(reported.join(u'\n'));
    EXPECT_EQ(w->grid().rowCount(), 0);
    EXPECT_FALSE(w->cmdImport->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(cache));
}

// After a simulation that gave no rows, the counter under the grid still showed the run before it
// ("Import danych, rekord: 2"): each simulation shows its own count, none where it gave no row.
TEST_F(ImportTest, TheCounterShowsTheLastSimulationAlone)
{
    auto w = simulated("Alfa,a\r\nBeta,b\r\n");
    EXPECT_EQ(w->labLicznik->text(), QStringLiteral("Symulacja importu, wiersz: 2, kolumna: 1"));
    chooseParameters(*w);
    dialogs.queue(ui::Button::Yes);
    w->cmdImport->click();
    EXPECT_EQ(w->labLicznik->text(), QStringLiteral("Import danych, rekord: 2"));
    for (const QByteArray &rowless : {QByteArray("bez separatora\r\n"), QByteArray()}) {
        w->txtPlik->setText(writeFile(rowless));
        w->cmdSymulacja->click();
        EXPECT_EQ(w->grid().rowCount(), 0);
        EXPECT_EQ(w->labLicznik->text(), QString());
    }
}

// Every line that opens a quote no line closes used to be looked ahead to the longest record and
// the file read again from the next line: what one look learned serves the lines after it, and
// gives the records the looks one by one gave.
TEST_F(ImportTest, LooksForAClosingQuoteShareWhatTheyLearned)
{
    const QByteArray filler = "Kowal " + QByteArray(600, 'k') + ",y\n";
    QByteArray file = "\"Alfa,x\n";  // looks past the longest record
    for (int i = 0; i < 1000; ++i)
        file += filler;
    file += "Beta\",b,\"Gamma\n";  // line 1002: leaves the quote open, and opens one itself
    for (int i = 0; i < 800; ++i)
        file += filler;
    file += "koniec\",z\n";  // closes the quote line 1002 opened, within the longest record from it
    for (int i = 0; i < 3; ++i)
        file += "\"Delta,d\n";  // each closes the quote before it with text after it
    QBuffer buffer(&file);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QList<admin::ImportRow> rows;
    admin::SimulationHooks hooks;
    hooks.rowAdded = [&rows](const admin::ImportRow &row) { rows << row; };
    const admin::SimulationResult result = admin::Symulacja(buffer, admin::ImportEncoding::Utf8, QStringLiteral(","), hooks);
    ASSERT_EQ(rows.size(), 1001 + 1 + 3);
    EXPECT_EQ(rows.at(0).line, 1);
    EXPECT_EQ(rows.at(1000).line, 1001);
    EXPECT_EQ(rows.at(1001).line, 1002);
    EXPECT_EQ(cells(rows.at(1001), 4), (QStringList{QStringLiteral("Beta"), QStringLiteral("b"),
                                                    QStringLiteral("Gamma\nKowa"), QStringLiteral("z")}));
    EXPECT_EQ(rows.at(1002).line, 1804);
    EXPECT_EQ(rows.at(1004).line, 1806);
    EXPECT_EQ(result.unclosedQuote.first, (QList<int>{1, 1804, 1805, 1806}));
}

// The row number's column cut five-digit numbers ("1…"): the highest number shown fits its cell
// as the grid draws it.
TEST_F(ImportTest, TheRowNumbersShowWhole)
{
    QByteArray file;
    for (int i = 0; i < 10000; ++i)
        file += "F,x\n";
    auto w = simulated(file);
    ASSERT_EQ(w->grid().rowCount(), 10000);
    const QModelIndex last = w->grid().index(9999, 0);
    ASSERT_EQ(last.data().toString(), QStringLiteral("10000"));
    // the cell's own size for its text, and the grid line the column gives up
    const int needed = w->gridSym->sizeHintForIndex(last).width() + (w->gridSym->showGrid() ? 1 : 0);
    EXPECT_GE(w->gridSym->columnWidth(0), needed);
}

}  // namespace
}  // namespace kv::test::import
