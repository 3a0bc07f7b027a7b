#include "core/maintenance.h"

#include "core/base_list.h"
#include "core/program_info.h"
#include "core/progress_display.h"
#include "core/sys_reg.h"
#include "platform/db/database.h"
#include "schema/structure.h"

#include "core/core_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A second program with the database open, as another user's (tests/core/hold_database.cpp).
class Holder {
public:
    explicit Holder(const QString &path) { m_process.start(QStringLiteral(KORVELIN_HOLDDATABASE), {path}); }
    ~Holder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            m_process.waitForFinished(60000);
        }
    }
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;

    // Its first answer: "open", or the error that kept it out.
    QByteArray opening() { return answer(); }
    // One step of its protocol and its answer ("zapisz" -> "saved" or "locked").
    QByteArray ask(const char *step)
    {
        m_process.write(step);
        m_process.write("\n");
        return answer();
    }
    // Ends it; true when it ended cleanly with the database still readable.
    bool finish()
    {
        m_process.write("dalej\n");
        return m_process.waitForFinished(60000) && m_process.exitCode() == 0 && !answer().startsWith("error");
    }

private:
    QByteArray answer()
    {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(60000)) {
        }
        return m_process.readLine().trimmed();
    }

    QProcess m_process;
};

// The refusal of an operation that needs the database alone while another user has it open.
QString refusedAlone(const char *outcome, const char *need)
{
    return core::aloneRefusal(QString::fromUtf8(outcome), QString::fromUtf8(need));
}

class MaintenanceTest : public CoreTest {
protected:
    MaintenanceTest()
    {
        path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        core::RegBaseKeySave(QStringLiteral("firma"), path);
        work = dir.file(QStringLiteral("robocze"));
        copies = dir.file(QStringLiteral("kopie"));
        QDir().mkpath(work);
        QDir().mkpath(copies);
        core::programSettings().FolderRoboczy = work;
        host.dialogs = &dialogs;
        host.settings = &core::programSettings();
        host.now = QDateTime(QDate(2026, 12, 14), QTime(8, 30));
        host.status = [this](const QString &text) { statusTexts << text; };
        host.closeWindows = [](const QString &) { return true; };
        host.disconnect = [this] { ++disconnects; };
        host.reconnect = [this] {
            ++reconnects;
            return true;
        };
        host.reopenFully = [this] { ++fullReopens; };
    }
    void set(const char *name, const QString &value)
    {
        core::RegValueSave(core::DatabasesKey() + QStringLiteral("\\firma"), QString::fromUtf8(name), value);
    }
    QString get(const char *name)
    {
        return core::RegValueRead(core::DatabasesKey() + QStringLiteral("\\firma"), QString::fromUtf8(name), QStringLiteral("?"));
    }
    // A copy of `file` in the copy folder, and then a change to `file` the copy lacks.
    QString copyBeforeAChange(const QString &file)
    {
        const QString copy = copies + QStringLiteral("/Kopia ") + QFileInfo(file).fileName();
        db::copyDatabase(file, copy);
        db::Database database;
        database.open(file);
        database.execute(QStringLiteral("INSERT INTO dbpar (Indpar, wartosc) VALUES ('PO KOPII', '1')"));
        return copy;
    }
    bool holdsTheChange(const QString &file)
    {
        db::Database database;
        database.open(file);
        return database.scalar(QStringLiteral("SELECT 1 FROM dbpar WHERE Indpar = 'PO KOPII'")).isValid();
    }
    // How the restore's question ends when the version it replaces goes into the program's own
    // folder, the working folder not being the user's alone.
    static QString keptInTheStateFolder(const QString &working)
    {
        return QStringLiteral(". Przed zastąpieniem aktualna wersja bazy zostanie skopiowana do katalogu: ")
               + core::stateFolder() + QStringLiteral(" (folder roboczy ") + working
               + QStringLiteral(" nie należy tylko do użytkownika). Zastąpić aktualną wersję bazy kopią?");
    }
    // The database opens and answers.
    bool usable(const QString &file)
    {
        db::Database database;
        database.open(file);
        return database.tableExists(QStringLiteral("dbpar")) && db::checkDatabase(file).isEmpty();
    }

    QString path;
    QString work;
    QString copies;
    core::MaintenanceHost host;
    QStringList statusTexts;
    int disconnects = 0;
    int reconnects = 0;
    int fullReopens = 0;
};

TEST(MaintenanceSchedule, DueByTheDayOfTheLastRunAndTheInterval)
{
    const QDateTime now(QDate(2026, 12, 14), QTime(8, 0));
    struct Case {
        const char *name;
        core::MaintenanceSchedule schedule;
        bool onDemand;
        bool run;
        bool ask;
    };
    const QList<Case> cases = {
        {"every day, last run yesterday evening", {"1", "0", "13.12.2026 21:00:00", "1"}, false, true, false},
        {"every day, already run today", {"1", "0", "14.12.2026 07:55:00", "1"}, false, false, false},
        {"no last run is due", {"1", "1", "", "30"}, false, true, true},
        {"an unreadable last run is due", {"1", "", "2026-12-13", "30"}, false, true, false},
        {"no interval runs at every start", {"1", "", "14.12.2026 07:55:00", ""}, false, true, false},
        {"thirty days not yet over", {"1", "", "15.11.2026 10:00:00", "30"}, false, false, false},
        {"thirty days over", {"1", "", "14.11.2026 10:00:00", "30"}, false, true, false},
        {"switched off", {"0", "1", "", "1"}, false, false, false},
        {"on demand while switched off", {"0", "0", "14.12.2026 07:55:00", "30"}, true, true, true},
    };
    for (const Case &c : cases) {
        const core::MaintenanceDecision d = core::maintenanceDue(c.schedule, c.onDemand, now);
        EXPECT_EQ(d.run, c.run) << c.name;
        if (d.run) {
            EXPECT_EQ(d.ask, c.ask) << c.name;
        }
    }
    EXPECT_EQ(core::maintenanceDue({"1", "1", "", "1"}, false, now).lastRunShown, QStringLiteral("?"));
}

TEST(MaintenanceNames, SaveAsTargetsAndRenameNames)
{
    EXPECT_EQ(core::databaseTargetName(QStringLiteral("/d/X")), QStringLiteral("/d/X.kvb"));
    EXPECT_EQ(core::databaseTargetName(QStringLiteral("/d/X.KVB")), QStringLiteral("/d/X.kvb"));
    EXPECT_EQ(core::databaseTargetName(QStringLiteral("/d/X.kvb")), QStringLiteral("/d/X.kvb"));
    for (const char *bad : {"a/b", "a\\b", "..", "x..y", "   ", ""})
        EXPECT_FALSE(core::validShortName(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(core::validShortName(QStringLiteral("Firma 2027")));
}

TEST_F(MaintenanceTest, ScheduledCompactingWithoutConfirmationAsksNothingAndReportsSuccess)
{
    set("Defragmentacja", QStringLiteral("1"));
    set("Defragmentacja potwierdz", QString());
    set("Defragmentacja co dni", QStringLiteral("1"));
    set("Defragmentacja data", QStringLiteral("13.12.2026 21:00:00"));
    core::BaseDefrag(path, QString(), false, host);

    ASSERT_EQ(dialogs.shown().size(), 1) << dialogs.messages().join(u'\n').toStdString();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Defragmentacja bazy: firma została wykonana pomyślnie."));
    EXPECT_EQ(get("Defragmentacja data"), QStringLiteral("14.12.2026 08:30:00"));
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/firma przed defrag.kvb")));
    EXPECT_TRUE(usable(path));
    EXPECT_TRUE(errors.reports.isEmpty());

    // Run today already: the second start does nothing.
    dialogs.clear();
    core::BaseDefrag(path, QString(), false, host);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(MaintenanceTest, CopiesKeepThePreviousCopyUntilTheNewOneIsComplete)
{
    set("Kopia", QStringLiteral("1"));
    set("Kopia potwierdz", QString());
    set("Kopia co dni", QString());
    set("Kopia data", QString());
    set("Kopia folder", copies + QStringLiteral("/brak"));
    set("Kopia dzienna", QStringLiteral("1"));

    // A missing copy folder: its message, and the last run stays as it was.
    core::BaseCopy(path, QString(), false, host);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Kopiowanie bazy: firma nie powiodło się. Folder kopii bazy ")
                                       + copies + QStringLiteral("/brak nie istnieje."));
    EXPECT_EQ(get("Kopia data"), QString());

    // Two scheduled copies on one day, asking and telling nothing, leave one dated copy.
    set("Kopia folder", copies);
    dialogs.clear();
    core::BaseCopy(path, QString(), false, host);
    core::BaseCopy(path, QString(), false, host);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.messages().join(u'\n').toStdString();
    EXPECT_EQ(QDir(copies).entryList(QDir::Files),
              (QStringList{QStringLiteral("Kopia firma z dnia 14-12-2026.kvb"), QStringLiteral("Kopia firma.kvb")}));
    EXPECT_EQ(get("Kopia data"), QStringLiteral("14.12.2026 08:30:00"));

    // A copy that fails (here its new file cannot be written) leaves the previous one as
    // "Temp Kopia".
    set("Kopia data", QString());
    const QString blocked = copies + QStringLiteral("/.Kopia firma.kvb.kopia");
    ASSERT_TRUE(QDir().mkpath(blocked));
    core::BaseCopy(path, QString(), false, host);
    ASSERT_TRUE(QDir(blocked).removeRecursively());
    EXPECT_TRUE(QFileInfo::exists(copies + QStringLiteral("/Temp Kopia firma.kvb")));
    EXPECT_TRUE(usable(copies + QStringLiteral("/Temp Kopia firma.kvb")));
    EXPECT_EQ(get("Kopia data"), QString());

    // On demand with the switch off: asked, then made, and the old copy set aside goes.
    set("Kopia", QStringLiteral("0"));
    dialogs.clear();
    dialogs.queue(ui::Button::Yes);
    core::BaseCopy(path, QString(), true, host);
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown().first().title, QStringLiteral("Archiwizacja bazy"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Sukces"));
    EXPECT_FALSE(QFileInfo::exists(copies + QStringLiteral("/Temp Kopia firma.kvb")));
}

// The open database is refused by whatever name it is chosen; another existing file is replaced
// after the question.
TEST_F(MaintenanceTest, SaveAsWritesTheExtensionAndRefusesTheOpenFile)
{
    db::Database open;  // the program has the database open while it asks for the name
    open.open(path);
    dialogs.queueText(dir.file(QStringLiteral("X.KVB")));
    core::BaseSaveAs(path, QString(), host);
    EXPECT_TRUE(usable(dir.file(QStringLiteral("X.kvb"))));
    EXPECT_EQ(reconnects, 1);

    for (const QString &name :
         QStringList{dir.file(QStringLiteral("firma")), dir.path() + QStringLiteral("/./firma.kvb")}) {
        SCOPED_TRACE(name.toStdString());
        dialogs.clear();
        dialogs.queueText(name);
        core::BaseSaveAs(path, QString(), host);
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral("Nie można zapisać bazy w miejsce istniejącej bazy: ") + path});
        EXPECT_EQ(reconnects, 1);
    }

    dialogs.clear();
    dialogs.queueText(dir.file(QStringLiteral("X.kvb")));
    dialogs.queue(ui::Button::No);
    core::BaseSaveAs(path, QString(), host);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Plik o nazwie ") + dir.file(QStringLiteral("X.kvb"))
                                       + QStringLiteral(" istnieje na dysku. Zastąpić istniejący plik?"));
    EXPECT_EQ(reconnects, 1);
}

TEST_F(MaintenanceTest, SaveAsThatCannotWriteItsFileReportsTheErrorNotAnotherUser)
{
    dialogs.queueText(dir.file(QStringLiteral("brak/X.kvb")));
    core::BaseSaveAs(path, QString(), host);
    ASSERT_EQ(errors.reports.size(), 1);
    EXPECT_EQ(errors.reports.first().procedure, QStringLiteral("BaseSaveAs"));
    for (const ui::ScriptedDialogs::Shown &shown : dialogs.shown())
        EXPECT_FALSE(shown.text.contains(QStringLiteral("innych aplikacji"))) << shown.text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("brak/X.kvb"))));
    EXPECT_EQ(reconnects, 1);
}

TEST_F(MaintenanceTest, RenameAsksBeforeReplacingAndMovesTheEntry)
{
    const QString other = dir.file(QStringLiteral("nowa.kvb"));
    schema::createDatabase(other);
    const QByteArray otherHash = fileHash(other);
    dialogs.queue(ui::Button::No);
    EXPECT_FALSE(core::BaseRename(path, QString(), QStringLiteral("firma"), QStringLiteral("nowa"), host));
    EXPECT_EQ(fileHash(other), otherHash);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(disconnects, 0);

    EXPECT_FALSE(core::BaseRename(path, QString(), QStringLiteral("firma"), QStringLiteral("../x"), host));
    EXPECT_TRUE(QFileInfo::exists(path));

    EXPECT_TRUE(core::BaseRename(path, QString(), QStringLiteral("firma"), QStringLiteral("firma 2027"), host));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(usable(dir.file(QStringLiteral("firma 2027.kvb"))));
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/firma przed zmianą nazwy.kvb")));
    EXPECT_TRUE(core::RegKeyExists(core::DatabasesKey() + QStringLiteral("\\firma 2027")));
    EXPECT_FALSE(core::RegKeyExists(core::DatabasesKey() + QStringLiteral("\\firma")));
}

// The version before a compacting or a restore is kept in the working folder only when it is the
// user's alone: in one others may write into (the system's temporary folder, a folder the group
// shares) a link of its fixed name could send the copy over another file, so it goes into the
// program's own folder, and the restore's question names that folder.
TEST_F(MaintenanceTest, TheReplacedVersionIsKeptOnlyInAFolderThatIsTheUsersAlone)
{
    const QString victim = dir.file(QStringLiteral("cudzy.txt"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("cudze dane");
    }
    ASSERT_TRUE(QFile::link(victim, work + QStringLiteral("/firma przed defrag.kvb")));
    ASSERT_TRUE(QFile::link(victim, work + QStringLiteral("/firma.kvb")));
    ASSERT_TRUE(QFile::setPermissions(work, QFileDevice::Permissions(0x7770)));  // the group writes too
    dialogs.queue(ui::Button::Yes);
    core::BaseDefrag(path, QString(), true, host);
    EXPECT_TRUE(errors.reports.isEmpty());
    EXPECT_TRUE(usable(QDir(core::stateFolder()).filePath(QStringLiteral("firma przed defrag.kvb"))));
    EXPECT_TRUE(usable(path));

    const QString copy = copyBeforeAChange(path);
    dialogs.clear();
    dialogs.queueText(copy);
    dialogs.queue(ui::Button::Yes);
    core::BaseFromArchiw(path, QString(), host);
    ASSERT_EQ(dialogs.messages().size(), 1) << dialogs.messages().join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.messages().front().endsWith(keptInTheStateFolder(work))) << dialogs.messages().front().toStdString();
    EXPECT_EQ(fullReopens, 1);
    EXPECT_TRUE(holdsTheChange(QDir(core::stateFolder()).filePath(QStringLiteral("firma.kvb"))));

    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("cudze dane"));
}

// A newcomer's folders as installed: no working folder set, and the system's temporary folder open
// to all (its sticky bit set). Compacting, renaming and the restore all work, each keeping the
// version it replaces in the program's own folder, and the restore's question says where.
TEST_F(MaintenanceTest, CompactRenameAndRestoreWorkWithTheFoldersAsInstalled)
{
    const QString temp = dir.file(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    ASSERT_EQ(::chmod(QFile::encodeName(temp).constData(), 01777), 0);
    const EnvOverride tempHome{"TMPDIR", temp};
    core::programSettings().FolderRoboczy.clear();
    const QDir state(core::stateFolder());

    dialogs.queue(ui::Button::Yes);
    core::BaseDefrag(path, QString(), true, host);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Defragmentacja bazy: firma została wykonana pomyślnie."));
    EXPECT_TRUE(usable(state.filePath(QStringLiteral("firma przed defrag.kvb"))));

    core::programSettings().FolderRoboczy.clear();
    ASSERT_TRUE(core::BaseRename(path, QString(), QStringLiteral("firma"), QStringLiteral("nowa"), host));
    EXPECT_TRUE(usable(state.filePath(QStringLiteral("firma przed zmianą nazwy.kvb"))));
    const QString renamed = dir.file(QStringLiteral("nowa.kvb"));

    core::programSettings().FolderRoboczy.clear();
    const QString copy = copyBeforeAChange(renamed);
    dialogs.clear();
    dialogs.queueText(copy);
    dialogs.queue(ui::Button::Yes);
    core::BaseFromArchiw(renamed, QString(), host);
    ASSERT_EQ(dialogs.messages().size(), 1) << dialogs.messages().join(u'\n').toStdString();
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Komunikat"));
    EXPECT_TRUE(dialogs.last().text.endsWith(keptInTheStateFolder(temp))) << dialogs.last().text.toStdString();
    EXPECT_EQ(core::programSettings().FolderRoboczy, temp);
    EXPECT_EQ(fullReopens, 1);
    EXPECT_FALSE(holdsTheChange(renamed));
    EXPECT_TRUE(holdsTheChange(state.filePath(QStringLiteral("nowa.kvb"))));
    EXPECT_TRUE(errors.reports.isEmpty());
}

// Where neither the working folder nor the program's own folder can keep the replaced version,
// the restore says so before it asks or closes anything, and names the setting that chooses a
// working folder that would serve.
TEST_F(MaintenanceTest, ARestoreWithNoFolderToKeepTheVersionNamesTheSettingToChange)
{
    const QString open = dir.file(QStringLiteral("wspolny"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::Permissions(0x7777)));
    ASSERT_TRUE(QFile::setPermissions(work, QFileDevice::Permissions(0x7770)));
    const EnvOverride sharedState{"XDG_STATE_HOME", open};
    const QString copy = copies + QStringLiteral("/Kopia firma.kvb");
    db::copyDatabase(path, copy);
    dialogs.queueText(copy);
    core::BaseFromArchiw(path, QString(), host);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().front(),
              QStringLiteral("Program nie zapisze pliku ani w folderze roboczym %1 (do folderu %1 mogą zapisywać także "
                             "inni użytkownicy), ani w folderze %2/korvelin (do folderu %2 mogą zapisywać także inni "
                             "użytkownicy). Swoje pliki program zapisuje tylko w folderze, który należy do użytkownika i "
                             "do którego nikt inny nie może zapisywać. Wskaż taki folder roboczy: Menu Narzędzia, "
                             "Parametry programu, zakładka Foldery.")
                  .arg(work, open));
    EXPECT_EQ(disconnects, 0);
    EXPECT_EQ(fullReopens, 0);
    EXPECT_TRUE(usable(path));
}

// A working folder the user set that is no folder (missing, or relative to wherever the program
// started) is found before any question: nothing is closed, asked or disconnected, and the
// database stays open as it was.
TEST_F(MaintenanceTest, RestoreChecksTheWorkingFolderBeforeItAsksOrClosesAnything)
{
    const QString copy = copies + QStringLiteral("/Kopia firma.kvb");
    db::copyDatabase(path, copy);
    int closes = 0;
    host.closeWindows = [&closes](const QString &) {
        ++closes;
        return true;
    };
    const QString where =
        QStringLiteral(" Ustaw folder roboczy: Menu Narzędzia polecenie Parametry programu, zakładka Foldery.");
    const QString missing = dir.file(QStringLiteral("nie ma"));
    const struct {
        QString folder;
        QString message;
    } cases[] = {
        {missing, QStringLiteral("Błędny folder roboczy: ") + missing + u'.' + where},
        {QStringLiteral("."), QStringLiteral("Błędny folder roboczy: ..") + where},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        dialogs.clear();
        core::programSettings().FolderRoboczy = c.folder;
        dialogs.queueText(copy);
        core::BaseFromArchiw(path, QString(), host);
        EXPECT_EQ(dialogs.messages(), QStringList{c.message});
    }
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(disconnects, 0);
    EXPECT_EQ(fullReopens, 0);
    EXPECT_TRUE(usable(path));
}

// The chooser starts in the database's copy folder; the copy (here one made in the write-ahead
// log) replaces the database, and nothing the new file's making left stays beside it.
TEST_F(MaintenanceTest, RestoreReplacesTheDatabaseAndKeepsTheReplacedVersion)
{
    const QString copy = copyBeforeAChange(path);
    {
        db::Database old;
        old.open(copy);
        old.executeScript(QStringLiteral("PRAGMA journal_mode = WAL"));
    }
    QFile::remove(db::lockFilePath(copy));  // made by this test's own opening
    set("Kopia folder", copies);
    core::programSettings().FolderArchiwum = dir.file(QStringLiteral("archiwum"));
    dialogs.queueText(copy);
    dialogs.queue(ui::Button::Yes);
    core::BaseFromArchiw(path, QString(), host);
    EXPECT_EQ(dialogs.shown().first().folder, copies);
    // The working folder, the user's alone, takes the replaced version, and the question names it.
    EXPECT_TRUE(dialogs.last().text.endsWith(
        QStringLiteral(". Przed zastąpieniem aktualna wersja bazy zostanie skopiowana do katalogu roboczego: ") + work
        + QStringLiteral(". Zastąpić aktualną wersję bazy kopią?")))
        << dialogs.last().text.toStdString();
    EXPECT_EQ(fullReopens, 1);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".firma*")}, QDir::Files | QDir::Hidden), QStringList());
    // Reading the copy leaves no lock file beside it.
    EXPECT_EQ(QDir(copies).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Kopia firma.kvb")});
    EXPECT_FALSE(holdsTheChange(path));
    EXPECT_TRUE(holdsTheChange(work + QStringLiteral("/firma.kvb")));
}

// A database larger than one step of a copy, so that a copy tells its progress before it ends.
void enlarge(const QString &file)
{
    db::Database database;
    database.open(file);
    database.executeScript(QStringLiteral("CREATE TABLE balast (dane BLOB)"));
    database.execute(QStringLiteral("INSERT INTO balast VALUES (randomblob(?))"), {32 * 1024 * 1024});
}

// The file's number on its disk.
ino_t fileNumber(const QString &file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
}

// Ends this process at once, as a kill does, once a new file of at least 4 MB is being written
// into `folder`: one that is none of the files `kept`.
void killWhileWritingInto(const QString &folder, const QStringList &kept)
{
    std::vector<ino_t> keptNumbers;
    for (const QString &file : kept)
        keptNumbers.push_back(fileNumber(file));
    std::thread([folder = QFile::encodeName(folder).toStdString(), keptNumbers] {
        for (;;) {
            std::error_code error;
            for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
                struct stat st {};
                if (::stat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 4 * 1024 * 1024
                    && std::find(keptNumbers.begin(), keptNumbers.end(), st.st_ino) == keptNumbers.end())
                    ::raise(SIGKILL);
            }
            ::usleep(100);
        }
    }).detach();
}

// A restore whose process ends at once in the middle of a copy (killed, or the machine stopped)
// leaves each file it was replacing whole: the version an earlier restore kept in the working
// folder, the database. What it left under other names is no "*.kvb" and goes at the next
// restore, which keeps the replaced version and restores the copy.
TEST_F(MaintenanceTest, ARestoreEndedInTheMiddleOfACopyLeavesEveryFileWhole)
{
    enlarge(path);
    const QString copy = copyBeforeAChange(path);
    const QString saved = work + QStringLiteral("/firma.kvb");
    db::copyDatabase(copy, saved);  // kept by an earlier restore
    const QByteArray savedBefore = fileHash(saved);
    const QByteArray databaseBefore = fileHash(path);
    set("Kopia folder", copies);
    struct Case {
        const char *name;
        int killedAt;  // the copy ended: the one into the working folder, the chosen copy's
        bool savedReplaced;
    };
    const Case cases[] = {
        {"the current version copied into the working folder", 1, false},
        {"the chosen copy copied beside the database", 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Ended in the middle of the copy: by the new file seen growing, or at the copy's
            // first step at the latest.
            killWhileWritingInto(c.killedAt == 1 ? work : dir.path(), {saved, path});
            int copies = 0;
            host.progress = [&copies, &c](qint64 done, qint64 total) {
                if (done > 0 && done < total && done <= 1024 && ++copies == c.killedAt)
                    ::raise(SIGKILL);
            };
            dialogs.queueText(copy);
            dialogs.queue(ui::Button::Yes);
            core::BaseFromArchiw(path, QString(), host);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the restore ended before it was stopped";
        EXPECT_EQ(fileHash(path), databaseBefore);
        if (c.savedReplaced) {
            EXPECT_TRUE(holdsTheChange(saved));
        } else {
            EXPECT_EQ(fileHash(saved), savedBefore);
            EXPECT_FALSE(QFileInfo::exists(saved + QStringLiteral("-journal")));
        }
        EXPECT_TRUE(usable(saved));
        // Nothing else a chooser would take for a database, nor an engine's file beside one.
        for (const QString &folder : {work, dir.path()})
            EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.kvb"), QStringLiteral("*.kvb-*")}, QDir::Files),
                      (QStringList{QStringLiteral("firma.kvb"), QStringLiteral("firma.kvb-lock")}));
    }

    dialogs.queueText(copy);
    dialogs.queue(ui::Button::Yes);
    core::BaseFromArchiw(path, QString(), host);
    EXPECT_EQ(fullReopens, 1);
    EXPECT_FALSE(holdsTheChange(path));
    EXPECT_TRUE(holdsTheChange(saved));
    EXPECT_EQ(QDir(work).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("firma.kvb"), QStringLiteral("firma.kvb-lock")}));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".firma*")}, QDir::Files | QDir::Hidden), QStringList());
}

// What the progress window was given.
class RecordingProgress final : public core::ProgressDisplay {
public:
    void begin(const QString &title, const QString &) override { events << QStringLiteral("begin ") + title; }
    void step(const QString &text, qint64 done, qint64 total) override
    {
        events << text;
        if (total > 0 && done > 0 && done < total)
            ++counted;
    }
    void end() override { events << QStringLiteral("end"); }

    QStringList events;
    int counted = 0;  // steps part of the way through a copy
};

// The restore of a large database shows its progress window while it copies and checks, with
// the program's windows drawn at each step, and closes it before it tells its outcome.
TEST_F(MaintenanceTest, ARestoreShowsHowFarItsCopiesAre)
{
    enlarge(path);
    const QString copy = copyBeforeAChange(path);
    set("Kopia folder", copies);
    RecordingProgress display;
    host.display = &display;
    int drawn = 0;
    host.progress = [&drawn](qint64, qint64) { ++drawn; };
    dialogs.queueText(copy);
    dialogs.queue(ui::Button::Yes);
    core::BaseFromArchiw(path, QString(), host);
    EXPECT_FALSE(holdsTheChange(path));

    QStringList phases = display.events;
    phases.removeDuplicates();
    ASSERT_EQ(phases, (QStringList{QStringLiteral("begin Odtwarzanie bazy z kopii"),
                                   QStringLiteral("Kopiowanie aktualnej wersji bazy do katalogu roboczego"),
                                   QStringLiteral("Kopiowanie kopii bazy"), QStringLiteral("Sprawdzanie kopii bazy"),
                                   QStringLiteral("end")}));
    EXPECT_EQ(display.events.last(), QStringLiteral("end"));
    EXPECT_GE(display.counted, 2) << "no step part of the way through the copies";
    EXPECT_EQ(drawn, display.events.size() - 2);
}

// The repair tells its outcome once it has given the file back: nobody else waits for the file
// while the user reads the message.
TEST_F(MaintenanceTest, RepairTellsItsOutcomeOnceTheFileIsFreeAgain)
{
    bool freeWhenTold = false;
    dialogs.onShown([&](const ui::ScriptedDialogs::Shown &shown) {
        if (!shown.text.contains(QStringLiteral("zakończyła się sukcesem")))
            return;
        db::Database other;
        try {
            other.open(path, {QString(), false, true});
            freeWhenTold = true;
        } catch (const db::Error &) {
        }
    });
    dialogs.queue(ui::Button::Yes);
    core::BaseReapir(path, QString(), host);
    EXPECT_TRUE(freeWhenTold) << dialogs.messages().join(u'|').toStdString();
    EXPECT_EQ(reconnects, 1);
}

// Another process has the database open: every operation that would replace the file refuses,
// and the file stays as it was and usable there. The repair and the restore say plainly that
// another user has it open, the restore before it asks anything; nothing is reported as a fault.
TEST_F(MaintenanceTest, OperationsThatReplaceTheFileRefuseWhileAnotherProcessHasItOpen)
{
    const QString copy = copies + QStringLiteral("/Kopia firma.kvb");
    db::copyDatabase(path, copy);
    const QString inUse = QStringLiteral("nie jest otwarta przez inn");
    struct Case {
        const char *name;
        std::function<void()> run;
        int questions;
        QString refusal;
    };
    const QList<Case> cases = {
        {"compacting",
         [&] {
             dialogs.queue(ui::Button::Yes);
             core::BaseDefrag(path, QString(), true, host);
         },
         1, inUse},
        {"repair",
         [&] {
             dialogs.queue(ui::Button::Yes);
             core::BaseReapir(path, QString(), host);
         },
         1, refusedAlone("Naprawa bazy: firma.kvb nie została wykonana.", "naprawa")},
        {"rename", [&] { core::BaseRename(path, QString(), QStringLiteral("firma"), QStringLiteral("inna"), host); }, 0,
         inUse},
        {"restore",
         [&] {
             dialogs.queueText(copy);
             core::BaseFromArchiw(path, QString(), host);
         },
         0, refusedAlone("Baza nie została odtworzona z kopii.", "zastąpienie bazy kopią")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Holder holder(path);
        ASSERT_EQ(holder.opening(), QByteArray("open"));
        const QByteArray before = fileHash(path);
        dialogs.clear();

        c.run();

        EXPECT_TRUE(dialogs.messages().join(u'\n').contains(c.refusal)) << dialogs.messages().join(u'\n').toStdString();
        int questions = 0;
        for (const ui::ScriptedDialogs::Shown &shown : dialogs.shown())
            questions += shown.kind == ui::ScriptedDialogs::Kind::Message && shown.buttons != ui::Buttons::Ok;
        EXPECT_EQ(questions, c.questions);
        EXPECT_TRUE(errors.reports.isEmpty());
        EXPECT_EQ(fileHash(path), before);
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("inna.kvb"))));
        EXPECT_TRUE(holder.finish());
    }
}

// The repair has the file alone before it reads it whole: while another program has it open the
// repair refuses at once, so that program's saves never wait for the check; alone, it checks
// with nobody else let in.
TEST_F(MaintenanceTest, RepairChecksTheWholeFileOnlyOnceItHasTheFileAlone)
{
    {
        db::Database database;  // enough rows for the check to take many steps
        database.open(path);
        database.execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
                           "INSERT INTO dbpar (Indpar, wartosc) SELECT 'P' || i, 'x' FROM n"));
    }
    // What another program met while the repair read the whole file.
    QList<QByteArray> duringCheck;
    Holder *other = nullptr;
    host.progress = [&](qint64, qint64 total) {
        if (total != 0 || !duringCheck.isEmpty())
            return;
        if (other) {
            duringCheck << other->ask("zapisz");
        } else {
            Holder late(path);
            duringCheck << late.opening().left(5);
        }
    };

    {
        Holder holder(path);
        ASSERT_EQ(holder.opening(), QByteArray("open"));
        other = &holder;
        dialogs.queue(ui::Button::Yes);
        core::BaseReapir(path, QString(), host);
        for (const QByteArray &answer : duringCheck)
            EXPECT_EQ(answer, QByteArray("saved"));
        EXPECT_EQ(dialogs.last().text, refusedAlone("Naprawa bazy: firma.kvb nie została wykonana.", "naprawa"));
        EXPECT_EQ(dialogs.last().title, QStringLiteral("Komunikat"));
        EXPECT_EQ(holder.ask("zapisz"), QByteArray("saved"));
        EXPECT_TRUE(holder.finish());
        other = nullptr;
    }

    duringCheck.clear();
    dialogs.clear();
    dialogs.queue(ui::Button::Yes);
    core::BaseReapir(path, QString(), host);
    EXPECT_EQ(duringCheck, QList<QByteArray>{QByteArray("error")});
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Operacja naprawy bazy: firma.kvb zakończyła się sukcesem."));
    EXPECT_TRUE(errors.reports.isEmpty());
}

// A copy is made while other users work: when it fails, its message gives the reason, never the
// advice to see that nobody else has the database open.
TEST_F(MaintenanceTest, ACopyThatFailsWhileAnotherUserWritesGivesTheReason)
{
    set("Kopia folder", copies);
    Holder holder(path);
    ASSERT_EQ(holder.opening(), QByteArray("open"));
    ASSERT_EQ(holder.ask("pisz"), QByteArray("held"));
    dialogs.queue(ui::Button::Yes);
    core::BaseCopy(path, QString(), true, host);
    EXPECT_EQ(holder.ask("koniec"), QByteArray("free"));
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("Kopiowanie bazy: firma nie powiodło się. Zapis innego użytkownika lub "
                             "programu blokował bazę dłużej, niż kopia może czekać. Spróbuj ponownie "
                             "za chwilę."));
    EXPECT_FALSE(QFileInfo::exists(copies + QStringLiteral("/Kopia firma.kvb")));
    EXPECT_TRUE(holder.finish());
}

}  // namespace
}  // namespace kv::test
