// The folders the program writes its own files in: only a folder that is the user's alone, reached
// through folders no other user can change, takes a file; a file is made new there and put in place
// of its name, never written through a link.
#include "platform/db/database.h"
#include "platform/db/open_files.h"
#include "platform/db/own_files.h"

#include "support/test_dirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace kv::db {
namespace {

using test::TempDir;

// A user other than the one running the tests (who is root where the tests run in CI).
constexpr uid_t kOtherUser = 4242;

QByteArray native(const QString &path) { return QFile::encodeName(path); }

bool makeFolder(const QString &path, mode_t mode)
{
    return QDir().mkpath(path) && ::chmod(native(path).constData(), mode) == 0;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class OwnFilesTest : public ::testing::Test {
protected:
    OwnFilesTest()
    {
        victim = dir.file(QStringLiteral("cudzy.txt"));
        QFile file(victim);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("cudze dane");
    }
    // A folder of another user, open to all, with a folder of the user's below it.
    QString underOtherUser(const char *name)
    {
        const QString other = dir.file(QString::fromLatin1(name));
        EXPECT_TRUE(makeFolder(other + QStringLiteral("/moj"), 0700));
        EXPECT_EQ(::chmod(native(other).constData(), 0755), 0);
        EXPECT_EQ(::chown(native(other).constData(), kOtherUser, kOtherUser), 0);
        return other + QStringLiteral("/moj");
    }

    TempDir dir;
    QString victim;
};

TEST_F(OwnFilesTest, OnlyAFolderThatIsTheUsersAloneTakesAFile)
{
    const QString own = dir.file(QStringLiteral("roboczy"));
    ASSERT_TRUE(makeFolder(own, 0755));
    const QString group = dir.file(QStringLiteral("grupa"));
    ASSERT_TRUE(makeFolder(group, 0770));
    const QString open = dir.file(QStringLiteral("otwarty"));
    ASSERT_TRUE(makeFolder(open, 0777));
    const QString sticky = dir.file(QStringLiteral("tmp"));
    ASSERT_TRUE(makeFolder(sticky + QStringLiteral("/moj"), 0700));
    ASSERT_EQ(::chmod(native(sticky).constData(), 01777), 0);
    const QString others = dir.file(QStringLiteral("obcy"));
    ASSERT_TRUE(makeFolder(others, 0700));
    ASSERT_EQ(::chown(native(others).constData(), kOtherUser, kOtherUser), 0);
    const QString underOther = underOtherUser("cudzy");
    // Links: one in the user's own folder, one another user planted in the shared folder.
    ASSERT_TRUE(QFile::link(own, dir.file(QStringLiteral("do-roboczego"))));
    const QString planted = sticky + QStringLiteral("/podrzucony");
    ASSERT_TRUE(QFile::link(own, planted));
    ASSERT_EQ(::lchown(native(planted).constData(), kOtherUser, kOtherUser), 0);
    const QString linkInOpen = open + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(own, linkInOpen));

    const struct {
        const char *name;
        QString path;
        const char *refusal;  // nullptr: taken
    } cases[] = {
        {"the user's own folder", own, nullptr},
        {"a folder of the user's in a folder all may write into, kept by its sticky bit",
         sticky + QStringLiteral("/moj"), nullptr},
        {"the user's link to the user's folder", dir.file(QStringLiteral("do-roboczego")), nullptr},
        {"a folder the user's group may write into", group, "mogą zapisywać także inni użytkownicy"},
        {"a folder open to all", open, "mogą zapisywać także inni użytkownicy"},
        {"a folder of another user", others, "należy do innego użytkownika"},
        {"a folder under a folder of another user", underOther, "należy do innego użytkownika"},
        {"a link another user planted in a shared folder", planted, "należy do innego użytkownika"},
        {"a link in a folder open to all", linkInOpen, "mogą zapisywać także inni użytkownicy"},
        {"a file", victim, "nie jest folderem"},
        {"no such folder", dir.file(QStringLiteral("brak")), "brak folderu"},
        {"no folder given", QString(), "folder nie został podany"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const OwnFolder folder = OwnFolder::open(c.path);
        EXPECT_EQ(folder.isOpen(), c.refusal == nullptr) << folder.refusal().toStdString();
        if (c.refusal)
            EXPECT_TRUE(folder.refusal().contains(QString::fromUtf8(c.refusal))) << folder.refusal().toStdString();
        else
            EXPECT_TRUE(folder.refusal().isEmpty());
    }
    // Nothing that was looked at was changed.
    EXPECT_EQ(modeOf(own), mode_t(0755));
    EXPECT_EQ(modeOf(group), mode_t(0770));
}

// A private folder is made where missing, for the user alone; an existing one is kept for the user
// alone through the folder itself. Where something another user could change lies on the way,
// nothing is made or changed, not even a folder a link there points to.
TEST_F(OwnFilesTest, APrivateFolderIsMadeOrKeptForTheUserAloneAndNothingIsChangedThroughALink)
{
    const QString fresh = dir.file(QStringLiteral("cache/korvelin/poczta"));
    OwnFolder made = OwnFolder::open(fresh, OwnFolder::Mode::Private);
    ASSERT_TRUE(made.isOpen()) << made.refusal().toStdString();
    EXPECT_EQ(modeOf(fresh), mode_t(0700));
    ASSERT_EQ(::chmod(native(fresh).constData(), 0755), 0);
    EXPECT_TRUE(OwnFolder::open(fresh, OwnFolder::Mode::Private).isOpen());
    EXPECT_EQ(modeOf(fresh), mode_t(0700));

    // A cache folder inside a folder open to all, where another user left a link of the folder's
    // name to a folder of the user's.
    const QString open = dir.file(QStringLiteral("wspolny"));
    ASSERT_TRUE(makeFolder(open, 0777));
    const QString target = dir.file(QStringLiteral("dokumenty"));
    ASSERT_TRUE(makeFolder(target, 0755));
    ASSERT_TRUE(QFile::link(target, open + QStringLiteral("/korvelin")));
    const QString underOther = underOtherUser("cudzy");
    for (const QString &path : QStringList{open + QStringLiteral("/korvelin"), open + QStringLiteral("/cache/korvelin"),
                                           underOther + QStringLiteral("/poczta")}) {
        SCOPED_TRACE(path.toStdString());
        const OwnFolder refused = OwnFolder::open(path, OwnFolder::Mode::Private);
        EXPECT_FALSE(refused.isOpen());
        EXPECT_FALSE(refused.refusal().isEmpty());
    }
    EXPECT_EQ(modeOf(target), mode_t(0755));
    EXPECT_FALSE(QFileInfo::exists(open + QStringLiteral("/cache")));
    EXPECT_FALSE(QFileInfo::exists(underOther + QStringLiteral("/poczta")));

    // The working folder preferred when it is the user's alone, the private folder otherwise.
    EXPECT_EQ(OwnFolder::preferring(target, fresh).path(), target);
    EXPECT_EQ(OwnFolder::preferring(open, fresh).path(), fresh);
    EXPECT_EQ(OwnFolder::preferring(QString(), fresh).path(), fresh);
}

// A file is written whole under a name of its own and then put in place of its name: whatever held
// the name (a link to another file, the file before) is replaced, never written through.
TEST_F(OwnFilesTest, AFileIsMadeNewAndPutInPlaceOfItsNameNeverWrittenThroughALink)
{
    const QString own = dir.file(QStringLiteral("roboczy"));
    ASSERT_TRUE(makeFolder(own, 0700));
    ASSERT_TRUE(QFile::link(victim, own + QStringLiteral("/Raport.pdf")));
    OwnFolder folder = OwnFolder::open(own);
    ASSERT_TRUE(folder.isOpen());
    ASSERT_TRUE(folder.write(QStringLiteral("Raport.pdf"), "%PDF pierwszy"));
    ASSERT_TRUE(folder.write(QStringLiteral("Raport.pdf"), "%PDF drugi"));
    EXPECT_EQ(contents(victim), QByteArray("cudze dane"));
    const QString written = folder.filePath(QStringLiteral("Raport.pdf"));
    EXPECT_FALSE(QFileInfo(written).isSymLink());
    EXPECT_EQ(contents(written), QByteArray("%PDF drugi"));
    EXPECT_EQ(modeOf(written), mode_t(0600));
    EXPECT_EQ(QDir(own).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("Raport.pdf")});

    // Files of names of their own, and a name taken out: a link goes, not what it names.
    const std::optional<QString> first = folder.writeNew(QStringLiteral("dzwiek-"), QStringLiteral(".wav"), "RIFF");
    const std::optional<QString> second = folder.writeNew(QStringLiteral("dzwiek-"), QStringLiteral(".wav"), "RIFF");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(contents(folder.filePath(*first)), QByteArray("RIFF"));
    ASSERT_TRUE(QFile::link(victim, own + QStringLiteral("/link")));
    EXPECT_TRUE(folder.remove(QStringLiteral("link")));
    EXPECT_TRUE(folder.remove(QStringLiteral("link")));
    EXPECT_EQ(contents(victim), QByteArray("cudze dane"));

    // The file of a database open here is never replaced.
    Database database;
    database.create(own + QStringLiteral("/firma.kvb"));
    EXPECT_FALSE(folder.write(QStringLiteral("firma.kvb"), "%PDF"));
    EXPECT_EQ(folder.refusal(), openDatabaseFileMessage(own + QStringLiteral("/firma.kvb")));
    EXPECT_TRUE(isOpenDatabaseFile(own + QStringLiteral("/firma.kvb")));
}

// A file added to is added to only when it is the user's own regular file with no other name,
// reached without following a link: whatever else holds its name is neither read nor written, and
// a new file holding the addition alone takes the name.
TEST_F(OwnFilesTest, OnlyTheUsersOwnFileWithOneNameIsAddedToAnythingElseIsMadeNew)
{
    const QString own = dir.file(QStringLiteral("stan"));
    ASSERT_TRUE(makeFolder(own, 0700));
    const QString log = own + QStringLiteral("/Error.log");
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    struct Case {
        const char *name;
        std::function<bool()> plant;  // what holds the name before
        QByteArray held;              // what the addition is given
    };
    const Case cases[] = {
        {"no file", [] { return true; }, QByteArray()},
        {"the user's own log", [&] { return write(log, "[A]\n"); }, "[A]\n"},
        {"a link", [&] { return QFile::link(victim, log); }, QByteArray()},
        {"a second name of another file",
         [&] { return ::link(native(victim).constData(), native(log).constData()) == 0; }, QByteArray()},
        {"a file of another user",
         [&] { return write(log, "[obce]\n") && ::chown(native(log).constData(), kOtherUser, kOtherUser) == 0; },
         QByteArray()},
        {"a named pipe", [&] { return ::mkfifo(native(log).constData(), 0666) == 0; }, QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(log);
        ASSERT_TRUE(c.plant());
        OwnFolder folder = OwnFolder::open(own);
        ASSERT_TRUE(folder.isOpen());
        QByteArray given = "(nic)";
        ASSERT_TRUE(folder.append(QStringLiteral("Error.log"), 1 << 20, [&given](const QByteArray &held) {
            given = held;
            return OwnFolder::Addition{"[B]\n"};
        })) << folder.refusal().toStdString();
        EXPECT_EQ(given, c.held);
        EXPECT_EQ(contents(log), c.held + "[B]\n");
        EXPECT_EQ(contents(victim), QByteArray("cudze dane"));
        struct stat st {};
        ASSERT_EQ(::lstat(native(log).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_nlink, nlink_t(1));
    }

    // An addition that rewrites the whole file replaces it; a file larger than the read allows is
    // left as it is.
    OwnFolder folder = OwnFolder::open(own);
    ASSERT_TRUE(folder.append(QStringLiteral("Error.log"), 1 << 20,
                              [](const QByteArray &held) { return OwnFolder::Addition{held + "[C]\n", true}; }));
    EXPECT_EQ(contents(log), QByteArray("[B]\n[C]\n"));
    EXPECT_FALSE(folder.append(QStringLiteral("Error.log"), 4, [](const QByteArray &) { return OwnFolder::Addition{"[D]\n"}; }));
    EXPECT_EQ(contents(log), QByteArray("[B]\n[C]\n"));
}

// A refused folder says what to change: a folder under the user's base folders names the
// environment variable that chooses it, and where neither the working folder nor the program's
// own folder can take a file, the refusal names both and the setting of the working folder.
TEST_F(OwnFilesTest, ARefusalNamesWhatChoosesTheFolder)
{
    const QString open = dir.file(QStringLiteral("otwarty"));
    ASSERT_TRUE(makeFolder(open, 0777));
    const QString cache = open + QStringLiteral("/cache");
    const QByteArray cacheBefore = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", native(cache));
    const OwnFolder own = OwnFolder::open(cache + QStringLiteral("/korvelin"), OwnFolder::Mode::Private);
    const OwnFolder neither = OwnFolder::preferring(open, cache + QStringLiteral("/korvelin"));
    const OwnFolder unset = OwnFolder::preferring(QString(), cache + QStringLiteral("/korvelin"));
    qputenv("XDG_CACHE_HOME", cacheBefore);

    EXPECT_FALSE(own.isOpen());
    EXPECT_EQ(own.refusal(),
              QStringLiteral("Program nie zapisze pliku w folderze %1/korvelin: do folderu %2 mogą zapisywać także inni "
                             "użytkownicy. Swoje pliki program zapisuje tylko w folderze, który należy do użytkownika i do "
                             "którego nikt inny nie może zapisywać. Ten folder wskazuje zmienna środowiskowa "
                             "XDG_CACHE_HOME (gdy nie jest ustawiona: %3/.cache): ustaw w niej inny folder albo popraw "
                             "właściciela i prawa dostępu folderów na tej ścieżce.")
                  .arg(cache, open, QDir::homePath()));
    const QString advice = QStringLiteral(" Swoje pliki program zapisuje tylko w folderze, który należy do użytkownika "
                                          "i do którego nikt inny nie może zapisywać. Wskaż taki folder roboczy: Menu "
                                          "Narzędzia, Parametry programu, zakładka Foldery.");
    EXPECT_EQ(neither.refusal(),
              QStringLiteral("Program nie zapisze pliku ani w folderze roboczym %1 (do folderu %1 mogą zapisywać także "
                             "inni użytkownicy), ani w folderze %2/korvelin (do folderu %1 mogą zapisywać także inni "
                             "użytkownicy).")
                      .arg(open, cache)
                  + advice);
    EXPECT_EQ(unset.refusal(),
              QStringLiteral("Program nie zapisze pliku w folderze %1/korvelin: do folderu %2 mogą zapisywać także inni "
                             "użytkownicy.")
                      .arg(cache, open)
                  + advice);
    EXPECT_TRUE(neither.isFallback());
    EXPECT_FALSE(OwnFolder::preferring(dir.path(), cache).isFallback());
}

}  // namespace
}  // namespace kv::db
