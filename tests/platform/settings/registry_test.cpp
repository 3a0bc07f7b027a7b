/*
 * Drives a case-insensitive tree of keys and text values kept in one JSON file, checking both what
 * the calls return and which bytes end up in the folder. The fixture gives a test its own
 * temporary folder and file path, and the tests open one or more Registry objects on that path. A
 * second object stands for a later start or another running program, so what it returns had to
 * pass through the file. The tests on damaged, newer and older files first put raw bytes in place,
 * then open a Registry on them and look at the reported problem and at the backup, lock or
 * set-aside files left next to it.
 */
#include "platform/settings/registry.h"

#include "platform/db/file_reads.h"

#include "../../support/test_dirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

using kv::settings::Registry;

namespace {

// Three levels deep, as the doubled backslash in the literal is a single separator. Creating this
// key therefore also creates "SOFTWARE" and the level between, which several tests use to see
// whether a refused call left a parent behind.
const QString kSuite = QStringLiteral("SOFTWARE\\Dravik Software\\Welkar Firma");

class RegistryTest : public ::testing::Test {
protected:
    kv::test::TempDir dir;
    // Built from `dir`, so it has to stay declared after it: members are initialised in the order
    // of declaration. GoogleTest makes a new fixture object for each test, so no test sees the
    // file of another.
    QString file = dir.file(QStringLiteral("registry.json"));
};

TEST_F(RegistryTest, DefaultFileLiesUnderTheConfigFolder)
{
    // Without a path in the constructor the object picks its own file. Only the start and the end
    // of that path are pinned, so the folders between may differ.
    const QString path = Registry().filePath();
    EXPECT_TRUE(path.startsWith(kv::test::xdgRoot())) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/korvelin/registry.json"))) << path.toStdString();
}

TEST_F(RegistryTest, KeysAreCreatedWithTheirWholePath)
{
    Registry reg(file);
    EXPECT_FALSE(reg.keyExists(kSuite));
    // One call creates all five levels: three of the suite, then "Bazy danych" and "Firma1".
    ASSERT_TRUE(reg.createKey(kSuite + QStringLiteral("\\Bazy danych\\Firma1")));
    EXPECT_TRUE(reg.keyExists(QStringLiteral("SOFTWARE")));
    EXPECT_TRUE(reg.keyExists(kSuite + QStringLiteral("\\Bazy danych")));
    // A backslash at the end of a path adds no empty level; it names the same key.
    EXPECT_TRUE(reg.keyExists(kSuite + QStringLiteral("\\Bazy danych\\Firma1\\")));
    EXPECT_TRUE(reg.createKey(kSuite));  // an existing key is no failure
}

TEST_F(RegistryTest, MissingValueDiffersFromEmptyValue)
{
    Registry reg(file);
    ASSERT_TRUE(reg.setValue(kSuite, QStringLiteral("Folder baza"), QString()));
    // The comparison is with a filled optional, which never equals std::nullopt, so this proves
    // the value is present. Qt treats a null and an empty string as equal, so the test does not
    // tell those two apart.
    EXPECT_EQ(reg.value(kSuite, QStringLiteral("Folder baza")), std::optional<QString>(QString()));
    EXPECT_EQ(reg.value(kSuite, QStringLiteral("Folder archiwum")), std::nullopt);
    // A missing key answers like a missing value in an existing key: std::nullopt in both cases,
    // with no failure of its own.
    EXPECT_EQ(reg.value(kSuite + QStringLiteral("\\Brak"), QStringLiteral("Folder baza")),
              std::nullopt);
    EXPECT_EQ(reg.value(kSuite, QStringLiteral("Folder archiwum"), QStringLiteral("x")),
              QStringLiteral("x"));
    // The third argument stands in only for a missing value. The stored empty text wins over "x",
    // so a setting cleared on purpose does not fall back to its default.
    EXPECT_EQ(reg.value(kSuite, QStringLiteral("Folder baza"), QStringLiteral("x")), QString());

    // Written back by another instance, the empty text is still a value.
    Registry other(file);
    EXPECT_EQ(other.value(kSuite, QStringLiteral("Folder baza")), std::optional<QString>(QString()));
}

TEST_F(RegistryTest, WriteToExistingKeyOnlyCreatesNothing)
{
    Registry reg(file);
    EXPECT_FALSE(reg.setValue(kSuite, QStringLiteral("Wersja"), QStringLiteral("2.26.0"),
                              Registry::KeyCreation::ExistingOnly));
    // Checking the topmost parent shows that the refused write did not leave part of the path
    // behind.
    EXPECT_FALSE(reg.keyExists(QStringLiteral("SOFTWARE")));
    ASSERT_TRUE(reg.createKey(kSuite));
    EXPECT_TRUE(reg.setValue(kSuite, QStringLiteral("Wersja"), QStringLiteral("2.26.0"),
                             Registry::KeyCreation::ExistingOnly));
    EXPECT_EQ(reg.value(kSuite, QStringLiteral("Wersja")), QStringLiteral("2.26.0"));
}

TEST_F(RegistryTest, NamesWithSlashesAndBackslashes)
{
    {
        // The inner scope ends this object before the checks start, so the names below come from
        // the file and not from memory.
        Registry reg(file);
        // Only the backslash divides a key path. The slash in "1/2024" belongs to the name, so the
        // suite gets a single subkey with "1920" beneath it.
        const QString key = kSuite + QStringLiteral("\\Kol Faktury 1/2024\\1920");
        // Value names are not paths, so neither kind of slash divides them, and "a" stays separate
        // from "a/b\c".
        ASSERT_TRUE(reg.setValue(key, QStringLiteral("a/b\\c"), QStringLiteral("1")));
        ASSERT_TRUE(reg.setValue(key, QStringLiteral("/"), QStringLiteral("2")));
        ASSERT_TRUE(reg.setValue(key, QStringLiteral("\\"), QStringLiteral("3")));
        ASSERT_TRUE(reg.setValue(key, QStringLiteral("a"), QStringLiteral("4")));
        // Brackets, quotes, the equals sign, "#" and "%2F" have a meaning in ini files or in
        // percent encoding; here they must come back exactly as written, with "%2F" not turned
        // into a slash.
        ASSERT_TRUE(reg.setValue(key, QStringLiteral("x = [y]; \"z\" # %2F"), QStringLiteral("5")));
    }
    Registry reg(file);
    const QString key = kSuite + QStringLiteral("\\Kol Faktury 1/2024\\1920");
    EXPECT_EQ(reg.subkeys(kSuite), QStringList{QStringLiteral("Kol Faktury 1/2024")});
    // The expected list needs its outer parentheses: the preprocessor does not see braces as
    // grouping, so the commas would otherwise split it into several macro arguments.
    EXPECT_EQ(reg.valueNames(key),
              (QStringList{QStringLiteral("a/b\\c"), QStringLiteral("/"), QStringLiteral("\\"),
                           QStringLiteral("a"), QStringLiteral("x = [y]; \"z\" # %2F")}));
    EXPECT_EQ(reg.value(key, QStringLiteral("a/b\\c")), QStringLiteral("1"));
    EXPECT_EQ(reg.value(key, QStringLiteral("/")), QStringLiteral("2"));
    EXPECT_EQ(reg.value(key, QStringLiteral("\\")), QStringLiteral("3"));
    EXPECT_EQ(reg.value(key, QStringLiteral("a")), QStringLiteral("4"));
    EXPECT_EQ(reg.value(key, QStringLiteral("x = [y]; \"z\" # %2F")), QStringLiteral("5"));
}

TEST_F(RegistryTest, LookupIgnoresCaseAndKeepsTheStoredSpelling)
{
    Registry reg(file);
    ASSERT_TRUE(reg.createKey(kSuite + QStringLiteral("\\Bazy danych\\Firma1")));
    ASSERT_TRUE(reg.setValue(kSuite + QStringLiteral("\\Korvelin"), QStringLiteral("Zapisz błędy"),
                             QStringLiteral("0")));

    EXPECT_TRUE(reg.keyExists(QStringLiteral("software\\DRAVIK software\\welkar firma\\Bazy Danych")));
    // "BŁĘDY" has to match "błędy", so the comparison must fold letters outside ASCII too, both in
    // key paths and in value names.
    EXPECT_EQ(reg.value(kSuite.toUpper() + QStringLiteral("\\KORVELIN"), QStringLiteral("ZAPISZ BŁĘDY")),
              QStringLiteral("0"));

    // Writing under another spelling replaces the value in place and keeps the first spelling.
    ASSERT_TRUE(reg.setValue(kSuite + QStringLiteral("\\korvelin"), QStringLiteral("zapisz Błędy"),
                             QStringLiteral("1")));
    // The first two levels below the suite already exist under another spelling, so only "Nowy" is
    // new. A lookup by exact spelling would add a second "BAZY DANYCH", which the subkey lists
    // below would show.
    ASSERT_TRUE(reg.createKey(kSuite + QStringLiteral("\\BAZY DANYCH\\firma1\\Nowy")));
    EXPECT_EQ(reg.valueNames(kSuite + QStringLiteral("\\Korvelin")),
              QStringList{QStringLiteral("Zapisz błędy")});
    EXPECT_EQ(reg.value(kSuite + QStringLiteral("\\Korvelin"), QStringLiteral("Zapisz błędy")),
              QStringLiteral("1"));
    EXPECT_EQ(reg.subkeys(kSuite + QStringLiteral("\\Bazy danych")), QStringList{QStringLiteral("Firma1")});
    EXPECT_EQ(reg.subkeys(kSuite), (QStringList{QStringLiteral("Bazy danych"), QStringLiteral("Korvelin")}));
}

TEST_F(RegistryTest, SubkeysSortedValuesInOrderOfCreation)
{
    const QString filters = kSuite + QStringLiteral("\\Filtry\\karKVKOR\\Moje");
    {
        Registry reg(file);
        // The names are created out of order on purpose, so a list in order of creation would fail
        // the check on the subkeys.
        for (const char *name : {"2", "10", "1", "b", "A", "ą"})
            ASSERT_TRUE(reg.createKey(filters + QLatin1Char('\\') + QString::fromUtf8(name)));
        for (const char *name : {"Kolumna", "Pole", "Wartosc", "Operator logiczny"})
            ASSERT_TRUE(reg.setValue(filters + QStringLiteral("\\1"), QString::fromUtf8(name),
                                     QStringLiteral("x")));
        // "pole" matches the stored "Pole", so this changes the text from "x" to "y" and keeps the
        // second place in the list. Deleting and appending would move it to the end.
        ASSERT_TRUE(reg.setValue(filters + QStringLiteral("\\1"), QStringLiteral("pole"),
                                 QStringLiteral("y")));
    }
    Registry reg(file);
    // The order goes by characters, not by number or by the Polish alphabet: "10" comes before
    // "2", and "ą" comes after "b" although the alphabet puts it right after "a".
    EXPECT_EQ(reg.subkeys(filters), (QStringList{QStringLiteral("1"), QStringLiteral("10"),
                                                 QStringLiteral("2"), QStringLiteral("A"),
                                                 QStringLiteral("b"), QStringLiteral("ą")}));
    const QList<Registry::Value> expected{{QStringLiteral("Kolumna"), QStringLiteral("x")},
                                          {QStringLiteral("Pole"), QStringLiteral("y")},
                                          {QStringLiteral("Wartosc"), QStringLiteral("x")},
                                          {QStringLiteral("Operator logiczny"), QStringLiteral("x")}};
    EXPECT_EQ(reg.values(filters + QStringLiteral("\\1")), expected);
}

TEST_F(RegistryTest, DeleteKeyRemovesTheWholeSubtree)
{
    Registry reg(file);
    const QString filter = kSuite + QStringLiteral("\\Filtry\\karKVKOR\\Moje");
    ASSERT_TRUE(reg.setValue(filter, QStringLiteral("Opis"), QStringLiteral("x")));
    ASSERT_TRUE(reg.setValue(filter + QStringLiteral("\\1"), QStringLiteral("Pole"), QStringLiteral("a")));
    // Level "2" is created only on the way to "deeper" and holds no value itself, so the deletion
    // has to descend through a key without values.
    ASSERT_TRUE(reg.setValue(filter + QStringLiteral("\\2\\deeper"), QStringLiteral("Pole"), QStringLiteral("b")));
    // A sibling of the key about to be deleted; it must outlive the deletion.
    ASSERT_TRUE(reg.createKey(kSuite + QStringLiteral("\\Filtry\\karKVKOR\\Inne")));

    EXPECT_TRUE(reg.deleteKey(kSuite + QStringLiteral("\\filtry\\KARKVKOR\\moje")));
    EXPECT_FALSE(reg.keyExists(filter));
    EXPECT_FALSE(reg.keyExists(filter + QStringLiteral("\\2\\deeper")));
    EXPECT_EQ(reg.subkeys(kSuite + QStringLiteral("\\Filtry\\karKVKOR")), QStringList{QStringLiteral("Inne")});

    // Re-created, the key starts empty.
    ASSERT_TRUE(reg.createKey(filter));
    EXPECT_TRUE(reg.subkeys(filter).isEmpty());
    EXPECT_TRUE(reg.valueNames(filter).isEmpty());

    // A path that fails at its last level, one that fails at its first and the empty path all
    // return false, and the suite is still there afterwards.
    EXPECT_FALSE(reg.deleteKey(kSuite + QStringLiteral("\\Filtry\\Brak")));
    EXPECT_FALSE(reg.deleteKey(QStringLiteral("Brak\\Brak")));
    EXPECT_FALSE(reg.deleteKey(QString()));  // the root stays
    EXPECT_TRUE(reg.keyExists(kSuite));
}

TEST_F(RegistryTest, ReplaceKeySwapsTheWholeSubtreeInOneWrite)
{
    Registry reg(file);
    const QString key = kSuite + QStringLiteral("\\Filtry\\Sekcja\\Mój");
    // Three subkeys now, two in the replacement: "3" has to vanish, and a replacement that merely
    // merged would leave it there.
    for (const char *sub : {"1", "2", "3"})
        reg.setValue(key + QStringLiteral("\\") + QString::fromLatin1(sub), QStringLiteral("Kolumna"), QStringLiteral("stara"));
    reg.setValue(key, QStringLiteral("Własna"), QStringLiteral("x"));

    // The new contents are given as subkey names with their values and hold nothing for the key
    // itself, so its own value "Własna" goes as well.
    ASSERT_TRUE(reg.replaceKey(key, {{QStringLiteral("1"), {{QStringLiteral("Kolumna"), QStringLiteral("nowa")}}},
                                     {QStringLiteral("2"), {{QStringLiteral("Kolumna"), QStringLiteral("druga")}}}}));
    Registry other(file);  // what reached the file
    EXPECT_EQ(other.subkeys(key), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_TRUE(other.valueNames(key).isEmpty());
    EXPECT_EQ(other.value(key + QStringLiteral("\\1"), QStringLiteral("Kolumna"), QString()), QStringLiteral("nowa"));

    // A bad subkey name changes nothing.
    EXPECT_FALSE(reg.replaceKey(key, {{QStringLiteral("a\\b"), {}}}));
    // An empty subkey name is refused just like one holding the separator.
    EXPECT_FALSE(reg.replaceKey(key, {{QString(), {}}}));
    // A fresh object still finds the two subkeys of the good replacement, so neither refused call
    // emptied the key in the file before it looked at the names.
    EXPECT_EQ(Registry(file).subkeys(key).size(), 2);

    // A missing key is created with its parents.
    ASSERT_TRUE(reg.replaceKey(kSuite + QStringLiteral("\\Nowy\\Klucz"), {}));
    EXPECT_TRUE(Registry(file).keyExists(kSuite + QStringLiteral("\\Nowy\\Klucz")));
}

TEST_F(RegistryTest, DeleteValue)
{
    Registry reg(file);
    ASSERT_TRUE(reg.setValue(kSuite, QStringLiteral("A"), QStringLiteral("1")));
    ASSERT_TRUE(reg.setValue(kSuite, QStringLiteral("B"), QStringLiteral("2")));
    // The lower-case name finds "A". The same call again returns false because nothing is left to
    // delete, and so does a call on a missing key.
    EXPECT_TRUE(reg.deleteValue(kSuite, QStringLiteral("a")));
    EXPECT_FALSE(reg.deleteValue(kSuite, QStringLiteral("a")));
    EXPECT_FALSE(reg.deleteValue(kSuite + QStringLiteral("\\Brak"), QStringLiteral("B")));
    EXPECT_EQ(reg.valueNames(kSuite), QStringList{QStringLiteral("B")});
}

TEST_F(RegistryTest, ContentsSurviveANewInstance)
{
    {
        Registry reg(file);
        ASSERT_TRUE(reg.setValue(kSuite + QStringLiteral("\\Korvelin"), QStringLiteral("Folder baza"),
                                 QStringLiteral("/home/ewa/Bazy żółte")));
        // This key has neither values nor subkeys, so it survives only if keys are stored in their
        // own right and not derived from the values below them.
        ASSERT_TRUE(reg.createKey(kSuite + QStringLiteral("\\Raporty")));
    }
    Registry reg(file);
    EXPECT_EQ(reg.value(kSuite + QStringLiteral("\\Korvelin"), QStringLiteral("Folder baza")),
              QStringLiteral("/home/ewa/Bazy żółte"));
    EXPECT_TRUE(reg.keyExists(kSuite + QStringLiteral("\\Raporty")));
}

TEST_F(RegistryTest, AWriteIsSeenByAnotherLiveInstance)
{
    // The wizard writes its answer while the program polls the same value; answers of equal
    // length follow each other at once, so neither the size nor the time alone tells a change.
    const QString key = kSuite + QStringLiteral("\\Zudidov bazy");
    const QString name = QStringLiteral("Aktualizacja status");
    Registry program(file);
    Registry wizard(file);
    // Reading before the first write gives this object a state from before the value existed,
    // which it must give up once the other object writes.
    EXPECT_EQ(program.value(key, name), std::nullopt);
    for (int i = 0; i < 20; ++i) {
        // The remainder keeps the answer one character long, also from round 10 on, where it
        // starts again at "0". Neighbouring answers always differ, so an outdated one cannot pass
        // as the new one.
        const QString answer = QString::number(i % 10);
        ASSERT_TRUE(wizard.setValue(key, name, answer));
        ASSERT_EQ(program.value(key, name), answer) << "after write " << i;
    }
    ASSERT_TRUE(wizard.deleteKey(key));
    EXPECT_FALSE(program.keyExists(key));
}

TEST_F(RegistryTest, WritersDoNotLoseEachOthersChanges)
{
    Registry first(file);
    Registry second(file);
    ASSERT_TRUE(first.createKey(kSuite));
    EXPECT_TRUE(second.keyExists(kSuite));  // `second` has now read the file
    ASSERT_TRUE(first.setValue(kSuite, QStringLiteral("A"), QStringLiteral("1")));
    // What `second` read earlier holds no "A". Its write has to start from the present contents of
    // the file; saving its older state plus "B" would drop the value `first` has just stored.
    ASSERT_TRUE(second.setValue(kSuite, QStringLiteral("B"), QStringLiteral("2")));
    EXPECT_EQ(Registry(file).valueNames(kSuite), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

// The files of the folder whose names start with `prefix`, with their contents.
QMap<QString, QByteArray> filesStartingWith(const QString &folder, const QString &prefix)
{
    // The map sorts by file name, so keys() and values() come in name order whatever order the
    // folder lists them in.
    QMap<QString, QByteArray> found;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files)) {
        if (!info.fileName().startsWith(prefix))
            continue;
        QFile f(info.filePath());
        // A file that cannot be opened still counts, with empty contents, so a check on the number
        // of files does not miss it.
        found.insert(info.fileName(), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return found;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // The marker keeps a file that is missing or cannot be opened apart from an empty one in the
    // before-and-after comparisons.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<brak>");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // ASSERT_TRUE returns from the function it stands in, so that function must return void, and a
    // failure here ends this helper but not the calling test. Opening with WriteOnly cuts off the
    // old contents, and the bytes are surely written out only when `f` closes at the end.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file damaged in any of the usual ways loses no setting: it is read from the backup, and the
// next write keeps each damaged file under a name of its own.
TEST_F(RegistryTest, DamagedFileIsReadFromTheBackupAndKeptAside)
{
    const QString key = kSuite + QStringLiteral("\\Korvelin");
    {
        Registry reg(file);
        ASSERT_TRUE(reg.setValue(key, QStringLiteral("Folder baza"), QStringLiteral("/home/ewa/Bazy")));
        ASSERT_TRUE(reg.setValue(kSuite + QStringLiteral("\\Bazy danych\\Firma"), QStringLiteral("Aktywna"), QStringLiteral("1")));
        // The last write before the first damage. The test expects "AD" back from the backup, so
        // the backup must already hold the newest write and not the state before it.
        ASSERT_TRUE(reg.setValue(key, QStringLiteral("Uzytkownik"), QStringLiteral("AD")));
        EXPECT_TRUE(reg.problem().isEmpty());
    }
    struct Damage {
        const char *name;
        std::function<QByteArray(const QByteArray &)> apply;
    };
    const Damage damages[] = {
        {"cut short", [](const QByteArray &b) { return b.left(b.size() / 2); }},
        {"trailing bytes", [](const QByteArray &b) { return b + "\n}garbage"; }},
        {"bad UTF-8 byte", [](const QByteArray &b) {
             // The bytes FF and FE never occur in UTF-8. Braces and quotes stay whole, so a reader
             // that put replacement characters there would accept the file with a changed folder
             // path; it must count as damaged instead.
             QByteArray d = b;
             d.replace("/home/ewa", "/home/\xff\xfe");
             return d;
         }},
    };
    QList<QByteArray> damagedContents;
    int round = 0;
    for (const Damage &damage : damages) {
        SCOPED_TRACE(damage.name);
        // A round damages the file that the write of the round before made whole again. The later
        // files thus also hold "Zmiana 1" or "Zmiana 2", and the three damaged contents differ
        // from one another.
        const QByteArray damaged = damage.apply(bytesOf(file));
        writeBytes(file, damaged);
        damagedContents.append(damaged);

        Registry reg(file);
        EXPECT_EQ(reg.value(key, QStringLiteral("Folder baza")), QStringLiteral("/home/ewa/Bazy"));
        EXPECT_EQ(reg.value(key, QStringLiteral("Uzytkownik")), QStringLiteral("AD"));
        EXPECT_TRUE(reg.keyExists(kSuite + QStringLiteral("\\Bazy danych\\Firma")));
        // The words looked for mean "backup copy": the values are all there, yet the user is still
        // told where they came from.
        EXPECT_TRUE(reg.problem().contains(QStringLiteral("kopii zapasowej"))) << reg.problem().toStdString();

        const QString name = QStringLiteral("Zmiana %1").arg(++round);
        ASSERT_TRUE(reg.setValue(key, name, QStringLiteral("x")));
        // A successful write puts a whole file in place, so the reported problem is gone without
        // opening a new object.
        EXPECT_TRUE(reg.problem().isEmpty());
        Registry again(file);
        EXPECT_EQ(again.value(key, QStringLiteral("Folder baza")), QStringLiteral("/home/ewa/Bazy"));
        EXPECT_EQ(again.value(key, name), QStringLiteral("x"));
    }
    // Each damaged file under its own name, none overwritten by the next incident.
    const QList<QByteArray> kept = filesStartingWith(dir.path(), QStringLiteral("registry.json.damaged-")).values();
    EXPECT_EQ(kept.size(), 3);
    for (const QByteArray &damaged : damagedContents)
        EXPECT_TRUE(kept.contains(damaged));
}

TEST_F(RegistryTest, DamagedFileWithoutBackupIsKeptAsideOnTheNextWrite)
{
    // No Registry has written here yet, so there is no backup to fall back on.
    writeBytes(file, "{ not json");
    Registry reg(file);
    EXPECT_FALSE(reg.keyExists(kSuite));
    EXPECT_FALSE(reg.problem().isEmpty());
    // Damaged contents do not block writing, unlike a file that cannot be read at all: the bytes
    // are known and can be kept aside first.
    ASSERT_TRUE(reg.setValue(kSuite, QStringLiteral("A"), QStringLiteral("1")));
    EXPECT_EQ(filesStartingWith(dir.path(), QStringLiteral("registry.json.damaged-")).values(),
              QList<QByteArray>{QByteArray("{ not json")});
    EXPECT_EQ(Registry(file).value(kSuite, QStringLiteral("A")), QStringLiteral("1"));
}

// A file that is there but cannot be read (here the system has no /proc, through which every
// named file is read) is not taken for empty settings written over at the first change, which
// lost every database entry: no change is written, problem() says why, and once the file can be
// read again all it held is there.
TEST_F(RegistryTest, AFileThatCannotBeReadIsNeverWrittenOver)
{
    const QString entry = kSuite + QStringLiteral("\\Bazy danych\\Firma");
    {
        Registry reg(file);
        ASSERT_TRUE(reg.setValue(entry, QStringLiteral("Folder"), QStringLiteral("/dane/firma.kvb")));
    }
    const QByteArray before = bytesOf(file);
    const QByteArray backupBefore = bytesOf(file + QStringLiteral(".bak"));
    {
        // Points the reading of files at a folder that does not exist. It lasts as long as this
        // object, so the inner scope is what makes the file readable again for the checks after
        // it.
        const kv::db::detail::DescriptorFolderOverride noProc(QFile::encodeName(dir.file(QStringLiteral("brak-proc"))));
        Registry reg(file);
        // The key is in the file but cannot be seen, so false here does not mean that the file is
        // empty. This is why the writes below must fail and not save the seemingly empty tree.
        EXPECT_FALSE(reg.keyExists(entry));
        EXPECT_FALSE(reg.setValue(kSuite, QStringLiteral("Folder baza"), QStringLiteral("/dane")));
        EXPECT_FALSE(reg.createKey(kSuite + QStringLiteral("\\Nowa")));
        EXPECT_FALSE(reg.lastError().isEmpty());
        // The whole message is compared, with %1 replaced by the path of the file, so any change
        // to the wording has to be made here too.
        EXPECT_EQ(reg.problem(),
                  QStringLiteral("Nie można odczytać pliku %1: system plików /proc nie jest zamontowany, a program "
                                 "potrzebuje go do odczytu plików. Poproś administratora o zamontowanie /proc i spróbuj "
                                 "ponownie. Do tego czasu program działa na ustawieniach domyślnych i nie zapisze w tym "
                                 "pliku żadnej zmiany ustawień.")
                      .arg(file));
    }
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(bytesOf(file + QStringLiteral(".bak")), backupBefore);
    Registry reg(file);
    EXPECT_EQ(reg.value(entry, QStringLiteral("Folder")), QStringLiteral("/dane/firma.kvb"));
    EXPECT_TRUE(reg.problem().isEmpty());
}

// A newer program's file is read as far as it is understood and never written.
TEST_F(RegistryTest, NewerFormatIsReadOnlyAndLeftByteForByte)
{
    // Version 99 comes with a "future" and a "kind" that the reader has to pass over. The keys
    // form a flat list, where the parent -1 marks "SOFTWARE" as a top-level key.
    const QByteArray newer = "{\"format\": \"korvelin-registry\", \"version\": 99, \"future\": [1, 2],\n"
                             " \"keys\": [{\"name\": \"SOFTWARE\", \"parent\": -1,\n"
                             "            \"values\": [{\"name\": \"Jezyk\", \"text\": \"pl\", \"kind\": \"nowy\"}]}]}\n";
    writeBytes(file, newer);
    Registry reg(file);
    EXPECT_TRUE(reg.isReadOnly());
    EXPECT_FALSE(reg.problem().isEmpty());
    EXPECT_EQ(reg.value(QStringLiteral("SOFTWARE"), QStringLiteral("Jezyk")), QStringLiteral("pl"));
    EXPECT_FALSE(reg.setValue(QStringLiteral("SOFTWARE"), QStringLiteral("Jezyk"), QStringLiteral("en")));
    EXPECT_FALSE(reg.lastError().isEmpty());
    EXPECT_FALSE(reg.createKey(kSuite));
    EXPECT_FALSE(reg.deleteKey(QStringLiteral("SOFTWARE")));
    EXPECT_EQ(bytesOf(file), newer);
    // The prefix ends in a dot, so the settings file itself is not listed. Only the lock file may
    // have appeared: a backup or a "damaged-" copy would mean that the newer file was handled as
    // broken.
    EXPECT_EQ(filesStartingWith(dir.path(), QStringLiteral("registry.json.")).keys(),
              QStringList{QStringLiteral("registry.json.lock")});
}

// A file of the first format, keys nested in their parents, reads in full and is written on
// in the current one.
TEST_F(RegistryTest, FileOfTheFirstFormatIsReadAndCarriedOver)
{
    writeBytes(file, "{\"format\": \"korvelin-registry\", \"version\": 1, \"root\": {\"keys\": [\n"
                     " {\"name\": \"SOFTWARE\", \"keys\": [{\"name\": \"Firma\", \"values\": [\n"
                     "   {\"name\": \"Folder baza\", \"text\": \"/dane\"}, {\"name\": \"Pusta\", \"text\": \"\"}]}]}]}}\n");
    Registry reg(file);
    EXPECT_TRUE(reg.problem().isEmpty());
    EXPECT_FALSE(reg.isReadOnly());
    EXPECT_EQ(reg.value(QStringLiteral("software\\firma"), QStringLiteral("Folder baza")), QStringLiteral("/dane"));
    // Reading alone reports nothing and asks for no conversion; it is this first write that brings
    // the file to the current version.
    ASSERT_TRUE(reg.setValue(QStringLiteral("SOFTWARE\\Firma"), QStringLiteral("Nowa"), QStringLiteral("1")));
    Registry again(file);
    // The old values keep their order with the new one behind them, and "Pusta" is still a value
    // although its text is empty.
    EXPECT_EQ(again.values(QStringLiteral("SOFTWARE\\Firma")),
              (QList<Registry::Value>{{QStringLiteral("Folder baza"), QStringLiteral("/dane")},
                                      {QStringLiteral("Pusta"), QString()},
                                      {QStringLiteral("Nowa"), QStringLiteral("1")}}));
    EXPECT_TRUE(bytesOf(file).contains("\"version\": 2"));
}

// A key may have up to 512 levels; a deeper one is refused before anything is written, and the
// file stays readable whatever was asked.
TEST_F(RegistryTest, KeyDepthIsLimited)
{
    // Builds a path of the given number of levels: 3 gives "k0\k1\k2".
    const auto path = [](int levels) {
        QStringList parts;
        for (int i = 0; i < levels; ++i)
            parts << QStringLiteral("k%1").arg(i);
        return parts.join(u'\\');
    };
    Registry reg(file);
    ASSERT_TRUE(reg.setValue(kSuite, QStringLiteral("A"), QStringLiteral("1")));
    const QByteArray before = bytesOf(file);
    // One level over the limit finds an error of one in the check, while 20000 would strain code
    // that walks the levels by recursion before it counts them.
    for (int levels : {Registry::kMaxDepth + 1, 600, 20000}) {
        SCOPED_TRACE(levels);
        EXPECT_FALSE(reg.setValue(path(levels), QStringLiteral("x"), QStringLiteral("y")));
        EXPECT_FALSE(reg.lastError().isEmpty());
        EXPECT_FALSE(reg.createKey(path(levels)));
    }
    EXPECT_EQ(bytesOf(file), before);

    // Exactly the limit is still allowed, and another object can read it back, so the reader must
    // accept whatever depth the writer lets through.
    ASSERT_TRUE(reg.setValue(path(Registry::kMaxDepth), QStringLiteral("x"), QStringLiteral("y")));
    Registry other(file);
    EXPECT_EQ(other.value(path(Registry::kMaxDepth), QStringLiteral("x")), QStringLiteral("y"));
    EXPECT_EQ(other.value(kSuite, QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_TRUE(other.problem().isEmpty());
}

// Writers of several processes wait their turn: every write succeeds and none is lost.
TEST_F(RegistryTest, WritersOfSeveralProcessesAllSucceed)
{
    constexpr int kProcesses = 3;
    constexpr int kWrites = 60;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Opened after the fork, so the children share no object, only the file and its lock.
            Registry reg(file);
            // The count of failed writes becomes the exit status, which carries only 8 bits; at
            // most 60 failures fit. The child leaves through _exit, which runs no destructors, so
            // it neither goes on with the test nor cleans up the temporary folder its siblings
            // still use.
            int failed = 0;
            for (int i = 0; i < kWrites; ++i)
                failed += reg.setValue(kSuite, QStringLiteral("p%1 v%2").arg(p).arg(i), QString::number(i)) ? 0 : 1;
            ::_exit(failed);
        }
        children.push_back(pid);
    }
    // Waiting starts only after all children have been started, so that their writes can overlap.
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // False when a signal ended the child; the exit status below means something only after a
        // normal exit.
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "writes that failed";
    }
    // The names "p0 v0" to "p2 v59" are all different, so 3 times 60 writes must leave 180 values.
    // A smaller number means that one process wrote over the change of another.
    EXPECT_EQ(Registry(file).valueNames(kSuite).size(), kProcesses * kWrites);
}

}  // namespace
