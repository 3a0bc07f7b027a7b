#include "core/clock.h"
#include "lists/list_window.h"

#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/scripted_dialogs.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "support/count_gates.h"
#include "support/list_orders.h"
#include "support/test_dirs.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace kv::lists {
namespace {

const QDate kToday(2026, 12, 14);
const QChar kNbsp(0x00A0);

// A correspondence list of register 1 in pages of 10 rows: 30 entries numbered 1..30 of December
// 2026, the first three with a typed or chosen address, and one entry of register 2.
class TestKorList : public ListWindow {
public:
    using ListWindow::ListWindow;
    void load() { KarLoad(); }

    QString typed;  // the filter bar's "Dotyczy"
    bool working = true;
    QList<qint32> viewOnly;

protected:
    grid::ListQuery listDefinition() const override
    {
        grid::ListQuery q;
        q.from = "kvkor";
        q.joins = {"INNER JOIN swkom ON swkom.Indkom = kvkor.Indkom"};
        q.joinsKeepRows = true;  // every entry has its department
        q.columns = {{"kvkor.Numer", "Numer"},
                     {"kvkor.Data", "Data", "dd.MM.yyyy"},
                     {"kvkor.Dotyczy", "Dotyczy"},
                     {"kvkor.Nazkon", "Kontrahent"},
                     {"kvkor.Adrkon", "Adres"},
                     {"kvkor.Indkon", "Nr kontrahenta"},
                     {"kvkor.Wartosc", "Wartość", "#,##0.00"},
                     {"swkom.Nazwa", "Dział"}};
        q.columns[0].sum = "count(*)";
        q.columns[6].sum = "sum(kvkor.Wartosc)";
        q.columns[4].visible = false;
        q.key = {"kvkor.Numer"};
        q.defaultOrder = "kvkor.Rok DESC, kvkor.Miesiac DESC, kvkor.NumerVal DESC ";
        q.conditions = {{"kvkor.Indrko = ?", {1}}};
        return q;
    }
    QList<FilterPiece> filterBar() const override
    {
        if (typed.isEmpty())
            return {};
        return {{"Dotyczy", typed, grid::likeCondition("kvkor.Dotyczy", typed)}};
    }
    bool hasSums() const override { return true; }
    int defaultOrderColumn() const override { return 0; }
    std::optional<QStringList> addressFields(const QVariantList &row) const override
    {
        const QString part = grid::correspondenceAddressPart(row.at(4).toString(), row.at(5).toLongLong(),
                                                             contractorAddressReader(*environment().database));
        return QStringList{row.at(3).toString()} + part.split(u'\t');
    }
    std::optional<MoveContext> moveContext() const override
    {
        MoveContext c;
        c.activeRegister = 1;
        c.workingRegister = working;
        c.userSymbol = "AD";
        c.periodDefined = [](const QDate &) { return true; };
        const QList<qint32> excluded = viewOnly;
        c.mayEditRegister = [excluded](qint32 id) { return !excluded.contains(id); };
        return c;
    }
};

class RecordingPopup : public shell::ListPopupHost {
public:
    void PokazMenuKartoteki(const shell::ListPopupRequest &request, QWidget *, const QPoint &) override { requests << request; }
    QList<shell::ListPopupRequest> requests;
};

class ListWindowTest : public ::testing::Test {
protected:
    core::Clock clock;
    ListWindowTest()
    {
        schema::createDatabase(dir.file("firma.kvb"));
        d.open(dir.file("firma.kvb"));
        d.setCatalog(&schema::catalog());
        d.execute("INSERT INTO swkom (Indkom, Nazwa) VALUES (1, 'Sekretariat')");
        d.execute("INSERT INTO dboko (Rok, Miesiac) VALUES (2026, 12)");
        d.execute("INSERT INTO swgko (Indgko, Nazwa) VALUES (1, 'Stali')");
        d.execute("INSERT INTO swkon (Indkon, Nazwa, Kod, Miejscowosc, Ulica, NrDomu, indgko, Indoso, Datazap) VALUES (7, 'Acme', '00-001', 'Warszawa', 'Długa', '1', 1, 'AD', '2026-01-01 10:00:00')");
        for (int id : {1, 2, 3})
            d.execute("INSERT INTO swrko (Indrko, nazwa, rodzaj, Roboczy, NumAuto, NumSzablon) VALUES (?, ?, 'O', -1, -1, 'Numer')",
                      {id, QString("Rejestr %1").arg(id)});
        for (int n = 1; n <= 30; ++n) {
            QVariant address, contractor;
            if (n == 30)
                address = QString(QString("11-222 Lipno") + kNbsp + "Polna 5");
            if (n == 29)
                address = QString("ul. Stara 3\r\n11-222 Lipno");
            if (n == 28)
                address = QString("ul. Stara 3"), contractor = 7;
            d.execute("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Indoso, Datazap, Dotyczy, Nazkon, Adrkon, Indkon, Wartosc) "
                      "VALUES (1, ?, '2026-12-01', 2026, 12, 1, 'AD', '2026-12-01 10:00:00', ?, ?, ?, ?, ?)",
                      {QString::number(n), n % 2 ? QString("Oferta %1").arg(n) : QString("Pismo\r\nnr %1").arg(n),
                       QString("Firma %1").arg(n), address, contractor, n * 10000});
        }
        d.execute("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Indoso, Datazap, Wartosc) "
                  "VALUES (2, '1', '2026-12-01', 2026, 12, 1, 'AD', '2026-12-01 10:00:00', 999)");
        ListEnvironment env;
        env.database = &d;
        env.dialogs = &dialogs;
        env.popup = &popup;
        env.errorShow = [this](const QString &procedure) { errors << procedure; };
        env.readOption = [this](const QString &name, const QString &fallback) { return options.value(name, fallback); };
        env.saveOption = [this](const QString &name, const QString &value) { options[name] = value; };
        clock.setMoment(QDateTime(kToday, QTime(12, 0)));
        env.clock = &clock;
        list = std::make_unique<TestKorList>(env, "karKVKOR", "Korespondencja", "Korespondencja");
        list->model()->setPageSize(10);
        list->resize(900, 300);
        list->load();
        list->show();
        QCoreApplication::processEvents();
    }
    ~ListWindowTest() override { list.reset(); }

    QStringList numbers() const
    {
        QStringList out;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            out << list->model()->value(r, 0).toString();
        return out;
    }
    // Marks the rows as clicks would, the first a plain click, the others with Ctrl.
    void select(std::initializer_list<int> rows)
    {
        list->grid()->clearSelection();
        for (int row : rows)
            list->grid()->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    test::TempDir dir;
    db::Database d;
    ui::ScriptedDialogs dialogs;
    RecordingPopup popup;
    QStringList errors;
    QHash<QString, QString> options{{"Order Korespondencja", "1 DESC; DROP TABLE kvkor"}};
    std::unique_ptr<TestKorList> list;
};

const QString kHeader = "Numer\tData\tDotyczy\tKontrahent\tAdres\tNr kontrahenta\tWartość\tDział\t\r\n";

TEST_F(ListWindowTest, ReadsPagesAndSortsByHeaderClicks)
{
    // A stored order that is not one of the list's own gives the first column.
    EXPECT_EQ(list->order(), QStringLiteral("1"));
    EXPECT_EQ(list->model()->rowCount(), 30);
    EXPECT_LT(list->model()->heldRows(), 30);  // the pages the screen shows
    list->headerClicked(0, false);  // the default column: the default order
    EXPECT_EQ(numbers().mid(0, 3), (QStringList{"30", "29", "28"}));
    list->headerClicked(0, false);
    EXPECT_EQ(list->order(), QStringLiteral("kvkor.Rok ASC, kvkor.Miesiac ASC, kvkor.NumerVal ASC "));
    EXPECT_EQ(numbers().mid(0, 3), (QStringList{"1", "2", "3"}));
    list->headerClicked(6, false);
    EXPECT_EQ(list->order(), QStringLiteral("7 ASC"));
    list->headerClicked(6, false);
    EXPECT_EQ(numbers().first(), QStringLiteral("30"));
    EXPECT_TRUE(errors.isEmpty());
}

// Ctrl+End moved only the grid's cell, to the last column, and left the first record marked.
TEST_F(ListWindowTest, CtrlEndAndCtrlHomeMarkTheLastAndTheFirstRecordInTheSameColumn)
{
    select({3});
    list->grid()->selectionModel()->setCurrentIndex(list->model()->index(3, 2), QItemSelectionModel::NoUpdate);
    const auto press = [this](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier);
        QCoreApplication::sendEvent(list->grid(), &event);
    };
    for (const auto &[key, row] : {std::pair{int(Qt::Key_End), 29}, std::pair{int(Qt::Key_Home), 0}}) {
        press(key);
        EXPECT_EQ(list->grid()->currentIndex(), list->model()->index(row, 2)) << row;
        const QModelIndexList marked = list->grid()->selectionModel()->selectedRows();
        ASSERT_EQ(marked.size(), 1) << row;
        EXPECT_EQ(marked.first().row(), row);
        EXPECT_GE(list->currentScreenLine(), 0) << row;  // on the screen
    }
}

TEST_F(ListWindowTest, CopiesRowsInSelectionOrderOrEveryRowByPages)
{
    list->headerClicked(0, false);
    select({2, 0});
    EXPECT_EQ(list->RowsCopy()->toStdString(), QString(kHeader + "28\t01.12.2026\tPismo nr 28\tFirma 28\tul. Stara 3\t7\t28\tSekretariat\t\r\n" +
                                     "30\t01.12.2026\tPismo nr 30\tFirma 30\t11-222 Lipno" + kNbsp + "Polna 5\t\t30\tSekretariat\t\r\n").toStdString());
    // The copy used the selection up: nothing selected gives the header alone.
    EXPECT_TRUE(list->selection().isEmpty());
    EXPECT_EQ(*list->RowsCopy(), kHeader);

    // Every row, also those not read yet; Esc answered No goes on.
    list->KarMarkAll();
    int asked = 0;
    list->setEscapeCheck([&asked] { return ++asked == 5; });
    dialogs.queue(ui::Button::No);
    const QString all = *list->RowsCopy();
    EXPECT_EQ(all.count("\r\n"), 31);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("kopiowanie wierszy do schowka"));
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::No);

    // Esc answered Yes keeps the rows so far, the current one included.
    list->KarMarkAll();
    asked = 0;
    dialogs.queue(ui::Button::Yes);
    const int held = list->model()->heldRows();
    EXPECT_EQ(list->RowsCopy()->count("\r\n"), 1 + 5);
    EXPECT_EQ(list->model()->heldRows(), held);  // the grid read no more rows for the copy
}

TEST_F(ListWindowTest, CopiesAddressesOfTheSelectionOrTheCurrentRow)
{
    list->headerClicked(0, false);  // 30, 29, 28, ...
    // The record current before, 1, went to the end, still current and marked.
    list->grid()->scrollToTop();
    list->grid()->clearSelection();
    // Nothing selected: the current row is copied even on the top line.
    list->setCurrentRow(0);
    EXPECT_EQ(list->currentScreenLine(), 0);
    EXPECT_EQ(*list->AddressCopy(), "Firma 30\tPolna 5\t11-222 Lipno" + QString(kNbsp) + "\r\n");
    select({1, 2});
    EXPECT_EQ(*list->AddressCopy(), QStringLiteral("Firma 29\tul. Stara 3\t11-222 Lipno\r\nFirma 28\tDługa 1\t00-001 Warszawa\r\n"));
    // An empty list copies nothing, and the clipboard is left alone.
    list->typed = "nic takiego*";
    list->KarRefresh(true);
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_FALSE(list->AddressCopy().has_value());
}

TEST_F(ListWindowTest, FilterBarAndKeptFilterMakeTheConditionsAndTheSums)
{
    list->typed = "Oferta*";
    list->KarRefresh(true, {"kvkor.Wartosc >= ?", {100000}}, "ignored", "Wartość od 10; ", "Duże");
    EXPECT_EQ(list->FiltrOpis(), QStringLiteral("Dotyczy = Oferta*; Wartość od 10; "));
    // The filter's rows are counted once the first screen is there.
    ASSERT_TRUE(test::waitFor([this] { return !list->model()->countPending(); }));
    EXPECT_EQ(list->model()->rowCount(), 10);  // 11, 13, ..., 29
    list->KarSumuj(true);
    EXPECT_TRUE(list->sumsVisible());
    EXPECT_EQ(list->sumsRow()->text(0), QStringLiteral("10"));
    EXPECT_EQ(list->sumsRow()->text(6), QStringLiteral("200,00"));
    EXPECT_EQ(list->sumsRow()->text(2), QString());
    // The hidden column has no room in the sums row.
    EXPECT_EQ(list->sumsRow()->cells()->columnWidth(4 + 1), 0);

    // The automatic refresh keeps the saved filter; dropping it restores the base caption.
    list->setWindowTitle("Korespondencja - filtr");
    list->KarRefresh(true);
    ASSERT_TRUE(test::waitFor([this] { return !list->model()->countPending(); }));
    EXPECT_EQ(list->model()->totalCount(), 10);
    list->typed.clear();
    list->KarRefresh(false);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Korespondencja"));
    EXPECT_EQ(list->FiltrOpis(), QString());
    EXPECT_EQ(list->model()->totalCount(), 30);
    EXPECT_EQ(list->sumsRow()->text(0), QStringLiteral("30"));
    list->KarSumuj(false);
    EXPECT_FALSE(list->sumsVisible());
}

TEST_F(ListWindowTest, RowRefreshKeepsTheScreenLineAndAMoveSelectsTheNeighbour)
{
    list->headerClicked(0, false);
    QCoreApplication::processEvents();
    list->grid()->verticalScrollBar()->setValue(3);
    list->setCurrentRow(5);
    ASSERT_EQ(list->currentScreenLine(), 2);
    list->KarRefreshRow("Popraw", QString("20"));
    EXPECT_EQ(list->KarCurrentText(0), QStringLiteral("20"));
    EXPECT_EQ(list->currentScreenLine(), 2);

    // Moving a row selects the one after it; the last row, the one before.
    list->setCurrentRow(0);
    list->moveToRegister(2, true);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
    EXPECT_EQ(list->KarCurrentText(0), QStringLiteral("29"));
    EXPECT_EQ(d.scalar("SELECT count(*) FROM kvkor WHERE Indrko = 2").toInt(), 2);
    list->headerClicked(0, false);  // ascending: 1 .. 29
    list->setCurrentRow(list->model()->rowCount() - 1);
    ASSERT_EQ(list->KarCurrentText(0), QStringLiteral("29"));
    list->moveToRegister(2, true);
    EXPECT_EQ(list->KarCurrentText(0), QStringLiteral("28"));
    // A copy leaves the list as it is.
    list->moveToRegister(3, false);
    EXPECT_EQ(list->KarCurrentText(0), QStringLiteral("28"));
    EXPECT_EQ(d.scalar("SELECT count(*) FROM kvkor WHERE Indrko = 3").toInt(), 1);
}

// A click on the header of a column no index orders, over a register longer than one step
// reads: the list shows no row under the busy cursor while the order is read (the window
// answers), then its rows in that order with the row that was current still current and marked;
// a second click meanwhile leaves the second order, and a row saved meanwhile is made current.
TEST_F(ListWindowTest, AHeaderClickOverALongRegisterKeepsTheCurrentRowOnceItsOrderComes)
{
    d.execute("WITH RECURSIVE s(n) AS (SELECT 31 UNION ALL SELECT n + 1 FROM s WHERE n < 9030) "
              "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Indoso, Datazap, Dotyczy, Wartosc) "
              "SELECT 1, n, '2026-11-01', 2026, 11, 1, 'AD', '2026-11-01 10:00:00', 'Sprawa ' || (n * 7919 % 9000), n FROM s");
    grid::ListModel &model = *list->model();
    list->KarRefresh(true);
    ASSERT_EQ(model.rowCount(), 9030);
    list->grid()->selectRow(5);
    const QString current = list->KarCurrentText(0);
    const auto placed = [&](const QString &numer) {
        ASSERT_TRUE(test::waitFor([&] { return !model.orderPending(); }));
        const QStringList expected = test::plainKeys(d, model.query());
        ASSERT_EQ(model.rowCount(), expected.size());
        EXPECT_EQ(list->currentRow(), expected.indexOf(numer));
        EXPECT_EQ(list->KarCurrentText(0), numer);
        const QModelIndexList marked = list->grid()->selectionModel()->selectedRows();
        ASSERT_EQ(marked.size(), 1);
        EXPECT_EQ(marked.first().row(), list->currentRow());
        EXPECT_EQ(list->cursor().shape(), Qt::ArrowCursor);
        for (int row = 0; row < 20; ++row)
            EXPECT_EQ(model.value(row, 0).toString(), expected.at(row)) << row;
    };
    list->headerClicked(2, false);  // "Dotyczy"
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(list->cursor().shape(), Qt::BusyCursor);
    list->headerClicked(2, false);  // descending, before the first order came
    EXPECT_EQ(list->order(), QStringLiteral("3 DESC"));
    placed(current);

    d.execute("UPDATE kvkor SET Dotyczy = 'Sprawa pilna' WHERE Indrko = 1 AND Numer = '4000'");
    list->KarRefreshRow("Popraw", QString("4000"));
    EXPECT_EQ(model.rowCount(), 0);
    placed("4000");
    EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
}

// A list at its end shows its last row whole and the top one cut. Read again with the last row
// current, after "Popraw" or as a whole, it showed the cut row whole on top and the last row cut
// to a sliver under it.
TEST_F(ListWindowTest, TheLastRowStaysWholeWhenTheListIsReadAgainAtItsEnd)
{
    QTableView *grid = list->grid();
    // Room for half a row more than whole rows.
    const int height = grid->rowHeight(0);
    list->resize(list->width(), list->height() + (height / 2 - grid->viewport()->height() % height + height) % height);
    QCoreApplication::processEvents();
    // Pixels of the last row under the grid's bottom edge.
    const auto cut = [&] {
        const QRect cell = grid->visualRect(list->model()->index(list->model()->rowCount() - 1, 0));
        return qMax(0, cell.bottom() + 1 - grid->viewport()->height());
    };
    QString last;
    const std::pair<const char *, std::function<void()>> reads[] = {
        {"Popraw", [&] { list->KarRefreshRow("Popraw", last); }},
        {"KarRefresh", [&] { list->KarRefresh(true); }},
    };
    for (const auto &[name, read] : reads) {
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(grid, &end);
        last = list->KarCurrentText(0);
        ASSERT_EQ(list->currentRow(), list->model()->rowCount() - 1);
        ASSERT_EQ(cut(), 0);
        ASSERT_LT(grid->rowViewportPosition(grid->rowAt(0)), 0) << "the top row is whole";
        read();
        QCoreApplication::processEvents();
        EXPECT_EQ(list->KarCurrentText(0), last) << name;
        EXPECT_EQ(cut(), 0) << name;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
}

TEST_F(ListWindowTest, RefreshKeepsTheCurrentRecordMarkedOrTakesTheFirstRow)
{
    const auto marked = [this] {
        QStringList out;
        for (const QModelIndex &index : list->grid()->selectionModel()->selectedRows())
            out << list->model()->value(index.row(), 0).toString();
        return out;
    };
    // The first read marks the first row.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(marked().size(), 1);

    list->headerClicked(0, false);  // 30, 29, 28, ...
    list->grid()->selectRow(3);
    list->KarRefresh(true);
    EXPECT_EQ(list->KarCurrentText(0), QStringLiteral("27"));
    EXPECT_EQ(marked(), QStringList{"27"});
    EXPECT_EQ(list->selection().keys().size(), 1);

    // The record went: the first row is current and marked.
    d.execute("DELETE FROM kvkor WHERE Indrko = 1 AND Numer = '27'");
    list->KarRefresh(true);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(marked(), QStringList{"30"});
    // A filter that leaves no row: nothing is current.
    list->typed = "nic takiego*";
    list->KarRefresh(true);
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_TRUE(marked().isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ListWindowTest, SumsAreRightWhileTheWindowIsNotOnTheScreen)
{
    list->hide();
    list->KarSumuj(true);
    EXPECT_TRUE(list->sumsVisible());
    EXPECT_EQ(list->sumsRow()->text(0), QStringLiteral("30"));
    list->typed = "Oferta*";
    list->KarRefresh(true);
    EXPECT_EQ(list->sumsRow()->text(0), QStringLiteral("15"));
    list->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(list->sumsRow()->isVisible());
    EXPECT_EQ(list->sumsRow()->text(0), QStringLiteral("15"));
    list->KarSumuj(false);
    EXPECT_FALSE(list->sumsVisible());
}

// A long list is counted in the background once its first screen is painted: started before, the
// count takes the processor from that screen's drawing on a busy machine.
TEST_F(ListWindowTest, ALongListIsCountedOnceItsFirstScreenIsPainted)
{
    grid::ListModel &model = *list->model();
    test::CountGates gates;
    model.setCountGate(gates.gate());
    // The count held at its gate is let go whatever the test finds.
    const struct Release {
        test::CountGates &gates;
        grid::ListModel &model;
        ~Release()
        {
            gates.open(0);
            test::waitFor([this] { return !model.countRunning(); });
        }
    } release{gates, model};
    model.setCountLaterFrom(10);  // thirty entries are a long list
    struct PaintWatch : QObject {
        grid::ListModel *model = nullptr;
        QList<bool> countingWhenPainted;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                countingWhenPainted << model->countRunning();
            return false;
        }
    } watch;
    watch.model = &model;
    list->grid()->viewport()->installEventFilter(&watch);

    list->KarRefresh(true);
    ASSERT_TRUE(model.countPending());
    ASSERT_TRUE(test::waitFor([&] { return !watch.countingWhenPainted.isEmpty() && model.countRunning(); }));
    EXPECT_FALSE(watch.countingWhenPainted.first());
    list->grid()->viewport()->removeEventFilter(&watch);
    gates.open(0);
    ASSERT_TRUE(test::waitFor([&] { return !model.countPending(); }));
    EXPECT_EQ(model.totalCount(), 30);
}

TEST_F(ListWindowTest, RightClickAsksForThePopupWithTheListState)
{
    list->viewOnly = {3};
    list->headerClicked(0, false);
    list->grid()->scrollToTop();
    const QPoint onThirdRow(10, list->grid()->rowViewportPosition(2) + 2);
    list->showPopup(onThirdRow);
    ASSERT_EQ(popup.requests.size(), 1);
    const shell::ListPopupRequest &r = popup.requests.first();
    EXPECT_EQ(r.listKind, QStringLiteral("kardok"));
    EXPECT_EQ(r.windowName, QStringLiteral("karKVKOR"));
    EXPECT_EQ(r.currentScreenLine, 2);
    EXPECT_TRUE(r.workingRegister);
    ASSERT_EQ(r.registers.size(), 1);  // register 3 is view-only for the user
    EXPECT_EQ(r.registers.first().nazwa, QStringLiteral("Rejestr 2"));
    EXPECT_EQ(list->KarCurrentText(0), QStringLiteral("28"));
    // The row under the pointer is the one highlighted, the row the pop-up acts on; a right click
    // on one of several marked rows keeps them marked, on any other row marks that row alone.
    const auto highlighted = [this] {
        QList<int> rows;
        for (const QModelIndex &index : list->grid()->selectionModel()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    EXPECT_EQ(highlighted(), QList<int>({2}));
    const auto onRow = [this](int row) { return QPoint(10, list->grid()->rowViewportPosition(row) + 2); };
    for (int row = 3; row <= 5; ++row)
        list->grid()->selectionModel()->select(list->grid()->model()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->showPopup(onRow(4));
    EXPECT_EQ(list->currentRow(), 4);
    EXPECT_EQ(highlighted(), QList<int>({2, 3, 4, 5}));
    list->showPopup(onRow(7));
    EXPECT_EQ(list->currentRow(), 7);
    EXPECT_EQ(highlighted(), QList<int>({7}));
    EXPECT_TRUE(popup.requests.last().hasSelection);
    // Below the last row of a short list the current row stays.
    list->typed = "Oferta 1";
    list->KarRefresh(true);
    list->setCurrentRow(0);
    list->showPopup(QPoint(10, list->grid()->viewport()->height() - 2));
    EXPECT_EQ(popup.requests.size(), 4);
    EXPECT_EQ(list->currentRow(), 0);
}

}  // namespace
}  // namespace kv::lists

namespace kv::lists {
namespace {

TEST_F(ListWindowTest, SumsRowStandsUnderTheColumnsAndGrowsOnlyForItsScrollBar)
{
    list->KarSumuj(true);
    QCoreApplication::processEvents();
    QTableWidget *cells = list->sumsRow()->cells();
    // The cells start where the grid's columns start and take their widths; none under a hidden one.
    EXPECT_EQ(cells->viewport()->mapTo(list.get(), QPoint(cells->columnWidth(0), 0)).x(),
              list->grid()->viewport()->mapTo(list.get(), QPoint(0, 0)).x());
    EXPECT_EQ(cells->columnWidth(1), list->grid()->columnWidth(0));
    EXPECT_EQ(cells->columnWidth(5), 0);
    const int low = list->sumsRow()->height();
    EXPECT_EQ(cells->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // One wide column: the columns no longer fit, the row makes room for its scroll bar, which
    // moves the grid.
    list->grid()->setColumnWidth(2, 900);
    EXPECT_EQ(cells->columnWidth(3), 900);
    EXPECT_GT(list->sumsRow()->height(), low);
    EXPECT_EQ(list->grid()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCoreApplication::processEvents();
    cells->horizontalScrollBar()->setValue(200);
    EXPECT_EQ(list->grid()->horizontalScrollBar()->value(), 200);
    // Off again: the grid scrolls by itself.
    list->KarSumuj(false);
    EXPECT_EQ(list->grid()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

}  // namespace
}  // namespace kv::lists
