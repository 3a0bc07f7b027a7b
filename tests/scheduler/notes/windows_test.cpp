#include "scheduler/notes/dlgparrejter.h"
#include "scheduler/notes/dokkvter.h"
#include "scheduler/notes/polegodziny.h"
#include "scheduler/notes/siatkatabeli.h"

#include "core/currentuser.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/settings/registry.h"
#include "platform/ui/scripteddialogs.h"
#include "shell/kartoteka.h"
#include "shell/windowregistry.h"
#include "shell/workingstate.h"

#include "notesfixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

using namespace kv;
using namespace kv::scheduler;

namespace {

std::string str(const QString &text) { return text.toStdString(); }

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
    void SetUp() override
    {
        NotesFixture::SetUp();
        user.Indoso = QStringLiteral("AB");
        user.Poziom = QStringLiteral("E+W");
        state.setDatabase(&baza);
        state.setWindows(&okna);
        state.setUserSource([this] { return shell::WorkingUser{user.Indoso, user.Poziom}; });
        state.TerRejestr.Indrte = rejestr;
        state.TerRejestr.nazwa = QStringLiteral("Biuro");
        state.TerRejestr.NumAuto = true;
        state.TerRejestr.Godzdo = 16.0f;
        state.TerRejestr.Godzodstep = 0.30f;
        s.baza = &baza;
        s.stan = &state;
        s.okna = &okna;
        s.dialogi = &dialogs;
        s.uzytkownik = &user;
        s.tylkoDoOdczytu = [] { return false; };
        s.kolorTla = [] { return QStringLiteral("1"); };
        s.zglosBlad = [this](const QString &p) { reported << p; };
        s.teraz = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7)); };
        // Plain messages need no answer; a question does.
        dialogs.onUnanswered([](const ui::ScriptedDialogs::Shown &shown) {
            if (shown.buttons != ui::Buttons::Ok)
                ADD_FAILURE() << "unanswered: " << str(shown.text);
        });
    }

    void TearDown() override
    {
        for (const shell::LoadedWindow &w : okna.windows())
            delete w.window.data();
    }

    // An editor of a new note of the fixture's register on 4 March 2024.
    dokKVTER *newNote()
    {
        auto *editor = new dokKVTER(s);
        okna.add(QStringLiteral("dokKVTER"), editor);
        editor->UstawDokument(rejestr);
        editor->setData(QDate(2024, 3, 4));
        editor->setbZmiana(false);
        return editor;
    }

    core::CurrentUserRecord user;
    shell::WorkingState state;
    shell::WindowRegistry okna;
    ui::ScriptedDialogs dialogs;
    SrodowiskoTerminarza s;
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
        editor->txtGodz->zatwierdz();
        EXPECT_EQ(str(editor->txtGodz->text()), h.shown);
    }

    auto *cards = new FakeCards;
    okna.add(QStringLiteral("karKVTER"), cards, QString::fromUtf16(shell::kTagKartoteka));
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

TEST_F(WindowsTest, AnotherUsersNoteIsLockedButACopyIsTheUsersOwn)
{
    Notatka theirs = note(QDate(2024, 3, 4));
    theirs.wlasciciel = QStringLiteral("JK");
    ASSERT_TRUE(zapiszNotatke(baza, theirs, QDateTime(QDate(2024, 3, 1), QTime(9, 0))).zapisano);

    auto *editor = new dokKVTER(s);
    okna.add(QStringLiteral("dokKVTER"), editor);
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
    editor->KopiujKVTER(rejestr, QStringLiteral("1/03/2024"), QDate(2024, 3, 5));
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

TEST_F(WindowsTest, TheNumberBoxIsOpenWhenTheRegisterDoesNotNumber)
{
    const qint32 manual = addRegister(QStringLiteral("Ręczny"), QStringLiteral("Numer"), false, false);
    auto *editor = new dokKVTER(s);
    okna.add(QStringLiteral("dokKVTER"), editor);
    editor->UstawDokument(manual);
    EXPECT_TRUE(editor->txtNumer->isEnabled());
    EXPECT_TRUE(editor->txtNumer->text().isEmpty());
    editor->setData(QDate(2024, 3, 4));
    editor->txtNumer->setText(QStringLiteral("R-1"));
    editor->cmbStatus->setValue(1);
    ASSERT_TRUE(editor->Zapisz());
    EXPECT_EQ(count(QStringLiteral("Numer = 'R-1'")), 1);
}

TEST_F(WindowsTest, RefusalsSpeakAfterTheTransactionAndNothingIsLost)
{
    dokKVTER *editor = newNote();
    editor->cmbStatus->setValue(1);
    editor->cbcykl->setChecked(true);
    EXPECT_EQ(editor->txtDataod->date(), QDate(2024, 3, 4));
    editor->txtDatado->setValue(QDate(2024, 6, 30));
    editor->cmbDzien->setValue(105);
    baza.execute(QStringLiteral("DELETE FROM dboko WHERE Miesiac = 5"));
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
    baza.execute(QStringLiteral("INSERT INTO swgko (Indgko, nazwa) VALUES (1, 'Klienci')"));
    baza.execute(QStringLiteral("INSERT INTO swkon (indkon, Indgko, nazwa, Indoso, Datazap, Kod, Miejscowosc) "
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
    auto *dialog = new dlgParRejTer(s);
    okna.add(QStringLiteral("dlgParRejTer"), dialog);
    dialog->setNumRejestr(rejestr);
    dialog->RejestrChange();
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
    db::Recordset rs = baza.openRecordset(QStringLiteral("SELECT * FROM swrte WHERE Indrte = ?"), {rejestr});
    EXPECT_DOUBLE_EQ(rs.field(QStringLiteral("Startctn")).toDouble(), 1.3);
    EXPECT_DOUBLE_EQ(rs.field(QStringLiteral("Godzodstep")).toDouble(), 0.1);
    EXPECT_EQ(str(rs.field(QStringLiteral("Indoso")).toString()), "--;");
    EXPECT_EQ(str(baza.scalar(QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = 'TerPodKolor%1AB'").arg(rejestr))
                      .toString()),
              "1");

    // A register holding notes keeps its kind and numbering locked.
    ASSERT_TRUE(zapiszNotatke(baza, note(QDate(2024, 3, 4)), QDateTime(QDate(2024, 3, 4), QTime(8, 0))).zapisano);
    dialog->setNumRejestr(rejestr);
    dialog->RejestrChange();
    EXPECT_FALSE(dialog->cmbRodzaj->isEnabled());
    EXPECT_FALSE(dialog->cmbNumS2->isEnabled());
}

// A calendar grid's layout goes through the store and back onto a table at the same screen width.
TEST(SiatkaTabeliTest, ATableKeepsItsWidthsAndHiddenColumns)
{
    test::TempDir dir;
    settings::Registry rejestr(dir.file(QStringLiteral("registry.json")));
    const MiejsceUkladu miejsce{rejestr, QStringLiteral("SOFTWARE\\Korvelin"), 1920};
    QTableWidget saved(3, 3);
    saved.setColumnWidth(0, 120);
    saved.setColumnHidden(1, true);
    saved.setRowHeight(0, 40);
    SiatkaTabeli zapis(saved);
    ASSERT_TRUE(ColumnsFGridSaveWidth(zapis, miejsce, QStringLiteral("Kalendarz - Tydzień"), QStringLiteral("1")));

    QTableWidget shown(3, 3);
    SiatkaTabeli odczyt(shown);
    ColumnsFGridSetWidth(odczyt, miejsce, QStringLiteral("Kalendarz - Tydzień"));
    EXPECT_EQ(shown.columnWidth(0), 120);
    EXPECT_TRUE(shown.isColumnHidden(1));
    EXPECT_FALSE(shown.isColumnHidden(2));
    EXPECT_EQ(shown.rowHeight(0), 40);
}

}  // namespace
