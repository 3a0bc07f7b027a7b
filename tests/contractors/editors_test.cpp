#include "contractors/contact.h"
#include "contractors/contractor_windows.h"
#include "contractors/dokswkon.h"
#include "contractors/dokswpko.h"
#include "contractors/representative_windows.h"

#include "core/clock.h"
#include "core/core_fixture.h"
#include "platform/controls/drvclick.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlist.h"
#include "platform/db/database.h"
#include "platform/mail/desktop_mail.h"
#include "platform/ui/colours.h"
#include "platform/ui/scripted_dialogs.h"
#include "schema/schema.h"
#include "shell/window_registry.h"
#include "support/test_dirs.h"
#include "support/keys.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kv::contractors {
namespace {

// Group "Stali"; contractor Acme (1) with representatives Nowak Jan (1) and Nowak Jan (2), and
// contractor Beta (2) without any.
class EditorsTest : public ::testing::Test {
protected:
    core::Clock clock;
    EditorsTest() : useDesktop(desktop)
    {
        schema::createDatabase(dir.file("firma.kvb"));
        d.open(dir.file("firma.kvb"));
        d.setCatalog(&schema::catalog());
        d.execute("INSERT INTO swgko (Indgko, Nazwa) VALUES (1, 'Stali')");
        d.execute("INSERT INTO swkon (indkon, symbol, nazwa, Miejscowosc, Aktywny, Indgko, Indoso, Datazap) VALUES "
                  "(1, 'ACM', 'Acme', 'Gdańsk', -1, 1, 'AD', '2026-01-01 10:00:00'), "
                  "(2, 'BET', 'Beta', 'Kraków', -1, 1, 'AD', '2026-01-01 10:00:00')");
        d.execute("INSERT INTO swpko (Indpko, Indkon, nazwisko, Imie, Telefon, Indoso, Datazap) VALUES "
                  "(1, 1, 'Nowak', 'Jan', '111', 'AD', '2026-01-01 10:00:00'), "
                  "(2, 1, 'Nowak', 'Jan', '222', 'AD', '2026-01-01 10:00:00')");
        env.list.database = &d;
        env.list.errorShow = [this](const QString &procedure) { errors << procedure; };
        env.dialogs = &dialogs;
        env.list.dialogs = &dialogs;
        env.windows = &windows;
        env.readOnly = [this] { return viewOnly; };
        env.userSymbol = [this] { return symbol; };
        clock.setMoment(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 1)));
        env.clock = &clock;
        env.openDictionary = [this](const QString &name, QWidget *) { dictionaries << name; };
        env.mailRoute = [this] { return route; };
        env.desktop = &desktop;
        env.window = [this](const QString &name, QWidget *owner) -> QWidget * {
            if (QWidget *loaded = windows.find(name))
                return loaded;
            QWidget *made = nullptr;
            if (name == u"dokSWKON")
                made = new dokSWKON(env, owner);
            else if (name == u"dokSWPKO")
                made = new dokSWPKO(env, owner);
            else if (name == u"dajSWKON")
                made = new dajSWKON(env, owner);
            if (made != nullptr) {
                windows.add(name, made);
                owned.emplace_back(made);
            }
            return made;
        };
    }

    ~EditorsTest() override
    {
        for (const QPointer<QWidget> &w : owned)
            delete w.data();
    }

    dokSWKON *contractorEditor() { return static_cast<dokSWKON *>(env.window("dokSWKON", nullptr)); }
    dokSWPKO *representativeEditor() { return static_cast<dokSWPKO *>(env.window("dokSWPKO", nullptr)); }

    QList<QVariantList> rows(const QString &sql)
    {
        QList<QVariantList> out;
        d.forEachRow(sql, {}, [&out](const QList<QVariant> &row) {
            out << row;
            return true;
        });
        return out;
    }

    test::TempDir dir;
    db::Database d;
    ui::ScriptedDialogs dialogs;
    test::FakeDesktop desktop;
    mail::DesktopOverride useDesktop;
    test::RecordingPresenter reports;
    core::ErrorPresenterOverride presenter{reports};
    shell::WindowRegistry windows;
    ContractorEnvironment env;
    QStringList errors;
    QStringList dictionaries;
    QString symbol = "AD";
    QString route = "1";
    bool viewOnly = false;
    std::vector<QPointer<QWidget>> owned;
};

TEST_F(EditorsTest, NewContractorWithItsFirstRepresentative)
{
    karSWKON list(env);
    list.show();
    list.cmdNowy_Click();
    dokSWKON *editor = contractorEditor();
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), "Nowy kontrahent");
    editor->symbolBox()->setText("GAM");
    editor->nameBox()->setPlainText("Gamma");
    editor->groupCombo()->setValue(1);

    editor->PNowy();
    EXPECT_EQ(editor->entryFrame()->title(), "Nowy wpis");
    editor->entrySurname()->setText("Zielińska");
    editor->entryFirstName()->setText("Ewa");
    // A second "Nowy" before the contractor is saved keeps the entry; nothing is written.
    editor->PNowy();
    EXPECT_EQ(editor->entrySurname()->text(), "Zielińska");
    EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM swpko").toInt(), 2);

    key(editor, Qt::Key_Return, Qt::ControlModifier);
    const qint32 id = editor->id();
    ASSERT_GT(id, 2);
    EXPECT_EQ(rows("SELECT Indkon, nazwisko, Imie, Indoso, Datazap FROM swpko WHERE Indpko > 2"),
              QList<QVariantList>({{id, "Zielińska", "Ewa", "AD", "2026-03-05 09:07:01"}}));
    // A representative was added: the editor stays open on it, and the list shows the contractor.
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), "Dane kontrahenta: GAM");
    EXPECT_EQ(editor->representatives()->ItemText(), "Zielińska Ewa");
    EXPECT_EQ(editor->entryFrame()->title(), "Dane przedstawiciela");
    EXPECT_EQ(list.model()->value(list.currentRow(), 6).toString(), "Gamma");

    // One with only a title and a telephone is dropped silently; a save with nothing changed
    // closes the editor.
    editor->PNowy();
    editor->entryTitle()->setText("Szef");
    editor->entryPhone()->setText("999");
    editor->Zapisz();
    EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM swpko").toInt(), 3);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(EditorsTest, RepresentativeOfASharedNameIsRewrittenByItsKey)
{
    // Opened from the list, whose rereading after the save must not move the editor.
    karSWKON list(env);
    list.show();
    list.headerClicked(6, false);
    list.headerClicked(6, false);  // by name, descending: Beta, then Acme
    list.setCurrentRow(1);
    key(list.grid(), Qt::Key_F4);
    dokSWKON *editor = contractorEditor();
    ASSERT_EQ(editor->id(), 1);
    EXPECT_EQ(editor->windowTitle(), "Dane kontrahenta: ACM");
    editor->tabs()->setCurrentIndex(1);
    editor->representatives()->setValue(2);
    EXPECT_EQ(editor->entryPhone()->text(), "222");
    editor->entryPhone()->setText("333");
    editor->entryPhone()->setModified(true);
    editor->Zapisz();
    EXPECT_EQ(rows("SELECT Indpko, Telefon FROM swpko ORDER BY Indpko"), QList<QVariantList>({{1, "111"}, {2, "333"}}));
    // The changed representative is still the one shown, and the editor stays open on it.
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->representatives()->Value().toInt(), 2);
    EXPECT_EQ(editor->entryPhone()->text(), "333");

    // Saved once more by another user, the representative unchanged: the contractor alone is
    // written, and the editor closes.
    symbol = "JK";
    editor->Zapisz();
    EXPECT_EQ(rows("SELECT Indpko, Telefon, Indoso FROM swpko ORDER BY Indpko"),
              QList<QVariantList>({{1, "111", "AD"}, {2, "333", "AD"}}));
    EXPECT_EQ(d.scalar("SELECT Indoso FROM swkon WHERE indkon = 1").toString(), "JK");
    EXPECT_FALSE(editor->isVisible());
}

// An editor shown from a list or picker follows the row the user moves to there. Holding
// changes, it asks first: "Anuluj" keeps the editor and the list on the edited row, "Nie"
// follows and writes nothing, "Tak" saves, then follows.
TEST_F(EditorsTest, AnEditorHoldingChangesAsksBeforeFollowingTheListsRow)
{
    const auto contractor = [](QWidget &w) -> dokSWKON & { return dynamic_cast<dokSWKON &>(w); };
    const auto representative = [](QWidget &w) -> dokSWPKO & { return dynamic_cast<dokSWPKO &>(w); };
    const struct {
        const char *window;
        std::function<std::unique_ptr<RecordListBase>()> make;
        const char *editor;
        std::function<qint32(QWidget &)> id;
        std::function<QLineEdit *(QWidget &)> box;  // a box the user types into
        const char *stored;                         // that box's field of row 1
    } cases[] = {
        {"karSWKON", [this] { return std::make_unique<karSWKON>(env); }, "dokSWKON",
         [contractor](QWidget &w) { return contractor(w).id(); },
         [contractor](QWidget &w) { return contractor(w).symbolBox(); }, "SELECT symbol FROM swkon WHERE indkon = 1"},
        {"dajSWKON", [this] { return std::make_unique<dajSWKON>(env); }, "dokSWKON",
         [contractor](QWidget &w) { return contractor(w).id(); },
         [contractor](QWidget &w) { return contractor(w).symbolBox(); }, "SELECT symbol FROM swkon WHERE indkon = 1"},
        {"karSWPKO", [this] { return std::make_unique<karSWPKO>(env); }, "dokSWPKO",
         [representative](QWidget &w) { return representative(w).id(); },
         [representative](QWidget &w) { return representative(w).surnameBox(); },
         "SELECT nazwisko FROM swpko WHERE Indpko = 1"},
        {"dajSWPKO", [this] { return std::make_unique<dajSWPKO>(env); }, "dokSWPKO",
         [representative](QWidget &w) { return representative(w).id(); },
         [representative](QWidget &w) { return representative(w).surnameBox(); },
         "SELECT nazwisko FROM swpko WHERE Indpko = 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        const std::unique_ptr<RecordListBase> list = c.make();
        list->show();
        list->KarSetRow(1);
        list->cmdPopraw_Click();
        QWidget *editor = windows.find(c.editor);
        ASSERT_TRUE(editor != nullptr && editor->isVisible());
        ASSERT_EQ(c.id(*editor), 1);
        const QString before = d.scalar(c.stored).toString();
        // A click on the row of that key, the events run; the questions asked meanwhile, the
        // first answered so.
        const auto click = [this, &list](qint32 id, ui::Button answer = ui::Button::Cancel) {
            dialogs.clear();
            dialogs.queue(answer);
            list->markCurrent(list->model()->findRow({id}));
            QCoreApplication::processEvents();
            return dialogs.messages().join(u'\n').toStdString();
        };
        const std::string question = "Dane zostały zmienione. Zapisać zmiany?";

        c.box(*editor)->setText("Poprawka");
        EXPECT_EQ(click(2, ui::Button::Cancel), question);
        EXPECT_EQ(c.id(*editor), 1);
        EXPECT_EQ(c.box(*editor)->text(), "Poprawka");
        EXPECT_EQ(list->currentId(), 1);

        EXPECT_EQ(click(2, ui::Button::No), question);
        EXPECT_EQ(c.id(*editor), 2);
        EXPECT_EQ(list->currentId(), 2);
        EXPECT_EQ(d.scalar(c.stored).toString(), before);

        // Unchanged, the editor follows without a question.
        EXPECT_EQ(click(1), "");
        EXPECT_EQ(c.id(*editor), 1);

        c.box(*editor)->setText("Poprawka");
        EXPECT_EQ(click(2, ui::Button::Yes), question);
        EXPECT_EQ(d.scalar(c.stored).toString(), "Poprawka");
        EXPECT_EQ(c.id(*editor), 2);
        EXPECT_NE(c.box(*editor)->text(), "Poprawka");
        EXPECT_EQ(list->currentId(), 2);
        d.execute(QStringLiteral("UPDATE swkon SET symbol = 'ACM' WHERE indkon = 1"));
        d.execute(QStringLiteral("UPDATE swpko SET nazwisko = 'Nowak' WHERE Indpko = 1"));
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(EditorsTest, NewContractorInAVisibleEditorShowsNoRepresentatives)
{
    dokSWKON *editor = contractorEditor();
    editor->openRecord(shell::EditorMode::Edit, 1, nullptr, nullptr);
    ASSERT_EQ(editor->representatives()->entries().size(), 2);
    editor->openRecord(shell::EditorMode::New, 0, nullptr, nullptr);
    // The other values stay as starting values; the representatives are not Acme's.
    EXPECT_EQ(editor->nameBox()->toPlainText(), "Acme");
    EXPECT_TRUE(editor->representatives()->entries().isEmpty());
    EXPECT_FALSE(editor->entrySurname()->isEnabled());
    editor->symbolBox()->setText("AC2");
    dialogs.queue(ui::Button::Yes);  // the same name exists: save all the same
    editor->Zapisz();
    EXPECT_EQ(dialogs.last().text, "Kontrahent o podanej nazwie: Acme istnieje w bazie danych. Zapisać kontrahenta?");
    EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM swkon WHERE nazwa = 'Acme'").toInt(), 2);
    EXPECT_EQ(rows("SELECT Indpko, Indkon FROM swpko ORDER BY Indpko"), QList<QVariantList>({{1, 1}, {2, 1}}));
}

TEST_F(EditorsTest, ChangesQuestionAndRefusedSaves)
{
    dokSWKON *editor = contractorEditor();
    editor->openRecord(shell::EditorMode::New, 0, nullptr, nullptr);
    editor->nameBox()->setPlainText("Delta");

    // No group: the question, Yes opens the groups, nothing written; the window stays.
    dialogs.queue(ui::Button::Yes);  // save the changes?
    dialogs.queue(ui::Button::Yes);  // edit the group dictionary?
    editor->Anuluj();
    EXPECT_EQ(dialogs.last().text,
              "Brak danych w polu Grupa kontrahenta. Dane te pochodzą ze słownika. Chcesz teraz edytować słownik?");
    EXPECT_EQ(dictionaries, QStringList{"sloSWGKO"});
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM swkon").toInt(), 2);

    dialogs.queue(ui::Button::Cancel);
    key(editor, Qt::Key_Escape);
    EXPECT_TRUE(editor->isVisible());
    dialogs.queue(ui::Button::No);
    editor->Anuluj();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM swkon").toInt(), 2);

    // The database switch closes it through its question; the notice afterwards never saves.
    editor->openRecord(shell::EditorMode::Edit, 2, nullptr, nullptr);
    editor->nameBox()->setPlainText("Beta sp. z o.o.");
    dialogs.queue(ui::Button::Cancel);
    EXPECT_FALSE(editor->closeWithQuestion());
    const QPointer<dokSWKON> alive(editor);
    const qsizetype asked = dialogs.shown().size();
    editor->BaseChange();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(dialogs.shown().size(), asked);
    EXPECT_EQ(d.scalar("SELECT nazwa FROM swkon WHERE indkon = 2").toString(), "Beta");
}

TEST_F(EditorsTest, ViewOnlyUserCannotSaveAndIsNeverAsked)
{
    viewOnly = true;
    dokSWKON *editor = contractorEditor();
    editor->openRecord(shell::EditorMode::Edit, 1, nullptr, nullptr);
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    EXPECT_FALSE(editor->entryNewButton()->isEnabled());
    editor->nameBox()->setPlainText("Acme 2");
    key(editor, Qt::Key_Return, Qt::ControlModifier);
    editor->Anuluj();
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(d.scalar("SELECT nazwa FROM swkon WHERE indkon = 1").toString(), "Acme");
}

TEST_F(EditorsTest, InlineDeleteIsImmediateAndRequeriesTheRepresentativeList)
{
    karSWPKO reps(env);
    windows.add("karSWPKO", &reps);
    reps.show();
    ASSERT_EQ(reps.model()->rowCount(), 2);
    reps.box(1)->setText("Kow");  // the requery reads the filter bar afresh

    dokSWKON *editor = contractorEditor();
    editor->openRecord(shell::EditorMode::Edit, 1, nullptr, nullptr);
    editor->representatives()->setValue(1);
    editor->PUsun();
    EXPECT_EQ(rows("SELECT Indpko FROM swpko"), QList<QVariantList>({{2}}));
    EXPECT_TRUE(reps.model()->rowCount() == 0);
    EXPECT_EQ(editor->representatives()->entries().size(), 1);
    // Cancelling the contractor afterwards does not bring it back.
    editor->Anuluj();
    EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM swpko").toInt(), 1);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// Another desk saves or deletes the representative the boxes show: the inline "Usuń" deletes
// nothing, says what became of it, and the boxes and the list show the representatives as stored.
TEST_F(EditorsTest, InlineDeleteActsOnlyOnTheRepresentativeTheBoxesShow)
{
    dokSWKON *editor = contractorEditor();
    editor->openRecord(shell::EditorMode::Edit, 1, nullptr, nullptr);
    db::Database desk;
    desk.open(d.path());
    const struct {
        const char *name;
        const char *write;
        const char *told;
    } cases[] = {
        {"saved since", "UPDATE swpko SET Telefon = '333', Indoso = 'JK' WHERE Indpko = 1",
         "Przedstawiciel nr 1 został zapisany przez innego użytkownika (JK) dnia 01.01.2026 o godz. 10:00, po otwarciu go w "
         "tym oknie. Nic nie zostało usunięte."},
        {"deleted since", "DELETE FROM swpko WHERE Indpko = 1",
         "Przedstawiciel nr 1 został usunięty (przez innego użytkownika lub w innym oknie) po otwarciu go w tym oknie. Nic "
         "nie zostało usunięte."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        editor->representatives()->setValue(1);
        desk.execute(QString::fromUtf8(c.write));
        dialogs.clear();
        editor->PUsun();
        EXPECT_EQ(dialogs.messages(), QStringList{QString::fromUtf8(c.told)});
    }
    EXPECT_EQ(rows("SELECT Indpko FROM swpko"), QList<QVariantList>({{2}}));
    EXPECT_EQ(editor->representatives()->entries().size(), 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u' ').toStdString();
}

TEST_F(EditorsTest, RepresentativeEditorContractorAndSave)
{
    karSWPKO reps(env);
    reps.show();
    reps.cmdNowy_Click();
    dokSWPKO *editor = representativeEditor();
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), "Nowy przedstawiciel kontrahenta");
    editor->surnameBox()->setText("Lis");

    // The contractor picker hands Beta over: the boxes fill and the window counts as changed.
    editor->WpiszKon();
    auto *picker = static_cast<dajSWKON *>(windows.find("dajSWKON"));
    ASSERT_NE(picker, nullptr);
    picker->KarSetRow(2);
    picker->Wpisz();
    EXPECT_EQ(editor->aktIndkon(), 2);
    EXPECT_EQ(editor->contractorNameBox()->toPlainText(), "Beta");
    EXPECT_EQ(editor->contractorTownBox()->text(), "Kraków");

    // Delete in the contractor's name removes the link.
    key(editor->contractorNameBox(), Qt::Key_Delete);
    EXPECT_EQ(editor->aktIndkon(), 0);
    EXPECT_EQ(editor->contractorNameBox()->toPlainText(), QString());

    // A refused save leaves the window changed: Cancel asks again.
    symbol.clear();
    editor->Zapisz();
    EXPECT_TRUE(dialogs.last().text.startsWith("Wymagane jest wprowadzenie danych do pola [INDOSO]"));
    EXPECT_TRUE(editor->isVisible());
    dialogs.queue(ui::Button::Cancel);
    editor->Anuluj();
    EXPECT_EQ(dialogs.last().text, "Dane zostały zmienione. Zapisać zmiany?");
    EXPECT_TRUE(editor->isVisible());

    symbol = "AD";
    editor->Zapisz();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(rows("SELECT Indkon, nazwisko FROM swpko WHERE Indpko > 2"), QList<QVariantList>({{0, "Lis"}}));
    // The list shows the new representative, without contractor columns.
    ASSERT_GE(reps.currentRow(), 0);
    EXPECT_EQ(reps.model()->value(reps.currentRow(), 3).toString(), "Lis ");
    EXPECT_EQ(reps.model()->value(reps.currentRow(), 8).toString(), QString());
}

// A new contractor takes its group from the opener's group filter; with no group chosen there,
// even the only group of the database is left for the user to choose.
TEST_F(EditorsTest, ANewContractorTakesItsGroupOnlyFromTheOpenersFilter)
{
    dajSWKON picker(env);
    picker.cmdNowy_Click();
    dokSWKON *editor = contractorEditor();
    ASSERT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->groupCombo()->Value().isNull());
    EXPECT_EQ(editor->groupCombo()->ItemText(), "");
    // Nothing was typed: the editor closes without a question.
    editor->Anuluj();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(dialogs.shown().isEmpty());

    picker.groupCombo()->setValue(1);
    picker.cmdNowy_Click();
    EXPECT_EQ(editor->groupCombo()->Value(), QVariant(1));
    EXPECT_EQ(editor->groupCombo()->ItemText(), "Stali");
}

// The darkest grey a box paints: the colour of its text.
int darkestGrey(QWidget *box)
{
    const QImage image = box->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

TEST_F(EditorsTest, ChosenContractorsNameReadsLikeTheDisabledBoxesBesideIt)
{
    // The program paints the boxes the user may not change in a grey text of its own.
    ui::setReadOnlyFieldsLook(QColor(255, 255, 225), QColor(128, 128, 128));
    {
        dokSWPKO *editor = representativeEditor();
        editor->openRecord(shell::EditorMode::Edit, 1, nullptr, nullptr);
        ASSERT_EQ(editor->contractorNameBox()->toPlainText(), "Acme");
        ASSERT_EQ(editor->contractorTownBox()->text(), "Gdańsk");
        editor->tabs()->setCurrentIndex(1);
        QCoreApplication::processEvents();
        EXPECT_LT(darkestGrey(editor->contractorTownBox()), 64);
        EXPECT_LT(darkestGrey(editor->contractorNameBox()->viewport()), 64);
        editor->close();
    }
    ui::setReadOnlyFieldsLook({}, {});
}

TEST_F(EditorsTest, MailAndWebButtons)
{
    dokSWKON *editor = contractorEditor();
    editor->openRecord(shell::EditorMode::Edit, 1, nullptr, nullptr);
    editor->emailBox()->setText("biuro&spółka@acme.pl");
    editor->wwwBox()->setText("www.acme.pl");
    editor->emailBox()->button()->click();
    editor->wwwBox()->button()->click();
    editor->wwwBox()->setText("file:///etc/passwd");
    editor->wwwBox()->button()->click();
    editor->emailBox()->setText("");
    editor->emailBox()->button()->click();
    ASSERT_EQ(desktop.urls.size(), 2);
    EXPECT_EQ(desktop.urls[0].toString(QUrl::FullyEncoded), "mailto:biuro%26sp%C3%B3%C5%82ka@acme.pl");
    EXPECT_EQ(desktop.urls[1], QUrl("http://www.acme.pl"));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // Neither a mail program nor a browser answers: the opener gives up only after the wait, and
    // each button says so then.
    desktop.urlResult = {mail::LaunchResult::Status::StillRunning, 0};
    editor->emailBox()->setText("biuro@acme.pl");
    editor->wwwBox()->setText("www.acme.pl");
    editor->emailBox()->button()->click();
    editor->wwwBox()->button()->click();
    EXPECT_TRUE(dialogs.shown().isEmpty());
    for (const auto &lateEnd : desktop.lateEnds.mid(2))
        lateEnd({mail::LaunchResult::Status::Finished, 3});
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[0].title, "Błąd nr 3");
    EXPECT_TRUE(dialogs.shown()[1].text.startsWith("Żaden program nie otworzył strony: http://www.acme.pl."));
    // The default route hands the message to the composer, heard the same way.
    route = "0";
    desktop.launchResult = {mail::LaunchResult::Status::StillRunning, 0};
    editor->emailBox()->button()->click();
    ASSERT_EQ(desktop.launches.size(), 1);
    desktop.lateEnds.last()({mail::LaunchResult::Status::Finished, 3});
    ASSERT_EQ(dialogs.shown().size(), 3);
    EXPECT_EQ(dialogs.last().title, "Błąd nr 3");

    const struct {
        const char *typed;
        const char *opened;  // empty: nothing
    } cases[] = {
        {"https://firma.pl/o-nas", "https://firma.pl/o-nas"},
        {"HTTP://Firma.pl", "http://firma.pl"},
        {"firma.pl:8080/x", "http://firma.pl:8080/x"},
        {"  ", ""},
        {"javascript:alert(1)", ""},
        {"ftp://firma.pl", ""},
        {"calc.exe", "http://calc.exe"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(webAddress(QString::fromUtf8(c.typed)).toString(), QString::fromUtf8(c.opened)) << c.typed;
}

}  // namespace
}  // namespace kv::contractors
