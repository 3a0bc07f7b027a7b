/*
 * Exercises the state the main window works in: the active month, one active register for each
 * area and the commands the current user may use. Tests write rows to a fresh database, pick an
 * entry in a fake chooser and call the matching state method, which reads the choice, loads the
 * row and notifies the open windows found in the registry. Picking an entry changes nothing by
 * itself; a call such as periodChanged() or ZmianaKorRejestr() has to follow. Fake windows count
 * the notices, and a fake editor accepts or refuses its closing question as told. The last tests
 * drive the window registry without any state, through KarOpen, FormFind and FormCloseAll.
 */
#include "shell/working_state.h"

#include "core/base_db.h"
#include "core/command_states.h"
#include "platform/db/database.h"
#include "schema/structure.h"
#include "shell/editors.h"
#include "shell/kartoteka.h"
#include "shell/register_guards.h"
#include "shell/window_registry.h"

#include "core/core_fixture.h"
#include "support/text.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace kv;
using namespace kv::shell;

namespace {


// A cool-bar combo: entries of a code and a text, one chosen.
class FakeChooser final : public Chooser {
public:
    // The choice goes together with the entries; otherwise current could point past the end of the
    // list and value() would read there.
    void clear() override
    {
        entries.clear();
        current = -1;
    }
    void addEntry(const QString &code, const QString &text) override { entries.append({code, text}); }
    // An empty result has two meanings: nothing is chosen, or the chosen entry has an empty code,
    // as the first entry of the month chooser does.
    QString value() const override { return current >= 0 ? entries.at(current).first : QString(); }
    // An unknown code leaves nothing chosen: with the entries "1" and "3", setValue("2") ends with
    // current at -1. The loop runs on after a match, so of two equal codes the later one is taken.
    void setValue(const QString &code) override
    {
        current = -1;
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entries.at(i).first == code)
                current = int(i);
    }
    QStringList texts() const
    {
        QStringList list;
        for (const auto &entry : entries)
            list.append(entry.second);
        return list;
    }
    QStringList codes() const override
    {
        QStringList list;
        for (const auto &entry : entries)
            list.append(entry.first);
        return list;
    }

    QList<std::pair<QString, QString>> entries;
    // Index into entries, or -1 for none. Entries are appended at the end, so adding one does not
    // shift the choice.
    int current = -1;
};

// A list window that counts the notices it receives.
class FakeList final : public QWidget, public Kartoteka {
public:
    void MonthChange() override { ++months; }
    void RejestrChange() override { ++registers; }
    int months = 0;
    int registers = 0;
};

// An editor whose save question is answered as the test says: "Cancel" keeps it open.
class FakeEditor final : public QWidget, public DocumentEditor {
public:
    // close() sends a QCloseEvent to closeEvent() below and returns true only if the event was
    // accepted, so answerClose decides the result here.
    bool closeWithQuestion() override { return close(); }
    void RejestrChange() override { ++registers; }
    // The question is counted before it is answered, so refusals count too: one refusal and one
    // accepted close make 2. Visibility has to be read at this point, because an accepted close
    // hides the widget straight afterwards.
    void closeEvent(QCloseEvent *event) override
    {
        ++questions;
        visibleAtQuestion = isVisible();
        if (answerClose)
            event->accept();
        else
            event->ignore();
    }
    bool answerClose = true;
    bool visibleAtQuestion = false;
    int questions = 0;
    int registers = 0;
};

class FakeParams final : public QWidget, public RegisterParamsDialog {
public:
    void setNumRejestr(qint32 id) override { shown = id; }
    void RejestrChange() override { ++registers; }
    // -1 means that no id was ever passed on; 0 would not do, since that is the id the state uses
    // for no register.
    qint32 shown = -1;
    int registers = 0;
};

// A company database, the cool bar's choosers, the main window's commands and a registry of
// open windows, all the test's own.
class WorkingStateTest : public test::CoreTest {
protected:
    // The database file is created first, then opened, and only then given to the state. The
    // choosers are passed by position: correspondence, purchases, other documents, scheduler,
    // month. The user comes from a function, not a copy, so a test switches users by assigning to
    // user and calling the state again.
    WorkingStateTest()
    {
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        db.open(path);
        state.setDatabase(&db);
        state.setChoosers({&kor, &zak, &upo, &ter, &okres});
        state.setCommands(&commands);
        state.setWindows(&registry);
        state.setUserSource([this] { return user; });
        state.setOptionSource([this](const QString &name) { return session.option(name); });
    }
    // Windows made by open() have no parent, so those still registered are deleted here. A window
    // that has left the registry, such as an editor that was closed, is no longer reached by this
    // loop and has to be deleted by its test.
    ~WorkingStateTest() override
    {
        for (const LoadedWindow &entry : registry.windows())
            delete entry.window.data();
    }

    // The returned id is meant for inserts of a single row; the inserts that add several periods
    // at once ignore it.
    qint32 insert(const QString &sql, const db::Params &params = {})
    {
        db.execute(sql, params);
        return qint32(db.lastInsertId());
    }
    // Adds a correspondence register that can be loaded, because its number template is filled in.
    // Tests pass another template to get a register that counts as none. The -1 written to Poczta
    // is read back as true.
    qint32 addKor(const QString &name, const QVariant &numberTemplate = QStringLiteral("Numer"))
    {
        return insert(QStringLiteral("INSERT INTO swrko (nazwa, rodzaj, Poczta, NumAuto, NumSzablon) "
                                     "VALUES (?, 'O', -1, -1, ?)"),
                      {name, numberTemplate});
    }
    // Registers the window without showing it. The name is what finds one particular window, while
    // the tag marks it as a list window: a window opened without the tag gets no month notice.
    template <class W>
    W *open(const QString &name, const QString &tag = {})
    {
        auto *window = new W;
        registry.add(name, window, tag);
        return window;
    }

    db::Database db;
    FakeChooser kor, zak, upo, ter, okres;
    core::CommandStates commands;
    WindowRegistry registry;
    // Symbol "A" selects the private registers and the settings stored for this user. At level
    // "E+W" all the commands checked in the rights test are enabled.
    WorkingUser user{QStringLiteral("A"), QStringLiteral("E+W")};
    core::Clock clock;
    // Declared last and therefore destroyed first, while the database, choosers, commands,
    // registry and clock it was given pointers to still exist.
    WorkingState state;
};

// ---- the month ------------------------------------------------------------------------------

TEST_F(WorkingStateTest, MonthChooserListsNewestFirstAndEveryListHearsTheChoice)
{
    // The older period is written first, so the expected order has to come from sorting by year
    // and then by month: 3.2026 stands before 11.2025 although 3 is less than 11.
    insert(QStringLiteral("INSERT INTO dboko (Miesiac, Rok) VALUES (11, 2025), (3, 2026)"));
    clock.setMoment(QDateTime(QDate(2025, 11, 20), QTime(9, 0)));
    state.setClock(&clock);
    state.PoOtwarciuBazy();
    // The text pads the month to two digits and the code does not, so setValue("03.2026") would
    // find no entry.
    EXPECT_EQ(okres.texts(), (QStringList{QString(), QStringLiteral("03.2026"), QStringLiteral("11.2025")}));
    EXPECT_EQ(okres.codes(), (QStringList{QString(), QStringLiteral("3.2026"), QStringLiteral("11.2025")}));
    EXPECT_EQ(state.AktMiesiac, 11);  // first run: no month stored, today's month is defined

    auto *korList = open<FakeList>(QStringLiteral("karKVKOR"), QString::fromUtf16(kTagListWindow));
    auto *zakList = open<FakeList>(QStringLiteral("karZADOK"), QString::fromUtf16(kTagListWindow));
    // Carries no list tag and is expected to stay at 0 notices through both calls below.
    auto *untagged = open<FakeList>(QStringLiteral("frmInny"));

    okres.setValue(QStringLiteral("3.2026"));
    state.periodChanged();
    EXPECT_EQ(state.AktMiesiac, 3);
    EXPECT_EQ(state.AktRok, 2026);
    EXPECT_EQ(korList->months, 1);
    EXPECT_EQ(zakList->months, 1);

    // The same month again still reaches every list.
    state.periodChanged();
    EXPECT_EQ(korList->months, 2);
    EXPECT_EQ(zakList->months, 2);
    EXPECT_EQ(untagged->months, 0);

    // The empty entry: no month.
    okres.setValue(QString());
    state.periodChanged();
    EXPECT_EQ(state.AktMiesiac, 0);
    EXPECT_EQ(state.AktRok, 0);
}

// With no month remembered, the month chooser takes today's month, else the newest period; a
// database without periods gets its month as soon as one is added, and the lists hear of it.
TEST_F(WorkingStateTest, WithoutARememberedMonthTodaysMonthOrTheNewestPeriodIsChosen)
{
    clock.setMoment(QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
    state.setClock(&clock);
    state.PoOtwarciuBazy();
    // The table has no periods yet, so today's month, 5.2026, is not on offer and nothing can be
    // chosen.
    EXPECT_TRUE(okres.value().isEmpty());
    auto *list = open<FakeList>(QStringLiteral("karKVKOR"), QString::fromUtf16(kTagListWindow));
    insert(QStringLiteral("INSERT INTO dboko (Miesiac, Rok) VALUES (3, 2026)"));
    state.ZmianaSlownika(QStringLiteral("DBOKO"));
    // 3.2026 is the only period, so it is taken although today is in May. A month became active
    // where there was none, which is why the list is told.
    EXPECT_EQ(str(okres.value()), "3.2026");
    EXPECT_EQ(state.AktMiesiac, 3);
    EXPECT_EQ(list->months, 1);
    insert(QStringLiteral("INSERT INTO dboko (Miesiac, Rok) VALUES (5, 2026), (7, 2026)"));
    state.PoOtwarciuBazy();
    // Opening the database chooses anew: today's 5.2026 wins over the newer 7.2026 and also over
    // 3.2026, which was active a moment ago but never stored.
    EXPECT_EQ(str(okres.value()), "5.2026");
}

// Registers exist but none is remembered (a new user, a first run, the remembered one deleted):
// the first register offered is chosen and loaded, so no list opens on no register.
TEST_F(WorkingStateTest, WithoutARememberedRegisterTheFirstOfferedIsChosen)
{
    // B is written first, yet A is expected below: the first register offered is the first by
    // name, not the first created.
    const qint32 b = addKor(QStringLiteral("B-wychodząca"));
    const qint32 a = addKor(QStringLiteral("A-przychodząca"));
    insert(QStringLiteral("INSERT INTO swrte (nazwa, rodzaj, Indoso, NumSzablon) VALUES ('Spotkania', 'P', '--;', 'Numer')"));
    state.PoOtwarciuBazy();
    EXPECT_EQ(state.KorRejestr.Indrko, a);
    EXPECT_GT(state.TerRejestr.Indrte, 0);
    db.execute(QStringLiteral("DELETE FROM swrko WHERE Indrko = ?"), {a});
    // The row was deleted directly in the database, so the chooser still offers it. It has to be
    // refilled before ZmianaKorRejestr() reads it; in the other order the deleted id would be
    // read.
    state.fillCorrespondenceRegisters();
    state.ZmianaKorRejestr();
    EXPECT_EQ(state.KorRejestr.Indrko, b);
}

TEST_F(WorkingStateTest, SavedPeriodIsOfferedAtOnceAndTheChosenMonthStays)
{
    insert(QStringLiteral("INSERT INTO dboko (Miesiac, Rok) VALUES (11, 2025)"));
    state.PoOtwarciuBazy();
    okres.setValue(QStringLiteral("11.2025"));
    insert(QStringLiteral("INSERT INTO dboko (Miesiac, Rok) VALUES (3, 2026)"));
    // Refilling empties the chooser, and with it the choice, so the state has to set the choice
    // again afterwards. The newer 3.2026 goes to the top of the list without taking over.
    state.ZmianaSlownika(QStringLiteral("DBOKO"));
    EXPECT_EQ(okres.texts(), (QStringList{QString(), QStringLiteral("03.2026"), QStringLiteral("11.2025")}));
    EXPECT_EQ(str(okres.value()), "11.2025");
}

TEST_F(WorkingStateTest, StoredMonthAndRegistersAreRestoredAndStoredBack)
{
    insert(QStringLiteral("INSERT INTO dboko (Miesiac, Rok) VALUES (3, 2026), (11, 2025)"));
    const qint32 id = addKor(QStringLiteral("Przychodząca"));
    // Values are stored as text and have to be there before PoOtwarciuBazy() reads them. 11.2025
    // is older than 3.2026, so it cannot come from the rule that takes the newest period.
    core::RegParProgSave(QStringLiteral("Miesiac"), QStringLiteral("11"));
    core::RegParProgSave(QStringLiteral("Rok"), QStringLiteral("2025"));
    core::RegParProgSave(QStringLiteral("Rejestr korespondencji"), QString::number(id));
    state.PoOtwarciuBazy();
    EXPECT_EQ(str(okres.value()), "11.2025");
    EXPECT_EQ(state.AktMiesiac, 11);
    EXPECT_EQ(state.AktRok, 2025);
    EXPECT_EQ(state.KorRejestr.Indrko, id);
    EXPECT_EQ(str(state.KorRejestr.nazwa), "Przychodząca");

    // An area without a register is stored as "0", not left out, and the month is stored without
    // padding. The lists are compared item by item, so the order of the pairs counts too.
    const QList<std::pair<QString, QString>> expected = {
        {QStringLiteral("Rejestr korespondencji"), QString::number(id)},
        {QStringLiteral("Rejestr zakupow"), QStringLiteral("0")},
        {QStringLiteral("Rejestr dokumentów innych"), QStringLiteral("0")},
        {QStringLiteral("Rejestr terminarzy"), QStringLiteral("0")},
        {QStringLiteral("Miesiac"), QStringLiteral("11")},
        {QStringLiteral("Rok"), QStringLiteral("2025")},
    };
    EXPECT_EQ(state.optionsToStore(), expected);
}

// ---- the loaders ----------------------------------------------------------------------------

TEST_F(WorkingStateTest, PurchaseRegisterWithoutCurrencyTakesPln)
{
    // Indwal is NULL here: the loader fills in PLN and notes in WalutaDomyslna that the currency
    // is a default. The register after it has its own currency, so loading it must clear that flag
    // again.
    const qint32 bare = insert(QStringLiteral("INSERT INTO swrza (nazwa, rodzaj, Indwal, NumSzablon) "
                                              "VALUES ('Krajowe', 'V', NULL, 'Numer')"));
    const qint32 euro = insert(QStringLiteral("INSERT INTO swrza (nazwa, rodzaj, Indwal, NumSzablon, Dokumenty) "
                                              "VALUES ('Import', 'V', 'EUR', 'Numer', '2;5;')"));
    // Fills the choosers. Before this call zak has no entries, and setValue() would leave nothing
    // chosen.
    state.PrzywrocRejestry();

    zak.setValue(QString::number(bare));
    state.OdczytZakRejestr();
    EXPECT_EQ(state.ZakRejestr.Indrza, bare);
    EXPECT_EQ(str(state.ZakRejestr.Indwal), "PLN");
    EXPECT_TRUE(state.ZakRejestr.WalutaDomyslna);

    zak.setValue(QString::number(euro));
    state.OdczytZakRejestr();
    EXPECT_EQ(str(state.ZakRejestr.Indwal), "EUR");
    EXPECT_FALSE(state.ZakRejestr.WalutaDomyslna);
    EXPECT_EQ(str(state.ZakRejestr.Dokumenty), "2;5;");
}

TEST_F(WorkingStateTest, RegisterWithoutTemplateOrChoiceCountsAsNone)
{
    const qint32 good = addKor(QStringLiteral("Dobry"));
    const qint32 emptyTemplate = addKor(QStringLiteral("Pusty"), QString());
    const qint32 nullTemplate = addKor(QStringLiteral("Null"), QVariant());
    state.PrzywrocRejestry();
    // An entry with no row behind it, as remains when a register is deleted after its chooser was
    // filled.
    kor.addEntry(QStringLiteral("999"), QStringLiteral("Usunięty"));

    const struct {
        const char *name;
        QString choice;
    } cases[] = {
        {"empty template", QString::number(emptyTemplate)},
        {"null template", QString::number(nullTemplate)},
        {"nothing chosen", QString()},
        {"row gone", QStringLiteral("999")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with the good register loaded, so what the next load resets and what it
        // keeps can be told apart, whatever the case before left behind.
        kor.setValue(QString::number(good));
        state.OdczytKorRejestr();
        ASSERT_EQ(state.KorRejestr.Indrko, good);
        ASSERT_TRUE(state.KorRejestr.Poczta);

        kor.setValue(c.choice);
        state.OdczytKorRejestr();
        // Id 0 is how the state says that there is no register; the name and NumAuto are reset
        // with it.
        EXPECT_EQ(state.KorRejestr.Indrko, 0);
        EXPECT_TRUE(state.KorRejestr.nazwa.isEmpty());
        EXPECT_FALSE(state.KorRejestr.NumAuto);
        EXPECT_TRUE(state.KorRejestr.Poczta);  // kept from the register before
    }
    // In none of the four cases is an error reported: working without a register is an ordinary
    // state.
    EXPECT_TRUE(errors.reports.isEmpty());
}

TEST_F(WorkingStateTest, SchedulerRegisterDefaultsAndParameters)
{
    // The hours, the step and the row height are NULL, so the loader has to supply its defaults: 8
    // to 16 in steps of 1, and height 0.
    const qint32 id = insert(QStringLiteral("INSERT INTO swrte (nazwa, rodzaj, Indoso, Godzod, Godzdo, Godzodstep, "
                                            "WysWiersza, NumSzablon) VALUES ('Biuro', 'P', '--;', NULL, NULL, NULL, "
                                            "NULL, 'Numer')"));
    // The key joins a name, the register's id and the user's symbol: for id 1 and user "A" it is
    // TerPodRejestr1A. The setting thus belongs to one user in one register. No colour is stored,
    // so TerPodKolor gets its default, 1.
    core::BaseParSave(db, QStringLiteral("TerPodRejestr") + QString::number(id) + QStringLiteral("A"),
                      QStringLiteral("7"));
    state.WypelnijTerRejestry();
    ter.setValue(QString::number(id));
    state.OdczytTerRejestr();
    EXPECT_EQ(state.TerRejestr.Indrte, id);
    EXPECT_FLOAT_EQ(state.TerRejestr.Godzod, 8);
    EXPECT_FLOAT_EQ(state.TerRejestr.Godzdo, 16);
    EXPECT_FLOAT_EQ(state.TerRejestr.Godzodstep, 1);
    EXPECT_EQ(state.TerRejestr.WysWiersza, 0);
    EXPECT_EQ(state.TerRejestr.TerPodRejestr, 7);
    EXPECT_EQ(state.TerRejestr.TerPodKolor, 1);

    // No register: the background parameters keep their values.
    ter.setValue(QString());
    state.OdczytTerRejestr();
    EXPECT_EQ(state.TerRejestr.Indrte, 0);
    EXPECT_EQ(state.TerRejestr.TerPodRejestr, 7);
}

// ---- the choosers for the user ---------------------------------------------------------------

TEST_F(WorkingStateTest, PrivateSchedulerRegistersNeedTheWholeSymbol)
{
    const auto add = [this](const char *name, const char *kind, const char *users) {
        // No number template is written. A scheduler register is offered without one.
        return insert(QStringLiteral("INSERT INTO swrte (nazwa, rodzaj, Indoso) VALUES (?, ?, ?)"),
                      {QString::fromUtf8(name), QString::fromUtf8(kind), QString::fromUtf8(users)});
    };
    add("Wspólny", "P", "--;");
    add("Pana AB", "U", "AB;");
    add("Pana BA", "U", "BA;");
    // Indoso lists symbols, each closed by a semicolon, and a symbol may stand anywhere in the
    // list. It has to match from its start: a plain search for "B;" would also find "AB;" and
    // offer that register to user B.
    add("Zespół", "U", "X;A;");
    add("Pana B", "U", "B;");

    // The last case has no symbol at all. Such a user gets the common register alone, although a
    // search for just ";" would find all five lists.
    const struct {
        const char *symbol;
        QStringList registers;
    } cases[] = {
        {"A", {QStringLiteral("Wspólny"), QStringLiteral("Zespół")}},
        {"AB", {QStringLiteral("Wspólny"), QStringLiteral("Pana AB")}},
        {"B", {QStringLiteral("Wspólny"), QStringLiteral("Pana B")}},
        {"", {QStringLiteral("Wspólny")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.symbol);
        user.Indoso = QString::fromUtf8(c.symbol);
        state.WypelnijTerRejestry();
        EXPECT_EQ(ter.texts(), c.registers);
    }
}

TEST_F(WorkingStateTest, ExcludedRegistersAreNotOffered)
{
    const qint32 first = addKor(QStringLiteral("Alfa"));
    const qint32 second = addKor(QStringLiteral("Beta"));
    const qint32 third = addKor(QStringLiteral("Gamma"));
    // A stored list with a foreign entry: only whole ids count, nothing reaches the SQL text.
    core::BaseParSave(db, QStringLiteral("WYKAswrko"), QString::number(second) + QStringLiteral(",1) OR (1=1,"));
    core::RegParProgSave(QStringLiteral("Rejestr korespondencji"), QString::number(second));
    state.PrzywrocRejestry();
    // With ids 1, 2 and 3 the stored text reads "2,1) OR (1=1,". Of its parts only 2 is a whole
    // number, so register 2 is left out and 1 and 3 remain on offer.
    EXPECT_EQ(kor.codes(), (QStringList{QString::number(first), QString::number(third)}));
    EXPECT_EQ(str(kor.value()), str(QString::number(first)));  // the stored one is excluded: the first
    state.OdczytKorRejestr();
    EXPECT_EQ(state.KorRejestr.Indrko, first);

    // Another user may choose it: applying that user chooses it and the open list hears of it;
    // back to the first user, the list is told of the first register he may choose.
    auto *list = open<FakeList>(QStringLiteral("karKVKOR"), QString::fromUtf16(kTagListWindow));
    user = {QStringLiteral("B"), QStringLiteral("EDW")};
    state.afterUserSet();
    // Falling back to the first register did not replace the remembered one, so user B, who has no
    // list of exclusions, gets the second register at once.
    EXPECT_EQ(state.KorRejestr.Indrko, second);
    EXPECT_EQ(list->registers, 1);
    // The level has a D in it. afterUserSet() therefore renews the rights to commands as well as
    // the registers.
    EXPECT_FALSE(commands.isEnabled(QStringLiteral("mnuParRejestr")));
    user = {QStringLiteral("A"), QStringLiteral("E+W")};
    state.afterUserSet();
    EXPECT_EQ(state.KorRejestr.Indrko, first);
    EXPECT_EQ(list->registers, 2);
}

// ---- changing the active register -----------------------------------------------------------

TEST_F(WorkingStateTest, RegisterChangeClosesTheEditorAndTellsTheWindows)
{
    const qint32 first = addKor(QStringLiteral("Alfa"));
    const qint32 second = addKor(QStringLiteral("Beta"));
    state.PrzywrocRejestry();
    kor.setValue(QString::number(first));
    state.OdczytKorRejestr();

    auto *list = open<FakeList>(QStringLiteral("karKVKOR"), QString::fromUtf16(kTagListWindow));
    auto *otherList = open<FakeList>(QStringLiteral("karZADOK"), QString::fromUtf16(kTagListWindow));
    auto *params = open<FakeParams>(QStringLiteral("dlgParRejKor"));
    // A QPointer, because the state closes this editor: if closing destroys it, the pointer turns
    // null and does not dangle.
    QPointer<FakeEditor> editor = open<FakeEditor>(QStringLiteral("dokKVKOR"));

    // Cancel in the editor's question: nothing changes and the chooser goes back.
    editor->answerClose = false;
    kor.setValue(QString::number(second));
    // False tells the caller that the change was given up. The chooser already stands on Beta by
    // then, so it has to be set back to the register still loaded, or the screen and the state
    // would disagree.
    EXPECT_FALSE(state.ZmianaKorRejestr());
    EXPECT_EQ(str(kor.value()), str(QString::number(first)));
    EXPECT_EQ(state.KorRejestr.Indrko, first);
    EXPECT_EQ(list->registers, 0);
    EXPECT_EQ(params->registers, 0);
    EXPECT_TRUE(registry.find(QStringLiteral("dokKVKOR")) != nullptr);

    // Answered: the editor closes before the register changes, then the windows hear of it.
    editor->answerClose = true;
    kor.setValue(QString::number(second));
    EXPECT_TRUE(state.ZmianaKorRejestr());
    // One question from the refused attempt and one from this one.
    EXPECT_EQ(editor->questions, 2);
    EXPECT_EQ(registry.find(QStringLiteral("dokKVKOR")), nullptr);
    EXPECT_EQ(state.KorRejestr.Indrko, second);
    // A register change goes to the list of its own area. The purchase list carries the same tag
    // but hears nothing, whereas a month change reaches both.
    EXPECT_EQ(list->registers, 1);
    EXPECT_EQ(otherList->registers, 0);
    // The parameters dialog is given the new id as well as the notice, so it can show the register
    // that has just become active.
    EXPECT_EQ(params->shown, second);
    EXPECT_EQ(params->registers, 1);
    // The closed editor is no longer in the registry, so the fixture would not delete it. If
    // closing has already destroyed it, the pointer is null and delete does nothing.
    delete editor.data();
}

// The active purchase register is deleted while its editor holds changes and the user cancels the
// editor's question: the editor stays, but the deleted register must not become active again.
TEST_F(WorkingStateTest, DeletedRegisterDoesNotComeBackWhenTheEditorStaysOpen)
{
    const qint32 kept = insert(QStringLiteral("INSERT INTO swrza (nazwa, rodzaj, NumSzablon) VALUES ('Krajowe', 'V', 'Numer')"));
    const qint32 gone = insert(QStringLiteral("INSERT INTO swrza (nazwa, rodzaj, NumSzablon) VALUES ('Import', 'V', 'Numer')"));
    state.PrzywrocRejestry();
    zak.setValue(QString::number(gone));
    state.OdczytZakRejestr();
    auto *list = open<FakeList>(QStringLiteral("karZADOK"), QString::fromUtf16(kTagListWindow));
    QPointer<FakeEditor> editor = open<FakeEditor>(QStringLiteral("dokZADOK"));
    editor->answerClose = false;

    db.execute(QStringLiteral("DELETE FROM swrza WHERE Indrza = ?"), {gone});
    // Refills the chooser, which stops offering the deleted register. A refusal would otherwise
    // set the chooser back to the register before, but here that one is gone, so
    // ZmianaZakRejestr() goes on to the one left and returns true although the editor stays open.
    state.ZmianaSlownika(QStringLiteral("SWRZA"));
    EXPECT_TRUE(state.ZmianaZakRejestr());
    EXPECT_EQ(editor->questions, 1);
    EXPECT_FALSE(editor.isNull());
    // The chooser took the register left, and the change went on to it.
    EXPECT_EQ(state.ZakRejestr.Indrza, kept);
    EXPECT_EQ(str(zak.value()), str(QString::number(kept)));
    EXPECT_EQ(zak.codes(), QStringList{QString::number(kept)});
    EXPECT_EQ(list->registers, 1);

    // A register that still exists is chosen again when the editor stays open.
    zak.setValue(QString::number(kept));
    editor->answerClose = true;
    // The editor accepts this time and is closed, which frees its name for the second editor
    // below.
    EXPECT_TRUE(state.ZmianaZakRejestr());
    EXPECT_EQ(state.ZakRejestr.Indrza, kept);
    // Has to happen before the QPointer is given a new editor: the old one has left the registry,
    // and this is the last pointer to it here.
    delete editor.data();
    editor = open<FakeEditor>(QStringLiteral("dokZADOK"));
    editor->answerClose = false;
    zak.setValue(QString());
    // Choosing nothing is a change as well and asks the editor. The active register still exists
    // this time, so the refusal stands: the chooser goes back to it and the result is false.
    EXPECT_FALSE(state.ZmianaZakRejestr());
    EXPECT_EQ(str(zak.value()), str(QString::number(kept)));
    EXPECT_EQ(state.ZakRejestr.Indrza, kept);
}

// Another desk deletes the register this desk works in: the guard before "Nowy", "Popraw" and
// every other command that needs a register tells so and lets none go on, and the register's
// chooser no longer offers it: the register left is chosen and active, and the guard passes.
TEST_F(WorkingStateTest, ARegisterAnotherDeskDeletedIsToldAndNoLongerOffered)
{
    // A second connection to the same file. What it deletes is not announced by ZmianaSlownika(),
    // so the state can learn of it only by looking in the database.
    db::Database desk;
    desk.open(dir.file(QStringLiteral("firma.kvb")));
    // The four areas run through the same steps, so their guards are held to the same behaviour.
    // The guard lambdas capture nothing and convert to plain function pointers; active captures
    // this and needs std::function.
    const struct {
        const char *table;
        const char *key;
        const char *row;  // the columns after the name
        FakeChooser *chooser;
        bool (*guard)(WorkingState &, ui::DialogService &);
        std::function<qint32()> active;
    } cases[] = {
        {"swrko", "Indrko", "'O', 'Numer'", &kor,
         [](WorkingState &w, ui::DialogService &d) { return SprawdzKorRejestr(w, d); },
         [this] { return state.KorRejestr.Indrko; }},
        {"swrza", "Indrza", "'V', 'Numer'", &zak,
         [](WorkingState &w, ui::DialogService &d) { return SprawdzZakRejestr(w, d); },
         [this] { return state.ZakRejestr.Indrza; }},
        {"swrup", "Indrup", "'U', 'Numer'", &upo,
         [](WorkingState &w, ui::DialogService &d) { return SprawdzUpoRejestr(w, d); },
         [this] { return state.UpoRejestr.Indrup; }},
        {"swrte", "Indrte", "'P', 'Numer'", &ter,
         [](WorkingState &w, ui::DialogService &d) { return SprawdzTerRejestr(w, d); },
         [this] { return state.TerRejestr.Indrte; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        const QString columns = table == u"swrte" ? QStringLiteral("nazwa, rodzaj, NumSzablon, Indoso")
                                                  : QStringLiteral("nazwa, rodzaj, NumSzablon");
        // Scheduler registers need one more column: '--;' together with kind 'P' makes a common
        // register, offered whatever the user's symbol. The value is appended last, to match the
        // order of the columns above.
        const QString more = table == u"swrte" ? QStringLiteral(", '--;'") : QString();
        const qint32 kept = insert(QStringLiteral("INSERT INTO %1 (%2) VALUES ('Biuro', %3%4)")
                                       .arg(table, columns, QString::fromLatin1(c.row), more));
        const qint32 gone = insert(QStringLiteral("INSERT INTO %1 (%2) VALUES ('Terminarz 2', %3%4)")
                                       .arg(table, columns, QString::fromLatin1(c.row), more));
        state.PrzywrocRejestry();
        c.chooser->setValue(QString::number(gone));
        state.OdczytRejestry();
        ASSERT_EQ(c.active(), gone);
        // Clears earlier messages, so the text compared below comes from the guard alone. The
        // guard also has to pass while the row exists, or its refusal later would prove nothing.
        dialogs.clear();
        ASSERT_TRUE(c.guard(state, dialogs));

        desk.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, QString::fromLatin1(c.key)), {gone});
        // The id in memory is still set, so the guard has to look for the row itself. It returns
        // false even though another register takes over in the same call: the command was meant
        // for the deleted register and must not run on one the user did not pick. The next call
        // passes.
        EXPECT_FALSE(c.guard(state, dialogs));
        // The deleted row can no longer supply the name, so it has to come from what was read
        // before.
        EXPECT_EQ(
            str(dialogs.messages().join(u'|')),
            "Rejestr Terminarz 2 został usunięty (przez innego użytkownika lub w innym oknie). Nic nie zostało otwarte. "
            "Lista rejestrów pokazuje teraz rejestry takie, jakie są zapisane.");
        EXPECT_EQ(c.chooser->codes(), QStringList{QString::number(kept)});
        EXPECT_EQ(c.active(), kept);
        dialogs.clear();
        EXPECT_TRUE(c.guard(state, dialogs));
        EXPECT_TRUE(dialogs.messages().isEmpty());
    }
}

// A register written by its wizard or parameters dialog: the chooser offers the registers as they
// are now and keeps the chosen one.
TEST_F(WorkingStateTest, WrittenRegistersRefillTheirChooserKeepingTheChoice)
{
    const struct {
        const char *table;
        FakeChooser *chooser;
    } cases[] = {{"swrza", &zak}, {"swrup", &upo}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        const qint32 first =
            insert(QStringLiteral("INSERT INTO %1 (nazwa, rodzaj, NumSzablon) VALUES ('Pierwszy', 'V', 'Numer')").arg(table));
        state.PrzywrocRejestry();
        c.chooser->setValue(QString::number(first));
        insert(QStringLiteral("INSERT INTO %1 (nazwa, rodzaj, NumSzablon) VALUES ('Drugi', 'V', 'Numer')").arg(table));
        // By name, Drugi comes before Pierwszy, so simply taking the first entry could move the
        // choice. The refill has to look for the chosen id again.
        state.ZmianaSlownika(table);
        EXPECT_EQ(c.chooser->texts().size(), 2);
        EXPECT_TRUE(c.chooser->texts().contains(QStringLiteral("Drugi")));
        EXPECT_EQ(c.chooser->value(), QString::number(first));
    }
}

TEST_F(WorkingStateTest, OtherDocumentsEditorStaysOpenForTheNewRegister)
{
    const qint32 id = insert(QStringLiteral("INSERT INTO swrup (nazwa, rodzaj, NumSzablon) VALUES ('Umowy', 'U', 'Numer')"));
    state.PrzywrocRejestry();
    auto *editor = open<FakeEditor>(QStringLiteral("dokKVUPO"));
    auto *calendar = open<FakeList>(QStringLiteral("karKVUPO"), QString::fromUtf16(kTagListWindow));
    upo.setValue(QString::number(id));
    EXPECT_TRUE(state.ZmianaUpoRejestr());
    EXPECT_EQ(state.UpoRejestr.Indrup, id);
    // No question and one notice: this editor is told of the new register and stays open, unlike
    // the correspondence and purchase editors, which have to close before the register changes.
    EXPECT_EQ(editor->questions, 0);
    EXPECT_EQ(editor->registers, 1);
    EXPECT_EQ(calendar->registers, 1);
}

TEST_F(WorkingStateTest, AnotherUserWithAnotherSchedulerRegisterClosesTheOpenNote)
{
    // No number template is written and the register still becomes active below. A correspondence
    // register without one would count as none.
    const qint32 own = insert(QStringLiteral("INSERT INTO swrte (nazwa, rodzaj, Indoso) VALUES ('Pana A', 'U', 'A;')"));
    const qint32 common = insert(QStringLiteral("INSERT INTO swrte (nazwa, rodzaj, Indoso) VALUES ('Wspólny', 'P', '--;')"));
    core::RegParProgSave(QStringLiteral("Rejestr terminarzy"), QString::number(own));
    state.afterUserSet();
    ASSERT_EQ(state.TerRejestr.Indrte, own);
    QPointer<FakeEditor> editor = open<FakeEditor>(QStringLiteral("dokKVTER"));
    auto *calendar = open<FakeList>(QStringLiteral("karTETER"), QString::fromUtf16(kTagListWindow));

    // The same user again keeps the note open.
    state.afterUserSet();
    // The remembered register is still the active one, so nothing changes and there is no reason
    // to close the note.
    EXPECT_EQ(editor->questions, 0);

    // A user who may not see the register: the note is closed through its question first.
    user = {QStringLiteral("B"), QStringLiteral("E+W")};
    state.afterUserSet();
    // The register lists "A;" alone, so it is not offered to user B and the state has to move to
    // another one.
    EXPECT_NE(state.TerRejestr.Indrte, own);
    EXPECT_EQ(editor->questions, 1);
    EXPECT_EQ(registry.find(QStringLiteral("dokKVTER")), nullptr);
    // A single notice in all, so the earlier call for the same user told the calendar nothing.
    EXPECT_EQ(calendar->registers, 1);
    delete editor.data();

    // A register written elsewhere: the chooser shows its new name and keeps the active one.
    ter.setValue(QString::number(common));
    state.OdczytTerRejestr();
    db.execute(QStringLiteral("UPDATE swrte SET nazwa = 'Wspólny zespół' WHERE Indrte = ?"), {common});
    // The new name was written past the state. The refill finds the choice by its id, which has
    // not changed, so the text is renewed and the register stays chosen.
    state.ZmianaSlownika(QStringLiteral("swrte"));
    EXPECT_EQ(ter.texts(), QStringList{QStringLiteral("Wspólny zespół")});
    EXPECT_EQ(str(ter.value()), str(QString::number(common)));
}

// ---- rights and dictionaries ------------------------------------------------------------------

TEST_F(WorkingStateTest, LevelWithDTakesAwayTheSetUpCommandsAndAViewOnlyLevelTheRegisterWizards)
{
    // The two groups follow different rules. D takes away both; P takes away just the wizards,
    // with or without a W after it, so "P+W" keeps the set-up commands and still loses the
    // wizards.
    const struct {
        const char *level;
        bool allowed;
        bool wizards;
    } cases[] = {{"EDW", false, false}, {"E+W", true, true}, {"P+W", true, false}, {"P", true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        user.Poziom = QString::fromUtf8(c.level);
        // Reads the level from the user source anew. All cases share one set of commands, so the
        // second case also shows that commands disabled for "EDW" are enabled again.
        state.UstawUprawnienia();
        for (const char *name : {"mnuSloFormyPlat", "mnuSloGrupyKon", "mnuSloGrupyPKon", "mnuSloKomorki",
                                 "mnuSloDokZak", "mnuSloStatter", "mnuSloStawkiVAT", "mnuSloSzaUpo",
                                 "mnuSloWyrozniki", "mnuSloTerPlat", "mnuParRejestr"})
            EXPECT_EQ(commands.isEnabled(QString::fromUtf8(name)), c.allowed) << name;
        for (const char *name : {"mnuNarzKreDokzak", "mnuNarzKreKoresp", "mnuNarzKreTermin", "mnuNarzKreUpowaz"})
            EXPECT_EQ(commands.isEnabled(QString::fromUtf8(name)), c.wizards) << name;
        // These stay enabled at all four levels. mnuSloWyrozniki2 is among them while
        // mnuSloWyrozniki is in the first group, so rights have to go by the exact name.
        for (const char *name : {"mnuSloKontrah", "mnuSloPrzedstaw", "mnuSloWaluty", "mnuSloRodzNot",
                                 "mnuSloDniswiat", "mnuSloRodzPrzes", "mnuSloWyrozniki2", "mnuSloOkresy"})
            EXPECT_TRUE(commands.isEnabled(QString::fromUtf8(name))) << name;
    }
}

TEST_F(WorkingStateTest, NoteDictionariesReloadSchedulerSettingsWhileItsListIsOpen)
{
    int reloads = 0;
    // The callback holds a reference to a local counter, so it may run only while this test body
    // does.
    state.setTerminarzKeyOpen([&reloads] { ++reloads; });
    state.ZmianaSlownika(QStringLiteral("swstt"));
    // The scheduler's list is not open yet, so there is nothing to reload the settings for.
    EXPECT_EQ(reloads, 0);
    open<FakeList>(QStringLiteral("karKVTER"), QString::fromUtf16(kTagListWindow));
    state.ZmianaSlownika(QStringLiteral("swstt"));
    state.ZmianaSlownika(QStringLiteral("SWRNT"));
    state.ZmianaSlownika(QStringLiteral("swvat"));
    // Two, not three: swstt and SWRNT count, whichever letter case they are given in, and swvat is
    // not one of the note dictionaries.
    EXPECT_EQ(reloads, 2);
}

// ---- the window registry ----------------------------------------------------------------------

class WindowRegistryTest : public ::testing::Test {
protected:
    // Deletes the windows still registered. A test that takes one out with remove() becomes its
    // owner and has to delete it.
    ~WindowRegistryTest() override
    {
        for (const LoadedWindow &entry : windows.windows())
            delete entry.window.data();
    }

    WindowRegistry windows;
};

// An editor that stepped aside for a list asks its closing question in view, not hidden, when
// everything closes; it stays in view when its user keeps it.
TEST_F(WindowRegistryTest, AnEditorThatSteppedAsideIsShownBeforeItsClosingQuestion)
{
    auto *editor = new FakeEditor;
    editor->answerClose = false;
    windows.add(QStringLiteral("dokKVKOR"), editor);
    editor->show();
    // Opening a list hides the editor in view and records it in steppedAside(), from where it can
    // be brought back.
    KarOpen(windows, QStringLiteral("karKVKOR"), [] { return new FakeList; });
    ASSERT_FALSE(editor->isVisible());
    ASSERT_EQ(windows.steppedAside().size(), 1);

    EXPECT_FALSE(FormCloseAll(windows));
    EXPECT_EQ(editor->questions, 1);
    // This value was taken inside closeEvent(), so it proves that the editor was shown before the
    // question. isVisible() after the call could not tell that from being shown once it had
    // refused.
    EXPECT_TRUE(editor->visibleAtQuestion);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(windows.steppedAside().isEmpty());

    // Taken out of the registry before it is deleted, so the fixture's destructor does not meet it
    // again.
    windows.remove(editor);
    delete editor;
}

TEST_F(WindowRegistryTest, KarOpenLoadsOnceAndFormCloseAllStopsAtARefusal)
{
    int created = 0;
    const auto create = [&created]() -> QWidget * {
        ++created;
        return new FakeList;
    };
    QWidget *list = KarOpen(windows, QStringLiteral("karKVKOR"), create);
    // The second call finds the window by its name and returns it without calling create, which is
    // why created stays at 1.
    EXPECT_EQ(KarOpen(windows, QStringLiteral("karKVKOR"), create), list);
    EXPECT_EQ(created, 1);
    QWidget *found = nullptr;
    ASSERT_TRUE(FormFind(windows, QStringLiteral("karKVKOR"), found));
    EXPECT_EQ(found, list);
    // Window names are matched with their letter case, unlike the table names passed to
    // ZmianaSlownika().
    EXPECT_FALSE(FormFind(windows, QStringLiteral("karkvkor")));

    auto *editor = new FakeEditor;
    editor->answerClose = false;
    windows.add(QStringLiteral("dokKVKOR"), editor);
    // The editor refuses: closing stops there and the list stays.
    EXPECT_FALSE(FormCloseAll(windows));
    EXPECT_TRUE(FormFind(windows, QStringLiteral("karKVKOR")));

    windows.remove(editor);
    delete editor;
    EXPECT_TRUE(FormCloseAll(windows));
    // No event loop runs in this test, so a deletion put off with deleteLater() would stay
    // pending. Sending those events by hand completes it before the registry is searched.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FormFind(windows, QStringLiteral("karKVKOR")));
}

}  // namespace
