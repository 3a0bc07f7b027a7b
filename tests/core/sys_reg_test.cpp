/*
 * Drives the core functions that keep program settings, database entries, printer margins and
 * report values in the registry. Most tests check twice: what the function returns or puts into
 * programSettings(), and what the fixture's registry object then holds when it is read directly.
 * That second look separates a default merely returned from one also stored, and a cached option
 * from a written one. The tests also pin how names are matched, since key and value names ignore
 * case while the option cache does not.
 */
#include "core/program_info.h"
#include "core/sys_reg.h"

#include "core_fixture.h"

#include <array>

using namespace kv::core;
using kv::settings::Registry;

namespace {

class SysRegTest : public kv::test::CoreTest {
protected:
    // A value that is missing comes back as "<brak>", while one stored empty comes back as an
    // empty text. A comparison with QString() through this helper therefore also proves that the
    // value exists.
    QString prog(const QString &name) const { return registry.value(ProgKey(), name, QStringLiteral("<brak>")); }
};

TEST_F(SysRegTest, FirstStartFillsTheProgramKeyWithItsDefaults)
{
    // RegValueRead stores a default only under a key that already exists, so the keys are created
    // before the settings are read.
    RegPakietKeyCreate();
    RegPakietKeyOpen();

    EXPECT_EQ(ProgKey(), QStringLiteral("SOFTWARE\\Dravik Software\\Welkar Firma\\Korvelin"));
    for (const char *key : {"Bazy danych", "Filtry", "Raporty"})
        EXPECT_TRUE(registry.keyExists(SuiteKey() + QLatin1Char('\\') + QString::fromUtf8(key))) << key;

    EXPECT_EQ(prog(QStringLiteral("Zapisz przy wyjsciu")), QStringLiteral("0"));
    // The folders must be present and empty. A folder that was never written would read as
    // "<brak>" and fail here.
    for (const char *folder : {"Folder baza", "Folder archiwum", "Folder roboczy", "Folder pomoc", "Folder dokumenty",
                               "Folder raport", "Folder pakiet"})
        EXPECT_EQ(prog(QString::fromUtf8(folder)), QString()) << folder;
    // The expected text is built from the same version functions the program uses, so a new
    // version number needs no change in this test.
    EXPECT_EQ(prog(QStringLiteral("Wersja")), QStringLiteral("%1.%2.%3").arg(versionMajor()).arg(versionMinor()).arg(versionRevision()));
    EXPECT_EQ(prog(QStringLiteral("Popraw2Click")), QStringLiteral("1"));
    EXPECT_EQ(prog(QStringLiteral("Rozmiar czcionki slownika")), QStringLiteral("8"));
    EXPECT_EQ(prog(QStringLiteral("Rozmiar MDI")), QString());
    EXPECT_EQ(programSettings().BezMAPI, QStringLiteral("0"));
}

TEST_F(SysRegTest, StoredSettingsAreReadAndFoldersSavedToBothKeys)
{
    // The values are in place before RegPakietKeyCreate runs, so this also checks that creating
    // the keys keeps what is stored and that "2" wins over the default "0".
    registry.setValue(ProgKey(), QStringLiteral("Bez MAPI"), QStringLiteral("2"));
    registry.setValue(ProgKey(), QStringLiteral("Folder pakiet"), QStringLiteral("/opt/welkar"));
    RegPakietKeyCreate();
    RegPakietKeyOpen();
    EXPECT_EQ(programSettings().BezMAPI, QStringLiteral("2"));
    EXPECT_EQ(programSettings().FolderPakiet, QStringLiteral("/opt/welkar"));

    programSettings().FolderRaport = QStringLiteral("/home/ala/raporty");
    // FolderPakiet was only read and never changed here, yet it reaches the suite key as well. The
    // save thus writes folders as they stand in programSettings(), not just the one edited.
    RegPakietKeySave();
    EXPECT_EQ(registry.value(ProgKey(), QStringLiteral("Folder raport")), QStringLiteral("/home/ala/raporty"));
    EXPECT_EQ(registry.value(SuiteKey(), QStringLiteral("Folder raport")), QStringLiteral("/home/ala/raporty"));
    EXPECT_EQ(registry.value(SuiteKey(), QStringLiteral("Folder pakiet")), QStringLiteral("/opt/welkar"));
}

TEST_F(SysRegTest, ValueReadWritesTheDefaultOnlyUnderAnExistingKey)
{
    const QString key = QStringLiteral("A\\B");
    // Under a missing key the default is only returned. The read must not create the key as a side
    // effect.
    EXPECT_EQ(RegValueRead(key, QStringLiteral("X"), QStringLiteral("7")), QStringLiteral("7"));
    EXPECT_FALSE(registry.keyExists(key));

    RegKeyCreate(key);
    EXPECT_EQ(RegValueRead(key, QStringLiteral("X"), QStringLiteral("7")), QStringLiteral("7"));
    EXPECT_EQ(registry.value(key, QStringLiteral("X")), QStringLiteral("7"));
    // Value names ignore case: "x" finds the "X" stored as "7" above, so the other default, "8",
    // is neither returned nor needed.
    EXPECT_EQ(RegValueRead(key, QStringLiteral("x"), QStringLiteral("8")), QStringLiteral("7"));

    // An empty text counts as a stored value, so the read gives it back instead of the default
    // "9". The key C\D was not created beforehand; the save does that itself.
    RegValueSave(QStringLiteral("C\\D"), QStringLiteral("Pusta"), QString());
    EXPECT_EQ(RegValueRead(QStringLiteral("C\\D"), QStringLiteral("Pusta"), QStringLiteral("9")), QString());
}

TEST_F(SysRegTest, KeyEnumListsSubkeysOrLeavesTheListAlone)
{
    // Created out of order and in mixed case on purpose. The expected order ignores case; a plain
    // comparison of character codes would put "alfa" last.
    for (const char *name : {"Gamma", "alfa", "Beta"})
        RegKeyCreate(QStringLiteral("K\\") + QString::fromUtf8(name));
    QStringList names;
    EXPECT_TRUE(RegKeyEnum(QStringLiteral("K"), names));
    EXPECT_EQ(names, (QStringList{"alfa", "Beta", "Gamma"}));

    QStringList kept{QStringLiteral("stare")};
    // A key without subkeys and a key that does not exist both give false and leave the list as it
    // was, so a caller must look at the result before using the names.
    EXPECT_FALSE(RegKeyEnum(QStringLiteral("K\\alfa"), kept));
    EXPECT_FALSE(RegKeyEnum(QStringLiteral("Brak"), kept));
    EXPECT_EQ(kept, QStringList{QStringLiteral("stare")});
}

TEST_F(SysRegTest, KeyDeleteRemovesTheWholeTreeAtAnyDepth)
{
    const QString filter = FiltersKey() + QStringLiteral("\\Korespondencja\\Moje");
    RegValueSave(filter + QStringLiteral("\\Warunek 1"), QStringLiteral("Pole"), QStringLiteral("Numer"));
    // This branch lies three levels below its condition, so a delete that handled only direct
    // subkeys would not get rid of it.
    RegValueSave(filter + QStringLiteral("\\Warunek 2\\a\\b\\c"), QStringLiteral("Pole"), QStringLiteral("Data"));

    EXPECT_TRUE(RegKeyDelete(FiltersKey() + QStringLiteral("\\Korespondencja"), QStringLiteral("Moje")));
    EXPECT_FALSE(registry.keyExists(filter));
    EXPECT_TRUE(registry.keyExists(FiltersKey() + QStringLiteral("\\Korespondencja")));

    // The two failures differ: a missing subkey under an existing parent gives false, but a
    // missing parent gives true. A true result therefore does not prove that something was
    // deleted.
    EXPECT_FALSE(RegKeyDelete(FiltersKey(), QStringLiteral("Brak")));
    EXPECT_TRUE(RegKeyDelete(QStringLiteral("Nie ma\\takiego"), QStringLiteral("klucza")));
}

TEST_F(SysRegTest, OptionsCacheReadsTheRegistryOnceAndWritesOnlyWhenAllowed)
{
    RegPakietKeyCreate();
    registry.setValue(ProgKey(), QStringLiteral("Order Korespondencja"), QStringLiteral("3"));
    EXPECT_EQ(RegParProgRead(QStringLiteral("Order Korespondencja"), QStringLiteral("1")), QStringLiteral("3"));
    // The registry is changed behind the cache. The next read still gives 3, because the first one
    // put the option into the cache.
    registry.setValue(ProgKey(), QStringLiteral("Order Korespondencja"), QStringLiteral("4"));
    EXPECT_EQ(RegParProgRead(QStringLiteral("Order Korespondencja"), QStringLiteral("1")), QStringLiteral("3"));

    // A first read of a missing option stores its default; names are compared exactly.
    EXPECT_EQ(RegParProgRead(QStringLiteral("Szybkie wyszukiwanie"), QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_EQ(registry.value(ProgKey(), QStringLiteral("Szybkie wyszukiwanie")), QStringLiteral("0"));

    // RegParProgSave changes the cache alone: the next read sees "firma", while the registry has
    // no such value until RegParProgSaveAll is allowed to write.
    RegParProgSave(QStringLiteral("Baza"), QStringLiteral("firma"));
    EXPECT_EQ(RegParProgRead(QStringLiteral("Baza"), QString()), QStringLiteral("firma"));
    EXPECT_FALSE(registry.value(ProgKey(), QStringLiteral("Baza")).has_value());

    RegParProgSaveAll();  // "Zapisz przy wyjsciu" is "0"
    EXPECT_FALSE(registry.value(ProgKey(), QStringLiteral("Baza")).has_value());

    // The switch counts as stored at exit, not as cached at start; it is not written back.
    registry.setValue(ProgKey(), QStringLiteral("Zapisz przy wyjsciu"), QStringLiteral("1"));
    // Cache and registry now disagree about the switch, "0" against "1". The save goes ahead, so
    // the stored "1" decides.
    RegParProgSave(QStringLiteral("Zapisz przy wyjsciu"), QStringLiteral("0"));
    RegParProgSaveAll();
    EXPECT_EQ(registry.value(ProgKey(), QStringLiteral("Baza")), QStringLiteral("firma"));
    // The cached 3 replaces the 4 that was put into the registry directly, so at exit the cache
    // wins for ordinary options.
    EXPECT_EQ(registry.value(ProgKey(), QStringLiteral("Order Korespondencja")), QStringLiteral("3"));
    EXPECT_EQ(registry.value(ProgKey(), QStringLiteral("Zapisz przy wyjsciu")), QStringLiteral("1"));
}

TEST_F(SysRegTest, DatabaseEntryIsSavedAndRenamedWithItsSwitches)
{
    // Set before the entry is saved, because a new entry takes its "Kopia folder" from this
    // setting.
    programSettings().FolderArchiwum = QStringLiteral("/kopie");
    RegBaseKeySave(QStringLiteral("firma.kvb"), QStringLiteral("/dane/firma.kvb"));
    const QString old = DatabasesKey() + QStringLiteral("\\firma.kvb");
    // The lists are compared in order, so this fixes the sequence of the values as well as their
    // names.
    EXPECT_EQ(registry.valueNames(old),
              (QStringList{"Folder", "Aktywna", "Defragmentacja", "Defragmentacja potwierdz", "Defragmentacja co dni",
                           "Defragmentacja data", "Kopia", "Kopia potwierdz", "Kopia co dni", "Kopia data",
                           "Kopia folder"}));
    EXPECT_EQ(registry.value(old, QStringLiteral("Kopia folder")), QStringLiteral("/kopie"));

    registry.setValue(old, QStringLiteral("Defragmentacja"), QStringLiteral("1"));
    registry.setValue(old, QStringLiteral("Kopia co dni"), QStringLiteral("7"));
    registry.setValue(old, QStringLiteral("Kopia data"), QStringLiteral("2024-05-01"));
    // RegBaseKeySave does not create this value, so it shows that a rename also carries over
    // values from elsewhere.
    registry.setValue(old, QStringLiteral("Replika"), QStringLiteral("1"));

    RegBaseKeyRename(QStringLiteral("firma.kvb"), QStringLiteral("nowa.kvb"), QStringLiteral("/dane/nowa.kvb"));
    const QString renamed = DatabasesKey() + QStringLiteral("\\nowa.kvb");
    EXPECT_FALSE(registry.keyExists(old));
    EXPECT_EQ(registry.value(renamed, QStringLiteral("Folder")), QStringLiteral("/dane/nowa.kvb"));
    EXPECT_EQ(registry.value(renamed, QStringLiteral("Defragmentacja")), QStringLiteral("1"));
    EXPECT_EQ(registry.value(renamed, QStringLiteral("Kopia co dni")), QStringLiteral("7"));
    // The date of the last copy is emptied by the rename, while the interval of 7 days and the
    // other switches are kept.
    EXPECT_EQ(registry.value(renamed, QStringLiteral("Kopia data")), QString());
    EXPECT_EQ(registry.value(renamed, QStringLiteral("Replika")), QStringLiteral("1"));

    // A new name that differs only in case is the same entry: it keeps its switches and stays.
    RegBaseKeyRename(QStringLiteral("nowa.kvb"), QStringLiteral("Nowa.kvb"), QStringLiteral("/dane/Nowa.kvb"));
    // Both spellings address one key. A rename done as a copy followed by a delete of the old name
    // would remove the entry altogether, and this line would stop the test.
    ASSERT_TRUE(registry.keyExists(renamed));
    EXPECT_EQ(registry.subkeys(DatabasesKey()), QStringList{QStringLiteral("Nowa.kvb")});
    EXPECT_EQ(registry.value(renamed, QStringLiteral("Folder")), QStringLiteral("/dane/Nowa.kvb"));
    EXPECT_EQ(registry.value(renamed, QStringLiteral("Defragmentacja")), QStringLiteral("1"));
    EXPECT_EQ(registry.value(renamed, QStringLiteral("Kopia co dni")), QStringLiteral("7"));
    EXPECT_EQ(registry.value(renamed, QStringLiteral("Replika")), QStringLiteral("1"));
}

TEST_F(SysRegTest, PrinterMarginsHaveDefaultsAndAWrongValueIsReported)
{
    // Starts with values that are no defaults, so the result shows that each margin was really
    // filled in although the call returns false.
    PrintMargins m{5, 5, 5, 5};
    EXPECT_FALSE(RegPrintKeyRead(QStringLiteral("HP LaserJet"), QStringLiteral("A4"), m));
    EXPECT_EQ((std::array{m.standard, m.top, m.bottom, m.left}), (std::array<qint16, 4>{1, 15, 15, 20}));
    EXPECT_FALSE(registry.keyExists(PrintersKey() + QStringLiteral("\\HP LaserJet")));

    RegPrintKeySave(QStringLiteral("HP LaserJet"), QStringLiteral("A4"), {0, 10, 12, 25});
    EXPECT_TRUE(RegPrintKeyRead(QStringLiteral("HP LaserJet"), QStringLiteral("A4"), m));
    EXPECT_EQ((std::array{m.standard, m.top, m.bottom, m.left}), (std::array<qint16, 4>{0, 10, 12, 25}));

    registry.setValue(PrintersKey() + QStringLiteral("\\HP LaserJet\\A4"), QStringLiteral("Margines dolny"),
                      QStringLiteral("dużo"));
    // The nines mark what the read leaves untouched. Standard and top are read as 0 and 10, then
    // the bottom margin fails as a number. The left margin stays 9 too although 25 is stored, so
    // reading ends at the first wrong value, yet the result is still true.
    PrintMargins partial{9, 9, 9, 9};
    EXPECT_TRUE(RegPrintKeyRead(QStringLiteral("HP LaserJet"), QStringLiteral("A4"), partial));
    EXPECT_EQ((std::array{partial.standard, partial.top, partial.bottom, partial.left}),
              (std::array<qint16, 4>{0, 10, 9, 9}));
    // One report in total: the earlier reads, including the one that found no key, reported
    // nothing.
    EXPECT_EQ(errors.procedures(), QStringList{QStringLiteral("RegPrintKeyRead")});
}

TEST_F(SysRegTest, ReportSectionsKeepTheirValues)
{
    // A value never saved reads as an empty text, so callers cannot tell it from one stored empty.
    EXPECT_EQ(RegReportKeyRead(QStringLiteral("Eksport"), QStringLiteral("Format")), QString());
    RepReportKeySave(QStringLiteral("Eksport"), QStringLiteral("Format"), QStringLiteral("PDF"));
    EXPECT_EQ(RegReportKeyRead(QStringLiteral("Eksport"), QStringLiteral("Format")), QStringLiteral("PDF"));
    EXPECT_EQ(registry.value(ReportsKey() + QStringLiteral("\\Eksport"), QStringLiteral("Format")), QStringLiteral("PDF"));
}

}  // namespace
