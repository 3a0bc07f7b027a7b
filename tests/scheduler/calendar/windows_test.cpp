#include "core/clock.h"
#include "scheduler/calendar/dlgterkolor.h"
#include "scheduler/calendar/kartetr.h"
#include "scheduler/calendar/note_commands.h"

#include "core/current_user.h"
#include "core/locked_retry.h"
#include "core/rights.h"
#include "platform/controls/drvclick.h"
#include "platform/controls/drvcolor.h"
#include "platform/controls/drvlist.h"
#include "platform/db/file_reads.h"
#include "platform/db/open_files.h"
#include "platform/ui/scripted_dialogs.h"
#include "shell/editors.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include "calendar_windows_fixture.h"
#include "support/keys.h"
#include "support/text.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

#include <optional>

#include <sys/stat.h>

using namespace kv;
using namespace kv::scheduler;
using kv::test::CalendarWindowsTest;

namespace {

// The part of a widget in sight, in the window's coordinates.
QRect seenIn(const QWidget *window, const QWidget *w)
{
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget())
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return r & window->rect();
}

// The calendar in a frame of a main window's area of that size.
karTETER *inArea(QMdiArea &area, const QSize &size, std::unique_ptr<karTETER> calendar)
{
    area.resize(size);
    area.show();
    karTETER *k = calendar.release();
    k->setAttribute(Qt::WA_DeleteOnClose);
    area.addSubWindow(k)->show();
    return k;
}

TEST_F(CalendarWindowsTest, NewProposesTheCellsDayAndBand)
{
    auto k = calendar();
    ASSERT_EQ(k->aktDatapocz(), QDate(2025, 3, 3));
    const struct {
        const char *label;
        const char *hour;
    } cases[] = {{"10:00", "10:00"}, {"...<", "7:00"}, {">...", "17:00"}};
    for (const auto &p : cases) {
        k->gridTERMI->setFocus();
        k->gridTERMI->setCurrentCell(labelRow(*k, QString::fromUtf8(p.label)), 3);
        k->cmdNowy_Click();
        EXPECT_EQ(editor.data, QDate(2025, 3, 5));
        EXPECT_EQ(str(editor.hour), p.hour);
        EXPECT_EQ(editor.focus, shell::NoteField::Kind);
    }
    EXPECT_EQ(editor.registers.last(), rejestr);
}

// The buttons stay whole and apart however narrow the calendar: in the main window's area, at
// full width they stand in one row beside the tool bar; squeezed to 300 pixels (windows tiled
// side by side) they move under it and wrap, none drawn over another or over the tool bar, each
// wholly in sight and as wide as its caption.
TEST_F(CalendarWindowsTest, TheButtonsStayWholeAndApartInANarrowWindow)
{
    QMdiArea area;
    karTETER *k = inArea(area, {1200, 760}, calendar());
    QWidget *frame = k->parentWidget();
    const QList<QPushButton *> buttons = {k->cmdNowy, k->cmdPopraw, k->cmdUsun, k->cmdZamknij};
    const auto seen = [k](const QWidget *w) { return seenIn(k, w); };
    for (const int width : {1200, 500, 300}) {
        SCOPED_TRACE(width);
        frame->setGeometry(0, 0, width, 700);
        QCoreApplication::processEvents();
        QList<const QWidget *> drawn = {k->toolTERMI};
        QStringList names = {QStringLiteral("the tool bar")};
        for (QPushButton *b : buttons) {
            const QString caption = QString(b->text()).remove(u'&');
            EXPECT_EQ(seen(b), QRect(b->mapTo(k, QPoint(0, 0)), b->size())) << str(caption) << " out of sight";
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(caption) + 8) << str(caption) << " cut";
            drawn << b;
            names << caption;
        }
        for (qsizetype i = 0; i < drawn.size(); ++i) {
            for (qsizetype j = i + 1; j < drawn.size(); ++j)
                EXPECT_FALSE(seen(drawn.at(i)).intersects(seen(drawn.at(j))))
                    << str(names.at(i)) << " and " << str(names.at(j)) << " drawn over each other";
        }
        if (width == 1200) {
            for (QPushButton *b : buttons) {
                EXPECT_EQ(seen(b).top(), seen(k->cmdNowy).top()) << "in one row";
                EXPECT_GT(seen(b).left(), seen(k->toolTERMI).right()) << "beside the tool bar";
            }
        }
    }
}

// In a window 320 pixels wide every command of the tool bar stays in reach: its button wholly in
// sight, or else the tool bar's "»" wholly in sight, whose menu offers it.
TEST_F(CalendarWindowsTest, EveryToolBarCommandIsInReachInANarrowWindow)
{
    QMdiArea area;
    karTETER *k = inArea(area, {800, 600}, calendar());
    k->parentWidget()->setGeometry(0, 0, 320, 600);
    QCoreApplication::processEvents();
    const auto whole = [k](const QWidget *w) {
        return w != nullptr && w->isVisible() && seenIn(k, w) == QRect(w->mapTo(k, QPoint(0, 0)), w->size());
    };
    QStringList hidden;
    for (QAction *a : k->toolTERMI->actions()) {
        if (!a->isSeparator() && !whole(k->toolTERMI->widgetForAction(a)))
            hidden << a->text();
    }
    EXPECT_FALSE(whole(k->toolTERMI->widgetForAction(k->toolTERMI->actions().constLast()))) << "the window is wide enough";
    auto *more = k->toolTERMI->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_TRUE(whole(more)) << "the tool bar's \"»\" is out of sight";
    QStringList offered;
    QTimer::singleShot(0, [&offered] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : menu->actions()) {
                if (!a->isSeparator())
                    offered << a->text();
            }
            menu->close();
        }
    });
    more->click();
    EXPECT_EQ(str(offered.join(u'|')), str(hidden.join(u'|')));
}

// Before a cell is clicked, and on the header's first cell, a new note takes the first day shown,
// as the first day column gives it, with no hour; never a day before the period on screen.
TEST_F(CalendarWindowsTest, ANewNoteFromTheFirstCellTakesTheFirstDayShown)
{
    addRegister(QStringLiteral("Dom"), QStringLiteral("Numer/Miesiąc/Rok[4]"), true);
    auto k = calendar();
    ASSERT_EQ(k->aktDatapocz(), QDate(2025, 3, 3));
    k->gridTERMI->setFocus();
    key(k->gridTERMI, Qt::Key_Insert);
    EXPECT_EQ(editor.data, QDate(2025, 3, 3));
    EXPECT_EQ(str(editor.hour), "");

    const struct {
        const char *view;
        QDate first;
    } views[] = {{"tydzien", QDate(2025, 3, 3)}, {"dzien", QDate(2025, 3, 5)}, {"rejestry", QDate(2025, 3, 5)}};
    for (const auto &v : views) {
        SCOPED_TRACE(v.view);
        k->toolTERMI_Click(QString::fromLatin1(v.view));
        ASSERT_EQ(k->aktDatapocz(), v.first);
        k->gridTERMI->setFocus();
        k->gridTERMI->setCurrentCell(0, 0);
        editor.data = {};
        editor.hour = QStringLiteral("x");
        key(k->gridTERMI, Qt::Key_Insert);
        EXPECT_EQ(editor.data, v.first);
        EXPECT_EQ(str(editor.hour), "");
        EXPECT_EQ(editor.registers.last(), rejestr);
        // An empty cell opened for a new note follows the same rule.
        editor.data = {};
        key(k->gridTERMI, Qt::Key_Return);
        EXPECT_EQ(editor.data, v.first);
    }
}

TEST_F(CalendarWindowsTest, DeleteTakesTheNoteChosenBeforeTheQuestion)
{
    add(QStringLiteral("1"), QDate(2025, 3, 5), QStringLiteral("10:30:00"), QStringLiteral("Do usunięcia"));
    auto k = calendar();
    const int r = labelRow(*k, QStringLiteral("10:00"));
    k->gridTERMI->setFocus();
    k->gridTERMI->setCurrentCell(r, 3);
    // While the question is open a note comes in before it, and a refresh puts it in that cell.
    questions.before = [&] {
        add(QStringLiteral("2"), QDate(2025, 3, 5), QStringLiteral("10:10:00"), QStringLiteral("Nowa"));
        k->KarRefreshCalendar(false, false);
    };
    questions.script.queue(ui::Button::Yes);
    k->UsunDok(QStringLiteral("termi"));
    EXPECT_EQ(str(questions.script.last().text), "Notatka: 10:30 Do usunięcia [Do zrobienia]  - zostanie usunięta. Usunąć notatkę?");
    EXPECT_EQ(count(QStringLiteral("Numer = '1'")), 0);
    EXPECT_EQ(count(QStringLiteral("Numer = '2'")), 1);
}

TEST_F(CalendarWindowsTest, CutAnsweredNoKeepsTheNoteAndFillsTheClipboard)
{
    add(QStringLiteral("1"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("Zostaje"));
    auto k = calendar();
    k->gridTERMI->setFocus();
    k->gridTERMI->setCurrentCell(labelRow(*k, QStringLiteral("10:00")), 1);
    questions.script.queue(ui::Button::No);
    k->RTKopiuj(QStringLiteral("wytnij"));
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(clipboard.Indrte, rejestr);
    EXPECT_EQ(str(clipboard.Tresc), "Zostaje");
    EXPECT_TRUE(k->clipboardHeld());
}

// A cut the calendar refuses (another user's note, a note of a closed month, one another desk
// deleted since the calendar read it) leaves the clipboard holding what it held before, so that
// "Wklej" makes no second note; a cut that deletes takes the note to the clipboard, and the paste
// writes it where it goes with its save stamp.
TEST_F(CalendarWindowsTest, ACutTheCalendarRefusesLeavesTheClipboardAsItWas)
{
    add(QStringLiteral("2"), QDate(2025, 3, 3), QStringLiteral("11:00:00"), QStringLiteral("Schowana"));
    auto k = calendar();
    const int r = labelRow(*k, QStringLiteral("10:00"));
    k->gridTERMI->setFocus();
    k->gridTERMI->setCurrentCell(labelRow(*k, QStringLiteral("11:00")), 1);
    k->RTKopiuj(QStringLiteral("kopiuj"));
    ASSERT_EQ(str(clipboard.Tresc), "Schowana");
    const struct {
        const char *name;
        const char *owner;
        const char *change;  // done to the note once the calendar read it
    } refused[] = {
        {"another user's note", "CD", ""},
        {"a note of a closed month", "AB", "UPDATE kvter SET wskzam = -1 WHERE Numer = '1'"},
        {"a note deleted meanwhile", "AB", "DELETE FROM kvter WHERE Numer = '1'"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        database.execute(QStringLiteral("DELETE FROM kvter WHERE Numer = '1'"));
        add(QStringLiteral("1"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("Zostaje"), {}, {}, 0,
            QString::fromLatin1(c.owner));
        k->KarRefreshCalendar(false, false);
        if (*c.change)
            database.execute(QString::fromLatin1(c.change));
        k->gridTERMI->setCurrentCell(r, 1);
        k->RTKopiuj(QStringLiteral("wytnij"));
        EXPECT_EQ(str(clipboard.Tresc), "Schowana");
        const int kept = count(QStringLiteral("Tresc = 'Zostaje'"));
        k->gridTERMI->setCurrentCell(r, 4);
        k->RTWklej();
        EXPECT_EQ(count(QStringLiteral("Tresc = 'Zostaje'")), kept) << "pasted a second time";
    }

    database.execute(QStringLiteral("DELETE FROM kvter WHERE Numer = '1'"));
    add(QStringLiteral("1"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("Zostaje"));
    k->KarRefreshCalendar(false, false);
    k->gridTERMI->setCurrentCell(r, 1);
    questions.script.queue(ui::Button::Yes);
    k->RTKopiuj(QStringLiteral("wytnij"));
    EXPECT_EQ(count(QStringLiteral("Tresc = 'Zostaje'")), 0);
    EXPECT_EQ(str(clipboard.Tresc), "Zostaje");
    k->gridTERMI->setCurrentCell(r, 5);
    k->RTWklej();
    EXPECT_EQ(str(database.scalar(QStringLiteral("SELECT Data || ' ' || Datazap FROM kvter WHERE Tresc = 'Zostaje'")).toString()),
              "2025-03-07 2025-03-05 12:00:00");
}

// The rights are taken after the calendar was read, its commands still on: a status, a move and
// a delete change nothing, and each says why.
TEST_F(CalendarWindowsTest, AViewOnlyUserChangesNothing)
{
    add(QStringLiteral("1"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("a"));
    auto k = calendar();
    k->gridTERMI->setFocus();
    k->gridTERMI->setCurrentCell(labelRow(*k, QStringLiteral("10:00")), 1);
    QAction *zrobione = statuses.addAction(QStringLiteral("Zrobione"));
    zrobione->setData(2);
    readOnly = true;
    k->ZmienRTStatus(0);
    EXPECT_EQ(count(QStringLiteral("Indstt = 2")), 0);
    EXPECT_FALSE(k->MoveNote({rejestr, QStringLiteral("1")}, QDate(2025, 3, 4), QStringLiteral("9:00"), 0));
    k->UsunDok(QStringLiteral("termi"));
    EXPECT_EQ(count(), 1);
    const QStringList told{core::viewOnlySaveMessage(), core::viewOnlySaveMessage(), core::viewOnlyDeleteMessage()};
    EXPECT_EQ(str(questions.script.messages().join(u'|')), str(told.join(u'|')));
    readOnly = false;
    k->ZmienRTStatus(0);
    EXPECT_EQ(count(QStringLiteral("Indstt = 2")), 1);
}

// A user who may only view finds "Nowy", "Popraw" and "Usuń" off, as in the register lists: no
// key or command opens a new note for him, while Enter on a note opens it to be looked at.
TEST_F(CalendarWindowsTest, AViewOnlyUserOpensNoNewNote)
{
    add(QStringLiteral("1"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("a"));
    readOnly = true;
    auto k = calendar();
    for (QPushButton *b : {k->cmdNowy, k->cmdPopraw, k->cmdUsun})
        EXPECT_FALSE(b->isEnabled()) << str(b->text());
    const int r = labelRow(*k, QStringLiteral("10:00"));
    k->gridTERMI->setFocus();
    k->gridTERMI->setCurrentCell(r, 2);  // an empty cell
    key(k->gridTERMI, Qt::Key_Insert);
    k->cmdNowy_Click();
    key(k->gridTERMI, Qt::Key_Return);
    k->RTWklej();
    EXPECT_TRUE(editor.registers.isEmpty());
    EXPECT_TRUE(editor.correction.isEmpty());

    k->gridTERMI->setCurrentCell(r, 1);
    key(k->gridTERMI, Qt::Key_Return);
    EXPECT_EQ(str(editor.correction), QString::number(rejestr).toStdString() + " 1");
    EXPECT_EQ(count(), 1);

    // The rights follow the user at the next register change.
    readOnly = false;
    k->RejestrChange();
    for (QPushButton *b : {k->cmdNowy, k->cmdPopraw, k->cmdUsun})
        EXPECT_TRUE(b->isEnabled()) << str(b->text());
}

// Another desk deleted the note shown and stored a new one under its number: "Usuń" says so and
// deletes nothing, the calendar shows the notes as they stand, and the next question names the
// note now shown. A status change while another desk holds the write lock says so and offers
// "Ponów", which writes once the lock is given back.
TEST_F(CalendarWindowsTest, CommandsTellWhatAnotherDeskDidToTheNoteShown)
{
    add(QStringLiteral("1"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("pokazana"));
    auto k = calendar();
    const int r = labelRow(*k, QStringLiteral("10:00"));
    k->gridTERMI->setFocus();
    k->gridTERMI->setCurrentCell(r, 1);
    db::Database deskA;
    deskA.open(path);
    deskA.executeScript(QStringLiteral("DELETE FROM kvter; INSERT INTO kvter (Indrte, Numer, Data, Godz, Indstt, Tresc, Miesiac, "
                                       "Rok, Indoso) VALUES (%1, '1', '2025-03-03', '10:00:00', 1, 'nowa', 3, 2025, 'AB')")
                            .arg(rejestr));
    k->UsunDok(QStringLiteral("termi"));
    EXPECT_EQ(count(QStringLiteral("Tresc = 'nowa'")), 1);
    EXPECT_EQ(str(questions.script.last().text), "Notatka nr 1 została usunięta (przez innego użytkownika lub w innym oknie) po "
                                                 "odczytaniu kalendarza, a pod jej numerem zapisano inną notatkę. Nic nie "
                                                 "zostało usunięte. Kalendarz pokazuje teraz notatki takie, jakie są zapisane.");
    EXPECT_TRUE(k->grid().at(r, 1).text.contains(u"nowa")) << str(k->grid().at(r, 1).text);
    questions.script.queue(ui::Button::No);
    k->UsunDok(QStringLiteral("termi"));
    EXPECT_TRUE(questions.script.last().text.contains(u"nowa")) << str(questions.script.last().text);

    QAction *zrobione = statuses.addAction(QStringLiteral("Zrobione"));
    zrobione->setData(2);
    database.setBusyTimeout(50);
    deskA.beginTrans();
    questions.before = [&deskA] { deskA.commitTrans(); };
    questions.script.queue(ui::Button::Retry);
    k->ZmienRTStatus(0);
    EXPECT_EQ(str(questions.script.last().text), str(core::lockedMessage()));
    EXPECT_EQ(count(QStringLiteral("Indstt = 2")), 1);
}

// The pop-up's "Drukuj..." follows the user's right to print, as the main window's does.
TEST_F(CalendarWindowsTest, ThePopUpPrintsOnlyForAUserWhoMayPrint)
{
    QMenu popup;
    QAction *print = popup.addAction(QStringLiteral("Drukuj..."));
    print->setObjectName(QStringLiteral("mnuRTDrukuj"));
    e.s.menu = [this, &popup](const QString &nazwa) -> QMenu * {
        return nazwa == u"mnuRTStatus" ? &statuses : nazwa == u"mnuRTerminarz" ? &popup : nullptr;
    };
    int shown = 0;
    e.s.showMenu = [&shown](QMenu *, const QPoint &) { ++shown; };
    bool mayPrint = false;
    e.mayPrint = [&mayPrint] { return mayPrint; };
    auto k = calendar();
    const auto rightClick = [&k] {
        const QPoint at = k->gridTERMI->visualItemRect(k->gridTERMI->item(1, 1)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, k->gridTERMI->viewport()->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(k->gridTERMI->viewport(), &press);
    };
    rightClick();
    EXPECT_FALSE(print->isEnabled());
    mayPrint = true;
    rightClick();
    EXPECT_TRUE(print->isEnabled());
    EXPECT_EQ(shown, 2);
}

// "Dzienny" shows the day chosen in the month view, also when the week view was shown; a week on
// keeps the weekday chosen.
TEST_F(CalendarWindowsTest, TheDayViewShowsTheDayChosen)
{
    auto k = calendar();
    ASSERT_EQ(k->view(), ViewKind::Week);
    k->kalData->setSelectedDate(QDate(2025, 3, 7));
    Q_EMIT k->kalData->clicked(QDate(2025, 3, 7));
    EXPECT_EQ(k->aktDatapocz(), QDate(2025, 3, 3));
    EXPECT_EQ(k->kalData->selectedDate(), QDate(2025, 3, 7));
    k->toolTERMI_Click(QStringLiteral("dzien"));
    EXPECT_EQ(k->aktDatapocz(), QDate(2025, 3, 7));
    k->toolTERMI_Click(QStringLiteral("tydzien"));
    EXPECT_EQ(k->aktDatapocz(), QDate(2025, 3, 3));
    k->toolTERMI_Click(QStringLiteral("nastepny"));
    EXPECT_EQ(k->aktDatapocz(), QDate(2025, 3, 10));
    k->toolTERMI_Click(QStringLiteral("dzien"));
    EXPECT_EQ(k->aktDatapocz(), QDate(2025, 3, 14));
}

TEST_F(CalendarWindowsTest, TheSettingsDialogKeepsTheLastLookChangeWithoutLeavingTheBox)
{
    auto d = std::make_unique<dlgTerKolor>(e);
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_FALSE(d->cmdZastosuj->isEnabled());
    d->lstStatus->setValue(1);
    d->cbStatBold->setFocus();
    d->cbStatBold->toggle();
    EXPECT_TRUE(d->cmdZastosuj->isEnabled());
    ASSERT_TRUE(d->Zapisz());
    EXPECT_EQ(str(settings.lookOfStatus(1)), "1B");
    // A status the looks were never read for gets its own entry.
    database.execute(QStringLiteral("INSERT INTO swstt (Indstt, nazwa) VALUES (40, 'Nowy status')"));
    auto d2 = std::make_unique<dlgTerKolor>(e);
    d2->setAttribute(Qt::WA_DeleteOnClose, false);
    d2->lstStatus->setValue(40);
    d2->cbStatUnder->toggle();
    ASSERT_TRUE(d2->Zapisz());
    EXPECT_EQ(str(settings.lookOfStatus(40)), "1U");
    EXPECT_EQ(str(settings.lookOfStatus(1)), "1B");
}

// A new user's settings hold "0" for the weekend columns: no colour of their own, painted as any
// day; the dialog shows the automatic colour for them, not black. A colour of their own stays.
TEST_F(CalendarWindowsTest, TheSettingsDialogShowsDayColumnsWithoutAColourAsAutomatic)
{
    settings.KolorSobota = QStringLiteral("0");
    settings.KolorNiedziela = QStringLiteral("0");
    settings.KolorObcy = QStringLiteral("255");
    auto d = std::make_unique<dlgTerKolor>(e);
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(str(d->kolSobota->Value()), "1");
    EXPECT_EQ(str(d->kolNiedziela->Value()), "1");
    EXPECT_NE(d->kolSobota->colour(), QColor(Qt::black));
    EXPECT_EQ(str(d->kolObcy->Value()), "255");
}

// "Sygnalizuj dźwiękiem" offers WAV files; the database's own file, by any name, a file that holds
// no sound, a named pipe, a device and a file too large for a sound are neither kept nor played,
// and the user is told why. A WAV file is kept, and so is a name not reached at the moment.
TEST_F(CalendarWindowsTest, TheReminderSoundIsAWaveFileAndNeverAFileOfTheOpenDatabase)
{
    const QString text = dir.file(QStringLiteral("notatka.wav"));
    test::writeFile(text, "to nie jest dźwięk");
    const QString wave = dir.file(QStringLiteral("dzwonek.wav"));
    test::writeFile(wave, test::waveBytes());
    const QString databaseFile = QFileInfo(path).absolutePath() + QStringLiteral("/./firma.kvb");
    const QString pipe = dir.file(QStringLiteral("potok.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString large = dir.file(QStringLiteral("duzy.wav"));
    test::writeFile(large, test::waveBytes());
    ASSERT_TRUE(QFile::resize(large, db::kSoundLimit + 1));  // sparse
    const QString device = QStringLiteral("/dev/zero");
    settings.PrzypominajPlik = QString();
    auto d = std::make_unique<dlgTerKolor>(e);
    d->setAttribute(Qt::WA_DeleteOnClose, false);

    questions.script.queueCancel();
    Q_EMIT d->txtPrzypoplik->buttonClicked();
    EXPECT_EQ(str(questions.script.last().filter), "Pliki dźwiękowe (*.wav)|*.wav");

    const struct {
        QString file;
        QString message;
    } refused[] = {
        {databaseFile, db::openDatabaseFileMessage(databaseFile)},
        {text, QStringLiteral("Plik %1 nie jest plikiem dźwiękowym WAV i nie może być odtworzony. Wskaż inny plik.")
                   .arg(text)},
        {pipe, db::readFailureMessage(pipe, db::ReadStatus::NotAFile, db::kSoundLimit)},
        {device, db::readFailureMessage(device, db::ReadStatus::NotAFile, db::kSoundLimit)},
        {large, db::readFailureMessage(large, db::ReadStatus::TooLarge, db::kSoundLimit)},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(str(r.file));
        d->tabTer->setCurrentIndex(0);
        d->txtPrzypoplik->setText(r.file);
        questions.script.clear();
        EXPECT_FALSE(d->Zapisz());
        d->cmdTest->click();
        EXPECT_EQ(questions.script.messages(), QStringList(2, r.message));
        EXPECT_EQ(str(d->tabTer->tabText(d->tabTer->currentIndex())), "&Przypominanie");
        EXPECT_EQ(str(settings.PrzypominajPlik), "");
    }
    for (const QString &kept : {wave, dir.file(QStringLiteral("udzial/dzwonek.wav"))}) {
        d->txtPrzypoplik->setText(kept);
        EXPECT_TRUE(d->Zapisz());
        EXPECT_EQ(settings.PrzypominajPlik, kept);
    }
}

}  // namespace
