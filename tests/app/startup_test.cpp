/*
 * Tests of program start against a registry: opening the start database, colouring read-only
 * fields from stored settings, and deciding whether a second copy may run. The first fixture
 * builds a main window over a shared session, and its tests store a setting, run the start-up step
 * that reads it, then look at the window or at freshly made fields. The second fixture starts
 * several instance guards under one name in a single process and answers their question through
 * queued dialog replies.
 */
#include "app/instance_check.h"
#include "app/startup.h"

#include "core/base_db.h"
#include "core/sys_reg.h"
#include "platform/settings/registry.h"
#include "shell/mdi_menu.h"
#include "shell/working_state.h"

#include "core/core_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QUuid>

#include <gtest/gtest.h>

namespace kv::app {
namespace {

class StartTest : public test::CoreTest {
protected:
    // The registry key is created and opened before the window is built. The window is handed the
    // session, `state` and `windows`, so these must exist first and outlive it.
    StartTest()
    {
        core::RegPakietKeyCreate();
        core::RegPakietKeyOpen();
        window = std::make_unique<shell::mdiMenu>(session, state, windows);
        window->registerServices();
    }
    // Resets the window while the members and base fixture it was built on are still alive.
    ~StartTest() override { window.reset(); }

    shell::WorkingState state;
    shell::WindowRegistry windows;
    std::unique_ptr<shell::mdiMenu> window;
};

TEST_F(StartTest, WithoutARegisteredDatabaseTheDatabaseCommandsChoosersAndPrintingAreOff)
{
    // The test registers no database, so this returns false, and the checks below read what the
    // window leaves enabled in that state.
    EXPECT_FALSE(OpenStartDatabase(*window));
    for (const char *name : {"mnuKartoteka", "mnuSlownik", "mnuNarzedzia", "mnuRaport", "mnuBazaDrukuj",
                             "mnuBazaUzyt", "mnuNarzZmienUzyt", "cmbBaza", "cmbOkres"})
        EXPECT_FALSE(window->isEnabled(QString::fromUtf8(name))) << name;
    EXPECT_FALSE(window->toolButtonEnabled(QStringLiteral("Drukuj...")));
    EXPECT_FALSE(window->toolButtonEnabled(QStringLiteral("Korespondencja")));
    for (const char *name : {"mnuBazaOtworz", "mnuZakoncz", "mnuOknoKaskada"})
        EXPECT_TRUE(window->isEnabled(QString::fromUtf8(name))) << name;
    EXPECT_FALSE(window->timerActive());
}

TEST_F(StartTest, ColoursComeFromTheSettingsAndReachOnlyReadOnlyFields)
{
    const QPalette palette = qApp->palette();
    EXPECT_EQ(colourFromSetting(QStringLiteral("-2147483624"), palette), palette.color(QPalette::ToolTipBase));
    // A plain number holds red in its low byte, then green, then blue: 255 is pure red, and
    // 16711680 = 255 * 65536 is pure blue.
    EXPECT_EQ(colourFromSetting(QStringLiteral("255"), palette), QColor(255, 0, 0));
    EXPECT_EQ(colourFromSetting(QStringLiteral("16711680"), palette), QColor(0, 0, 255));
    EXPECT_FALSE(colourFromSetting(QStringLiteral("niebieski"), palette).isValid());
    // The way back uses the same byte order: 1 + 2 * 256 + 3 * 65536 = 197121.
    EXPECT_EQ(colourSetting(QColor(1, 2, 3)), QStringLiteral("197121"));

    core::RegValueSave(core::ProgKey(), QStringLiteral("Kolor tla"), QStringLiteral("65280"));
    ColorsRead(*qApp, session);
    EXPECT_EQ(session.program.settings.PoleOdczytTlo, QStringLiteral("65280"));
    QLineEdit readOnly;
    readOnly.setReadOnly(true);
    QLineEdit editable;
    // A widget that is not shown has not been polished yet, so its palette is read only after this
    // call.
    readOnly.ensurePolished();
    editable.ensurePolished();
    EXPECT_EQ(readOnly.palette().color(QPalette::Base), QColor(0, 255, 0));
    EXPECT_NE(editable.palette().color(QPalette::Base), QColor(0, 255, 0));
    // The look applies to the whole application, so it is cleared here to keep it out of later
    // tests.
    ui::setReadOnlyFieldsLook({}, {});
}

// The text of read-only fields (the desktop's grey of disabled text, kept by the first start)
// reads on their background, whichever background is set: the palette's own grey is too pale on
// the tooltip yellow. A stored colour that reads well is kept as it is.
TEST_F(StartTest, ReadOnlyFieldsAreReadableOnTheirBackground)
{
    // Makes a new field on each call, so the colours returned are those of the look set just
    // before.
    const auto shown = [] {
        QLineEdit readOnly;
        readOnly.setReadOnly(true);
        readOnly.ensurePolished();
        return std::pair{readOnly.palette().color(QPalette::Text), readOnly.palette().color(QPalette::Base)};
    };
    // Besides the tooltip colour these are a near-black red (1), yellow (65535 = 255 + 255 * 256)
    // and black (0), so both light and dark backgrounds are tried.
    for (const char *background : {"-2147483624", "1", "65535", "0"}) {
        core::RegValueSave(core::ProgKey(), QStringLiteral("Kolor tla"), QString::fromLatin1(background));
        ColorsRead(*qApp, session);
        const auto [text, base] = shown();
        // 4.5 is the usual minimum contrast ratio for normal-sized text.
        EXPECT_GE(ui::contrastRatio(text, base), 4.5) << background << " " << text.name().toStdString() << " on "
                                                      << base.name().toStdString();
        ui::setReadOnlyFieldsLook({}, {});
    }
    core::RegValueSave(core::ProgKey(), QStringLiteral("Kolor tla"), QStringLiteral("-2147483624"));
    core::RegValueSave(core::ProgKey(), QStringLiteral("Pole odczyt tekst"), QStringLiteral("8388608"));  // navy
    ColorsRead(*qApp, session);
    EXPECT_EQ(shown().first, QColor(0, 0, 128));
    ui::setReadOnlyFieldsLook({}, {});

    // Black on white already reads well and comes back unchanged; the dark grey on black is only
    // about 3:1, so it has to be replaced.
    EXPECT_EQ(ui::readableOn(QColor(Qt::black), QColor(Qt::white)), QColor(Qt::black));
    EXPECT_GE(ui::contrastRatio(ui::readableOn(QColor(90, 90, 90), QColor(Qt::black)), QColor(Qt::black)), 4.5);
}

// Two copies in one process: the first listens, the second finds it.
class InstanceTest : public test::CoreTest {
protected:
    InstanceTest() { core::RegPakietKeyCreate(); }
    // A random part in the name keeps each test's guards apart from those of other tests and runs.
    const QString name = QStringLiteral("korvelin-test-") + QUuid::createUuid().toString(QUuid::Id128);
};

TEST_F(InstanceTest, SecondStartAsksAndNoRaisesTheRunningCopy)
{
    // With "0" stored, a start that finds a running copy asks first; the last test shows the case
    // without a question.
    core::RegValueSave(core::ProgKey(), QStringLiteral("Instancje"), QStringLiteral("0"));
    InstanceGuard first(name);
    EXPECT_FALSE(InstanceCheck(first, dialogs));  // nothing running: no question
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // The check that found nothing has also made this guard the listener, which the later guards
    // depend on.
    ASSERT_TRUE(first.listening());
    int raised = 0;
    QObject::connect(&first, &InstanceGuard::raiseRequested, [&raised] { ++raised; });

    InstanceGuard second(name);
    dialogs.queue(ui::Button::No);
    // True means this start should give up: the answer was "No", and the running copy is asked to
    // come forward instead.
    EXPECT_TRUE(InstanceCheck(second, dialogs));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Aplikacja o nazwie Korvelin została już uruchomiona. "
                                                  "Uruchomić drugą kopię aplikacji?"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Program Korvelin"));
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::No);
    QElapsedTimer wait;
    wait.start();
    // The request reaches the first guard through the event loop of this same thread, so events
    // must be pumped here. The loop ends at the first signal, or after a minute, when the check
    // below fails.
    while (raised == 0 && wait.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(raised, 1);

    // "Yes": a second copy runs without taking the name, so a later start finds the first one.
    InstanceGuard third(name);
    dialogs.queue(ui::Button::Yes);
    EXPECT_FALSE(InstanceCheck(third, dialogs));
    EXPECT_FALSE(third.listening());
    EXPECT_TRUE(third.findRunning());
}

TEST_F(InstanceTest, AnyNumberOfCopiesWithInstancjeOne)
{
    InstanceGuard first(name);
    // Listens directly, without the check, so that the second guard has a running copy to find.
    ASSERT_TRUE(first.listen());
    InstanceGuard second(name);
    EXPECT_FALSE(InstanceCheck(second, dialogs));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // The test stores no value itself, so the "1" found here was written by the code it ran.
    EXPECT_EQ(registry.value(core::ProgKey(), QStringLiteral("Instancje")), QStringLiteral("1"));
}

}  // namespace
}  // namespace kv::app
