#include "registers/purchase/dajzadok.h"

#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/grid/list_model.h"
#include "platform/ui/twips.h"
#include "shell/window_registry.h"
#include "support/count_gates.h"
#include "support/keys.h"
#include "support/statement_log.h"

#include "purchase_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include <memory>
#include <stdexcept>

namespace kv::registers::test {
namespace {

// The window that asked: notes every hand-over and answers as told.
class DocumentReceiver : public QWidget, public shell::PickerReceiver {
public:
    struct Handed {
        QString number;
        QStringList items;
        QString mode;
    };
    bool WpiszZADOK(db::Recordset &document, db::Recordset &items, QString &mode) override
    {
        return take(document, items, mode, QStringLiteral("Indvat"));
    }
    bool WpiszFADOK(db::Recordset &document, db::Recordset &items, QString &mode) override
    {
        return take(document, items, mode, QStringLiteral("Pozycja"));
    }

    QList<Handed> handed;
    bool answer = true;
    bool fails = false;

private:
    bool take(db::Recordset &document, db::Recordset &items, const QString &mode, const QString &itemField)
    {
        Handed h{document.value(QStringLiteral("Numer")).toString(), {}, mode};
        for (items.moveFirst(); !items.eof(); items.moveNext()) {
            QString item = items.value(itemField).toString();
            if (itemField == u"Pozycja")
                item += items.value(QStringLiteral("Wskkor")).toInt() != 0 ? QStringLiteral(" było") : QStringLiteral(" jest");
            h.items << item;
        }
        handed << h;
        if (fails)
            throw std::runtime_error("the asking window failed");
        return answer;
    }
};

// The purchase registers of the fixture with documents 1 and 2 (seller Acme, kind FV, two rates
// on document 1) and A'3 (O'Brien, kind FK, issued 1 March) in "Zakupy VAT", and R1 in
// "Rachunki"; sales registers "Sprzedaż netto" (net prices, VAT on the total) with invoice 1 and
// correction KF 2 of Acme, "Detal", and "Zamknięty" numbered 0.
class DocumentPickerTest : public ZakFixture {
protected:
    DocumentPickerTest()
    {
        addDocument(1, QStringLiteral("1"));
        addRate(1, QStringLiteral("1"), QStringLiteral("8"), 1000000, 80000);
        addRate(1, QStringLiteral("1"), QStringLiteral("23"), 9000000, 2070000);
        addDocument(1, QStringLiteral("2"));
        addDocument(1, QStringLiteral("A'3"), {{QStringLiteral("Indkon"), 2},
                                               {QStringLiteral("Nazkon"), QStringLiteral("O'Brien i S-ka")},
                                               {QStringLiteral("Inddok"), QStringLiteral("FK")},
                                               {QStringLiteral("Datawyst"), QStringLiteral("2024-03-01")}});
        addDocument(2, QStringLiteral("R1"), {{QStringLiteral("Inddok"), QStringLiteral("RA")}});
        d.execute(QStringLiteral("INSERT INTO swrsp (indrsp, nazwa, PodstawaVAT, SposobVAT) VALUES "
                                 "(0, 'Zamknięty', NULL, NULL), (1, 'Sprzedaż netto', 'NETTO', 'STOPKA'), (2, 'Detal', 'BRUTTO', NULL)"));
        d.execute(QStringLiteral("INSERT INTO fadok (Indrsp, Numer, Inddok, Datawyst, indkon, WartNetto, WartBrutto, miesiac, rok) "
                                 "VALUES (1, '1', 'FV', '2024-03-04', 1, 1000000, 1230000, 3, 2024), "
                                 "(1, '2', 'KF', '2024-03-06', 1, -100000, -123000, 3, 2024)"));
        d.execute(QStringLiteral("INSERT INTO fapoz (indrsp, Numer, Pozycja, Wskkor, Nazwa) VALUES "
                                 "(1, '2', 2, 0, 'Usługa'), (1, '2', 1, -1, 'Towar'), (1, '2', 1, 0, 'Towar')"));
        services.list.database = &d;
        services.list.dialogs = &dialogs;
        services.list.errorShow = [this](const QString &procedure) { errors << procedure; };
        services.list.readOption = [this](const QString &name, const QString &fallback) { return options.value(name, fallback); };
        services.list.saveOption = [this](const QString &name, const QString &value) { options[name] = value; };
        services.windows = &windows;
        services.mainGeometry = [this] { return main; };
    }

    template <class P>
    std::unique_ptr<P> open(shell::PickerReceiver *asking = nullptr)
    {
        auto picker = std::make_unique<P>(services);
        picker->setAttribute(Qt::WA_DeleteOnClose, false);
        picker->setParentWindow(asking);
        picker->show();
        return picker;
    }

    static QStringList numbers(const DocumentPicker &picker, int numberColumn)
    {
        QStringList out;
        for (int r = 0; r < picker.model()->rowCount(); ++r)
            out << picker.model()->value(r, numberColumn).toString();
        return out;
    }

    // The lower list's values of one column.
    static QStringList rows(const DocumentPicker &picker, int column)
    {
        QStringList out;
        for (int r = 0; r < picker.rowsModel()->rowCount(); ++r)
            out << picker.rowsModel()->value(r, column).toString();
        return out;
    }

    void goTo(DocumentPicker &picker, const QString &number, int numberColumn)
    {
        for (int r = 0; r < picker.model()->rowCount(); ++r)
            if (picker.model()->value(r, numberColumn).toString() == number)
                picker.setCurrentRow(r);
    }

    DocumentPickerServices services;
    shell::WindowRegistry windows;
    QRect main{0, 0, 1600, 1000};
    QStringList errors;
    QMap<QString, QString> options;
};

TEST_F(DocumentPickerTest, ThePickersStandAlongTheMainWindowsRightEdge)
{
    auto purchase = open<dajZADOK>();
    EXPECT_EQ(purchase->windowTitle(), QStringLiteral("Wczytaj dokument zakupu"));
    EXPECT_EQ(purchase->geometry().size(), QSize(800, 900));
    EXPECT_EQ(purchase->pos(), QPoint(1600 - 800 - 40, 50));
    // In a narrow main window the buttons keep their room: a width of the picker's own.
    main = QRect(0, 0, 300, 400);
    auto narrow = open<dajZADOK>();
    EXPECT_EQ(narrow->width(), std::max(ui::twipsToPixels(6800), narrow->minimumSizeHint().width()));
    auto sales = open<dajFADOK>();
    EXPECT_EQ(sales->windowTitle(), QString::fromUtf16(u"Wczytaj z dokumentu sprzedaży"));
    EXPECT_EQ(sales->width(), std::max(ui::twipsToPixels(5800), sales->minimumSizeHint().width()));
    EXPECT_EQ(sales->height(), 360);
}

TEST_F(DocumentPickerTest, TheFilterBarNarrowsTheListAndTheRegisterItsColumns)
{
    auto picker = open<dajZADOK>();
    // Every register's documents, by register and number, until a register is chosen.
    EXPECT_EQ(numbers(*picker, PpNumer), (QStringList{"A'3", "1", "2", "R1"}));

    const struct {
        QVariant registerId;
        const char *number;
        const char *contractor;
        QVariant kind;
        QDate issued;
        QStringList found;
    } cases[] = {
        {1, "", "", {}, {}, {"A'3", "1", "2"}},
        {2, "", "", {}, {}, {"R1"}},
        {{}, "A'", "", {}, {}, {"A'3"}},      // a quote is matched as typed
        {{}, "", "o'b", {}, {}, {"A'3"}},     // the contractor's name from its beginning, any case
        {{}, "", "Brien", {}, {}, {}},
        {1, "", "", QStringLiteral("FK"), {}, {"A'3"}},
        {{}, "", "", {}, QDate(2024, 3, 1), {"A'3"}},
    };
    for (const auto &c : cases) {
        picker->registerCombo()->setValue(c.registerId);
        picker->kindCombo()->setValue(c.kind);
        picker->numberBox()->setText(QString::fromUtf8(c.number));
        picker->nameBox()->setText(QString::fromUtf8(c.contractor));
        picker->dateBox()->setValue(c.issued.isValid() ? QVariant(c.issued) : QVariant());
        picker->chooseButton()->click();
        EXPECT_EQ(numbers(*picker, PpNumer), c.found) << c.number << c.contractor;
    }
    picker->numberBox()->clear();
    picker->nameBox()->clear();
    picker->dateBox()->setValue(QVariant());

    // A register offers the kinds its documents use; the lower list follows the current document.
    picker->registerCombo()->setValue(1);
    QStringList kinds;
    for (const auto &entry : picker->kindCombo()->entries())
        kinds << entry.code.toString();
    EXPECT_EQ(kinds, (QStringList{"FK", "FV"}));
    picker->kindCombo()->setValue(QVariant());
    goTo(*picker, QStringLiteral("1"), PpNumer);
    EXPECT_EQ(rows(*picker, 1), (QStringList{"23", "8"}));
    goTo(*picker, QStringLiteral("2"), PpNumer);
    EXPECT_TRUE(rows(*picker, 1).isEmpty());

    // "Zakupy VAT" keeps rates and terms: the lower list, the value and payment columns show;
    // "Rachunki" hides them, "Ogólny" shows the value columns alone.
    const auto shown = [&picker](int column) { return !picker->grid()->isColumnHidden(column); };
    EXPECT_FALSE(picker->rowsGrid()->isHidden());
    EXPECT_TRUE(shown(PpWartNetto) && shown(PpZaplacono) && !shown(PpKsiega));
    picker->registerCombo()->setValue(2);
    EXPECT_TRUE(picker->rowsGrid()->isHidden());
    EXPECT_TRUE(!shown(PpWartNetto) && !shown(PpDatasprz) && !shown(PpZaplacono));
    picker->registerCombo()->setValue(3);
    EXPECT_TRUE(picker->rowsGrid()->isHidden());
    EXPECT_TRUE(shown(PpWartNetto) && shown(PpZaplacono));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    picker->registerCombo()->setValue(1);
    goTo(*picker, QStringLiteral("1"), PpNumer);
}

TEST_F(DocumentPickerTest, TheChosenDocumentIsHandedOverWithItsRows)
{
    DocumentReceiver asking;
    auto picker = open<dajZADOK>(&asking);
    const auto searchWindow = std::make_unique<QWidget>();  // the search dialog open over the picker
    QWidget *search = searchWindow.get();
    windows.add(QStringLiteral("dlgZnajdz"), search);
    search->show();
    const QPointer<QWidget> searchAlive(search);

    // Ctrl+Enter in the list: the document with its rates by rate; the picker hides on acceptance
    // and the search dialog goes.
    goTo(*picker, QStringLiteral("1"), PpNumer);
    key(picker->grid(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(asking.handed.size(), 1);
    EXPECT_EQ(asking.handed[0].number, QStringLiteral("1"));
    EXPECT_EQ(asking.handed[0].items, (QStringList{"23", "8"}));
    EXPECT_EQ(asking.handed[0].mode, QStringLiteral("dokument"));
    EXPECT_FALSE(picker->isVisible());
    EXPECT_TRUE(searchAlive.isNull() || !searchAlive->isVisible());

    // Refused: the picker stays on the same row. A double click in the lower list hands over the
    // rows; a document of another register than the chosen one (none here) goes with its own.
    picker->show();
    asking.answer = false;
    goTo(*picker, QStringLiteral("R1"), PpNumer);
    QMetaObject::invokeMethod(picker->rowsGrid(), "doubleClicked", Q_ARG(QModelIndex, QModelIndex()));
    ASSERT_EQ(asking.handed.size(), 2);
    EXPECT_EQ(asking.handed[1].number, QStringLiteral("R1"));
    EXPECT_EQ(asking.handed[1].mode, QStringLiteral("pozycje"));
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->model()->value(picker->currentRow(), PpNumer).toString(), QStringLiteral("R1"));

    // A document deleted since the list was read is not handed over; a failure of the asking
    // window is its own, and the picker goes as after a choice.
    d.execute(QStringLiteral("DELETE FROM zadok WHERE Numer = 'R1'"));
    picker->handOverButton()->click();
    EXPECT_EQ(asking.handed.size(), 2);
    EXPECT_TRUE(picker->isVisible());
    asking.fails = true;
    goTo(*picker, QStringLiteral("2"), PpNumer);
    picker->handOverButton()->click();
    EXPECT_EQ(asking.handed.size(), 3);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_TRUE(errors.isEmpty());

    // Without an asking window nothing is handed over and the picker stays.
    picker->setParentWindow(nullptr);
    picker->show();
    picker->handOverButton()->click();
    EXPECT_EQ(asking.handed.size(), 3);
    EXPECT_TRUE(picker->isVisible());
}

// Another desk deletes the document a picker's row shows and stores a new one under its number,
// moves it into another register, or changes the sales document a row shows: "Wpisz" hands
// nothing over, says what became of the document the row showed, and the list shows the
// documents as they stand, from which the one shown now is handed over.
TEST_F(DocumentPickerTest, WpiszHandsOverOnlyTheDocumentTheRowShowed)
{
    db::Database other;
    other.open(dir.file(QStringLiteral("firma.kvb")));
    DocumentReceiver asking;
    auto picker = open<dajZADOK>(&asking);
    const auto handOver = [&] {
        dialogs.clear();
        picker->handOverButton()->click();
        return dialogs.messages().join(u'\n');
    };

    goTo(*picker, QStringLiteral("2"), PpNumer);
    other.execute(QStringLiteral("DELETE FROM zadok WHERE Indrza = 1 AND Numer = '2'"));
    other.execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, Data, Rok, Miesiac, Inddok, Numdok, Datawyst, Indkon, Nazkon, "
                                 "Indwal, Indoso) VALUES (1, '2', '2024-03-05', 2024, 3, 'FV', 'FV/nowa', '2024-03-04', 1, "
                                 "'Acme Sp. z o.o.', 'PLN', 'XY')"));
    QString told = handOver();
    EXPECT_TRUE(asking.handed.isEmpty());
    EXPECT_TRUE(told.contains(QStringLiteral("Dokument nr 2 został usunięty"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("pod jego numerem zapisano inny dokument"))) << told.toStdString();
    EXPECT_EQ(picker->model()->value(picker->currentRow(), PpNumdok).toString(), QStringLiteral("FV/nowa"));
    // The row shows the new document now: it is handed over.
    EXPECT_EQ(handOver(), QString());
    ASSERT_EQ(asking.handed.size(), 1);
    EXPECT_EQ(asking.handed[0].number, QStringLiteral("2"));

    picker->show();
    goTo(*picker, QStringLiteral("1"), PpNumer);
    other.execute(QStringLiteral("UPDATE zadok SET Indrza = 2, Numer = '9' WHERE Indrza = 1 AND Numer = '1'"));
    told = handOver();
    EXPECT_EQ(asking.handed.size(), 1);
    EXPECT_TRUE(told.contains(QStringLiteral("jest teraz dokumentem nr 9 w rejestrze „Rachunki”"))) << told.toStdString();

    // A sales document keeps no identity: a change of what its row shows tells it apart.
    auto sales = open<dajFADOK>(&asking);
    goTo(*sales, QStringLiteral("1"), SpNumer);
    other.execute(QStringLiteral("UPDATE fadok SET WartBrutto = 1240000 WHERE Indrsp = 1 AND Numer = '1'"));
    dialogs.clear();
    sales->handOverButton()->click();
    told = dialogs.messages().join(u'\n');
    EXPECT_EQ(asking.handed.size(), 1);
    EXPECT_TRUE(told.contains(QStringLiteral("Dokument nr 1 został zapisany przez innego użytkownika"))) << told.toStdString();
    sales->handOverButton()->click();
    ASSERT_EQ(asking.handed.size(), 2);
    EXPECT_EQ(asking.handed[1].number, QStringLiteral("1"));
    EXPECT_TRUE(errors.isEmpty());
}

// Another desk replaces the document a picker's row shows (deletes it and stores another with a
// rate row of its own under its number) just before any one statement over the documents or their
// rows that "Wpisz" runs, each in turn: the asking window gets the document the row showed with its
// own rows (none), or nothing, with what became of it told.
TEST_F(DocumentPickerTest, WpiszHandsOverTheRowsOfTheDocumentShownWhereverAReplaceFalls)
{
    db::Database other;
    other.open(dir.file(QStringLiteral("firma.kvb")));
    // A replace that the hand-over's read holds back is left undone, as a desk that gave up.
    other.setBusyTimeout(0);
    DocumentReceiver asking;
    auto picker = open<dajZADOK>(&asking);
    const QString clear = QStringLiteral("DELETE FROM zapoz WHERE Indrza = 1 AND Numer = '2'; DELETE FROM zadok WHERE Indrza = 1 AND Numer = '2';");
    int told = 0, handed = 0;
    for (int position = 1;; ++position) {
        SCOPED_TRACE(position);
        d.executeScript(clear);
        addDocument(1, QStringLiteral("2"));
        picker->setParentWindow(&asking);
        picker->show();
        goTo(*picker, QStringLiteral("2"), PpNumer);
        asking.handed.clear();
        dialogs.clear();
        int seen = 0;
        {
            kv::test::StatementLog log(d);
            log.before(QStringLiteral("\\bza(dok|poz)\\b"), [&] {
                if (++seen != position)
                    return;
                try {
                    db::Transaction transaction(other);
                    other.executeScript(clear);
                    other.execute(QStringLiteral("INSERT INTO zadok (Indrza, Numer, Data, Rok, Miesiac, Inddok, Numdok, Datawyst, Indkon, "
                                                 "Indwal, Indoso) VALUES (1, '2', '2024-03-05', 2024, 3, 'FV', 'FV/nowa', '2024-03-04', "
                                                 "1, 'PLN', 'XY')"));
                    other.execute(QStringLiteral("INSERT INTO zapoz (Indrza, Numer, Indvat, Inddok, Data, Miesiac, Rok) "
                                                 "VALUES (1, '2', '5', 'FV', '2024-03-05', 3, 2024)"));
                    transaction.commit();
                } catch (const std::exception &) {
                    // held back by the hand-over's read
                }
            }, 1000);
            picker->handOverButton()->click();
        }
        if (asking.handed.isEmpty()) {
            ++told;
            EXPECT_TRUE(dialogs.messages().join(u'|').contains(u"został usunięty")) << dialogs.messages().join(u'|').toStdString();
        } else {
            ++handed;
            EXPECT_EQ(asking.handed[0].number, QStringLiteral("2"));
            EXPECT_EQ(asking.handed[0].items, QStringList());
        }
        if (seen < position)
            break;
    }
    EXPECT_GT(told, 0);
    EXPECT_GT(handed, 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// A picker kept loaded between requests reads its list again for each new request and at F5,
// from its fields or its lists, its filters and current document kept: documents saved since are
// offered.
TEST_F(DocumentPickerTest, AKeptPickerReadsItsListAgainForEachRequestAndAtF5)
{
    DocumentReceiver asking;
    auto picker = open<dajZADOK>(&asking);
    picker->registerCombo()->setValue(1);
    goTo(*picker, QStringLiteral("2"), PpNumer);
    picker->handOverButton()->click();
    ASSERT_FALSE(picker->isVisible());
    const auto current = [&picker] { return picker->model()->value(picker->currentRow(), PpNumer).toString(); };

    addDocument(1, QStringLiteral("4"));
    addDocument(2, QStringLiteral("R2"));
    picker->setParentWindow(&asking);
    picker->show();
    EXPECT_TRUE(numbers(*picker, PpNumer).contains(QStringLiteral("4")));
    EXPECT_FALSE(numbers(*picker, PpNumer).contains(QStringLiteral("R2")));
    EXPECT_EQ(picker->registerCombo()->Value(), QVariant(1));
    EXPECT_EQ(current(), QStringLiteral("2"));

    for (QWidget *focus : {static_cast<QWidget *>(picker->nameBox()), static_cast<QWidget *>(picker->grid()),
                           static_cast<QWidget *>(picker->rowsGrid())}) {
        const QString number = QStringLiteral("5") + focus->objectName();
        addDocument(1, number);
        key(focus, Qt::Key_F5);
        EXPECT_TRUE(numbers(*picker, PpNumer).contains(number)) << focus->objectName().toStdString();
        EXPECT_EQ(current(), QStringLiteral("2"));
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// Asked again with a document deep in a long list current, the picker shows the list at once
// with an upper bound of its rows until it is counted in the background. After each document
// saved since (numbered after the current one or before it, or dated as the latest and numbered
// first in its year), the current document is marked at its place in the list at once, the rows
// around it read alone, and is the one handed over; the count moves it nowhere. Hidden after each
// hand-over, the picker is asked again after the next save.
TEST_F(DocumentPickerTest, AskedAgainAfterADocumentIsSavedThePickerMarksAndHandsOverThatDocumentAtItsPlace)
{
    for (int n = 10; n < 40; ++n)
        addDocument(n % 3 == 0 ? 2 : 1, QString::number(n));
    DocumentReceiver asking;
    auto picker = open<dajZADOK>(&asking);
    picker->model()->setPageSize(3);
    picker->model()->setCountLaterFrom(10);
    picker->registerCombo()->setValue(1);
    ASSERT_TRUE(kv::test::waitFor([&] { return !picker->model()->countPending(); }));
    goTo(*picker, QStringLiteral("35"), PpNumer);
    const auto current = [&picker] { return picker->model()->value(picker->currentRow(), PpNumer).toString(); };
    ASSERT_EQ(current(), QStringLiteral("35"));
    // Where document 35 stands in the list as stored.
    const auto place = [&] {
        const grid::ListQuery &q = picker->model()->query();
        int row = 0;
        for (db::Recordset rs = d.openRecordset(q.selectSql(), q.where().values); !rs.eof(); rs.moveNext(), ++row)
            if (rs.field(PpNumer).toString() == u"35")
                return row;
        return -1;
    };

    const struct {
        const char *name;
        QString number;
        QMap<QString, QVariant> fields;
    } saves[] = {
        {"a document numbered after it", QStringLiteral("40"), {}},
        {"a document numbered before it", QStringLiteral("12/2024"), {}},
        {"a document dated as the latest",
         QStringLiteral("1/2025"),
         {{QStringLiteral("Data"), QStringLiteral("2025-01-02")},
          {QStringLiteral("Datawyst"), QStringLiteral("2025-01-02")},
          {QStringLiteral("Rok"), 2025},
          {QStringLiteral("Miesiac"), 1}}},
    };
    for (const auto &save : saves) {
        addDocument(1, save.number, save.fields);
        {
            const kv::test::StatementLog log(d);
            picker->setParentWindow(&asking);
            EXPECT_EQ(log.walks(QStringLiteral("zadok")).join(u'\n').toStdString(), "") << save.name;
        }
        ASSERT_TRUE(picker->model()->countPending()) << save.name;
        EXPECT_EQ(current(), QStringLiteral("35")) << save.name;
        EXPECT_EQ(picker->currentRow(), place()) << save.name;
        EXPECT_EQ(picker->grid()->selectionModel()->selectedRows().value(0).row(), picker->currentRow()) << save.name;
        const qsizetype handed = asking.handed.size();
        picker->handOverButton()->click();
        ASSERT_EQ(asking.handed.size(), handed + 1) << save.name;
        EXPECT_EQ(asking.handed.last().number, QStringLiteral("35")) << save.name;
        EXPECT_FALSE(picker->isVisible()) << save.name;
        ASSERT_TRUE(kv::test::waitFor([&] { return !picker->model()->countPending(); })) << save.name;
        EXPECT_EQ(picker->currentRow(), place()) << save.name;
    }
}

TEST_F(DocumentPickerTest, TheSalesPickerListsTheSuitesSalesDocuments)
{
    DocumentReceiver asking;
    auto picker = open<dajFADOK>(&asking);
    EXPECT_EQ(numbers(*picker, SpNumer), (QStringList{"1", "2"}));

    // A register not above 0 leaves the list as it was.
    picker->registerCombo()->setValue(2);
    EXPECT_TRUE(numbers(*picker, SpNumer).isEmpty());
    picker->registerCombo()->setValue(1);
    EXPECT_EQ(numbers(*picker, SpNumer), (QStringList{"1", "2"}));
    picker->nameBox()->setText(QStringLiteral("Nikt"));
    picker->registerCombo()->setValue(0);
    EXPECT_EQ(numbers(*picker, SpNumer), (QStringList{"1", "2"}));
    picker->nameBox()->clear();
    picker->registerCombo()->setValue(1);

    // Net prices with VAT on the total: net price and value shown, gross price, gross value and
    // VAT hidden; "Korekta" for the correction alone; its lines by position, "Jest" first.
    const auto hidden = [&picker](int column) { return picker->rowsGrid()->isColumnHidden(column); };
    EXPECT_TRUE(!hidden(SlCenanet) && !hidden(SlWartNetto) && hidden(SlCenabr) && hidden(SlWartBrutto) && hidden(SlWartVAT));
    goTo(*picker, QStringLiteral("2"), SpNumer);
    EXPECT_FALSE(hidden(SlKorekta));
    EXPECT_EQ(rows(*picker, SlKorekta), (QStringList{"Jest", "Było", "Jest"}));
    EXPECT_EQ(rows(*picker, SlPozycja), (QStringList{"1", "1", "2"}));
    goTo(*picker, QStringLiteral("1"), SpNumer);
    EXPECT_TRUE(hidden(SlKorekta));
    // The lines' captions can be read.
    for (int column : {int(SlNazwa), int(SlPozycja)})
        EXPECT_GE(picker->rowsGrid()->columnWidth(column), picker->rowsGrid()->horizontalHeader()->sectionSizeHint(column)) << column;
    picker->registerCombo()->setValue(2);
    EXPECT_TRUE(hidden(SlCenanet) && !hidden(SlCenabr) && !hidden(SlWartBrutto) && !hidden(SlWartVAT));

    // Ctrl+Enter hands the document over from any box of the window.
    picker->registerCombo()->setValue(1);
    goTo(*picker, QStringLiteral("2"), SpNumer);
    key(picker->nameBox(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(asking.handed.size(), 1);
    EXPECT_EQ(asking.handed[0].items, (QStringList{"1 jest", "2 jest", "1 było"}));
}

TEST_F(DocumentPickerTest, ClosingUnloadsThePickerAndTheSearchAndKeepsTheStandardLayout)
{
    DocumentReceiver asking;
    asking.show();
    auto *sales = new dajFADOK(services);
    sales->setParentWindow(&asking);
    sales->show();
    const QPointer<QWidget> alive(sales);
    auto *search = new QWidget;
    windows.add(QStringLiteral("dlgZnajdz"), search);
    search->show();
    const QPointer<QWidget> searchAlive(search);

    // The standard layout orders the sales documents by their kind, the purchase ones by their
    // register.
    dialogs.queue(ui::Button::Ok);
    sales->KarSaveParam(QStringLiteral("0"));
    EXPECT_EQ(options.value(QString::fromUtf16(u"Order Wczytaj z dokumentu sprzedaży")), QStringLiteral("2"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Standardowa szerokość kolumn tablicy zostanie ustawiona po ponownym otwarciu okna."));

    key(sales, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(searchAlive.isNull() || !searchAlive->isVisible());
}

}  // namespace
}  // namespace kv::registers::test
