/*
 * Checks the guards asked before work with a register, the fillers of the document-kind, template
 * and representative combos, the register look-ups and the opening of the settlement window. The
 * fixture makes a new database for each test and ties the working state to a window registry,
 * where a test sets its wizard runner or window factory. Calls that need one then reach it through
 * the state. Small fakes record what they receive, and dialog answers must be queued before the
 * call that asks for them. Failed reads are expected to end in empty results without an error
 * report.
 */
#include "shell/list_fillers.h"
#include "shell/list_fillers_combo.h"
#include "shell/register_guards.h"

#include "platform/db/database.h"
#include "schema/structure.h"
#include "shell/kartoteka.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include "core/core_fixture.h"
#include "support/text.h"

#include <QComboBox>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace kv;
using namespace kv::shell;

namespace {


// Compared whole with the text of the dialog, so a change of wording in the guards must be
// repeated here.
const QString kQuestion = QStringLiteral(
    "Dla wykonania operacji niezbędne jest zdefiniowanie przynajmniej jednego rejestru. "
    "Chcesz zdefiniować rejestr teraz?");

// A combo kept in memory.
class FakeCombo final : public EntryCombo {
public:
    // The index goes back to -1, so a filler that chooses nothing after clearing can be told from
    // one that chose the first entry.
    void clear() override
    {
        texts.clear();
        codes.clear();
        index = -1;
    }
    void addEntry(const QString &code, const QString &text) override
    {
        texts.append(text);
        codes.append(code);
    }
    // An index outside the entries is ignored, so choosing 0 in an empty combo leaves -1.
    void setListIndex(int i) override
    {
        if (i >= 0 && i < texts.size())
            index = i;
    }
    QStringList texts;
    QStringList codes;
    int index = -1;
};

// It is a widget, so the registry can hold it, and a Kartoteka, so a refresh can reach it. Each
// refresh adds its useFilter flag to calls; the length of that list is the number of refreshes.
// The other arguments are expected to be empty.
class FakeList final : public QWidget, public Kartoteka {
public:
    void KarRefresh(bool useFilter, const grid::Condition &query, const QString &having, const QString &opis,
                    const QString &nazwa) override
    {
        calls.append(useFilter);
        EXPECT_TRUE(query.isEmpty() && having.isEmpty() && opis.isEmpty() && nazwa.isEmpty());
    }
    QList<bool> calls;
};

// Parameters are held in m_given and reach the test's optional when the window is shown. An empty
// optional therefore means that no window was shown, and default values in it would mean that it
// was shown before its parameters were set. The optional belongs to the test and must outlive the
// window.
class FakeSettlement final : public SettlementWindow {
public:
    explicit FakeSettlement(std::optional<PurchaseSettlement> &seen) : m_seen(seen) {}
    void setParameters(const PurchaseSettlement &parameters) override { m_given = parameters; }
    void showModal() override { m_seen = m_given; }

private:
    std::optional<PurchaseSettlement> &m_seen;
    PurchaseSettlement m_given;
};

// A company database with purchase document kinds, other-document templates, registers and
// representatives; the hooks are the test's own.
class GuardsTest : public test::CoreTest {
protected:
    // The rows are chosen for the fillers: "FV" begins "FVK", the digits of 1 and 2 make up 12,
    // and "Łączny" and "Lista" depend on Polish sorting. The state keeps working with the
    // fixture's registry, so wizards and factories set on windows are seen through state.
    GuardsTest()
    {
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        db.open(path);
        db.execute(QStringLiteral("INSERT INTO swdza (Inddok, nazwa) VALUES ('FV', 'Faktura VAT'), "
                                  "('FVK', 'Faktura korygująca'), ('RK', 'Rachunek'), ('ŁP', 'Łączny paragon'), "
                                  "('LP', 'Lista płac')"));
        db.execute(QStringLiteral("INSERT INTO swszu (Indszu, nazwa) VALUES (1, 'Umowa'), (2, 'Pełnomocnictwo'), "
                                  "(12, 'Aneks')"));
        state.setWindows(&windows);
    }

    // A null imie stands for a representative without a first name; the other columns get fixed
    // values that no test looks at.
    void addRepresentative(qint32 indkon, const QVariant &imie, const QString &nazwisko)
    {
        db.execute(QStringLiteral("INSERT INTO swpko (Indkon, Imie, nazwisko, Indoso, Datazap) "
                                  "VALUES (?, ?, ?, 'AD', '2024-03-01 10:00:00')"),
                   {indkon, imie, nazwisko});
    }

    db::Database db;
    WindowRegistry windows;
    WorkingState state;
};

// ---- the register guards ----------------------------------------------------------------------

struct GuardCase {
    // Shown by SCOPED_TRACE or in the failure message, since the loops run the same checks for
    // each guard.
    const char *name;
    RegisterKind kind;
    bool (*guard)(WorkingState &, ui::DialogService &);
    void (*activate)(WorkingState &);
};

// Each row ties a guard to the kind its wizard is asked for and to the one identifier that makes
// its register active. Setting that identifier to 1 is enough for the guard to pass.
const GuardCase kGuards[] = {
    {"Kor", RegisterKind::Correspondence, &SprawdzKorRejestr, [](WorkingState &s) { s.KorRejestr.Indrko = 1; }},
    {"Zak", RegisterKind::Purchase, &SprawdzZakRejestr, [](WorkingState &s) { s.ZakRejestr.Indrza = 1; }},
    {"Upo", RegisterKind::OtherDocuments, &SprawdzUpoRejestr, [](WorkingState &s) { s.UpoRejestr.Indrup = 1; }},
    {"Ter", RegisterKind::Scheduler, &SprawdzTerRejestr, [](WorkingState &s) { s.TerRejestr.Indrte = 1; }},
};

// The guard returns false even after the wizard has run, because the fake runner makes no register
// active. The caller has to ask again once a register exists.
TEST_F(GuardsTest, ActiveRegisterPassesSilentlyAndMissingOneOffersItsOwnWizardButNeverPasses)
{
    QList<RegisterKind> wizards;
    windows.setRegisterWizardRunner([&](RegisterKind kind) { wizards.append(kind); });
    for (const GuardCase &c : kGuards) {
        SCOPED_TRACE(c.name);
        // A new state for each guard, as the registers activated further down would otherwise
        // still be active in the next round.
        WorkingState other;
        other.setWindows(&windows);
        wizards.clear();
        dialogs.clear();

        // No register: No leaves without the wizard; Yes runs the kind's wizard, still false.
        dialogs.queue(ui::Button::No);
        EXPECT_FALSE(c.guard(other, dialogs));
        EXPECT_TRUE(wizards.isEmpty());
        dialogs.queue(ui::Button::Yes);
        EXPECT_FALSE(c.guard(other, dialogs));
        EXPECT_EQ(wizards, QList<RegisterKind>{c.kind});
        // One question from the round answered No and one from the round answered Yes; the wizard
        // itself adds no dialog.
        ASSERT_EQ(dialogs.shown().size(), 2);
        EXPECT_EQ(str(dialogs.last().text), str(kQuestion));
        EXPECT_EQ(dialogs.last().buttons, ui::Buttons::YesNo);
        EXPECT_EQ(dialogs.last().icon, ui::Icon::Information);

        // Another kind's register does not count; its own passes at once without a word.
        for (const GuardCase &d : kGuards)
            if (d.kind != c.kind)
                d.activate(other);
        // Three registers of other kinds are active now, and the question still comes, so it needs
        // an answer.
        dialogs.queue(ui::Button::No);
        EXPECT_FALSE(c.guard(other, dialogs));
        c.activate(other);
        // The earlier questions are dropped first, so an empty list afterwards proves that the
        // passing guard said nothing.
        dialogs.clear();
        EXPECT_TRUE(c.guard(other, dialogs));
        EXPECT_TRUE(dialogs.shown().isEmpty());
    }
    EXPECT_TRUE(dialogs.problems().isEmpty()) << str(dialogs.problems().join(u'\n'));
}

// The level decides whether the question is asked, not whether the guard passes: without a
// register the result is false for all five levels. Of these levels just "E+W" gets the question
// and, after Yes, the wizard.
TEST_F(GuardsTest, OnlyALevelThatMayDefineRegistersIsOfferedTheWizard)
{
    QList<RegisterKind> wizards;
    windows.setRegisterWizardRunner([&](RegisterKind kind) { wizards.append(kind); });
    const struct {
        const char *level;
        bool asked;
    } cases[] = {{"E+W", true}, {"EDW", false}, {"P+W", false}, {"P", false}, {"P+W+R", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        for (const GuardCase &g : kGuards) {
            WorkingState other;
            other.setWindows(&windows);
        other.setWindows(&windows);
            // The source is a function, so the guard can ask for the user when it runs. It refers
            // to the loop's current case, which outlives this state.
            other.setUserSource([&c] { return WorkingUser{QStringLiteral("AB"), QString::fromUtf8(c.level)}; });
            wizards.clear();
            dialogs.clear();
            // Yes is queued for the levels that should not be asked as well. If a guard asked one
            // of them by mistake, the wizard would run and both counts would show it.
            dialogs.queue(ui::Button::Yes);
            EXPECT_FALSE(g.guard(other, dialogs));
            EXPECT_EQ(dialogs.shown().size(), c.asked ? 1 : 0) << g.name;
            EXPECT_EQ(wizards.size(), c.asked ? 1 : 0) << g.name;
            // With its register active the guard passes for every level.
            g.activate(other);
            EXPECT_TRUE(g.guard(other, dialogs));
        }
    }
    // The last level is not asked, so its Yes was never used; the script is emptied before the
    // fixture goes.
    dialogs.clear();
}

// No runner is set on the registry here. The question still comes first, and answering Yes leads
// to a second dialog that names the missing wizard, which makes two dialogs in all.
TEST_F(GuardsTest, WithoutAWizardTheUserIsToldItIsNotAvailable)
{
    dialogs.queue(ui::Button::Yes);
    EXPECT_FALSE(SprawdzZakRejestr(state, dialogs));
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("Zudidov rejestrów dokumentów zakupu")));
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("nie jest jeszcze dostępne")));
}

// ---- allowed kinds and templates ---------------------------------------------------------------

struct FillCase {
    // Names the case in a failure message.
    const char *name;
    // Codes each followed by a semicolon, as in "FVK;RK;". An empty text allows no code.
    QString allowed;
    // Text of an entry put before the others with an empty code; when it is empty, no such entry
    // is added.
    QString leading;
    // When true the entry shows the code in place of the name; the code stored with it is the same
    // either way.
    bool codesAsText;
    QStringList texts;
    QStringList codes;
};

// The order of the entries comes from the sorting, not from the allowed list: "RK;FV;" gives FV
// before RK. An allowed text is matched as whole codes, so "FVK;RK;" must not bring in "FV".
TEST_F(GuardsTest, KindFillerOffersOnlyWholeAllowedCodesByNameAfterTheLeadingEntry)
{
    const QList<FillCase> cases = {
        // "FV" is the beginning of "FVK": only the allowed longer one is offered.
        {"prefix", QStringLiteral("FVK;RK;"), QStringLiteral("..."), false,
         {QStringLiteral("..."), QStringLiteral("Faktura korygująca"), QStringLiteral("Rachunek")},
         {QString(), QStringLiteral("FVK"), QStringLiteral("RK")}},
        // Names in Polish order: "Lista" before "Łączny".
        {"polish order", QStringLiteral("ŁP;LP;FV;"), QString(), false,
         {QStringLiteral("Faktura VAT"), QStringLiteral("Lista płac"), QStringLiteral("Łączny paragon")},
         {QStringLiteral("FV"), QStringLiteral("LP"), QStringLiteral("ŁP")}},
        {"codes as text", QStringLiteral("RK;FV;"), QString(), true, {QStringLiteral("FV"), QStringLiteral("RK")},
         {QStringLiteral("FV"), QStringLiteral("RK")}},
        {"empty list, leading", QString(), QStringLiteral("(brak)"), false, {QStringLiteral("(brak)")}, {QString()}},
        {"empty list, nothing", QString(), QString(), false, {}, {}},
    };
    for (const FillCase &c : cases) {
        SCOPED_TRACE(c.name);
        FakeCombo combo;
        // An entry left from before, so a filler that did not clear the combo would fail the
        // comparison below.
        combo.addEntry(QStringLiteral("X"), QStringLiteral("stary"));
        WypelnijDokZak(c.allowed, combo, c.leading, c.codesAsText, db);
        EXPECT_EQ(combo.texts, c.texts);
        EXPECT_EQ(combo.codes, c.codes);
        // The first entry is chosen whenever there is one, leading or not; an empty combo stays at
        // -1.
        EXPECT_EQ(combo.index, c.texts.isEmpty() ? -1 : 0);
    }
}

TEST_F(GuardsTest, TemplateFillerMatchesWholeIdsNotDigits)
{
    FakeCombo combo;
    WypelnijSzablonyUpo(QStringLiteral("12;2;"), combo, QStringLiteral("..."), false, db);
    // Sorted by name, "Aneks" with id 12 comes before "Pełnomocnictwo" with id 2. "Umowa" with id
    // 1 is left out although "12" begins with that digit.
    EXPECT_EQ(combo.texts, (QStringList{QStringLiteral("..."), QStringLiteral("Aneks"), QStringLiteral("Pełnomocnictwo")}));
    EXPECT_EQ(combo.codes, (QStringList{QString(), QStringLiteral("12"), QStringLiteral("2")}));

    // "1" is a digit of "12" but not an entry of the list.
    WypelnijSzablonyUpo(QStringLiteral("12;"), combo, QString(), true, db);
    EXPECT_EQ(combo.texts, QStringList{QStringLiteral("12")});
}

// The leading entry does not depend on the read, so it is added and chosen even when the query
// cannot run. Both ways to fail are tried, a table that is gone and a database that was never
// opened, and neither makes an error report.
TEST_F(GuardsTest, FillerThatCannotReadKeepsTheLeadingEntryChosen)
{
    db.execute(QStringLiteral("DROP TABLE swdza"));
    FakeCombo combo;
    WypelnijDokZak(QStringLiteral("FV;"), combo, QStringLiteral("..."), false, db);
    EXPECT_EQ(combo.texts, QStringList{QStringLiteral("...")});
    EXPECT_EQ(combo.index, 0);

    db::Database closed;
    WypelnijSzablonyUpo(QStringLiteral("1;"), combo, QStringLiteral("(brak)"), false, closed);
    EXPECT_EQ(combo.texts, QStringList{QStringLiteral("(brak)")});
    EXPECT_TRUE(errors.reports.isEmpty());
}

// The adapter writes to a real combo, where the text is shown and the code sits in the item's
// data. The leading entry has an empty code, which is how a caller can tell that no kind was
// chosen. Index 2 is "Rachunek", after the leading entry and "Faktura VAT".
TEST_F(GuardsTest, QtComboKeepsCodesAsItemData)
{
    QComboBox box;
    ComboBoxEntries entries(box);
    WypelnijDokZak(QStringLiteral("RK;FV;"), entries, QStringLiteral("..."), false, db);
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_TRUE(comboCode(box).isEmpty());
    box.setCurrentIndex(2);
    EXPECT_EQ(str(box.currentText()), "Rachunek");
    EXPECT_EQ(str(comboCode(box)), "RK");
}

// ---- representatives -----------------------------------------------------------------------

TEST_F(GuardsTest, RepresentativesBySurnameAndAContractorWithoutThemLeavesTheComboAlone)
{
    addRepresentative(7, QStringLiteral("Jan"), QStringLiteral("Nowak"));
    // Without a first name the joining space stays, which gives " Kowalska" in the expected list.
    addRepresentative(7, QVariant(), QStringLiteral("Kowalska"));
    addRepresentative(7, QStringLiteral("Adam"), QStringLiteral("Nowak"));
    // Belongs to another contractor and must not turn up among the entries for 7.
    addRepresentative(8, QStringLiteral("Ewa"), QStringLiteral("Zięba"));

    QComboBox box;
    // An editable combo has a text of its own beside its items, so the typed name can differ from
    // the item in the list.
    box.setEditable(true);
    box.addItems({QStringLiteral("poprzedni")});
    box.setEditText(QStringLiteral("Jan Nowak"));
    ComboBoxEntries entries(box);

    // Contractor 9 has no representatives, and the old item stays where an ordinary fill would
    // have cleared it.
    WypelnijPrzedstawicieli(entries, 9, db);
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(str(box.itemText(0)), "poprzedni");
    EXPECT_EQ(str(box.currentText()), "Jan Nowak");

    WypelnijPrzedstawicieli(entries, 7, db);
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items.append(box.itemText(i));
    // Sorted by surname and then by first name, although Jan was added before Adam.
    EXPECT_EQ(items, (QStringList{QStringLiteral(" Kowalska"), QStringLiteral("Adam Nowak"), QStringLiteral("Jan Nowak")}));
    // The typed text is the document's, not the filler's.
    EXPECT_EQ(str(box.currentText()), "Jan Nowak");
}

// The list is refreshed while no editor window is registered as open. With the editor present the
// call does nothing, and the list is left as it was.
TEST_F(GuardsTest, RepresentativesListIsRefreshedOnlyWhileTheirEditorIsClosed)
{
    // A registry of this test's own, hiding the fixture's. It is declared before the windows, so
    // they are destroyed before it.
    WindowRegistry windows;
    OdswiezPrzedstawicieli(windows);  // nothing loaded: nothing happens

    auto list = std::make_unique<FakeList>();
    // The tag marks the widget as a list window; the editor below is added without one.
    windows.add(QStringLiteral("karSWPKO"), list.get(), QString::fromUtf16(kTagListWindow));
    OdswiezPrzedstawicieli(windows);
    // The refresh asks for the list without its filter.
    EXPECT_EQ(list->calls, QList<bool>{false});

    auto editor = std::make_unique<QWidget>();
    windows.add(QStringLiteral("dokSWPKO"), editor.get());
    OdswiezPrzedstawicieli(windows);
    EXPECT_EQ(list->calls.size(), 1);

    // Destroying the widget is enough: nothing removes it from the registry by hand, and the next
    // call refreshes the list again.
    editor.reset();
    OdswiezPrzedstawicieli(windows);
    EXPECT_EQ(list->calls.size(), 2);
}

// ---- look-ups --------------------------------------------------------------------------------

TEST_F(GuardsTest, LookupsGiveTheFieldOrEmptyText)
{
    db.execute(QStringLiteral("INSERT INTO swrte (nazwa, rodzaj, Indoso) VALUES ('Biuro', 'P', '--;')"));
    // The identifier is taken from the insert, so adding 100 below surely names a row that does
    // not exist.
    const auto ter = qint32(db.lastInsertId());
    db.execute(QStringLiteral("INSERT INTO swrko (nazwa, rodzaj) VALUES ('Wychodząca', 'W')"));
    const auto kor = qint32(db.lastInsertId());

    EXPECT_EQ(str(NazwaTerRejestr(ter, db)), "Biuro");
    EXPECT_EQ(str(RodzajKorRejestr(kor, db)), "W");
    EXPECT_TRUE(NazwaTerRejestr(ter + 100, db).isEmpty());
    EXPECT_TRUE(RodzajKorRejestr(kor + 100, db).isEmpty());

    // Unlike a missing row, here the read itself fails: first on a database never opened, then on
    // a table renamed away. The caller gets the same empty text and no report.
    db::Database closed;
    EXPECT_TRUE(RodzajKorRejestr(kor, closed).isEmpty());
    db.execute(QStringLiteral("ALTER TABLE swrte RENAME TO swrte_old"));
    EXPECT_TRUE(NazwaTerRejestr(ter, db).isEmpty());
    EXPECT_TRUE(errors.reports.isEmpty());
}

// ---- settling a purchase document ---------------------------------------------------------------

TEST_F(GuardsTest, SettlementOpensFromThePaymentColumnsWithTheActiveRegister)
{
    // Filled when the fake window is shown, so has_value tells whether settling got that far.
    std::optional<PurchaseSettlement> seen;
    windows.setSettlementWindowFactory([&] { return std::make_unique<FakeSettlement>(seen); });
    state.ZakRejestr.Indrza = 4;
    const QDate data(2024, 3, 15);

    // "Kwota" is not one of the two payment columns, so the call returns false and opens no
    // window, even with a register active.
    EXPECT_FALSE(RozliczDokZak(QStringLiteral("Kwota"), QStringLiteral("FV"), QStringLiteral("12/03"), data, state, dialogs));
    EXPECT_FALSE(seen.has_value());

    for (const char16_t *column : {kColumnPaid, kColumnToPay}) {
        // Emptied for each column, so the values of the first window cannot pass for those of the
        // second.
        seen.reset();
        EXPECT_TRUE(RozliczDokZak(QString::fromUtf16(column), QStringLiteral("FV"), QStringLiteral("12/03"), data,
                                  state, dialogs));
        ASSERT_TRUE(seen.has_value());
        // The register number comes from the state, while the kind, number and date are the call's
        // own arguments.
        EXPECT_EQ(seen->parIndrza, 4);
        EXPECT_EQ(str(seen->parInddok), "FV");
        EXPECT_EQ(str(seen->parNumer), "12/03");
        EXPECT_EQ(seen->parData, data);
    }
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// A factory that returns null and one that throws both end in false, without a dialog, a report or
// an escaping exception. Having no factory at all is a different case: the user is then told, in
// one dialog, which window is not available.
TEST_F(GuardsTest, SettlementWindowThatFailsToLoadIsNotShown)
{
    windows.setSettlementWindowFactory([]() -> std::unique_ptr<SettlementWindow> { return nullptr; });
    EXPECT_FALSE(RozliczDokZak(QStringLiteral("Zapłacono"), QStringLiteral("FV"), QStringLiteral("1"), {}, state, dialogs));
    windows.setSettlementWindowFactory([]() -> std::unique_ptr<SettlementWindow> { throw std::runtime_error("load"); });
    EXPECT_FALSE(RozliczDokZak(QStringLiteral("Zapłacono"), QStringLiteral("FV"), QStringLiteral("1"), {}, state, dialogs));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(errors.reports.isEmpty());

    windows.setSettlementWindowFactory({});
    EXPECT_FALSE(RozliczDokZak(QStringLiteral("Do zapłaty"), QStringLiteral("FV"), QStringLiteral("1"), {}, state, dialogs));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("Rozliczenie zakupu")));
}

}  // namespace
