/*
 * Drives the calendar window and its settings dialog through the calls their buttons and menus
 * lead to, and checks the database, the clipboard and what reached the editor. OknaTest connects
 * the window to objects the test controls: an editor that records calls, dialogs that answer from
 * a queue, a fixed clock and a switch for view-only users. A test adds its notes, opens the window
 * with kalendarz, picks a cell by its label and runs a command. An answer has to be queued before
 * the command that asks the question.
 */
#include "scheduler/calendar/dlgterkolor.h"
#include "scheduler/calendar/kartetr.h"
#include "scheduler/calendar/polecenia.h"

#include "core/currentuser.h"
#include "platform/controls/drvlist.h"
#include "platform/ui/scripteddialogs.h"
#include "shell/editors.h"
#include "shell/windowregistry.h"
#include "shell/workingstate.h"

#include "kalendarzfixture.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <optional>

using namespace kv;
using namespace kv::scheduler;

namespace {

// A standard string is printed as readable text when a check fails.
std::string str(const QString &t) { return t.toStdString(); }

// A note editor that remembers what the calendar prepared.
class FakeEditor final : public QWidget, public shell::NoteEditor {
public:
    bool closeWithQuestion() override { return true; }
    void UstawDokument(qint32 indrte) override { rejestry << indrte; }
    void PoprawKVTER(qint32 indrte, const QString &numer) override { poprawa = QString::number(indrte) + u' ' + numer; }
    void KopiujKVTER(qint32, const QString &, const QDate &) override {}
    void setData(const QDate &d) override { data = d; }
    void setGodzina(const QString &g) override { godzina = g; }
    void setbZmiana(bool) override {}
    void focusField(shell::NoteField f) override { fokus = f; }
    QList<qint32> rejestry;
    QString poprawa;
    QDate data;
    QString godzina;
    // Empty until the calendar asks for a field, so a request that never came can't pass for one.
    std::optional<shell::NoteField> fokus;
};

// Answers every question through the queue, and may run something first (a refresh that comes
// in while the question is open).
class Pytania final : public ui::DialogService {
public:
    ui::Button message(const QString &text, const QString &title, ui::Buttons buttons, ui::Icon icon,
                       std::optional<ui::Button> defaultButton) override
    {
        // The exchange empties przed before its old content runs, so it runs once, even if it
        // leads to another question.
        if (przed)
            std::exchange(przed, {})();
        return skrypt.message(text, title, buttons, icon, defaultButton);
    }
    // The remaining dialogs go straight to the script; przed runs for messages alone.
    std::optional<QString> inputText(const QString &p, const QString &t, const QString &d) override { return skrypt.inputText(p, t, d); }
    std::optional<QString> inputPassword(const QString &p, const QString &t) override { return skrypt.inputPassword(p, t); }
    std::optional<QString> openFileName(const QString &t, const QString &f, const QString &n, const QString &fl) override
    {
        return skrypt.openFileName(t, f, n, fl);
    }
    std::optional<QString> saveFileName(const QString &t, const QString &f, const QString &n, const QString &fl) override
    {
        return skrypt.saveFileName(t, f, n, fl);
    }
    std::optional<QString> folder(const QString &t, const QString &s) override { return skrypt.folder(t, s); }
    ui::ScriptedDialogs skrypt;
    std::function<void()> przed;
};

class OknaTest : public test::KalendarzFixture {
protected:
    void SetUp() override
    {
        // Must come first, because it prepares the database and the register used below.
        KalendarzFixture::SetUp();
        user.Indoso = QStringLiteral("AB");
        stan.setDatabase(&baza);
        stan.setWindows(&okna);
        stan.TerRejestr.Indrte = rejestr;
        stan.TerRejestr.Godzod = 8;
        stan.TerRejestr.Godzdo = 16;
        stan.TerRejestr.Godzodstep = 1;
        statusy.setObjectName(QStringLiteral("mnuRTStatus"));
        e.s.baza = &baza;
        e.s.stan = &stan;
        e.s.okna = &okna;
        e.s.dialogi = &pytania;
        e.s.uzytkownik = &user;
        // Read anew at each call, so a test can flip tylkoOdczyt while the window is open.
        e.s.tylkoDoOdczytu = [this] { return tylkoOdczyt; };
        // A fixed Wednesday, which makes the week shown start on Monday 3 March.
        e.s.teraz = [] { return QDateTime(QDate(2025, 3, 5), QTime(12, 0)); };
        // The status menu is the only one provided; for any other name the calendar gets a null
        // pointer.
        e.s.menu = [this](const QString &nazwa) -> QMenu * { return nazwa == u"mnuRTStatus" ? &statusy : nullptr; };
        e.ustawienia = &ustawienia;
        e.schowek = &schowek;
        e.popraw2Click = [] { return QStringLiteral("1"); };
        // Registered under this name, the recording editor is the one that the calendar's commands
        // reach.
        okna.add(QStringLiteral("dokKVTER"), &edytor);
    }

    std::unique_ptr<karTETER> kalendarz()
    {
        auto k = std::make_unique<karTETER>(e);
        // The unique_ptr owns the window, so Qt must not delete it on closing as well.
        k->setAttribute(Qt::WA_DeleteOnClose, false);
        k->resize(1000, 700);
        k->KarRefreshCalendar(false, false);
        return k;
    }

    // Returns the first row with the label. A band holding several notes repeats its label, and
    // its later rows are not found this way.
    int wierszEtykiety(const karTETER &k, const QString &etykieta)
    {
        for (int r = 1; r < k.siatka().wierszy(); ++r) {
            if (k.siatka().etykieta(r) == etykieta)
                return r;
        }
        return -1;
    }

    core::CurrentUserRecord user;
    shell::WindowRegistry okna;
    shell::WorkingState stan;
    Pytania pytania;
    QMenu statusy;
    TerSchowek schowek;
    FakeEditor edytor;
    // Holds pointers to the members around it. The windows are local to the tests, so they are
    // gone before these members are destroyed.
    SrodowiskoKalendarza e;
    bool tylkoOdczyt = false;
};

TEST_F(OknaTest, NewProposesTheCellsDayAndBand)
{
    auto k = kalendarz();
    ASSERT_EQ(k->aktDatapocz(), QDate(2025, 3, 3));
    // The rows outside the bands propose an hour one step away from the hours 8 to 16 set in
    // SetUp: 7:00 before and 17:00 after.
    const struct {
        const char *etykieta;
        const char *godzina;
    } przypadki[] = {{"10:00", "10:00"}, {"...<", "7:00"}, {">...", "17:00"}};
    for (const auto &p : przypadki) {
        k->gridTERMI->setFocus();
        // Column 3 is Wednesday, the third day from Monday 3 March, hence the date expected below.
        k->gridTERMI->setCurrentCell(wierszEtykiety(*k, QString::fromUtf8(p.etykieta)), 3);
        k->cmdNowy_Click();
        EXPECT_EQ(edytor.data, QDate(2025, 3, 5));
        EXPECT_EQ(str(edytor.godzina), p.godzina);
        EXPECT_EQ(edytor.fokus, shell::NoteField::Kind);
    }
    EXPECT_EQ(edytor.rejestry.last(), rejestr);
}

TEST_F(OknaTest, DeleteTakesTheNoteChosenBeforeTheQuestion)
{
    dodaj(QStringLiteral("1"), QDate(2025, 3, 5), QStringLiteral("10:30:00"), QStringLiteral("Do usunięcia"));
    auto k = kalendarz();
    const int r = wierszEtykiety(*k, QStringLiteral("10:00"));
    k->gridTERMI->setFocus();
    k->gridTERMI->setCurrentCell(r, 3);
    // While the question is open a note comes in before it, and a refresh puts it in that cell.
    pytania.przed = [&] {
        dodaj(QStringLiteral("2"), QDate(2025, 3, 5), QStringLiteral("10:10:00"), QStringLiteral("Nowa"));
        k->KarRefreshCalendar(false, false);
    };
    pytania.skrypt.queue(ui::Button::Yes);
    k->UsunDok(QStringLiteral("termi"));
    EXPECT_EQ(str(pytania.skrypt.last().text), "Notatka: 10:30 Do usunięcia [Do zrobienia]  - zostanie usunięta. Usunąć notatkę?");
    EXPECT_EQ(count(QStringLiteral("Numer = '1'")), 0);
    EXPECT_EQ(count(QStringLiteral("Numer = '2'")), 1);
}

TEST_F(OknaTest, CutAnsweredNoKeepsTheNoteAndFillsTheClipboard)
{
    dodaj(QStringLiteral("1"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("Zostaje"));
    auto k = kalendarz();
    k->gridTERMI->setFocus();
    k->gridTERMI->setCurrentCell(wierszEtykiety(*k, QStringLiteral("10:00")), 1);
    // Refusing the question stops the delete but not the copy, so a cut answered No ends as a
    // plain copy.
    pytania.skrypt.queue(ui::Button::No);
    k->RTKopiuj(QStringLiteral("wytnij"));
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(schowek.Indrte, rejestr);
    EXPECT_EQ(str(schowek.Tresc), "Zostaje");
    EXPECT_TRUE(k->TerSchowekHeld());
}

TEST_F(OknaTest, AViewOnlyUserChangesNothing)
{
    dodaj(QStringLiteral("1"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("a"));
    auto k = kalendarz();
    k->gridTERMI->setFocus();
    k->gridTERMI->setCurrentCell(wierszEtykiety(*k, QStringLiteral("10:00")), 1);
    QAction *zrobione = statusy.addAction(QStringLiteral("Zrobione"));
    // The action carries the status number, and the 0 passed to ZmienRTStatus picks the first
    // action of the menu.
    zrobione->setData(2);
    tylkoOdczyt = true;
    k->ZmienRTStatus(0);
    EXPECT_EQ(count(QStringLiteral("Indstt = 2")), 0);
    EXPECT_FALSE(k->MoveNote({rejestr, QStringLiteral("1")}, QDate(2025, 3, 4), QStringLiteral("9:00"), 0));
    k->UsunDok(QStringLiteral("termi"));
    EXPECT_EQ(count(), 1);
    // View-only use is checked before anything is asked: no answer was queued and no question
    // appeared.
    EXPECT_TRUE(pytania.skrypt.shown().isEmpty());
    // The same call on the same window now works, so it was the switch that held it back, not a
    // missing selection or menu entry.
    tylkoOdczyt = false;
    k->ZmienRTStatus(0);
    EXPECT_EQ(count(QStringLiteral("Indstt = 2")), 1);
}

TEST_F(OknaTest, TheSettingsDialogKeepsTheLastLookChangeWithoutLeavingTheBox)
{
    auto d = std::make_unique<dlgTerKolor>(e);
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_FALSE(d->cmdZastosuj->isEnabled());
    d->lstStatus->setValue(1);
    d->cbStatBold->setFocus();
    // The focus stays in the box, so the change has to be taken from the toggle itself and not
    // from leaving the field.
    d->cbStatBold->toggle();
    EXPECT_TRUE(d->cmdZastosuj->isEnabled());
    ASSERT_TRUE(d->Zapisz());
    EXPECT_EQ(str(ustawienia.statusWyglad(1)), "1B");
    // A status the looks were never read for gets its own entry.
    baza.execute(QStringLiteral("INSERT INTO swstt (Indstt, nazwa) VALUES (40, 'Nowy status')"));
    // A new dialog is opened because the status was inserted after the first one was built.
    auto d2 = std::make_unique<dlgTerKolor>(e);
    d2->setAttribute(Qt::WA_DeleteOnClose, false);
    d2->lstStatus->setValue(40);
    d2->cbStatUnder->toggle();
    ASSERT_TRUE(d2->Zapisz());
    EXPECT_EQ(str(ustawienia.statusWyglad(40)), "1U");
    // Saving the look of status 40 must not lose the one stored earlier for status 1.
    EXPECT_EQ(str(ustawienia.statusWyglad(1)), "1B");
}

}  // namespace
