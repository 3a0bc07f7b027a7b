#include "core/clock.h"
#include "scheduler/calendar/dlgterkolor.h"
#include "scheduler/calendar/kartetr.h"
#include "scheduler/calendar/note_commands.h"

#include "core/current_user.h"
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

#include "calendar_fixture.h"
#include "support/keys.h"
#include "support/text.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

#include <optional>

#include <sys/stat.h>

using namespace kv;
using namespace kv::scheduler;

namespace {


// A note editor that remembers what the calendar prepared.
class FakeEditor final : public QWidget, public shell::NoteEditor {
public:
    bool closeWithQuestion() override { return true; }
    void UstawDokument(qint32 indrte) override { registers << indrte; }
    void PoprawKVTER(qint32 indrte, const QString &numer) override { correction = QString::number(indrte) + u' ' + numer; }
    void copyNote(qint32, const QString &, const QDate &) override {}
    void setData(const QDate &d) override { data = d; }
    void setHour(const QString &g) override { hour = g; }
    void setbZmiana(bool) override {}
    void focusField(shell::NoteField f) override { focus = f; }
    QList<qint32> registers;
    QString correction;
    QDate data;
    QString hour;
    std::optional<shell::NoteField> focus;
};

// Answers every question through the queue, and may run something first (a refresh that comes
// in while the question is open).
class Questions final : public ui::DialogService {
public:
    ui::Button message(const QString &text, const QString &title, ui::Buttons buttons, ui::Icon icon,
                       std::optional<ui::Button> defaultButton) override
    {
        if (before)
            std::exchange(before, {})();
        return script.message(text, title, buttons, icon, defaultButton);
    }
    std::optional<QString> inputText(const QString &p, const QString &t, const QString &d) override { return script.inputText(p, t, d); }
    std::optional<QString> inputPassword(const QString &p, const QString &t) override { return script.inputPassword(p, t); }
    std::optional<QString> openFileName(const QString &t, const QString &f, const QString &n, const QString &fl) override
    {
        return script.openFileName(t, f, n, fl);
    }
    std::optional<QString> saveFileName(const QString &t, const QString &f, const QString &n, const QString &fl) override
    {
        return script.saveFileName(t, f, n, fl);
    }
    std::optional<QString> folder(const QString &t, const QString &s) override { return script.folder(t, s); }
    ui::ScriptedDialogs script;
    std::function<void()> before;
};

class CalendarWindowsTest : public test::CalendarFixture {
protected:
    core::Clock clock;
    void SetUp() override
    {
        CalendarFixture::SetUp();
        user.Indoso = QStringLiteral("AB");
        state.setDatabase(&database);
        state.setWindows(&windows);
        state.TerRejestr.Indrte = rejestr;
        state.TerRejestr.Godzod = 8;
        state.TerRejestr.Godzdo = 16;
        state.TerRejestr.Godzodstep = 1;
        statuses.setObjectName(QStringLiteral("mnuRTStatus"));
        e.s.database = &database;
        e.s.state = &state;
        e.s.windows = &windows;
        e.s.dialogs = &questions;
        e.s.user = &user;
        e.s.readOnly = [this] { return readOnly; };
        clock.setMoment(QDateTime(QDate(2025, 3, 5), QTime(12, 0)));
        e.s.clock = &clock;
        e.s.menu = [this](const QString &nazwa) -> QMenu * { return nazwa == u"mnuRTStatus" ? &statuses : nullptr; };
        e.settings = &settings;
        e.clipboard = &clipboard;
        e.doubleClickOpens = [] { return QStringLiteral("1"); };
        windows.add(QStringLiteral("dokKVTER"), &editor);
    }

    std::unique_ptr<karTETER> calendar()
    {
        auto k = std::make_unique<karTETER>(e);
        k->setAttribute(Qt::WA_DeleteOnClose, false);
        k->resize(1000, 700);
        k->KarRefreshCalendar(false, false);
        return k;
    }

    int labelRow(const karTETER &k, const QString &label)
    {
        for (int r = 1; r < k.grid().rows(); ++r) {
            if (k.grid().label(r) == label)
                return r;
        }
        return -1;
    }

    core::CurrentUserRecord user;
    shell::WindowRegistry windows;
    shell::WorkingState state;
    Questions questions;
    QMenu statuses;
    TerSchowek clipboard;
    FakeEditor editor;
    CalendarEnvironment e;
    bool readOnly = false;
};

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
    area.resize(1200, 760);
    area.show();
    karTETER *k = calendar().release();
    k->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *frame = area.addSubWindow(k);
    frame->show();
    const QList<QPushButton *> buttons = {k->cmdNowy, k->cmdPopraw, k->cmdUsun, k->cmdZamknij};
    // The part of a widget in sight, in the calendar's coordinates.
    const auto seen = [k](const QWidget *w) {
        QRect r(w->mapTo(k, QPoint(0, 0)), w->size());
        for (const QWidget *p = w->parentWidget(); p != nullptr && p != k; p = p->parentWidget())
            r &= QRect(p->mapTo(k, QPoint(0, 0)), p->size());
        return r & k->rect();
    };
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
