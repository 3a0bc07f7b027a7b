/*
 * Checks small helpers of the shell: writing to the status bar, asking for a text, making nested
 * folders and writing the company logo to a file. Most tests use a fixture that gives them their
 * own session, temporary folder, scripted dialogs and a presenter recording which procedure
 * reported an error. The logo tests add a database and a working folder. They follow the logo from
 * its column to the file and check which folder is accepted for it.
 */
#include "shell/create_folder.h"
#include "shell/input_box.h"
#include "shell/logo_read.h"
#include "shell/status_text.h"

#include "core/error_report.h"
#include "core/program_info.h"
#include "core/session.h"
#include "core/sys_reg.h"
#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "platform/ui/scripted_dialogs.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include "support/test_dirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace kv::shell;
namespace core = kv::core;
namespace db = kv::db;

namespace {

// Keeps just the procedure named in each report, which is enough to see who failed and that
// nothing else did.
class RecordingPresenter final : public core::ErrorPresenter {
public:
    void present(const core::ErrorReport &report) override { procedures << report.procedure; }
    QStringList procedures;
};

class HelperTest : public ::testing::Test {
protected:
    // Each test runs in a session of its own, so program state never carries over.
    core::Session session;
    // Takes the session declared above it, so the two must stay in this order.
    core::SessionScope scope{session};
    kv::test::TempDir dir;
    kv::ui::ScriptedDialogs dialogs;
    RecordingPresenter errors;
    // Declared after the presenter it refers to, so it is destroyed first and never points to a
    // presenter that is gone.
    core::ErrorPresenterOverride errorsOverride{errors};
};

// ---- the status bar ----

class FakeStatus final : public MainStatus {
public:
    void setMessage(const QString &text) override { message = text; }
    void setFilterIndicator(bool on) override { filter = on; }
    void refreshSumsCommand() override { ++sumsRefreshed; }
    QString message;
    bool filter = false;
    int sumsRefreshed = 0;
};

TEST(StatusTextTest, PanelsFollowTheFilterAndTheMessages)
{
    // No main status is set yet, and the call must simply return.
    StatusText(QStringLiteral("bez okna głównego"));  // nothing to write to

    FakeStatus status;
    setMainStatus(&status);
    QWidget window;
    StatusText(QStringLiteral("Kompaktowanie bazy..."));
    EXPECT_EQ(status.message, QStringLiteral("Kompaktowanie bazy..."));

    // The panel shows the filter's name, not its condition; the condition being non-empty is what
    // turns the indicator on.
    FilterStatusSet(QStringLiteral("Numer > 5"), QStringLiteral("Moje pisma"), &window);
    EXPECT_EQ(status.message, QStringLiteral("Filtr: Moje pisma"));
    EXPECT_TRUE(status.filter);
    // Drawing of the window has to be on again when the call returns, or the window would stop
    // repainting.
    EXPECT_TRUE(window.updatesEnabled());

    StatusText(QStringLiteral("Inny komunikat"));
    // An empty filter clears the panel even though another message was written there since.
    FilterStatusSet(QString(), QString(), &window);
    EXPECT_EQ(status.message, QString());
    EXPECT_FALSE(status.filter);
    // Once for setting the filter and once for removing it; the plain messages do not refresh the
    // sums.
    EXPECT_EQ(status.sumsRefreshed, 2);
    // The status object is local to this test, so its pointer is taken back before it goes out of
    // scope.
    setMainStatus(nullptr);
}

// The answers are used in the order they are queued. After a cancel the result is empty, not the
// default text "Firma".
TEST_F(HelperTest, InputBoxGivesTheTextOrNothingWhenCancelled)
{
    dialogs.queueText(QStringLiteral("Firma 2"));
    dialogs.queueCancel();
    EXPECT_EQ(InputBoxShow(dialogs, QStringLiteral("Podaj nową nazwę bazy"), QStringLiteral("Zmiana nazwy"), QStringLiteral("Firma")),
              QStringLiteral("Firma 2"));
    EXPECT_EQ(dialogs.last().defaultText, QStringLiteral("Firma"));
    EXPECT_EQ(InputBoxShow(dialogs, QStringLiteral("Podaj nową nazwę bazy"), QStringLiteral("Zmiana nazwy"), QStringLiteral("Firma"),
                           1200, 800),
              QString());
}

// ---- folders ----

TEST_F(HelperTest, CreateFolderAllMakesEveryMissingLevel)
{
    // A folder that already exists counts as success.
    EXPECT_TRUE(CreateFolderAll(dir.path()));
    const QString deep = dir.file(QStringLiteral("eksport/2024/marzec"));
    EXPECT_TRUE(CreateFolderAll(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    // An empty path is refused without an error report, unlike a folder that cannot be made.
    EXPECT_FALSE(CreateFolderAll(QString()));
    EXPECT_TRUE(errors.procedures.isEmpty());

    // A plain file takes the place of the parent folder, so the level below it cannot be made;
    // this failure is reported under the function's name.
    QFile blocker(dir.file(QStringLiteral("plik")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(CreateFolderAll(dir.file(QStringLiteral("plik/folder"))));
    EXPECT_EQ(errors.procedures, QStringList{QStringLiteral("CreateFolderAll")});
}

// ---- the logo ----

class LogoTest : public HelperTest {
protected:
    // The path in roboczy is already set when this body runs, since members are initialised first.
    // The folder must exist before the logo is written into it.
    LogoTest()
    {
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        kv::schema::createDatabase(path);
        database.open(path);
        database.setCatalog(&kv::schema::catalog());
        QDir().mkpath(roboczy);
    }
    db::Database database;
    const QString roboczy = dir.file(QStringLiteral("roboczy"));
};

// First there is no company row at all, then a row whose logo is null. Either way the caller's
// earlier path survives and no file appears.
TEST_F(LogoTest, NoRowOrNoLogoLeavesThePathAlone)
{
    QString path = QStringLiteral("poprzedni");
    LogoRead(database, roboczy, path);
    EXPECT_EQ(path, QStringLiteral("poprzedni"));

    database.execute(QStringLiteral("INSERT INTO dbfir (nazwa) VALUES ('Firma')"));
    LogoRead(database, roboczy, path);
    EXPECT_EQ(path, QStringLiteral("poprzedni"));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("roboczy/~logo.tmp"))));
    EXPECT_TRUE(errors.procedures.isEmpty());
}

TEST_F(LogoTest, TheLogoIsWrittenWholeWhateverItsSize)
{
    database.execute(QStringLiteral("INSERT INTO dbfir (nazwa) VALUES ('Firma')"));
    // All three rounds write the same file. The 5 bytes come after 16385, so a file that was not
    // cut to its new length would keep an old tail and fail.
    for (const qsizetype size : {qsizetype(16384), qsizetype(16385), qsizetype(5)}) {
        QByteArray bytes(size, '\0');
        // The pattern repeats every 251 bytes, which does not divide 16384, so a block that is
        // lost, repeated or shifted by that much changes the content.
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char(i * 7 % 251);
        database.execute(QStringLiteral("UPDATE dbfir SET Logo = ?"), {bytes});
        QString path;
        LogoRead(database, roboczy, path);
        ASSERT_EQ(path, dir.file(QStringLiteral("roboczy/~logo.tmp")));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes) << size;
    }
}

// A working folder others may write into (the system's temporary folder, one the user's group
// shares) or one inside another user's folder may hold a link of the logo's fixed name that another
// user planted: the logo goes into the program's own folder instead. A cache folder where others
// may write is refused with a message that says why; nothing is written through the link.
TEST_F(LogoTest, TheLogoIsWrittenOnlyIntoAFolderThatIsTheUsersAlone)
{
    database.execute(QStringLiteral("INSERT INTO dbfir (nazwa, Logo) VALUES ('Firma', ?)"), {QByteArray("logo")});
    const QString victim = dir.file(QStringLiteral("cudzy.txt"));
    // Makes the folder, gives it the wanted rights and plants the link to the victim file in it.
    // It returns the folder, so the call can stand in the list of the loop below.
    const auto plantLink = [&victim](const QString &folder, mode_t mode) {
        EXPECT_TRUE(QDir().mkpath(folder));
        // Rights are set apart from the making, because the process's umask would cut those of a
        // new folder.
        EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
        EXPECT_TRUE(QFile::link(victim, QDir(folder).filePath(QStringLiteral("~logo.tmp"))));
        return folder;
    };
    const auto contents = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("cudze dane");
    }
    const QString other = dir.file(QStringLiteral("obcy"));
    const QString underOther = plantLink(other + QStringLiteral("/roboczy"), 0700);
    // The inner folder has mode 0700 and stays with the test's own user; just its parent changes
    // owner. Changing an owner needs administrator rights, and without them the test stops here.
    ASSERT_EQ(::chown(QFile::encodeName(other).constData(), 4242, 4242), 0);
    for (const QString &working : {plantLink(dir.file(QStringLiteral("tmp")), 0707),
                                   plantLink(dir.file(QStringLiteral("grupa")), 0770), underOther}) {
        SCOPED_TRACE(working.toStdString());
        QString path;
        LogoRead(database, working, path, &dialogs);
        // The path names the file in the cache folder, not the one asked for; the victim's
        // unchanged text shows that the link was not followed.
        EXPECT_EQ(path, QDir(core::cacheFolder()).filePath(QStringLiteral("~logo.tmp")));
        EXPECT_EQ(contents(path), QByteArray("logo"));
        EXPECT_EQ(contents(victim), QByteArray("cudze dane"));
    }
    EXPECT_TRUE(dialogs.messages().isEmpty());

    const QByteArray cacheBefore = qgetenv("XDG_CACHE_HOME");
    // Runs on each way out of the test, a failed ASSERT included, so later tests do not get the
    // shared cache folder.
    const auto restore = qScopeGuard([&cacheBefore] { qputenv("XDG_CACHE_HOME", cacheBefore); });
    const QString shared = plantLink(dir.file(QStringLiteral("wspolny")), 0777);
    // The program's folder in the new cache location also has mode 0777 and a planted link, so the
    // fallback is refused too.
    plantLink(shared + QStringLiteral("/korvelin"), 0777);
    qputenv("XDG_CACHE_HOME", QFile::encodeName(shared));
    QString path = QStringLiteral("poprzedni");
    LogoRead(database, dir.file(QStringLiteral("tmp")), path, &dialogs);
    // A refusal empties the path, whereas a missing logo leaves it as it was.
    EXPECT_EQ(path, QString());
    EXPECT_EQ(contents(victim), QByteArray("cudze dane"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().front().contains(QStringLiteral("mogą zapisywać także inni użytkownicy")))
        << dialogs.messages().front().toStdString();
    EXPECT_TRUE(errors.procedures.isEmpty());
}

}  // namespace
