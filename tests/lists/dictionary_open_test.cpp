#include "lists/dictionary_open.h"

#include "core/core_fixture.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvgrid.h"
#include "platform/controls/drvparam.h"
#include "platform/db/db_fixture.h"
#include "shell/kartoteka.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kv::lists {
namespace {

using namespace kv::controls;

// An editor with a department combo bound to "SWKOM" and another bound elsewhere.
class EditorWindow : public QWidget {
public:
    // The combos are filled once here, so each starts with the people present at that moment, and
    // a later difference in count shows a reload.
    explicit EditorWindow(db::Database &db)
    {
        auto *layout = new QVBoxLayout(this);
        for (DrvCombo *c : {departments, kinds}) {
            c->setDatabase(&db);
            layout->addWidget(c);
        }
        departments->setSlownik(QStringLiteral("SWKOM"));
        departments->setSql(QStringLiteral("SELECT Indos, Nazwa FROM osoby ORDER BY Nazwa"));
        departments->Refresh();
        kinds->setSlownik(QStringLiteral("SWRPP"));
        kinds->setSql(QStringLiteral("SELECT Indos, Nazwa FROM osoby ORDER BY Nazwa"));
        kinds->Refresh();
        layout->addWidget(grid);
        // Written in lower case on purpose for the checks: the name must match "SWKOM" whatever
        // the case.
        grid->setSlownik(QStringLiteral("swkom"));
        QObject::connect(grid, &DrvGrid::listsReloaded, [this] { ++gridReloads; });
    }
    DrvCombo *departments = new DrvCombo;
    DrvCombo *kinds = new DrvCombo;
    DrvGrid *grid = new DrvGrid;
    int gridReloads = 0;
};

// An open calendar: the notice of a changed holidays dictionary redraws it.
class Calendar final : public QWidget, public shell::CalendarView {
public:
    void KarRefreshCalendar(bool, bool) override { ++redraws; }
    int redraws = 0;
};

// A dictionary window that records how it was shown and closes itself at once; `refuse` makes
// it refuse to close.
class Dictionary : public QDialog, public ProgramDictionary {
public:
    explicit Dictionary(QWidget *owner) : QDialog(owner)
    {
        // The zero timer fires once the dialog's event loop runs, when it is already on screen, so
        // modality can be seen from inside. accept() then ends the loop. `opened` must be set by
        // then, as it is used without a check, while `modalSeen` may stay null.
        QTimer::singleShot(0, this, [this] {
            if (modalSeen)
                *modalSeen = isModal() && isVisible();
            ++*opened;
            accept();
        });
    }
    void UstawProgram(const QString &indprg, const QString &title) override
    {
        program = indprg;
        setWindowTitle(title);
    }
    void closeEvent(QCloseEvent *event) override
    {
        if (refuse)
            event->ignore();
        else
            QDialog::closeEvent(event);
    }
    bool *modalSeen = nullptr;
    QString program;
    bool refuse = false;
    int *opened = nullptr;
};

// Gives each test one person, an empty registry, and a factory whose dictionaries report into the
// fixture's fields.
class DictionaryOpenTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addPerson(QStringLiteral("Kadry"));
    }
    DictionaryFactory factory()
    {
        return [this](QWidget *owner) {
            auto *d = new Dictionary(owner);
            d->opened = &opened;
            d->modalSeen = &modal;
            last = d;
            // The owner is recorded only when it really became the dialog's parent, so checking
            // lastOwner also proves the parentage.
            if (d->parentWidget() == owner)
                lastOwner = owner;
            return d;
        };
    }

    test::RecordingPresenter errors;
    // Declared after `errors`, which it refers to, so it is set up later and taken down earlier.
    core::ErrorPresenterOverride errorsOverride{errors};
    shell::WindowRegistry windows;
    int opened = 0;
    bool modal = false;
    // Turns null by itself when the dialog is deleted, which lets a test check that it has gone.
    QPointer<Dictionary> last;
    QWidget *lastOwner = nullptr;
};

TEST_F(DictionaryOpenTest, RefreshReachesBoundControlsOfEveryWindow)
{
    EditorWindow first(db), second(db);
    windows.add(QStringLiteral("dokKVKOR"), &first);
    windows.add(QStringLiteral("dlgParRejKor"), &second);
    Calendar calendar;
    windows.add(QStringLiteral("karTETER"), &calendar, QString::fromUtf16(shell::kTagListWindow));
    shell::WorkingState state;
    state.setWindows(&windows);

    // Added after both editors were filled, so a combo shows 2 only if it was reloaded and still 1
    // if it was not.
    addPerson(QStringLiteral("Biuro"));
    ComboRefreshBySlownik(QStringLiteral("swkom"), windows, state);
    for (EditorWindow *w : {&first, &second}) {
        EXPECT_EQ(w->departments->count(), 2);
        EXPECT_EQ(w->kinds->count(), 1);  // bound to another dictionary
        EXPECT_EQ(w->gridReloads, 1);
        EXPECT_TRUE(w->updatesEnabled());
    }
    EXPECT_TRUE(errors.reports.isEmpty());

    // The working state hears of the change: the holidays redraw the calendar.
    ComboRefreshBySlownik(QStringLiteral("swdns"), windows, state);
    EXPECT_EQ(calendar.redraws, 1);

    // A failing reload is reported, stops the walk and sends no notice.
    first.departments->setSql(QStringLiteral("SELECT * FROM nie_ma"));
    // The third person exposes the stop: the second editor would show 3 if the walk had gone on
    // past the failing combo, but it stays at 2.
    addPerson(QStringLiteral("Zarząd"));
    ComboRefreshBySlownik(QStringLiteral("SWKOM"), windows, state);
    EXPECT_EQ(errors.procedures(), QStringList{QStringLiteral("ComboRefreshBySlownik")});
    EXPECT_EQ(second.departments->count(), 2);
    // Binds the failing combo to the holidays, the dictionary whose notice redraws the calendar.
    // The redraw count staying at 1 shows that the notice was held back.
    first.departments->setSlownik(QStringLiteral("SWDNS"));
    ComboRefreshBySlownik(QStringLiteral("SWDNS"), windows, state);
    EXPECT_EQ(calendar.redraws, 1);
}

TEST_F(DictionaryOpenTest, InsertOpensTheDictionaryModallyOverTheEditor)
{
    EditorWindow editor(db);
    // Stands for what an editor does on Insert: the combo only emits the signal, and the handler
    // opens the dictionary.
    QObject::connect(editor.departments, &DrvCombo::insertPressed, [&] {
        SlownikOpen(QStringLiteral("sloSWKOM"), &editor, QString(), QStringLiteral("E+W"), windows, factory());
    });
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    QApplication::sendEvent(editor.departments, &insert);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(last.isNull());  // gone after the modal show
    EXPECT_EQ(lastOwner, &editor);
    // A dictionary shown this way leaves no entry in the registry once it has closed.
    EXPECT_EQ(windows.find(QStringLiteral("sloSWKOM")), nullptr);

    // A level with "D" gets nothing for the denied dictionaries, the others still open.
    SlownikOpen(QStringLiteral("sloSWKOM"), &editor, QString(), QStringLiteral("EDW"), windows, factory());
    EXPECT_EQ(opened, 1);
    SlownikOpen(QStringLiteral("sloSWRPP"), &editor, QString(), QStringLiteral("EDW"), windows, factory());
    EXPECT_EQ(opened, 2);
    // Nothing without a registered window.
    SlownikOpen(QStringLiteral("sloSWRPP"), &editor, QString(), QStringLiteral("E+W"), windows, {});
    EXPECT_EQ(opened, 2);
}

TEST_F(DictionaryOpenTest, AnOpenCopyIsClosedFirst)
{
    EditorWindow editor(db);
    auto *fromMenu = new QWidget;
    fromMenu->setAttribute(Qt::WA_DeleteOnClose);
    windows.add(QStringLiteral("sloSWKOM"), fromMenu);
    QPointer<QWidget> menuCopy(fromMenu);
    SlownikOpen(QStringLiteral("sloSWKOM"), &editor, QString(), QStringLiteral("E+W"), windows, factory());
    EXPECT_EQ(opened, 1);
    // Closing only schedules the deletion of a delete-on-close widget. No event loop runs here to
    // carry it out, so it is forced before the pointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menuCopy.isNull());

    // A copy that refuses to close keeps its place and nothing opens.
    Dictionary stubborn(nullptr);
    // The stubborn copy gets a counter of its own, so `opened` counts only the dictionaries made
    // by the factory.
    int ignored = 0;
    stubborn.opened = &ignored;
    stubborn.refuse = true;
    stubborn.show();
    windows.add(QStringLiteral("sloSWKOM"), &stubborn);
    SlownikOpen(QStringLiteral("sloSWKOM"), &editor, QString(), QStringLiteral("E+W"), windows, factory());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(windows.find(QStringLiteral("sloSWKOM")), &stubborn);
    stubborn.refuse = false;
}

TEST_F(DictionaryOpenTest, MarkersDictionaryTakesTheProgram)
{
    EditorWindow editor(db);
    QString program;
    DictionaryFactory make = [&](QWidget *owner) {
        auto *d = new Dictionary(owner);
        d->opened = &opened;
        // The set and title are copied when the dialog finishes, because it may no longer exist
        // once SlownikOpen has returned.
        QObject::connect(d, &QDialog::finished, [d, &program] { program = d->program + u'|' + d->windowTitle(); });
        return d;
    };
    SlownikOpen(QStringLiteral("sloSWWKS"), &editor, QStringLiteral("ZA"), QStringLiteral("E+W"), windows, make);
    EXPECT_EQ(program, QStringLiteral("ZA|Wyróżniki księgowe"));
}

}  // namespace
}  // namespace kv::lists
