#include "core/clock.h"
#include "scheduler/notes/dlgparrejter.h"
#include "scheduler/notes/dlgprzypo.h"
#include "scheduler/notes/dokkvter.h"
#include "scheduler/notes/karkvter.h"
#include "scheduler/notes/krerejter.h"
#include "scheduler/notes/hour_box.h"
#include "scheduler/notes/table_layout_grid.h"
#include "scheduler/notes/scheduler_settings.h"
#include "scheduler/notes/status_menu.h"

#include "core/current_user.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/controls/drvupdown.h"
#include "platform/db/file_reads.h"
#include "platform/settings/registry.h"
#include "platform/ui/scripted_dialogs.h"
#include "shell/kartoteka.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include "notes_fixture.h"
#include "support/desk_lock.h"
#include "support/drawn_colour.h"
#include "support/file_opens.h"
#include "support/keys.h"
#include "support/text.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSoundEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

using namespace kv;
using namespace kv::scheduler;

namespace {


// A card list that remembers where the editor asked it to move.
class FakeCards final : public QWidget, public shell::SchedulerCards {
public:
    void KarRefreshRow(const QString &opcja, const QVariant &key, const QDate &) override
    {
        moves << opcja + u' ' + key.toString();
    }
    QStringList moves;
};

// The scheduler windows on a company database of their own, with a user "AB" who is no
// administrator, fixed answers to every question and a fixed moment of saving.
class WindowsTest : public test::NotesFixture {
protected:
    core::Clock clock;
    void SetUp() override
    {
        NotesFixture::SetUp();
        user.Indoso = QStringLiteral("AB");
        user.Poziom = QStringLiteral("E+W");
        state.setDatabase(&database);
        state.setWindows(&windows);
        state.setUserSource([this] { return shell::WorkingUser{user.Indoso, user.Poziom}; });
        state.TerRejestr.Indrte = rejestr;
        state.TerRejestr.nazwa = QStringLiteral("Biuro");
        state.TerRejestr.NumAuto = true;
        state.TerRejestr.Godzdo = 16.0f;
        state.TerRejestr.Godzodstep = 0.30f;
        s.database = &database;
        s.state = &state;
        s.windows = &windows;
        s.dialogs = &dialogs;
        s.user = &user;
        s.readOnly = [] { return false; };
        s.lockedBackground = [] { return QStringLiteral("1"); };
        s.reportError = [this](const QString &p) { reported << p; };
        clock.setMoment(QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
        s.clock = &clock;
        // Plain messages need no answer; a question does.
        dialogs.onUnanswered([](const ui::ScriptedDialogs::Shown &shown) {
            if (shown.buttons != ui::Buttons::Ok)
                ADD_FAILURE() << "unanswered: " << str(shown.text);
        });
    }

    void TearDown() override
    {
        for (const shell::LoadedWindow &w : windows.windows())
            delete w.window.data();
    }

    // An editor of a new note of the fixture's register on 4 March 2024.
    dokKVTER *newNote()
    {
        auto *editor = new dokKVTER(s);
        windows.add(QStringLiteral("dokKVTER"), editor);
        editor->UstawDokument(rejestr);
        editor->setData(QDate(2024, 3, 4));
        editor->setbZmiana(false);
        return editor;
    }

    // The register parameters dialog loaded on a register.
    dlgParRejTer *registerParameters(qint32 registerId)
    {
        auto *dialog = new dlgParRejTer(s);
        windows.add(QStringLiteral("dlgParRejTer"), dialog);
        dialog->setNumRejestr(registerId);
        dialog->RejestrChange();
        return dialog;
    }

    core::CurrentUserRecord user;
    shell::WorkingState state;
    shell::WindowRegistry windows;
    ui::ScriptedDialogs dialogs;
    SchedulerEnvironment s;
    QStringList reported;
};

TEST_F(WindowsTest, TheNoteEditorOffersTheRegistersDurationsAndSavesANote)
{
    dokKVTER *editor = newNote();
    ASSERT_EQ(editor->cmbCzasTrw->entries().size(), 32);
    EXPECT_EQ(str(editor->cmbCzasTrw->entries().first().text), "0:30");
    EXPECT_EQ(str(editor->cmbCzasTrw->entries().last().text), "16:00");
    EXPECT_EQ(str(editor->windowTitle()), "Notatka terminarza [Nowa] - Biuro");
    EXPECT_EQ(str(editor->txtNumer->text()), "1/03/2024");
    EXPECT_FALSE(editor->txtNumer->isEnabled());  // the register numbers by itself

    // The hour box as the user leaves it.
    const struct {
        const char *typed;
        const char *shown;
    } hours[] = {{"0830", "08:30"}, {"8", "08:00"}, {"123", "12:03"}, {"2400", "2400"}, {"8:75", "8:75"}};
    for (const auto &h : hours) {
        editor->txtGodz->setText(QString::fromUtf8(h.typed));
        editor->txtGodz->commit();
        EXPECT_EQ(str(editor->txtGodz->text()), h.shown);
    }

    auto *cards = new FakeCards;
    windows.add(QStringLiteral("karKVTER"), cards, QString::fromUtf16(shell::kTagListWindow));
    editor->txtGodz->setText(QStringLiteral("09:15"));
    editor->txtTresc->setPlainText(QStringLiteral("Spotkanie"));
    editor->cmbStatus->setValue(1);
    ASSERT_TRUE(editor->Zapisz());
    EXPECT_EQ(cards->moves, QStringList{QStringLiteral("Nowy 1/03/2024")});
    EXPECT_EQ(count(QStringLiteral("Godz = '09:15:00' AND Indoso = 'AB' AND Tresc = 'Spotkanie'")), 1);
    // The editor is empty for a next note, with the same date and the next number.
    EXPECT_TRUE(editor->txtTresc->toPlainText().isEmpty());
    EXPECT_EQ(editor->txtData->date(), QDate(2024, 3, 4));
    EXPECT_EQ(str(editor->txtNumer->text()), "2/03/2024");
    EXPECT_FALSE(editor->bZmiana());
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// Esc first closes what is dropped down (the durations' list, the date's calendar) and the
// editor stays; with nothing dropped down Esc closes the editor.
TEST_F(WindowsTest, EscClosesAnOpenListOrCalendarBeforeTheEditor)
{
    QPointer<dokKVTER> editor = newNote();
    editor->show();
    editor->activateWindow();
    QCoreApplication::processEvents();
    editor->cmbCzasTrw->showPopup();
    EXPECT_TRUE(escapeClosesOnlyThePopUp(editor)) << "list";
    key(editor->txtData, Qt::Key_F4);
    EXPECT_TRUE(escapeClosesOnlyThePopUp(editor)) << "calendar";
    key(editor->txtData, Qt::Key_Escape);
    EXPECT_FALSE(editor && editor->isVisible());
}

// Another program holding the write lock past the wait: the user is offered "Ponów" and
// "Anuluj"; "Anuluj" writes nothing, "Ponów" saves once the lock is free.
TEST_F(WindowsTest, DataLockedByAnotherProgramOffersRetryOrCancel)
{
    db::Database other;
    other.open(path);
    database.setBusyTimeout(50);
    other.execute(QStringLiteral("BEGIN IMMEDIATE"));
    dokKVTER *editor = newNote();
    editor->txtTresc->setPlainText(QStringLiteral("Spotkanie"));
    editor->cmbStatus->setValue(1);
    dialogs.queue(ui::Button::Cancel);
    EXPECT_FALSE(editor->Zapisz());
    EXPECT_EQ(dialogs.last().buttons, ui::Buttons::RetryCancel);
    EXPECT_TRUE(dialogs.last().text.startsWith(u"Dane są zablokowane przez innego użytkownika."));
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(count(QStringLiteral("Tresc = 'Spotkanie'")), 0);

    dialogs.onShown([&other](const ui::ScriptedDialogs::Shown &) { other.execute(QStringLiteral("ROLLBACK")); });
    dialogs.queue(ui::Button::Retry);
    EXPECT_TRUE(editor->Zapisz());
    EXPECT_EQ(count(QStringLiteral("Tresc = 'Spotkanie'")), 1);
}

TEST_F(WindowsTest, AnotherUsersNoteIsLockedButACopyIsTheUsersOwn)
{
    Note theirs = note(QDate(2024, 3, 4));
    theirs.owner = QStringLiteral("JK");
    ASSERT_TRUE(saveNote(database, theirs, {false, QStringLiteral("JK"), false}, QDateTime(QDate(2024, 3, 1), QTime(9, 0))).saved);

    auto *editor = new dokKVTER(s);
    windows.add(QStringLiteral("dokKVTER"), editor);
    editor->UstawDokument(rejestr);
    editor->PoprawKVTER(rejestr, QStringLiteral("1/03/2024"));
    EXPECT_EQ(str(editor->windowTitle()), "Notatka terminarza [Poprawa] - Biuro");
    EXPECT_EQ(str(editor->labIndoso->text()), "01.03.2024 09:00 JK");
    for (QWidget *locked : {static_cast<QWidget *>(editor->txtData), static_cast<QWidget *>(editor->txtGodz),
                            static_cast<QWidget *>(editor->cmbCzasTrw), static_cast<QWidget *>(editor->txtTresc),
                            static_cast<QWidget *>(editor->txtOpis), static_cast<QWidget *>(editor->cbcykl)})
        EXPECT_FALSE(locked->isEnabled()) << str(locked->metaObject()->className());
    for (QWidget *open : {static_cast<QWidget *>(editor->cmbStatus), static_cast<QWidget *>(editor->cmbRodzaj),
                          static_cast<QWidget *>(editor->txtUwagi)})
        EXPECT_TRUE(open->isEnabled());

    editor->cmbStatus->setValue(2);
    ASSERT_TRUE(editor->Zapisz());
    EXPECT_EQ(count(QStringLiteral("Indoso = 'JK' AND Indstt = 2")), 1);

    // A copy: nothing locked, the user's own symbol, a new number beside the original.
    editor->copyNote(rejestr, QStringLiteral("1/03/2024"), QDate(2024, 3, 5));
    EXPECT_EQ(str(editor->windowTitle()), "Notatka terminarza [Nowa] - Biuro");
    EXPECT_TRUE(editor->txtTresc->isEnabled());
    EXPECT_EQ(str(editor->labIndoso->text()), "AB");
    EXPECT_EQ(str(editor->txtTresc->toPlainText()), "Spotkanie");
    EXPECT_FALSE(editor->cmbStatus->Value().isValid());  // the register gives new notes no status
    editor->cmbStatus->setValue(1);
    ASSERT_TRUE(editor->Zapisz());
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(count(QStringLiteral("Indoso = 'AB' AND Data = '2024-03-05'")), 1);
}

// For a user who may only view, a note opens locked: its title says it is being looked at, its
// text can be read but not typed, and only "Zamknij" works.
TEST_F(WindowsTest, AViewerSeesANoteLockedForViewing)
{
    ASSERT_TRUE(saveNote(database, note(QDate(2024, 3, 4)), {false, QStringLiteral("AB"), false},
                         QDateTime(QDate(2024, 3, 1), QTime(9, 0)))
                    .saved);
    s.readOnly = [] { return true; };
    auto *editor = new dokKVTER(s);
    windows.add(QStringLiteral("dokKVTER"), editor);
    editor->UstawDokument(rejestr);
    editor->PoprawKVTER(rejestr, QStringLiteral("1/03/2024"));
    EXPECT_EQ(str(editor->windowTitle()), "Notatka terminarza [Podgląd] - Biuro");
    EXPECT_EQ(str(editor->txtTresc->toPlainText()), "Spotkanie");
    for (QPlainTextEdit *text : {editor->txtTresc, editor->txtUwagi, editor->txtOpis})
        EXPECT_TRUE(text->isReadOnly());
    for (QWidget *locked : {static_cast<QWidget *>(editor->txtData), static_cast<QWidget *>(editor->txtGodz),
                            static_cast<QWidget *>(editor->cmbCzasTrw), static_cast<QWidget *>(editor->cmbStatus),
                            static_cast<QWidget *>(editor->cmbRodzaj), static_cast<QWidget *>(editor->cbcykl),
                            static_cast<QWidget *>(editor->cmdWpiszKon),
                            static_cast<QWidget *>(editor->cmdZapisz)})
        EXPECT_FALSE(locked->isEnabled()) << str(locked->metaObject()->className());
    EXPECT_TRUE(editor->txtNumer->isReadOnly());
    EXPECT_TRUE(editor->cmdZamknij->isEnabled());
}

TEST_F(WindowsTest, TheNumberBoxIsOpenWhenTheRegisterDoesNotNumber)
{
    const qint32 manual = addRegister(QStringLiteral("Ręczny"), QStringLiteral("Numer"), false, false);
    auto *editor = new dokKVTER(s);
    windows.add(QStringLiteral("dokKVTER"), editor);
    editor->UstawDokument(manual);
    EXPECT_TRUE(editor->txtNumer->isEnabled());
    EXPECT_TRUE(editor->txtNumer->text().isEmpty());
    editor->setData(QDate(2024, 3, 4));
    editor->txtNumer->setText(QStringLiteral("R-1"));
    editor->cmbStatus->setValue(1);
    ASSERT_TRUE(editor->Zapisz());
    EXPECT_EQ(count(QStringLiteral("Numer = 'R-1'")), 1);
}

// In a register that lets users change numbers, a number corrected alone is a change: "Zapisz"
// moves the note to a free number and refuses a taken one.
TEST_F(WindowsTest, ANumberCorrectedAloneIsSaved)
{
    database.execute(QStringLiteral("UPDATE swrte SET NumEdycja = -1 WHERE Indrte = ?"), {rejestr});
    const SaveRights rights{false, QStringLiteral("AB"), false};
    const QDateTime at(QDate(2024, 3, 1), QTime(9, 0));
    ASSERT_TRUE(saveNote(database, note(QDate(2024, 3, 4)), rights, at).saved);
    ASSERT_TRUE(saveNote(database, note(QDate(2024, 3, 4), QStringLiteral("2/03/2024")), rights, at).saved);
    auto *editor = new dokKVTER(s);
    windows.add(QStringLiteral("dokKVTER"), editor);
    editor->UstawDokument(rejestr);
    editor->PoprawKVTER(rejestr, QStringLiteral("1/03/2024"));
    editor->setbZmiana(false);
    ASSERT_TRUE(editor->txtNumer->isEnabled());

    editor->txtNumer->selectAll();
    typeText(editor->txtNumer, QStringLiteral("2/03/2024"));
    EXPECT_TRUE(editor->bZmiana());
    EXPECT_FALSE(editor->Zapisz());
    EXPECT_EQ(dialogs.messages(), QStringList{takenNumberMessage(QStringLiteral("2/03/2024"))});

    editor->txtNumer->selectAll();
    typeText(editor->txtNumer, QStringLiteral("7/03/2024"));
    ASSERT_TRUE(editor->Zapisz());
    EXPECT_EQ(column(QStringLiteral("SELECT Numer FROM kvter ORDER BY Numer")),
              (QStringList{QStringLiteral("2/03/2024"), QStringLiteral("7/03/2024")}));
}

TEST_F(WindowsTest, RefusalsSpeakAfterTheTransactionAndNothingIsLost)
{
    dokKVTER *editor = newNote();
    editor->cmbStatus->setValue(1);
    editor->cbcykl->setChecked(true);
    EXPECT_EQ(editor->txtDataod->date(), QDate(2024, 3, 4));
    editor->txtDatado->setValue(QDate(2024, 6, 30));
    editor->cmbDzien->setValue(105);
    database.execute(QStringLiteral("DELETE FROM dboko WHERE Miesiac = 5"));
    // The end's month has a period, May has none: the period warning, and no note of the series.
    EXPECT_FALSE(editor->Zapisz());
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Data dokumentu nie należy do zdefiniowanych okresów obliczeniowych bazy. "
                                         "Zmień datę lub zdefiniuj okres obliczeniowy dla podanej daty. Definicja "
                                         "okresów obliczeniowych - patrz: menu Słownik polecenie Okresy "
                                         "obliczeniowe.")});
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(editor->bZmiana());

    // Closing asks; No leaves without saving.
    dialogs.clear();
    dialogs.queue(ui::Button::No);
    QPointer<dokKVTER> guard(editor);
    EXPECT_TRUE(editor->closeWithQuestion());
    EXPECT_EQ(str(dialogs.last().text), "Dane zostały zmienione. Zapisać zmiany?");
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::Yes);
}

TEST_F(WindowsTest, PickerDataAreAppendedToTheRemarks)
{
    database.execute(QStringLiteral("INSERT INTO swgko (Indgko, nazwa) VALUES (1, 'Klienci')"));
    database.execute(QStringLiteral("INSERT INTO swkon (indkon, Indgko, nazwa, Indoso, Datazap, Kod, Miejscowosc) "
                                "VALUES (5, 1, ?, 'AB', '2024-01-01 10:00:00', '00-001', 'Warszawa')"),
                 {QString(40, u'k')});
    dokKVTER *editor = newNote();
    editor->txtUwagi->setPlainText(QString(200, u'u'));
    dialogs.queue(ui::Button::No);
    editor->WpiszSWKON(5);
    EXPECT_EQ(editor->txtUwagi->toPlainText().size(), 254);
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::No);
    EXPECT_TRUE(editor->bZmiana());
}

TEST_F(WindowsTest, RegisterParametersAreShownCheckedAndSaved)
{
    state.TerRejestr.nazwa = QStringLiteral("Biuro");
    dlgParRejTer *dialog = registerParameters(rejestr);
    EXPECT_EQ(str(dialog->txtGodzod->text()), "08:00");
    EXPECT_EQ(str(dialog->txtGodzdo->text()), "16:00");
    EXPECT_EQ(str(dialog->lstIndoso->Value()), "--;");
    EXPECT_FALSE(dialog->lstIndoso->isEnabled());
    EXPECT_FALSE(dialog->cmdZastosuj->isEnabled());

    // An end equal to the start is refused.
    dialog->txtGodzdo->setText(QStringLiteral("8"));
    EXPECT_FALSE(dialog->Zapisz());
    EXPECT_EQ(str(dialogs.last().text),
              "Błędna godzina początkowa lub końcowa. Godzina końcowa mysi być wieksza od godziny początkowej.");

    // Many bands warn and the save goes on; a duration of 1:30 is stored as 1.3.
    dialogs.clear();
    dialog->txtGodzdo->setText(QStringLiteral("16"));
    dialog->txtGodzodstep->setText(QStringLiteral("0.3"));
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(dialog->txtGodzodstep, &leave);
    EXPECT_EQ(str(dialog->txtGodzodstep->text()), "00:30");
    ASSERT_EQ(dialog->cmbStartctn->entries().size(), 10);
    EXPECT_EQ(str(dialog->cmbStartctn->entries().last().text), "5:00");
    dialog->cmbStartctn->setItemText(QStringLiteral("1:30"));
    dialog->txtGodzodstep->setText(QStringLiteral("00:10"));
    ASSERT_TRUE(dialog->Zapisz());
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Zdefiniowana została duża liczba oczek siatki. Wyświetlane dane mogą być "
                                         "nieczytelne.")});
    db::Recordset rs = database.openRecordset(QStringLiteral("SELECT * FROM swrte WHERE Indrte = ?"), {rejestr});
    EXPECT_DOUBLE_EQ(rs.field(QStringLiteral("Startctn")).toDouble(), 1.3);
    EXPECT_DOUBLE_EQ(rs.field(QStringLiteral("Godzodstep")).toDouble(), 0.1);
    EXPECT_EQ(str(rs.field(QStringLiteral("Indoso")).toString()), "--;");
    EXPECT_EQ(str(database.scalar(QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = 'TerPodKolor%1AB'").arg(rejestr))
                      .toString()),
              "1");

    // A register holding notes keeps its kind and numbering locked.
    ASSERT_TRUE(saveNote(database, note(QDate(2024, 3, 4)), {false, QStringLiteral("AB"), false}, QDateTime(QDate(2024, 3, 4), QTime(8, 0))).saved);
    dialog->setNumRejestr(rejestr);
    dialog->RejestrChange();
    EXPECT_FALSE(dialog->cmbRodzaj->isEnabled());
    EXPECT_FALSE(dialog->cmbNumS2->isEnabled());
}

// A part the template lacks shows a blank box, "(brak)" is a part to choose that adds nothing,
// and the pages turn from the name box above them, with the keys as the keyboard gives them.
TEST_F(WindowsTest, RegisterParametersShowEveryNumberPartAndTurnTheirPagesFromTheName)
{
    const qint32 yearly = addRegister(QStringLiteral("Dom"), QStringLiteral("Numer/Rok[2]"), false);
    state.TerRejestr.nazwa = QStringLiteral("Biuro");
    dlgParRejTer *dialog = registerParameters(yearly);
    const auto stored = [&] {
        return str(
            database.scalar(QStringLiteral("SELECT NumSzablon FROM swrte WHERE Indrte = ?"), {yearly}).toString());
    };
    EXPECT_EQ(str(dialog->cmbNumS2->ItemText()), "Rok [2]");
    EXPECT_EQ(dialog->cmbNumS3->currentIndex(), -1);
    EXPECT_EQ(str(dialog->cmbNumS3->ItemText()), "");
    ASSERT_TRUE(dialog->Zapisz());
    EXPECT_EQ(stored(), "Numer/Rok[2]");
    dialog->cmbNumS2->setItemText(QStringLiteral("(brak)"));
    dialog->cmbNumS3->setItemText(QStringLiteral("Rok [4]"));
    EXPECT_EQ(str(dialog->cmbNumS2->ItemText()), "(brak)");
    ASSERT_TRUE(dialog->Zapisz());
    EXPECT_EQ(stored(), "Numer/Rok[4]");

    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    dialog->txtNazdzial->setFocus();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
    } keys[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 2},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
        {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {Qt::Key_PageDown, Qt::ControlModifier, 1},
        {Qt::Key_PageUp, Qt::ControlModifier, 0},
        {Qt::Key_PageUp, Qt::ControlModifier, 3},
    };
    for (const auto &k : keys) {
        QTest::keyClick(QApplication::focusWidget(), k.key, k.modifiers);
        EXPECT_EQ(dialog->tabRej->currentIndex(), k.page) << k.key;
    }
    dialog->close();
}

// Every locked part of the number is filled with the read-only colour, as the locked text box
// beside them is, the blank one of a part the template lacks too.
TEST_F(WindowsTest, LockedNumberPartsAreFilledWithTheReadOnlyColour)
{
    s.lockedBackground = [] { return QStringLiteral("-2147483624"); };
    const qint32 yearly = addRegister(QStringLiteral("Dom"), QStringLiteral("Numer/Rok[2]"), false);
    scheduler::Note held = note(QDate(2024, 3, 4));
    held.indrte = yearly;
    ASSERT_TRUE(saveNote(database, held, {false, QStringLiteral("AB"), false}, QDateTime(QDate(2024, 3, 4), QTime(8, 0))).saved);
    dlgParRejTer *dialog = registerParameters(yearly);
    dialog->tabRej->setCurrentIndex(1);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    ASSERT_EQ(dialog->cmbNumS3->currentIndex(), -1);
    ASSERT_FALSE(dialog->txtNumPo->isEnabled());
    const std::string readOnly = mostDrawnColour(*dialog->txtNumPo);
    for (QWidget *part : {static_cast<QWidget *>(dialog->cmbNumS1), static_cast<QWidget *>(dialog->cmbNumS2),
                          static_cast<QWidget *>(dialog->cmbNumS3)}) {
        SCOPED_TRACE(part->objectName().toStdString());
        EXPECT_FALSE(part->isEnabled());
        EXPECT_EQ(mostDrawnColour(*part), readOnly);
    }
    dialog->close();
}

// A register row that cannot be read is reported: the dialog's defaults are not taken for the
// register's parameters without a word.
TEST_F(WindowsTest, ARegisterThatCannotBeReadIsReported)
{
    database.execute(QStringLiteral("ALTER TABLE swrte RENAME COLUMN Startctn TO Inny"));
    registerParameters(rejestr);
    EXPECT_EQ(str(reported.join(u'|')), "Parametry rejestru terminarza:LoadRegisterParams");
}

// A calendar grid's layout goes through the store and back onto a table at the same screen width.
TEST(TableLayoutGridTest, ATableKeepsItsWidthsAndHiddenColumns)
{
    test::TempDir dir;
    settings::Registry rejestr(dir.file(QStringLiteral("registry.json")));
    const LayoutPlace place{rejestr, QStringLiteral("SOFTWARE\\Korvelin"), 1920};
    QTableWidget saved(3, 3);
    saved.setColumnWidth(0, 120);
    saved.setColumnHidden(1, true);
    saved.setRowHeight(0, 40);
    TableLayoutGrid save(saved);
    ASSERT_TRUE(ColumnsFGridSaveWidth(save, place, QStringLiteral("Kalendarz - Tydzień"), QStringLiteral("1")));

    QTableWidget shown(3, 3);
    TableLayoutGrid reading(shown);
    ColumnsFGridSetWidth(reading, place, QStringLiteral("Kalendarz - Tydzień"));
    EXPECT_EQ(shown.columnWidth(0), 120);
    EXPECT_TRUE(shown.isColumnHidden(1));
    EXPECT_FALSE(shown.isColumnHidden(2));
    EXPECT_EQ(shown.rowHeight(0), 40);
}


// The card list over the fixture's register, with the main window's two hidden menus; a pop-up
// only records that it was shown.
class CardsTest : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        status.addAction(QStringLiteral("(brak)"));
        s.menu = [this](const QString &nazwa) { return nazwa == u"mnuStatus" ? &status : &move; };
        look = [this](QMenu *menu) {
            shownMenus << menu->title();
            if (pick >= 0)
                cards->ZmienStatus(pick);
        };
        s.showMenu = [this](QMenu *menu, const QPoint &) { look(menu); };
        status.setTitle(QStringLiteral("Status"));
        move.setTitle(QStringLiteral("Przesuń"));
    }

    void add(const QString &numer, const QString &tresc, const QString &author, bool closed = false)
    {
        database.execute(QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Godz, Indstt, Tresc, Miesiac, Rok, Indoso, wskzam) "
                                    "VALUES (?, ?, '2024-03-05', '10:00:00', 1, ?, 3, 2024, ?, ?)"),
                     {rejestr, numer, tresc, author.isEmpty() ? QVariant() : QVariant(author), closed ? -1 : 0});
    }

    karKVTER *open()
    {
        lists::ListEnvironment env;
        env.database = &database;
        env.dialogs = &dialogs;
        env.errorShow = [this](const QString &p) { reported << p; };
        cards = new karKVTER(s, env);
        windows.add(QStringLiteral("karKVTER"), cards, QString::fromUtf16(shell::kTagListWindow));
        cards->resize(900, 400);
        return cards;
    }

    // The list opened anew on one note of the user's, 5, current, and the status menu filled.
    void openOnTheOwnNote()
    {
        delete cards;
        database.execute(QStringLiteral("DELETE FROM kvter"));
        add(QStringLiteral("5"), QStringLiteral("Moja"), QStringLiteral("AB"));
        open();
        selectNumber(QStringLiteral("5"));
        fillStatusMenu(status, noteStatuses(database), QString());
    }

    void selectNumber(const QString &numer)
    {
        for (int row = 0; row < cards->model()->rowCount(); ++row) {
            if (cards->model()->value(row, ColNumber).toString() == numer)
                cards->setCurrentRow(row);
        }
        ASSERT_EQ(str(cards->KarCurrentText(ColNumber)), str(numer));
    }

    QMenu status;
    QMenu move;
    QStringList shownMenus;
    int pick = -1;
    std::function<void(QMenu *)> look;  // what a shown pop-up does
    karKVTER *cards = nullptr;
};

TEST_F(CardsTest, DeleteRefusesClosedAndOtherUsersNotesAndNothingForAViewer)
{
    add(QStringLiteral("1"), QStringLiteral("Moja"), QStringLiteral("AB"));
    add(QStringLiteral("2"), QStringLiteral("Cudza"), QStringLiteral("CD"));
    add(QStringLiteral("3"), QStringLiteral("Zamknięta"), QStringLiteral("CD"), true);
    add(QStringLiteral("4"), QStringLiteral("Niczyja"), QString());
    open();
    ASSERT_EQ(cards->model()->rowCount(), 4);

    selectNumber(QStringLiteral("3"));
    cards->cmdUsun_Click();
    EXPECT_TRUE(dialogs.last().text.startsWith(u"Dokument należy do zamkniętego miesiąca"));
    selectNumber(QStringLiteral("2"));
    cards->cmdUsun_Click();
    EXPECT_EQ(str(dialogs.last().text), "Notatka została wpisana przez innego użytkownika. Możesz usunąć tylko własne notatki.");
    EXPECT_EQ(str(dialogs.last().title), "Komunikat");

    selectNumber(QStringLiteral("4"));
    dialogs.queue(ui::Button::Yes);
    cards->cmdUsun_Click();
    EXPECT_EQ(str(dialogs.last().text), "Notatka: Niczyja - zostanie usunięta. Usunąć notatkę?");
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::Yes);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(str(cards->KarCurrentText(ColNumber)), "3") << "the row before the last one";

    // A viewer's Delete key does nothing and asks nothing.
    s.readOnly = [] { return true; };
    delete cards;
    open();
    selectNumber(QStringLiteral("1"));
    const qsizetype asked = dialogs.shown().size();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(cards->grid(), &del);
    EXPECT_EQ(dialogs.shown().size(), asked);
    EXPECT_EQ(count(), 3);
    EXPECT_FALSE(cards->cmdUsun->isEnabled());
}

TEST_F(CardsTest, TheStatusPopUpOffersTheDictionaryAndSetsTheStatus)
{
    add(QStringLiteral("7"), QStringLiteral("Telefon"), QStringLiteral("CD"));
    database.execute(QStringLiteral("UPDATE kvter SET Datazap = '2024-03-01 08:00:00'"));
    open();
    selectNumber(QStringLiteral("7"));
    cards->PokazMenuStatus({});
    ASSERT_EQ(shownMenus, QStringList{QStringLiteral("Status")});
    EXPECT_EQ(status.actions().size(), 1) << "the items above the first live while the pop-up is shown";

    // Shown again, choosing "Zrobione" (the second by name): only the status changes.
    pick = 1;
    cards->PokazMenuStatus({});
    EXPECT_EQ(column(QStringLiteral("SELECT Indstt || ' ' || Datazap || ' ' || Indoso FROM kvter")),
              QStringList{QStringLiteral("2 2024-03-01 08:00:00 CD")});
    EXPECT_EQ(str(cards->KarCurrentText(ColStatus)), "Zrobione");

    // The menu as it stands while shown: the note's own status checked.
    look = [this](QMenu *menu) {
        for (QAction *a : menu->actions())
            shownMenus << a->text() + (a->isChecked() ? u"*" : u"") + (a->isEnabled() ? u"" : u"-");
    };
    shownMenus.clear();
    cards->PokazMenuStatus({});
    EXPECT_EQ(shownMenus, (QStringList{QStringLiteral("Do zrobienia"), QStringLiteral("Zrobione*")}));

    // A note gone meanwhile.
    database.execute(QStringLiteral("DELETE FROM kvter"));
    cards->ZmienDate(1);
    EXPECT_EQ(str(dialogs.last().text), "Notatka nr 7 została usunięta (przez innego użytkownika lub w innym oknie) po "
                                        "odczytaniu listy. Nic nie zostało zmienione. Lista pokazuje teraz notatki takie, jakie "
                                        "są zapisane.");

    // On the list left empty the status and the move find no note, and say so.
    ASSERT_EQ(cards->grid()->model()->rowCount(), 0);
    for (const auto &command : {std::function<void()>([this] { cards->ZmienStatus(0); }), std::function<void()>([this] {
                                    cards->ZmienDate(1);
                                })}) {
        dialogs.clear();
        command();
        EXPECT_EQ(str(dialogs.messages().join(u'|')),
                  "Brak notatki nr  w kartotece dokumentów. Sprawdź numer dokumentu i spróbuj ponownie.");
    }

    // No statuses at all: one disabled "(brak)".
    database.execute(QStringLiteral("DELETE FROM swstt"));
    shownMenus.clear();
    cards->PokazMenuStatus({});
    EXPECT_EQ(shownMenus, QStringList{QStringLiteral("(brak)-")});
}

// Another desk deletes the note the list shows and saves a new note of another user under its
// number: "Usuń", the status and "Przesuń" leave the new note as it is, say what became of the
// shown one, and the list shows the new note; one moved to another register is named there.
TEST_F(CardsTest, CommandsActOnlyOnTheNoteTheListShowed)
{
    db::Database desk;
    desk.open(path);
    const qint32 other = addRegister(QStringLiteral("Sekretariat"), QStringLiteral("Numer"), false, false);
    const QString replaced = QStringLiteral("Notatka nr 5 została usunięta (przez innego użytkownika lub w innym oknie) po "
                                            "odczytaniu listy, a pod jej numerem zapisano inną notatkę. ");
    const QString listed = QStringLiteral(" Lista pokazuje teraz notatki takie, jakie są zapisane.");
    const QString unchanged = QStringLiteral("Nic nie zostało zmienione.") + listed;
    const struct {
        const char *name;
        std::function<void()> command;
        bool moved;  // the desk moves the shown note to another register instead of deleting it
        QString told;
    } cases[] = {
        {"delete", [this] { cards->cmdUsun_Click(); }, false, replaced + QStringLiteral("Nic nie zostało usunięte.") + listed},
        {"status", [this] { cards->ZmienStatus(1); }, false, replaced + unchanged},
        {"move", [this] { cards->ZmienDate(1); }, false, replaced + unchanged},
        {"status of a moved note", [this] { cards->ZmienStatus(1); }, true,
         QStringLiteral("Notatka nr 5 została przeniesiona (przez innego użytkownika lub w innym oknie) po odczytaniu "
                        "listy i jest teraz notatką nr 5 w rejestrze „Sekretariat”. ") + unchanged},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openOnTheOwnNote();
        if (c.moved)
            desk.execute(QStringLiteral("UPDATE kvter SET Indrte = ?"), {other});
        else
            desk.execute(QStringLiteral("DELETE FROM kvter"));
        desk.execute(QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Godz, Indstt, Tresc, Miesiac, Rok, Indoso, wskzam) "
                                    "VALUES (?, '5', '2024-03-05', '10:00:00', 1, 'Cudza', 3, 2024, 'CD', 0)"),
                     {rejestr});
        const QString before = column(QStringLiteral("SELECT Indrte || ' ' || Data || ' ' || Indstt || ' ' || Tresc FROM kvter ORDER BY Indrte")).join(u'|');
        const qsizetype asked = dialogs.shown().size();
        c.command();
        EXPECT_EQ(column(QStringLiteral("SELECT Indrte || ' ' || Data || ' ' || Indstt || ' ' || Tresc FROM kvter ORDER BY Indrte")).join(u'|'),
                  before);
        ASSERT_EQ(dialogs.shown().size(), asked + 1) << "no question about a note the list did not show";
        EXPECT_EQ(str(dialogs.last().text), str(c.told));
        EXPECT_EQ(str(cards->KarCurrentText(ColContent)), "Cudza");
        EXPECT_TRUE(reported.isEmpty());
    }
}

// Another desk re-dates, or changes the status or text of, the note the list shows after the list
// read it: "Przesuń", the status and "Usuń" write nothing over it and delete nothing, say that the
// note was saved since the list read it, and the list shows it as stored; the same command on the
// row read again acts on it.
TEST_F(CardsTest, CommandsCompareWithTheVersionTheListRead)
{
    db::Database desk;
    desk.open(path);
    const QString listed = QStringLiteral(" Lista pokazuje teraz notatki takie, jakie są zapisane.");
    const QString saved = QStringLiteral("Notatka nr 5 została zapisana przez innego użytkownika (lub w innym oknie) po odczytaniu listy. ");
    const struct {
        const char *name;
        QString change;  // the other desk's write
        std::function<void()> command;
        QString notDone;
        QString after;  // the note once the command ran on the row read again
    } cases[] = {
        {"date after a drop in the calendar",
         QStringLiteral("UPDATE kvter SET Data = '2024-03-20', Miesiac = 3, Rok = 2024, Godz = '12:00:00'"),
         [this] { cards->ZmienDate(1); }, QStringLiteral("Nic nie zostało zmienione."), QStringLiteral("2024-03-06 1 Moja")},
        {"status after a status change", QStringLiteral("UPDATE kvter SET Indstt = 2"), [this] { cards->ZmienStatus(0); },
         QStringLiteral("Nic nie zostało zmienione."), QStringLiteral("2024-03-05 1 Moja")},
        {"delete after a correction", QStringLiteral("UPDATE kvter SET Tresc = 'Poprawiona', Datazap = '2024-03-06 09:00:00'"),
         [this] {
             dialogs.queue(ui::Button::Yes);
             cards->cmdUsun_Click();
         },
         QStringLiteral("Nic nie zostało usunięte."), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openOnTheOwnNote();
        desk.execute(c.change);
        const auto stored = [this] {
            return column(QStringLiteral("SELECT Data || ' ' || Indstt || ' ' || Tresc FROM kvter")).join(u'|');
        };
        const QString before = stored();
        dialogs.clear();
        c.command();
        EXPECT_EQ(stored(), before) << "the other desk's change stays";
        EXPECT_EQ(str(dialogs.messages().join(u'|')), str(saved + c.notDone + listed));
        // The list shows the note as stored, and acts on it as it shows it now.
        EXPECT_EQ(str(cards->KarCurrentText(ColDate)), str(QDate::fromString(before.left(10), Qt::ISODate).toString(u"dd.MM.yyyy")));
        dialogs.clear();
        c.command();
        EXPECT_EQ(str(stored()), str(c.after));
        EXPECT_TRUE(reported.isEmpty());
    }
}

// The delete's question names the note as stored when it is asked; a change saved by another
// desk while it waits, a closing of its month, or another desk's write lock delete nothing, and
// the lock is told as such with "Ponów", which deletes once the lock is free.
TEST_F(CardsTest, DeleteWritesOnlyTheVersionItAskedAboutAndOffersRetryUnderALock)
{
    db::Database desk;
    desk.open(path);
    add(QStringLiteral("5"), QStringLiteral("Moja"), QStringLiteral("AB"));
    open();
    selectNumber(QStringLiteral("5"));
    desk.execute(QStringLiteral("UPDATE kvter SET Tresc = 'Moja poprawiona'"));
    // Saved since the list read it: told, and the list reads it again.
    cards->cmdUsun_Click();
    EXPECT_TRUE(dialogs.last().text.startsWith(u"Notatka nr 5 została zapisana")) << str(dialogs.last().text);

    dialogs.onShown([&desk](const ui::ScriptedDialogs::Shown &shown) {
        if (shown.buttons == ui::Buttons::YesNo)
            desk.execute(QStringLiteral("UPDATE kvter SET Uwagi = 'w trakcie'"));
    });
    dialogs.queue(ui::Button::Yes);
    cards->cmdUsun_Click();
    ASSERT_GE(dialogs.shown().size(), 2);
    EXPECT_EQ(str(dialogs.shown().at(dialogs.shown().size() - 2).text),
              "Notatka: Moja poprawiona - zostanie usunięta. Usunąć notatkę?");
    EXPECT_EQ(str(dialogs.last().text), "Notatka nr 5 została zapisana przez innego użytkownika (lub w innym oknie) po "
                                        "odczytaniu listy. Nic nie zostało usunięte. Lista pokazuje teraz notatki takie, jakie "
                                        "są zapisane.");
    EXPECT_EQ(count(), 1);

    dialogs.onShown([&desk](const ui::ScriptedDialogs::Shown &shown) {
        if (shown.buttons == ui::Buttons::YesNo)
            desk.execute(QStringLiteral("UPDATE kvter SET wskzam = -1"));
    });
    dialogs.queue(ui::Button::Yes);
    cards->cmdUsun_Click();
    EXPECT_TRUE(dialogs.last().text.startsWith(u"Dokument należy do zamkniętego miesiąca"));
    EXPECT_EQ(count(), 1);
    desk.execute(QStringLiteral("UPDATE kvter SET wskzam = 0"));

    database.setBusyTimeout(50);
    dialogs.onShown([&desk](const ui::ScriptedDialogs::Shown &shown) {
        if (shown.buttons == ui::Buttons::YesNo)
            desk.execute(QStringLiteral("BEGIN IMMEDIATE"));
    });
    dialogs.queue(ui::Button::Yes);
    dialogs.queue(ui::Button::Cancel);
    cards->cmdUsun_Click();
    EXPECT_EQ(dialogs.last().buttons, ui::Buttons::RetryCancel);
    EXPECT_TRUE(dialogs.last().text.startsWith(u"Dane są zablokowane przez innego użytkownika."));
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(count(), 1);
    desk.execute(QStringLiteral("ROLLBACK"));

    dialogs.onShown([&desk](const ui::ScriptedDialogs::Shown &shown) {
        if (shown.buttons == ui::Buttons::RetryCancel)
            desk.execute(QStringLiteral("ROLLBACK"));
        else if (shown.buttons == ui::Buttons::YesNo)
            desk.execute(QStringLiteral("BEGIN IMMEDIATE"));
    });
    dialogs.queue(ui::Button::Yes);
    dialogs.queue(ui::Button::Retry);
    cards->cmdUsun_Click();
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(CardsTest, AMoveWritesTheDayWithItsMonthAndTheViewerGetsNoPopUp)
{
    add(QStringLiteral("1"), QStringLiteral("Telefon"), QStringLiteral("AB"));
    open();
    selectNumber(QStringLiteral("1"));
    cards->ZmienDate(3);  // today is 5 March 2024 here
    EXPECT_EQ(column(QStringLiteral("SELECT Data || ' ' || Miesiac || ' ' || Rok FROM kvter")), QStringList{QStringLiteral("2024-03-08 3 2024")});
    cards->ZmienDate(27);
    EXPECT_EQ(column(QStringLiteral("SELECT Data || ' ' || Miesiac || ' ' || Rok FROM kvter")), QStringList{QStringLiteral("2024-04-01 4 2024")});

    s.readOnly = [] { return true; };
    delete cards;
    open();
    cards->PokazMenuPrzesun({});
    cards->PokazMenuStatus({});
    EXPECT_TRUE(shownMenus.isEmpty());
}


// The reminder step on a clock the test sets, ticking by hand.
class RemindersTest : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        clock.setSource([this] { return QDateTime(QDate(2024, 3, 5), now); });
        s.clock = &clock;
        reminders = std::make_unique<ReminderWatch>(s, settings, [this] { ++restored; }, nullptr);
    }
    void TearDown() override
    {
        reminders.reset();
        WindowsTest::TearDown();
    }

    void add(const QString &numer, const QString &godz, qint32 indstt = 1)
    {
        database.execute(QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Godz, Indstt, Tresc, Miesiac, Rok) "
                                    "VALUES (?, ?, '2024-03-05', ?, ?, ?, 3, 2024)"),
                     {rejestr, numer, godz, indstt, QString(QStringLiteral("Notatka ") + numer)});
    }

    // One tick; the text shown afterwards, or "-" without a window.
    QString tick()
    {
        reminders->SprawdzPrzypomnienia();
        dlgPrzypo *w = reminders->window();
        return w ? w->gridTresc->text() : QStringLiteral("-");
    }

    QTime now{9, 59};
    TerminarzUstawienia settings;
    int restored = 0;
    std::unique_ptr<ReminderWatch> reminders;
};

TEST_F(RemindersTest, ANoteIsRemindedFromItsMinuteOnAndPagedThrough)
{
    add(QStringLiteral("1"), QStringLiteral("10:00:00"));
    add(QStringLiteral("2"), QStringLiteral("08:00:00"), 99);  // no status of the dictionary
    EXPECT_EQ(str(tick()), "-");
    now = QTime(10, 0);
    EXPECT_EQ(str(tick()), "10:00 Notatka 1");
    now = QTime(10, 1);
    reminders->window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(str(tick()), "10:00 Notatka 1") << "closed without a put-off, it comes back at the next tick";

    add(QStringLiteral("3"), QStringLiteral("09:00:00"));
    add(QStringLiteral("4"), QStringLiteral("09:30:00"));
    EXPECT_EQ(str(tick()), "10:00 Notatka 1");
    dlgPrzypo *w = reminders->window();
    // A window shown without a minimise or maximise button, whole on the screen.
    EXPECT_FALSE(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(w->screen()->availableGeometry().contains(w->frameGeometry()));
    EXPECT_EQ(str(w->txtNumer->text()), "3");
    EXPECT_EQ(str(w->txtLiczba->text()), "3");
    EXPECT_FALSE(w->cmdNastepna->isEnabled());
    EXPECT_TRUE(w->cmdPoprzednia->isEnabled());
    for (int i = 0; i < 2; ++i) {
        QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &left);
    }
    EXPECT_EQ(str(w->gridTresc->text()), "09:00 Notatka 3");
    EXPECT_FALSE(w->cmdPoprzednia->isEnabled());
    EXPECT_TRUE(w->cmdNastepna->isEnabled());

    // "OK" with 10: ten silent ticks, then a check.
    w->txtZamin->setValue(10);
    w->cmdOk->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(str(tick()), "-") << i;
    EXPECT_EQ(str(tick()), "10:00 Notatka 1");
    EXPECT_EQ(restored, 0);
    reminders->window()->cmdProgram->click();
    EXPECT_EQ(restored, 1);
}

// A note is reminded as its author wrote it, even where it looks like HTML; Qt loads no picture
// it names.
TEST_F(RemindersTest, ANoteIsShownAsWrittenAndLoadsNoPicture)
{
    const QString picture = dir.file(QStringLiteral("obraz.png"));
    ASSERT_TRUE(kv::test::writePicture(picture));
    const QString text = QStringLiteral("<img src=\"%1\"> <b>Zebranie</b>").arg(picture);
    database.execute(QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Godz, Indstt, Tresc, Miesiac, Rok) "
                                    "VALUES (?, '1', '2024-03-05', '09:00:00', 1, ?, 3, 2024)"),
                     {rejestr, text});
    kv::test::FileOpens opens(picture);
    ASSERT_TRUE(opens.watching());
    now = QTime(10, 0);
    EXPECT_EQ(tick(), QStringLiteral("09:00 ") + text);
    reminders->window()->grab();
    EXPECT_FALSE(opens.opened());
}

// A reminder sound that became a named pipe, a device or a file too large for a sound since it
// was chosen is never handed to the sound library: the window opens and plays nothing.
TEST_F(RemindersTest, ASoundThatIsNoRegularFileOrTooLargeIsNotPlayed)
{
    const QString pipe = dir.file(QStringLiteral("potok.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString large = dir.file(QStringLiteral("duzy.wav"));
    test::writeFile(large, test::waveBytes());
    ASSERT_TRUE(QFile::resize(large, db::kSoundLimit + 1));  // sparse
    for (const QString &file : {pipe, QStringLiteral("/dev/zero"), large}) {
        SCOPED_TRACE(str(file));
        TerminarzUstawienia chosen = settings;
        chosen.PrzypominajPlik = file;
        ReminderCountdown countdown;
        dlgPrzypo window(s, chosen, countdown, {});
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_EQ(window.findChild<QSoundEffect *>(), nullptr);
    }
}

// The sound library is handed a copy of what was read, never the name: the name turned meanwhile
// into a named pipe (or the database) cannot reach it. The copy goes with the window.
TEST_F(RemindersTest, TheSoundLibraryIsHandedWhatWasReadNeverTheName)
{
    const QString sound = dir.file(QStringLiteral("dzwiek.wav"));
    test::writeFile(sound, test::waveBytes());
    TerminarzUstawienia chosen = settings;
    chosen.PrzypominajPlik = sound;
    ReminderCountdown countdown;
    QString played;
    {
        dlgPrzypo window(s, chosen, countdown, {});
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        const auto *effect = window.findChild<QSoundEffect *>();
        ASSERT_NE(effect, nullptr);
        played = effect->source().toLocalFile();
        ASSERT_TRUE(QFile::remove(sound));
        ASSERT_EQ(::mkfifo(QFile::encodeName(sound).constData(), 0600), 0);
        EXPECT_NE(QFileInfo(played).absoluteFilePath(), QFileInfo(sound).absoluteFilePath());
        QFile copy(played);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), test::waveBytes());
    }
    EXPECT_FALSE(QFileInfo::exists(played));
}

TEST_F(RemindersTest, AStatusOutsideTheRulesEmptiesTheWindow)
{
    settings.PrzypominajStatus = QStringLiteral("1;");
    add(QStringLiteral("1"), QStringLiteral("09:00:00"));
    tick();
    dlgPrzypo *w = reminders->window();
    ASSERT_TRUE(w);
    QStringList items;
    w->showAll = [&items, w](QMenu *menu, const QPoint &) {
        items.clear();
        for (QAction *a : menu->actions())
            items << a->text() + (a->isChecked() ? u"*" : u"") + (a->isEnabled() ? u"" : u"-");
        w->chooseStatus(1);  // "Zrobione"
    };
    w->PokazMenuStatus({});
    EXPECT_EQ(items, (QStringList{QStringLiteral("Do zrobienia*"), QStringLiteral("Zrobione")}));
    EXPECT_EQ(column(QStringLiteral("SELECT Indstt || ' ' || Datazap FROM kvter")), QStringList{QStringLiteral("2 2024-03-05 09:59:00")});
    EXPECT_EQ(str(w->gridTresc->text()), "(brak notatek)");
    EXPECT_EQ(str(w->txtLiczba->text()), "0");
    EXPECT_FALSE(w->cmdPoprzednia->isEnabled());
    EXPECT_FALSE(w->cmdNastepna->isEnabled());

    w->showAll = [w](QMenu *, const QPoint &) { w->chooseStatus(0); };
    w->PokazMenuStatus({});
    EXPECT_EQ(str(dialogs.last().text), "Brak notatki w kartotece. Zmiana statusu niewykonalna.");
}

TEST_F(RemindersTest, AViewerChangesNoStatusFromTheReminder)
{
    s.readOnly = [] { return true; };
    reminders = std::make_unique<ReminderWatch>(s, settings, [] {}, nullptr);
    add(QStringLiteral("1"), QStringLiteral("09:00:00"));
    tick();
    dlgPrzypo *w = reminders->window();
    ASSERT_TRUE(w);
    QStringList items;
    w->showAll = [&items, w](QMenu *menu, const QPoint &) {
        for (QAction *a : menu->actions())
            items << a->text() + (a->isEnabled() ? u"" : u"-");
        w->chooseStatus(1);
    };
    w->PokazMenuStatus({});
    EXPECT_EQ(items, (QStringList{QStringLiteral("Do zrobienia-"), QStringLiteral("Zrobione-")}));
    EXPECT_EQ(column(QStringLiteral("SELECT Indstt FROM kvter")), QStringList{QStringLiteral("1")});
}

// Another desk writes the note the reminder shows after the window read it: it deletes the note
// and saves another user's under its number, or saves the note itself. The chosen status writes
// nothing over it, the user is told what became of the note shown, and the window shows the notes
// as stored. Under the other desk's write lock "Ponów" writes the status once the lock is given
// back, and "Anuluj" writes nothing.
TEST_F(RemindersTest, AStatusGoesToTheNoteTheWindowShowedAsItShowedIt)
{
    db::Database desk;
    desk.open(path);
    const auto chooseDone = [this] {
        dlgPrzypo *w = reminders->window();
        w->showAll = [w](QMenu *, const QPoint &) { w->chooseStatus(1); };  // "Zrobione"
        w->PokazMenuStatus({});
    };
    const auto stored = [this] {
        return column(QStringLiteral("SELECT Numer || ' ' || Indstt || ' ' || Tresc FROM kvter")).join(u'|');
    };
    const struct {
        const char *name;
        QString change;
        QString told;
        QString shownAfter;
    } cases[] = {
        {"replaced",
         QStringLiteral(
             "DELETE FROM kvter; INSERT INTO kvter (Indrte, Numer, Data, Godz, Indstt, Tresc, Miesiac, Rok, Indoso) "
             "VALUES (%1, '5', '2024-03-05', '13:00:00', 1, 'Poufne MN: rozmowa z zarzadem', 3, 2024, 'MN')"),
         QStringLiteral(
             "Notatka nr 5 została usunięta (przez innego użytkownika lub w innym oknie) po otwarciu jej w tym oknie, "
             "a pod jej numerem zapisano inną notatkę. Nic nie zostało zmienione."),
         QStringLiteral("13:00 Poufne MN: rozmowa z zarzadem")},
        {"saved", QStringLiteral("UPDATE kvter SET Tresc = 'Notatka 5 (AD) - przełożona' WHERE Indrte = %1"),
         QStringLiteral(
             "Notatka nr 5 została zapisana przez innego użytkownika (lub w innym oknie) po otwarciu jej w tym oknie. "
             "Nic nie zostało zmienione."),
         QStringLiteral("13:00 Notatka 5 (AD) - przełożona")},
    };
    now = QTime(13, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        database.execute(QStringLiteral("DELETE FROM kvter"));
        add(QStringLiteral("5"), QStringLiteral("13:00:00"));
        ASSERT_EQ(str(tick()), "13:00 Notatka 5");
        desk.executeScript(c.change.arg(rejestr));
        const QString before = stored();
        dialogs.clear();
        chooseDone();
        EXPECT_EQ(str(stored()), str(before)) << "the other desk's note stays as it saved it";
        EXPECT_EQ(str(dialogs.messages().join(u'|')), str(c.told));
        EXPECT_EQ(str(reminders->window()->gridTresc->text()), str(c.shownAfter));
    }

    database.setBusyTimeout(50);
    for (const ui::Button answer : {ui::Button::Cancel, ui::Button::Retry}) {
        SCOPED_TRACE(answer == ui::Button::Retry ? "Ponów" : "Anuluj");
        database.execute(QStringLiteral("DELETE FROM kvter"));
        add(QStringLiteral("5"), QStringLiteral("13:00:00"));
        ASSERT_EQ(str(tick()), "13:00 Notatka 5");
        dialogs.clear();
        {
            const kv::test::DeskLock lock(desk, dialogs);
            dialogs.queue(answer);
            chooseDone();
        }
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.last().buttons, ui::Buttons::RetryCancel);
        EXPECT_EQ(str(stored()), answer == ui::Button::Retry ? "5 2 Notatka 5" : "5 1 Notatka 5");
    }
    EXPECT_TRUE(reported.isEmpty());
}

// ---- the register wizard ----------------------------------------------------------------------

class WizardTest : public WindowsTest {
protected:
    // Notes of the fixture's register in March 2024, closed or not.
    void addNotes(int how_many, bool closed = false)
    {
        for (int i = 1; i <= how_many; ++i)
            database.execute(QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Indstt, Miesiac, Rok, wskzam) "
                                        "VALUES (?, ?, '2024-03-04', 1, 3, 2024, ?)"),
                         {rejestr, QString(QString::number(i) + QStringLiteral("/03/2024")), closed ? -1 : 0});
    }

    // Forward until the page is reached (at most ten steps).
    static void nextTo(kreRejter &w, const char *board)
    {
        for (int i = 0; i < 10 && w.board() != QString::fromUtf8(board); ++i)
            w.cmdDalej_Click();
        ASSERT_EQ(str(w.board()), board);
    }
};

TEST_F(WizardTest, RegisterMadeOfANameAloneTakesTheDefaultsAndItsNameOnlyOnce)
{
    kreRejter w(s);
    EXPECT_EQ(str(w.board()), "Start");
    EXPECT_FALSE(w.cmdWstecz->isVisibleTo(&w));
    w.cmdDalej_Click();
    ASSERT_EQ(str(w.board()), "Nowy");
    w.cmdDalej_Click();  // no name
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Wprowadź nazwę rejestru i spróbuj ponownie.")});
    EXPECT_EQ(str(w.board()), "Nowy");
    w.txtNazwa->setText(QStringLiteral("Osobisty"));
    nextTo(w, "Sprawdz");
    EXPECT_EQ(str(w.cmdDalej->text()), "Utwórz");
    // The users and the start status as the pages showed them: the first status is proposed.
    for (const char *line : {"Użytkownicy: (wszyscy)", "Postać numeru: Numer/Rok [2]", "Status notatki: Do zrobienia"})
        EXPECT_TRUE(w.txtParam->toPlainText().contains(QString::fromUtf8(line))) << line;
    w.cmdDalej_Click();
    EXPECT_FALSE(w.cmdDalej->isVisibleTo(&w));
    EXPECT_EQ(str(w.cmdAnuluj->text()), "Zamknij");
    EXPECT_TRUE(reported.isEmpty()) << str(reported.join(u','));
    EXPECT_EQ(str(column(QStringLiteral(
                  "SELECT rodzaj || '|' || Indoso || '|' || NumAuto || '|' || NumEdycja || '|' || NumSzablon || '|' || "
                  "NumMiesieczna || '|' || Godzod || '|' || Godzdo || '|' || Godzodstep || '|' || WysWiersza || '|' || "
                  "IFNULL(Startstt, 'Null') || '|' || IFNULL(Startrnt, 'Null') || '|' || Startctn FROM swrte "
                  "WHERE nazwa = 'Osobisty'"))
                  .join(u',')),
              "P|--;|-1|0|Numer/Rok[2]|0|8.0|16.0|1.0|5|1|Null|0.0");

    // The same name in other letters is refused on the last page, which stays.
    kreRejter second(s);
    second.txtNazwa->setText(QStringLiteral("osobisty"));
    nextTo(second, "Sprawdz");
    dialogs.clear();
    second.cmdDalej_Click();
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Rejestr o nazwie: osobisty istnieje w bazie. Zmień nazwę rejestru i spróbuj ponownie.")});
    EXPECT_EQ(str(second.board()), "Sprawdz");
    EXPECT_TRUE(second.cmdDalej->isVisibleTo(&second));
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM swrte")).toInt(), 2);
}

TEST_F(WizardTest, HoursAreReadWithTheirOwnMinutesAndAGridFromMidnightIsRefused)
{
    kreRejter w(s);
    w.txtNazwa->setText(QStringLiteral("Osobisty"));
    nextTo(w, "Godziny");
    w.txtGodzod->setText(QStringLiteral("8.3"));
    ASSERT_TRUE(w.txtGodzod->commit());
    EXPECT_EQ(str(w.txtGodzod->text()), "08:03");
    w.txtGodzod->setText(QStringLiteral("0:00"));
    w.cmdDalej_Click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Wprowadź godzinę początkową siatki.")});
    EXPECT_EQ(str(w.board()), "Godziny");
    // A step of a quarter offers its multiples as the start duration.
    w.txtGodzodstep->setText(QStringLiteral("00:15"));
    Q_EMIT w.txtGodzodstep->committed();
    EXPECT_EQ(w.cmbStartctn->count(), 11);
    EXPECT_EQ(str(w.cmbStartctn->itemText(10)), "2:30");
}

TEST_F(WizardTest, DeletingARegisterAsksThenTakesItsNotesAndClosesItsOpenNote)
{
    addNotes(12);
    dokKVTER *editor = newNote();
    editor->show();
    editor->setbZmiana(true);
    QPointer<dokKVTER> open(editor);
    kreRejter w(s);
    w.opUsun->setChecked(true);
    w.cmdDalej_Click();
    ASSERT_EQ(str(w.board()), "Usun");
    w.cmbRejestrUsun->setValue(rejestr);
    dialogs.queue(ui::Button::No);
    w.cmdDalej_Click();
    EXPECT_EQ(str(w.board()), "Usun");
    dialogs.queue(ui::Button::Yes);
    w.cmdDalej_Click();
    ASSERT_EQ(str(w.board()), "SprawdzUsun");
    // The box shows the summary's line breaks as its own.
    EXPECT_EQ(str(w.txtParam->toPlainText()), "Rejestr: Biuro\nLiczba notatek: 12\nOperacja: Usunięcie rejestru.");
    EXPECT_EQ(str(w.cmdDalej->text()), "Usuń");
    const qsizetype asked = dialogs.shown().size();
    w.cmdDalej_Click();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM swrte")).toInt(), 0);
    EXPECT_EQ(str(w.txtKoniec->toPlainText()), "Rejestr o nazwie: Biuro został poprawnie usunięty. ");
    // The open note of the deleted register went without its question.
    EXPECT_EQ(dialogs.shown().size(), asked);
    EXPECT_TRUE(open.isNull() || !open->isVisible());
    EXPECT_TRUE(reported.isEmpty()) << str(reported.join(u','));
    EXPECT_EQ(state.TerRejestr.Indrte, 0);
}

TEST_F(WizardTest, RegisterWithANoteOfAClosedMonthIsNotDeleted)
{
    addNotes(2);
    database.execute(QStringLiteral("UPDATE kvter SET wskzam = -1 WHERE Numer = '2/03/2024'"));
    kreRejter w(s);
    w.opUsun->setChecked(true);
    w.cmdDalej_Click();
    w.cmbRejestrUsun->setValue(rejestr);
    w.cmdDalej_Click();
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Rejestr zawiera notatki należące do zamkniętego miesiąca. Otwórz miesiąc (menu "
                                         "Narzędzia, polecenie Zamknięcie miesiąca) i spróbuj ponownie.")});
    EXPECT_EQ(str(w.board()), "Usun");
    EXPECT_EQ(count(), 2);
}

// The reminder window's frame, title bar included, stays above a task bar at the screen's bottom.
TEST(ReminderPlacementTest, TheFrameLiesWholeOnTheFreeAreaAtItsBottomRight)
{
    const QRect free(0, 0, 1600, 960);  // a 40 pixel task bar below
    const QPoint at = reminderPosition(QSize(306, 214), free);
    EXPECT_EQ(at.x(), 1600 - 306);
    EXPECT_LE(at.y() + 214, 960);
    EXPECT_GT(at.y() + 214, 900);
    EXPECT_EQ(reminderPosition(QSize(306, 214), QRect(0, 0, 300, 200)), QPoint(0, 0));
}

}  // namespace
