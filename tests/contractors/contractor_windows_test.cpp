#include "contractors/contractor_windows.h"

#include "core/core_fixture.h"
#include "platform/db/database.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/twips.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "shell/editors.h"
#include "support/count_gates.h"
#include "support/test_dirs.h"
#include "support/keys.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QKeyEvent>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace kv::contractors {
namespace {

// An editor that notes what it was asked to show.
class FakeEditor : public QWidget, public shell::RecordEditor {
public:
    bool closeWithQuestion() override { return close(); }
    bool openRecord(shell::EditorMode mode, qint32 id, QWidget *, QWidget *) override
    {
        opened << (mode == shell::EditorMode::New ? 0 : id);
        show();
        return true;
    }
    QList<qint32> opened;
};

class ContractorReceiver : public shell::PickerReceiver {
public:
    void WpiszSWKON(qint32 indkon) override { received << indkon; }
    QList<qint32> received;
};

// Five contractors of group "Stali": Acme (NIP 5210001), Beta, Gamma (inactive), Delta, Omega.
class ContractorWindowsTest : public ::testing::Test {
protected:
    ContractorWindowsTest()
    {
        schema::createDatabase(dir.file("firma.kvb"));
        d.open(dir.file("firma.kvb"));
        d.setCatalog(&schema::catalog());
        d.execute("INSERT INTO swgko (Indgko, Nazwa) VALUES (1, 'Stali')");
        const char *names[] = {"Acme", "Beta", "Gamma", "Delta", "Omega"};
        for (int i = 0; i < 5; ++i)
            d.execute("INSERT INTO swkon (indkon, nazwa, NumIde, Aktywny, Indgko, Indoso, Datazap) "
                      "VALUES (?, ?, ?, ?, 1, 'AD', '2026-01-01 10:00:00')",
                      {i + 1, QString::fromUtf8(names[i]), i == 0 ? QVariant(QString("5210001")) : QVariant(),
                       i == 2 ? 0 : -1});
        env.list.database = &d;
        env.list.dialogs = &dialogs;
        env.list.errorShow = [this](const QString &procedure) { errors << procedure; };
        env.list.readOption = [this](const QString &name, const QString &fallback) { return options.value(name, fallback); };
        env.list.saveOption = [this](const QString &name, const QString &value) { options[name] = value; };
        env.list.filterStatus = [this](const QString &name, QWidget *) { status = name; };
        env.dialogs = &dialogs;
        env.readOnly = [this] { return viewOnly; };
        env.userSymbol = [] { return QString("AD"); };
        env.window = [this](const QString &name, QWidget *) -> QWidget * { return name == "dokSWKON" ? &editor : nullptr; };
    }

    std::unique_ptr<karSWKON> makeList()
    {
        auto list = std::make_unique<karSWKON>(env);
        list->resize(900, 300);
        list->show();
        QCoreApplication::processEvents();
        return list;
    }

    // The column of the contractor's name: the list and the picker order their columns apart.
    static int nameColumn(const lists::ListWindow &window)
    {
        const QList<grid::ListColumn> &columns = window.model()->query().columns;
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (columns.at(i).caption == "Nazwa kontrahenta")
                return int(i);
        return -1;
    }

    static QStringList names(const lists::ListWindow &window)
    {
        QStringList out;
        for (int r = 0; r < window.model()->rowCount(); ++r)
            out << window.model()->value(r, nameColumn(window)).toString();
        return out;
    }

    static QString current(const lists::ListWindow &window)
    {
        return window.currentRow() < 0 ? QString() : window.model()->value(window.currentRow(), nameColumn(window)).toString();
    }

    test::TempDir dir;
    db::Database d;
    ui::ScriptedDialogs dialogs;
    test::RecordingPresenter reports;
    core::ErrorPresenterOverride presenter{reports};
    ContractorEnvironment env;
    QStringList errors;
    QMap<QString, QString> options;
    QString status;
    bool viewOnly = false;
    FakeEditor editor;
};

TEST_F(ContractorWindowsTest, FilterBarAndSavedFilter)
{
    auto list = makeList();
    EXPECT_EQ(names(*list), QStringList({"Acme", "Beta", "Gamma", "Delta", "Omega"}));

    list->nameBox()->setText("521");
    key(list->nameBox(), Qt::Key_Return);
    EXPECT_EQ(names(*list), QStringList{"Acme"});
    EXPECT_EQ(list->FiltrOpis(), "NIP = 521; ");

    // A saved filter is kept by a header click's requery and dropped by "Wybierz".
    list->nameBox()->clear();
    list->KarRefresh(true, {"swkon.nazwa LIKE ?", {"%a"}}, {}, " Na a", "Kończące się na a");
    EXPECT_EQ(names(*list), QStringList({"Acme", "Beta", "Gamma", "Delta", "Omega"}).filter(QRegularExpression("a$")));
    EXPECT_EQ(status, "Kończące się na a");
    list->headerClicked(6, false);
    EXPECT_EQ(names(*list), QStringList({"Beta", "Delta", "Gamma", "Omega"}));
    EXPECT_EQ(status, "Kończące się na a");
    list->Wybierz();
    EXPECT_EQ(names(*list).size(), 5);
    EXPECT_EQ(status, QString());
    EXPECT_EQ(list->FiltrOpis(), QString());
}

TEST_F(ContractorWindowsTest, DeleteMovesToTheNeighbourAndAsksFirst)
{
    auto list = makeList();
    list->setCurrentRow(1);  // Beta
    dialogs.queue(ui::Button::No);
    list->cmdUsun_Click();
    EXPECT_EQ(names(*list).size(), 5);
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::No);

    dialogs.queue(ui::Button::Yes);
    list->cmdUsun_Click();
    EXPECT_EQ(names(*list), QStringList({"Acme", "Gamma", "Delta", "Omega"}));
    EXPECT_EQ(current(*list), "Gamma");

    list->setCurrentRow(3);  // the last: the previous row takes its place
    dialogs.queue(ui::Button::Yes);
    key(list->grid(), Qt::Key_Delete);
    EXPECT_EQ(current(*list), "Delta");

    // A contractor a document names stays.
    d.execute("PRAGMA foreign_keys = OFF");
    d.execute("INSERT INTO fadok (Indrsp, Numer, indkon) VALUES (1, 'F/1', 1)");
    list->setCurrentRow(0);
    dialogs.queue(ui::Button::Yes);
    list->cmdUsun_Click();
    EXPECT_EQ(dialogs.last().text, "Kontrahent: Acme występuje w dokumentach i nie może zostać usunięty.");
    EXPECT_EQ(names(*list), QStringList({"Acme", "Gamma", "Delta"}));
    EXPECT_TRUE(errors.isEmpty());
}

// "Popraw" of a contractor another desk deleted since the list read it opens no empty form: the
// user is told, and the list shows the contractors as stored; one still stored opens.
TEST_F(ContractorWindowsTest, EditOpensOnlyAContractorStillStored)
{
    db::Database desk;
    desk.open(dir.file("firma.kvb"));
    auto list = makeList();
    list->setCurrentRow(1);  // Beta
    desk.execute("DELETE FROM swkon WHERE indkon = 2");
    list->cmdPopraw_Click();
    EXPECT_TRUE(editor.opened.isEmpty());
    EXPECT_EQ(dialogs.last().text, "Kontrahent nr 2 został usunięty (przez innego użytkownika lub w innym oknie) po odczytaniu "
                                   "listy. Nic nie zostało otwarte. Lista pokazuje teraz kontrahentów takich, jacy są "
                                   "zapisani.");
    EXPECT_EQ(names(*list), QStringList({"Acme", "Gamma", "Delta", "Omega"}));
    list->setCurrentRow(0);
    list->cmdPopraw_Click();
    EXPECT_EQ(editor.opened, QList<qint32>{1});
    EXPECT_TRUE(errors.isEmpty());
}

// Another desk renames the contractor the list shows, saves it while the question waits, deletes
// it, or holds the write lock: the question names the contractor as stored, the delete removes
// only the contractor asked about, as asked about, the user is told what happened and the list
// shows the rows as they stand, and the lock offers "Ponów".
TEST_F(ContractorWindowsTest, DeleteNamesAndRemovesOnlyTheStoredContractorAskedAbout)
{
    db::Database desk;
    desk.open(dir.file("firma.kvb"));
    auto list = makeList();
    list->setCurrentRow(1);  // Beta
    desk.execute("UPDATE swkon SET nazwa = 'Beta Sp. z o.o.', Datazap = '2026-01-02 10:00:00' WHERE indkon = 2");
    dialogs.onShown([&desk](const ui::ScriptedDialogs::Shown &shown) {
        if (shown.buttons == ui::Buttons::YesNo)
            desk.execute("UPDATE swkon SET Telefon = '123' WHERE indkon = 2");
    });
    dialogs.queue(ui::Button::Yes);
    list->cmdUsun_Click();
    ASSERT_GE(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown().at(dialogs.shown().size() - 2).text,
              "Kontrahent: Beta Sp. z o.o. zostanie usunięty. Usunąć kontrahenta?");
    EXPECT_EQ(dialogs.last().text, "Kontrahent nr 2 został zapisany przez innego użytkownika po odczytaniu listy. Nic nie "
                                   "zostało usunięte. Lista pokazuje teraz kontrahentów takich, jacy są zapisani.");
    EXPECT_EQ(names(*list), QStringList({"Acme", "Beta Sp. z o.o.", "Gamma", "Delta", "Omega"}));
    EXPECT_EQ(current(*list), "Beta Sp. z o.o.");
    dialogs.onShown([](const ui::ScriptedDialogs::Shown &) {});

    // Deleted by the other desk: nothing is asked, and the list loses the row.
    list->setCurrentRow(2);  // Gamma
    desk.execute("DELETE FROM swkon WHERE indkon = 3");
    const qsizetype shown = dialogs.shown().size();
    list->cmdUsun_Click();
    EXPECT_EQ(dialogs.shown().size(), shown + 1);
    EXPECT_EQ(dialogs.last().text, "Kontrahent nr 3 został usunięty (przez innego użytkownika lub w innym oknie) po "
                                   "odczytaniu listy. Nic nie zostało usunięte. Lista pokazuje teraz kontrahentów takich, "
                                   "jacy są zapisani.");
    EXPECT_EQ(names(*list), QStringList({"Acme", "Beta Sp. z o.o.", "Delta", "Omega"}));

    // The other desk's write lock: "Anuluj" deletes nothing and reports no error.
    d.setBusyTimeout(50);
    desk.execute("BEGIN IMMEDIATE");
    list->setCurrentRow(3);  // Omega
    dialogs.queue(ui::Button::Yes);
    dialogs.queue(ui::Button::Cancel);
    list->cmdUsun_Click();
    desk.execute("ROLLBACK");
    EXPECT_EQ(dialogs.last().buttons, ui::Buttons::RetryCancel);
    EXPECT_TRUE(dialogs.last().text.startsWith(u"Dane są zablokowane przez innego użytkownika."));
    EXPECT_EQ(names(*list).size(), 4);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(reports.procedures().isEmpty());
}

TEST_F(ContractorWindowsTest, ViewOnlyUserMayOnlyLook)
{
    viewOnly = true;
    auto list = makeList();
    EXPECT_FALSE(list->newButton()->isEnabled());
    EXPECT_FALSE(list->editButton()->isEnabled());
    EXPECT_FALSE(list->deleteButton()->isEnabled());
    list->setCurrentRow(0);
    key(list->grid(), Qt::Key_Delete);
    key(list->grid(), Qt::Key_Insert);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(names(*list).size(), 5);
    // Viewing a contractor stays possible.
    key(list->grid(), Qt::Key_F4);
    EXPECT_EQ(editor.opened, QList<qint32>{1});
}

TEST_F(ContractorWindowsTest, PickerOffersActiveContractorsAndHandsOver)
{
    viewOnly = true;  // pickers still hand over
    dajSWKON picker(env);
    ContractorReceiver receiver;
    picker.setParentWindow(&receiver);
    picker.show();
    EXPECT_EQ(names(picker), QStringList({"Acme", "Beta", "Delta", "Omega"}));

    picker.setCurrentRow(1);
    picker.KarSetRow(3);  // inactive: not offered, the current row stays
    EXPECT_EQ(current(picker), "Beta");

    // A row made inactive since the list was read is not handed over.
    d.execute("UPDATE swkon SET Aktywny = 0 WHERE indkon = 2");
    picker.Wpisz();
    EXPECT_TRUE(receiver.received.isEmpty());
    EXPECT_EQ(names(picker), QStringList({"Acme", "Delta", "Omega"}));

    picker.nameBox()->setText("Om");
    picker.Wybierz();
    EXPECT_EQ(current(picker), "Omega");
    key(picker.grid(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(receiver.received, QList<qint32>{5});
    EXPECT_FALSE(picker.isVisible());
    // Filter kept for the next opening; an empty list hands nothing over.
    EXPECT_EQ(picker.nameBox()->text(), "Om");
    picker.nameBox()->setText("Zzz");
    picker.Wybierz();
    picker.Wpisz();
    EXPECT_EQ(receiver.received.size(), 1);
}

// The picker stays loaded between requests with its filter, current row, place and size, and
// reads its list again for each new request and at F5 wherever the focus is: contractors another
// user added since are offered.
TEST_F(ContractorWindowsTest, KeptPickerReadsItsListAgainForEachRequestAndAtF5)
{
    const auto addInAnotherProgram = [this](int id, const char *name) {
        QProcess other;
        other.start(QStringLiteral(KV_OTHER_USER),
                    {dir.file("firma.kvb"), QStringLiteral("INSERT INTO swkon (indkon, nazwa, Aktywny, Indgko, Indoso, Datazap) "
                                                           "VALUES (%1, '%2', -1, 1, 'JK', '2026-12-16 10:00:00')")
                                                .arg(id)
                                                .arg(QString::fromUtf8(name))});
        ASSERT_TRUE(other.waitForFinished(60000));
        ASSERT_EQ(other.readAllStandardOutput().trimmed(), QByteArray("done"));
    };
    dajSWKON picker(env);
    ContractorReceiver first;
    picker.setParentWindow(&first);
    picker.show();
    picker.setGeometry(120, 80, 700, 500);
    picker.nameBox()->setText("O");
    picker.Wybierz();
    ASSERT_EQ(names(picker), QStringList({"Omega"}));
    picker.Wpisz();
    ASSERT_EQ(first.received, QList<qint32>{5});
    const QRect stood = picker.geometry();

    ASSERT_NO_FATAL_FAILURE(addInAnotherProgram(6, "Opal"));
    ASSERT_NO_FATAL_FAILURE(addInAnotherProgram(7, "Zeta"));
    ContractorReceiver second;
    picker.setParentWindow(&second);
    picker.show();
    EXPECT_EQ(names(picker), QStringList({"Omega", "Opal"}));
    EXPECT_EQ(current(picker), "Omega");
    EXPECT_EQ(picker.nameBox()->text(), "O");
    EXPECT_EQ(picker.geometry(), stood);

    ASSERT_NO_FATAL_FAILURE(addInAnotherProgram(8, "Orzeł"));
    key(picker.nameBox(), Qt::Key_F5);
    EXPECT_EQ(names(picker), QStringList({"Omega", "Opal", "Orzeł"}));
    EXPECT_EQ(current(picker), "Omega");
    picker.setCurrentRow(1);
    ASSERT_NO_FATAL_FAILURE(addInAnotherProgram(9, "Ołtarz"));
    key(picker.grid(), Qt::Key_F5);
    EXPECT_EQ(names(picker), QStringList({"Omega", "Opal", "Orzeł", "Ołtarz"}));
    EXPECT_EQ(current(picker), "Opal");
    picker.Wpisz();
    EXPECT_EQ(second.received, QList<qint32>{6});
}

// A long list is shown at once with an upper bound of its rows (here every contractor, inactive
// ones too) until its count comes from the background. Opened on a contractor deep in it, or asked
// again with one current there, the picker marks that contractor from the first screen and hands
// it over, with no count delivered in between.
TEST_F(ContractorWindowsTest, PickerMarksAndHandsOverTheAskedContractorBeforeTheListIsCounted)
{
    d.execute("WITH RECURSIVE s(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM s WHERE i < 60) "
              "INSERT INTO swkon (indkon, nazwa, Aktywny, Indgko, Indoso, Datazap) "
              "SELECT i, 'Firma ' || i, CASE WHEN i % 4 = 0 THEN 0 ELSE -1 END, 1, 'AD', '2026-01-01 10:00:00' FROM s");
    dajSWKON picker(env);
    picker.model()->setPageSize(3);
    picker.model()->setCountLaterFrom(10);
    ContractorReceiver receiver;
    picker.setParentWindow(&receiver);
    picker.show();
    const struct {
        const char *name;
        bool askedAgain;
        qint32 contractor;
    } cases[] = {
        {"opened on a contractor", false, 55},
        {"asked again", true, 51},
    };
    for (const auto &c : cases) {
        if (c.askedAgain) {
            // The contractor made current in a list counted, then the picker asked again.
            ASSERT_TRUE(test::waitFor([&] { return !picker.model()->countPending() && !picker.model()->orderPending(); }));
            picker.KarSetRow(c.contractor);
            ASSERT_EQ(picker.model()->value(picker.currentRow(), 0).toInt(), c.contractor);
            // A contractor added since: the list is read again.
            d.execute("INSERT INTO swkon (indkon, nazwa, Aktywny, Indgko, Indoso, Datazap) "
                      "VALUES (61, 'Firma 61', -1, 1, 'AD', '2026-01-01 10:00:00')");
            picker.setParentWindow(&receiver);
        } else {
            picker.KarRefresh(true);
            picker.KarSetRow(c.contractor);
        }
        ASSERT_TRUE(picker.model()->countPending()) << c.name;
        const int row = picker.currentRow();
        EXPECT_EQ(picker.model()->value(row, 0).toInt(), c.contractor) << c.name;
        EXPECT_EQ(picker.grid()->selectionModel()->selectedRows().value(0).row(), row) << c.name;
        picker.Wpisz();
        EXPECT_EQ(receiver.received.value(receiver.received.size() - 1), c.contractor) << c.name;
        picker.show();
    }
}

TEST_F(ContractorWindowsTest, PickerWidthIsKeptOrComputedFromTheMainWindow)
{
    QMap<QString, QString> values;
    env.readValue = [&values](const QString &name, const QString &fallback) { return values.value(name, fallback); };
    env.saveValue = [&values](const QString &name, const QString &value) { values[name] = value; };
    env.mainGeometry = [] { return QRect(100, 50, 1600, 1000); };
    const struct {
        const char *stored;
        int width;
    } cases[] = {
        {"", 800},                                        // nothing kept: half the main window
        {"-5", 800},
        {"70000", 800},                                   // no 16-bit number
        {"9000", ui::twipsToPixels(9000)},
        {"32000", 1600},                                  // never wider than the main window
    };
    for (const auto &c : cases) {
        values.clear();
        if (*c.stored != 0)
            values["Wpisz kontrahenta width"] = c.stored;
        dajSWKON picker(env);
        EXPECT_EQ(picker.width(), c.width) << c.stored;
        EXPECT_EQ(picker.y(), 100);
    }
    dajSWKON picker(env);
    picker.resize(700, 500);
    picker.KarSaveParam("1");
    EXPECT_EQ(values["Wpisz kontrahenta width"], QString::number(ui::pixelsToTwips(picker.frameGeometry().width())));
    dialogs.queue(ui::Button::Ok);
    picker.KarSaveParam("0");
    EXPECT_EQ(values["Wpisz kontrahenta width"], "0");
    // The standard layout sorts by the first column descending at once and keeps that order.
    EXPECT_EQ(options["Order Wpisz kontrahenta"], "1 DESC");
    EXPECT_EQ(picker.model()->value(0, 0).toInt(), 5);
}

}  // namespace
}  // namespace kv::contractors
