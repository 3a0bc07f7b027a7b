/*
 * Drives the purchase list karZADOK and the settlement window dokZAZAP over a small seeded
 * database. The fixture fills the tables and the working state, each window gets callbacks that
 * note its requests in lists, and a test acts by clicks, keys or the window's own methods, then
 * compares widgets, notes and stored rows. Register and month sit in the shared working state, so
 * a change made there has to be followed by RejestrChange or MonthChange on an open list. Answers
 * to questions are queued before the action that asks them. The settlement tests reuse the same
 * documents without opening the list.
 */
#include "core/clock.h"
#include "registers/purchase/dokzazap.h"
#include "registers/purchase/karzadok.h"

#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvnumber.h"
#include "platform/grid/list_model.h"
#include "platform/grid/sums_row.h"
#include "lists/dictionary_open.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include "purchase_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <memory>

namespace kv::registers::test {
namespace {

// Register 1 gets documents 1 to 40 in the month the list starts on and 41 in April; register 2
// gets a single one. The tests count on these numbers, so a document added here changes their
// expected totals.
class KarZadokTest : public ZakFixture {
protected:
    core::Clock clock;
    KarZadokTest()
    {
        // Document 12 has the plain number "12" while the others have an N in front (N1, N2 and so
        // on), so choosing by "12" finds exactly one row.
        for (int n = 1; n <= 40; ++n)
            addDocument(1, QString::number(n), {{"Numdok", n == 12 ? "12" : QString("N%1").arg(n)}});
        addDocument(1, QStringLiteral("41"), {{"Data", "2024-04-02"}, {"Miesiac", 4}});
        // Document 40 is the one with a stored rate, which the test of the rates grid looks for.
        addRate(1, QStringLiteral("40"), QStringLiteral("23"), 10000000, 2300000);
        addDocument(2, QStringLiteral("1"));
        state.setUserSource([] { return shell::WorkingUser{QStringLiteral("AD"), QStringLiteral("E+W")}; });
        choose(1);
        state.AktMiesiac = 3;
        state.AktRok = 2024;
    }
    // The list's callbacks write to errors, opened and settled, which are declared after it and
    // would be destroyed before it. Resetting the list here, ahead of all members, keeps their
    // targets alive until it is gone.
    ~KarZadokTest() override { list.reset(); }

    // Clears the register first, so that an id of 0 or less leaves every option at its default and
    // no row is looked up. An open list does not notice the change until RejestrChange is called.
    void choose(qint32 id)
    {
        shell::PurchaseRegister &z = state.ZakRejestr;
        z = {};
        z.Indrza = id;
        if (id <= 0)
            return;
        db::Recordset rs = d.openRecordset(QStringLiteral("SELECT rodzaj, StawkiVAT, termin, Dokumenty FROM swrza WHERE Indrza = ?"), {id});
        z.rodzaj = rs.field(0).toString();
        z.StawkiVAT = rs.field(1).toInt() != 0;
        z.termin = rs.field(2).toInt() != 0;
        z.Dokumenty = rs.field(3).toString();
    }

    // Builds a new list each time, which reads the tables and the working state as they are now; a
    // test sets both beforehand. The option, the right and the recorders are reached through this,
    // so they can still be changed after opening.
    void open()
    {
        lists::ListEnvironment env;
        env.database = &d;
        env.dialogs = &dialogs;
        env.errorShow = [this](const QString &procedure) { errors << procedure; };
        clock.setMoment(QDateTime(QDate(2024, 3, 20), QTime(12, 0)));
        env.clock = &clock;
        env.readOption = [this](const QString &name, const QString &fallback) { return name == u"Popraw2Click" ? popraw2Click : fallback; };
        ZakListServices s;
        s.state = &state;
        s.dialogs = &dialogs;
        s.title = QStringLiteral("Korvelin");
        s.readOnly = [](qint32 id) { return id <= 0; };
        s.editOwnOnly = [this] { return editOwnOnly; };
        s.openEditor = [this](shell::EditorMode mode, const QString &number, std::optional<qint64>) {
            opened << std::pair{mode, number};
            return true;
        };
        s.settle = [this](const QString &column, const QString &, const QString &number, const QDate &, std::optional<qint64>) {
            settled << column + u' ' + number;
        };
        // Does what the main window would do when the list asks for all months: zero means no
        // month is chosen, and MonthChange makes the list read again. The check for null covers a
        // call made while the first list is still being constructed.
        s.clearMonth = [this] {
            state.AktMiesiac = 0;
            state.AktRok = 0;
            if (list)
                list->MonthChange();
        };
        list = std::make_unique<karZADOK>(env, s);
        list->resize(1200, 500);
        list->show();
        QApplication::processEvents();
    }

    bool shown(int column) const { return !list->grid()->isColumnHidden(column); }

    shell::WorkingState state;
    std::unique_ptr<karZADOK> list;
    QStringList errors;
    QList<std::pair<shell::EditorMode, QString>> opened;
    QStringList settled;
    QString popraw2Click = QStringLiteral("1");
    bool editOwnOnly = false;
};

TEST_F(KarZadokTest, WithoutARegisterTheListIsEmptyAndOnlyNewIsOn)
{
    choose(0);
    open();
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_TRUE(list->newEnabled());
    EXPECT_FALSE(list->editEnabled());
    EXPECT_FALSE(list->findChild<QPushButton *>(QStringLiteral("cmdUsun"))->isEnabled());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(KarZadokTest, TheRegistersKindAndOptionsShowColumnsRatesAndSums)
{
    choose(2);
    open();
    for (int c : {ZakDatasprz, ZakWartNetto, ZakWartVAT})
        EXPECT_FALSE(shown(c)) << c;
    EXPECT_TRUE(list->ratesGrid()->isHidden());
    for (int c = ZakZaplacono; c <= ZakDatazaplaty; ++c)
        EXPECT_FALSE(shown(c)) << c;  // no payment terms
    list->KarSumuj(true);
    EXPECT_TRUE(list->sumsVisible());

    choose(1);
    // choose alone altered the working state; this call makes the open list follow it. Moving from
    // a register without rates to one with them also turns the sums row off.
    list->RejestrChange();
    for (int c : {ZakDatasprz, ZakWartNetto, ZakWartVAT, ZakZaplacono, ZakPoter, ZakDatazaplaty})
        EXPECT_TRUE(shown(c)) << c;
    EXPECT_FALSE(list->ratesGrid()->isHidden());
    EXPECT_FALSE(list->sumsVisible());  // rates and sums share the place under the grid
    // The register's parameters saved ("Parametry rejestru zakupów", OK) keep the sums row the
    // user turned on since.
    list->KarSumuj(true);
    // The register is the same as before, so the sums row stays, unlike at the change of register
    // above.
    list->RejestrChange();
    EXPECT_TRUE(list->sumsVisible());
    EXPECT_TRUE(list->ratesGrid()->isHidden());
    // Gives the place under the grid back to the rates, which the next checks read.
    list->KarSumuj(false);

    // The rates of the current document.
    list->setCurrentRow(list->model()->findRow({QStringLiteral("40")}));
    ASSERT_EQ(list->ratesModel()->rowCount(), 1);
    EXPECT_EQ(str(list->ratesModel()->value(0, 1).toString()), "23");

    // A kind outside the known ones draws one warning and no error. The list goes on with the
    // layout of the register shown before it.
    d.execute(QStringLiteral("UPDATE swrza SET rodzaj = 'X' WHERE Indrza = 3"));
    choose(3);
    list->RejestrChange();
    EXPECT_EQ(dialogs.messages(), QStringList{"Błędny rodzaj rejestru zakupów. Progam może działać niepoprawnie"});
    EXPECT_FALSE(list->ratesGrid()->isHidden());  // an unknown kind leaves it as it was
}

TEST_F(KarZadokTest, TheKindChooserListsTheRegistersKindsAfterEveryChange)
{
    open();
    auto *kinds = list->findChild<controls::DrvCombo *>(QStringLiteral("cmbDokum"));
    ASSERT_NE(kinds, nullptr);
    const auto codes = [kinds] {
        QStringList c;
        for (const controls::Entry &e : kinds->entries())
            c << e.code.toString();
        return c;
    };
    EXPECT_EQ(codes(), (QStringList{"FK", "FV", "RA"}));  // by name
    kinds->setValue(QStringLiteral("FV"));

    // A write to the kinds dictionary reloads the controls bound to it: the chooser still offers
    // the register's kinds, with the one chosen.
    d.execute(QStringLiteral("UPDATE swdza SET nazwa = 'Faktura' WHERE Inddok = 'FV'"));
    shell::WindowRegistry windows;
    // The refresh looks for open windows in a registry, so the list has to be entered under its
    // name for its chooser to be reached.
    windows.add(QStringLiteral("karZADOK"), list.get());
    lists::ComboRefreshBySlownik(QStringLiteral("SWDZA"), windows, state);
    // The order follows the new name: "Faktura" is shorter than the "Faktura ..." names and sorts
    // ahead of FK, so FV moves from second place to first.
    EXPECT_EQ(codes(), (QStringList{"FV", "FK", "RA"}));
    EXPECT_EQ(kinds->Value().toString(), u"FV");
    EXPECT_EQ(kinds->currentText(), u"FV");

    // The register's own kinds changed by its parameters.
    d.execute(QStringLiteral("UPDATE swrza SET Dokumenty = 'RA;' WHERE Indrza = 1"));
    // Copies the changed list of kinds into the working state before the list is told. FV, still
    // chosen, is no longer among them, so the chooser falls back to "...".
    choose(1);
    list->RejestrChange();
    EXPECT_EQ(codes(), QStringList{"RA"});
    EXPECT_EQ(kinds->currentText(), u"...");
    // The list belongs to the fixture and outlives this local registry, so it is taken out before
    // the registry goes.
    windows.remove(list.get());
}

TEST_F(KarZadokTest, FilterDescriptionAndTheSumsRow)
{
    open();
    list->documentField()->setText(QStringLiteral("12"));
    list->chooseButton()->click();
    EXPECT_EQ(list->model()->rowCount(), 1);
    list->KarRefresh(true, {QStringLiteral("zadok.Uwagi IS NULL"), {}}, {}, QStringLiteral("Uwagi pusta; "), QStringLiteral("Bez uwag"));
    // The description joins three sources in this order: the field above the list, the month of
    // the working state and the text passed to KarRefresh.
    EXPECT_EQ(str(list->FiltrOpis()), "Numer dokumentu = 12; Okres obliczeniowy = 3.2024; Uwagi pusta; ");

    list->KarSumuj(true);
    // In the sums row the number column holds the count of documents, not a sum. Nothing has been
    // paid, so the amount to pay equals the gross.
    EXPECT_EQ(str(list->sumsRow()->text(ZakNumer)), "1");
    EXPECT_EQ(str(list->sumsRow()->text(ZakDotyczy)), "RAZEM");
    EXPECT_EQ(str(list->sumsRow()->text(ZakWartBrutto)), "1 230,00");
    EXPECT_EQ(str(list->sumsRow()->text(ZakDoZaplaty)), "1 230,00");
    list->documentField()->setText(QStringLiteral("nie ma"));
    list->chooseButton()->click();
    EXPECT_EQ(str(list->sumsRow()->text(ZakNumer)), "0");
    EXPECT_EQ(str(list->sumsRow()->text(ZakDotyczy)), "RAZEM");
    // With no document found the count reads "0", but the amounts are empty rather than "0,00".
    EXPECT_EQ(str(list->sumsRow()->text(ZakWartNetto)), "");
}

// The sums of a long list are read in a thread of their own: the cells stay empty until they
// come, the sums of an earlier filter never show, and a window closed meanwhile goes quietly.
TEST_F(KarZadokTest, TheSumsOfALongListComeFromTheBackground)
{
    open();
    // Makes a list of one row or more count as long, so the few documents here already take the
    // background path.
    list->model()->setCountLaterFrom(1);
    // Keeps the event loop turning, because the result of the thread reaches the cells through it.
    // It gives up after 30 seconds and then returns an empty string, which fails the comparisons
    // below.
    const auto sumsShown = [this] {
        QElapsedTimer waited;
        waited.start();
        while (list->sumsRow()->text(ZakNumer).isEmpty() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return str(list->sumsRow()->text(ZakNumer));
    };
    list->KarSumuj(true);
    // Read before any events are processed, so even a thread that has already finished cannot have
    // filled the cell yet.
    EXPECT_EQ(str(list->sumsRow()->text(ZakNumer)), "");
    const std::string every = sumsShown();
    EXPECT_NE(every, "");
    // The full count must differ from "1", or the next result could not be told from one left over
    // from this filter.
    EXPECT_NE(every, "1");

    list->documentField()->setText(QStringLiteral("12"));
    list->chooseButton()->click();
    EXPECT_EQ(str(list->sumsRow()->text(ZakNumer)), "");
    EXPECT_EQ(sumsShown(), "1");
    EXPECT_EQ(str(list->sumsRow()->text(ZakWartBrutto)), "1 230,00");

    list->documentField()->setText(QString());
    list->chooseButton()->click();
    // The list is destroyed while the sums of the whole month may still be on their way. The
    // events run afterwards would deliver a late result, which must neither touch the deleted
    // window nor report an error.
    list.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(KarZadokTest, RowRefreshKeepsTheScreenLineAndSwitchesTheMonthForAnotherMonthsDocument)
{
    open();
    list->grid()->setFocus();
    const int row = list->model()->findRow({QStringLiteral("20")});
    list->setCurrentRow(row);
    list->grid()->scrollTo(list->model()->index(row, 1));
    const int line = list->currentScreenLine();
    ASSERT_GE(line, 0);
    // The named filter is put on before the row refresh, to show later whether it survives. The
    // list is read anew here, so row and scroll position are set again afterwards.
    list->KarRefresh(true, {QStringLiteral("zadok.Uwagi IS NULL"), {}}, {}, QStringLiteral("Uwagi pusta; "), QStringLiteral("Bez uwag"));
    list->setCurrentRow(row);
    list->grid()->scrollTo(list->model()->index(row, 1));
    const int kept = list->currentScreenLine();
    // The document is in the month shown, so the cursor moves to 35 on the same screen line and
    // the filter stays.
    list->KarRefreshRow(QStringLiteral("Popraw"), QStringLiteral("35"), QDate(2024, 3, 5));
    EXPECT_EQ(str(list->KarCurrentText(ZakNumer)), "35");
    EXPECT_EQ(list->currentScreenLine(), kept);
    EXPECT_EQ(str(list->keptFilterName()), "Bez uwag");

    // Document 41 is of April while the list shows March, so the list asks for the month to be
    // cleared and drops the named filter, which could also hide the document. The command in lower
    // case works as well.
    list->KarRefreshRow(QStringLiteral("popraw"), QStringLiteral("41"), QDate(2024, 4, 2));
    EXPECT_EQ(state.AktMiesiac, 0);
    EXPECT_EQ(str(list->KarCurrentText(ZakNumer)), "41");
    EXPECT_TRUE(list->keptFilterName().isEmpty());
    EXPECT_EQ(list->model()->findRow({QStringLiteral("1")}) >= 0, true);  // every month listed
}

// Delete acts on the document the list showed, by the rules of the document as stored: one another
// desk replaced since is not deleted, nor one another user saved since the list read it, which,
// for a user who deletes only his own documents, the delete of the row read again refuses.
TEST_F(KarZadokTest, DeleteActsOnTheDocumentTheListShowedByItsStoredOwner)
{
    state.AktMiesiac = 0;
    state.AktRok = 0;
    // A second connection to the same file acts as the other desk; the open list learns nothing of
    // its writes until it reads again.
    db::Database otherDesk;
    otherDesk.open(d.path());
    // Both changes keep the number 41, so the number alone cannot tell them apart. The first
    // deletes the document and stores another under it; the second alters the same document and
    // its owner. Each leaves Numdok as FV/nowa, which is how the checks recognise it.
    const struct {
        const char *name;
        bool editOwnOnly;
        QString change;
        QString told;
        QString then;  // told by the delete of the row read again; empty: nothing more is tried
    } cases[] = {
        {"replaced", false,
         QStringLiteral("DELETE FROM zadok WHERE Indrza = 1 AND Numer = '41'; INSERT INTO zadok (Indrza, Numer, Data, Rok, Miesiac, "
                        "Inddok, Numdok, Datawyst, Indkon, Indwal, Indoso, Datazap) VALUES (1, '41', '2024-04-02', 2024, 4, 'FV', 'FV/nowa', '2024-04-01', "
                        "1, 'PLN', 'JK', '2024-04-02 09:00:00')"),
         QStringLiteral("Dokument nr 41 został usunięty (przez innego użytkownika lub w innym oknie) po odczytaniu listy, a pod "
                        "jego numerem zapisano inny dokument. Nic nie zostało usunięte. Lista pokazuje teraz dokumenty takie, "
                        "jakie są zapisane."),
         QString()},
        {"saved by another user", true,
         QStringLiteral("UPDATE zadok SET Numdok = 'FV/nowa', Indoso = 'JK', Datazap = '2024-04-02 09:00:00' "
                        "WHERE Indrza = 1 AND Numer = '41'"),
         QStringLiteral("Dokument nr 41 został zapisany przez innego użytkownika (lub w innym oknie) po odczytaniu listy. Nic nie "
                        "zostało usunięte. Lista pokazuje teraz dokumenty takie, jakie są zapisane."),
         QStringLiteral("Nie masz uprawnień do usuwania dokumentów wprowadzonych przez innych użytkowników. Usunięcie zabronione.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before leaves its own version of 41 behind, so a fresh one is stored before the
        // list is opened and reads it.
        d.execute(QStringLiteral("DELETE FROM zadok WHERE Indrza = 1 AND Numer = '41'"));
        addDocument(1, QStringLiteral("41"), {{"Data", "2024-04-02"}, {"Miesiac", 4}});
        editOwnOnly = c.editOwnOnly;
        open();
        const int row = list->model()->findRow({QStringLiteral("41")});
        list->setCurrentRow(row);
        otherDesk.executeScript(c.change);
        dialogs.clear();
        // The user agrees to the deletion, so what stops it is the comparison with the stored
        // document and not the answer.
        dialogs.queue(ui::Button::Yes);
        list->cmdUsun_Click();
        EXPECT_EQ(str(dialogs.last().text), str(c.told));
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT Numdok FROM zadok WHERE Indrza = 1 AND Numer = '41'")).toString(), u"FV/nowa");
        EXPECT_EQ(list->model()->value(list->model()->findRow({QStringLiteral("41")}), ZakNumdok).toString(), u"FV/nowa");
        if (!c.then.isEmpty()) {
            dialogs.clear();
            // The refused delete made the list read again, and it now knows JK as the owner. This
            // time the right to delete only one's own documents refuses, so no answer is queued.
            list->cmdUsun_Click();
            EXPECT_EQ(str(dialogs.last().text), str(c.then));
            EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM zadok WHERE Indrza = 1 AND Numer = '41'")).toInt(), 1);
        }
    }
}

TEST_F(KarZadokTest, DocumentCommandsOfTheListKeysAndDoubleClick)
{
    state.AktMiesiac = 0;
    state.AktRok = 0;
    d.execute(QStringLiteral("INSERT INTO swvat (Indvat, Wartosc) VALUES ('23', 23)"));
    open();
    list->setCurrentRow(list->model()->findRow({QStringLiteral("7")}));
    QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    QApplication::sendEvent(list->grid(), &f4);
    list->mnuDuplikuj_Click();
    list->cmdNowy_Click();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.at(0), (std::pair{shell::EditorMode::Edit, QStringLiteral("7")}));
    EXPECT_EQ(opened.at(1), (std::pair{shell::EditorMode::Duplicate, QStringLiteral("7")}));
    EXPECT_EQ(opened.at(2).first, shell::EditorMode::New);

    // Not the last of its year: the question, No by default, nothing deleted.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // No answer is queued here, so the question gets its default. Document 7 is still current from
    // the commands above.
    QApplication::sendEvent(list->grid(), &del);
    EXPECT_TRUE(dialogs.last().text.startsWith("Usunięty może zostać tylko ostatni dokument."));
    // The last one goes (numbers by value: the list's last row), and the row before becomes current.
    const int row = list->model()->findRow({QStringLiteral("41")});
    // Holds only if numbers are ordered by value: as text, "9" would come after "41" and be the
    // last row.
    ASSERT_EQ(row, list->model()->rowCount() - 1);
    const QString neighbour = list->model()->value(row - 1, ZakNumer).toString();
    list->setCurrentRow(row);
    dialogs.queue(ui::Button::Yes);
    list->cmdUsun_Click();
    EXPECT_EQ(list->model()->findRow({QStringLiteral("41")}), -1);
    EXPECT_EQ(list->KarCurrentText(ZakNumer), neighbour);
    // Register 1 began with 41 documents and one is gone, which also shows that the Delete key on
    // document 7 removed nothing.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM zadok WHERE Indrza = 1")).toInt(), 40);

    // With "Popraw2Click" other than "1" a double click settles on the paid columns only.
    popraw2Click = QStringLiteral("0");
    opened.clear();
    list->setCurrentRow(list->model()->findRow({QStringLiteral("7")}));
    // Emits the view's own signal for a cell of the current row, so the column alone decides what
    // the list does.
    const auto doubleClick = [this](int column) {
        Q_EMIT list->grid()->doubleClicked(list->model()->index(list->currentRow(), column));
    };
    doubleClick(ZakDoZaplaty);
    doubleClick(ZakDotyczy);
    EXPECT_EQ(settled, (QStringList{"Do zapłaty 7", "Dotyczy 7"}));
    EXPECT_TRUE(opened.isEmpty());
    popraw2Click = QStringLiteral("1");
    doubleClick(ZakDotyczy);
    EXPECT_EQ(opened.size(), 1);
}

class DokZazapTest : public KarZadokTest {
protected:
    // Opens the window as the list would. The parameters name the document and have to be set
    // before LoadSettlement reads it; the date passed here is the one refreshList hands back. The
    // user and the right are captured by value, since the callbacks outlive this call.
    std::unique_ptr<dokZAZAP> settle(const QString &number, const QString &user = QStringLiteral("AD"), bool ownOnly = false)
    {
        ZakSettlementServices s;
        s.database = &d;
        s.dialogs = &dialogs;
        s.title = QStringLiteral("Korvelin");
        s.readOnly = [](qint32) { return false; };
        s.editOwnOnly = [ownOnly] { return ownOnly; };
        s.userSymbol = [user] { return user; };
        clock.setMoment(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
        s.clock = &clock;
        s.refreshList = [this](const QString &n, const QDate &data) { refreshed << n + u' ' + data.toString(Qt::ISODate); };
        s.errorShow = [this](const QString &procedure) { errors << procedure; };
        auto w = std::make_unique<dokZAZAP>(s);
        w->setParameters({1, QStringLiteral("FV"), number, QDate(2024, 3, 5)});
        w->LoadSettlement();
        w->show();
        QApplication::processEvents();
        return w;
    }

    QStringList refreshed;
};

TEST_F(DokZazapTest, OpensOnTheDocumentAndFollowsTheBoxes)
{
    // The due date of 15 March gives the delay: 20 March, the day of the clock, makes 5 days. A
    // document without a currency is shown in PLN.
    d.execute(QStringLiteral("UPDATE zadok SET TerPlat = '2024-03-15', Indwal = NULL WHERE Numer = '7'"));
    auto w = settle(QStringLiteral("7"));
    EXPECT_EQ(str(w->numberBox()->text()), "N7");
    EXPECT_EQ(str(w->currencyBox()->text()), "PLN");
    EXPECT_EQ(str(w->kindBox()->ItemText()), "Faktura VAT");
    EXPECT_EQ(w->paymentDateBox()->date(), QDate(2024, 3, 20));
    EXPECT_FALSE(w->settleAllBox()->isChecked());
    EXPECT_EQ(str(w->remainingBox()->text()), "1 230,00");
    EXPECT_EQ(str(w->delayBox()->text()), "5");

    w->settleAllBox()->click();
    EXPECT_EQ(str(w->paidBox()->text()), "1 230,00");
    EXPECT_EQ(w->paymentDateBox()->date(), QDate(2024, 3, 20));
    // Unticking takes back both things that belong to a payment, the amount and its date.
    w->settleAllBox()->click();
    EXPECT_EQ(str(w->paidBox()->text()), "0,00");
    EXPECT_TRUE(w->paymentDateBox()->text().isEmpty());

    w->remainingBox()->setFocus();
    // The two boxes complement each other up to the gross: 1230 - 230 leaves 1000 as paid.
    w->remainingBox()->setNumberText(QStringLiteral("230,00"));
    EXPECT_EQ(str(w->paidBox()->text()), "1 000,00");
    w->paymentDateBox()->setDateText(QStringLiteral("10.03.2024"));
    EXPECT_EQ(str(w->delayBox()->text()), "-5");  // paid before the due date

    // Coming back to the window keeps what was typed.
    QEvent activate(QEvent::WindowActivate);
    // If activation loaded the document again, the paid box would return to the stored zero.
    QApplication::sendEvent(w.get(), &activate);
    EXPECT_EQ(str(w->paidBox()->text()), "1 000,00");

    w->remarksBox()->setPlainText(QStringLiteral("rata"));
    w->okButton()->click();
    EXPECT_EQ(refreshed, QStringList{"7 2024-03-05"});
    db::Recordset rs = d.openRecordset(QStringLiteral("SELECT Zaplacono, Datazaplaty, Uwagi FROM zadok WHERE Indrza = 1 AND Numer = '7'"));
    EXPECT_EQ(rs.field(0).toLongLong(), 10000000);
    EXPECT_EQ(str(rs.field(1).toString()), "2024-03-10");
    EXPECT_EQ(str(rs.field(2).toString()), "rata");
}

// The amount typed into the paid box stays when the box is left, whichever way it moves the
// "settle all" box: a part paid on a fully paid document clears it and keeps its payment date,
// and OK stores that part; an overpayment ticks it.
TEST_F(DokZazapTest, TheAmountTypedStaysWhenTheSettleAllBoxFollowsIt)
{
    // paid is in ten-thousandths, and paidOn goes into the SQL as it stands, so a date brings its
    // own quotes and NULL has none. Of 1230, a typed 1000 leaves 230 and keeps the stored date; a
    // typed 1300 leaves -70 and takes the clock's date.
    const struct {
        const char *paid;
        const char *paidOn;
        const char *typed;
        bool all;
        const char *remaining;
        const char *shownDate;
    } cases[] = {
        {"12300000", "'2024-03-10'", "1 000,00", false, "230,00", "10.03.2024"},
        {"0", "NULL", "1 300,00", true, "-70,00", "20.03.2024"},
    };
    for (const auto &c : cases) {
        d.execute(QStringLiteral("UPDATE zadok SET Zaplacono = %1, Datazaplaty = %2 WHERE Numer = '7'")
                      .arg(QLatin1StringView(c.paid), QLatin1StringView(c.paidOn)));
        auto w = settle(QStringLiteral("7"));
        w->paidBox()->setFocus();
        w->paidBox()->setNumberText(QString::fromUtf8(c.typed));
        // Leaving the box is sent as an event of its own, because that is the moment when the
        // "settle all" box follows the amount and could overwrite it.
        QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w->paidBox(), &left);
        EXPECT_EQ(str(w->paidBox()->text()), c.typed);
        EXPECT_EQ(w->settleAllBox()->isChecked(), c.all) << c.typed;
        EXPECT_EQ(str(w->remainingBox()->text()), c.remaining);
        EXPECT_EQ(str(w->paymentDateBox()->text()), c.shownDate);

        w->okButton()->click();
        EXPECT_FALSE(w->isVisible()) << c.typed;
        db::Recordset rs = d.openRecordset(QStringLiteral("SELECT Zaplacono, Datazaplaty FROM zadok WHERE Numer = '7'"));
        // Compares the stored amount with the box itself, both in raw units, so what was shown is
        // what was written.
        EXPECT_EQ(rs.field(0).toLongLong(), w->paidBox()->number()->raw()) << c.typed;
        EXPECT_EQ(QDate::fromString(rs.field(1).toString(), Qt::ISODate), w->paymentDateBox()->date()) << c.typed;
    }
}

// A document deleted since the window read it is told in the editors' words, nothing is written,
// the window closes and the list is read again; another user's document stays refused with the
// window open.
TEST_F(DokZazapTest, OkOnADeletedOrAnotherUsersDocumentWritesNothing)
{
    auto w = settle(QStringLiteral("7"));
    d.execute(QStringLiteral("DELETE FROM zadok WHERE Indrza = 1 AND Numer = '7'"));
    // The document went after the window had read it, so the save finds nothing to update. The
    // list is refreshed all the same, to let the vanished row disappear.
    w->okButton()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"Dokument nr 7 został usunięty (przez innego użytkownika lub w innym oknie) po "
                                              "otwarciu go w tym oknie. Dokumentu nie rozliczono."});
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(refreshed, QStringList{"7 2024-03-05"});

    dialogs.clear();
    d.execute(QStringLiteral("UPDATE zadok SET Indoso = 'JK' WHERE Indrza = 1 AND Numer = '8'"));
    auto other = settle(QStringLiteral("8"), QStringLiteral("AD"), true);
    // Filling in the payment is still allowed on JK's document; the refusal comes at OK, and the
    // stored amount remains 0.
    other->settleAllBox()->click();
    other->okButton()->click();
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Nie masz uprawnień do edycji dokumentów wprowadzonych przez innych użytkowników. Zapis zabroniony."});
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Zaplacono FROM zadok WHERE Indrza = 1 AND Numer = '8'")).toLongLong(), 0);
    EXPECT_TRUE(other->isVisible());
}

}  // namespace
}  // namespace kv::registers::test
