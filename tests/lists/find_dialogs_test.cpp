#include "core/clock.h"
#include "lists/dlgfiltredycja.h"
#include "lists/dlgfiltrustaw.h"
#include "lists/dlgznajdz.h"
#include "lists/list_window.h"

#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvnumber.h"
#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "platform/ui/scripted_dialogs.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "shell/window_registry.h"
#include "support/statement_log.h"
#include "support/test_dirs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

namespace kv::lists {
namespace {

const QString kFiltry = QStringLiteral("SOFTWARE\\Dravik Software\\Welkar Firma\\Filtry");
const QString kSection = QStringLiteral("Korespondencja");

// A correspondence list of one register.
class TestList : public ListWindow {
public:
    TestList(ListEnvironment env, const QString &name) : ListWindow(std::move(env), name, "Korespondencja", kSection) { KarLoad(); }

protected:
    grid::ListQuery listDefinition() const override
    {
        grid::ListQuery q;
        q.from = "kvkor";
        q.columns = {{"kvkor.NumerVal", "Numer"},
                     {"kvkor.Data", "Data", "dd.MM.yyyy"},
                     {"kvkor.Nazkon", "Kontrahent"},
                     {"kvkor.Wartosc", "Wartość", "#,##0.00"},
                     {"kvkor.WymOdp", "Wymagana odpowiedź"},
                     {"kvkor.Uwagi", "Uwagi"}};
        q.columns[5].visible = false;
        q.key = {"kvkor.NumerVal", "kvkor.Numer"};
        q.conditions = {{"kvkor.Indrko = ?", {1}}};
        return q;
    }
};

class Host : public shell::WindowHost {
public:
    void showChild(QWidget *) override {}
    void activateChild(QWidget *) override {}
    QWidget *activeWindow() const override { return active; }
    QWidget *active = nullptr;
};

// 200 entries numbered 1..200: entry 5 of "ŁÓDŹ SA", 9 "Łódź Kaliska", 150 "Zakład w Łodzi" with
// a hidden remark "łódź", 7 worth 1 734,50.
class FindDialogsTest : public ::testing::Test {
protected:
    core::Clock clock;
    FindDialogsTest() : reg(dir.file("registry.json"))
    {
        schema::createDatabase(dir.file("firma.kvb"));
        d.open(dir.file("firma.kvb"));
        d.setCatalog(&schema::catalog());
        d.execute("INSERT INTO swkom (Indkom, Nazwa) VALUES (1, 'Sekretariat')");
        d.execute("INSERT INTO swrko (Indrko, nazwa, rodzaj, Roboczy, NumAuto, NumSzablon) VALUES (1, 'R', 'O', -1, -1, 'Numer')");
        for (int n = 1; n <= 200; ++n) {
            QString name = QString("Firma %1").arg(n);
            QVariant uwagi;
            if (n == 5)
                name = "ŁÓDŹ SA";
            if (n == 9)
                name = "Łódź Kaliska";
            if (n == 150)
                uwagi = QString("łódź");
            d.execute("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Indoso, Datazap, Nazkon, Wartosc, Uwagi, WymOdp) "
                      "VALUES (1, ?, '2026-12-01', 2026, 12, 1, 'AD', '2026-12-01 10:00:00', ?, ?, ?, ?)",
                      {QString::number(n), name, n == 7 ? 17345000 : n * 10000, uwagi, n % 10 == 0 ? -1 : 0});
        }
        ListEnvironment le;
        le.database = &d;
        le.dialogs = &dialogs;
        le.errorShow = [this](const QString &p) { errors << p; };
        list = std::make_unique<TestList>(le, "karKVKOR");
        windows.setHost(&host);
        windows.add("karKVKOR", list.get(), "kartoteka");
        host.active = list.get();

        env.windows = &windows;
        env.database = &d;
        env.catalog = d.catalog();
        env.dialogs = &dialogs;
        env.registry = &reg;
        env.filtersKey = kFiltry;
        env.errorShow = [this](const QString &p) { errors << p; };
        clock.setMoment(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
        env.clock = &clock;
        env.readOption = [this](const QString &n, const QString &f) { return options.value(n, f); };
        env.saveOption = [this](const QString &n, const QString &v) { options[n] = v; };
    }

    QStringList selectedNumbers() const
    {
        QStringList out;
        for (const QVariantList &key : list->selection().keys())
            out << key.at(1).toString();
        return out;
    }
    QString currentNumber() const { return list->model()->value(list->currentRow(), 0).toString(); }
    qint64 listed() const { return list->model()->totalCount(); }

    test::TempDir dir;
    db::Database d;
    settings::Registry reg;
    ui::ScriptedDialogs dialogs;
    shell::WindowRegistry windows;
    Host host;
    std::unique_ptr<TestList> list;
    FindEnvironment env;
    QStringList errors;
    QMap<QString, QString> options;
};

TEST_F(FindDialogsTest, SearchGoesDownSelectingEveryMatchAndAsksAtTheEnd)
{
    dlgZnajdz dlg(env);
    ASSERT_EQ(dlg.cmbKolumna->entries().size(), 7);
    EXPECT_EQ(dlg.cmbKolumna->ItemText(), "... (wszystkie)");
    list->markCurrent(0);  // the row the user marked before searching is no match
    dlg.txtSzukaj->setText("łódź");
    dlg.findNext();
    EXPECT_EQ(currentNumber(), "5");
    dlg.findNext();
    EXPECT_EQ(currentNumber(), "9");
    dlg.findNext();  // in a hidden field, beyond the rows the grid had read
    EXPECT_EQ(currentNumber(), "150");
    EXPECT_EQ(selectedNumbers(), (QStringList{"5", "9", "150"}));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // Nothing further: the end is reached without a question; the next search asks, and No
    // leaves everything as it was.
    dlg.findNext();
    EXPECT_TRUE(dialogs.shown().isEmpty());
    dialogs.queue(ui::Button::No);
    dlg.findNext();
    ASSERT_EQ(dialogs.messages(),
              QStringList{"Osiągnięty został ostatni wiersz tabeli. Chcesz rozpocząć przesukiwanie od początku tabeli?"});
    EXPECT_EQ(dialogs.last().buttons, ui::Buttons::YesNo);
    EXPECT_EQ(selectedNumbers().size(), 3);
    // Yes starts again from the first row.
    dialogs.queue(ui::Button::Yes);
    dlg.findNext();
    EXPECT_EQ(currentNumber(), "5");

    // A search from a row the user marked since starts a new run: its match alone is marked.
    list->markCurrent(list->model()->findRow({100, "100"}));
    dlg.findNext();
    EXPECT_EQ(currentNumber(), "150");
    EXPECT_EQ(selectedNumbers(), QStringList{"150"});
}

TEST_F(FindDialogsTest, SearchComparesPlainTextsInTheChosenColumn)
{
    dlgZnajdz dlg(env);
    list->setCurrentRow(0);
    dlg.txtSzukaj->setText("1734,5");  // the amount as a plain text, not "1 734,50"
    dlg.findNext();
    EXPECT_EQ(currentNumber(), "7");

    list->setCurrentRow(0);
    dlg.cmbKolumna->setValue(0);  // "Numer" alone: "150" is found in no other field
    dlg.txtSzukaj->setText("50");
    dlg.findNext();
    EXPECT_EQ(currentNumber(), "50");
    // A row moved to by hand is examined itself.
    list->setCurrentRow(list->model()->findRow({150, "150"}));
    dlg.findNext();
    EXPECT_EQ(currentNumber(), "150");
}

// In a list sorted by a header click the search goes down the rows in their sorted order and reads
// them by their ids in the order kept for the list: no statement of it sorts the whole list for a
// page of its own, which held every other user's save as long.
TEST_F(FindDialogsTest, SearchInASortedListGoesDownItsKeptOrder)
{
    list->headerClicked(2, false);  // "Kontrahent" ascending
    ASSERT_EQ(list->order(), "3 ASC");
    list->markCurrent(0);
    dlgZnajdz dlg(env);
    dlg.txtSzukaj->setText("łódź");
    const test::StatementLog log(d);
    QStringList found;
    for (int i = 0; i < 3; ++i) {
        dlg.findNext();
        found << currentNumber();
    }
    EXPECT_EQ(found, (QStringList{"150", "9", "5"}));
    // "ŁÓDŹ SA" is the last row: the next search asks, and No leaves it there.
    dialogs.queue(ui::Button::No);
    dlg.findNext();
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(currentNumber(), "5");
    // Only the rows of a key were looked up in the list's order.
    EXPECT_EQ(log.matching("ORDER BY .* LIMIT ([2-9]|\\d\\d)", false), QStringList());
    EXPECT_TRUE(errors.isEmpty());
}

// Over a register longer than one step reads, the list shows no row while its order is read: a
// search started meanwhile waits for the rows and starts from the row made current then, the one
// current before the click, asking nothing.
TEST_F(FindDialogsTest, ASearchStartedWhileTheListAwaitsItsOrderStartsFromTheRowCurrentBefore)
{
    d.execute("WITH RECURSIVE s(n) AS (SELECT 201 UNION ALL SELECT n + 1 FROM s WHERE n < 9200) "
              "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Indoso, Datazap, Nazkon, Wartosc, WymOdp) "
              "SELECT 1, n, '2026-11-01', 2026, 11, 1, 'AD', '2026-11-01 10:00:00', 'Firma ' || n, n, 0 FROM s");
    list->KarRefresh(true);
    list->markCurrent(list->model()->findRow({9, "9"}));
    ASSERT_EQ(currentNumber(), "9");
    list->headerClicked(2, false);  // "Kontrahent" ascending
    ASSERT_TRUE(list->model()->orderPending());
    dlgZnajdz dlg(env);
    dlg.txtSzukaj->setText("łódź");
    dlg.findNext();
    EXPECT_EQ(currentNumber(), "9");
    dlg.findNext();
    EXPECT_EQ(currentNumber(), "5");
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FindDialogsTest, AnulujStopsARunningSearchWhichCannotBeStartedTwice)
{
    dlgZnajdz dlg(env);
    list->setCurrentRow(0);
    list->grid()->clearSelection();  // nothing marked before the search
    dlg.txtSzukaj->setText("nie ma takiego tekstu");
    bool buttonLive = true;
    QTimer::singleShot(0, &dlg, [&] {
        buttonLive = dlg.cmdSzukaj->isEnabled();
        EXPECT_TRUE(dlg.running());
        dlg.cmdAnuluj->click();
    });
    dlg.findNext();
    EXPECT_FALSE(buttonLive);
    EXPECT_FALSE(dlg.running());
    EXPECT_TRUE(dlg.cmdSzukaj->isEnabled());
    EXPECT_GT(list->currentRow(), 0);  // stopped on its way, at the row it had reached
    EXPECT_LT(list->currentRow(), 199);
    EXPECT_TRUE(selectedNumbers().isEmpty());
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(FindDialogsTest, QuickModeIsRememberedAndAVisiblePickerGoesFirst)
{
    {
        dlgZnajdz dlg(env);
        EXPECT_FALSE(dlg.cbUkryj->isChecked());
        dlg.cbUkryj->setChecked(true);
    }
    EXPECT_EQ(options.value("Szybkie wyszukiwanie"), "1");
    dlgZnajdz again(env);
    EXPECT_TRUE(again.cbUkryj->isChecked());

    ListEnvironment le;
    le.database = &d;
    le.dialogs = &dialogs;
    TestList picker(le, "dajKVKOR");
    windows.add("dajKVKOR", &picker, "kartoteka");
    EXPECT_EQ(chooseTarget(windows), list.get());  // not shown: the active window
    picker.show();
    EXPECT_EQ(chooseTarget(windows), &picker);
    dlgZnajdz onPicker(env);
    picker.setCurrentRow(0);
    onPicker.txtSzukaj->setText("łódź");
    onPicker.findNext();
    EXPECT_EQ(picker.model()->value(picker.currentRow(), 0).toString(), "5");
    EXPECT_EQ(list->currentRow(), 0);  // the list stays on its first row
}

TEST_F(FindDialogsTest, FilterListAppliesAStoredFilterToItsList)
{
    FilterStore store(reg, kFiltry);
    {
        dlgFiltrUstaw dlg(env);
        EXPECT_FALSE(dlg.cmdOK->isEnabled());
        EXPECT_FALSE(dlg.cmdPopraw->isEnabled());
        EXPECT_FALSE(dlg.cmdUsun->isEnabled());
        EXPECT_FALSE(dlg.applyFilter());
    }
    store.write(kSection, "Duże", {{"Wartość", ">", ">", "190.5", "kvkor.wartosc", "And"}});
    store.write(kSection, "Zepsuty", {{"Wartość", ">", ">", "0", "kvkor.wartosc) OR (1=1", "And"}});
    dlgFiltrUstaw dlg(env);
    EXPECT_EQ(dlg.lstFiltr->ItemText(), "Duże");
    EXPECT_TRUE(dlg.cmdOK->isEnabled());
    ASSERT_TRUE(dlg.applyFilter());
    EXPECT_EQ(listed(), 11);  // 7 and 191..200
    EXPECT_EQ(list->FiltrOpis(), "Wartość > 190.5; ");

    // A condition that does not fit the list is reported and nothing changes.
    dlg.lstFiltr->setValue("Zepsuty");
    EXPECT_FALSE(dlg.applyFilter());
    EXPECT_EQ(errors, QStringList{"Wybierz filtr:UtwórzFiltr"});
    EXPECT_EQ(listed(), 11);

    // "&Usuń" asks with Yes as the default and deletes the filter.
    dlg.Usun();
    EXPECT_EQ(dialogs.last().text, "Filtr: Zepsuty zostanie usunięty z listy. Usunąć filtr?");
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::Yes);
    EXPECT_EQ(store.names(kSection), QStringList{"Duże"});
}

TEST_F(FindDialogsTest, EditorStoresConditionsByTheColumnsType)
{
    dlgFiltrUstaw ustaw(env);
    ustaw.setEditorRunner([&](dlgFiltrEdycja &e) {
        EXPECT_FALSE(e.cmdZapisz->isEnabled());
        EXPECT_FALSE(e.cmbKolumna->isEnabled());
        e.txtNazwa->setText("Nowy filtr");
        e.NowyWarunek();
        e.cmbKolumna->setValue(3);  // Wartość
        e.cmbOperpor->setValue(">");
        e.numWartosc->setNumberText("12,5");
        EXPECT_TRUE(e.ZapiszWarunek());
        e.NowyWarunek();
        e.cmbOperlog->setValue("Or");
        e.cmbKolumna->setValue(4);  // yes/no: "=" at once, and no value chosen yet
        EXPECT_EQ(e.cmbOperpor->Value().toString(), "=");
        EXPECT_FALSE(e.ZapiszWarunek());
        EXPECT_EQ(dialogs.last().text, "Wprowadź dane do pola wartość.");
        e.cmbWartosc->setValue("True");
        e.NowyWarunek();  // stores the yes/no condition first
        e.cmbKolumna->setValue(2);
        e.cmbOperpor->setValue("LIKE");
        e.txtWartosc->setText("abc");
        e.NowyWarunek();  // stores the text condition; the new one stays blank
        EXPECT_FALSE(e.ZapiszFiltr());  // the blank one cannot be stored
        e.UsunWarunek();                // the blank one, which is current
        EXPECT_EQ(e.conditions().size(), 3);
    });
    ustaw.Nowy();
    EXPECT_TRUE(reg.subkeys(kFiltry + "\\" + kSection).isEmpty());  // the editor was left unsaved

    ustaw.setEditorRunner([&](dlgFiltrEdycja &e) {
        e.txtNazwa->setText("Nowy filtr");
        e.NowyWarunek();
        e.cmbKolumna->setValue(3);
        e.cmbOperpor->setValue(">");
        e.numWartosc->setNumberText("12,5");
        e.NowyWarunek();
        e.cmbOperlog->setValue("Or");
        e.cmbKolumna->setValue(4);
        e.cmbWartosc->setValue("True");
        e.NowyWarunek();
        e.cmbKolumna->setValue(2);
        e.cmbOperpor->setValue("LIKE");
        e.txtWartosc->setText("abc");
        EXPECT_TRUE(e.ZapiszFiltr());
        EXPECT_EQ(e.lstWarunek->entries().at(1).text, "2.\tlub Kolumna[Wymagana odpowiedź] = Tak");
    });
    ustaw.Nowy();
    EXPECT_EQ(ustaw.lstFiltr->ItemText(), "Nowy filtr");
    const QList<FiltrWarunek> stored = FilterStore(reg, kFiltry).read(kSection, "Nowy filtr");
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored.at(0), (FiltrWarunek{"Wartość", ">", ">", "12.5", "kvkor.wartosc", "And"}));
    EXPECT_EQ(stored.at(1), (FiltrWarunek{"Wymagana odpowiedź", "=", "=", "True", "kvkor.wymodp", "Or"}));
    EXPECT_EQ(stored.at(2), (FiltrWarunek{"Kontrahent", "LIKE", "podobna do", "'*abc*'", "kvkor.nazkon", "And"}));
    ASSERT_TRUE(ustaw.applyFilter());
    EXPECT_EQ(listed(), 189);  // above 12,50: entries 7 and 13..200; none needs an answer and holds "abc"
}

TEST_F(FindDialogsTest, EditorReplacesFiltersOnlyWhenAskedAndDeletesAnEmptiedOne)
{
    FilterStore store(reg, kFiltry);
    const FiltrWarunek a{"Numer", "=", "=", "'1'", "kvkor.numer", "And"};
    const FiltrWarunek b{"Numer", "=", "=", "'2'", "kvkor.numer", "Or"};
    store.write(kSection, "Inny", {a, b, a});
    store.write(kSection, "Mój", {b});

    dlgFiltrEdycja e(env);
    e.Odczyt("Popraw", list.get(), "Mój");
    EXPECT_EQ(e.txtNazwa->text(), "Mój");
    EXPECT_FALSE(e.cmdZapisz->isEnabled());
    EXPECT_FALSE(e.cmdDodaj->isEnabled());
    e.txtNazwa->setText("Inny");
    dialogs.queue(ui::Button::No);
    EXPECT_FALSE(e.ZapiszFiltr());
    EXPECT_EQ(dialogs.last().text, "Filtr: Inny już istnieje. Zastąpić go?");
    EXPECT_EQ(store.read(kSection, "Inny").size(), 3);
    dialogs.queue(ui::Button::Yes);
    EXPECT_TRUE(e.ZapiszFiltr());
    EXPECT_EQ(store.read(kSection, "Inny"), QList<FiltrWarunek>{b});  // replaced whole
    EXPECT_EQ(store.names(kSection), QStringList{"Inny"});          // the old name is gone

    e.txtNazwa->setText("a\\b");
    EXPECT_FALSE(e.ZapiszFiltr());
    EXPECT_EQ(store.names(kSection), QStringList{"Inny"});

    dlgFiltrEdycja emptied(env);
    emptied.Odczyt("Popraw", list.get(), "Inny");
    emptied.UsunWarunek();
    EXPECT_FALSE(emptied.ZapiszFiltr());
    EXPECT_TRUE(store.names(kSection).isEmpty());

    // "Anuluj" right after opening asks nothing; after a change it asks.
    dlgFiltrEdycja fresh(env);
    fresh.Odczyt("Nowy", list.get(), {});
    const qsizetype before = dialogs.shown().size();
    fresh.reject();
    EXPECT_EQ(dialogs.shown().size(), before);
    fresh.txtNazwa->setText("x");
    dialogs.queue(ui::Button::Cancel);
    fresh.reject();
    EXPECT_EQ(dialogs.last().text, "Dane filtra: x zostały zmienione. Zapisać zmiany?");
}

}  // namespace
}  // namespace kv::lists
