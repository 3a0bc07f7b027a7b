/*
 * Drives the folder chooser, input box, about box and tray icon functions with no user present.
 * Tests on SmallDialogTest take their scripted dialogs and fake desktop from CoreTest, while the
 * plain tests create what they need themselves. Answers are queued before the call that uses them,
 * and real windows are operated by clicks, by closing or from a timer. Results are then read from
 * return values, widget fields and the recorded dialogs.
 */
#include "core/folder_browse.h"
#include "core/frmabout.h"
#include "core/frminput.h"
#include "core/program_info.h"
#include "core/tray_icon.h"

#include "core_fixture.h"
#include "platform/ui/qt_dialogs.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

using namespace kv::core;

namespace {

using SmallDialogTest = kv::test::CoreTest;

// The queued answers are used up in order, one per FolderBrowse call: cancel, cancel, then a path.
// A cancel returns the start folder as it was, even when empty; a choice is returned and also
// written back into start.
TEST_F(SmallDialogTest, FolderBrowseKeepsTheStartFolderOnCancel)
{
    dialogs.queueCancel();
    dialogs.queueCancel();
    dialogs.queueText(QStringLiteral("/dane/kopie"));

    QString start = QStringLiteral("/dane");
    EXPECT_EQ(FolderBrowse(dialogs, QStringLiteral("Wskaż folder"), start), QStringLiteral("/dane"));
    EXPECT_EQ(dialogs.last().folder, QStringLiteral("/dane"));
    QString empty;
    EXPECT_EQ(FolderBrowse(dialogs, QStringLiteral("Wskaż folder"), empty), QString());
    EXPECT_EQ(FolderBrowse(dialogs, QStringLiteral("Wskaż folder"), start), QStringLiteral("/dane/kopie"));
    EXPECT_EQ(start, QStringLiteral("/dane/kopie"));
}

TEST(FrmInputTest, OnlyOkCountsAsAnAnswer)
{
    frmInput ok;
    ok.txtInput->setText(QStringLiteral("Firma 2"));
    ok.cmdOk->click();
    EXPECT_TRUE(ok.InputOk);
    EXPECT_EQ(ok.txtInput->text(), QStringLiteral("Firma 2"));

    frmInput cancel;
    // Set to true beforehand so the check proves that the cancel button clears it; a flag that was
    // false all along would pass without any handler.
    cancel.InputOk = true;
    cancel.cmdAnuluj->click();
    EXPECT_FALSE(cancel.InputOk);

    frmInput esc;
    esc.show();
    // QDialog calls reject() when Esc is pressed.
    esc.reject();
    EXPECT_FALSE(esc.InputOk);

    frmInput closed;
    // QDialog turns a close into reject() only while it is visible, so the box has to be shown
    // first.
    closed.show();
    closed.close();
    EXPECT_FALSE(closed.InputOk);
    EXPECT_EQ(closed.labOpis->text(), QStringLiteral("Wprowadź dane..."));
}

// Asked right after another dialog closed, while no window is active, the input box stands over
// the main window, not in the middle of the screen.
TEST(FrmInputTest, AskedWithNoActiveWindowStandsOverTheMainWindow)
{
    QMainWindow main;
    main.show();
    // Showing main may have made it the active window, which would hide the case under test.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    QWidget *owner = nullptr;
    QTimer poll;
    poll.setInterval(10);
    // inputText blocks in the box's own event loop, so the box can only be reached from a timer
    // started beforehand. It polls every 10 ms until a modal window exists, notes its parent while
    // the box is still open, then closes it.
    QObject::connect(&poll, &QTimer::timeout, [&owner, &poll] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            poll.stop();
            owner = box->parentWidget();
            box->close();
        }
    });
    poll.start();
    kv::ui::QtDialogService inner;
    InputBoxDialogs boxes(inner);
    // Returns only once the timer has closed the box, so owner is set by the next check. Closing
    // counts as no answer.
    EXPECT_FALSE(boxes.inputText(QStringLiteral("Nazwa bazy:"), QString(), QString()).has_value());
    EXPECT_EQ(owner, &main);
}

TEST(FrmAboutTest, ShowsTitleSuiteAndVersion)
{
    kv::test::FakeDesktop desktop;
    kv::ui::ScriptedDialogs dialogs;
    frmAbout about(desktop, dialogs);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("O programie"));
    EXPECT_EQ(about.lblTitle->text(), QStringLiteral("Welkar Korvelin"));
    EXPECT_EQ(about.lblPackage->text(), QStringLiteral("program pakietu Welkar Firma"));
    // Version and address are compared with the functions that supply them, so a new version needs
    // no change here.
    EXPECT_EQ(about.lblWersja->text(), QStringLiteral("Wersja: ") + versionText());
    EXPECT_EQ(about.lblLink->toolTip(), programWebPageAddress());
}

TEST_F(SmallDialogTest, AboutLinkOpensTheWebPage)
{
    frmAbout about(desktop, dialogs);
    about.openWebPage();
    // Stops the test here if nothing was opened, as urls[0] below would be out of range.
    ASSERT_EQ(desktop.urls.size(), 1);
    EXPECT_EQ(desktop.urls[0], QUrl(programWebPageAddress()));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // No browser took the page, at once or when the opener gives up after the wait: the user is
    // told the address to open by hand, the same way both times.
    desktop.urlResult = {kv::mail::LaunchResult::Status::FailedToStart, 0};
    about.openWebPage();
    ASSERT_EQ(dialogs.shown().size(), 1);
    // StillRunning is not yet a failure: the count stays at 1 and the outcome arrives later
    // through the callback kept in lateEnds.
    desktop.urlResult = {kv::mail::LaunchResult::Status::StillRunning, 0};
    about.openWebPage();
    EXPECT_EQ(dialogs.shown().size(), 1);
    // Plays that late outcome. Finished with 3 counts as a failure and brings the second message.
    desktop.lateEnds.last()({kv::mail::LaunchResult::Status::Finished, 3});
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[1].text, dialogs.shown()[0].text);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Błąd otwarcia strony"));
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("Żaden program nie otworzył strony: ") +
                                               programWebPageAddress() + u'.'));
    // Finished with 0 is a success, so the same callback adds no message and the count stays at 2.
    desktop.lateEnds.last()({kv::mail::LaunchResult::Status::Finished, 0});
    EXPECT_EQ(dialogs.shown().size(), 2);
}

TEST(TrayIconTest, WithoutANotificationAreaNothingIsShown)
{
    // The offscreen platform has no notification area, like a desktop without a tray.
    QWidget window;
    // The checks below hold only without a tray, so the test stops if the platform has one.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_FALSE(TrayIconAdd(&window, QIcon()));
    EXPECT_EQ(trayIcon(), nullptr);
    // Removing must also work when no icon was ever added.
    TrayIconRemove();
}

}  // namespace
